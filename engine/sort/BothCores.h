#pragma once

#include <exception>
#include <thread>

// Runs `mine` on this thread and `other` on a second one at the same time, and returns when
// both have ended; the first error (this thread's first) is raised again here. The two share
// nothing through this function: each writes only what its own callable owns.
template <class Mine, class Other>
void OnBothCores(Mine&& mine, Other&& other)
{
    std::exception_ptr otherError;
    std::thread helper([&] {
        try {
            other();
        } catch (...) {
            otherError = std::current_exception();
        }
    });
    std::exception_ptr myError;
    try {
        mine();
    } catch (...) {
        myError = std::current_exception();
    }
    helper.join();
    if (myError)
        std::rethrow_exception(myError);
    if (otherError)
        std::rethrow_exception(otherError);
}
