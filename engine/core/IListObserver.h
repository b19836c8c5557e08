#pragma once

#include <cstddef>
#include <sys/uio.h>

// Sees the list a run produces while the step that makes it writes it; a step that writes no
// list of its own (a split, a report alone) hands on what it reads instead. Within one call the
// bytes come in the list's order, and a call may end inside a line: the next one goes on with
// it. Two threads may call at once (a merge cut in two), each then passing whole lines only,
// since the order of whole lines does not matter to an observer.
class IListObserver {
public:
    virtual ~IListObserver() = default;
    virtual void Ranges(const iovec* ranges, std::size_t count) = 0;
    void Bytes(const char* data, std::size_t size)
    {
        const iovec range{const_cast<char*>(data), size};
        Ranges(&range, 1);
    }
};
