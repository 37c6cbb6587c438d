/*
 * Connects the fog-of-war update to the live client: the fog map, the object manager and the
 * diplomacy state. Grid calls go to layer 0 of the map and do nothing without it, while object
 * calls look up an index, copy out a plain view or write two state bits back. NoteNewObject is the
 * one method that starts work itself, handing this world to UpdateObjectFog for a single new
 * object.
 */
#include "clnApp/clnFogWorld.h"

#include "clnObjects/clnObj.h"
#include "clnObjects/clnModeView.h"
#include "clnObjects/clnObjMgr.h"
#include "clnWorld/clnDiplomacyClnMgr.h"
#include "veskGfx/veskFOWMap.h"

namespace cln {

bool CFogWorld::HasFogGrid() const
{
    return m_pxMap != nullptr && m_pxMap->NumLayers() > 0 && m_pxMap->GetWidth() > 0 && m_pxMap->GetHeight() > 0;
}

void CFogWorld::ClearInSight()
{
    if (Vesk::CFOWLayer* pxLayer = m_pxMap != nullptr ? m_pxMap->GetLayer(0) : nullptr) {
        pxLayer->ClearVisible();
    }
}

void CFogWorld::SetCircle(float p_fRadius, const Vec3& p_krvPos, uint8_t p_iValue)
{
    if (Vesk::CFOWLayer* pxLayer = m_pxMap != nullptr ? m_pxMap->GetLayer(0) : nullptr) {
        pxLayer->SetCircle(p_fRadius, p_krvPos.x, p_krvPos.y, p_iValue);
    }
}

void CFogWorld::Fade(int32_t p_iRise, int32_t p_iFall)
{
    if (m_pxMap != nullptr) {
        m_pxMap->UpdateFade(p_iRise, p_iFall);
    }
}

int32_t CFogWorld::GetBrightness(int32_t p_iColumn, int32_t p_iRow) const
{
    // No map, or one of 0 by 0, gives the constant 255, so the fade table is not asked for a cell
    // it cannot have.
    if (m_pxMap == nullptr || (m_pxMap->GetWidth() == 0 && m_pxMap->GetHeight() == 0)) {
        return 255;
    }
    return m_pxMap->GetFade(p_iColumn, p_iRow);
}

int32_t CFogWorld::GetObjectCount() const
{
    return m_rxObjects.NumObjects();
}

CFogObjectView CFogWorld::GetObject(int32_t p_iIndex) const
{
    CFogObjectView xView;
    const CObj* pkObj = m_rxObjects.GetObjByID(p_iIndex);
    // An index without an object returns the default-built view, so the caller needs no check
    // before asking.
    if (pkObj == nullptr) {
        return xView;
    }
    xView.m_iOwner = pkObj->GetOwner();
    xView.m_vPos = pkObj->GetPos();
    xView.m_xType = CFourCC(pkObj->GetType());
    xView.m_iFlags = pkObj->GetFlags();
    xView.m_fSightRadius = pkObj->GetFOW();
    xView.m_iVisibilityMask = pkObj->GetVisibleMask();
    xView.m_bVisible = pkObj->HasState(CObj::kdwStateFOWVisible);
    xView.m_bFogged = pkObj->HasState(CObj::kdwStateFogged);
    return xView;
}

void CFogWorld::SetObjectFogState(int32_t p_iIndex, bool p_bVisible, bool p_bFogged)
{
    if (CObj* pxObj = m_rxObjects.GetObjByID(p_iIndex)) {
        pxObj->SetState(CObj::kdwStateFOWVisible, p_bVisible);
        pxObj->SetState(CObj::kdwStateFogged, p_bFogged);
    }
}

// The answer rests on the diplomacy manager's entry for the owner alone; the viewer's index has no
// influence.
bool CFogWorld::IsAlly(int32_t p_iViewer, int32_t p_iOwner) const
{
    (void)p_iViewer;
    return m_rkDiplomacy.GetTheirOpinion(p_iOwner) == CDiplomacyClnMgr::kiAllied;
}

void CFogWorld::NoteNewObject(const CObj& p_krObj, int32_t p_iIndex, const IModeView* p_pkMode)
{
    // The last test proves that the manager already returns this very object for the index. The
    // update works through indices, so an object not yet registered would have the fog bits of
    // another one changed.
    if (p_pkMode == nullptr || p_pkMode->GetModeKind() == IModeView::kiKindLevelEditor ||
        m_rxObjects.GetObjByID(p_iIndex) != &p_krObj) {
        return;
    }
    UpdateObjectFog(*this, p_iIndex, p_pkMode->GetLocalPlayerID());
}

}  // namespace cln
