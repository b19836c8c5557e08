#include "CFaultInjector.h"

#include <cerrno>

std::atomic<long> CFaultInjector::s_countdown[CFaultInjector::KindCount];
std::atomic<long> CFaultInjector::s_fired;
std::atomic<long> CFaultInjector::s_flushes;
std::atomic<bool> CFaultInjector::s_refuseUnnamed;

void CFaultInjector::Arm(Kind kind, long nth)
{
    s_countdown[kind].store(nth);
}

void CFaultInjector::DisarmAll()
{
    for (auto& c : s_countdown)
        c.store(0);
    s_fired.store(0);
    s_flushes.store(0);
}

long CFaultInjector::Fired()
{
    return s_fired.load();
}

bool CFaultInjector::Tick(Kind kind)
{
    long left = s_countdown[kind].fetch_sub(1) - 1;
    if (left == 0) {
        s_fired.fetch_add(1);
        // The failure carries a reason as a real one would.
        errno = EIO;
        return true;
    }
    if (left < 0)
        s_countdown[kind].store(0);
    return false;
}
