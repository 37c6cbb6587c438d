// The cut-scene as scripts see it (CSequence): a script's own sequence, or
// the current one of the client mode, which its player or editor owns and
// may free while the script still holds it.
#include "bndClient.zslbind.h"
#include "bndScriptFile.h"
#include "veskLogic/veskGameClock.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslScriptPath.h"

#include <cstring>
#include <string>

// The class id that the sequence constructor compares its argument with. It is defined elsewhere
// and read at each call, not copied at start-up.
extern int32_t ZslGwid_CGameTime;

namespace {

// Link point p_iLink of the base object into the script's references.
bool BndSeqLinkDesc(const CSequence* p_pkSequence, int32_t p_iLink, uint32_t& po_rdwId, void* po_vrPos, Quat& po_qrRot)
{
    const CObj* pkObj = p_pkSequence->GetBasePosObj();
    // The position goes to a local first, so the script's vector keeps its old value when the link
    // is not found. The rotation and the id are handed straight to GetLinkLocal; what they hold
    // after a failure is up to that call.
    Vec3 vPos(0.0F, 0.0F, 0.0F);
    // The null test comes first and stops the link call when there is no base object. Both cases
    // give the same false.
    if (pkObj == nullptr || !pkObj->GetLinkLocal(p_iLink, vPos, po_qrRot, po_rdwId)) {
        return false;
    }
    if (po_vrPos != nullptr) {
        // The position output is optional: with null, the rotation and the id are still delivered.
        // The target is untyped, so the bytes are copied, and it must have room for a whole Vec3.
        std::memcpy(po_vrPos, &vPos, sizeof(vPos));
    }
    return true;
}

}  // namespace

// The start time is a game time; a null one or one of another class makes
// no sequence (error 4).
CSequence* ZslNative_CSequence_constructor(CClassInstance*, CBindCall& p_rxCall, CClassInstance*)
{
    // The argument is fetched by hand from slot 0 of the call, because the class check needs the
    // id; the third parameter stays unnamed for that reason.
    const Vesk::CGameTime* pkTime = p_rxCall.Object<Vesk::CGameTime>(0, ZslGwid_CGameTime);
    if (pkTime == nullptr) {
        // Null has two causes. If the fetch has already failed the call, that error stands and no
        // second one is raised; if the script simply passed null, nothing has been raised yet and
        // it is done here.
        if (!p_rxCall.Failed()) {
            p_rxCall.NullArgument();
        }
        return nullptr;
    }
    // Only the seconds are taken over. The sequence keeps no tie to the script's time object,
    // which may change or go away afterwards.
    return new CSequence(pkTime->GetSeconds());
}

CActor* ZslNative_CSequence_AddActor(CSequence* p_pxSelf, const CGuid& p_kxrActorGuid)
{
    return p_pxSelf->AddActor(p_kxrActorGuid);
}

CSeqCamera* ZslNative_CSequence_AddCamera(CSequence* p_pxSelf, const YStr& p_ksrName,
                                          const Vesk::CCameraParams& p_kxrCamera)
{
    return p_pxSelf->AddCamera(p_ksrName, p_kxrCamera);
}

// Frames go only where scripts may write.
void ZslNative_CSequence_CaptureStart(CSequence* p_pxSelf, const YStr& p_ksrFile)
{
    YStr sPath;
    // The true asks for a write path. A refused name starts no capture and returns nothing to the
    // script.
    if (bnd::ScriptFile(cln::kpkSeqChannel, "CaptureStart", p_ksrFile, true, sPath)) {
        p_pxSelf->CaptureStart(sPath);
    }
}

void ZslNative_CSequence_CaptureStop(CSequence* p_pxSelf)
{
    p_pxSelf->CaptureStop();
}

void ZslNative_CSequence_DelActor(CSequence* p_pxSelf, const CGuid& p_kxrActorGuid)
{
    p_pxSelf->DelActor(p_kxrActorGuid);
}

void ZslNative_CSequence_DelCamera(CSequence* p_pxSelf, const CGuid& p_kxrCameraIdent)
{
    p_pxSelf->DelCamera(p_kxrCameraIdent);
}

int32_t ZslNative_CSequence_FindActor(CSequence* p_pxSelf, const CGuid& p_kxrActorGuid)
{
    return p_pxSelf->FindActor(p_kxrActorGuid);
}

int32_t ZslNative_CSequence_GetActiveCameraIdx(CSequence* p_pxSelf)
{
    return p_pxSelf->GetActiveCameraIdx();
}

CActor* ZslNative_CSequence_GetActor(CSequence* p_pxSelf, const CGuid& p_kxrActorGuid)
{
    return p_pxSelf->GetActor(p_kxrActorGuid);
}

CActor* ZslNative_CSequence_GetActor_2(CSequence* p_pxSelf, int32_t p_iActorID)
{
    // The number suffixes keep the overloads apart: plain GetActor takes a guid, _2 a number and
    // _3 a name. The camera getters follow the same scheme with another order, _2 for the name and
    // _3 for the index.
    return p_pxSelf->GetActor(p_iActorID);
}

CActor* ZslNative_CSequence_GetActor_3(CSequence* p_pxSelf, const YStr& p_ksrActorName)
{
    return p_pxSelf->GetActorByName(p_ksrActorName);
}

ZEM::CObjBase* ZslNative_CSequence_GetBasePosObj(CSequence* p_pxSelf)
{
    return p_pxSelf->GetBasePosObj();
}

bool ZslNative_CSequence_GetBasePosObjLinkDesc(CSequence* p_pxSelf, int32_t p_iLinkID, CFourCC& po_xrFCC,
                                               void* po_vrPos, Quat& po_qrRot)
{
    uint32_t dwId = 0;
    // The id lands in a local and is wrapped into the script's code only after success, so a
    // failed call leaves that code as it was.
    if (!BndSeqLinkDesc(p_pxSelf, p_iLinkID, dwId, po_vrPos, po_qrRot)) {
        return false;
    }
    po_xrFCC = CFourCC(dwId);
    return true;
}

bool ZslNative_CSequence_GetBasePosObjLinkDesc_2(CSequence* p_pxSelf, const CFourCC& p_kxrFCC, void* po_vrPos,
                                                 Quat& po_qrRot)
{
    const CObj* pkObj = p_pxSelf->GetBasePosObj();
    // Turns the code into a link number. A missing base object becomes -1, so the one test for
    // iLink >= 0 below covers it together with a negative answer from GetLinkID.
    const int32_t iLink = pkObj != nullptr ? pkObj->GetLinkID(p_kxrFCC.GetValue()) : -1;
    // The helper insists on an id output; it is dropped here, since the caller supplied the code.
    uint32_t dwId = 0;
    return iLink >= 0 && BndSeqLinkDesc(p_pxSelf, iLink, dwId, po_vrPos, po_qrRot);
}

int32_t ZslNative_CSequence_GetBasePosObjNumLinks(CSequence* p_pxSelf)
{
    const CObj* pkObj = p_pxSelf->GetBasePosObj();
    // Without a base object the count is 0, so a script loop over the links simply does not run.
    return pkObj != nullptr ? pkObj->GetNumLinks() : 0;
}

CSeqCamera* ZslNative_CSequence_GetCamera(CSequence* p_pxSelf, const CGuid& p_kxrIdent)
{
    return p_pxSelf->GetCamera(p_kxrIdent);
}

CSeqCamera* ZslNative_CSequence_GetCamera_2(CSequence* p_pxSelf, const YStr& p_kxrName)
{
    return p_pxSelf->GetCameraByName(p_kxrName);
}

// Outside the cameras: null.
CSeqCamera* ZslNative_CSequence_GetCamera_3(CSequence* p_pxSelf, int32_t p_iIndex)
{
    return p_pxSelf->GetCamera(p_iIndex);
}

bool ZslNative_CSequence_GetDisableFOW(CSequence* p_pxSelf)
{
    return p_pxSelf->GetDisableFOW();
}

bool ZslNative_CSequence_GetHideSeqRegObjs(CSequence* p_pxSelf)
{
    return p_pxSelf->GetHideSeqRegObjs();
}

int32_t ZslNative_CSequence_GetLipSyncSoundMode(CSequence* p_pxSelf)
{
    return p_pxSelf->GetLipSyncSoundMode();
}

bool ZslNative_CSequence_GetPlayLipSyncSounds(CSequence* p_pxSelf)
{
    return p_pxSelf->GetPlayLipSyncSounds();
}

bool ZslNative_CSequence_GetPlaySetFixTime(CSequence* p_pxSelf)
{
    return p_pxSelf->GetPlaySetFixTime();
}

Vesk::CCameraParams ZslNative_CSequence_GetSaveCamera(CSequence* p_pxSelf)
{
    // Returned by value: the script gets a copy, and changing it does not change the sequence.
    return p_pxSelf->GetSaveCamera();
}

YStr ZslNative_CSequence_GetSettingFile(CSequence* p_pxSelf)
{
    return p_pxSelf->GetSettingFile();
}

Vec3 ZslNative_CSequence_GetWorldPos(CSequence* p_pxSelf)
{
    return p_pxSelf->GetWorldPos();
}

bool ZslNative_CSequence_IsInCapture(CSequence* p_pxSelf)
{
    // Capturing and paused are read as bits of the state flags, while IsPlaying asks the sequence
    // through a method of its own.
    return (p_pxSelf->GetStateFlags() & CSequence::kdwStateCapturing) != 0;
}

bool ZslNative_CSequence_IsPaused(CSequence* p_pxSelf)
{
    return (p_pxSelf->GetStateFlags() & CSequence::kdwStatePaused) != 0;
}

bool ZslNative_CSequence_IsPlaying(CSequence* p_pxSelf)
{
    return p_pxSelf->IsPlaying();
}

bool ZslNative_CSequence_IsRepeat(CSequence* p_pxSelf)
{
    return p_pxSelf->GetRepeat();
}

int32_t ZslNative_CSequence_NumActors(CSequence* p_pxSelf)
{
    return p_pxSelf->NumActors();
}

int32_t ZslNative_CSequence_NumCameras(CSequence* p_pxSelf)
{
    return p_pxSelf->NumCameras();
}

void ZslNative_CSequence_Pause(CSequence* p_pxSelf)
{
    p_pxSelf->Pause();
}

void ZslNative_CSequence_Play(CSequence* p_pxSelf)
{
    p_pxSelf->Play();
}

void ZslNative_CSequence_SetActiveCameraIdx(CSequence* p_pxSelf, int32_t p_iCameraIdx)
{
    p_pxSelf->SetActiveCameraIdx(p_iCameraIdx);
}

void ZslNative_CSequence_SetBasePosObj(CSequence* p_pxSelf, const CClntHndl& p_khrBaseObj)
{
    // The base is set by handle but read back as an object, which may be null. The link natives
    // above therefore fetch it anew on each call and test it.
    p_pxSelf->SetBasePosObj(p_khrBaseObj);
}

void ZslNative_CSequence_SetDisableFOW(CSequence* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetDisableFOW(p_bValue);
}

void ZslNative_CSequence_SetHideSeqRegObjs(CSequence* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetHideSeqRegObjs(p_bValue);
}

void ZslNative_CSequence_SetLipSyncSoundMode(CSequence* p_pxSelf, int32_t p_iMode)
{
    p_pxSelf->SetLipSyncSoundMode(p_iMode);
}

void ZslNative_CSequence_SetPlayLipSyncSounds(CSequence* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetPlayLipSyncSounds(p_bValue);
}

void ZslNative_CSequence_SetPlaySetFixTime(CSequence* p_pxSelf, bool p_bValue)
{
    p_pxSelf->SetPlaySetFixTime(p_bValue);
}

void ZslNative_CSequence_SetRepeat(CSequence* p_pxSelf, bool p_bRepeat)
{
    p_pxSelf->SetRepeat(p_bRepeat);
}

// The name lies below the sequences folder of the data root, which scripts
// may read.
void ZslNative_CSequence_SetSettingFile(CSequence* p_pxSelf, const YStr& p_ksrSIF)
{
    const std::string sName(p_ksrSIF.c_str());
    const size_t iAt = sName.find(CSequence::kpkFolder);
    // Cuts everything up to and including the first occurrence of the folder; a name without it is
    // used whole. With a folder text of 5 characters found at position 7, the local name starts at
    // 12. A name that ends with the folder leaves an empty local name.
    const std::string sLocal = iAt != std::string::npos ? sName.substr(iAt + std::strlen(CSequence::kpkFolder)) : sName;
    // Builds a full path for the check alone: data root, folder text without its first character,
    // local name. The folder text must not be empty, or the + 1 would step past its end.
    const YStr sUnderRoot(
        (CZslScriptPaths::DataRoot().c_str() + std::string(CSequence::kpkFolder + 1) + sLocal).c_str());
    YStr sPath;
    // An empty local name skips the check and is passed on as an empty setting. Otherwise the file
    // must resolve for reading. The resolved sPath is not used further: the sequence gets the name
    // relative to its folder.
    if (sLocal.empty() || CZslScriptPaths::ResolveFile(sUnderRoot.c_str(), false, sPath)) {
        p_pxSelf->SetSettingFile(YStr(sLocal.c_str()));
        return;
    }
    // Reached only on a refusal, with the sequence's setting file left as it was. Logged here and
    // not through bnd::ScriptFile, so that the line shows the script's own text and not the path
    // built from it.
    YLogHook::Log(cln::kpkSeqChannel, kiLogWarn, "SetSettingFile: '%s' refused", p_ksrSIF.c_str());
}

void ZslNative_CSequence_Stop(CSequence* p_pxSelf)
{
    p_pxSelf->Stop();
}

// A vector that is not finite is refused by the sequence itself.
void ZslNative_CSequence_TranslatePos(CSequence* p_pxSelf, const Vec3& p_kvrPosOffset)
{
    p_pxSelf->TranslatePos(p_kvrPosOffset);
}
