/*
 * Prints diagnostic reports for the script natives at the end. The check goes in two steps:
 * MakeGameCheck gathers the state of the game mode into an SGameCheck, and DumpGameCheck prints
 * it. The message report reads counters held in shared statistics objects, which ResetMsgReport
 * empties. Report and reset must use the same clock, because the elapsed time is the difference of
 * their two times.
 */
#include "clnGameDiag.h"

#include "clnApp/clnGameInst.h"
#include "clnApp/clnGameRequests.h"
#include "clnMsgRecvStats.h"
#include "clnObjects/clnObj.h"
#include "clnApp/clnClientConMgr.h"
#include "clnApp/clnGameNatives.h"
#include "yem/yLog.h"
#include "zem/zemColorMap.h"
#include "zem/zemLevelInfo.h"
#include "zem/zemLog.h"
#include "zem/zemObjUpdateStats.h"
#include "zem/zemPlayerSlot.h"

namespace cln {

namespace {

using ZEM::DumpPrint;

void GameDiagSlotAttribs(const SGameCheck& p_krCheck)
{
    // The slot is looked up by the player's ID, not by the slot number. Missing level information
    // and a missing slot both end in the same message.
    const ZEM::CPlayerSlot* pkSlot = p_krCheck.m_pxLevelInfo != nullptr
                                         ? p_krCheck.m_pxLevelInfo->GetOwnerPlayerSlot(p_krCheck.m_iPlayerID)
                                         : nullptr;
    if (pkSlot == nullptr) {
        DumpPrint("PlayerSlot invalid!");
        return;
    }
    DumpPrint("PlayerSlotAttribs:");
    for (int32_t i = 0; i < pkSlot->NumEntries(); ++i) {
        DumpPrint("name: %s, value: %s", pkSlot->GetNameByIndex(i).c_str(), pkSlot->GetValueByIndex(i).c_str());
    }
}

}  // namespace

// A missing part does not end the dump: each section tests for what it needs, since a default
// SGameCheck has no level information and no selection.
void DumpGameCheck(const SGameCheck& p_krCheck)
{
    DumpPrint("PlayerSlot: %d", p_krCheck.m_iPlayerSlot);
    DumpPrint("PlayerID: %d", p_krCheck.m_iPlayerID);
    if (!p_krCheck.m_bPlayerAttribs) {
        DumpPrint("player has no attribs");
    }
    GameDiagSlotAttribs(p_krCheck);
    DumpPrint("all playerslots:");
    if (p_krCheck.m_pxLevelInfo != nullptr) {
        p_krCheck.m_pxLevelInfo->DumpPlayerSlots();
    }
    if (p_krCheck.m_bSelected) {
        DumpPrint("selected object: %s, owner: %d", p_krCheck.m_sSelectedName.c_str(), p_krCheck.m_iSelectedOwner);
    }
    DumpPrint("colorMap:");
    if (p_krCheck.m_pxLevelInfo != nullptr) {
        const ZEM::CColorMap& krColors = p_krCheck.m_pxLevelInfo->GetColorMap();
        // Each owner index is printed, whether or not a player uses it.
        for (int32_t iOwner = 0; iOwner < ZEM::CColorMap::kiOwners; ++iOwner) {
            DumpPrint("owner: %d - color: %d", iOwner, krColors.Get(iOwner));
        }
    }
}

// The result keeps a plain pointer to the mode's level information, so it must not outlive the
// mode.
SGameCheck MakeGameCheck(CGameInst& p_rxGame)
{
    SGameCheck xCheck;
    xCheck.m_iPlayerSlot = p_rxGame.GetLocalPlayerSlot();
    xCheck.m_iPlayerID = p_rxGame.GetLocalPlayerID();
    xCheck.m_bPlayerAttribs = p_rxGame.GetPlayer().GetAttribs() != nullptr;
    xCheck.m_pxLevelInfo = &p_rxGame.GetLevelInfo();
    // The cast gives null both for a missing selection and for one of another type.
    const auto* pkSelection = dynamic_cast<const CObjSelection*>(p_rxGame.GetObjSelection());
    // The count is tested before entry 0 is taken. If the entry has no object, m_bSelected stays
    // false and the dump leaves out the selection line.
    const CObj* pkFirst =
        pkSelection != nullptr && pkSelection->NumEntries() > 0 ? (*pkSelection)[0].GetObj() : nullptr;
    if (pkFirst != nullptr) {
        xCheck.m_bSelected = true;
        xCheck.m_sSelectedName = pkFirst->GetName();
        xCheck.m_iSelectedOwner = pkFirst->GetOwner();
    }
    return xCheck;
}

void DumpMsg(int64_t p_iNowMs)
{
    const CMsgRecvStats& krStats = CMsgRecvStats::Get();
    // Whole seconds, rounded down: 2999 ms count as 2. Anything under a second gives 0, which
    // FormatMsgRate accepts.
    const int64_t iSeconds = (p_iNowMs - krStats.GetStartMs()) / 1000;
    int64_t iMessages = 0;
    uint64_t iBytes = 0;
    for (const CMsgRecvStats::CEntry& krEntry : krStats.GetEntries()) {
        iMessages += krEntry.m_iCount;
        // The cast to uint32_t stops a negative value from being sign-extended into a huge 64-bit
        // number: -1 adds 4294967295.
        iBytes += static_cast<uint32_t>(krEntry.m_iBytes);
    }
    DumpPrint("Time: %d", static_cast<int32_t>(iSeconds));
    DumpPrint("total %d messages", static_cast<int32_t>(iMessages));
    for (const CMsgRecvStats::CEntry& krEntry : krStats.GetEntries()) {
        // The average is a whole number, so 100 bytes in 3 messages print 33. An entry without
        // messages prints 0 instead of dividing by zero.
        DumpPrint("MSG: %s(%i), cnt: %d, size: %d, size/msg: %d", krEntry.m_sTag.c_str(), krEntry.m_iCommand,
                  krEntry.m_iCount, krEntry.m_iBytes, krEntry.m_iCount > 0 ? krEntry.m_iBytes / krEntry.m_iCount : 0);
    }
    DumpPrint("%s", FormatMsgRate(iBytes, iSeconds).c_str());
    DumpPrint("-----ObjInfo-------");
    ZEM::CObjInfoStat::Get().Dump();
    DumpPrint("-----UpdatePlayer-------");
    ZEM::CPlayerInfoStat::Get().Dump();
}

void ResetMsgReport(int64_t p_iNowMs)
{
    // All three statistics are reset together, so that the parts of the next report cover the same
    // span.
    CMsgRecvStats::Get().Reset(p_iNowMs);
    ZEM::CObjInfoStat::Get().Reset();
    ZEM::CPlayerInfoStat::Get().Reset();
}

}  // namespace cln

namespace {

constexpr const char* kpkGameDiagChannel = "Zem.Client.GameWrap";

// The report runs on the connection manager's clock, which stamps the
// received records.
CClientConMgr* GameDiagConMgr(const char* p_pkName)
{
    // The caller's name is used only in the warning. Callers just skip their work on null.
    CClientConMgr* pxConMgr = CClient::GetConMgr();
    if (pxConMgr == nullptr) {
        ZEM::LogPrint(kpkGameDiagChannel, kiLogWarn, "%s: no connection manager", p_pkName);
    }
    return pxConMgr;
}

}  // namespace

void ZslNative_CGameWrap_Check()
{
    CGameInst* pxMode = CGameInst::GetGameInst();
    if (pxMode == nullptr) {
        ZEM::LogPrint(kpkGameDiagChannel, kiLogWarn, "Check: no game mode");
        return;
    }
    // The snapshot is printed in the same statement that takes it, so its level information
    // pointer is still valid.
    cln::DumpGameCheck(cln::MakeGameCheck(*pxMode));
}

void ZslNative_CGameWrap_DumpMsg()
{
    if (const CClientConMgr* pkConMgr = GameDiagConMgr("DumpMsg")) {
        cln::DumpMsg(pkConMgr->GetEnv().TickMs());
    }
}

void ZslNative_CGameWrap_ResetMsgReport()
{
    if (const CClientConMgr* pkConMgr = GameDiagConMgr("ResetMsgReport")) {
        cln::ResetMsgReport(pkConMgr->GetEnv().TickMs());
    }
}
