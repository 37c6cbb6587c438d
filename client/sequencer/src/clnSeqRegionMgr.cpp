/*
 * Creates, finds, lists and deletes regions for the sequencer in the region manager behind
 * m_pxMgr. CreateRegion builds a local region from its arguments and passes it to AddRegion, which
 * hands a copy to the manager. With a null m_pxMgr each call does nothing or answers with false,
 * null or an empty list.
 */
#include "clnSeq/clnSeqRegionMgr.h"

#include "clnObjects/clnRegionMgr.h"
#include "zem/zemRegionBase.h"

namespace cln {

void CSeqRegionMgr::CreateRegion(const YStr& p_krName, const CGuid& p_krGuid, uint32_t p_dwFlags)
{
    ZEM::CRegionBase xRegion;
    xRegion.SetName(p_krName);
    xRegion.SetGUID(p_krGuid);
    xRegion.SetEnable((p_dwFlags & ZEM::CRegionBase::kiEnabled) != 0);
    xRegion.SetRendering((p_dwFlags & ZEM::CRegionBase::kiRendering) != 0);
    AddRegion(xRegion);
}

bool CSeqRegionMgr::HasRegion(const CGuid& p_krGuid) const
{
    return m_pxMgr != nullptr && m_pxMgr->GetRegion(p_krGuid) != nullptr;
}

void CSeqRegionMgr::DeleteRegion(const CGuid& p_krGuid)
{
    // At once and without a message: the server never knew the region.
    if (m_pxMgr != nullptr) {
        m_pxMgr->DeleteServerRegion(p_krGuid);
    }
}

ZEM::CRegionBase* CSeqRegionMgr::FindRegion(const CGuid& p_krGuid)
{
    return m_pxMgr != nullptr ? m_pxMgr->GetRegion(p_krGuid) : nullptr;
}

void CSeqRegionMgr::AddRegion(const ZEM::CRegionBase& p_krRegion)
{
    if (m_pxMgr == nullptr) {
        return;
    }
    // Works on a copy because the caller's region is const, while the change marks have to be
    // cleared before the manager gets it.
    ZEM::CRegionBase xRegion(p_krRegion);
    xRegion.ClearChanged();
    m_pxMgr->UpdateRegion(xRegion);
}

std::vector<YStr> CSeqRegionMgr::GetRegionNames() const
{
    std::vector<YStr> vsNames;
    for (int32_t i = 0; m_pxMgr != nullptr && i < m_pxMgr->NumRegions(); ++i) {
        vsNames.push_back(YStr(m_pxMgr->GetRegion(i)->GetName()));
    }
    return vsNames;
}

}  // namespace cln
