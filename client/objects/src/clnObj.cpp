/*
 * Implements the client's game object on top of the shared base: the setters store through the
 * base, then bring the manager's grid, the debug text and the change flags up to date. Manager,
 * mode, local player and services are looked up through CObjMgr::Get() at each call, and the code
 * has a fallback for when they are absent. Owner and type together decide the category, the enemy
 * test and membership in the local player's unit list, which a state bit tracks.
 */
#include "clnObjects/clnObj.h"

#include "clnObjects/clnModeView.h"
#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjMgr.h"
#include "veskCore/veskGeometry.h"
#include "yem/yArc.h"
#include "yem/yFourCC.h"
#include "zem/zemAttribs.h"
#include "zem/zemClassNode.h"
#include "zem/zemLog.h"
#include "zem/zemObjClassMgrBase.h"

#include <algorithm>

namespace {

bool ObjTypeIn(uint32_t p_dwType, std::initializer_list<uint32_t> p_xCodes)
{
    return std::find(p_xCodes.begin(), p_xCodes.end(), p_dwType) != p_xCodes.end();
}

// Without a manager or a mode the kind is kiKindBase, so callers need no null test of their own.
int32_t ObjModeKind()
{
    CObjMgr* pxMgr = CObjMgr::Get();
    cln::IModeView* pxMode = pxMgr != nullptr ? pxMgr->GetMode() : nullptr;
    return pxMode != nullptr ? pxMode->GetModeKind() : cln::IModeView::kiKindBase;
}

// The fallback of -1 is also the owner value of unowned objects, so callers that compare owners
// must allow for a match between the two.
int32_t ObjLocalPlayer()
{
    CObjMgr* pxMgr = CObjMgr::Get();
    cln::IModeView* pxMode = pxMgr != nullptr ? pxMgr->GetMode() : nullptr;
    return pxMode != nullptr ? pxMode->GetLocalPlayerID() : -1;
}

IEvtInterface* ObjEvents()
{
    CObjMgr* pxMgr = CObjMgr::Get();
    cln::IModeView* pxMode = pxMgr != nullptr ? pxMgr->GetMode() : nullptr;
    return pxMode != nullptr ? pxMode->GetEvtInterface() : nullptr;
}

}  // namespace

CObj::CObj() = default;

CObj::~CObj()
{
    RemoveDebugText();
    if (m_pxInventory != nullptr) {
        m_pxInventory->RemoveAll();
    }
}

// Frees the object at once, so the caller must not touch it afterwards. Delete() instead asks the
// manager to do it by handle.
void CObj::Destroy()
{
    delete this;
}

void CObj::SetOwner(int32_t p_iOwner)
{
    // The owner is stored first because both updates below read it.
    m_iOwner = p_iOwner;
    UpdatePlayerUnitList();
    UpdateCategory();
}

void CObj::SetPos(float p_fX, float p_fY, float p_fZ)
{
    ZEM::CObjBase::SetPos(p_fX, p_fY, p_fZ);
    // An object without a handle is not moved in the grid. The base position is already written
    // here, so the manager sees the new one.
    if (CObjMgr* pxMgr = CObjMgr::Get(); pxMgr != nullptr && m_xHandle.AsInt() != CClntHndl::kiNone) {
        pxMgr->MoveObjInGrid(*this);
    }
    UpdateDebugTextPos();
    OnChanged(ZEM::UF_PosRot);
}

void CObj::SetRot(float p_fX, float p_fY, float p_fZ, float p_fW)
{
    ZEM::CObjBase::SetRot(p_fX, p_fY, p_fZ, p_fW);
    UpdateDebugTextPos();
    OnChanged(ZEM::UF_PosRot);
}

void CObj::SetName(const YStr& p_krName)
{
    ZEM::CObjBase::SetName(p_krName);
    OnChanged(ZEM::UF_Name);
}

// The plain store: no grid move and no report; the caller updates both
// (UpdateGridEntry, a change report) when it is done moving.
void CObj::MoveBy(const Vec3& p_krvOffset)
{
    const Vec3 kvPos = Vesk::operator+(GetPos(), p_krvOffset);
    ZEM::CObjBase::SetPos(kvPos.x, kvPos.y, kvPos.z);
}

void CObj::SetSelected(bool p_bOn)
{
    SetState(kdwStateSelected, p_bOn);
}

void CObj::OnChanged(uint32_t p_dwUpdateFlags)
{
    // The tech tree flag is stripped: a change of that alone marks nothing at the manager.
    const uint32_t dwBits = p_dwUpdateFlags & ~ZEM::UF_Techtree;
    if (dwBits != 0) {
        if (CObjMgr* pxMgr = CObjMgr::Get()) {
            pxMgr->MarkChanged(m_xHandle, dwBits);
        }
    }
}

void CObj::InitAttribs()
{
    // The old attributes go first, so an object whose type is still 0 ends up without attributes
    // rather than with stale ones.
    ShutAttribs();
    if (m_dwType == 0) {
        ZEM::LogPrint(cln::kpkObjChannel, kiLogWarn, "%s: InitAttribs() ObjType is not initialized!", m_sName.c_str());
        return;
    }
    m_pxAttribs = std::make_unique<ZEM::CAttribs>();
    CObjMgr* pxMgr = CObjMgr::Get();
    ZEM::CObjClassMgrBase* pxClasses = pxMgr != nullptr ? pxMgr->GetServices().GetClassMgr() : nullptr;
    if (pxClasses != nullptr) {
        m_pxAttribs->SetKeyMgr(&pxClasses->GetKeyMgr(), m_dwType);
    }
}

// Fills a cached copy on demand. The valid bit is set only after a fetch in game mode, so a call
// in another mode returns the stored tree and a later one can still fetch. Whoever clears the bit
// forces a new fetch.
Vesk::CTechTree CObj::GetTechTree() const
{
    CObjMgr* pxMgr = CObjMgr::Get();
    if ((m_dwState & kdwStateTechTreeValid) == 0 && pxMgr != nullptr && ObjModeKind() == cln::IModeView::kiKindGame) {
        // An unowned object (-1) is clamped to player 0 and gets that player's tree.
        const int32_t iPlayer = std::clamp(m_iOwner, 0, kiPlayers - 1);
        Vesk::CTechTree xTree;
        pxMgr->GetServices().GetPlayerTechTree(iPlayer, xTree);
        if (const Vesk::CTechTreeDef* pkFilter = GetTechTreeDef()) {
            pxMgr->GetServices().FilterTechTree(*pkFilter, xTree);
        }
        m_xTechTree = xTree;
        m_dwState |= kdwStateTechTreeValid;
    }
    return m_xTechTree;
}

YStr CObj::GetClassName() const
{
    CObjMgr* pxMgr = CObjMgr::Get();
    ZEM::CObjClassMgrBase* pxClasses = pxMgr != nullptr ? pxMgr->GetServices().GetClassMgr() : nullptr;
    ZEM::CClassNode* pxNode = pxClasses != nullptr ? pxClasses->GetClassNode(m_iClassID) : nullptr;
    return pxNode != nullptr ? pxNode->GetName() : YStr("unknown");
}

ZEM::CAABox CObj::GetAABox() const
{
    // Without a bound graphic the local box is empty.
    const Vec3 kvPos = GetPos();
    return ZEM::CAABox(
        Vec3(kvPos.x + m_vLocalBoxOrigin.x, kvPos.y + m_vLocalBoxOrigin.y, kvPos.z + m_vLocalBoxOrigin.z),
        m_vLocalBoxSize);
}

bool CObj::DoYArc(YArc& p_rxArc)
{
    // The server handle travels through the base's archive pass in m_iAux144: copied in before
    // writing, and taken out after a successful read, when the field goes back to -1.
    if (!p_rxArc.Reading()) {
        m_iAux144 = m_iSrvHandle;
    }
    if (!ZEM::CObjBase::DoYArc(p_rxArc)) {
        return false;
    }
    if (p_rxArc.Reading()) {
        m_iSrvHandle = m_iAux144;
        m_iAux144 = -1;
    }
    // Locals are used so that a read goes through SetGraphicSetEntry instead of overwriting the
    // members, and an archive that closed midway leaves the current graphic alone.
    int32_t iSet = m_iGfxSet;
    int32_t iEntry = m_iGfxEntry;
    ::DoYArc(p_rxArc, iSet);
    ::DoYArc(p_rxArc, iEntry);
    if (!p_rxArc.IsOpen()) {
        return false;
    }
    if (p_rxArc.Reading()) {
        SetGraphicSetEntry(iSet, iEntry);
    }
    return true;
}

// The tests run in order and the last branch takes what is left. An owned ANML gets 2, but an
// unowned one is missing from the second list and falls through to 7; BLDG gets 1 whoever owns it.
void CObj::UpdateCategory()
{
    const bool bOwned = m_iOwner != -1;
    if (bOwned &&
        ObjTypeIn(m_dwType, {FourCCCode("VHCL"), FourCCCode("ANML"), FourCCCode("HERO"), FourCCCode("CHTR")})) {
        m_byCategory = 2;
    } else if (!bOwned && ObjTypeIn(m_dwType, {FourCCCode("VHCL"), FourCCCode("HERO"), FourCCCode("CHTR")})) {
        m_byCategory = 4;
    } else if (ObjTypeIn(m_dwType, {0, FourCCCode("FOOD"), FourCCCode("WOOD"), FourCCCode("TREE"), FourCCCode("BLDG"),
                                    FourCCCode("STON"), FourCCCode("DCCO"), FourCCCode("DECO")})) {
        m_byCategory = 1;
    } else {
        m_byCategory = 7;
    }
}

// Types outside the list are never enemies, nor is anything in the level editor or owned by the
// local player. For the rest, relations 1 and 2 rule it out, and any other value, including the 0
// used without a manager, means enemy.
bool CObj::IsEnemy() const
{
    if (!ObjTypeIn(m_dwType, {FourCCCode("BLDG"), FourCCCode("VHCL"), FourCCCode("ANML"), FourCCCode("SHIP"),
                              FourCCCode("CHTR"), FourCCCode("FGHT"), FourCCCode("NEST")})) {
        return false;
    }
    if (ObjModeKind() == cln::IModeView::kiKindLevelEditor || m_iOwner == ObjLocalPlayer()) {
        return false;
    }
    CObjMgr* pxMgr = CObjMgr::Get();
    const int32_t iRelation = pxMgr != nullptr ? pxMgr->GetServices().GetRelation(m_iOwner) : 0;
    return iRelation != 1 && iRelation != 2;
}

bool CObj::IsDeadCharacter() const
{
    if (m_dwType != FourCCCode("CHTR") || GetAttribs() == nullptr) {
        return false;
    }
    // The shared base carries no hit points: they are the attribute.
    return GetAttribs()->ContainsKey("hitpoints") && GetAttribs()->GetValueInt("hitpoints") <= 0;
}

// The state bit records whether the object is in the list, so repeated calls neither add nor
// remove it twice. It has to be called again when the owner changes, as SetOwner does.
void CObj::UpdatePlayerUnitList()
{
    CObjMgr* pxMgr = CObjMgr::Get();
    if (pxMgr == nullptr || ObjModeKind() == cln::IModeView::kiKindLevelEditor) {
        return;
    }
    // The test for 0 or more keeps an unowned object out when there is no local player, as both
    // would then be -1.
    const bool bLocal = m_iOwner >= 0 && m_iOwner == ObjLocalPlayer();
    if (HasState(kdwStateInUnitList) && !bLocal) {
        pxMgr->GetServices().RemovePlayerUnit(m_xHandle);
        m_dwState &= ~kdwStateInUnitList;
    } else if (!HasState(kdwStateInUnitList) && bLocal && !IsDeadCharacter()) {
        // Only adding waits for the hit points: a dead character still leaves.
        pxMgr->GetServices().AddPlayerUnit(m_xHandle);
        m_dwState |= kdwStateInUnitList;
    }
}

// Each player has one bit: local player 2 tests the bit of value 4. Without a valid local player,
// visibility to anyone is enough.
bool CObj::IsVisible() const
{
    const int32_t iLocal = ObjLocalPlayer();
    if (iLocal < 0 || iLocal >= kiPlayers) {
        return m_byVisibleMask != 0;
    }
    return (m_byVisibleMask & (1u << iLocal)) != 0;
}

void CObj::CheckEffects()
{
    IEvtInterface* pxEvents = ObjEvents();
    if (pxEvents == nullptr) {
        return;
    }
    // An event fires only when flag and effect handle disagree, in either direction, so a state
    // that already matches causes no event on repeated calls.
    if (GetIcedFlag() != m_xTrapEffect.IsValid()) {
        pxEvents->Evt_OnIcedEffect(this);
    }
    if (GetPoisonedFlag() != m_xPoisonEffect.IsValid()) {
        pxEvents->Evt_OnPoisonedEffect(this);
    }
}

int32_t CObj::GetGroupSlot(int32_t p_iIndex, CGuid& po_rxGuid) const
{
    // A bad index also clears the caller's GUID, so no old value can be mistaken for a result.
    if (p_iIndex < 0 || p_iIndex >= kiGroupSlots) {
        po_rxGuid = CGuid();
        return -1;
    }
    po_rxGuid = m_axGroupedChildren[p_iIndex].m_xGuid;
    return m_axGroupedChildren[p_iIndex].m_byAux;
}

void CObj::Delete()
{
    if (CObjMgr* pxMgr = CObjMgr::Get()) {
        pxMgr->DeleteObj(m_xHandle);
    }
}
