#pragma once

#include "platform/CWorkerThread.h"

#include <cstddef>
#include <exception>

// Blocks of fewer lines are sorted, shuffled and written by one core: a second thread would
// cost more than it saves.
constexpr std::size_t kBothCoresLines = 4096;

// Runs `mine` on this thread and `other` on a second one (the platform's worker thread) at the
// same time, and returns when both have ended; the first error (this thread's first) is raised
// again here. When no thread can be started, `other` runs here after `mine`. The two share
// nothing through this function: each writes only what its own callable owns.
template <class Mine, class Other>
void OnBothCores(Mine&& mine, Other&& other)
{
    std::exception_ptr otherError;
    auto runOther = [&] {
        try {
            other();
        } catch (...) {
            otherError = std::current_exception();
        }
    };
    CWorkerThread helper;
    const bool started = helper.Start(runOther);
    std::exception_ptr myError;
    try {
        mine();
    } catch (...) {
        myError = std::current_exception();
    }
    if (started)
        helper.Join();
    else if (!myError)
        runOther();
    if (myError)
        std::rethrow_exception(myError);
    if (otherError)
        std::rethrow_exception(otherError);
}
