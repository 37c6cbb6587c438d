/*
 * Gives a vector a ring of its past values, with the rings kept in one global pool. Init or the
 * first Record takes a slot, Record writes at a position shared by all histories, and GetPast
 * counts back from it. AdvanceRingPosition moves that position for every history at once, so each
 * one should record before it advances. Release returns the slot and switches recording off.
 */
#include "yem/yVecHistory.h"

#include <algorithm>
#include <cstring>

int32_t YVec3History::ms_iRingPos = 0;

namespace {

// The free-list link shares the first word of a free slot's storage.
int32_t ReadLink(const Vec3* p_pkvRing)
{
    int32_t iNext;
    std::memcpy(&iNext, p_pkvRing, sizeof(iNext));
    return iNext;
}

void WriteLink(Vec3* p_pvRing, int32_t p_iNext)
{
    std::memcpy(static_cast<void*>(p_pvRing), &p_iNext, sizeof(p_iNext));
}

}  // namespace

YVec3HistoryPool& YVec3HistoryPool::Global()
{
    // Never deleted, so histories with static lifetime can still release their slots after main.
    static YVec3HistoryPool* const s_pxPool = new YVec3HistoryPool();
    return *s_pxPool;
}

int32_t YVec3HistoryPool::Alloc()
{
    // An empty free list grows by kiGrowth slots, each linked to the next and the last to -1.
    if (m_iFreeHead == -1) {
        int32_t iFirst = m_axSlot.NumEntries();
        m_axSlot.NewEntries(kiGrowth);
        for (int32_t i = iFirst; i < iFirst + kiGrowth - 1; ++i) {
            WriteLink(m_axSlot[i].m_avEntry, i + 1);
        }
        WriteLink(m_axSlot[iFirst + kiGrowth - 1].m_avEntry, m_iFreeHead);
        m_iFreeHead = iFirst;
    }
    int32_t iSlot = m_iFreeHead;
    m_iFreeHead = ReadLink(m_axSlot[iSlot].m_avEntry);
    ++m_iUsed;
    return iSlot;
}

// Each slot may be released only once: a second release would put it on the free list twice and
// give one ring to two histories.
bool YVec3HistoryPool::Release(int32_t p_iSlot)
{
    Vec3* pvRing = GetRing(p_iSlot);
    if (pvRing == nullptr) {
        return false;
    }
    WriteLink(pvRing, m_iFreeHead);
    m_iFreeHead = p_iSlot;
    --m_iUsed;
    return true;
}

Vec3* YVec3HistoryPool::GetRing(int32_t p_iSlot)
{
    if (p_iSlot < 0 || p_iSlot >= m_axSlot.NumEntries()) {
        return nullptr;
    }
    return m_axSlot[p_iSlot].m_avEntry;
}

// The copy takes the value but not the slot, which both destructors would otherwise release. It
// does keep the switched-off state.
YVec3History::YVec3History(const YVec3History& p_krOther)
    : Vec3(p_krOther), m_iSlot(p_krOther.m_iSlot == kiSlotOff ? kiSlotOff : kiSlotNone)
{
}

YVec3History& YVec3History::operator=(const YVec3History& p_krOther)
{
    Vec3::operator=(p_krOther);
    return *this;
}

YVec3History& YVec3History::operator=(const Vec3& p_krvValue)
{
    Vec3::operator=(p_krvValue);
    return *this;
}

YVec3History::~YVec3History()
{
    Release();
}

void YVec3History::EnableHistory()
{
    if (m_iSlot == kiSlotOff) {
        m_iSlot = kiSlotNone;
    }
}

void YVec3History::Init()
{
    if (m_iSlot == kiSlotOff) {
        return;
    }
    if (m_iSlot == kiSlotNone) {
        m_iSlot = YVec3HistoryPool::Global().Alloc();
    }
    Vec3* pvRing = YVec3HistoryPool::Global().GetRing(m_iSlot);
    // Filling the ring with the current value means GetPast never reads the free-list link or old
    // contents.
    std::fill(pvRing, pvRing + kiVecHistoryLength, static_cast<const Vec3&>(*this));
}

void YVec3History::Record()
{
    if (m_iSlot == kiSlotOff) {
        return;
    }
    if (m_iSlot == kiSlotNone) {
        Init();
    }
    YVec3HistoryPool::Global().GetRing(m_iSlot)[ms_iRingPos] = *this;
}

Vec3 YVec3History::GetPast(int32_t p_iBack) const
{
    int32_t iBack = std::clamp(p_iBack, 0, kiVecHistoryLength);
    const Vec3* pkvRing = YVec3HistoryPool::Global().GetRing(m_iSlot);
    if (iBack == 0 || pkvRing == nullptr) {
        return *this;
    }
    // Adding the length keeps the remainder from going negative: at position 0, one step back is
    // the last entry. The full length back reads the current position, the oldest value until
    // Record overwrites it.
    return pkvRing[(ms_iRingPos - iBack + kiVecHistoryLength) % kiVecHistoryLength];
}

void YVec3History::Release()
{
    if (m_iSlot >= 0) {
        YVec3HistoryPool::Global().Release(m_iSlot);
    }
    m_iSlot = kiSlotOff;
}

void YVec3History::AdvanceRingPosition()
{
    ms_iRingPos = (ms_iRingPos + 1) % kiVecHistoryLength;
}
