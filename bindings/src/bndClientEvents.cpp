/*
 * Builds the client's outgoing game and object commands and hands them to one installed link,
 * which carries them to the server. A typical send turns object handles into GUIDs through that
 * link, lets a ZEM builder fill a message, and passes the build result and the message to a shared
 * gate that decides whether to send. The link pointer is the only shared state: until SetEvtLink
 * installs one, messages are dropped and handles do not resolve. Quest window settings and quest
 * states are also written to the mode's settings, and a disconnect leaves through the link without
 * a message.
 */
#include "bindings/bndClientEvents.h"

#include "clnObjects/clnObjList.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPropDB.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdForm.h"
#include "zem/zemCmdGame.h"
#include "zem/zemCmdObj.h"
#include "zem/zemCmdTable.h"
#include "zem/zemLevelInfo.h"
#include "zem/zemLog.h"
#include "zemCmdGameRecords.h"
#include "zemCmdRecords.h"

namespace {

constexpr const char* kpkEvtChannel = "Zem.Client.Events";

// Not owned here: nothing in this code deletes it. It is null until SetEvtLink is called, so each
// use must test it first.
bnd::IEvtLink* g_pxEvtLink = nullptr;

// The tag is needed only by the two general builders, for short text and for commands without
// arguments, which take the channel as a parameter.
CEvtClass BndGameTag()
{
    return ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SGameCmd);
}

// Hands a built message to the link; the caller's reference goes with the
// message when it leaves scope.
bool BndSend(bool p_bBuilt, const CEvtPointer& p_krMsg, int16_t p_iCmd)
{
    // A failed build is reported before the link is looked at, so a half-made message is never
    // handed over. p_iCmd serves only the log lines and does not alter the message, so callers
    // must keep it in step with the builder they use.
    if (!p_bBuilt) {
        ZEM::LogPrint(kpkEvtChannel, kiLogWarn, "command %d could not be built, nothing sent", p_iCmd);
        return false;
    }
    if (g_pxEvtLink == nullptr) {
        ZEM::LogPrint(kpkEvtChannel, kiLogInfo, "absent: the connection manager; command %d not sent", p_iCmd);
        return false;
    }
    return g_pxEvtLink->SendToServer(p_krMsg);
}

// Only logs; the caller decides what follows. The single-subject command gives up, while the list
// form skips the subject and goes on.
void BndInvalidSubject(const YStr& p_krCommand)
{
    YLogHook::Log(YLogHook::kpkDebugger, kiLogError, "Error: GamePlayCommand: invalid object; command was '%s'",
                  p_krCommand.c_str());
}

// Resolves the optional target of a command. No object, no link and an unresolvable handle all
// give an empty GUID, so none of them stops the send.
CGuid BndObjectGuid(const CClntHndl* p_pkObject)
{
    CGuid xGuid;
    // On failure a new CGuid is returned instead of xGuid, so whatever ResolveGuid may have
    // written before failing is not used.
    if (p_pkObject == nullptr || g_pxEvtLink == nullptr || !g_pxEvtLink->ResolveGuid(*p_pkObject, xGuid)) {
        return CGuid();
    }
    return xGuid;
}

// Without a link the list is simply empty. The message is still built, and BndSend then logs that
// it was not sent.
DynArray<CGuid> BndGuids(const CObjList& p_krList)
{
    return g_pxEvtLink != nullptr ? bnd::ResolveGuidList(*g_pxEvtLink, p_krList) : DynArray<CGuid>();
}

}  // namespace

namespace bnd {

// Replaces the previous link without releasing it, and null removes it. The caller must keep the
// object alive for as long as it is installed.
void SetEvtLink(IEvtLink* p_pxLink)
{
    g_pxEvtLink = p_pxLink;
}

IEvtLink* GetEvtLink()
{
    return g_pxEvtLink;
}

DynArray<CGuid> ResolveGuidList(IEvtLink& p_rxLink, const CObjList& p_krList)
{
    DynArray<CGuid> vxGuids;
    for (int32_t i = 0; i < p_krList.NumEntries(); ++i) {
        CGuid xGuid;
        // Unresolved handles are dropped without a gap, so positions can shift: of three handles
        // with the second unresolved, the result holds two GUIDs and the third handle's GUID is at
        // index 1.
        if (p_rxLink.ResolveGuid(p_krList[i], xGuid)) {
            vxGuids.AddEntry(xGuid);
        }
    }
    return vxGuids;
}

bool SendShortTextEvent(int16_t p_iCmd, const YStr& p_krText)
{
    CEvtPointer xMsg;
    // The builder fills xMsg while the arguments are being evaluated. This works whatever the
    // evaluation order, because BndSend takes the message by reference and reads it only once the
    // build is done; taking it by value could pass on an empty pointer.
    return BndSend(ZEM::BuildCmdShortText(xMsg, BndGameTag(), p_iCmd, p_krText), xMsg, p_iCmd);
}

bool SendEmptyEvent(int16_t p_iCmd)
{
    CEvtPointer xMsg;
    return BndSend(ZEM::BuildCmdNoArgs(xMsg, BndGameTag(), p_iCmd), xMsg, p_iCmd);
}

bool SendLoadLevelPreview(const YStr& p_krLus)
{
    CEvtPointer xMsg;
    return BndSend(ZEM::BuildSGameCmd0(xMsg, p_krLus), xMsg, ZEM::kiSGameLoadLevelPreview);
}

bool SendStartGame(bool p_bRestart)
{
    CEvtPointer xMsg;
    return BndSend(ZEM::BuildSGameCmd19(xMsg, p_bRestart ? 1 : 0), xMsg, ZEM::kiSGameStartGame);
}

bool SendLevelFile(const YStr& p_krFile, ZEM::CLevelInfo& p_rxLevelInfo)
{
    CEvtPointer xMsg;
    return BndSend(ZEM::BuildSGameCmd75(xMsg, p_krFile, p_rxLevelInfo), xMsg, ZEM::kiSGameLevelFileInfo);
}

bool SendGamePlayCommand(const CClntHndl& p_krSubject, const YStr& p_krCommand, const CClntHndl* p_pkObject,
                         const Vec3& p_krvPos, const YStr& p_krMiscParams)
{
    CGuid xSubject;
    // The subject is mandatory, so it is resolved before anything is built. A missing link ends
    // here too, with the invalid-object log line and not the one from BndSend.
    if (g_pxEvtLink == nullptr || !g_pxEvtLink->ResolveGuid(p_krSubject, xSubject)) {
        BndInvalidSubject(p_krCommand);
        return false;
    }
    CEvtPointer xMsg;
    const bool bBuilt =
        ZEM::BuildSGObjCmd17(xMsg, xSubject, p_krCommand, p_krvPos, BndObjectGuid(p_pkObject), p_krMiscParams);
    return BndSend(bBuilt, xMsg, ZEM::kiSGObjGamePlayCommand);
}

bool SendGamePlayCommand(const CObjList& p_krSubjects, const YStr& p_krCommand, const CClntHndl& p_krObject,
                         const Vec3& p_krvPos, const YStr& p_krMiscParams)
{
    ZEM::CObjCommand xCommand;
    for (int32_t i = 0; i < p_krSubjects.NumEntries(); ++i) {
        CGuid xGuid;
        if (g_pxEvtLink != nullptr && g_pxEvtLink->ResolveGuid(p_krSubjects[i], xGuid)) {
            xCommand.m_vxSubjects.AddEntry(xGuid);
        } else {
            // One bad subject does not cancel the order for the others: with four subjects and one
            // unresolved, this logs once and the command goes out for three.
            BndInvalidSubject(p_krCommand);
        }
    }
    // With no subject left there is nobody to command, so nothing is built. An empty input list
    // also ends here, without a log line.
    if (xCommand.m_vxSubjects.NumEntries() == 0) {
        return false;
    }
    xCommand.m_sCommand = p_krCommand;
    xCommand.m_vPos = p_krvPos;
    xCommand.m_xObject = BndObjectGuid(&p_krObject);
    xCommand.m_sParams = p_krMiscParams;
    CEvtPointer xMsg;
    return BndSend(ZEM::BuildSGObjCmd17_2(xMsg, xCommand), xMsg, ZEM::kiSGObjGamePlayCommand);
}

bool SendAcquirePlayerSlot(const YStr& p_krName, const YStr& p_krType, int32_t p_iSlot)
{
    CEvtPointer xMsg;
    // The builder wants the type before the name, the reverse of this function's parameters. Both
    // are YStr, so the compiler would not notice a swap. SendChangePlayerSlot has the same
    // reversal.
    return BndSend(ZEM::BuildSGameCmd14(xMsg, p_krType, p_krName, p_iSlot), xMsg, ZEM::kiSGameAcquirePlayerSlot);
}

void SendClientDisconnect()
{
    if (g_pxEvtLink == nullptr) {
        ZEM::LogPrint(kpkEvtChannel, kiLogInfo, "absent: the connection manager; no disconnect");
        return;
    }
    g_pxEvtLink->LeaveServer();
}

bool SendPlaceObj(const YStr& p_krClass, const Vec3& p_krvPos, const Vec3& p_krvRot, const CObjList& p_krWorkers,
                  bool p_bQueued)
{
    const DynArray<CGuid> kvxWorkers = BndGuids(p_krWorkers);
    if (g_pxEvtLink != nullptr) {
        // The place checker is locked before the command is built and sent, so the lock is already
        // in place when the server gets the request.
        g_pxEvtLink->LockPlaceChecker();
    }
    CEvtPointer xMsg;
    return BndSend(ZEM::BuildSGObjCmd15(xMsg, p_krClass, p_krvPos, p_krvRot, kvxWorkers, p_bQueued), xMsg,
                   ZEM::kiSGObjPlaceBuilding);
}

// Works like SendPlaceObj with a wall description in place of class, position and rotation, but
// does not touch the place checker's lock.
bool SendPlaceWall(const ZEM::CWallDesc& p_krWall, const CObjList& p_krWorkers, bool p_bQueued)
{
    CEvtPointer xMsg;
    return BndSend(ZEM::BuildSGObjCmd16(xMsg, p_krWall, BndGuids(p_krWorkers), p_bQueued, -1), xMsg,
                   ZEM::kiSGObjPlaceWall);
}

bool SendChatMsg(const YStr& p_krText, int32_t p_iPlayerMask)
{
    CEvtPointer xMsg;
    return BndSend(ZEM::BuildSGameCmd20(xMsg, p_iPlayerMask, p_krText), xMsg, ZEM::kiSGameChatMessage);
}

bool SendGenericLongStringEvent(const YStr& p_krEvent)
{
    CEvtPointer xMsg;
    return BndSend(ZEM::BuildSGameCmd36(xMsg, p_krEvent), xMsg, ZEM::kiSGameLongStringEvent);
}

bool SendAiGenericStringEvent(const YStr& p_krEvent)
{
    CEvtPointer xMsg;
    return BndSend(ZEM::BuildSGameCmd52(xMsg, p_krEvent), xMsg, ZEM::kiSGameAIStringEvent);
}

// Flattens the result object into two plain arrays, because the builder takes characters and
// resources as lists. Entries keep the order of the source, so entry i comes from index i.
bool SendPointBuyResult(const ZEM::CPointBuyResult& p_krResult, int32_t p_iOwner, const YStr& p_krTribe)
{
    DynArray<ZEM::CPointBuyEntry> vxChars;
    for (int32_t i = 0; i < p_krResult.NumChars(); ++i) {
        ZEM::CPointBuyEntry& rxEntry = vxChars[vxChars.NewEntry()];
        (void)p_krResult.GetChar(i, rxEntry.m_sName, rxEntry.m_viValue[0], rxEntry.m_viValue[1]);
    }
    DynArray<ZEM::CNamedValue> vxResources;
    for (int32_t i = 0; i < p_krResult.NumResources(); ++i) {
        ZEM::CNamedValue& rxEntry = vxResources[vxResources.NewEntry()];
        (void)p_krResult.GetResource(i, rxEntry.m_sName, rxEntry.m_iValue);
    }
    CEvtPointer xMsg;
    return BndSend(ZEM::BuildSGameCmd45(xMsg, vxChars, vxResources, p_iOwner, p_krTribe), xMsg,
                   ZEM::kiSGamePointBuyResult);
}

bool SendSequenceNotice(bool p_bStarted, const YStr& p_krName)
{
    CEvtPointer xMsg;
    // The flag picks both the builder here and the command number below, and the two choices must
    // agree: started goes with BuildSGameCmd34, ended with BuildSGameCmd33.
    const bool bBuilt = p_bStarted ? ZEM::BuildSGameCmd34(xMsg, p_krName) : ZEM::BuildSGameCmd33(xMsg, p_krName);
    return BndSend(bBuilt, xMsg, p_bStarted ? ZEM::kiSGameSequenceStarted : ZEM::kiSGameSequenceEnded);
}

bool SendSaveLevel(const YStr& p_krName)
{
    Vec3 vEye(0.0F, 0.0F, 0.0F);
    Vec3 vLookAt(0.0F, 0.0F, 0.0F);
    // The camera is read only when there is a link and its mode kind is not 0. Otherwise eye and
    // look-at stay at the origin and are sent that way.
    if (g_pxEvtLink != nullptr && g_pxEvtLink->GetModeKind() != 0) {
        g_pxEvtLink->GetLevelCamera(vEye, vLookAt);
    }
    CEvtPointer xMsg;
    const bool bCamera = BndSend(ZEM::BuildSGameCmd61(xMsg, 0, vEye, vLookAt), xMsg, ZEM::kiSGameLevelCamera);
    // The save request stands first in the condition so that it is sent even if the camera message
    // failed; with bCamera first, the short circuit would skip the save. The result is true only
    // when both went out, so false does not prove that the save was not sent.
    return SendShortTextEvent(ZEM::kiSGameSaveLevel, p_krName) && bCamera;
}

bool SendChangePlayerSlot(int32_t p_iSlot, const YStr& p_krName, const YStr& p_krType)
{
    CEvtPointer xMsg;
    return BndSend(ZEM::BuildSGameCmd42(xMsg, p_iSlot, p_krType, p_krName), xMsg, ZEM::kiSGameChangePlayerSlot);
}

bool SendUpdateSelectionGroup(int32_t p_iOwner, int32_t p_iIdx, const CObjList& p_krList)
{
    CEvtPointer xMsg;
    // An empty list, or one in which no handle resolves, still sends the command, with no members
    // for that group index.
    return BndSend(ZEM::BuildSGameCmd50(xMsg, p_iOwner, p_iIdx, BndGuids(p_krList), nullptr), xMsg,
                   ZEM::kiSGameSelectionGroup);
}

bool SendSetPyramidSlotID(const CGuid& p_krGuid, int32_t p_iSlot)
{
    CEvtPointer xMsg;
    return BndSend(ZEM::BuildSGObjCmd23(xMsg, p_krGuid, p_iSlot), xMsg, ZEM::kiSGObjSetSlotId);
}

bool SendSaveQuestWindowSettings(int32_t p_iPlayerID, int32_t p_iSelItem, int32_t p_iQuestX, int32_t p_iQuestY,
                                 int32_t p_iDescX, int32_t p_iDescY)
{
    // Keeping the values and sending them are independent: without settings only a log line is
    // written, and the message below still goes out. The return value speaks for the message
    // alone.
    CPropDB* pxSettings = g_pxEvtLink != nullptr ? g_pxEvtLink->GetModeSettings() : nullptr;
    if (pxSettings == nullptr) {
        ZEM::LogPrint(kpkEvtChannel, kiLogInfo, "absent: the mode's settings; quest window settings not kept");
    } else {
        const struct
        {
            const char* m_pkKey;
            int32_t m_iValue;
        } kaxKeys[] = {{"SelectedItem", p_iSelItem},
                       {"QuestSPX", p_iQuestX},
                       {"QuestSPY", p_iQuestY},
                       {"DescSPX", p_iDescX},
                       {"DescSPY", p_iDescY}};
        for (const auto& krKey : kaxKeys) {
            // Each player has a separate branch, so for player 2 the horizontal quest scroll is
            // stored under ClientSettings/2/QuestWindow/QuestSPX. Changing a key here means that
            // values stored earlier are no longer found under it.
            const YStr ksPath = YStr::Create("ClientSettings/%d/QuestWindow/%s", p_iPlayerID, krKey.m_pkKey);
            pxSettings->SetValueI(ksPath.c_str(), krKey.m_iValue);
        }
    }
    // The message carries the same five values as the table above, plus the player ID in
    // m_iSettings, so a new setting has to be added in both places.
    ZEM::CQuestWindowMsg xSettings;
    xSettings.m_iSettings = p_iPlayerID;
    xSettings.m_iSelectedItem = p_iSelItem;
    xSettings.m_iQuestScrollX = p_iQuestX;
    xSettings.m_iQuestScrollY = p_iQuestY;
    xSettings.m_iDescScrollX = p_iDescX;
    xSettings.m_iDescScrollY = p_iDescY;
    CEvtPointer xMsg;
    return BndSend(ZEM::BuildSGameCmd80(xMsg, xSettings), xMsg, ZEM::kiSGameQuestWindowSettings);
}

bool SendSaveGuestStates(const CGuid& p_krQuest, const YStr& p_krNode, const YStr& p_krValue)
{
    CPropDB* pxSettings = g_pxEvtLink != nullptr ? g_pxEvtLink->GetModeSettings() : nullptr;
    if (pxSettings == nullptr) {
        ZEM::LogPrint(kpkEvtChannel, kiLogInfo, "absent: the mode's settings; quest state not kept");
    } else {
        // The quest's GUID and the node name form the path, so a later value for the same quest
        // and node goes to the same key, while other nodes of that quest keep theirs.
        const YStr ksPath = YStr::Create("QuestStates/%s/%s", p_krQuest.ToString().c_str(), p_krNode.c_str());
        pxSettings->SetValueS(ksPath.c_str(), p_krValue);
    }
    CEvtPointer xMsg;
    return BndSend(ZEM::BuildSGameCmd79(xMsg, p_krQuest, p_krNode, p_krValue), xMsg, ZEM::kiSGameSaveQuestStates);
}

}  // namespace bnd
