// The natives of the tribe view's layout: "CTribeViewLayoutMgr", its level
// records, slots and icons. Slots and icons are records inside the manager;
// a script's wrapper of one dies when the manager drops or moves it.
#include "bndClient.zslbind.h"

#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zsl/zslInstNativPtr.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslPtrMember.h"
#include "zsl/zslVMError.h"

// The toolkit's window class and the engine's GUID class, of other batches.
extern int32_t ZslGwid_CWindow;
// Wrappers aren't made from this id directly: ZslTypeOfGlobalId first turns it into the type of
// the process concerned.
extern int32_t ZslGwid_CGuid;

namespace {

using CLayout = cln::CTribeViewLayoutMgr;

constexpr const char* kpkTribeChannel = "Zem.Client.TribeView";

// The script's rectangle arrives as an untyped pointer, and the cast tests nothing. The caller
// must pass a live YRct and never null, and the reference is valid just as long as that value.
const YRct& TribeRect(const void* p_pkValue)
{
    return *static_cast<const YRct*>(p_pkValue);
}

// The same rule as for rectangles: the pointer must lead to a live YPnt.
const YPnt& TribePoint(const void* p_pkValue)
{
    return *static_cast<const YPnt*>(p_pkValue);
}

// A window as a member shows it: its own script object where it has one,
// else a borrowing wrapper that dies with the window.
CClassInstance* TribeWindowForScript(CZSLProcess* p_pxProcess, Weve::CWindow* p_pxWindow)
{
    if (p_pxWindow == nullptr) {
        return nullptr;
    }
    // A window that has a script object is shown through a reference to that object, so the script
    // meets the object it already knows and not a second wrapper.
    if (CClassInstance* pxScript = CZslScriptObjectOf<Weve::CWindow>::Of(p_pxWindow); pxScript != nullptr) {
        return CClassInstance::CreateReference(pxScript);
    }
    // Reached just for windows without a script object. The wrapper borrows the window, so
    // dropping the wrapper leaves the window alone.
    CClassInstance* pxNew =
        ZslNewBorrowingWrapper(p_pxProcess, ZslTypeOfGlobalId(p_pxProcess, ZslGwid_CWindow), p_pxWindow);
    // Making the wrapper can fail, so it is tested before its life is tied. Without the tie, a
    // script could keep a wrapper whose window is gone.
    if (pxNew != nullptr) {
        pxNew->TieDataLife(p_pxWindow->GetScriptLife());
    }
    return pxNew;
}

}  // namespace

// ---- the manager ----

CLayout* ZslNative_CTribeViewLayoutMgr_constructor(CClassInstance*)
{
    return new CLayout();
}

void ZslNative_CTribeViewLayoutMgr_BeginSetup(CLayout* p_pxSelf)
{
    p_pxSelf->BeginSetup();
}

// The comparison is a static function of the class, so the manager it is called on has no
// influence on the result.
bool ZslNative_CTribeViewLayoutMgr_CompareWindows(CLayout*, CBindCall&, Weve::CWindow* p_pxWindowA,
                                                  Weve::CWindow* p_pxWindowB)
{
    return CLayout::CompareWindows(p_pxWindowA, p_pxWindowB);
}

int32_t ZslNative_CTribeViewLayoutMgr_CycleIngameMode(CLayout* p_pxSelf, bool p_bBackward)
{
    return p_pxSelf->CycleIngameMode(p_bBackward);
}

void ZslNative_CTribeViewLayoutMgr_DumpLayoutToPic(CLayout* p_pxSelf, const YStr& p_ksrFilename)
{
    p_pxSelf->DumpLayoutToPic(p_ksrFilename);
}

void ZslNative_CTribeViewLayoutMgr_EndSetup(CLayout* p_pxSelf)
{
    p_pxSelf->EndSetup();
}

int32_t ZslNative_CTribeViewLayoutMgr_FindFreeSlot(CLayout* p_pxSelf, int32_t p_iLevel)
{
    return p_pxSelf->FindFreeSlot(p_iLevel);
}

int32_t ZslNative_CTribeViewLayoutMgr_GetCurrentMode(CLayout* p_pxSelf)
{
    return p_pxSelf->GetCurrentMode();
}

int32_t ZslNative_CTribeViewLayoutMgr_GetGlobalSlotOffset(CLayout* p_pxSelf, int32_t p_iLevel)
{
    return p_pxSelf->GetGlobalSlotOffset(p_iLevel);
}

// The manager answers an unknown level with null, and this native turns that into a warning and a
// VM error. The slot getters below raise nothing and simply hand their result on.
CLayout::CSingleLevelLayoutInfo*
ZslNative_CTribeViewLayoutMgr_GetSingleLevelLayoutInfo(CLayout* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIndex)
{
    CLayout::CSingleLevelLayoutInfo* pxLevel = p_pxSelf->GetSingleLevelLayoutInfo(p_iIndex);
    if (pxLevel == nullptr) {
        ZEM::LogPrint(kpkTribeChannel, kiLogWarn, "GetSingleLevelLayoutInfo: no level %d", p_iIndex);
        // The function runs on after Raise and returns the null pointer, so the error is what
        // tells the script that the level was wrong.
        p_rxCall.Raise(kiVMErrArrayBounds);
    }
    return pxLevel;
}

// Finds a slot by level, row and column. All three are int32_t, so a wrong order would still
// compile.
CLayout::CSlotInfo* ZslNative_CTribeViewLayoutMgr_GetSlotInfo(CLayout* p_pxSelf, int32_t p_iLevel, int32_t p_iRow,
                                                              int32_t p_iCol)
{
    return p_pxSelf->GetSlotInfo(p_iLevel, p_iRow, p_iCol);
}

// Finds a slot by one index over the whole layout, not by its place within a level.
CLayout::CSlotInfo* ZslNative_CTribeViewLayoutMgr_GetSlotInfo_2(CLayout* p_pxSelf, int32_t p_iGlobalIndex)
{
    return p_pxSelf->GetSlotInfo(p_iGlobalIndex);
}

int32_t ZslNative_CTribeViewLayoutMgr_NumFreeSlots(CLayout* p_pxSelf, int32_t p_iLevel)
{
    return p_pxSelf->NumFreeSlots(p_iLevel);
}

void ZslNative_CTribeViewLayoutMgr_RecalcLayout(CLayout* p_pxSelf)
{
    p_pxSelf->RecalcLayout();
}

bool ZslNative_CTribeViewLayoutMgr_RemoveWindow(CLayout* p_pxSelf, CBindCall&, Weve::CWindow* p_pxWindow)
{
    return p_pxSelf->RemoveWindow(p_pxWindow);
}

void ZslNative_CTribeViewLayoutMgr_SetModeCollapse(CLayout* p_pxSelf)
{
    p_pxSelf->SetModeCollapse();
}

void ZslNative_CTribeViewLayoutMgr_SetModeFull(CLayout* p_pxSelf)
{
    p_pxSelf->SetModeFull();
}

void ZslNative_CTribeViewLayoutMgr_SetModePointBuy(CLayout* p_pxSelf)
{
    p_pxSelf->SetModePointBuy();
}

void ZslNative_CTribeViewLayoutMgr_SetModeSmall(CLayout* p_pxSelf)
{
    p_pxSelf->SetModeSmall();
}

void ZslNative_CTribeViewLayoutMgr_SkipToTargetFrames(CLayout* p_pxSelf)
{
    p_pxSelf->SkipToTargetFrames();
}

int32_t ZslNative_CTribeViewLayoutMgr_SlotCount(CLayout* p_pxSelf, int32_t p_iLevel)
{
    return p_pxSelf->SlotCount(p_iLevel);
}

int32_t ZslNative_CTribeViewLayoutMgr_SlotHitTest(CLayout* p_pxSelf, const void* p_kxrPos)
{
    // The point is read through TribePoint, so the script's argument must be a real point and not
    // null.
    return p_pxSelf->SlotHitTest(TribePoint(p_kxrPos));
}

// Each SlotIndex2 native returns one part of the place, so a script that wants level, row and
// column makes three calls with the same index.
int32_t ZslNative_CTribeViewLayoutMgr_SlotIndex2Col(CLayout* p_pxSelf, int32_t p_iSlotIndex)
{
    return p_pxSelf->SlotIndex2Col(p_iSlotIndex);
}

int32_t ZslNative_CTribeViewLayoutMgr_SlotIndex2Level(CLayout* p_pxSelf, int32_t p_iSlotIndex)
{
    return p_pxSelf->SlotIndex2Level(p_iSlotIndex);
}

int32_t ZslNative_CTribeViewLayoutMgr_SlotIndex2Row(CLayout* p_pxSelf, int32_t p_iSlotIndex)
{
    return p_pxSelf->SlotIndex2Row(p_iSlotIndex);
}

int32_t ZslNative_CTribeViewLayoutMgr_SlotRectTestCount(CLayout* p_pxSelf, const void* p_kxrRct)
{
    return p_pxSelf->SlotRectTestCount(TribeRect(p_kxrRct));
}

// The rectangle is given again with each call, as nothing is kept here between the count and this
// query. Pass the same rectangle to both, or the index may not fit the count.
int32_t ZslNative_CTribeViewLayoutMgr_SlotRectTestGetSlot(CLayout* p_pxSelf, const void* p_kxrRct, int32_t p_iIndex)
{
    return p_pxSelf->SlotRectTestGetSlot(TribeRect(p_kxrRct), p_iIndex);
}

int32_t ZslNative_CTribeViewLayoutMgr_SlotSubHitTest(CLayout* p_pxSelf, const void* p_kxrPos, int32_t* po_irSlotL,
                                                     int32_t* po_irSlotR)
{
    // Both sides start at -1, so a side the manager doesn't set reaches the script as -1 and not
    // as an undefined number.
    int32_t iLeft = -1;
    int32_t iRight = -1;
    // This call fills iLeft and iRight, so it has to come before the copies below.
    const int32_t iSlot = p_pxSelf->SlotSubHitTest(TribePoint(p_kxrPos), iLeft, iRight);
    // Either output may be null when the script doesn't want it; the slot is returned regardless.
    if (po_irSlotL != nullptr) {
        *po_irSlotL = iLeft;
    }
    if (po_irSlotR != nullptr) {
        *po_irSlotR = iRight;
    }
    return iSlot;
}

void ZslNative_CTribeViewLayoutMgr_SwapSlots(CLayout* p_pxSelf, int32_t p_iSlotA, int32_t p_iSlotB, bool p_bImmediate)
{
    p_pxSelf->SwapSlots(p_iSlotA, p_iSlotB, p_bImmediate);
}

void ZslNative_CTribeViewLayoutMgr_Test(CLayout* p_pxSelf)
{
    p_pxSelf->Test();
}

bool ZslNative_CTribeViewLayoutMgr_Tick(CLayout* p_pxSelf)
{
    return p_pxSelf->Tick();
}

int32_t ZslNative_CTribeViewLayoutMgr_TotalSlotCount(CLayout* p_pxSelf)
{
    return p_pxSelf->TotalSlotCount();
}

// ---- level records and icons ----

CLayout::CSingleLevelLayoutInfo* ZslNative_CTribeViewLayoutMgr_CSingleLevelLayoutInfo_constructor(CClassInstance*)
{
    // Makes a new level record apart from any manager, while GetSingleLevelLayoutInfo returns one
    // that the manager supplies.
    return new CLayout::CSingleLevelLayoutInfo();
}

// The call's result follows the window rule.
Weve::CWindow* ZslNative_CTribeViewLayoutMgr_CIconInfo_GetWindow(CLayout::CIconInfo* p_pxSelf, CBindCall&)
{
    return p_pxSelf->GetWindow();
}

// Takes no icon, because the setting belongs to the class and not to a single icon.
void ZslNative_CTribeViewLayoutMgr_CIconInfo_SetDbgAssert(bool p_bA)
{
    CLayout::CIconInfo::SetDbgAssert(p_bA);
}

// An invalidated window has failed the call before it gets here.
void ZslNative_CTribeViewLayoutMgr_CIconInfo_SetWindow(CLayout::CIconInfo* p_pxSelf, CBindCall&,
                                                       Weve::CWindow* p_pxWindow)
{
    p_pxSelf->SetWindow(p_pxWindow);
}

// ---- slots ----

CClassInstance* ZslMemberHolder_CTribeViewLayoutMgr_CSlotInfo(CZSLProcess* p_pxProcess, CLayout::CSlotInfo* p_pxSelf,
                                                              int32_t p_iIndex)
{
    // Without a slot there are no fields to point into, so this must come before the first member
    // address is taken.
    if (p_pxSelf == nullptr) {
        return nullptr;
    }
    // The index alone chooses the field, so renumbering the cases would make scripts read another
    // member under the same name. A new member needs an index of its own.
    switch (p_iIndex) {
    case 0:
        // The holder points at the field inside the slot and doesn't copy it, so it can be used
        // just as long as the slot stays where it is.
        return CInstNativPtr::NewBorrowed(p_pxProcess, &p_pxSelf->m_bBlocked, 2);
    case 1:
        return CInstNativPtr::NewBorrowed(p_pxProcess, &p_pxSelf->m_bBlockedPerm, 2);
    case 2:
        return CInstNativPtr::NewBorrowed(p_pxProcess, &p_pxSelf->m_bUsed, 2);
    case 3:
        // The last argument differs from the three cases above, so don't copy a line between the
        // two groups unchanged.
        return CInstNativPtr::NewBorrowed(p_pxProcess, &p_pxSelf->m_iCurState, 1);
    case 4:
        // The slot names its window by handle: the member shows the window
        // there is now.
        if (Weve::CWindow* pxWindow = p_pxSelf->GetWindow(); pxWindow != nullptr) {
            return TribeWindowForScript(p_pxProcess, pxWindow);
        }
        // An empty slot gives a wrapper of the window type around null, not a null result, so the
        // member still has an object of its type.
        return ZslNewBorrowingWrapper(p_pxProcess, ZslTypeOfGlobalId(p_pxProcess, ZslGwid_CWindow), nullptr);
    case 5:
        // The string holder gets the address of the slot's name, so it works on the slot's own
        // field. The two rectangle members are handed over in the same way.
        return new CInstString(p_pxProcess, &p_pxSelf->m_sName);
    case 6:
        return new CInstRect(p_pxProcess, &p_pxSelf->m_xCurFrameRct);
    case 7:
        // The main icon is part of the slot, so its wrapper merely borrows it and must never free
        // it.
        return ZslNewBorrowingWrapper(
            p_pxProcess, ZslTypeOfGlobalId(p_pxProcess, ZslGwid_CTribeViewLayoutMgr_CIconInfo), &p_pxSelf->m_xMain);
    case 8:
        return ZslNewBorrowingWrapper(p_pxProcess, ZslTypeOfGlobalId(p_pxProcess, ZslGwid_CGuid),
                                      &p_pxSelf->m_xObjGuid);
    case 9:
        return new CInstRect(p_pxProcess, &p_pxSelf->m_xTargetFrameRct);
    default:
        // An unknown index gives null, just as a null slot does, so the caller can't tell the two
        // apart by the result.
        return nullptr;
    }
}

// p_bLeft chooses the side and the name identifies the icon; FindXtra takes the same pair to look
// one up.
int32_t ZslNative_CTribeViewLayoutMgr_CSlotInfo_AddXtra(CLayout::CSlotInfo* p_pxSelf, bool p_bLeft,
                                                        const YStr& p_ksrName)
{
    return p_pxSelf->AddXtra(p_bLeft, p_ksrName);
}

int32_t ZslNative_CTribeViewLayoutMgr_CSlotInfo_DecAlertCounter(CLayout::CSlotInfo* p_pxSelf)
{
    return p_pxSelf->DecAlertCounter();
}

// Left and right have a native each here, while the other extra-icon natives choose the side with
// p_bLeft.
int32_t ZslNative_CTribeViewLayoutMgr_CSlotInfo_FindFreeXtraSlotL(CLayout::CSlotInfo* p_pxSelf)
{
    return p_pxSelf->FindFreeXtraSlotL();
}

int32_t ZslNative_CTribeViewLayoutMgr_CSlotInfo_FindFreeXtraSlotR(CLayout::CSlotInfo* p_pxSelf)
{
    return p_pxSelf->FindFreeXtraSlotR();
}

int32_t ZslNative_CTribeViewLayoutMgr_CSlotInfo_FindXtra(CLayout::CSlotInfo* p_pxSelf, bool p_bLeft,
                                                         const YStr& p_ksrName)
{
    return p_pxSelf->FindXtra(p_bLeft, p_ksrName);
}

int32_t ZslNative_CTribeViewLayoutMgr_CSlotInfo_GetAlertCounter(CLayout::CSlotInfo* p_pxSelf)
{
    return p_pxSelf->GetAlertCounter();
}

// The call's result follows the window rule.
Weve::CWindow* ZslNative_CTribeViewLayoutMgr_CSlotInfo_GetWindow(CLayout::CSlotInfo* p_pxSelf, CBindCall&)
{
    return p_pxSelf->GetWindow();
}

// An index has meaning just together with its side, so pass the same p_bLeft that was used to find
// or count the icon. The result is a record of the slot, not a copy.
CLayout::CIconInfo* ZslNative_CTribeViewLayoutMgr_CSlotInfo_GetXtra(CLayout::CSlotInfo* p_pxSelf, bool p_bLeft,
                                                                    int32_t p_iIndex)
{
    return p_pxSelf->GetXtra(p_bLeft, p_iIndex);
}

int32_t ZslNative_CTribeViewLayoutMgr_CSlotInfo_NumXtra(CLayout::CSlotInfo* p_pxSelf, bool p_bLeft)
{
    return p_pxSelf->NumXtra(p_bLeft);
}

// Nothing is returned, so the script isn't told whether other indexes it holds for that side still
// fit; look them up again.
void ZslNative_CTribeViewLayoutMgr_CSlotInfo_RemXtra(CLayout::CSlotInfo* p_pxSelf, bool p_bLeft, int32_t p_iIndex)
{
    p_pxSelf->RemXtra(p_bLeft, p_iIndex);
}

// The new value isn't limited here, so a negative number reaches the slot as it is.
void ZslNative_CTribeViewLayoutMgr_CSlotInfo_SetAlertCounter(CLayout::CSlotInfo* p_pxSelf, int32_t p_iNewVal)
{
    p_pxSelf->SetAlertCounter(p_iNewVal);
}

// An invalidated window has failed the call before it gets here.
void ZslNative_CTribeViewLayoutMgr_CSlotInfo_SetWindow(CLayout::CSlotInfo* p_pxSelf, CBindCall&,
                                                       Weve::CWindow* p_pxWindow)
{
    // The slot is given the window pointer here but names its window by handle, which is why the
    // window member above asks for it again at each read.
    p_pxSelf->SetWindow(p_pxWindow);
}
