#pragma once

#include <atomic>

// Test hook: makes the n-th open, read, write or rename from now fail, or a write come up short.
// Disarmed it costs one relaxed atomic load per file operation. Production code never arms it.
class CFaultInjector {
public:
    enum Kind { Open, Read, Write, ShortWrite, Rename, KindCount };

    // The `nth` operation of this kind from now fails (1 = the next one); 0 disarms.
    static void Arm(Kind kind, long nth);
    static void DisarmAll();
    // How many injected faults have fired since the last DisarmAll.
    static long Fired();
    // Called by the platform layer before each operation of the kind.
    static bool ShouldFail(Kind kind)
    {
        if (s_countdown[kind].load(std::memory_order_relaxed) == 0)
            return false;
        return Tick(kind);
    }

private:
    static bool Tick(Kind kind);
    static std::atomic<long> s_countdown[KindCount];
    static std::atomic<long> s_fired;
};
