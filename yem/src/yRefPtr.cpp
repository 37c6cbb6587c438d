#include "yem/yRefPtr.h"

#include <atomic>

YRefCounted::~YRefCounted() = default;

bool YRefCounted::Release()
{
    if (--m_iRefCount != 0) {
        return false;
    }
    delete this;
    return true;
}

void YRefCounted::AddRefInterlocked()
{
    std::atomic_ref<int32_t>(m_iRefCount).fetch_add(1, std::memory_order_relaxed);
}

// Only the thread that takes the count to 0 deletes; acquire-release orders
// every other holder's last use before the deletion.
bool YRefCounted::ReleaseInterlocked()
{
    if (std::atomic_ref<int32_t>(m_iRefCount).fetch_sub(1, std::memory_order_acq_rel) != 1) {
        return false;
    }
    delete this;
    return true;
}
