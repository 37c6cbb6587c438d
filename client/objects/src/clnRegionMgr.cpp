// The region manager's regions: server updates, the script's new and
// deleted regions, the frame's flush to the server and the drawing.
#include "clnObjects/clnRegionMgr.h"

#include "clnObjects/clnObjDebris.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdWorld.h"

#include <cstring>

namespace {

constexpr const char* kpkRegionMusicPrefix = "music:";
// Must equal the length of the prefix, six characters for "music:", because strncmp compares just
// that many.
constexpr size_t kiRegionMusicPrefixLen = 6;
constexpr float kfRegionNameRadius = 1.0f;
constexpr float kfRegionNameMaxDist = 200.0f;
constexpr uint32_t kiRegionNameColor = 0xFFFFFFFFu;
constexpr uint32_t kiNewRegionFlags = ZEM::CRegionBase::kiEnabled | ZEM::CRegionBase::kiRendering;

// The number is padded to at least three digits: 7 gives "Region_007" and 1234 gives
// "Region_1234".
YStr RegionNumberedName(int32_t p_iNumber)
{
    YStr sName;
    sName.Format("Region_%03i", p_iNumber);
    return sName;
}

}  // namespace

CRegionMgrClient::CRegionMgrClient(cln::IRegionMgrHost& p_rxHost)
    : m_rxHost(p_rxHost), m_pxRoot(std::make_unique<TNode>())
{
    m_pxRoot->m_sName = "Muhahaaaarr";
    m_pxRoot->m_xGuid = ZEM::CRegionBase().GetGUID();
    // The root is not made by NewChild, so it is entered here by hand; without a table entry every
    // CNode built for it would be empty.
    AddToTable(m_pxRoot.get());
}

CRegionMgrClient::~CRegionMgrClient()
{
    // Unlink shortens the child list, so entry 0 is a fresh child on each pass until the list is
    // empty. Children are raw pointers and have to be freed here, while the root itself goes with
    // its unique_ptr.
    while (m_pxRoot->m_apxChildren.NumEntries() > 0) {
        TNode* pxChild = m_pxRoot->m_apxChildren[0];
        Unlink(*pxChild);
        FreeSubtree(pxChild);
    }
}

CGuid CRegionMgrClient::AddNewRegion(const YStr& p_krName)
{
    auto pxRegion = std::make_unique<ZEM::CRegionBase>();
    pxRegion->SetName(p_krName);
    pxRegion->SetColor(0xFFFFFFFF);
    // The constructor's flags are the new region's: enabled, rendering and
    // changed, so the next Flush sends it.
    if ((pxRegion->GetFlags() & kiNewRegionFlags) != kiNewRegionFlags) {
        pxRegion->SetEnable(true);
        pxRegion->SetRendering(true);
    }
    pxRegion->SetChanged();
    // The GUID is read before the move, since pxRegion is null afterwards.
    const CGuid xGuid = pxRegion->GetGUID();
    m_vpxRegions.push_back(std::move(pxRegion));
    return xGuid;
}

// Counting starts at the number of regions and climbs to the first free name: with three regions
// it tries "Region_003", and if that is taken "Region_004".
CGuid CRegionMgrClient::CreateRegion()
{
    int32_t iNumber = NumRegions();
    while (IsNameTaken(RegionNumberedName(iNumber))) {
        ++iNumber;
    }
    return AddNewRegion(RegionNumberedName(iNumber));
}

// A parent handle that no longer resolves does not stop the creation; the region then exists
// without a place in the tree.
CGuid CRegionMgrClient::CreateRegion(const CNode& p_krxParent)
{
    const CGuid xGuid = CreateRegion();
    TNode* pxNode = p_krxParent.GetData();
    if (pxNode != nullptr) {
        pxNode->AddRegion(GetRegion(xGuid));
        MarkSubtree(pxNode);
    }
    return xGuid;
}

// A name already in use is not refused but replaced by a numbered one. The search starts one
// higher than in the overload without a name: with three regions the first try is "Region_004".
CGuid CRegionMgrClient::CreateRegion(const YStr& p_ksrName)
{
    if (!IsNameTaken(p_ksrName)) {
        return AddNewRegion(p_ksrName);
    }
    int32_t iNumber = NumRegions() + 1;
    while (IsNameTaken(RegionNumberedName(iNumber))) {
        ++iNumber;
    }
    return AddNewRegion(RegionNumberedName(iNumber));
}

// Deletion has two stages. The tree lets go of the region at once, but the region itself stays in
// the list until Flush has told the server. The GUID is queued once, even if no region with it is
// known here.
void CRegionMgrClient::DeleteRegion(const CGuid& p_kxrGUID)
{
    if (m_axPendingDeletions.FindEntry(p_kxrGUID) < 0) {
        m_axPendingDeletions.AddEntry(p_kxrGUID);
    }
    const ZEM::CRegionBase* pkRegion = GetRegion(p_kxrGUID);
    if (pkRegion == nullptr) {
        return;
    }
    const CNode xRoot = GetHierarchyRoot();
    std::vector<TNode*> vpxStack{xRoot.GetData()};
    while (!vpxStack.empty()) {
        TNode* pxNode = vpxStack.back();
        vpxStack.pop_back();
        const int32_t iIdx = pxNode->FindRegion(pkRegion);
        // The search ends at the first node that holds the region, so one reference is removed per
        // call.
        if (iIdx >= 0) {
            pxNode->RemRegion(iIdx);
            MarkNode(pxNode);
            return;
        }
        // Children are pushed last to first, so the first child is popped first and the walk runs
        // in tree order.
        for (int32_t i = pxNode->m_apxChildren.NumEntries() - 1; i >= 0; --i) {
            vpxStack.push_back(pxNode->m_apxChildren[i]);
        }
    }
}

// The index holds only until the next removal, because RemoveRegionAt moves the last region into
// the gap. Keep the GUID rather than the index.
int32_t CRegionMgrClient::FindRegion(const CGuid& p_krxGUID) const
{
    for (size_t i = 0; i < m_vpxRegions.size(); ++i) {
        if (m_vpxRegions[i]->GetGUID() == p_krxGUID) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

int32_t CRegionMgrClient::FindRegion(const YStr& p_ksrName) const
{
    for (size_t i = 0; i < m_vpxRegions.size(); ++i) {
        if (std::strcmp(m_vpxRegions[i]->GetName(), p_ksrName.c_str()) == 0) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// The lookups by GUID and name pass their -1 straight in here, which is how an unknown region
// becomes a null pointer.
ZEM::CRegionBase* CRegionMgrClient::GetRegion(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < NumRegions() ? m_vpxRegions[static_cast<size_t>(p_iIndex)].get() : nullptr;
}

ZEM::CRegionBase* CRegionMgrClient::GetRegion(const CGuid& p_krxGUID) const
{
    return GetRegion(FindRegion(p_krxGUID));
}

ZEM::CRegionBase* CRegionMgrClient::GetRegion(const YStr& p_ksrName) const
{
    return GetRegion(FindRegion(p_ksrName));
}

// Every region is marked changed, even one that already had this setting, so the next Flush sends
// them all.
void CRegionMgrClient::SetRenderAllRegions(bool p_bEnable)
{
    m_bRenderAll = p_bEnable;
    for (const auto& pxRegion : m_vpxRegions) {
        pxRegion->SetRendering(p_bEnable);
        pxRegion->SetChanged();
    }
}

// Each message is read into a local first, so one that cannot be read returns false and leaves
// regions and tree as they were. Unknown commands return false as well.
bool CRegionMgrClient::HandleServerCmd(int16_t p_iCommand, const CMsgBlock& p_krBlock)
{
    switch (p_iCommand) {
    case 0:
        Clear();
        return true;
    case 1: {
        ZEM::CRegionBase xRegion;
        if (!ZEM::ReadSRegions1(p_krBlock, xRegion)) {
            return false;
        }
        UpdateRegion(xRegion);
        return true;
    }
    case 2: {
        CGuid xGuid;
        if (!ZEM::ReadSRegions2(p_krBlock, xGuid)) {
            return false;
        }
        DeleteServerRegion(xGuid);
        return true;
    }
    case 3: {
        ZEM::CRegionTreeMsgNode xRoot;
        if (!ZEM::ReadSRegions3(p_krBlock, xRoot)) {
            return false;
        }
        SetTree(xRoot);
        return true;
    }
    default:
        return false;
    }
}

void CRegionMgrClient::UpdateRegion(const ZEM::CRegionBase& p_krRegion)
{
    if (std::strncmp(p_krRegion.GetName(), kpkRegionMusicPrefix, kiRegionMusicPrefixLen) == 0) {
        m_axMusicRegions.AddEntry(p_krRegion.GetGUID());
    }
    IEvtInterface* pxEvents = m_rxHost.GetEvtInterface();
    ZEM::CRegionBase* pxRegion = GetRegion(p_krRegion.GetGUID());
    if (pxRegion == nullptr) {
        m_vpxRegions.push_back(std::make_unique<ZEM::CRegionBase>(p_krRegion));
        if (pxEvents != nullptr) {
            // The event follows the insertion, so a listener can already find the region by its
            // GUID.
            pxEvents->Evt_OnCreateRegion(p_krRegion.GetGUID());
        }
        return;
    }
    // The user is editing it: his version stands.
    if (pxRegion->IsEditMode()) {
        return;
    }
    *pxRegion = p_krRegion;
    if (pxEvents != nullptr) {
        pxEvents->Evt_OnChangeRegion(p_krRegion.GetGUID());
    }
}

// The last region fills the gap, which avoids shifting but changes the order: removing index 1
// from A, B, C, D leaves A, D, C. The index must be valid, as it is not checked.
void CRegionMgrClient::RemoveRegionAt(int32_t p_iIdx)
{
    const size_t iIdx = static_cast<size_t>(p_iIdx);
    m_vpxRegions[iIdx] = std::move(m_vpxRegions.back());
    m_vpxRegions.pop_back();
}

// The event is raised before the removal, while the region can still be looked up, and also for a
// GUID that is unknown here. The returned index is where the region was; another one may occupy it
// now.
int32_t CRegionMgrClient::DeleteServerRegion(const CGuid& p_krxGUID)
{
    if (IEvtInterface* pxEvents = m_rxHost.GetEvtInterface()) {
        pxEvents->Evt_OnDeleteRegion(p_krxGUID);
    }
    const int32_t iIdx = FindRegion(p_krxGUID);
    if (iIdx < 0) {
        return -1;
    }
    RemoveRegionAt(iIdx);
    return iIdx;
}

void CRegionMgrClient::Send(const CEvtPointer& p_krMsg)
{
    if (p_krMsg) {
        m_rxHost.SendToServer(p_krMsg);
    }
}

// The order matters: changed regions go out before the tree that refers to them, and deletions
// before the tree that has already dropped them.
void CRegionMgrClient::Flush()
{
    FlushTreeEvent();
    for (const auto& pxRegion : m_vpxRegions) {
        if (pxRegion->IsChanged()) {
            // Clearing the mark makes a change go out once instead of with every Flush.
            pxRegion->ClearChanged();
            CEvtPointer xMsg;
            if (ZEM::BuildSRegions1(xMsg, *pxRegion)) {
                Send(xMsg);
            }
        }
    }
    for (const CGuid& krxGuid : m_axPendingDeletions) {
        if (IEvtInterface* pxEvents = m_rxHost.GetEvtInterface()) {
            pxEvents->Evt_OnDeleteRegion(krxGuid);
        }
        CEvtPointer xMsg;
        if (ZEM::BuildSRegions2(xMsg, krxGuid)) {
            Send(xMsg);
        }
        // The index is looked up only now, because earlier removals in this loop reorder the list.
        // A region that is already gone is still announced to the server.
        const int32_t iIdx = FindRegion(krxGuid);
        if (iIdx >= 0) {
            RemoveRegionAt(iIdx);
        }
    }
    m_axPendingDeletions.Clear();
    FlushTree();
}

void CRegionMgrClient::Render(ZEM::IRegionDebrisSink& p_rxDebris, ZEM::IRegionStencilSink& p_rxStencil) const
{
    for (const auto& pxRegion : m_vpxRegions) {
        if (pxRegion->GetRendering()) {
            pxRegion->Render(p_rxDebris, p_rxStencil);
        }
    }
}

// The name is drawn at each sub-region: a region with three of them can show it three times, one
// with none shows nothing.
void CRegionMgrClient::DrawNames(cln::IObjDebugDraw& p_rxDraw) const
{
    for (const auto& pxRegion : m_vpxRegions) {
        for (int32_t i = 0; i < pxRegion->NumSubs(); ++i) {
            const Vec3 vAt = pxRegion->op_Index(i)->GetPos();
            if (p_rxDraw.TestSphereVisible(vAt, kfRegionNameRadius, kfRegionNameMaxDist) > 0.0f) {
                p_rxDraw.DrawText3D(pxRegion->GetName(), vAt, kiRegionNameColor);
            }
        }
    }
}

// An unknown name returns false and leaves the caller's vector untouched. A known region without
// sub-regions returns true with an empty vector.
bool CRegionMgrClient::GetRegionAreas(const YStr& p_krName, std::vector<ZEM::CSubRegion>& po_rvxAreas) const
{
    ZEM::CRegionBase* pxRegion = GetRegion(p_krName);
    if (pxRegion == nullptr) {
        return false;
    }
    po_rvxAreas.clear();
    for (int32_t i = 0; i < pxRegion->NumSubs(); ++i) {
        po_rvxAreas.push_back(*pxRegion->op_Index(i));
    }
    return true;
}
