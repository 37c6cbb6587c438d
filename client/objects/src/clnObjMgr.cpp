// Registration, lookup, iteration, deferred deletion and the frame step.
#include "clnObjects/clnObjMgr.h"

#include "clnObjects/clnGhost.h"
#include "clnObjects/clnModeView.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjPlaceCheckerCln.h"
#include "veskCore/veskBox.h"
#include "veskGfx/veskParticleMgr.h"
#include "zem/zemClassNode.h"
#include "zem/zemGfxMgrBase.h"
#include "zem/zemLog.h"
#include "zem/zemObjClassMgrBase.h"

#include <algorithm>
#include <cstdio>

// The manager that CClntHndl::GetObj resolves handles against.
CObjMgr* CObjMgr::ms_pxCurrent = nullptr;

CObjMgr::CObjMgr(cln::IObjServices& p_rxServices)
    : m_rxServices(p_rxServices), m_pxPlaceChecker(std::make_unique<cln::CObjPlaceCheckerCln>(*this))
{
    ms_pxCurrent = this;
    m_xGfxMgr.SetHost(&m_rxServices);
    m_xGfxMgr.SetAnimEvents(&m_xAnimEvents);
    // Yields one id per listed object, in list order, with the set in the upper 16 bits and the
    // entry in the lower: set 2, entry 5 gives 131077. An object without a graphic still yields
    // -1, so that positions keep matching the list.
    m_xGfxMgr.SetObjectEntries([this] {
        std::vector<int32_t> viIds;
        for (const CObj* pkObj : m_vpxObjects) {
            const int32_t iSet = pkObj->GetGfxSetIndex();
            const int32_t iEntry = pkObj->GetGfxEntryIndex();
            viIds.push_back(iSet >= 0 && iEntry >= 0 ? (iSet << 16) | (iEntry & 0xFFFF) : -1);
        }
        return viIds;
    });
    // The order counts: the sets are read before they are blended, and the detail control computes
    // its borders before they are copied into the general row.
    m_xLodBorders.ReadSets();
    m_xLodBorders.UpdateDetailLevel(m_fGeometryDetail);
    m_xDetailCtrl.SetDetail(m_fGeometryDetail);
    // The first frame lists its objects with these.
    m_xLodBorders.SetGeneralBorders(m_xDetailCtrl.GetBorders());
}

CObjMgr::~CObjMgr()
{
    // Ghosts and objects are destroyed while the manager is still current:
    // their destructors may ask it.
    m_xProjectiles.Clear();
    m_xCameras.DeleteAllCameras();
    DeleteGhost();
    // RemoveObj shrinks the list, so the front is a new object each time. This relies on each
    // listed object having a handle that resolves; otherwise RemoveObj returns early and the loop
    // would not end.
    while (!m_vpxObjects.empty()) {
        CObj* pxObj = m_vpxObjects.front();
        RemoveObj(pxObj->GetHandle());
        pxObj->Destroy();
    }
    // Another manager may have become current since, and it must stay so.
    if (ms_pxCurrent == this) {
        ms_pxCurrent = nullptr;
    }
}

CObj* CClntHndl::GetObj() const
{
    CObjMgr* pxMgr = CObjMgr::Get();
    return m_iData != kiNone && pxMgr != nullptr ? pxMgr->GetObjByHandle(*this) : nullptr;
}

// Without a mode the kind counts as the base kind, so callers need no null test.
int32_t CObjMgr::ModeKind() const
{
    cln::IModeView* pxMode = GetMode();
    return pxMode != nullptr ? pxMode->GetModeKind() : cln::IModeView::kiKindBase;
}

IEvtInterface* CObjMgr::Events() const
{
    cln::IModeView* pxMode = GetMode();
    return pxMode != nullptr ? pxMode->GetEvtInterface() : nullptr;
}

// Registers an object that already has its guid, server handle, type and position, since the
// lookups, the side lists and the grid are filled from them here. If the table has no handle to
// give, nothing is registered and the caller still owns the object.
CClntHndl CObjMgr::AddObj(CObj* p_pxObj)
{
    const CClntHndl xHandle = m_xTable.Add(p_pxObj);
    if (xHandle.AsInt() == CClntHndl::kiNone) {
        return xHandle;
    }
    // Taken before the push, so it is the index the object is about to get.
    const int32_t iIndex = NumObjects();
    m_vpxObjects.push_back(p_pxObj);
    p_pxObj->SetHandle(xHandle);
    p_pxObj->UpdatePlayerUnitList();
    m_xGuids.Insert(p_pxObj->GetGuid(), xHandle);
    m_xSrvHandles.Insert(static_cast<uint32_t>(p_pxObj->GetSrvHandle()), xHandle);
    // The object keeps its grid entry, because moving and removing it in the grid need that entry
    // again.
    p_pxObj->SetGridEntry(m_xGrid.Insert(p_pxObj->GetPos(), p_pxObj));
    AddToSideLists(*p_pxObj);
    m_pxPlaceChecker->OnObjChanged(*p_pxObj);
    p_pxObj->EnableHistory();
    m_rxServices.OnNewObj(*p_pxObj, iIndex);
    return xHandle;
}

void CObjMgr::AddToSideLists(CObj& p_rxObj)
{
    switch (p_rxObj.GetType()) {
    case kdwTypeLight:
        m_vpxLights.push_back(&p_rxObj);
        break;
    case kdwTypeAtmo:
        m_rxServices.AtmoAdd(p_rxObj);
        break;
    case kdwTypeBuilding:
        m_pxPlaceChecker->AddBuilding(p_rxObj);
        break;
    default:
        break;
    }
}

void CObjMgr::RemoveFromSideLists(CObj& p_rxObj)
{
    // Whatever its type now: it may have been a building when stamped.
    m_pxPlaceChecker->RemoveBuilding(p_rxObj);
    switch (p_rxObj.GetType()) {
    case kdwTypeLight:
        m_vpxLights.erase(std::remove(m_vpxLights.begin(), m_vpxLights.end(), &p_rxObj), m_vpxLights.end());
        break;
    case kdwTypeAtmo:
        m_rxServices.AtmoRemove(p_rxObj);
        break;
    default:
        break;
    }
}

// Gives a client-only object a handle and a place in the grid, but leaves it out of the object
// list and the guid and server handle lookups. Frame steps that walk m_vpxObjects pass it by,
// while GetNextObj, which walks the table, does find it. RemoveLocalObj is the counterpart.
CClntHndl CObjMgr::AddLocalObj(CObj* p_pxObj)
{
    const CClntHndl xHandle = m_xTable.Add(p_pxObj);
    if (xHandle.AsInt() != CClntHndl::kiNone) {
        p_pxObj->SetHandle(xHandle);
        p_pxObj->SetGridEntry(m_xGrid.Insert(p_pxObj->GetPos(), p_pxObj));
    }
    return xHandle;
}

// Undoes AddObj but does not destroy the object; the caller does that afterwards. A handle that no
// longer resolves is ignored.
void CObjMgr::RemoveObj(CClntHndl p_xHandle)
{
    CObj* pxObj = GetObjByHandle(p_xHandle);
    if (pxObj == nullptr) {
        return;
    }
    m_vpxCameraBlockers.erase(std::remove(m_vpxCameraBlockers.begin(), m_vpxCameraBlockers.end(), pxObj),
                              m_vpxCameraBlockers.end());
    m_xOverlays.RemoveOverlays(p_xHandle);
    pxObj->ReturnInfoIcons(*this);
    // Both lookups are keyed by values read from the object, so these must be the same ones it was
    // inserted with. SetObjGuid keeps that true for the guid.
    m_xGuids.Remove(pxObj->GetGuid());
    m_xSrvHandles.Remove(static_cast<uint32_t>(pxObj->GetSrvHandle()));
    RemoveFromSideLists(*pxObj);
    m_pxPlaceChecker->OnObjChanged(*pxObj);
    m_xGrid.Remove(pxObj->GetGridEntry(), pxObj);
    pxObj->SetGridEntry(-1);
    // The last object fills the hole, so list order is not stable and an index is good just until
    // the next removal.
    const auto xAt = std::find(m_vpxObjects.begin(), m_vpxObjects.end(), pxObj);
    if (xAt != m_vpxObjects.end()) {
        *xAt = m_vpxObjects.back();
        m_vpxObjects.pop_back();
    }
    if (ModeKind() != cln::IModeView::kiKindLevelEditor) {
        m_rxServices.OnPlayerObjRemoved(*pxObj);
    }
    // Released last, since the steps above still work with the handle or the registered object.
    m_xTable.Release(p_xHandle);
}

void CObjMgr::RemoveLocalObj(CClntHndl p_xHandle)
{
    CObj* pxObj = GetObjByHandle(p_xHandle);
    if (pxObj == nullptr) {
        return;
    }
    m_xGrid.Remove(pxObj->GetGridEntry(), pxObj);
    pxObj->SetGridEntry(-1);
    m_xTable.Release(p_xHandle);
}

CObj* CObjMgr::GetObjByID(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < NumObjects() ? m_vpxObjects[static_cast<size_t>(p_iIndex)] : nullptr;
}

CObj* CObjMgr::FindObjByName(const YStr& p_krName) const
{
    for (CObj* pxObj : m_vpxObjects) {
        if (pxObj->GetName() == p_krName) {
            return pxObj;
        }
    }
    return nullptr;
}

// p_riIter is the next slot to look at. At the end it is set to the capacity, so further calls
// keep returning false. Client-only objects are included.
bool CObjMgr::GetNextObj(int32_t& p_riIter, CObj*& po_rpxObj) const
{
    // The slot's used flag, not a walk of the free chain: the same order.
    for (int32_t iSlot = std::max(p_riIter, 0); iSlot < m_xTable.GetCapacity(); ++iSlot) {
        if (CObj* pxObj = m_xTable.GetSlot(iSlot)) {
            p_riIter = iSlot + 1;
            po_rpxObj = pxObj;
            return true;
        }
    }
    p_riIter = m_xTable.GetCapacity();
    return false;
}

bool CObjMgr::GetNextObj(int32_t& p_riIter, CClntHndl& po_rxHandle) const
{
    CObj* pxObj = nullptr;
    if (!GetNextObj(p_riIter, pxObj)) {
        return false;
    }
    po_rxHandle = pxObj->GetHandle();
    return true;
}

// Marks and queues the object; it stays registered and resolvable until ProcessDeletions runs.
// Repeated calls queue the handle once.
void CObjMgr::DeleteObj(CClntHndl p_xHandle)
{
    CObj* pxObj = GetObjByHandle(p_xHandle);
    if (pxObj == nullptr) {
        return;
    }
    pxObj->SetState(CObj::kdwStateDeleting, true);
    if (std::find(m_vxDeletions.begin(), m_vxDeletions.end(), p_xHandle) == m_vxDeletions.end()) {
        m_vxDeletions.push_back(p_xHandle);
    }
}

void CObjMgr::ProcessDeletions()
{
    // Destroying an object may queue others: run until a pass takes nothing.
    // Every pass validates the selection, also one with an empty queue:
    // objects leave it by other roads too.
    bool bTook = true;
    while (bTook) {
        std::vector<CClntHndl> vxTaken;
        // The queue is swapped out because Destroy may append to m_vxDeletions, which would upset
        // a loop over it.
        vxTaken.swap(m_vxDeletions);
        bTook = !vxTaken.empty();
        for (CClntHndl xHandle : vxTaken) {
            // An earlier deletion in the same pass may already have removed this object, so the
            // handle is resolved again.
            if (CObj* pxObj = GetObjByHandle(xHandle)) {
                RemoveObj(xHandle);
                pxObj->Destroy();
            }
        }
        cln::IModeView* pxMode = GetMode();
        if (cln::IObjSelection* pxSelection = pxMode != nullptr ? pxMode->GetObjSelection() : nullptr) {
            pxSelection->Validate();
        }
    }
}

// Empties the world but keeps the manager usable. Listed objects are unregistered and destroyed
// one by one first, while the table, lookups and grid they are removed from still exist; only then
// are those reset as a whole.
void CObjMgr::DeleteAllObjs()
{
    if (GetMode() != nullptr) {
        m_rxServices.DeleteSeqEntries();
        if (ModeKind() == cln::IModeView::kiKindGame) {
            m_rxServices.ResetTechTreeHolder();
        }
    }
    m_xProjectiles.Clear();
    m_rxServices.MinimapClear();
    if (m_pxParticleMgr != nullptr) {
        m_pxParticleMgr->RemoveAllSources();
    }
    while (!m_vpxObjects.empty()) {
        CObj* pxObj = m_vpxObjects.front();
        RemoveObj(pxObj->GetHandle());
        pxObj->Destroy();
    }
    // Client-only objects hold slots too; their handles go stale with the
    // reset, which keeps every slot's generation.
    m_xTable.Reset();
    m_xPendingEffects.Clear();
    m_rxServices.AtmoClear();
    m_rxServices.ResetFog();
    DeleteGhost();
    m_xGuids.Clear();
    m_xSrvHandles.Clear();
    m_vpxLights.clear();
    m_vpxCameraBlockers.clear();
    m_vxTimers.clear();
    m_vxDeletions.clear();
    m_vxPending.clear();
    m_xHovered.Clear();
    // Recreated at once, so that objects can be added again right away.
    m_xGrid.Destroy();
    m_xGrid.Create();
    // -1 makes CacheSignGfx look the sign up again.
    m_iAlarmSignGfx = -1;
}

// Runs one frame. Deletions come before SendChanges, which therefore skips changes of objects that
// have just gone, and before StepSelection, which then works on a validated selection.
void CObjMgr::Update()
{
    if (!m_bEnabled) {
        return;
    }
    for (CObj* pxObj : m_vpxObjects) {
        pxObj->RecordHistory();
    }
    StepPendingEffects();
    RefreshVisPaths();
    ProcessDeletions();
    SendChanges();
    StepSelection();
    m_xProjectiles.SpawnPending();
}

void CObjMgr::RefreshVisPaths()
{
    constexpr int32_t kiBlockUnits = 32;
    YRct xBlocks;
    if (!m_rxServices.GetVisibleBlockRange(xBlocks)) {
        return;
    }
    // The block range is inclusive, hence the added 31 units: blocks 2 to 4 cover 64 to 159.
    const YRct kxArea(xBlocks.left * kiBlockUnits, xBlocks.top * kiBlockUnits,
                      xBlocks.right * kiBlockUnits + kiBlockUnits - 1,
                      xBlocks.bottom * kiBlockUnits + kiBlockUnits - 1);
    // Spreads the work over kiVisPathFrames frames: each frame takes every kiVisPathFrames-th
    // object, starting at its own offset. A removal moves the last object to another index, so its
    // turn can shift.
    for (size_t i = static_cast<size_t>(m_iVisPathFrame); i < m_vpxObjects.size(); i += kiVisPathFrames) {
        m_rxServices.RefreshVisPath(*m_vpxObjects[i], kxArea);
    }
    m_iVisPathFrame = (m_iVisPathFrame + 1) % kiVisPathFrames;
}

// Walks the table and not the list, so client-only objects are reset as well.
void CObjMgr::ResetObjGraphics()
{
    int32_t iIter = BeginIter();
    CObj* pxObj = nullptr;
    while (GetNextObj(iIter, pxObj)) {
        m_rxServices.ResetObjGfx(*pxObj);
    }
    ForgetMarkerGfx();
}

void CObjMgr::UpdateFlaps()
{
    for (CObj* pxObj : m_vpxObjects) {
        if (pxObj->GetType() == kdwTypeFlag) {
            pxObj->UpdateFlap();
        }
    }
}

void CObjMgr::StepSelection()
{
    cln::IModeView* pxMode = GetMode();
    if (pxMode == nullptr) {
        return;
    }
    if (cln::IObjSelection* pxSelection = pxMode->GetObjSelection()) {
        pxSelection->Step();
    }
    if (pxMode->IsSelectionChanged()) {
        if (IEvtInterface* pxEvents = pxMode->GetEvtInterface()) {
            pxEvents->Evt_OnChangeSelection();
        }
        // Cleared even if there is no event interface, so that an old change is not reported
        // later.
        pxMode->SetSelectionChanged(false);
    }
}

// Clears just the valid flag of the player's objects; no tree is rebuilt here.
void CObjMgr::InvalidateTechTrees(int32_t p_iPlayer)
{
    for (CObj* pxObj : m_vpxObjects) {
        if (pxObj->GetOwner() == p_iPlayer) {
            pxObj->SetState(CObj::kdwStateTechTreeValid, false);
        }
    }
}

void CObjMgr::MoveObjInGrid(CObj& p_rxObj)
{
    p_rxObj.SetGridEntry(m_xGrid.Move(p_rxObj.GetGridEntry(), p_rxObj.GetPos(), &p_rxObj));
}

// Returns the greatest height that visible blockers impose at a point, or 0 if it lies in none of
// their boxes. Within 8 units of a side the height tapers towards 16, and near a corner the
// factors multiply. For a box top at 48, a point 4 units from one side gets 16 + 32 * 0.5 = 32,
// and one 4 units from two sides gets 24.
float CObjMgr::GetCameraBlockerHeight(float p_fX, float p_fY) const
{
    constexpr float kfEdge = 8.0f;
    constexpr float kfBase = 16.0f;
    float fResult = 0.0f;
    for (const CObj* pkObj : m_vpxCameraBlockers) {
        if (!pkObj->IsVisible()) {
            continue;
        }
        const ZEM::CAABox xBox = pkObj->GetAABox();
        const Vec3 kvMax = xBox.GetMax();
        if (!(p_fX > xBox.m_vOrigin.x && p_fX < kvMax.x && p_fY > xBox.m_vOrigin.y && p_fY < kvMax.y)) {
            continue;
        }
        float fFactor = 1.0f;
        for (float fSide : {p_fX - xBox.m_vOrigin.x, kvMax.x - p_fX, p_fY - xBox.m_vOrigin.y, kvMax.y - p_fY}) {
            if (fSide < kfEdge) {
                fFactor *= fSide / kfEdge;
            }
        }
        fResult = std::max(fResult, kfBase + (kvMax.z - kfBase) * fFactor);
    }
    return fResult;
}

// Looks up the class and its graphic before creating anything, so a failure there leaves no trace.
// The name carries a counter kept per class: the first object of class X is X_0_tmp, the next
// X_1_tmp.
CObj* CObjMgr::CreateTempObj(const YStr& p_krClass, const CGuid& p_krGuid, const Vec3& p_krvPos, const Quat& p_krxRot)
{
    ZEM::CObjClassMgrBase* pxClasses = m_rxServices.GetClassMgr();
    ZEM::CGfxMgrBase* pxGfx = m_rxServices.GetGfxMgr();
    ZEM::CClassNode* pxNode = pxClasses != nullptr ? pxClasses->FindClassNode(p_krClass) : nullptr;
    ZEM::CObjClassData* pxData = pxNode != nullptr ? pxNode->GetClassData() : nullptr;
    if (pxData == nullptr || pxData->m_sGfx.IsEmpty() || pxGfx == nullptr) {
        return nullptr;
    }
    int32_t iSet = -1;
    int32_t iEntry = -1;
    if (!pxGfx->FindGraphicSetEntry(pxData->m_sGfx, iSet, iEntry)) {
        return nullptr;
    }
    CObj* pxObj = new CObj();
    pxObj->SetGuid(p_krGuid);
    // AddObj does not take the object over when it fails, so it is destroyed here.
    if (AddObj(pxObj).AsInt() == CClntHndl::kiNone) {
        pxObj->Destroy();
        return nullptr;
    }
    pxObj->SetClassID(pxData->m_iClassID);
    int32_t& riCount = m_xTempCounts[p_krClass.c_str()];
    char acName[256];
    std::snprintf(acName, sizeof acName, "%s_%d_tmp", p_krClass.c_str(), riCount);
    ++riCount;
    pxObj->SetName(YStr(acName));
    pxObj->SetPos(p_krvPos.x, p_krvPos.y, p_krvPos.z);
    pxObj->SetRot(p_krxRot.x, p_krxRot.y, p_krxRot.z, p_krxRot.w);
    pxObj->SetGfxPair(iSet, iEntry);
    return pxObj;
}

void CObjMgr::RefreshSoundEvents()
{
    // The objects keep no sound state of their own yet: the mark is all.
    for (CObj* pxObj : m_vpxObjects) {
        pxObj->SetState(CObj::kdwStateSoundEventsChanged, true);
    }
}
