/*
 * Answers the game UI's questions from the running app: skin, party colours, player slots, level,
 * profile, time, selection and camera. Most answers hang on the client mode, which may be absent,
 * so each step of a lookup is checked and a missing link gives null, -1 or false. Nothing is
 * cached, so the UI sees the state of the moment it asks.
 */
#include "clnApp/win/clnGameUIAppHost.h"

#include "clnApp/clnClientMode.h"
#include "clnApp/clnUserProfile.h"
#include "clnAppLog.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "clnObjects/clnObjSelection.h"
#include "clnObjects/clnTimeMgr.h"
#include "clnApp/win/clnClientApp.h"
#include "veskCore/veskMaterialFlags.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "wefa/wefaVisualization.h"

namespace cln {

namespace {
constexpr int32_t kiGameUIScenePass = 0;
}  // namespace

// Follows a chain from the mode to its desktop window, to that window's device, to the skin
// registered for both. Null if any link is missing.
const Weve::CVisualization* CGameUIAppHost::GetDesktopSkin()
{
    const CClient* pkMode = m_rxApp.GetMode();
    Weve::CWindow* pxDesktop = pkMode != nullptr ? pkMode->GetDesktopWindow() : nullptr;
    Weve::CDevAbstraction* pxDevice = pxDesktop != nullptr ? pxDesktop->GetDevice() : nullptr;
    return pxDevice != nullptr
               ? Weve::CVisualizationMgr::Get().GetVisualization(pxDevice, pxDesktop->GetVisualizationId())
               : nullptr;
}

// The party colour table holds a row per colour word and a column per
// colour index, as the object renderer reads it.
bool CGameUIAppHost::GetPlayerColor(int32_t p_iColorIndex, int32_t p_iWord, uint32_t& po_riColor)
{
    Vesk::CModuleMgr* pxMgr = m_rxApp.GetModuleMgr();
    // The cast gives null both when no such module is found and when the module is of another
    // type, so one check further down covers both.
    const auto* pkMaterials = pxMgr != nullptr ? dynamic_cast<const Vesk::CMaterialRenderer*>(pxMgr->FindModuleByID(
                                                     Vesk::CMaterialRenderer::ModuleID(), kiGameUIScenePass))
                                               : nullptr;
    const uint32_t* pkTable = pkMaterials != nullptr ? pkMaterials->GetPartyColors() : nullptr;
    // The table is a bare pointer without a length; these limits are all that keeps the read
    // inside it. When the answer is false, po_riColor is left untouched.
    if (pkTable == nullptr || p_iColorIndex < 0 || p_iColorIndex >= Vesk::kiPartyColumns || p_iWord < 0 ||
        p_iWord >= Vesk::kiPartyRows) {
        return false;
    }
    // Rows lie one after another: word 1, colour index 3 is element kiPartyColumns + 3.
    po_riColor = pkTable[p_iWord * Vesk::kiPartyColumns + p_iColorIndex];
    return true;
}

int32_t CGameUIAppHost::GetSlotPlayer(int32_t p_iSlot)
{
    const CClient* pkMode = m_rxApp.GetMode();
    // -1 when there is no mode. The slot number goes on unchecked, so its range is up to
    // GetEntry().
    return pkMode != nullptr ? pkMode->GetPlayerSlots().GetEntry(p_iSlot) : -1;
}

Weve::CBitmapPtr CGameUIAppHost::ComposeCard(const YStr& p_krSpec)
{
    return m_rxApp.GetCardBitmapMgr().GetBlendBitmap(p_krSpec).GetBitmap();
}

// Answers in any client mode, while GetGameLevelInfo() answers only in a game.
ZEM::CLevelInfo* CGameUIAppHost::GetLevelInfo()
{
    CClient* pxMode = m_rxApp.GetMode();
    return pxMode != nullptr ? pxMode->FindLevelInfo() : nullptr;
}

ZEM::CLevelInfo* CGameUIAppHost::GetGameLevelInfo()
{
    CClient* pxMode = m_rxApp.GetMode();
    // In another mode the result is null even if that mode has a level.
    return pxMode != nullptr && pxMode->GetModeKind() == CClient::kiKindGame ? pxMode->FindLevelInfo() : nullptr;
}

CPropDB* CGameUIAppHost::GetGamePropDB()
{
    if (!m_bGameDBLogged) {
        m_bGameDBLogged = true;
        ZEM::LogPrint(kpkAppChannel, kiLogInfo, "Game UI: absent: the game instance's variables");
    }
    return nullptr;
}

// The pointer belongs to the current profile, so it should be asked for anew and not kept across a
// change of profile.
CPropDB* CGameUIAppHost::GetProfilePropDB()
{
    CUserProfileList* pxProfiles = static_cast<IMsgRouteHost&>(m_rxApp).GetUserProfileList();
    CUserProfile* pxProfile = pxProfiles != nullptr ? pxProfiles->GetCurrentProfile() : nullptr;
    return pxProfile != nullptr ? &pxProfile->GetPropDB() : nullptr;
}

double CGameUIAppHost::GetGameTime()
{
    // Time comes from the global time manager, not from the mode, so there is an answer even
    // without one.
    return CTimeMgr::Get().GetTime();
}

double CGameUIAppHost::GetGameTimeFactor()
{
    return CTimeMgr::Get().GetFactor();
}

bool CGameUIAppHost::GetSelectionPos(Vec3& po_rvPos)
{
    CClient* pxMode = m_rxApp.GetMode();
    auto* pxSelection = pxMode != nullptr ? dynamic_cast<CObjSelection*>(pxMode->GetObjSelection()) : nullptr;
    // An empty selection has no position. The caller gets false and po_rvPos keeps its old value,
    // as it does without a mode.
    if (pxSelection == nullptr || pxSelection->NumEntries() == 0) {
        return false;
    }
    po_rvPos = pxSelection->GetPos();
    return true;
}

bool CGameUIAppHost::GetCameraLook(Vec3& po_rvEye, Vec3& po_rvLookAt)
{
    po_rvEye = m_rxApp.GetCamera().m_vEye;
    po_rvLookAt = m_rxApp.GetCamera().m_vLookAt;
    // The app itself holds the camera, so unlike GetSelectionPos() this cannot fail.
    return true;
}

void CGameUIAppHost::SetCameraLook(const Vec3& p_krvEye, const Vec3& p_krvLookAt)
{
    m_rxApp.SetLevelCamera(p_krvEye, p_krvLookAt);
}

}  // namespace cln
