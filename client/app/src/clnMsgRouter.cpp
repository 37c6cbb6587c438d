// The routing table: the mode first, then the channel's owner in table order.
#include "clnApp/clnMsgRouter.h"
#include "clnWorld/clnAtmoSoundMgrClient.h"

#include "clnAppLog.h"
#include "veskGfx/veskFOWMap.h"
#include "veskGfx/veskFOWUpdate.h"
#include "clnApp/clnUserProfile.h"
#include "clnSeq/clnSequence.h"
#include "yem/yLog.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdWorld.h"
#include "zem/zemLog.h"

namespace cln {

namespace {

using ZEM::ECmdChannel;

// The values are bit numbers in m_iAbsentLogged, not masks, so each must be unique and below 32.
enum ERouterAbsent : int32_t
{
    keRouterAbsentFow,
    keRouterAbsentUTSender,
};

}  // namespace

// True means the message was dealt with, false that nobody took it. The channel's owner is asked
// only when the mode declines, and without a mode nothing is routed at all.
bool CMsgRouter::RouteMessage(CConnection& p_rxFrom, const CEvtPointer& p_krMsg)
{
    CClient* pxMode = m_rxHost.GetMode();
    if (pxMode == nullptr || !p_krMsg) {
        return false;
    }
    if (pxMode->HandleMessage(p_rxFrom, p_krMsg)) {
        return true;
    }
    return RouteByChannel(p_rxFrom, p_krMsg, *pxMode);
}

bool CMsgRouter::RouteByChannel(CConnection& p_rxFrom, const CEvtPointer& p_krMsg, CClient& p_rxMode)
{
    // Only a starting value: the lookup below must succeed before the channel is used.
    ECmdChannel eChannel = ECmdChannel::SConnect;
    if (!ZEM::FindCmdChannel(p_krMsg->GetClass(), eChannel)) {
        return false;
    }
    const CMsgBlock& krBlock = *p_krMsg;
    const int16_t iCommand = ZEM::GetCmdNumber(krBlock);
    switch (eChannel) {
    case ECmdChannel::LLaunch:
        return OnLaunch(krBlock, iCommand, p_rxMode);
    case ECmdChannel::LSetting:
        return OnSetting(krBlock, iCommand, p_rxMode);
    case ECmdChannel::SFrstCmd:
        return OnReceiver(ERouteReceiver::Forest, p_rxFrom, p_krMsg);
    case ECmdChannel::SGObjCmd:
        return OnReceiver(ERouteReceiver::ObjMgr, p_rxFrom, p_krMsg);
    case ECmdChannel::SIObjCmd:
        return OnReceiver(ERouteReceiver::IdiObjMgr, p_rxFrom, p_krMsg);
    case ECmdChannel::SSound:
        return OnReceiver(ERouteReceiver::SoundEvents, p_rxFrom, p_krMsg);
    case ECmdChannel::SAtmo:
        return p_rxMode.GetAtmoSoundMgr().HandleAtmoMsg(p_krMsg);
    case ECmdChannel::SGameCmd:
        return m_rxHost.HandleGameCmd(p_krMsg);
    case ECmdChannel::SScapCmd:
        return OnScape(p_rxFrom, p_krMsg, p_rxMode);
    case ECmdChannel::SFOW:
        return OnFogOfWar(krBlock, iCommand);
    case ECmdChannel::SSeqEd:
        // The current sequence's items take the answers; without one, or
        // for an item it does not have, they are dropped.
        if (CSequence* pxSequence = p_rxMode.GetSequence()) {
            (void)pxSequence->OnSeqEdMessage(krBlock);
        }
        return true;
    case ECmdChannel::SUnTT:
        return OnUnTT(p_krMsg, iCommand);
    default:
        return false;
    }
}

// A known command counts as handled even when its payload cannot be read or the link does not
// open; only other numbers return false.
bool CMsgRouter::OnLaunch(const CMsgBlock& p_krBlock, int16_t p_iCommand, CClient& p_rxMode)
{
    if (p_iCommand == 1) {
        YStr sAddress;
        if (!ZEM::ReadLLaunch1(p_krBlock, sAddress)) {
            ZEM::LogPrint(kpkAppChannel, kiLogWarn, "LLaunch 1: no server address read");
            return true;
        }
        // The level info is reset only once the new link is open, so a failed attempt leaves the
        // mode's state as it was.
        if (m_rxHost.OpenServerLink(sAddress)) {
            p_rxMode.ResetLevelInfo();
            p_rxMode.OnProxyServerStarted();
        }
        return true;
    }
    if (p_iCommand == 2) {
        p_rxMode.OnServerNotFound();
        m_rxHost.SetConnectFailure();
        return true;
    }
    return false;
}

// Returns true for every command, including those it does nothing with.
bool CMsgRouter::OnSetting(const CMsgBlock& p_krBlock, int16_t p_iCommand, CClient& p_rxMode)
{
    if (p_iCommand == 3) {
        // The data server's values: neither saved back nor sent back.
        CPropDB* pxUser = m_rxHost.GetDataServerSettings();
        if (pxUser == nullptr || !ZEM::ReadLSetting3(p_krBlock, *pxUser)) {
            ZEM::LogPrint(kpkAppChannel, kiLogWarn, "LSetting 3: settings not read");
        }
        // Runs after a failed read as well, so values taken before the failure do not stay marked
        // as changed.
        m_rxHost.ClearDataServerSettingsModified();
    } else if (p_iCommand == 5) {
        if (!ZEM::ReadLSetting5(p_krBlock, m_xUserProfiles)) {
            ZEM::LogPrint(kpkAppChannel, kiLogWarn, "LSetting 5: user profiles not read");
            return true;
        }
        // The list takes the record before the event is raised, so a handler that looks there
        // finds the new profiles. The event is raised even without a list.
        if (CUserProfileList* pxProfiles = m_rxHost.GetUserProfileList()) {
            pxProfiles->TakeRecord(m_xUserProfiles);
        }
        if (IEvtInterface* pxEvents = p_rxMode.GetEvtInterface()) {
            pxEvents->Evt_OnUserProfileChanged();
        }
    }
    return true;
}

bool CMsgRouter::OnReceiver(ERouteReceiver p_eReceiver, CConnection& p_rxFrom, const CEvtPointer& p_krMsg)
{
    // An absent manager leaves the message unhandled: the pump logs it.
    IMsgReceiver* pxReceiver = m_rxHost.GetReceiver(p_eReceiver);
    // The receiver's own answer is passed on, so it can still decline the message.
    return pxReceiver != nullptr && pxReceiver->HandleMsg(p_rxFrom, p_krMsg);
}

bool CMsgRouter::OnScape(CConnection& p_rxFrom, const CEvtPointer& p_krMsg, CClient& p_rxMode)
{
    IScapeMgr* pxScape = p_rxMode.GetScapeMgr();
    if (pxScape == nullptr) {
        m_rxHost.WriteDebugLine("pxScapeMgr=NULL");
        return false;
    }
    return pxScape->HandleScapeCmd(p_rxFrom, p_krMsg);
}

// Command 1 sets up the map's size and command 0 updates its content. A refused payload is logged
// but still counts as handled; other commands do not.
bool CMsgRouter::OnFogOfWar(const CMsgBlock& p_krBlock, int16_t p_iCommand)
{
    if (p_iCommand != 0 && p_iCommand != 1) {
        return false;
    }
    Vesk::CFOWMap* pxMap = m_rxHost.GetFogOfWarMap();
    bool bRead = true;
    if (pxMap != nullptr) {
        bRead = ReadFogOfWar(p_krBlock, p_iCommand, *pxMap);
    } else {
        // Updates need a grid to be read against; the set-up is still checked.
        int32_t iWidth = 0;
        int32_t iHeight = 0;
        // Without a map, command 0 passes unread, while command 1 is parsed only to find a bad
        // payload and its sizes are then dropped.
        bRead = p_iCommand == 0 || ZEM::ReadSFOW1(p_krBlock, iWidth, iHeight);
        LogAbsentOnce(keRouterAbsentFow, "SFOW: no fog-of-war map, updates skipped");
    }
    if (!bRead) {
        ZEM::LogPrint(kpkAppChannel, kiLogWarn, "SFOW %i: payload refused", p_iCommand);
    }
    return true;
}

bool CMsgRouter::ReadFogOfWar(const CMsgBlock& p_krBlock, int16_t p_iCommand, Vesk::CFOWMap& p_rxMap)
{
    if (p_iCommand == 1) {
        int32_t iWidth = 0;
        int32_t iHeight = 0;
        // The map is set up only with sizes that were read in full, and a size that Init refuses
        // is reported like a bad payload.
        return ZEM::ReadSFOW1(p_krBlock, iWidth, iHeight) && p_rxMap.Init(iWidth, iHeight);
    }
    Vesk::CFOWUpdate* pxUpdate = p_rxMap.CreateUpdate();
    // The result is held in a variable so that the update is released on failure as well as on
    // success.
    const bool bRead = ZEM::ReadSFOW0(p_krBlock, *pxUpdate);
    pxUpdate->Release();
    return bRead;
}

// Command 0 makes a new sender, which takes the place of the former one; all other commands go to
// the current sender. Before the first command 0 they are dropped, yet still reported as handled.
// If no sender can be made, the former one is gone too.
bool CMsgRouter::OnUnTT(const CEvtPointer& p_krMsg, int16_t p_iCommand)
{
    if (p_iCommand == 0) {
        m_pxUTSender = m_rxHost.CreateUTCmdSender();
        if (!m_pxUTSender) {
            LogAbsentOnce(keRouterAbsentUTSender, "SUnTT: no command sender");
        }
    } else if (m_pxUTSender) {
        m_pxUTSender->HandleMessage(p_krMsg);
    }
    return true;
}

void CMsgRouter::LogAbsentOnce(int32_t p_iBit, const char* p_pkWhat)
{
    // Bit number 1 gives the mask 2; once both kinds are logged the field holds 3. The bits are
    // not cleared here, so a later absence of the same kind stays silent.
    const uint32_t iBit = 1u << static_cast<uint32_t>(p_iBit);
    if ((m_iAbsentLogged & iBit) == 0) {
        m_iAbsentLogged |= iBit;
        ZEM::LogPrint(kpkAppChannel, kiLogInfo, "%s", p_pkWhat);
    }
}

}  // namespace cln
