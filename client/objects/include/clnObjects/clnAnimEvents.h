#pragma once
// The object manager's effect bookkeeping: the animation-event table (the
// effect descriptions of the graphic sets by animation id, event index and
// trigger frame) and the pending-effect list (effects scheduled for a later
// time of the client clock).
#include "clnObjects/clnClntHndl.h"
#include "clnObjects/clnGfxMgr.h"
#include "zem/zemEffectInfo.h"

#include <cstdint>
#include <map>
#include <vector>

namespace cln {

class CAnimEventTable : public IGfxAnimEvents
{
public:
    void AddAnimEvent(const ZEM::CGfxObjDef& p_krRecord) override { Add(ZEM::CEffectInfo::FromGfxRecord(p_krRecord)); }
    void Add(const ZEM::CEffectInfo& p_krInfo);
    // The descriptions of the slot; null when it holds none.
    const std::vector<ZEM::CEffectInfo>* Find(int32_t p_iAnimID, int32_t p_iEventIndex) const;
    // The descriptions whose trigger frame t has p_iFrom < t <= p_iTo.
    std::vector<const ZEM::CEffectInfo*> Between(int32_t p_iAnimID, int32_t p_iEventIndex, int32_t p_iFrom,
                                                 int32_t p_iTo) const;
    void Clear() { m_xSlots.clear(); }

private:
    std::map<uint64_t, std::vector<ZEM::CEffectInfo>> m_xSlots;
};

struct SPendingEffect
{
    CClntHndl m_xOwner;
    double m_fStart = 0.0;
    ZEM::CEffectInfo m_xInfo;
};

class CPendingEffects
{
public:
    // Start minus now: requests outside this window are dropped, entries
    // that fall below it go unstarted, and at most kfDue starts them.
    static constexpr double kfEarliest = -0.2;
    static constexpr double kfLatest = 5.0;
    static constexpr double kfDue = 0.01;

    // Appended when the start lies in the window; false otherwise (a start
    // that is not a finite number included).
    bool Schedule(CClntHndl p_xOwner, double p_fStart, double p_fNow, const ZEM::CEffectInfo& p_krInfo);
    // Drops the entries too late and moves the due ones to po_rvxDue, in
    // list order.
    void Tick(double p_fNow, std::vector<SPendingEffect>& po_rvxDue);
    int32_t Size() const { return static_cast<int32_t>(m_vxEntries.size()); }
    void Clear() { m_vxEntries.clear(); }

private:
    std::vector<SPendingEffect> m_vxEntries;
};

}  // namespace cln
