// The CEvt_ classes: each instance is a placeholder, each static Send one
// request through the event link.
#include "bindings/bndClientEvents.h"
#include "bndClient.zslbind.h"
#include "yem/yRect.h"
#include "zem/zemCmdTable.h"

#include <cstring>

namespace {

// All the constructors below share this one placeholder type, because the Send natives are static
// and read nothing from an instance. Each call allocates a new object and hands it to the caller.
bnd::CEvtPlaceholder* BndNewPlaceholder()
{
    return new bnd::CEvtPlaceholder();
}

// Reads a script's point from untyped memory. A null pointer gives a default-constructed YPnt; any
// other pointer must have at least sizeof(YPnt) readable bytes behind it.
YPnt BndPoint(const void* p_pkBytes)
{
    YPnt xPoint;
    if (p_pkBytes != nullptr) {
        // Copying bytes avoids assuming that the script's memory is aligned as a YPnt or really
        // holds one.
        std::memcpy(&xPoint, p_pkBytes, sizeof(xPoint));
    }
    return xPoint;
}

// The counterpart of BndPoint for vectors: null becomes (0, 0, 0), so PlaceObj can be sent without
// a position or a rotation.
Vec3 BndVec3(const void* p_pkBytes)
{
    Vec3 vValue(0.0F, 0.0F, 0.0F);
    if (p_pkBytes != nullptr) {
        std::memcpy(&vValue, p_pkBytes, sizeof(vValue));
    }
    return vValue;
}

}  // namespace

// clang-format off
bnd::CEvtPlaceholder* ZslNative_CEvt_LoadLevelPreview_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_StartGame_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_RestartGame_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_CloseGame_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_AbandonGame_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_LoadGraphicSet_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_GamePlayCommand_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_AquirePlayerSlot_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_ClientDisconnect_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_PlaceObj_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_PlaceWall_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_ChatMsg_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_GenericEvent_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_GenericLongStringEvent_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_AiGenericStringEvent_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_RequestLevelInfo_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_DemoFlyThrough_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_LoadLevel_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_SaveLevel_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_SaveReplay_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_LoadReplay_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_OnDialogSceneStart_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_OnDialogSceneEnd_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_ChangePlayerSlot_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_PointBuyResult_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_UpdateSelectionGroup_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_SetPyramidSlotID_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_SaveQuestWindowSettings_constructor(CClassInstance*) { return BndNewPlaceholder(); }
bnd::CEvtPlaceholder* ZslNative_CEvt_SaveGuestStates_constructor(CClassInstance*) { return BndNewPlaceholder(); }
// clang-format on

void ZslNative_CEvt_LoadLevelPreview_Send(const YStr& p_ksrLus)
{
    // The bool result is dropped here, as in the other natives that forward to a send function
    // returning one. A script cannot tell from the call whether its message left.
    bnd::SendLoadLevelPreview(p_ksrLus);
}

void ZslNative_CEvt_StartGame_Send()
{
    // Start and restart travel as the same command and differ only in this flag, which
    // SendStartGame turns into 0 for a start and 1 for a restart.
    bnd::SendStartGame(false);
}

void ZslNative_CEvt_StartGame_Send_2(const YStr& p_ksrFile, ZEM::CLevelInfo& p_xrLevelInfo)
{
    // Despite sharing its name with the plain start, this overload sends the level file command
    // with the file and its level info, not the start command.
    bnd::SendLevelFile(p_ksrFile, p_xrLevelInfo);
}

void ZslNative_CEvt_PointBuyResult_Send(const ZEM::CPointBuyResult& p_kxrPointBuyResult, int32_t p_iOwner,
                                        const YStr& p_sTribe)
{
    bnd::SendPointBuyResult(p_kxrPointBuyResult, p_iOwner, p_sTribe);
}

void ZslNative_CEvt_RestartGame_Send()
{
    bnd::SendStartGame(true);
}

void ZslNative_CEvt_CloseGame_Send()
{
    // This command has no arguments, so the number alone makes up the request. Abandoning a game,
    // asking for level info and the two fly-through calls go the same way.
    bnd::SendEmptyEvent(ZEM::kiSGameCloseGame);
}

void ZslNative_CEvt_AbandonGame_Send()
{
    bnd::SendEmptyEvent(ZEM::kiSGameAbandonGame);
}

// The server keeps no graphic set of the client's.
void ZslNative_CEvt_LoadGraphicSet_Send(const YStr&) {}

void ZslNative_CEvt_GamePlayCommand_Send(const CClntHndl& p_xSubject, const YStr& p_sCommand, const YStr& p_sMiscParams)
{
    // The null object pointer means the command has no target object; SendGamePlayCommand then
    // puts an empty GUID in the message. The position is sent as the origin.
    bnd::SendGamePlayCommand(p_xSubject, p_sCommand, nullptr, Vec3(0.0F, 0.0F, 0.0F), p_sMiscParams);
}

void ZslNative_CEvt_GamePlayCommand_Send_2(const CClntHndl& p_xSubject, const YStr& p_sCommand)
{
    // Same as the overload above, with an empty parameter string as well.
    bnd::SendGamePlayCommand(p_xSubject, p_sCommand, nullptr, Vec3(0.0F, 0.0F, 0.0F), YStr());
}

void ZslNative_CEvt_GamePlayCommand_Send_3(const CObjList& p_kaxrSubjectList, const YStr& p_sCommand,
                                           const CClntHndl& p_xObject, const Vec3& p_xPos, const YStr& p_sMiscParams)
{
    // The list type of the first argument selects the other SendGamePlayCommand, which puts all
    // resolvable subjects into one message instead of sending one per subject. That function takes
    // the object by reference, so this form always names one, though it may still resolve to an
    // empty GUID.
    bnd::SendGamePlayCommand(p_kaxrSubjectList, p_sCommand, p_xObject, p_xPos, p_sMiscParams);
}

void ZslNative_CEvt_GamePlayCommand_Send_4(const CClntHndl& p_xSubject, const YStr& p_sCommand,
                                           const CClntHndl& p_xObject, const Vec3& p_xPos, const YStr& p_sMiscParams)
{
    // Passing the object's address marks it as present, in contrast to the null in the two short
    // forms. If the handle cannot be resolved, the command still goes out with an empty object
    // GUID; only an unresolved subject stops it.
    bnd::SendGamePlayCommand(p_xSubject, p_sCommand, &p_xObject, p_xPos, p_sMiscParams);
}

void ZslNative_CEvt_AquirePlayerSlot_Send(const YStr& p_ksrPlayerName, const YStr& p_ksrPlayerType)
{
    // With no slot given by the script, -1 takes the place of the slot number that the second
    // overload reads from its CPlayerSlotID.
    bnd::SendAcquirePlayerSlot(p_ksrPlayerName, p_ksrPlayerType, -1);
}

void ZslNative_CEvt_AquirePlayerSlot_Send_2(const YStr& p_ksrPlayerName, const YStr& p_ksrPlayerType,
                                            const ZEM::CPlayerSlotID& p_xPlayerSlotID)
{
    bnd::SendAcquirePlayerSlot(p_ksrPlayerName, p_ksrPlayerType, p_xPlayerSlotID.Get());
}

void ZslNative_CEvt_ClientDisconnect_Send()
{
    // No command is built for this one: the link itself is asked to leave the server.
    bnd::SendClientDisconnect();
}

void ZslNative_CEvt_PlaceObj_Send(YStr* p_srClass, void* p_vrPos, void* p_vrRot, const CObjList& p_kxrWorker,
                                  bool p_bQueued)
{
    // Every pointer may be null here: a missing class becomes an empty name, and a missing
    // position or rotation becomes the zero vector. The command is still sent in those cases.
    bnd::SendPlaceObj(p_srClass != nullptr ? *p_srClass : YStr(), BndVec3(p_vrPos), BndVec3(p_vrRot), p_kxrWorker,
                      p_bQueued);
}

void ZslNative_CEvt_PlaceWall_Send(ZEM::CWallDesc& p_xrWall, const CObjList& p_kxrWorker, bool p_bQueued)
{
    bnd::SendPlaceWall(p_xrWall, p_kxrWorker, p_bQueued);
}

void ZslNative_CEvt_ChatMsg_Send(const YStr& p_ksrText)
{
    // As a bit mask, -1 has all 32 bits set, so a message without an explicit mask selects every
    // player bit.
    bnd::SendChatMsg(p_ksrText, -1);
}

void ZslNative_CEvt_ChatMsg_Send_2(const YStr& p_ksrText, uint32_t p_dwPlayerMask)
{
    // The cast only changes the type to the one the message carries; the bits stay. A mask of 5
    // still selects bits 0 and 2, and 0xFFFFFFFF becomes -1, the value the overload above sends.
    bnd::SendChatMsg(p_ksrText, static_cast<int32_t>(p_dwPlayerMask));
}

void ZslNative_CEvt_GenericEvent_Send(const YStr& p_ksrEvt)
{
    bnd::SendShortTextEvent(ZEM::kiSGameGenericEvent, p_ksrEvt);
}

void ZslNative_CEvt_GenericLongStringEvent_Send(const YStr& p_ksrEvt)
{
    // Long strings have their own command and builder, so this does not pass through the
    // short-text path that GenericEvent uses.
    bnd::SendGenericLongStringEvent(p_ksrEvt);
}

void ZslNative_CEvt_AiGenericStringEvent_Send(const YStr& p_ksrEvt)
{
    bnd::SendAiGenericStringEvent(p_ksrEvt);
}

void ZslNative_CEvt_RequestLevelInfo_Send()
{
    bnd::SendEmptyEvent(ZEM::kiSGameRequestLevelInfo);
}

void ZslNative_CEvt_DemoFlyThrough_SendDoneMessage()
{
    bnd::SendEmptyEvent(ZEM::kiSGameDemoFlyThroughDone);
}

void ZslNative_CEvt_DemoFlyThrough_SendStartRequest()
{
    bnd::SendEmptyEvent(ZEM::kiSGameDemoFlyThroughStart);
}

void ZslNative_CEvt_LoadLevel_Send(const YStr& p_ksrName)
{
    bnd::SendShortTextEvent(ZEM::kiSGameLoadLevel, p_ksrName);
}

void ZslNative_CEvt_SaveLevel_Send(const YStr& p_ksrName)
{
    // A level save is more than a text command: SendSaveLevel first sends a camera message and
    // then the save request with this name.
    bnd::SendSaveLevel(p_ksrName);
}

void ZslNative_CEvt_SaveReplay_Send(const YStr& p_ksrName)
{
    bnd::SendShortTextEvent(ZEM::kiSGameSaveReplay, p_ksrName);
}

void ZslNative_CEvt_LoadReplay_Send(const YStr& p_ksrName)
{
    bnd::SendShortTextEvent(ZEM::kiSGameLoadReplay, p_ksrName);
}

void ZslNative_CEvt_OnDialogSceneStart_Send(const YStr& p_ksrScene)
{
    bnd::SendShortTextEvent(ZEM::kiSGameDialogSceneStart, p_ksrScene);
}

void ZslNative_CEvt_OnDialogSceneEnd_Send(const YStr& p_ksrScene)
{
    bnd::SendShortTextEvent(ZEM::kiSGameDialogSceneEnd, p_ksrScene);
}

void ZslNative_CEvt_ChangePlayerSlot_Send(const ZEM::CPlayerSlotID& p_kxrSlotID, const YStr& p_ksrName,
                                          const YStr& p_ksrType)
{
    // The slot is required here, unlike when acquiring one, where the first overload leaves it
    // out.
    bnd::SendChangePlayerSlot(p_kxrSlotID.Get(), p_ksrName, p_ksrType);
}

void ZslNative_CEvt_UpdateSelectionGroup_Send(int32_t p_iOwner, int32_t p_iIdx, const CObjList& p_krxList)
{
    // The handles are turned into GUIDs before sending, and those that do not resolve are left
    // out. The group sent can therefore be shorter than the script's list.
    bnd::SendUpdateSelectionGroup(p_iOwner, p_iIdx, p_krxList);
}

void ZslNative_CEvt_SetPyramidSlotID_Send(const CGuid& p_kxrObjGuid, int32_t p_iSlotID)
{
    // The script already supplies a GUID, so no handle has to be resolved through the link.
    bnd::SendSetPyramidSlotID(p_kxrObjGuid, p_iSlotID);
}

void ZslNative_CEvt_SaveQuestWindowSettings_Send(int32_t p_iPlayerID, int32_t p_iSelItem,
                                                 const void* p_kxrQuestListScrollPos, const void* p_kxrDescScrollPos)
{
    // The scroll positions are copied into local points first, so a null pointer falls back to a
    // default YPnt before the coordinates are split into four integers.
    const YPnt kxQuest = BndPoint(p_kxrQuestListScrollPos);
    const YPnt kxDesc = BndPoint(p_kxrDescScrollPos);
    bnd::SendSaveQuestWindowSettings(p_iPlayerID, p_iSelItem, kxQuest.x, kxQuest.y, kxDesc.x, kxDesc.y);
}

void ZslNative_CEvt_SaveGuestStates_Send(const CGuid& p_xQuestGuid, const YStr& p_sNode, const YStr& p_sValue)
{
    // The value goes two ways: into the mode's settings, if there are any, and to the server as a
    // message.
    bnd::SendSaveGuestStates(p_xQuestGuid, p_sNode, p_sValue);
}
