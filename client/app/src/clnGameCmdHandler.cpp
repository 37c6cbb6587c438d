// The "SGameCmd" rows: one table of the known commands with their statistics
// kind, then a function per group of rows.
#include "clnApp/clnGameCmdHandler.h"
#include "clnApp/clnStatisticMgr.h"

#include "clnWorld/clnDiplomacyClnMgr.h"
#include "clnWorld/clnMiniMap.h"
#include "clnApp/clnLevelInfoClient.h"
#include "clnModeConsoles.h"
#include "clnApp/clnQuestMgrClient.h"

#include "clnAppLog.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjPlaceCheckerCln.h"
#include "clnObjects/clnSpiritMgrClient.h"
#include "clnSeq/clnAutoSeqPlayer.h"
#include "clnSeq/clnSeqHost.h"
#include "yem/yLog.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemLog.h"
#include "zem/zemCmdForm.h"
#include "zem/zemCmdGame.h"
#include "zem/zemLevelInfo.h"
#include "zem/zemMsgKindStats.h"
#include "zemCmdGameRecords.h"
#include "zem/zemTimeMgrBase.h"

#include <array>
#include <cmath>
#include <cstring>

namespace cln {

namespace {

using ZEM::LogPrint;

// How a row is taken: needs a current mode, needs the game mode.
enum EGameCmdNeed : uint8_t
{
    // HandleGameCmd checks the need before it dispatches. With keGameCmdAny the handler must
    // expect a null mode. With keGameCmdMode it may use GetMode() without a test, as OnLocalSlot,
    // OnChat and OnGameEnd do, so loosening such a row would let them dereference null.
    keGameCmdAny,
    keGameCmdMode,
    keGameCmdGameMode,
};

// A row both admits a command and sets its conditions; a number without a row is refused before
// Dispatch sees it.
struct TGameCmdRow
{
    int16_t m_iCommand;
    int8_t m_iKind;  // message statistics row, -1 for none
    EGameCmdNeed m_eNeed;
};

// A new command needs a row here and a case in Dispatch. Rows without a case, such as 12, 23 and
// 51, end in the default branch and count as handled. The array size must equal the number of
// rows: a larger size would add zero-filled rows that admit command 0. Commands 4 and 76 share
// statistics row 26.
constexpr std::array<TGameCmdRow, 45> kaxGameCmdRows = {{
    {4, 26, keGameCmdMode},      {5, -1, keGameCmdAny},   {6, -1, keGameCmdAny},   {7, -1, keGameCmdAny},
    {9, -1, keGameCmdMode},      {10, -1, keGameCmdMode}, {12, 33, keGameCmdMode}, {13, -1, keGameCmdMode},
    {15, -1, keGameCmdMode},     {16, 30, keGameCmdMode}, {17, 24, keGameCmdMode}, {18, -1, keGameCmdMode},
    {19, -1, keGameCmdMode},     {20, -1, keGameCmdMode}, {21, 35, keGameCmdAny},  {23, 32, keGameCmdMode},
    {24, -1, keGameCmdGameMode}, {25, 37, keGameCmdAny},  {26, -1, keGameCmdMode}, {27, 38, keGameCmdAny},
    {28, 39, keGameCmdAny},      {30, 29, keGameCmdMode}, {32, -1, keGameCmdAny},  {33, -1, keGameCmdAny},
    {35, -1, keGameCmdMode},     {36, 36, keGameCmdAny},  {38, -1, keGameCmdAny},  {41, 23, keGameCmdMode},
    {43, 25, keGameCmdAny},      {44, -1, keGameCmdMode}, {46, 40, keGameCmdMode}, {47, 41, keGameCmdGameMode},
    {48, -1, keGameCmdAny},      {51, 42, keGameCmdAny},  {53, -1, keGameCmdMode}, {54, -1, keGameCmdMode},
    {57, 34, keGameCmdMode},     {59, 43, keGameCmdMode}, {60, -1, keGameCmdMode}, {64, -1, keGameCmdMode},
    {67, -1, keGameCmdAny},      {68, -1, keGameCmdAny},  {72, -1, keGameCmdAny},  {76, 26, keGameCmdMode},
    {81, -1, keGameCmdAny},
}};

const TGameCmdRow* FindGameCmdRow(int16_t p_iCommand)
{
    for (const TGameCmdRow& krRow : kaxGameCmdRows) {
        if (krRow.m_iCommand == p_iCommand) {
            return &krRow;
        }
    }
    return nullptr;
}

bool IsGameCmdPlayerIndex(int32_t p_iIndex)
{
    return p_iIndex >= 0 && p_iIndex < CGameCmdHandler::kiPlayerCount;
}

// Commands 59 (a new spirit) and 60 (a spirit's id to remove).
void GameCmdSpirit(CSpiritMgrClient& p_rxSpirits, const CMsgBlock& p_krBlock, int16_t p_iCommand)
{
    if (p_iCommand == 60) {
        int32_t iId = -1;
        // The id is used only after a successful read, so a payload too short to hold one removes
        // nothing.
        if (ZEM::ReadCmdInt32(p_krBlock, iId)) {
            p_rxSpirits.RemoveSpirit(iId);
        }
        return;
    }
    ZEM::CSpiritBase xRecord;
    if (!ZEM::ReadSGameCmd59(p_krBlock, xRecord)) {
        return;
    }
    CSpiritInfo xSpirit;
    xSpirit.m_iId = xRecord.m_iHandle;
    xSpirit.m_sDescription = xRecord.m_sDescription;
    xSpirit.m_vPos = xRecord.m_vPos;
    xSpirit.m_iOwner = xRecord.m_iOwner;
    // The record's 8-byte value is the spirit's game time, a double.
    static_assert(sizeof(xRecord.m_iStamp) == sizeof(xSpirit.m_fTime));
    // The bytes are copied because a numeric conversion would change the value: the bits
    // 0x3FF0000000000000 are 1.0 as a double but about 4.6e18 as an integer.
    std::memcpy(&xSpirit.m_fTime, &xRecord.m_iStamp, sizeof(xSpirit.m_fTime));
    p_rxSpirits.AddSpirit(xSpirit);
}

// Types 0 to 31 each get their own bit. Others wrap around: 32 shares bit 0 with type 0, and -1
// takes bit 31.
uint32_t GameCmdProcessBit(int32_t p_iType)
{
    // The type comes from the wire: mask it before shifting, never shift by
    // a negative count.
    return 1u << (static_cast<uint32_t>(p_iType) & 31u);
}

}  // namespace

// False means that the message is not for this handler: it is empty, has another channel's tag or
// carries a number outside the table. True means that it was consumed, even if it was then dropped
// for want of a mode or because its payload could not be read. The handlers below follow the same
// rule and return true after a failed read.
bool CGameCmdHandler::HandleGameCmd(const CEvtPointer& p_krMsg)
{
    // The tag is checked before the number is read, since a command number has its meaning only
    // within its own channel.
    if (!p_krMsg || !p_krMsg->HasTag(ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SGameCmd))) {
        return false;
    }
    const CMsgBlock& krBlock = *p_krMsg;
    const int16_t iCommand = ZEM::GetCmdNumber(krBlock);
    const TGameCmdRow* pkRow = FindGameCmdRow(iCommand);
    if (pkRow == nullptr) {
        return false;
    }
    const CClient* pkMode = m_rxHost.GetMode();
    if ((pkRow->m_eNeed == keGameCmdMode && pkMode == nullptr) ||
        (pkRow->m_eNeed == keGameCmdGameMode && (pkMode == nullptr || pkMode->GetModeKind() != CClient::kiKindGame))) {
        return true;
    }
    // Counting comes after the mode test, so dropped messages do not enter the statistics. The
    // sample is the payload size without the block header, and -1 must not get through as a row
    // index.
    if (pkRow->m_iKind >= 0) {
        ZEM::CMsgKindStats::Get().AddSample(pkRow->m_iKind,
                                            static_cast<int32_t>(krBlock.m_iSize - CMsgBlock::kiHeaderBytes));
    }
    return Dispatch(krBlock, iCommand);
}

// Must be reached through HandleGameCmd, because several cases rely on the mode test made there.
// Cases that share a handler pass the command number on, and the handler branches on it again.
bool CGameCmdHandler::Dispatch(const CMsgBlock& p_krBlock, int16_t p_iCommand)
{
    switch (p_iCommand) {
    case 4:
    case 76:
    case 81:
        return OnPlayerIndex(p_krBlock, p_iCommand);
    case 5:
        return OnProcessBegin(p_krBlock);
    case 6:
        return OnProcessEnd(p_krBlock);
    case 7:
        return OnProgress(p_krBlock);
    case 9:
        return OnTimeState(p_krBlock);
    case 32:
        return OnSequenceRequest(p_krBlock);
    case 33:
        OnSequenceFadeIn();
        return true;
    case 15:
        return OnLocalSlot(p_krBlock);
    case 24:
    case 41:
        return OnLevelInfo(p_krBlock);
    case 13:
    case 16:
    case 17:
    case 35:
    case 44:
    case 47:
        return OnLevelInfoPart(p_krBlock, p_iCommand);
    case 18:
        return OnGameEnd();
    case 19:
        // Black start needs the level's generic data and the fade filter;
        // without them the game starts at once.
        SetProgress(0.0f);
        m_rxHost.OnGameStarted();
        return true;
    case 10:
    case 26:
        return OnServerText(p_krBlock, p_iCommand);
    case 20:
        return OnChat(p_krBlock);
    case 21:
    case 36:
    case 38:
        return OnTextEvent(p_krBlock, p_iCommand);
    case 28:
        return AnswerSyncRequest();
    case 67:
    case 68:
    case 72:
        return OnValueEvent(p_krBlock, p_iCommand);
    case 27:
        return OnWallPieceTable(p_krBlock);
    case 43:
        if (CObjMgr* pxMgr = CObjMgr::Get()) {
            // A refused batch is logged by the reader.
            (void)pxMgr->GetProjectileMgr().ReceiveProjectiles(p_krBlock);
        }
        return true;
    case 64:
        return OnServerTable(p_krBlock);
    case 48:
        m_rxHost.StartDemoLog();
        return true;
    case 59:
    case 60:
        if (CSpiritMgrClient* pxSpirits = m_rxHost.GetSpiritMgr()) {
            GameCmdSpirit(*pxSpirits, p_krBlock, p_iCommand);
        }
        return true;
    case 53:
    case 54:
        return OnQuests(p_krBlock, p_iCommand);
    case 57:
        return OnStatistics(p_krBlock);
    case 30:
        if (CDiplomacyClnMgr* pxDiplomacy = m_rxHost.GetDiplomacyMgr()) {
            // A refused payload is logged by the manager.
            (void)pxDiplomacy->ReceiveUpdate(p_krBlock);
        }
        return true;
    default:
        return true;  // the members these rows feed do not exist yet
    }
}

bool CGameCmdHandler::OnStatistics(const CMsgBlock& p_krBlock)
{
    CStatisticMgrClient* pxStatistics = m_rxHost.GetStatisticMgr();
    if (pxStatistics == nullptr) {
        return true;
    }
    // New statistics begin; no reader of their payload's form exists, so
    // they are not filled.
    pxStatistics->Reset();
    LogPrint(kpkAppChannel, kiLogInfo, "statistics emptied; absent: the reader of their %u payload bytes",
             static_cast<unsigned>(ZEM::GetCmdPayloadSize(p_krBlock)));
    return true;
}

// Setting all three values alike makes the bar jump: StepProgress finds the shown value equal to
// the target and leaves it alone.
void CGameCmdHandler::SetProgress(float p_fValue)
{
    m_xState.m_fProgressStart = p_fValue;
    m_xState.m_fProgressTarget = p_fValue;
    m_xState.m_fProgressShown = p_fValue;
}

bool CGameCmdHandler::OnProcessBegin(const CMsgBlock& p_krBlock)
{
    int32_t iType = 0;
    if (!ZEM::ReadSGameCmd5(p_krBlock, iType)) {
        return true;
    }
    m_xState.m_sProgressText.Empty();
    SetProgress(0.0f);
    // While any bit is set, StepFirstVisibleFrame neither starts its wait nor ends it.
    m_xState.m_iProcessMask |= GameCmdProcessBit(iType);
    // Type 0 alone governs the level: it stops the running flag and lowers the frame rate until
    // OnProcessEnd receives type 0. The other types reset the bar and set their bit, but leave the
    // level running.
    if (iType == 0) {
        m_xState.m_bLevelRunning = false;
        m_rxHost.SetTargetFrameRate(m_rxHost.GetRenderingSetting("IdleFrameRate", 5.0f));
    }
    if (IEvtInterface* pxEvt = m_rxHost.GetEvtInterface()) {
        pxEvt->Evt_OnProcessBegin(iType);
    }
    return true;
}

bool CGameCmdHandler::OnTimeState(const CMsgBlock& p_krBlock)
{
    // While the black start fades in, the clock waits for the game start;
    // a sequence of the mode holds the clock itself.
    ZEM::CTimeMgrBase* pxTime = m_rxHost.GetTimeMgr();
    const cln::ISeqMode* pkMode = cln::ISeqHost::Get().GetMode();
    // A state that arrives during such a hold is dropped, not kept, so the clock changes only with
    // a later command 9.
    if (m_xState.m_bBlackStartPending || pxTime == nullptr || (pkMode != nullptr && pkMode->GetSequence() != nullptr) ||
        cln::CAutoSeqPlayer::IsRunning()) {
        return true;
    }
    // A refused state is logged by the time manager.
    (void)pxTime->ReadTimeStateCmd(p_krBlock);
    return true;
}

bool CGameCmdHandler::OnSequenceRequest(const CMsgBlock& p_krBlock)
{
    ZEM::CSequenceInfo xInfo;
    // The request is built only after the whole record has been read, so a damaged payload cannot
    // start a half-filled sequence.
    if (!ZEM::ReadSGameCmd32(p_krBlock, xInfo)) {
        ZEM::LogPrint(kpkAppChannel, kiLogWarn, "SGameCmd 32: no sequence request read");
        return true;
    }
    cln::SeqStartRequest xRequest;
    xRequest.m_sFile = xInfo.m_sSeqFile;
    xRequest.m_bRestoreCamera = xInfo.m_bSnapCameraBack;
    xRequest.m_sCameraData = xInfo.m_sCameraData;
    xRequest.m_bRestoreActors = xInfo.m_bSnapActorsBack;
    // The record's switch for turning the fog off becomes a reveal in the request, and its
    // position and radius go along as the area to reveal.
    xRequest.m_bReveal = xInfo.m_bDisableFOW;
    xRequest.m_vRevealPos = xInfo.m_vFOWPos;
    xRequest.m_fRevealRadius = xInfo.m_fFOWRadius;
    xRequest.m_bQuitAfter = xInfo.m_bQuitAfterSequence;
    xRequest.m_sQuitReason = xInfo.m_sQuitReason;
    cln::CAutoSeqPlayer::Start(xRequest);
    return true;
}

void CGameCmdHandler::OnSequenceFadeIn()
{
    // The level editor keeps its picture.
    const CClient* pkMode = m_rxHost.GetMode();
    // Command 33 is also admitted without a mode, so null is expected here and fades in like the
    // game mode.
    if (pkMode == nullptr || pkMode->GetModeKind() != CClient::kiKindLevelEditor) {
        cln::CAutoSeqPlayer::FadeIn();
    }
}

bool CGameCmdHandler::OnProcessEnd(const CMsgBlock& p_krBlock)
{
    int32_t iType = 0;
    if (!ZEM::ReadSGameCmd6(p_krBlock, iType)) {
        return true;
    }
    // The mask holds bits, not counts. Two begins of type 3 both set the value 8, and a single end
    // clears it; an end without a begin changes nothing.
    m_xState.m_iProcessMask &= ~GameCmdProcessBit(iType);
    if (iType == 0) {
        SetProgress(1.0f);
        m_xState.m_sProgressText.Empty();
        m_xState.m_bLevelRunning = true;
        m_rxHost.SetTargetFrameRate(m_rxHost.GetRenderingSetting("MaxFrameRate", 25.0f));
        // These two lines arm StepFirstVisibleFrame again for the new level. Without them the flag
        // left by the level before would keep the announcement from coming a second time.
        m_xState.m_bFirstVisibleFrame = false;
        m_xState.m_fFirstVisibleFrameTime = -1.0;
        TakeLevelCamera();
    }
    if (IEvtInterface* pxEvt = m_rxHost.GetEvtInterface()) {
        // Listeners are told last, so they find the running flag, the progress and the level
        // camera already up to date.
        pxEvt->Evt_OnProcessEnd(iType);
    }
    return true;
}

bool CGameCmdHandler::OnLevelInfo(const CMsgBlock& p_krBlock)
{
    CClient* pxMode = m_rxHost.GetMode();
    ZEM::CLevelInfo* pxInfo = pxMode != nullptr ? pxMode->FindLevelInfo() : nullptr;
    if (pxInfo != nullptr) {
        // Only the level editor's level information comes with its picture.
        ZEM::ReadSGameCmd41(p_krBlock, *pxInfo, pxMode->GetModeKind() == CClient::kiKindLevelEditor);
        // A mode can hold a second level information for the game. The same block is read again
        // into it, without the picture, so that both hold the same level.
        if (ZEM::CLevelInfo* pxGameInfo = pxMode->FindGameLevelInfo()) {
            ZEM::ReadSGameCmd41(p_krBlock, *pxGameInfo, false);
        }
    }
    // All 32 bits mark every player as changed. This happens even if the mode had no level
    // information to fill.
    m_xState.m_iChangedPlayerMask = 0xFFFFFFFFu;
    return true;
}

void CGameCmdHandler::TakeLevelCamera()
{
    const CClient* pxMode = m_rxHost.GetMode();
    if (pxMode == nullptr) {
        return;
    }
    Vec3 vEye;
    Vec3 vLookAt;
    // The camera moves only if both points are usable. The minimap background and the materials
    // below are refreshed in either case, since they belong to the new level and not to the
    // camera.
    if (ReadLevelCamera(pxMode->GetLevelDataText("ClientSettings/0/Camera/Eye"),
                        pxMode->GetLevelDataText("ClientSettings/0/Camera/LookAt"), vEye, vLookAt)) {
        m_rxHost.SetLevelCamera(vEye, vLookAt);
    }
    if (cln::CMiniMap* pxMiniMap = m_rxHost.GetMiniMap()) {
        pxMiniMap->UpdateBackground();
    }
    m_rxHost.TouchAllMaterials();
}

// The results are written only on success, so after false the caller's vectors keep their former
// values.
bool ReadLevelCamera(const YStr& p_krEye, const YStr& p_krLookAt, Vec3& po_rvEye, Vec3& po_rvLookAt)
{
    Vec3 vEye;
    Vec3 vLookAt;
    // A missing or unreadable text gives a zero vector, which is refused.
    vEye.FromYStr(p_krEye);
    vLookAt.FromYStr(p_krLookAt);
    for (const float fValue : {vEye.x, vEye.y, vEye.z, vLookAt.x, vLookAt.y, vLookAt.z}) {
        // This test must come before the sums: every comparison with NaN is false, so a NaN would
        // slip past the <= checks below.
        if (!std::isfinite(fValue)) {
            return false;
        }
    }
    const auto fnAbsSum = [](const Vec3& p_krv) {
        return std::fabs(p_krv.x) + std::fabs(p_krv.y) + std::fabs(p_krv.z);
    };
    // Absolute values keep opposite signs from cancelling: (5, -5, 0) sums to 10 and passes, while
    // (0.05, 0, -0.04) sums to 0.09 and is refused. A point truly placed at the origin is refused
    // as well, because it cannot be told from missing text.
    if (fnAbsSum(vEye) <= 0.1f || fnAbsSum(vLookAt) <= 0.1f) {
        return false;
    }
    po_rvEye = vEye;
    po_rvLookAt = vLookAt;
    return true;
}

bool CGameCmdHandler::OnQuests(const CMsgBlock& p_krBlock, int16_t p_iCommand)
{
    CClient* pxMode = m_rxHost.GetMode();
    // Commands 53 and 54 both need a mode in the table, which is why the pointer is used untested.
    CQuestMgrClient& rxQuests = pxMode->GetQuestMgr();
    if (p_iCommand == 54) {
        rxQuests.Reset();
    } else if (rxQuests.ReadQuestChanges(p_krBlock, true) == nullptr) {
        LogPrint(kpkAppChannel, kiLogWarn, "SGameCmd 53: payload refused");
        return true;
    }
    if (IEvtInterface* pxEvents = m_rxHost.GetEvtInterface()) {
        pxEvents->Evt_OnUpdateQuest();
    }
    return true;
}

bool CGameCmdHandler::OnServerTable(const CMsgBlock& p_krBlock)
{
    // A damaged table is dropped whole: the servers browsed before stay.
    DynArray<YStr> vsTexts;
    if (ZEM::ReadSGameCmd64(p_krBlock, vsTexts)) {
        m_rxHost.SetServerTable(std::vector<YStr>(vsTexts.begin(), vsTexts.end()));
    }
    return true;
}

bool CGameCmdHandler::OnProgress(const CMsgBlock& p_krBlock)
{
    float fValue = 0.0f;
    YStr sText;
    if (ZEM::ReadSGameCmd7(p_krBlock, fValue, sText)) {
        // Start and shown take the old target before it is overwritten, so the order matters.
        // After a report of 0.2, one of 0.6 gives start and shown 0.2 and target 0.6, and
        // StepProgress then adds 0.08 a call. A bar still on its way jumps to the old target
        // first.
        m_xState.m_fProgressStart = m_xState.m_fProgressTarget;
        m_xState.m_fProgressShown = m_xState.m_fProgressTarget;
        m_xState.m_fProgressTarget = fValue;
        m_xState.m_sProgressText = sText;
    }
    return true;
}

bool CGameCmdHandler::OnLocalSlot(const CMsgBlock& p_krBlock)
{
    int32_t iSlot = -1;
    if (!ZEM::ReadSGameCmd15(p_krBlock, iSlot)) {
        return true;
    }
    // Slot -3 reports a failed connection to the listeners. It is stored as the local slot all the
    // same, after the event, and CGame::SetAttrib then ignores changes because the slot is not 0.
    if (iSlot == -3) {
        if (IEvtInterface* pxEvt = m_rxHost.GetEvtInterface()) {
            pxEvt->Evt_OnConnectFailed();
        }
    }
    m_rxHost.GetMode()->SetLocalPlayerSlot(iSlot);
    return true;
}

bool CGameCmdHandler::OnChat(const CMsgBlock& p_krBlock)
{
    int32_t iMask = 0;
    YStr sText;
    if (!ZEM::ReadSGameCmd20(p_krBlock, iMask, sText)) {
        return true;
    }
    CClient* pxMode = m_rxHost.GetMode();
    // A mask whose low eight bits are all set goes to everyone, without a look at the local id.
    // Otherwise bit n stands for player n: 0x05 reaches players 0 and 2.
    if ((iMask & 0xFF) != 0xFF) {
        // A player without an id would be found through its slot's owner in
        // the level information, which does not exist yet.
        const int32_t iPlayer = pxMode->GetLocalPlayerID();
        // The range is tested first because shifting a 32-bit value by a negative count or by 32
        // and more is undefined.
        if (iPlayer < 0 || iPlayer > 31 || (static_cast<uint32_t>(iMask) & (1u << iPlayer)) == 0) {
            return true;
        }
    }
    pxMode->NotifyChatMsg(sText);
    return true;
}

bool CGameCmdHandler::OnServerText(const CMsgBlock& p_krBlock, int16_t p_iCommand)
{
    YStr sText;
    CServerConsole* pxConsole = m_rxHost.GetMode()->GetConsoles().GetServerConsole();
    // A mode without a server console drops the text, and the command still counts as handled.
    if (!ZEM::ReadCmdShortText(p_krBlock, sText) || pxConsole == nullptr) {
        return true;
    }
    // The server's text is shown, never run.
    if (p_iCommand == 10) {
        pxConsole->PrintError(sText);
    } else {
        pxConsole->SetOutput(sText);
    }
    return true;
}

bool CGameCmdHandler::OnTextEvent(const CMsgBlock& p_krBlock, int16_t p_iCommand)
{
    YStr sText;
    // Command 36 has a reader of its own for long strings; 21 and 38 use the short-text form.
    const bool bRead =
        p_iCommand == 36 ? ZEM::ReadSGameCmd36(p_krBlock, sText) : ZEM::ReadCmdShortText(p_krBlock, sText);
    IEvtInterface* pxEvt = m_rxHost.GetEvtInterface();
    if (!bRead || pxEvt == nullptr) {
        return true;
    }
    if (p_iCommand == 21) {
        pxEvt->Evt_OnGenericServerEvent(sText);
    } else if (p_iCommand == 36) {
        // The last branch takes 38, the one command left of the three that Dispatch sends here.
        pxEvt->Evt_OnGenericLongStringEvent(sText);
    } else {
        pxEvt->Evt_OnDialogSceneStart(sText);
    }
    return true;
}

bool CGameCmdHandler::OnValueEvent(const CMsgBlock& p_krBlock, int16_t p_iCommand)
{
    IEvtInterface* pxEvt = m_rxHost.GetEvtInterface();
    // Commands 67, 68 and 72 are the numbers CGame uses for its requests, so listeners hear of a
    // pause or a speed from the server's message and not when the player asks. Command 72 is
    // handled apart because it carries a player and a speed, while the other two carry a single
    // integer.
    if (p_iCommand == 72) {
        int32_t iPlayer = 0;
        float fSpeed = 0.0f;
        if (ZEM::ReadSGameCmd72(p_krBlock, iPlayer, fSpeed) && pxEvt != nullptr) {
            pxEvt->Evt_OnGameSpeedSet(iPlayer, fSpeed);
        }
        return true;
    }
    int32_t iValue = 0;
    if (ZEM::ReadCmdInt32(p_krBlock, iValue) && pxEvt != nullptr) {
        if (p_iCommand == 67) {
            pxEvt->Evt_OnUnpause(iValue);
        } else {
            pxEvt->Evt_OnPause(iValue);
        }
    }
    return true;
}

bool CGameCmdHandler::OnPlayerIndex(const CMsgBlock& p_krBlock, int16_t p_iCommand)
{
    int32_t iIndex = -1;
    bool bRead = false;
    Vec3 vPos;
    // The player records are left unread: the player table that takes them
    // does not exist yet. The indices alone are checked.
    if (p_iCommand == 4) {
        // Nothing is read for command 4: the local player's id serves as the index, and it goes
        // through the same range test as one from the wire.
        bRead = true;
        iIndex = m_rxHost.GetMode()->GetLocalPlayerID();
    } else if (p_iCommand == 76) {
        // The index comes as one byte, so it cannot be negative; a value such as 200 is refused by
        // the range test below.
        uint8_t iPlayer = 0;
        bRead = ZEM::ReadCmdValues(p_krBlock, iPlayer);
        iIndex = iPlayer;
    } else {
        bRead = ZEM::ReadSGameCmd81(p_krBlock, iIndex, vPos);
        if (bRead && iIndex < 0) {
            return true;  // no marker for the client's own requests
        }
    }
    if (!bRead) {
        return true;
    }
    if (!IsGameCmdPlayerIndex(iIndex)) {
        LogPrint(kpkAppChannel, kiLogWarn, "SGameCmd %i: player index %i outside 0..7 refused", p_iCommand, iIndex);
        return true;
    }
    cln::CMiniMap* pxMiniMap = m_rxHost.GetMiniMap();
    // The position is filled only in the branch that reads command 81, so the marker must stay
    // tied to the map ping.
    if (p_iCommand == ZEM::kiSGameMapPing && pxMiniMap != nullptr) {
        const CClient* pkMode = m_rxHost.GetMode();
        // Command 81 is admitted without a mode, hence the null test and the fixed colour. The
        // index has passed the range test by now, so the colour lookup gets a valid player.
        const uint32_t iColor = pkMode != nullptr ? pkMode->GetClientLevelInfo().GetPlayerColor(iIndex) : 0xFF000000u;
        pxMiniMap->NewMarker(YStr(), vPos, iColor, 50.0f, true, 7.0f, 0.7f, true, true);
    }
    // The player table and the tech-tree manager are not there yet to take
    // the record.
    return true;
}

// Spirits, objects and terrain are emptied before the mode is asked to reset, and listeners are
// told last, when the old world is already gone. The mode needs no test because command 18 is
// admitted only with one.
bool CGameCmdHandler::OnGameEnd()
{
    if (CSpiritMgrClient* pxSpirits = m_rxHost.GetSpiritMgr()) {
        pxSpirits->Clear();
    }
    m_rxHost.DeleteAllObjs();
    CClient* pxMode = m_rxHost.GetMode();
    if (cln::IScapeMgr* pxScape = pxMode->GetScapeMgr()) {
        pxScape->ResetTerrain();
    }
    pxMode->RequestReset();
    m_rxHost.DeleteUTCmdSender();
    if (IEvtInterface* pxEvt = m_rxHost.GetEvtInterface()) {
        pxEvt->Evt_OnCloseGame();
    }
    return true;
}

bool CGameCmdHandler::AnswerSyncRequest()
{
    // A 32-byte block, four zero shorts after the command number.
    CEvtPointer xAnswer;
    // Command 28 is answered at once with 29, and nothing of its payload is needed. Its row asks
    // for no mode, so the server gets its answer while none is current too.
    if (ZEM::BuildCmdNoArgs(xAnswer, ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SGameCmd), 29)) {
        m_rxHost.SendToServer(xAnswer);
    }
    return true;
}

bool CGameCmdHandler::OnWallPieceTable(const CMsgBlock& p_krBlock)
{
    // Without an object manager the table is dropped, and the command still counts as handled.
    if (CObjMgr* pxMgr = CObjMgr::Get()) {
        // A damaged table is logged by the reader.
        (void)pxMgr->GetObjPlaceChecker().ReadWallClasses(p_krBlock);
    }
    return true;
}

}  // namespace cln
