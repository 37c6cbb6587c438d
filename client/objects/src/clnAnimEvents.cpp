/*
 * Keeps effect records by animation and event index, and a list of effects waiting for their start
 * time. Lookups hand out pointers into the table's vectors, so a later Add to the same slot can
 * invalidate them. Waiting effects enter through Schedule and leave through Tick, which hands over
 * the due ones and drops those that are too late.
 */
#include "clnObjects/clnAnimEvents.h"

#include <cmath>

namespace cln {

namespace {

uint64_t AnimEventKey(int32_t p_iAnimID, uint16_t p_wEventIndex)
{
    // The step through uint32_t keeps a negative id from sign-extending; id 2 with event 3 gives
    // 0x20003.
    return (static_cast<uint64_t>(static_cast<uint32_t>(p_iAnimID)) << 16) | p_wEventIndex;
}

}  // namespace

void CAnimEventTable::Add(const ZEM::CEffectInfo& p_krInfo)
{
    m_xSlots[AnimEventKey(p_krInfo.m_iAnimID, p_krInfo.m_wEventIndex)].push_back(p_krInfo);
}

const std::vector<ZEM::CEffectInfo>* CAnimEventTable::Find(int32_t p_iAnimID, int32_t p_iEventIndex) const
{
    // Without this test the 16-bit cast would wrap, and 65536 would find event 0.
    if (p_iEventIndex < 0 || p_iEventIndex > 0xFFFF) {
        return nullptr;
    }
    const auto xAt = m_xSlots.find(AnimEventKey(p_iAnimID, static_cast<uint16_t>(p_iEventIndex)));
    return xAt != m_xSlots.end() ? &xAt->second : nullptr;
}

std::vector<const ZEM::CEffectInfo*> CAnimEventTable::Between(int32_t p_iAnimID, int32_t p_iEventIndex, int32_t p_iFrom,
                                                              int32_t p_iTo) const
{
    std::vector<const ZEM::CEffectInfo*> vpkFound;
    if (const std::vector<ZEM::CEffectInfo>* pkSlot = Find(p_iAnimID, p_iEventIndex)) {
        for (const ZEM::CEffectInfo& krInfo : *pkSlot) {
            // Open at the start, closed at the end: from 10 to 20 takes frame 20 but not 10, so
            // adjoining ranges never report a frame twice.
            if (krInfo.m_iFrame > p_iFrom && krInfo.m_iFrame <= p_iTo) {
                vpkFound.push_back(&krInfo);
            }
        }
    }
    return vpkFound;
}

bool CPendingEffects::Schedule(CClntHndl p_xOwner, double p_fStart, double p_fNow, const ZEM::CEffectInfo& p_krInfo)
{
    const double fDelta = p_fStart - p_fNow;
    // NaN fails both comparisons and would get through without the isfinite test.
    if (!std::isfinite(fDelta) || fDelta < kfEarliest || fDelta > kfLatest) {
        return false;
    }
    m_vxEntries.push_back(SPendingEffect{p_xOwner, p_fStart, p_krInfo});
    return true;
}

void CPendingEffects::Tick(double p_fNow, std::vector<SPendingEffect>& po_rvxDue)
{
    size_t iKept = 0;
    for (size_t i = 0; i < m_vxEntries.size(); ++i) {
        const double fDelta = m_vxEntries[i].m_fStart - p_fNow;
        if (fDelta < kfEarliest) {
            continue;
        }
        if (fDelta <= kfDue) {
            po_rvxDue.push_back(std::move(m_vxEntries[i]));
            continue;
        }
        // Closes the gaps in place and keeps the order; an entry already in its place is not moved
        // onto itself.
        if (iKept != i) {
            m_vxEntries[iKept] = std::move(m_vxEntries[i]);
        }
        ++iKept;
    }
    m_vxEntries.resize(iKept);
}

}  // namespace cln
