// The natives of the pyramid and its frame: rows and slots outside the
// layout give null, an empty rectangle or 0, never a read outside.
#include "bndClient.zslbind.h"
#include "bndGameWindowNatives.h"

#include "wefa/wefaZslWindow.h"

#include <algorithm>

using cln::CCard;
using cln::CPyramid;
using cln::CPyramidFrame;

namespace {

// The pointer has to be the address of a YPnt, since the cast cannot check it. The reference
// returned aliases the caller's value and copies nothing, so it must be used while that value
// lives, as the hit tests below do within one call.
const YPnt& PyramidBindPnt(const void* p_pkValue)
{
    return *static_cast<const YPnt*>(p_pkValue);
}

// Writes the found value into the script's variable when it passed one.
void PyramidOut(int32_t* po_piTarget, int32_t p_iValue)
{
    if (po_piTarget != nullptr) {
        *po_piTarget = p_iValue;
    }
}

}  // namespace

// The index goes on unchanged to the card stack's lookup, so a member index for a pyramid must
// follow the numbering used there.
CClassInstance* ZslMemberHolder_CPyramid(CZSLProcess* p_pxProcess, CPyramid* p_pxSelf, int32_t p_iIndex)
{
    return ZslMemberHolder_CCardStack(p_pxProcess, p_pxSelf, p_iIndex);
}

// A frame resolves its members through the plain window's lookup, not the card stack's, so its
// indexes follow the window's numbering.
CClassInstance* ZslMemberHolder_CPyramidFrame(CZSLProcess* p_pxProcess, CPyramidFrame* p_pxSelf, int32_t p_iIndex)
{
    return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex);
}

// clang-format off
CPyramid* ZslNative_CPyramid_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CPyramid>(p_pxSelf); }
void ZslNative_CPyramid_RemoveCard(CPyramid* p_pxSelf, CCard* p_pxCard) { p_pxSelf->RemoveCard(p_pxCard); }
void ZslNative_CPyramid_ArrangeBasket(CPyramid* p_pxSelf, int32_t p_iBasket) { p_pxSelf->ArrangeBasket(p_iBasket); }
void ZslNative_CPyramid_ArrangeRow(CPyramid* p_pxSelf, int32_t p_iRow) { p_pxSelf->ArrangeRow(p_iRow); }
void ZslNative_CPyramid_AutoDistributeBaskets(CPyramid* p_pxSelf) { p_pxSelf->AutoDistributeBaskets(); }
void ZslNative_CPyramid_BeginLayoutDefinition(CPyramid* p_pxSelf, const Weve::CBitmapPtr& p_pxBackground, int32_t p_iTopLine, int32_t p_iBottomLine, int32_t p_iCenterCol)
{
    // The layout receives the result of CopyScriptBitmap rather than the script's own bitmap
    // pointer. The three line and column values pass through unchecked.
    p_pxSelf->BeginLayoutDefinition(bnd::CopyScriptBitmap(p_pxBackground), p_iTopLine, p_iBottomLine, p_iCenterCol);
}
void ZslNative_CPyramid_Clear(CPyramid* p_pxSelf) { p_pxSelf->Clear(); }
void ZslNative_CPyramid_EndLayoutDefinition(CPyramid* p_pxSelf) { p_pxSelf->EndLayoutDefinition(); }
bool ZslNative_CPyramid_FindCard(CPyramid* p_pxSelf, CCard* p_pxCard, int32_t* po_iRow, int32_t* po_iSlot)
{
    // Starting at -1 gives both results a defined value even if FindCard finds nothing and leaves
    // them alone.
    int32_t iRow = -1;
    int32_t iSlot = -1;
    const bool bFound = p_pxSelf->FindCard(p_pxCard, iRow, iSlot);
    // Results are written back whether or not the card was found, so a failed search also
    // overwrites what the script's variables held. The returned flag, not the variables, tells the
    // two cases apart. Each target may be null independently, so a script can ask for the row
    // alone.
    PyramidOut(po_iRow, iRow);
    PyramidOut(po_iSlot, iSlot);
    return bFound;
}
bool ZslNative_CPyramid_FindCardInBaskets(CPyramid* p_pxSelf, CCard* p_pxCard, int32_t* po_iBasket)
{
    // Same scheme as FindCard with one result: the local starts at -1, and the script's variable
    // is written on failure too.
    int32_t iBasket = -1;
    const bool bFound = p_pxSelf->FindCardInBaskets(p_pxCard, iBasket);
    PyramidOut(po_iBasket, iBasket);
    return bFound;
}
int32_t ZslNative_CPyramid_FindFreeSlot(CPyramid* p_pxSelf, int32_t p_iRow) { return p_pxSelf->FindFreeSlot(p_iRow); }
CCard* ZslNative_CPyramid_GetCard(CPyramid* p_pxSelf, int32_t p_iRow, int32_t p_iSlot) { return p_pxSelf->GetCard(p_iRow, p_iSlot); }
bool ZslNative_CPyramid_GetClosestSlot(CPyramid* p_pxSelf, const void* p_xPoint, int32_t* po_iRow, int32_t* po_iSlot, bool p_bEmptySlotsOnly)
{
    int32_t iRow = -1;
    int32_t iSlot = -1;
    // The search fills locals rather than the script's variables because those pointers may be
    // null, while the method needs real integers to write to. The flag for empty slots comes last,
    // after the outputs, in both signatures.
    const bool bFound = p_pxSelf->GetClosestSlot(PyramidBindPnt(p_xPoint), iRow, iSlot, p_bEmptySlotsOnly);
    PyramidOut(po_iRow, iRow);
    PyramidOut(po_iSlot, iSlot);
    return bFound;
}
int32_t ZslNative_CPyramid_GetLevelForRow(CPyramid* p_pxSelf, int32_t p_iRow) { return p_pxSelf->GetLevelForRow(p_iRow); }
// Called on the class, so the instance is ignored and the answer does not come from this pyramid's
// own rows, unlike GetLevelForRow. The unnamed parameter keeps the signature in line with the
// other member natives.
int32_t ZslNative_CPyramid_GetLevelForRow2(CPyramid*, int32_t p_iRow) { return CPyramid::GetLevelForRow2(p_iRow); }
int32_t ZslNative_CPyramid_GetRowForLevel(CPyramid* p_pxSelf, int32_t p_iLevel) { return p_pxSelf->GetRowForLevel(p_iLevel); }
// The reverse lookup is static as well: the pyramid passed in plays no part, whereas
// GetRowForLevel asks the instance.
int32_t ZslNative_CPyramid_GetRowForLevel2(CPyramid*, int32_t p_iLevel) { return CPyramid::GetRowForLevel2(p_iLevel); }
bool ZslNative_CPyramid_GetRowHit(CPyramid* p_pxSelf, const void* p_xPoint, int32_t* po_iRow)
{
    int32_t iRow = -1;
    // Only the row is reported here. GetSlotHit is the variant that also yields the slot.
    const bool bFound = p_pxSelf->GetRowHit(PyramidBindPnt(p_xPoint), iRow);
    PyramidOut(po_iRow, iRow);
    return bFound;
}
CInstRect::ValueType ZslNative_CPyramid_GetRowRectAbs(CPyramid* p_pxSelf, int32_t p_iRow) { return p_pxSelf->GetRowRectAbs(p_iRow); }
bool ZslNative_CPyramid_GetSlotHit(CPyramid* p_pxSelf, const void* p_xPoint, int32_t* po_iRow, int32_t* po_iSlot)
{
    int32_t iRow = -1;
    int32_t iSlot = -1;
    const bool bFound = p_pxSelf->GetSlotHit(PyramidBindPnt(p_xPoint), iRow, iSlot);
    PyramidOut(po_iRow, iRow);
    PyramidOut(po_iSlot, iSlot);
    return bFound;
}
CInstRect::ValueType ZslNative_CPyramid_GetSlotRectAbs(CPyramid* p_pxSelf, int32_t p_iRow, int32_t p_iSlot) { return p_pxSelf->GetSlotRectAbs(p_iRow, p_iSlot); }
void ZslNative_CPyramid_LayoutAddRow(CPyramid* p_pxSelf, const YStr& p_ksrSlotBmp, int32_t p_iRowWidth, int32_t p_iNumSlots, int32_t p_iSpaceToBasket, int32_t p_iSuggestedY)
{
    p_pxSelf->LayoutAddRow(p_ksrSlotBmp, p_iRowWidth, p_iNumSlots, p_iSpaceToBasket, p_iSuggestedY);
}
bool ZslNative_CPyramid_MoveToSlot(CPyramid* p_pxSelf, CCard* p_pxCard, int32_t p_iRow, int32_t p_iSlot) { return p_pxSelf->MoveToSlot(p_pxCard, p_iRow, p_iSlot); }
int32_t ZslNative_CPyramid_NumRows(CPyramid* p_pxSelf) { return p_pxSelf->NumRows(); }
// A row outside the layout has no slots.
int32_t ZslNative_CPyramid_NumSlots(CPyramid* p_pxSelf, int32_t p_iRow) { return std::max(0, p_pxSelf->NumSlots(p_iRow)); }

CPyramidFrame* ZslNative_CPyramidFrame_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CPyramidFrame>(p_pxSelf); }
CInstColor::ValueType ZslNative_CPyramidFrame_GetColor(CPyramidFrame* p_pxSelf) { return p_pxSelf->GetColor(); }
// The colour arrives untyped and is read as a YColor on the spot, so the pointer must refer to one
// for the length of the call.
void ZslNative_CPyramidFrame_SetColor(CPyramidFrame* p_pxSelf, const void* p_kxrColor) { p_pxSelf->SetColor(*static_cast<const YColor*>(p_kxrColor)); }
// As with the colour, the pointer must refer to a complete YRct.
void ZslNative_CPyramidFrame_SetRect(CPyramidFrame* p_pxSelf, const void* p_krxRect) { p_pxSelf->SetRect(*static_cast<const YRct*>(p_krxRect)); }
// clang-format on
