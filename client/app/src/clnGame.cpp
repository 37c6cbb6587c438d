/*
 * Turns the local player's pause, speed and attribute controls into "SGameCmd" messages for the
 * server. The public controls build a message, directly or through SendPlayerCmd, and Send passes
 * it to the connection manager. Nothing here changes the clock or the speed; the server's own 67,
 * 68 and 72 come back through CGameCmdHandler.
 */
#include "clnApp/clnGame.h"

#include "clnApp/clnClientConMgr.h"
#include "clnApp/clnGameInst.h"
#include "zemCmdGameRecords.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdForm.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdGame.h"
#include "zem/zemCmdTable.h"
#include "zem/zemLog.h"
#include "yem/yLog.h"

namespace {

constexpr const char* kpkGameObjChannel = "Zem.Client.Game";
constexpr int16_t kiGameObjUnpause = 67;
constexpr int16_t kiGameObjTacticalPause = 68;
constexpr int16_t kiGameObjTogglePause = 69;
constexpr int16_t kiGameObjSpeedIncr = 70;
constexpr int16_t kiGameObjSpeedDecr = 71;
constexpr int16_t kiGameObjSpeedReset = 73;

}  // namespace

CGame::CGame(CGameInst& p_rxMode, CClientConMgr* p_pxConMgr)
    : m_pxLevelInfo(std::make_unique<cln::CLevelInfoClient>(nullptr, 0)),
      m_xTechTreeWatch(*this),
      m_rxMode(p_rxMode),
      m_pxConMgr(p_pxConMgr)
{
    m_xTechTreeDef.SetOwner(&m_xTechTreeWatch);
}

CGame::~CGame()
{
    // The definition was given a pointer to a member of this object; taking it back first keeps it
    // from reaching the watch while the members are destroyed.
    m_xTechTreeDef.SetOwner(nullptr);
}

void CGame::SetAttrib(const YStr& p_krName, const YStr& p_krValue)
{
    // Attributes can be changed from slot 0 alone; calls from other slots are dropped without a
    // message.
    if (m_rxMode.GetLocalPlayerSlot() != 0) {
        return;
    }
    m_xAttribs.SetValue(p_krName, p_krValue);
}

void CGame::SendChanges()
{
    if (m_xAttribs.IsUnchanged()) {
        return;
    }
    CEvtPointer xMsg;
    if (ZEM::BuildSGameCmd24(xMsg, m_xAttribs)) {
        Send(xMsg, ZEM::kiSGameGameAttribChanges);
    }
}

void CGame::TacticalPause()
{
    if (!m_bInGame) {
        return;
    }
    // Pauses nest, and only the outermost pair reaches the server. Two calls send one command 68;
    // the first Unpause lowers the count from 2 to 1 silently, and the second sends 67.
    if (m_iPauseCount == 0) {
        SendPlayerCmd(kiGameObjTacticalPause);
    }
    ++m_iPauseCount;
}

void CGame::Unpause()
{
    if (!m_bInGame || m_iPauseCount <= 0) {
        return;
    }
    --m_iPauseCount;
    if (m_iPauseCount == 0) {
        SendPlayerCmd(kiGameObjUnpause);
    }
}

void CGame::Pause()
{
    // Going through TacticalPause shares its count, so Unpause ends this pause too. With more than
    // one human player the count stays untouched.
    if (m_bInGame && m_rxMode.GetLevelInfo().GetNumHumanPlayers() == 1) {
        TacticalPause();
    }
}

void CGame::TogglePause()
{
    // The toggle bypasses m_iPauseCount, so the count says nothing about a pause set this way.
    SendPlayerCmd(kiGameObjTogglePause);
}

void CGame::GameSpeedIncr()
{
    SendPlayerCmd(kiGameObjSpeedIncr);
}

void CGame::GameSpeedDecr()
{
    SendPlayerCmd(kiGameObjSpeedDecr);
}

void CGame::GameSpeedReset()
{
    SendPlayerCmd(kiGameObjSpeedReset);
}

void CGame::GameSpeedSet(float p_fSpeed)
{
    CEvtPointer xMsg;
    if (m_bInGame && ZEM::BuildSGameCmd72(xMsg, m_rxMode.GetLocalPlayerID(), p_fSpeed)) {
        Send(xMsg, ZEM::kiSGameGameSpeed);
    }
}

bool CGame::IsMultiplayer() const
{
    return m_rxMode.GetLevelInfo().IsMultiplayer();
}

int32_t CGame::GetNumHumanPlayers()
{
    return m_rxMode.GetLevelInfo().GetNumHumanPlayers();
}

void CGame::SendPlayerCmd(int16_t p_iCmd)
{
    CEvtPointer xMsg;
    const uint32_t dwPlayer = static_cast<uint32_t>(m_rxMode.GetLocalPlayerID());
    // The in-game test sits here so that the toggle and the speed steps need none of their own.
    if (m_bInGame && ZEM::BuildCmdValues(xMsg, ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SGameCmd), p_iCmd, dwPlayer)) {
        Send(xMsg, p_iCmd);
    }
}

void CGame::Send(const CEvtPointer& p_krMsg, int16_t p_iCmd)
{
    // The manager's send takes a message without a server link as sent.
    if (m_pxConMgr == nullptr || !m_pxConMgr->GetServerLink() || !m_pxConMgr->SendToServer(p_krMsg)) {
        // The message is dropped after this warning; it is neither queued nor tried again.
        ZEM::LogPrint(kpkGameObjChannel, kiLogWarn, "SGameCmd %d not sent: no game server", p_iCmd);
    }
}
