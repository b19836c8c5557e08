#include "CProcessLimits.h"

#include <sys/resource.h>

std::uint64_t CProcessLimits::RaiseOpenFiles()
{
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        struct rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? std::uint64_t(1) << 20 : std::uint64_t(limit.rlim_cur);
}
