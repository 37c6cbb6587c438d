// Natives of the player slot id, the point-buy result, the level
// information and its player slots. Point-buy indices outside their list
// raise VM error 6 and leave the outputs; file names go through the
// script paths (refused: false and one line); a database whose object is
// gone raises VM error 4 and is skipped.
#include "bndShared.zslbind.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslPropDBLife.h"
#include "zsl/zslScriptPath.h"
#include "zsl/zslVMError.h"

namespace {

// The channel under which BndLevelFile logs the names it refuses.
constexpr const char* kpkLevelBindChannel = "Zem.Client.LevelInfo";
// The last slot id scripts are told of; valid ids run further (to 15).
constexpr int32_t kiBndLastSlotID = 7;

// The bounds test shared by the point-buy natives that take a list index. With three entries, 0 to
// 2 pass, while -1 and 3 raise the error. An empty list refuses every index.
bool BndPointBuyIndexOk(CBindCall& p_rxCall, int32_t p_iIndex, int32_t p_iCount)
{
    if (p_iIndex < 0 || p_iIndex >= p_iCount) {
        // Raise comes back to this code, so the false result is what keeps the caller from going
        // on; each caller has to test it.
        p_rxCall.Raise(kiVMErrArrayBounds);
        return false;
    }
    return true;
}

// Turns a script's file name into the path to open. Callers must open po_rsPath, not the name they
// were given, and p_bWrite has to match what they do with the file.
bool BndLevelFile(const YStr& p_krsName, bool p_bWrite, YStr& po_rsPath)
{
    if (CZslScriptPaths::ResolveFile(p_krsName.c_str(), p_bWrite, po_rsPath)) {
        return true;
    }
    // Logs the name as the script gave it, since a refused name has no resolved path to show.
    YLogHook::Log(kpkLevelBindChannel, kiLogWarn, "CLevelInfo: file name refused: %s", p_krsName.c_str());
    return false;
}

}  // namespace

// CPlayerSlotID
ZEM::CPlayerSlotID* ZslNative_CPlayerSlotID_constructor(CClassInstance*)
{
    return new ZEM::CPlayerSlotID();
}
ZEM::CPlayerSlotID* ZslNative_CPlayerSlotID_op_Assign(ZEM::CPlayerSlotID* p_pxSelf,
                                                      const ZEM::CPlayerSlotID& p_kxrOther)
{
    *p_pxSelf = p_kxrOther;
    // Returning the left-hand object lets the result of an assignment be used in a larger
    // expression.
    return p_pxSelf;
}
ZEM::CPlayerSlotID* ZslNative_CPlayerSlotID_constructor_2(CClassInstance*, const ZEM::CPlayerSlotID& p_kxrOther)
{
    // Makes a second native object, so changing the new id leaves the one it was made from as it
    // was.
    return new ZEM::CPlayerSlotID(p_kxrOther);
}
void ZslNative_CPlayerSlotID_Dump(ZEM::CPlayerSlotID* p_pxSelf)
{
    p_pxSelf->Dump();
}
ZEM::CPlayerSlotID ZslNative_CPlayerSlotID_First()
{
    return ZEM::CPlayerSlotID::First();
}
ZEM::CPlayerSlotID* ZslNative_CPlayerSlotID_Incr(ZEM::CPlayerSlotID* p_pxSelf)
{
    // Advances the script's own object and returns that same object, not a copy with the old
    // value. Last() is not checked here, so a loop over the slots has to make that comparison
    // itself.
    p_pxSelf->Incr();
    return p_pxSelf;
}
ZEM::CPlayerSlotID ZslNative_CPlayerSlotID_Invalid()
{
    return ZEM::CPlayerSlotID::Invalid();
}
bool ZslNative_CPlayerSlotID_IsValid(ZEM::CPlayerSlotID* p_pxSelf)
{
    return p_pxSelf->IsValid();
}
ZEM::CPlayerSlotID ZslNative_CPlayerSlotID_Last()
{
    // The last slot is included: a loop that starts at First() needs <= Last(), because < would
    // leave out slot 7. A loop that runs until IsValid() fails goes on past 7, as higher ids are
    // valid too.
    return ZEM::CPlayerSlotID(kiBndLastSlotID);
}
void ZslNative_CPlayerSlotID_SetInvalid(ZEM::CPlayerSlotID* p_pxSelf)
{
    p_pxSelf->SetInvalid();
}
bool ZslNative_CPlayerSlotID_op_NotEqual(ZEM::CPlayerSlotID* p_pxSelf, const ZEM::CPlayerSlotID& p_kxrOther)
{
    // The six comparisons are bound one by one to the operators of CPlayerSlotID and none is
    // derived from another, so a change to the order of ids has to be made in all of the class's
    // operators.
    return *p_pxSelf != p_kxrOther;
}
bool ZslNative_CPlayerSlotID_op_Less(ZEM::CPlayerSlotID* p_pxSelf, const ZEM::CPlayerSlotID& p_kxrOther)
{
    return *p_pxSelf < p_kxrOther;
}
bool ZslNative_CPlayerSlotID_op_LessEqual(ZEM::CPlayerSlotID* p_pxSelf, const ZEM::CPlayerSlotID& p_kxrOther)
{
    return *p_pxSelf <= p_kxrOther;
}
bool ZslNative_CPlayerSlotID_op_Equal(ZEM::CPlayerSlotID* p_pxSelf, const ZEM::CPlayerSlotID& p_kxrOther)
{
    return *p_pxSelf == p_kxrOther;
}
bool ZslNative_CPlayerSlotID_op_Greater(ZEM::CPlayerSlotID* p_pxSelf, const ZEM::CPlayerSlotID& p_kxrOther)
{
    return *p_pxSelf > p_kxrOther;
}
bool ZslNative_CPlayerSlotID_op_GreaterEqual(ZEM::CPlayerSlotID* p_pxSelf, const ZEM::CPlayerSlotID& p_kxrOther)
{
    return *p_pxSelf >= p_kxrOther;
}

// CPointBuyResult
ZEM::CPointBuyResult* ZslNative_CPointBuyResult_constructor(CClassInstance*)
{
    return new ZEM::CPointBuyResult();
}
void ZslNative_CPointBuyResult_AddChar(ZEM::CPointBuyResult* p_pxSelf, const YStr& p_ksrClass, int32_t p_iSlotID,
                                       int32_t p_iFixedLevel)
{
    p_pxSelf->AddChar(p_ksrClass, p_iSlotID, p_iFixedLevel);
}
void ZslNative_CPointBuyResult_AddChar_2(ZEM::CPointBuyResult* p_pxSelf, const YStr& p_ksrClass, int32_t p_iSlotID)
{
    // The short form stands for a fixed level of 0: adding a class with slot id 2 here equals
    // calling the long form with 2 and 0.
    p_pxSelf->AddChar(p_ksrClass, p_iSlotID, 0);
}
void ZslNative_CPointBuyResult_AddResource(ZEM::CPointBuyResult* p_pxSelf, const YStr& p_ksrType, int32_t p_iValue)
{
    p_pxSelf->AddResource(p_ksrType, p_iValue);
}
void ZslNative_CPointBuyResult_ChangeChar(ZEM::CPointBuyResult* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIndex,
                                          const YStr& p_sClass, int32_t p_iSlotID)
{
    // p_iIndex is a position in the list of characters, whereas p_iSlotID is data for the entry
    // and is not checked. The count is read on each call, so an index kept from before a removal
    // may now be refused.
    if (BndPointBuyIndexOk(p_rxCall, p_iIndex, p_pxSelf->NumChars())) {
        p_pxSelf->ChangeChar(p_iIndex, p_sClass, p_iSlotID);
    }
}
void ZslNative_CPointBuyResult_ChangeResource(ZEM::CPointBuyResult* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIndex,
                                              int32_t p_iDeltaValue)
{
    // Checked against the resource count, which is separate from the character count: with two
    // characters and five resources, index 4 is fine here but raises the error in ChangeChar.
    if (BndPointBuyIndexOk(p_rxCall, p_iIndex, p_pxSelf->NumResources())) {
        p_pxSelf->ChangeResource(p_iIndex, p_iDeltaValue);
    }
}
void ZslNative_CPointBuyResult_Clear(ZEM::CPointBuyResult* p_pxSelf)
{
    p_pxSelf->Clear();
}
void ZslNative_CPointBuyResult_Dump(ZEM::CPointBuyResult* p_pxSelf)
{
    p_pxSelf->Dump();
}
void ZslNative_CPointBuyResult_GetChar(ZEM::CPointBuyResult* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIndex,
                                       YStr* po_srClass, int32_t* po_irSlotID, int32_t* po_irFixedLevel)
{
    // The values are collected in locals first, so a failed read cannot leave the script with some
    // outputs changed and others not.
    YStr sClass;
    int32_t iSlot = 0;
    int32_t iLevel = 0;
    // The order matters: GetChar runs only once the index has passed. If GetChar itself then
    // fails, the native returns without raising a VM error, and the outputs stay as they were.
    if (!BndPointBuyIndexOk(p_rxCall, p_iIndex, p_pxSelf->NumChars()) ||
        !p_pxSelf->GetChar(p_iIndex, sClass, iSlot, iLevel)) {
        return;
    }
    // Each output pointer may be null on its own, so a caller that wants just the class name still
    // gets it when the other two are missing.
    if (po_srClass != nullptr) {
        *po_srClass = sClass;
    }
    if (po_irSlotID != nullptr) {
        *po_irSlotID = iSlot;
    }
    if (po_irFixedLevel != nullptr) {
        *po_irFixedLevel = iLevel;
    }
}
void ZslNative_CPointBuyResult_GetResource(ZEM::CPointBuyResult* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIndex,
                                           YStr* po_srType, int32_t* po_irValue)
{
    YStr sType;
    int32_t iValue = 0;
    // The same two-stage test as in GetChar: a bad index raises the error, a failed read does not.
    if (!BndPointBuyIndexOk(p_rxCall, p_iIndex, p_pxSelf->NumResources()) ||
        !p_pxSelf->GetResource(p_iIndex, sType, iValue)) {
        return;
    }
    if (po_srType != nullptr) {
        *po_srType = sType;
    }
    if (po_irValue != nullptr) {
        *po_irValue = iValue;
    }
}
int32_t ZslNative_CPointBuyResult_NumChars(ZEM::CPointBuyResult* p_pxSelf)
{
    return p_pxSelf->NumChars();
}
int32_t ZslNative_CPointBuyResult_NumResources(ZEM::CPointBuyResult* p_pxSelf)
{
    return p_pxSelf->NumResources();
}
void ZslNative_CPointBuyResult_RemoveChar(ZEM::CPointBuyResult* p_pxSelf, int32_t p_iSlotID)
{
    // Takes a slot id, not a list position, so there is no range to test and no VM error to raise.
    // Passing an index from GetChar would name the wrong thing.
    p_pxSelf->RemoveChar(p_iSlotID);
}

// CLevelInfo
ZEM::CLevelInfo* ZslNative_CLevelInfo_constructor(CClassInstance*)
{
    return new ZEM::CLevelInfo();
}
ZEM::CLevelInfo* ZslNative_CLevelInfo_op_Assign(ZEM::CLevelInfo* p_pxSelf, const ZEM::CLevelInfo& p_kxrOther)
{
    *p_pxSelf = p_kxrOther;
    return p_pxSelf;
}
// A database whose object has gone raised error 4 before these run; a null
// one does nothing.
void ZslNative_CLevelInfo_ConvertPropDBToString(CBindCall&, CZslPropDB* p_pxDB, YStr* po_srText)
{
    YStr sText;
    // The null tests come first because DB() is called on the pointer. The script's string is
    // written only after a successful conversion, so a failure leaves its old text in place.
    if (p_pxDB != nullptr && po_srText != nullptr && ZEM::CLevelInfo::ConvertPropDBToString(p_pxDB->DB(), sText)) {
        *po_srText = sText;
    }
}
void ZslNative_CLevelInfo_ConvertStringToPropDB(CBindCall&, const YStr& p_ksrText, CZslPropDB* po_pxDB)
{
    // Tested before parsing, so a call without a target does no work.
    if (po_pxDB == nullptr) {
        return;
    }
    // Parsed apart, so that the node wrappers scripts hold end with the
    // nodes the new tree replaces.
    CPropDB xParsed;
    ZEM::CLevelInfo::ConvertStringToPropDB(p_ksrText, xParsed);
    // The parsed tree takes the place of the old one and is not merged with it. xParsed ends with
    // this function, so the script's database must not keep pointers into it.
    po_pxDB->ReplaceTree(xParsed);
}
CZslPropDB* ZslNative_CLevelInfo_GetGenericData(ZEM::CLevelInfo* p_pxSelf, CBindCall& p_rxCall)
{
    // The result is an object held by the level information, not a new one. Tying it to that
    // object's life makes the script's wrapper report an error, instead of reaching freed memory,
    // once the level information is gone.
    p_rxCall.TieResult(p_pxSelf->GetScriptLife());
    return &p_pxSelf->GetScriptGenericData();
}
void ZslNative_CLevelInfo_DumpPlayerSlots(ZEM::CLevelInfo* p_pxSelf)
{
    p_pxSelf->DumpPlayerSlots();
}
ZEM::CGameAttribs* ZslNative_CLevelInfo_GetAttribs(ZEM::CLevelInfo* p_pxSelf)
{
    return &p_pxSelf->GetAttribs();
}
uint32_t ZslNative_CLevelInfo_GetHumanPlayerMask(ZEM::CLevelInfo* p_pxSelf)
{
    // The cast gives scripts an unsigned 32-bit mask, so the top bit reads as an ordinary bit and
    // not as a sign.
    return static_cast<uint32_t>(p_pxSelf->GetHumanPlayerMask());
}
YStr ZslNative_CLevelInfo_GetLevelCheckSumme(ZEM::CLevelInfo* p_pxSelf)
{
    return p_pxSelf->GetLevelCheckSumme();
}
YStr ZslNative_CLevelInfo_GetLevelSetting(ZEM::CLevelInfo* p_pxSelf)
{
    return p_pxSelf->GetLevelSetting();
}
bool ZslNative_CLevelInfo_GetLockDiplomacy(ZEM::CLevelInfo* p_pxSelf)
{
    return p_pxSelf->GetLockDiplomacy();
}
void ZslNative_CLevelInfo_GetMapSize(ZEM::CLevelInfo* p_pxSelf, int32_t* po_irW, int32_t* po_irH)
{
    // GetMapSize needs two real variables, while the script may pass only one. The locals allow it
    // to fetch just the width or just the height.
    int32_t iW = 0;
    int32_t iH = 0;
    p_pxSelf->GetMapSize(iW, iH);
    if (po_irW != nullptr) {
        *po_irW = iW;
    }
    if (po_irH != nullptr) {
        *po_irH = iH;
    }
}
int32_t ZslNative_CLevelInfo_GetMaxPlayers(ZEM::CLevelInfo* p_pxSelf)
{
    return p_pxSelf->GetMaxPlayers();
}
int32_t ZslNative_CLevelInfo_GetNumHumanPlayers(ZEM::CLevelInfo* p_pxSelf)
{
    return p_pxSelf->GetNumHumanPlayers();
}
int32_t ZslNative_CLevelInfo_GetNumPlayers(ZEM::CLevelInfo* p_pxSelf)
{
    return p_pxSelf->GetNumPlayers();
}
ZEM::CPlayerSlot* ZslNative_CLevelInfo_GetOwnerPlayerSlot(ZEM::CLevelInfo* p_pxSelf, int32_t p_iOwner)
{
    // Searches by owner number, whereas GetPlayerSlot takes a slot id; the two keys are not
    // interchangeable. The wrapper's life comes from the CPlayerSlot specialisation of
    // CZslNativeLife, so no TieResult is needed here.
    return p_pxSelf->GetOwnerPlayerSlot(p_iOwner);
}
int32_t ZslNative_CLevelInfo_GetOwnerTeam(ZEM::CLevelInfo* p_pxSelf, int32_t p_iOwner)
{
    return p_pxSelf->GetOwnerTeam(p_iOwner);
}
ZEM::CPlayerSlot* ZslNative_CLevelInfo_GetPlayerSlot(ZEM::CLevelInfo* p_pxSelf, const ZEM::CPlayerSlotID& p_xSlotID)
{
    return p_pxSelf->GetPlayerSlot(p_xSlotID);
}
void ZslNative_CLevelInfo_InitColorMap(ZEM::CLevelInfo* p_pxSelf)
{
    p_pxSelf->InitColorMap();
}
void ZslNative_CLevelInfo_InitDefaultValues(ZEM::CLevelInfo* p_pxSelf, bool p_bSetHumanInvalid)
{
    p_pxSelf->InitDefaultValues(p_bSetHumanInvalid);
}
bool ZslNative_CLevelInfo_IsMultiplayer(ZEM::CLevelInfo* p_pxSelf)
{
    return p_pxSelf->IsMultiplayer();
}
bool ZslNative_CLevelInfo_IsSaveGame(ZEM::CLevelInfo* p_pxSelf)
{
    return p_pxSelf->IsSaveGame();
}
bool ZslNative_CLevelInfo_IsTutorial(ZEM::CLevelInfo* p_pxSelf)
{
    return p_pxSelf->IsTutorial();
}
bool ZslNative_CLevelInfo_LoadPicFromFile(ZEM::CLevelInfo* p_pxSelf, const YStr& p_ksrFilename)
{
    YStr sPath;
    // The && keeps the load from running without a resolved path. A false result covers both a
    // refused name and a failed load; only the refusal is logged here.
    return BndLevelFile(p_ksrFilename, false, sPath) && p_pxSelf->LoadPicFromFile(sPath);
}
bool ZslNative_CLevelInfo_LoadUnified(ZEM::CLevelInfo* p_pxSelf, const YStr& p_ksrFile)
{
    YStr sPath;
    // Resolved for reading, like the picture above, so a refused name never reaches LoadUnified.
    return BndLevelFile(p_ksrFile, false, sPath) && p_pxSelf->LoadUnified(sPath);
}
void ZslNative_CLevelInfo_NotifyVarsChange(ZEM::CLevelInfo* p_pxSelf)
{
    p_pxSelf->NotifyVarsChange();
}
void ZslNative_CLevelInfo_Reset(ZEM::CLevelInfo* p_pxSelf)
{
    p_pxSelf->Reset();
}
bool ZslNative_CLevelInfo_SavePicToFile(ZEM::CLevelInfo* p_pxSelf, const YStr& p_ksrFilename)
{
    YStr sPath;
    // The one level file native that resolves its name for writing. With false here, the name
    // would be judged as one to read, although the file is about to be written.
    return BndLevelFile(p_ksrFilename, true, sPath) && p_pxSelf->SavePicToFile(sPath);
}
void ZslNative_CLevelInfo_SetLockDiplomacy(ZEM::CLevelInfo* p_pxSelf, bool p_bLockDiplomacy)
{
    p_pxSelf->SetLockDiplomacy(p_bLockDiplomacy);
}
void ZslNative_CLevelInfo_SetNumPlayers(ZEM::CLevelInfo* p_pxSelf, int32_t p_iNumPlayers)
{
    p_pxSelf->SetNumPlayers(p_iNumPlayers);
}
void ZslNative_CLevelInfo_SetPointBuyResult(ZEM::CLevelInfo* p_pxSelf, int32_t p_iOwner, const YStr& p_ksrTribe,
                                            const ZEM::CPointBuyResult& p_kxrPointBuyResult)
{
    // The point-buy result comes in by const reference, so the script's own object is not altered
    // through it.
    p_pxSelf->SetPointBuyResult(p_iOwner, p_ksrTribe, p_kxrPointBuyResult);
}
