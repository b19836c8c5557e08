#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/uio.h>

// Sees the list a run produces while the step that makes it writes it; a step that writes no
// list of its own (a split, a report alone) hands on what it reads instead. Within one call the
// bytes come in the list's order, and a call may end inside a line: the next one goes on with
// it. Two threads may call at once (a merge cut in two), each then passing whole lines only,
// since the order of whole lines does not matter to an observer.
class IListObserver {
public:
    // Reads up to `size` bytes at `offset` of a file a step wrote, as pread does (-1 and errno
    // on failure); holding it keeps the file open.
    using Reader = std::function<std::int64_t(char* data, std::size_t size, std::uint64_t offset)>;

    virtual ~IListObserver() = default;
    virtual void Ranges(const iovec* ranges, std::size_t count) = 0;
    // Whole lines of the list that a step has written to a file, bytes [begin, end) read
    // through `read`; `name` names the file in errors. Read here at once unless the observer
    // reads them later on a thread of its own.
    virtual void Written(Reader read, const std::string& name, std::uint64_t begin, std::uint64_t end);

    void Bytes(const char* data, std::size_t size)
    {
        const iovec range{const_cast<char*>(data), size};
        Ranges(&range, 1);
    }
};
