#pragma once
// A count of the changes that can move a call's target anywhere in the
// program model: procedures added, removed or read, method slots set, class
// descriptors made, dropped or moved between type ids. The interpreter's
// call-site caches hold a target only while the count stays the same, so a
// cached target never outlives the procedure or class it names.
#include <atomic>
#include <cstdint>

class CProgramChanges
{
public:
    static uint64_t Get() { return ms_iCount.load(std::memory_order_relaxed); }
    static void Note() { ms_iCount.fetch_add(1, std::memory_order_relaxed); }

private:
    // 64 bits: a count that wrapped could make a stale target look current.
    static std::atomic<uint64_t> ms_iCount;
};
