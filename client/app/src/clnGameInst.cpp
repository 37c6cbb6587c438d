/*
 * Runs the game mode from start-up to reset. Init starts the base client, makes this object
 * reachable as the current client and game instance, starts the scripts and then reports the mode
 * to the server. Each Update runs the base and the terrain before the game's changes are sent. A
 * reset puts the local player, the player array and the game's level information back to their
 * starting state.
 */
#include "clnApp/clnGameInst.h"

#include "clnObjects/clnObjInfoOverlay.h"
#include "clnObjects/clnObjMgr.h"

#include "clnApp/clnClientConMgr.h"
#include "clnApp/clnClientWrap.h"
#include "clnApp/clnGameQueries.h"
#include "veskGfx/veskDebrisScene.h"
#include "yem/yLog.h"
#include "zem/zemCmdSConnect.h"
#include "zem/zemLog.h"
#include "zsl/zslScriptPath.h"

namespace {

constexpr const char* kpkGameInstChannel = "Zem.Client.Game";
constexpr uint8_t kiGameInstModeGame = 0;

}  // namespace

// Does not own the instance. It is null until Init gets past the base client, and again once that
// instance is destroyed.
CGameInst* CGameInst::ms_pxGameInst = nullptr;

CGameInst::CGameInst(const YStr& p_krDataRoot, CClientConMgr* p_pxConMgr)
    : m_sDataRoot(p_krDataRoot), m_pxConMgr(p_pxConMgr), m_xGame(*this, p_pxConMgr)
{
    m_xLocalPlayer.Init();
    for (CPlayer& rxPlayer : m_axPlayers) {
        rxPlayer.Init();
    }
}

CGameInst::~CGameInst()
{
    // Another instance may have taken over the pointer since, so only the one it names clears it.
    if (ms_pxGameInst == this) {
        ms_pxGameInst = nullptr;
    }
}

bool CGameInst::Init()
{
    // A missing terrain manager is only logged. Init goes on, and Update tests the pointer again.
    if (m_pxScapeMgr == nullptr) {
        ZEM::LogPrint(kpkGameInstChannel, kiLogInfo, "CGameInst::Init: absent: terrain front");
    }
    if (!CClient::Init()) {
        return false;
    }
    // The game's scripts never write game data.
    CZslScriptPaths::SetDataWritable(false);
    // Both pointers are set before the scripts start, so that natives called during the start
    // already find this mode.
    cln::CClientWrap::SetCurrentClient(this);
    ms_pxGameInst = this;
    if (!StartZSL(m_sDataRoot + "/Data/Base/Scripts/Game/", YStr("Game.ini"), YStr("CGameInst"))) {
        return false;
    }
    // Without a server link this only logs a warning. OnServerStarted sends the mode again once
    // there is a server.
    SendModeToServer();
    ZEM::LogPrint(kpkGameInstChannel, kiLogInfo, "CGameInst::Init: absent: UI desktop focus");
    return true;
}

void CGameInst::RenderDragBox()
{
    if (m_pxDragDebris != nullptr) {
        m_pxDragDebris->RenderDebrisPass(GetDragBox(), 0xFFFF0000u, false);
    }
}

void CGameInst::RenderFormPreview()
{
    if (m_pxInfoOverlay != nullptr && m_pxInfoOverlayDraw != nullptr) {
        m_pxInfoOverlay->Draw(*m_pxInfoOverlayDraw);
    }
}

void CGameInst::Update()
{
    BaseUpdate();
    if (m_pxScapeMgr != nullptr) {
        m_pxScapeMgr->Update();
    }
    // Sent last, so that changes made by the updates above can go out in the same call.
    m_xGame.SendChanges();
}

void CGameInst::RenderObjects()
{
    if (CObjMgr* pxMgr = GetObjMgr()) {
        pxMgr->RenderGameObjectPass();
    }
}

void CGameInst::ResetGame()
{
    CClient::ResetGame();
    // The slot -1 stands for no slot. The local player is an object apart from m_axPlayers, so it
    // needs its own reset.
    SetLocalPlayerSlot(-1);
    ResetPlayer(m_xLocalPlayer);
    for (CPlayer& rxPlayer : m_axPlayers) {
        ResetPlayer(rxPlayer);
    }
    m_xGame.GetLevelInfo().Reset();
}

void CGameInst::RequestReset()
{
    m_xGame.SetInGame(false);
    ResetGame();
}

void CGameInst::OnGameStarted()
{
    // Works through the static pointer, so nothing happens while no game mode is set.
    if (ms_pxGameInst != nullptr) {
        ms_pxGameInst->m_xGame.SetInGame(true);
    }
}

void CGameInst::OnServerStarted(bool p_bRemote)
{
    CClient::OnServerStarted(p_bRemote);
    SendModeToServer();
}

bool CGameInst::HasValidPlayerSlot() const
{
    return cln::HasValidPlayerSlot(GetLocalPlayerSlot());
}

CPlayer* CGameInst::GetPlayerByIndex(int32_t p_iIndex)
{
    // An index outside 0 to kiPlayers - 1 gives null, which the caller must test for.
    return p_iIndex >= 0 && p_iIndex < kiPlayers ? &m_axPlayers[p_iIndex] : nullptr;
}

void CGameInst::ResetPlayer(CPlayer& p_rxPlayer)
{
    p_rxPlayer.DoneAttribs();
    p_rxPlayer.InitAttribs();
    p_rxPlayer.GetAllObjects().Clear();
    p_rxPlayer.GetPlayerTechTreeDef().ClearFilters();
    // Reported after the filters are cleared, so that whoever reacts finds the tech tree already
    // reset.
    p_rxPlayer.OnChanged(ZEM::CPlayerBase::UF_TechTree);
}

YStr CGameInst::GetLevelDataText(const char* p_pkPath) const
{
    // The client's level information comes first and the game's is the fallback. An empty client
    // value counts as missing, so it cannot hide a text from the game.
    const YStr sText = GetClientLevelInfo().GetGenericData().GetValueS(p_pkPath, YStr());
    return !sText.IsEmpty() ? sText : m_xGame.GetLevelInfo().GetGenericData().GetValueS(p_pkPath, YStr());
}

bool CGameInst::SendToServer(const CEvtPointer& p_krMsg)
{
    // False covers no manager, no server link and a failed send alike.
    return m_pxConMgr != nullptr && m_pxConMgr->GetServerLink() && m_pxConMgr->SendToServer(p_krMsg);
}

void CGameInst::SendModeToServer()
{
    CEvtPointer xMsg;
    if (!ZEM::BuildSConnect4(xMsg, kiGameInstModeGame)) {
        return;
    }
    if (!SendToServer(xMsg)) {
        ZEM::LogPrint(kpkGameInstChannel, kiLogWarn, "SConnect 4 not sent: no game server");
    }
}
