#pragma once

#include <atomic>

// Test hook: makes the n-th open, read, write, rename, flush (fsync of a file or a directory) or
// link (naming an unnamed file) from now fail, or a write come up short. It can also make every
// filesystem refuse unnamed files, so that the named fallback runs. Disarmed it costs one relaxed
// atomic load per file operation. Production code never arms it.
class CFaultInjector {
public:
    enum Kind { Open, Read, Write, ShortWrite, Rename, Flush, Link, KindCount };

    // The `nth` operation of this kind from now fails (1 = the next one); 0 disarms.
    static void Arm(Kind kind, long nth);
    // Disarms every kind (not the refusal of unnamed files).
    static void DisarmAll();
    // How many injected faults have fired since the last DisarmAll.
    static long Fired();
    // Flushes to the device (of a file or a directory) since the last DisarmAll, failed or not:
    // tests count what a run paid for durability. Rare and slow anyway, so always counted.
    static void NoteFlush() { s_flushes.fetch_add(1, std::memory_order_relaxed); }
    static long Flushes() { return s_flushes.load(); }
    // Called by the platform layer before each operation of the kind.
    static bool ShouldFail(Kind kind)
    {
        if (s_countdown[kind].load(std::memory_order_relaxed) == 0)
            return false;
        return Tick(kind);
    }
    // While set, creating an unnamed file fails as on a filesystem without support for it.
    static void RefuseUnnamedFiles(bool refuse) { s_refuseUnnamed.store(refuse); }
    static bool UnnamedFilesRefused() { return s_refuseUnnamed.load(std::memory_order_relaxed); }

private:
    static bool Tick(Kind kind);
    static std::atomic<long> s_countdown[KindCount];
    static std::atomic<long> s_fired;
    static std::atomic<long> s_flushes;
    static std::atomic<bool> s_refuseUnnamed;
};
