#include "core/IListObserver.h"

#include "core/CEngineError.h"

#include "platform/CSystemError.h"

#include <algorithm>
#include <cerrno>
#include <vector>

void IListObserver::Written(Reader read, const std::string& name, std::uint64_t begin, std::uint64_t end)
{
    std::vector<char> buffer(std::size_t(std::min<std::uint64_t>(end - begin, std::uint64_t(1) << 20)));
    for (std::uint64_t at = begin; at < end;) {
        const std::size_t want = std::size_t(std::min<std::uint64_t>(end - at, buffer.size()));
        const std::int64_t got = read(buffer.data(), want, at);
        if (got <= 0)
            throw CEngineError("failed to read file", name, got < 0 ? CSystemError::Last() : EIO);
        Bytes(buffer.data(), std::size_t(got));
        at += std::uint64_t(got);
    }
}
