/*
 * Declares the functions through which scripts reach the level editor, together with the
 * environment record and two helpers they share. Natives of a class instance take the native
 * object as p_pxSelf, constructors take the script instance and return a new native object, and
 * the event Send and CLevelEditorWrap functions take neither. The Send natives look up the running
 * editor through CurrentLevelEditor for each call and do no more than warn when there is none. A
 * number at the end of a name, such as _2, tells apart the overloads of one script method, so
 * names and signatures here must agree with their definitions.
 */
#pragma once
// The native types and natives of the level editor's batch: the editor's
// wrap statics over the level-editor mode, its terrain tools, the
// atmosphere sound manager with its (absent) environment effects, the
// editor's event interface, the command senders and the undo classes.
#include "bndClientNatives.h"
#include "clnApp/clnLevelEditorHost.h"
#include "clnObjects/clnIdiObjMgrClient.h"
#include "clnObjects/clnObjList.h"
#include "clnObjects/clnSystemStats.h"
#include "clnWorld/clnAtmoSoundMgrClient.h"
#include "editor/clnLevelEditorInst.h"
#include "editor/clnScapeMgrLE.h"
#include "editor/clnUndoBuffer.h"
#include "yem/yGuid.h"
#include "yem/yQuat.h"
#include "yem/yStr.h"
#include "yem/yVec.h"
#include "zem/zemObjClassMgrBase.h"
#include "zem/zemTriggerDescMgr.h"

#include <cstdint>

// These three appear below only as pointers or references, so naming them is enough and the zsl
// headers stay out of this one.
class CBindCall;
class CClassInstance;
class CZSLProcess;

namespace ZEM {
// Declared in their own namespace for the same reason: the natives only pass their addresses
// along.
class CAttribs;
class CGfxMgrBase;
class CObjBase;
// A struct, unlike the three above. Keep the keyword equal to the definition's, since Microsoft's
// compiler encodes class or struct in the linked names of functions that take the type.
struct CWallDesc;
}  // namespace ZEM

namespace bnd {

// The environment record of the sound effects, in its field order.
struct SEAXEnvironment
{
    // Every field has an initializer of zero or false, so a newly made record holds no stray
    // values, whichever fields a script then sets.
    int32_t m_iEnvironment = 0;
    float m_fEnvironmentSize = 0.0f;
    float m_fEnvironmentDiffusion = 0.0f;
    int32_t m_iRoom = 0;
    int32_t m_iRoomHF = 0;
    int32_t m_iRoomLF = 0;
    float m_fDecayTime = 0.0f;
    float m_fDecayHFRatio = 0.0f;
    float m_fDecayLFRatio = 0.0f;
    int32_t m_iReflections = 0;
    float m_fReflectionsDelay = 0.0f;
    // One of the two vectors in the record; like the numbers around it, it starts at zero in all
    // three components.
    Vec3 m_vReflectionsPan{0.0f, 0.0f, 0.0f};
    int32_t m_iReverb = 0;
    float m_fReverbDelay = 0.0f;
    Vec3 m_vReverbPan{0.0f, 0.0f, 0.0f};
    float m_fRoomRollOff = 0.0f;
    float m_fAirAbsorption = 0.0f;
    // Eight flags stand in a row. With bools of one byte they fill two whole four-byte words, so
    // no gap comes before m_fEchoTime. Adding or removing one flag would break that and shift what
    // follows.
    bool m_bDecayTimeScale = false;
    bool m_bReflectionsScale = false;
    bool m_bReflectionsDelayScale = false;
    bool m_bReverbScale = false;
    bool m_bReverbDelayScale = false;
    bool m_bDecayHFLimit = false;
    bool m_bEchoTimeScale = false;
    bool m_bModulationTimeScale = false;
    float m_fEchoTime = 0.0f;
    float m_fEchoDepth = 0.0f;
    float m_fModulationTime = 0.0f;
    float m_fModulationDepth = 0.0f;
    float m_fHFReference = 0.0f;
    float m_fLFReference = 0.0f;
};

// The running level editor, null in any other mode.
CLevelEditorInst* CurrentLevelEditor();
// The undo side of a buffer a script made: the same calls, and the change
// reaches the current event interface.
cln::IUndoScripts& ScriptUndoCalls();

}  // namespace bnd

// clang-format off
bnd::SEAXEnvironment* ZslNative_CEAXEnvironment_constructor(CClassInstance* p_pxSelf);

// The sound manager's natives all work on the client's own manager type, so a script acts on that
// object directly and not on a copy.
void ZslNative_CAtmoSoundMgr_ClearAtmos(cln::CAtmoSoundMgrClient* p_pxSelf);
bool ZslNative_CAtmoSoundMgr_GetDisplayListener(cln::CAtmoSoundMgrClient* p_pxSelf);
bool ZslNative_CAtmoSoundMgr_GetDisplayVolumes(cln::CAtmoSoundMgrClient* p_pxSelf);
// Takes the record by pointer, to be filled in place of a return value.
void ZslNative_CAtmoSoundMgr_GetEAXEnvironment(cln::CAtmoSoundMgrClient* p_pxSelf, bnd::SEAXEnvironment* p_pxEnv);
bool ZslNative_CAtmoSoundMgr_GetEAXSupport(cln::CAtmoSoundMgrClient* p_pxSelf);
void ZslNative_CAtmoSoundMgr_LoadAtmos(cln::CAtmoSoundMgrClient* p_pxSelf, const YStr& p_ksrAtmos);
void ZslNative_CAtmoSoundMgr_SetDisplayListener(cln::CAtmoSoundMgrClient* p_pxSelf, bool p_bDisplay);
void ZslNative_CAtmoSoundMgr_SetDisplayVolumes(cln::CAtmoSoundMgrClient* p_pxSelf, bool p_bDisplay);
// Two ways to set the environment: by its number here, or by a whole record in the _2 form below.
// The Get native knows only the record.
void ZslNative_CAtmoSoundMgr_SetEAXEnvironment(cln::CAtmoSoundMgrClient* p_pxSelf, int32_t p_iEnvironment);
void ZslNative_CAtmoSoundMgr_SetEAXEnvironment_2(cln::CAtmoSoundMgrClient* p_pxSelf, bnd::SEAXEnvironment* p_pxEnv);

// All the event constructors return the same placeholder type; what sets the events apart is their
// Send natives, not the object a script holds.
bnd::CEvtPlaceholder* ZslNative_CEvt_CreateMap_constructor(CClassInstance* p_pxSelf);
bnd::CEvtPlaceholder* ZslNative_CEvt_CreateObj_constructor(CClassInstance* p_pxSelf);
bnd::CEvtPlaceholder* ZslNative_CEvt_AssignObj_constructor(CClassInstance* p_pxSelf);
bnd::CEvtPlaceholder* ZslNative_CEvt_DeleteEntry_constructor(CClassInstance* p_pxSelf);
bnd::CEvtPlaceholder* ZslNative_CEvt_SetPos_constructor(CClassInstance* p_pxSelf);
bnd::CEvtPlaceholder* ZslNative_CEvt_SetRot_constructor(CClassInstance* p_pxSelf);
bnd::CEvtPlaceholder* ZslNative_CEvt_SetOwner_constructor(CClassInstance* p_pxSelf);
bnd::CEvtPlaceholder* ZslNative_CEvt_UpdateAttribs_constructor(CClassInstance* p_pxSelf);
bnd::CEvtPlaceholder* ZslNative_CEvt_ForestBlock_constructor(CClassInstance* p_pxSelf);
bnd::CEvtPlaceholder* ZslNative_CEvt_ResetObjMgr_constructor(CClassInstance* p_pxSelf);
bnd::CEvtPlaceholder* ZslNative_CEvt_SendTriggerDescMgr_constructor(CClassInstance* p_pxSelf);
bnd::CEvtPlaceholder* ZslNative_CEvt_NewLevel_constructor(CClassInstance* p_pxSelf);
bnd::CEvtPlaceholder* ZslNative_CEvt_ObjLECommand_constructor(CClassInstance* p_pxSelf);
bnd::CEvtPlaceholder* ZslNative_CEvt_PlaceWallLE_constructor(CClassInstance* p_pxSelf);
// clang-format on
void ZslNative_CEvt_CreateMap_Send(int32_t p_iWidth, int32_t p_iHeight, float p_fInitHeight);
// The unnumbered form and _2 to _5 are separate overloads of one script method. Their argument
// lists decide which is which, so changing one means changing its definition as well.
void ZslNative_CEvt_CreateObj_Send(const YStr& p_ksrClass, int32_t p_iOwner, const CGuid& p_kxrGuid,
                                   const Vec3& p_kvrPos);
void ZslNative_CEvt_CreateObj_Send_2(const YStr& p_ksrClass, int32_t p_iOwner, const CGuid& p_kxrGuid);
void ZslNative_CEvt_CreateObj_Send_3(const YStr& p_ksrClass, int32_t p_iOwner, const Vec3& p_kvrPos,
                                     const Quat& p_kqrRot);
// The only CreateObj form with attributes. The pointer may be null, and the object is then created
// without them.
void ZslNative_CEvt_CreateObj_Send_4(const YStr& p_ksrClass, int32_t p_iOwner, const CGuid& p_kxrGuid,
                                     const Vec3& p_kvrPos, ZEM::CAttribs* p_pxAttr);
void ZslNative_CEvt_CreateObj_Send_5(const YStr& p_ksrClass, int32_t p_iOwner);
// The guid and the object are non-const references here, while the other guid natives take theirs
// as const.
void ZslNative_CEvt_AssignObj_Send(CGuid& p_xrDest, ZEM::CObjBase& p_xrData);
void ZslNative_CEvt_DeleteEntry_Send(const CGuid& p_kxrGuid);
void ZslNative_CEvt_SetPos_Send(const CGuid& p_kxrGuid, const Vec3& p_kvrPos);
void ZslNative_CEvt_SetRot_Send(const CGuid& p_kxrGuid, const Quat& p_kxrRot);
void ZslNative_CEvt_SetOwner_Send(const CGuid& p_kxrGuid, int32_t p_iOwner);
void ZslNative_CEvt_UpdateAttribs_Send(const CGuid& p_kxrGuid);
void ZslNative_CEvt_ForestBlock_Send(int32_t p_iBX, int32_t p_iBY, bool p_bEnable, int32_t p_iType);
void ZslNative_CEvt_ResetObjMgr_Send();
void ZslNative_CEvt_SendTriggerDescMgr_Send();
void ZslNative_CEvt_NewLevel_Send();
void ZslNative_CEvt_ObjLECommand_Send(const CClntHndl& p_kxSubject, const YStr& p_ksrCommand,
                                      const CClntHndl& p_kxObject, const Vec3& p_kvrPos, const YStr& p_ksrParams);
// The form for several subjects; apart from the list in first place its arguments are those of the
// single-subject form.
void ZslNative_CEvt_ObjLECommand_Send_2(const CObjList& p_kxrSubjects, const YStr& p_ksrCommand,
                                        const CClntHndl& p_kxObject, const Vec3& p_kvrPos, const YStr& p_ksrParams);
// The wall description is a non-const reference, so a caller can't pass a temporary.
void ZslNative_CEvt_PlaceWallLE_Send(ZEM::CWallDesc& p_xrWall, const CObjList& p_kxrWorkers, bool p_bQueued,
                                     int32_t p_iOwner);

// Entries of the three script classes CUndoEntry, CScapeUndoEntry and CObjUndoEntry are all held
// as cln::CUndoEntry, which is why Add2Step can take any of them.
cln::CUndoEntry* ZslNative_CUndoEntry_constructor(CClassInstance* p_pxSelf);
void ZslNative_CUndoEntry_Undo(cln::CUndoEntry* p_pxSelf);
cln::CUndoEntry* ZslNative_CScapeUndoEntry_constructor(CClassInstance* p_pxSelf);
void ZslNative_CScapeUndoEntry_Undo(cln::CUndoEntry* p_pxSelf);
// An object entry is made from one object here or from a whole list in the _2 form; both take
// their source as const.
cln::CUndoEntry* ZslNative_CObjUndoEntry_constructor(CClassInstance* p_pxSelf, const ZEM::CObjBase& p_kxrObj);
cln::CUndoEntry* ZslNative_CObjUndoEntry_constructor_2(CClassInstance* p_pxSelf, const CObjList& p_kxrObjs);
void ZslNative_CObjUndoEntry_Undo(cln::CUndoEntry* p_pxSelf);
cln::CUndoBuffer* ZslNative_CUndoBuffer_constructor(CClassInstance* p_pxSelf);
// The title arrives when the step is accepted and not at BeginStep, so a step that is cancelled
// never needs one.
void ZslNative_CUndoBuffer_AcceptStep(cln::CUndoBuffer* p_pxSelf, const YStr& p_ksrTitle);
void ZslNative_CUndoBuffer_Add2Step(cln::CUndoBuffer* p_pxSelf, cln::CUndoEntry* p_pxEntry);
void ZslNative_CUndoBuffer_BeginStep(cln::CUndoBuffer* p_pxSelf);
void ZslNative_CUndoBuffer_CancelStep(cln::CUndoBuffer* p_pxSelf);
// Returns the title by value, so the script's string does not depend on the buffer afterwards.
YStr ZslNative_CUndoBuffer_GetUndoTitle(cln::CUndoBuffer* p_pxSelf, int32_t p_iStepIdx);
int32_t ZslNative_CUndoBuffer_NumUndoSteps(cln::CUndoBuffer* p_pxSelf);
// The one undo native that reports a result; the Undo of an entry returns nothing.
bool ZslNative_CUndoBuffer_UndoStep(cln::CUndoBuffer* p_pxSelf);

// Typed as CClient, because the editor's script members are the ones CClient has. A
// CLevelEditorInst can be passed as its base.
CClassInstance* ZslMemberHolder_CLevelEditor(CZSLProcess* p_pxProcess, CClient* p_pxSelf, int32_t p_iIndex);
int32_t ZslNative_CLevelEditor_GetPlayerID(CClient* p_pxSelf);

// The wrap natives get no instance, so each has to find the running mode itself. This one returns
// it as a CClient, not as a CLevelEditorInst.
CClient* ZslNative_CLevelEditorWrap_GetClient();
ZEM::CGfxMgrBase* ZslNative_CLevelEditorWrap_GetGfxMgr();
cln::CScapeMgrLE* ZslNative_CLevelEditorWrap_GetScapeMgr();
// The four log natives share one signature, module first and text second. Both are strings, so
// swapped arguments would still compile.
void ZslNative_CLevelEditorWrap_LogError(const YStr& p_ksrModule, const YStr& p_ksrText);
void ZslNative_CLevelEditorWrap_LogInfo(const YStr& p_ksrModule, const YStr& p_ksrText);
void ZslNative_CLevelEditorWrap_LogSpam(const YStr& p_ksrModule, const YStr& p_ksrText);
void ZslNative_CLevelEditorWrap_LogWarning(const YStr& p_ksrModule, const YStr& p_ksrText);
void ZslNative_CLevelEditorWrap_EnableSun(bool p_bEnable);
void ZslNative_CLevelEditorWrap_GameObj2IdiObj();
cln::CAtmoSoundMgrClient* ZslNative_CLevelEditorWrap_GetAtmoSoundMgr();
cln::CIdiObjMgrClient* ZslNative_CLevelEditorWrap_GetIdiObjMgr();
int32_t ZslNative_CLevelEditorWrap_GetNumIdiObjects();
ZEM::CObjClassMgrBase* ZslNative_CLevelEditorWrap_GetObjClassMgr();
YStr ZslNative_CLevelEditorWrap_GetSEPicPath();
CSeqTrackCtrl* ZslNative_CLevelEditorWrap_GetSeqTrackCtrl();
bool ZslNative_CLevelEditorWrap_GetShowInvisibleObjs();
CSystemStats* ZslNative_CLevelEditorWrap_GetSystemStats();
bool ZslNative_CLevelEditorWrap_GetTimePaused();
ZEM::CTriggerDescMgr* ZslNative_CLevelEditorWrap_GetTriggerDescMgr();
// The undo buffer of entries and steps. The terrain keeps a separate history of another type,
// returned by ZslNative_CScapeMgrLE_GetUndoBuffer.
cln::CUndoBuffer* ZslNative_CLevelEditorWrap_GetUndoBuffer();
void ZslNative_CLevelEditorWrap_IdiObj2GameObj();
bool ZslNative_CLevelEditorWrap_IsGrassEnabled();
void ZslNative_CLevelEditorWrap_Quit();
// The only wrap native with a CBindCall, the object through which a native can raise a VM error in
// the calling script.
void ZslNative_CLevelEditorWrap_SetFOWPlayerID(CBindCall& p_rxCall, int32_t p_iID);
void ZslNative_CLevelEditorWrap_SetGrassEnable(bool p_bEnable);
void ZslNative_CLevelEditorWrap_SetShowInvisibleObjs(bool p_bShowObjs);
// Three plain ints in the order hour, minute, second; the compiler can't notice if they are mixed
// up.
void ZslNative_CLevelEditorWrap_SetTime(int32_t p_iHour, int32_t p_iMinute, int32_t p_iSecond);
void ZslNative_CLevelEditorWrap_SetTimePaused(bool p_bPaused);
void ZslNative_CLevelEditorWrap_SetUnderwaterFogEnable(bool p_bEnable);

void ZslNative_CScapeMgrLE_ClearHighlightBlocks(cln::CScapeMgrLE* p_pxSelf);
// The colour comes as an untyped pointer, so nothing checks what it points to. The caller has to
// pass data in the layout the definition reads.
void ZslNative_CScapeMgrLE_DrawHeightBrush(cln::CScapeMgrLE* p_pxSelf, const Vec3& p_kvrPos,
                                           ZEM::CScapeHeightBrush* p_pxBrush, const void* p_pkColor);
void ZslNative_CScapeMgrLE_DrawMaterialBrush(cln::CScapeMgrLE* p_pxSelf, const Vec3& p_kvrPos,
                                             ZEM::CScapeMaterialBrush* p_pxBrush, int32_t p_iAlpha);
// The Fill natives write into a brush the caller supplies, hence the non-const reference; the Set
// natives further down take the brush as const.
void ZslNative_CScapeMgrLE_FillHeightBrush(cln::CScapeMgrLE* p_pxSelf, float p_fX, float p_fY,
                                           ZEM::CScapeHeightBrush& po_rxBrush);
void ZslNative_CScapeMgrLE_FillMaterialBrush(cln::CScapeMgrLE* p_pxSelf, float p_fX, float p_fY,
                                             ZEM::CScapeMaterialBrush& po_rxBrush);
// Takes the call object next to the material index, so that an index outside the range can be
// reported as a script error. SetMatNoise is built the same way.
void ZslNative_CScapeMgrLE_GetMatNoise(cln::CScapeMgrLE* p_pxSelf, CBindCall& p_rxCall, int32_t p_iMatIdx,
                                       cln::CMatNoise& po_rxNoise);
cln::CScapeMgrLE::CTerrainHistory* ZslNative_CScapeMgrLE_GetUndoBuffer(cln::CScapeMgrLE* p_pxSelf);
int32_t ZslNative_CScapeMgrLE_GetWaterMaxAlpha(cln::CScapeMgrLE* p_pxSelf);
int32_t ZslNative_CScapeMgrLE_GetWaterMinAlpha(cln::CScapeMgrLE* p_pxSelf);
// Colour first, rectangle second. Both are const void pointers, so swapping them gives no compile
// error.
void ZslNative_CScapeMgrLE_HighlightBlocks(cln::CScapeMgrLE* p_pxSelf, const void* p_pkColor, const void* p_pkRect);
void ZslNative_CScapeMgrLE_ImportHMap(cln::CScapeMgrLE* p_pxSelf, const YStr& p_ksrFile, float p_fScale);
void ZslNative_CScapeMgrLE_ResizeMap(cln::CScapeMgrLE* p_pxSelf, int32_t p_iLeft, int32_t p_iTop, int32_t p_iRight,
                                     int32_t p_iBottom);
// Has a mode in front of the position, which SetMaterialBrush lacks.
void ZslNative_CScapeMgrLE_SetHeightBrush(cln::CScapeMgrLE* p_pxSelf, uint32_t p_dwMode, float p_fX, float p_fY,
                                          const ZEM::CScapeHeightBrush& p_kxrBrush);
void ZslNative_CScapeMgrLE_SetMapName(cln::CScapeMgrLE* p_pxSelf, const YStr& p_ksrName);
void ZslNative_CScapeMgrLE_SetMatNoise(cln::CScapeMgrLE* p_pxSelf, CBindCall& p_rxCall, int32_t p_iMatIdx,
                                       const cln::CMatNoise& p_kxrNoise);
void ZslNative_CScapeMgrLE_SetMaterialBrush(cln::CScapeMgrLE* p_pxSelf, float p_fX, float p_fY,
                                            const ZEM::CScapeMaterialBrush& p_kxrBrush);
void ZslNative_CScapeMgrLE_SetTerrainSetting(cln::CScapeMgrLE* p_pxSelf, uint32_t p_dwTerrain);
void ZslNative_CScapeMgrLE_SetWaterMaxAlpha(cln::CScapeMgrLE* p_pxSelf, int32_t p_iAlpha);
void ZslNative_CScapeMgrLE_SetWaterMinAlpha(cln::CScapeMgrLE* p_pxSelf, int32_t p_iAlpha);
void ZslNative_CScapeMgrLE_UpdatePassability(cln::CScapeMgrLE* p_pxSelf, const void* p_pkRect);

// A noise object is made without arguments and then set value by value. Steps is an int, while the
// exponent and both stretches are floats.
cln::CMatNoise* ZslNative_CScapeMgrLE_CMatNoise_constructor(CClassInstance* p_pxSelf);
float ZslNative_CScapeMgrLE_CMatNoise_GetExponent(cln::CMatNoise* p_pxSelf);
int32_t ZslNative_CScapeMgrLE_CMatNoise_GetSteps(cln::CMatNoise* p_pxSelf);
float ZslNative_CScapeMgrLE_CMatNoise_GetStretchX(cln::CMatNoise* p_pxSelf);
float ZslNative_CScapeMgrLE_CMatNoise_GetStretchY(cln::CMatNoise* p_pxSelf);
void ZslNative_CScapeMgrLE_CMatNoise_SetExponent(cln::CMatNoise* p_pxSelf, float p_fExp);
void ZslNative_CScapeMgrLE_CMatNoise_SetSteps(cln::CMatNoise* p_pxSelf, int32_t p_iSteps);
void ZslNative_CScapeMgrLE_CMatNoise_SetStretchX(cln::CMatNoise* p_pxSelf, float p_fValue);
void ZslNative_CScapeMgrLE_CMatNoise_SetStretchY(cln::CMatNoise* p_pxSelf, float p_fValue);

// To scripts this class is CScapeMgrLE::CUndoBuffer, but the object behind it is the terrain's
// CTerrainHistory and has nothing in common with the type cln::CUndoBuffer above.
void ZslNative_CScapeMgrLE_CUndoBuffer_EndHistoryItem(cln::CScapeMgrLE::CTerrainHistory* p_pxSelf);
int32_t ZslNative_CScapeMgrLE_CUndoBuffer_NumEntries(cln::CScapeMgrLE::CTerrainHistory* p_pxSelf);
void ZslNative_CScapeMgrLE_CUndoBuffer_StartHistoryItem(cln::CScapeMgrLE::CTerrainHistory* p_pxSelf);
void ZslNative_CScapeMgrLE_CUndoBuffer_Undo(cln::CScapeMgrLE::CTerrainHistory* p_pxSelf);
// The overload with a count; the form above takes none.
void ZslNative_CScapeMgrLE_CUndoBuffer_Undo_2(cln::CScapeMgrLE::CTerrainHistory* p_pxSelf, int32_t p_iCount);

// Returns the interface type, while the object made is a class private to bndLevelEditor.cpp that
// remembers its script instance.
IEvtInterfaceLE* ZslNative_IEvtInterfaceLE_constructor(CClassInstance* p_pxSelf);
// Like the next native, it passes the call on to the interface object it is given, which must not
// be null.
void ZslNative_IEvtInterfaceLE_Evt_OnResetTriggerDescMgr(IEvtInterfaceLE* p_pxSelf);
void ZslNative_IEvtInterfaceLE_Evt_OnUndoBufferChanged(IEvtInterfaceLE* p_pxSelf);
