// Archive forms of a region and of the region tree. The tree and its nodes
// travel in the one layout of the "SRegions" tree messages.
#include "zem/zemRegionBase.h"

#include "yem/yArc.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zem/zemCmdFields.h"
#include "zem/zemCmdWorld.h"

namespace ZEM {

namespace {

// Holding area for one region's archived values. A read fills this first, so that the live region
// changes only once the whole read has succeeded.
struct CRegionArcFields
{
    uint32_t m_dwFlags = 0;
    CGuid m_xGuid;
    YStr m_sName;
    uint32_t m_dwColor = 0;
    DynArray<CSubRegion> m_axSubs;
    YStr m_sDesc;
};

// Runs the same calls for reading and writing, so their order is the archive layout and must stay
// the same on both sides.
void RegionArcDoFields(YArc& p_rxArc, CRegionArcFields& p_rxFields)
{
    DoYArc(p_rxArc, p_rxFields.m_dwFlags);
    DoCmdGuid(p_rxArc, p_rxFields.m_xGuid);
    DoYArc(p_rxArc, p_rxFields.m_sName);
    DoYArc(p_rxArc, p_rxFields.m_dwColor);
    DoCmdArray(p_rxArc, p_rxFields.m_axSubs, [](YArc& p_rxSubArc, CSubRegion& p_rxSub) { p_rxSub.DoYArc(p_rxSubArc); });
    // The flags were handled first because they decide whether a description follows. After a
    // failed read they mean nothing, hence the test that the archive is still open.
    if (p_rxArc.IsOpen() && (p_rxFields.m_dwFlags & CRegionBase::kiHasDesc) != 0) {
        DoYArc(p_rxArc, p_rxFields.m_sDesc);
    }
}

}  // namespace

void CRegionBase::DoYArc(YArc& p_rxArc)
{
    if (p_rxArc.Writing()) {
        // Sets the flag on the region itself, so that what is written includes the description,
        // even an empty one.
        m_dwFlags |= kiHasDesc;
    }
    const bool bReading = p_rxArc.Reading();
    CRegionArcFields xFields;
    // Preloads the present description. If the archive's flags announce none, the field is not
    // touched and the region ends up with the text it had.
    xFields.m_sDesc = m_sDesc;
    if (p_rxArc.Writing()) {
        xFields = {m_dwFlags, m_xGuid, m_sName, m_dwColor, m_axSubRegions, m_sDesc};
    }
    RegionArcDoFields(p_rxArc, xFields);
    // An archive that was reading at the start and no longer is has failed on the way. The method
    // then leaves before the first member is assigned, so the region keeps its old state.
    if (!p_rxArc.Reading()) {
        if (bReading) {
            LogPrint(kpkRegionChannel, kiLogError, "region '%s' not read: damaged or short", m_sName.c_str());
        }
        return;
    }
    m_dwFlags = xFields.m_dwFlags;
    m_xGuid = xFields.m_xGuid;
    m_sName = xFields.m_sName;
    m_dwColor = xFields.m_dwColor;
    m_sDesc = xFields.m_sDesc;
    m_xSubLife.End();
    m_axSubRegions = xFields.m_axSubs;
    // The copied shapes do not point at this region yet; without this their edits would not reach
    // its SetChanged.
    for (CSubRegion& rxSub : m_axSubRegions) {
        rxSub.m_pxRegion = this;
    }
}

// ---- tree nodes ----

int32_t CRegionBase::TNodeData::AddRegion(const CRegionBase* p_pxReg)
{
    // A null region and one already listed both give -1, which keeps each GUID at most once in the
    // node as far as this method adds them.
    if (p_pxReg == nullptr || FindRegion(p_pxReg) >= 0) {
        return -1;
    }
    return m_axRegions.AddEntry(p_pxReg->GetGUID());
}

int32_t CRegionBase::TNodeData::FindRegion(const CRegionBase* p_pxReg) const
{
    if (p_pxReg == nullptr) {
        return -1;
    }
    for (int32_t i = 0; i < m_axRegions.NumEntries(); ++i) {
        if (m_axRegions[i] == p_pxReg->GetGUID()) {
            return i;
        }
    }
    return -1;
}

CGuid CRegionBase::TNodeData::GetRegionGuid(int32_t p_iIdx) const
{
    if (p_iIdx < 0 || p_iIdx >= m_axRegions.NumEntries()) {
        LogPrint(kpkRegionChannel, kiLogError, "GetRegionGuid: index %d of %d in node '%s' refused", p_iIdx,
                 m_axRegions.NumEntries(), m_sName.c_str());
        return CGuid();
    }
    return m_axRegions[p_iIdx];
}

bool CRegionBase::TNodeData::RemRegion(int32_t p_iIdx)
{
    if (p_iIdx < 0 || p_iIdx >= m_axRegions.NumEntries()) {
        LogPrint(kpkRegionChannel, kiLogError, "RemRegion: index %d of %d in node '%s' refused", p_iIdx,
                 m_axRegions.NumEntries(), m_sName.c_str());
        return false;
    }
    m_axRegions.DeleteEntry(p_iIdx);
    return true;
}

void CRegionBase::TNodeData::ToMsgNode(CRegionTreeMsgNode& po_rxNode) const
{
    po_rxNode.m_sName = m_sName;
    po_rxNode.m_xGuid = m_xGuid;
    po_rxNode.m_vxRegions = m_axRegions;
    po_rxNode.m_vxChildren.clear();
    // The children are sized before the recursion, so each call fills an element that no later
    // growth can move.
    po_rxNode.m_vxChildren.resize(static_cast<size_t>(m_apxChildren.NumEntries()));
    for (int32_t i = 0; i < m_apxChildren.NumEntries(); ++i) {
        m_apxChildren[i]->ToMsgNode(po_rxNode.m_vxChildren[static_cast<size_t>(i)]);
    }
}

// Reshapes the live node to match the message while reusing children by position. With one child
// present and three in the message, child 0 is refilled and children 1 and 2 are created; with
// five present, the last two are deleted first. Nodes are made and destroyed only through the
// owner.
void CRegionBase::TNodeData::FromMsgNode(const CRegionTreeMsgNode& p_krNode, ITreeOwner& p_rxOwner)
{
    m_sName = p_krNode.m_sName;
    m_xGuid = p_krNode.m_xGuid;
    m_axRegions = p_krNode.m_vxRegions;
    const int32_t iCount = static_cast<int32_t>(p_krNode.m_vxChildren.size());
    while (m_apxChildren.NumEntries() > iCount) {
        TNodeData* pxChild = m_apxChildren[m_apxChildren.NumEntries() - 1];
        m_apxChildren.RemoveLastEntries(1);
        // The child is out of the array and has no parent before the owner deletes it, so neither
        // side still refers to the other.
        pxChild->m_pxParent = nullptr;
        p_rxOwner.DeleteNode(pxChild);
    }
    for (int32_t i = 0; i < iCount; ++i) {
        if (i == m_apxChildren.NumEntries()) {
            TNodeData* pxChild = p_rxOwner.CreateChild(*this);
            if (pxChild == nullptr) {
                LogPrint(kpkRegionChannel, kiLogError, "region tree node '%s': child %d not created", m_sName.c_str(),
                         i);
                // Stops here with the children made so far; the remaining ones in the message are
                // not applied.
                return;
            }
            pxChild->m_pxParent = this;
            m_apxChildren.AddEntry(pxChild);
        }
        m_apxChildren[i]->FromMsgNode(p_krNode.m_vxChildren[static_cast<size_t>(i)], p_rxOwner);
    }
}

// Archives this node alone: name, GUID and region list. The live children are neither written into
// the message node nor changed after a read; DoYArcTree handles the whole branch.
void CRegionBase::TNodeData::DoYArc(YArc& p_rxArc)
{
    CRegionTreeMsgNode xNode;
    if (p_rxArc.Writing()) {
        xNode.m_sName = m_sName;
        xNode.m_xGuid = m_xGuid;
        xNode.m_vxRegions = m_axRegions;
    }
    xNode.DoYArc(p_rxArc);
    if (p_rxArc.Reading()) {
        m_sName = xNode.m_sName;
        m_xGuid = xNode.m_xGuid;
        m_axRegions = xNode.m_vxRegions;
    }
}

void CRegionBase::TNodeData::DoYArcTree(YArc& p_rxArc, ITreeOwner& p_rxOwner)
{
    const bool bReading = p_rxArc.Reading();
    CRegionTreeMsgNode xTree;
    if (p_rxArc.Writing()) {
        ToMsgNode(xTree);
    }
    // The whole branch is read into a detached message tree first, so damaged data never reaches
    // the live nodes or the owner.
    xTree.DoYArcTree(p_rxArc);
    if (p_rxArc.Reading()) {
        FromMsgNode(xTree, p_rxOwner);
    } else if (bReading) {
        LogPrint(kpkRegionChannel, kiLogError, "region tree '%s' not read: damaged or short", m_sName.c_str());
    }
}

}  // namespace ZEM
