#pragma once
// The player's requests to the game server that the client's scripts send
// through the CEvt_ classes: each builds its command and hands it to the
// connection manager through IEvtLink, which also answers what a request
// reads from the client (object GUIDs, the mode's settings, the camera).
#include "yem/DynArray.h"
#include "yem/yGuid.h"
#include "yem/yMsgBlock.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>

class CClntHndl;
class CObjList;
class CPropDB;

namespace ZEM {
class CLevelInfo;
class CPointBuyResult;
struct CWallDesc;
}  // namespace ZEM

namespace bnd {

class IEvtLink
{
public:
    virtual ~IEvtLink() = default;
    // Stamps the client id and sends on the game-server link.
    virtual bool SendToServer(const CEvtPointer& p_krMsg) = 0;
    virtual void LeaveServer() = 0;
    // The GUID of the client object the handle names; false when the handle
    // no longer resolves.
    virtual bool ResolveGuid(const CClntHndl& p_krHandle, CGuid& po_rxGuid) = 0;
    // The current client mode's kind (0 the level editor), -1 while none.
    virtual int32_t GetModeKind() = 0;
    // The current client mode's settings database; null while none.
    virtual CPropDB* GetModeSettings() = 0;
    // The eye and look-at point the application keeps for the level.
    virtual void GetLevelCamera(Vec3& po_rvEye, Vec3& po_rvLookAt) = 0;
    // Locks the placement checker for its timed interval.
    virtual void LockPlaceChecker() = 0;
};

// The link the events use; null (the default) sends nothing, with a line.
void SetEvtLink(IEvtLink* p_pxLink);
IEvtLink* GetEvtLink();
#if defined(_WIN32)
// The application's link.
void InstallAppEvtLink();
#endif

// The GUIDs of the handles that still resolve, in list order.
DynArray<CGuid> ResolveGuidList(IEvtLink& p_rxLink, const CObjList& p_krList);

// A short-text command: the length byte (at most 255), the text, a zero.
bool SendShortTextEvent(int16_t p_iCmd, const YStr& p_krText);
// A command without arguments: 32 bytes holding the command and 0, 0, 0.
bool SendEmptyEvent(int16_t p_iCmd);

bool SendLoadLevelPreview(const YStr& p_krLus);
bool SendStartGame(bool p_bRestart);
bool SendLevelFile(const YStr& p_krFile, ZEM::CLevelInfo& p_rxLevelInfo);
bool SendGamePlayCommand(const CClntHndl& p_krSubject, const YStr& p_krCommand, const CClntHndl* p_pkObject,
                         const Vec3& p_krvPos, const YStr& p_krMiscParams);
bool SendGamePlayCommand(const CObjList& p_krSubjects, const YStr& p_krCommand, const CClntHndl& p_krObject,
                         const Vec3& p_krvPos, const YStr& p_krMiscParams);
bool SendAcquirePlayerSlot(const YStr& p_krName, const YStr& p_krType, int32_t p_iSlot);
void SendClientDisconnect();
bool SendPlaceObj(const YStr& p_krClass, const Vec3& p_krvPos, const Vec3& p_krvRot, const CObjList& p_krWorkers,
                  bool p_bQueued);
// "SGObjCmd" 16 with -1 last.
bool SendPlaceWall(const ZEM::CWallDesc& p_krWall, const CObjList& p_krWorkers, bool p_bQueued);
bool SendChatMsg(const YStr& p_krText, int32_t p_iPlayerMask);
bool SendGenericLongStringEvent(const YStr& p_krEvent);
bool SendAiGenericStringEvent(const YStr& p_krEvent);
// "SGameCmd" 45 with copies of the result's characters and resources.
bool SendPointBuyResult(const ZEM::CPointBuyResult& p_krResult, int32_t p_iOwner, const YStr& p_krTribe);
// "SGameCmd" 34 (started) or 33 (ended) with the sequence name's length
// byte (at most 255) and its bytes.
bool SendSequenceNotice(bool p_bStarted, const YStr& p_krName);
// "SGameCmd" 61 with the camera (zeros in the level editor), then 3.
bool SendSaveLevel(const YStr& p_krName);
bool SendChangePlayerSlot(int32_t p_iSlot, const YStr& p_krName, const YStr& p_krType);
bool SendUpdateSelectionGroup(int32_t p_iOwner, int32_t p_iIdx, const CObjList& p_krList);
bool SendSetPyramidSlotID(const CGuid& p_krGuid, int32_t p_iSlot);
// Writes the five "ClientSettings/%d/QuestWindow/..." keys, then sends 80.
bool SendSaveQuestWindowSettings(int32_t p_iPlayerID, int32_t p_iSelItem, int32_t p_iQuestX, int32_t p_iQuestY,
                                 int32_t p_iDescX, int32_t p_iDescY);
// Writes "QuestStates/<guid>/<node>", then sends 79.
bool SendSaveGuestStates(const CGuid& p_krQuest, const YStr& p_krNode, const YStr& p_krValue);

}  // namespace bnd
