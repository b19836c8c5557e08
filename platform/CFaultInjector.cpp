#include "CFaultInjector.h"

std::atomic<long> CFaultInjector::s_countdown[CFaultInjector::KindCount];

void CFaultInjector::Arm(Kind kind, long nth)
{
    s_countdown[kind].store(nth);
}

void CFaultInjector::DisarmAll()
{
    for (auto& c : s_countdown)
        c.store(0);
}

bool CFaultInjector::Tick(Kind kind)
{
    long left = s_countdown[kind].fetch_sub(1) - 1;
    if (left == 0)
        return true;
    if (left < 0)
        s_countdown[kind].store(0);
    return false;
}
