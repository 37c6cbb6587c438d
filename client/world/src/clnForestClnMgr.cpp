// The forest client manager: registration, the cell stream, resolving the
// class aliases and the tree-class script methods.
#include "clnWorld/clnForestClnMgr.h"

#include "veskCore/veskModule.h"
#include "zem/zemCmdChannels.h"
#include "zemCmdScapeHandler.h"

#include <cstring>

namespace cln {

// The dispatcher's receiver: positions outside the grid change nothing.
class CForestClnMgr::CCmds : public ZEM::IForestCmdHandler
{
public:
    // Holds only a reference to the grid, so one can be built on the stack for each message and
    // must not outlive the grid.
    explicit CCmds(Vesk::CForestMgr& p_rxGrid) : m_rxGrid(p_rxGrid) {}

    void OnForestGridSize(int32_t p_iWidth, int32_t p_iHeight) override
    {
        // Every size command discards the cells, also at the same size.
        m_rxGrid.FreeGrid();
        m_rxGrid.Resize(p_iWidth, p_iHeight);
    }
    void OnForestBlock(int32_t p_iColumn, int32_t p_iRow, const ZEM::CForestRecord& p_krRecord) override
    {
        // AddCell has to come first so that there is a cell to fill. GetCell then returns null for
        // a position outside the grid, and the record is dropped.
        m_rxGrid.AddCell(p_iColumn, p_iRow);
        Vesk::CForestCell* pxCell = m_rxGrid.GetCell(p_iColumn, p_iRow);
        if (pxCell != nullptr) {
            // The copy length is that of the cell, so the record must hold at least as many bytes.
            std::memcpy(pxCell->m_aiBytes, p_krRecord.data(), sizeof(pxCell->m_aiBytes));
            m_rxGrid.NotifyCellChanged(p_iColumn, p_iRow);
        }
    }
    void OnRemoveForestBlock(int32_t p_iColumn, int32_t p_iRow) override { m_rxGrid.RemoveCell(p_iColumn, p_iRow); }

private:
    Vesk::CForestMgr& m_rxGrid;
};

bool CForestClnMgr::Register(Vesk::CModuleMgr& p_rxMgr, int32_t p_iPass)
{
    Vesk::CModule* pxRenderer = m_rxHost.GetRenderer();
    // The grid is added first, and if that fails the renderer is not tried. A host without a
    // renderer still counts as success.
    return p_rxMgr.AddModule(&m_xGrid, true) &&
           (pxRenderer == nullptr || p_rxMgr.AddModuleToPass(p_iPass, pxRenderer, true));
}

void CForestClnMgr::Tick()
{
    const int64_t iNow = m_rxHost.GetTimeMs();
    // Strictly more than kiRetryMs must pass between attempts. The other methods that look up
    // aliases move the same time stamp and so postpone this retry.
    if (iNow - m_iLastResolveMs <= kiRetryMs) {
        return;
    }
    m_iLastResolveMs = iNow;
    // Only ids that are still -1 are looked up, and the host gets the table again only if one of
    // them has changed.
    if (Resolve(false)) {
        m_rxHost.ApplyClasses(m_xTable);
    }
}

bool CForestClnMgr::HandleMsg(CConnection&, const CEvtPointer& p_krMsg)
{
    return p_krMsg.IsValid() && HandleForestMsg(*p_krMsg);
}

bool CForestClnMgr::HandleForestMsg(const CMsgBlock& p_krBlock)
{
    // False means that the block belongs to another channel, not that a command failed.
    if (!p_krBlock.HasTag(ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SFrstCmd))) {
        return false;
    }
    CCmds xCmds(m_xGrid);
    // Commands the channel does not take, and refused payloads, are taken
    // all the same: the dispatcher has logged them.
    (void)ZEM::DispatchForestCmd(p_krBlock, xCmds);
    return true;
}

CForestClnMgr::CForestObjInfo* CForestClnMgr::GetObjInfo(int32_t p_iIndex)
{
    // The pointer leads into the live array. Writing through it changes names and sizes only; the
    // table given to the host follows when UpdateObjInfos runs.
    return p_iIndex >= 0 && p_iIndex < SForestClassTable::kiTrees ? &m_axTrees[p_iIndex] : nullptr;
}

bool CForestClnMgr::GetTreeObjects(int32_t p_iIndex, YStr& po_rsTree, YStr& po_rsTrunk, Vec3& po_rvSize) const
{
    if (p_iIndex < 0 || p_iIndex >= SForestClassTable::kiTrees) {
        return false;
    }
    po_rsTree = m_axTrees[p_iIndex].m_sStandard;
    po_rsTrunk = m_axTrees[p_iIndex].m_sStump;
    po_rvSize = m_axTrees[p_iIndex].m_vSize;
    return true;
}

bool CForestClnMgr::SetTreeObjects(int32_t p_iIndex, const YStr& p_krsTree, const YStr& p_krsTrunk,
                                   const Vec3& p_krvSize)
{
    if (p_iIndex < 0 || p_iIndex >= SForestClassTable::kiTrees) {
        return false;
    }
    // Each class exists twice: here with its alias names, and in m_xTable with the graphic ids the
    // host works with. Both must change together. The timber and fall animation names keep their
    // values.
    CForestObjInfo& rxInfo = m_axTrees[p_iIndex];
    rxInfo.m_sStandard = p_krsTree;
    rxInfo.m_sStump = p_krsTrunk;
    rxInfo.m_vSize = p_krvSize;
    SForestClassTable::STree& rxTree = m_xTable.m_axTrees[p_iIndex];
    rxTree.m_iStandard = m_rxHost.FindGfxEntry(p_krsTree);
    rxTree.m_iStump = m_rxHost.FindGfxEntry(p_krsTrunk);
    rxTree.m_vSize = p_krvSize;
    // Both aliases have just been looked up, so the next retry in Tick can wait a full interval.
    m_iLastResolveMs = m_rxHost.GetTimeMs();
    m_rxHost.ApplyClasses(m_xTable);
    // The result only tells whether both aliases were found. The new class is stored and applied
    // in either case, and Tick goes on trying an id of -1.
    return rxTree.m_iStandard != -1 && rxTree.m_iStump != -1;
}

bool CForestClnMgr::HitTree(const Vec3& p_krvPos) const
{
    // State bit 1: standing (2) and falling (3) trees, of any size.
    const Vesk::SForestTreeHit xHit = m_xGrid.FindNearestTree(p_krvPos.x, p_krvPos.y, kfHitRadius, 1, 0, 31);
    return xHit.m_iFound == 1 || xHit.m_iFound == 2;
}

bool CForestClnMgr::Resolve(bool p_bAll)
{
    bool bChanged = false;
    const auto xLookUp = [&](int32_t& p_riId, const YStr& p_krsAlias) {
        // With p_bAll a known id is looked up again too, and may fall back to -1 if its alias is
        // gone. Going from -1 to 12 counts as a change; staying at -1 does not.
        if (p_bAll || p_riId == -1) {
            const int32_t iOld = p_riId;
            p_riId = m_rxHost.FindGfxEntry(p_krsAlias);
            bChanged = bChanged || p_riId != iOld;
        }
    };
    for (int32_t i = 0; i < SForestClassTable::kiTrees; ++i) {
        xLookUp(m_xTable.m_axTrees[i].m_iStandard, m_axTrees[i].m_sStandard);
        xLookUp(m_xTable.m_axTrees[i].m_iStump, m_axTrees[i].m_sStump);
    }
    // Decorations have a single alias to resolve, as they have no stump.
    for (int32_t i = 0; i < SForestClassTable::kiDecos; ++i) {
        xLookUp(m_xTable.m_axDecos[i].m_iStandard, m_axDecos[i].m_sStandard);
    }
    return bChanged;
}

}  // namespace cln
