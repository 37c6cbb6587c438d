/*
 * Issues handles with a slot number in the low 16 bits and a generation in the high ones.
 * NewHandle and Advance move a slot's generation on, which makes handles issued earlier for it
 * stale to IsCurrent.
 */
#include "yem/yHandleTable.h"

uint32_t YIssuedHandles::NextGeneration(uint32_t p_iGeneration)
{
    // 0xFFFF is skipped: 0xFFFE is followed by 0. After a full round an old generation comes up
    // again.
    uint32_t iNext = (p_iGeneration + 1) & 0xFFFF;
    return iNext == 0xFFFF ? 0 : iNext;
}

uint32_t YIssuedHandles::NewHandle(int32_t p_iSlot)
{
    if (p_iSlot < 0 || p_iSlot >= kiMaxSlots) {
        return kiNoHandle;
    }
    int32_t iOldCount = m_viHandles.NumEntries();
    if (p_iSlot >= iOldCount) {
        // Grows to the next multiple of 16 above the slot: slot 15 needs 16 entries, slot 16 needs
        // 32. New entries are zeroed, so a slot's first handle has generation 1.
        int32_t iNewCount = (p_iSlot + 16) & ~15;
        m_viHandles.SetArraySize(iNewCount);
        std::memset(m_viHandles.GetData() + iOldCount, 0,
                    static_cast<size_t>(iNewCount - iOldCount) * sizeof(uint32_t));
    }
    uint32_t iHandle = (NextGeneration(GenerationOf(m_viHandles[p_iSlot])) << 16) | static_cast<uint32_t>(p_iSlot);
    m_viHandles[p_iSlot] = iHandle;
    return iHandle;
}

bool YIssuedHandles::IsCurrent(uint32_t p_iHandle) const
{
    if (p_iHandle == kiNoHandle) {
        return false;
    }
    int32_t iSlot = SlotOf(p_iHandle);
    return iSlot < m_viHandles.NumEntries() && GenerationOf(p_iHandle) == GenerationOf(m_viHandles[iSlot]);
}

void YIssuedHandles::Advance(int32_t p_iSlot)
{
    if (p_iSlot < 0 || p_iSlot >= m_viHandles.NumEntries()) {
        return;
    }
    uint32_t iGeneration = NextGeneration(GenerationOf(m_viHandles[p_iSlot]));
    m_viHandles[p_iSlot] = (iGeneration << 16) | static_cast<uint32_t>(p_iSlot);
}
