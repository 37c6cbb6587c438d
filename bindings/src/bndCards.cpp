// The natives of the card, progress card and card stack script classes:
// constructors build the window owned by its script object; the event
// methods a script class does not override answer false or do nothing.
#include "bndClient.zslbind.h"
#include "bndGameWindowNatives.h"

#include "wefa/wefaZslWindow.h"

#include <algorithm>
#include <cstring>

using cln::CCard;
using cln::CCardStack;
using cln::CProgressCard;

namespace bnd {

// Builds the script-side holder for one callback member of a window; the card and the card stack
// both come through here. The holder refers to the callback stored inside the window and does not
// copy it, so p_rxMember must belong to p_pxWindow. Null comes back when no holder could be made.
CClassInstance* NewWindowProcHolder(CZSLProcess* p_pxProcess, Weve::CWindow* p_pxWindow,
                                    Weve::CCallbackMember& p_rxMember)
{
    CClassInstance* pxHolder = ZslNewProcRefHolder(p_pxProcess, &p_rxMember.GetProc());
    if (pxHolder != nullptr) {
        // The callback lives inside the window, so the holder's data is tied to the window's
        // script life. Without this, a script could keep a holder whose target went away with the
        // window.
        pxHolder->TieDataLife(p_pxWindow->GetScriptLife());
    }
    return pxHolder;
}

// Gives a control a bitmap object of its own instead of the script's. A null pointer yields an
// empty one, a named bitmap is created again from its name, and an unnamed one is copied pixel by
// pixel.
Weve::CBitmapPtr CopyScriptBitmap(const Weve::CBitmapPtr& p_krBitmap)
{
    const Weve::CBitmap* pkBitmap = p_krBitmap.Get();
    if (pkBitmap == nullptr) {
        return Weve::CBitmapPtr();
    }
    // A name is enough to build the bitmap again, so this path copies no pixels from the source.
    // Only a bitmap without a name needs the copy below.
    if (!pkBitmap->GetName().IsEmpty()) {
        return Weve::CBitmapPtr(new Weve::CBitmap(pkBitmap->GetName(), true));
    }
    Weve::CBitmapPtr xCopy(new Weve::CBitmap(pkBitmap->GetWidth(), pkBitmap->GetHeight(), true));
    uint16_t* pPixels = xCopy->GetPixelsForWrite();
    // The smaller of the two counts bounds the copy, so neither buffer is overrun if they differ.
    // Pixels are 16 bits wide: when both bitmaps report 2048 pixels, 4096 bytes are copied.
    const int32_t iCount = std::min(xCopy->GetPixelCount(), pkBitmap->GetPixelCount());
    // If either buffer is missing or the count is zero, the copy is skipped and the new bitmap is
    // still returned with the source's width and height.
    if (pPixels != nullptr && pkBitmap->GetPixels() != nullptr && iCount > 0) {
        std::memcpy(pPixels, pkBitmap->GetPixels(), static_cast<size_t>(iCount) * sizeof(uint16_t));
    }
    return xCopy;
}

}  // namespace bnd

// Members 3 to 9 in the description's order; lower ones are the window's.
CClassInstance* ZslMemberHolder_CCard(CZSLProcess* p_pxProcess, CCard* p_pxSelf, int32_t p_iIndex)
{
    // The upper bound must match the table below: seven entries after the three window members
    // make 9 the last valid index. A new callback needs both changed together.
    if (p_pxSelf == nullptr || p_iIndex < 0 || p_iIndex > 9) {
        return nullptr;
    }
    if (p_iIndex < 3) {
        return ZslMemberHolder_CStaticCtrl(p_pxProcess, p_pxSelf, p_iIndex);
    }
    // The position in this table is the script-visible index minus 3, so index 3 picks m_xOnClick
    // and index 9 picks m_xOnSetPos. Reordering the entries would silently connect scripts to the
    // wrong event.
    Weve::CCallbackMember* const apxMembers[] = {
        &p_pxSelf->m_xOnClick,     &p_pxSelf->m_xOnDoubleClick, &p_pxSelf->m_xOnMouseEnter, &p_pxSelf->m_xOnMouseLeave,
        &p_pxSelf->m_xOnMouseMove, &p_pxSelf->m_xOnRightClick,  &p_pxSelf->m_xOnSetPos};
    return bnd::NewWindowProcHolder(p_pxProcess, p_pxSelf, *apxMembers[p_iIndex - 3]);
}

// A progress card exposes no callback members beyond the card's, so the same indexes and limits
// apply.
CClassInstance* ZslMemberHolder_CProgressCard(CZSLProcess* p_pxProcess, CProgressCard* p_pxSelf, int32_t p_iIndex)
{
    return ZslMemberHolder_CCard(p_pxProcess, p_pxSelf, p_iIndex);
}

// Members 3 to 6 in the description's order.
CClassInstance* ZslMemberHolder_CCardStack(CZSLProcess* p_pxProcess, CCardStack* p_pxSelf, int32_t p_iIndex)
{
    // With four stack callbacks after the three window members, the last valid index is 6. Index
    // 5, for example, becomes entry 2 of the table, m_xOnGainCard.
    if (p_pxSelf == nullptr || p_iIndex < 0 || p_iIndex > 6) {
        return nullptr;
    }
    if (p_iIndex < 3) {
        return ZslMemberHolder_CStaticCtrl(p_pxProcess, p_pxSelf, p_iIndex);
    }
    Weve::CCallbackMember* const apxMembers[] = {&p_pxSelf->m_xAcceptCard, &p_pxSelf->m_xOnDropCard,
                                                 &p_pxSelf->m_xOnGainCard, &p_pxSelf->m_xOnLoseCard};
    return bnd::NewWindowProcHolder(p_pxProcess, p_pxSelf, *apxMembers[p_iIndex - 3]);
}

// clang-format off
CCard* ZslNative_CCard_constructor_2(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CCard>(p_pxSelf); }
CCard* ZslNative_CCard_constructor(CClassInstance* p_pxSelf, const YStr& p_sType) { return Weve::NewScriptWindow<CCard>(p_pxSelf, YStr(p_sType)); }
YStr ZslNative_CCard_GetType(CCard* p_pxSelf) { return p_pxSelf->GetType(); }
bool ZslNative_CCard_IsSelected(CCard* p_pxSelf) { return p_pxSelf->IsSelected(); }
// Events a script class answers itself.
bool ZslNative_CCard_OnClick(CCard*, uint32_t) { return false; }
// Like the other event defaults here, this looks at neither argument, so a script override that
// does not call the base loses no native work.
bool ZslNative_CCard_OnDoubleClick(CCard*, uint32_t) { return false; }
bool ZslNative_CCard_OnMouseEnter(CCard*, uint32_t) { return false; }
bool ZslNative_CCard_OnMouseLeave(CCard*, uint32_t) { return false; }
bool ZslNative_CCard_OnMouseMove(CCard*, uint32_t) { return false; }
bool ZslNative_CCard_OnRightClick(CCard*, uint32_t) { return false; }
bool ZslNative_CCard_OnSetPos(CCard*) { return false; }
// What a pressed card would drag; a card at rest drags nothing.
CCard* ZslNative_CCard_OnDragWindow(CCard* p_pxSelf)
{
    // The cast also yields null when the drag window is not a CCard, so a script cannot tell that
    // case from a card at rest. AskCardDragWindow does not call this native: it stops early when
    // the method's owner is a native class.
    return p_pxSelf->IsPressed() ? dynamic_cast<CCard*>(p_pxSelf->GetDragWindow()) : nullptr;
}
void ZslNative_CCard_SetBitmap(CCard* p_pxSelf, const YStr& p_ksrBmp, const YStr& p_ksrSelBmp, const YStr& p_ksrHovBmp, const YStr& p_ksrSelHovBmp)
{
    p_pxSelf->SetBitmaps(p_ksrBmp, p_ksrSelBmp, p_ksrHovBmp, p_ksrSelHovBmp);
}
void ZslNative_CCard_SetBitmap_2(CCard* p_pxSelf, const YStr& p_sBitmap) { p_pxSelf->SetBitmap(p_sBitmap); }
// The card receives its own CBitmap object through CopyScriptBitmap, so it does not hold the
// script's pointer. A null bitmap reaches the card as an empty pointer.
void ZslNative_CCard_SetBitmap_3(CCard* p_pxSelf, const Weve::CBitmapPtr& p_pxBitmap) { p_pxSelf->SetBitmap(bnd::CopyScriptBitmap(p_pxBitmap)); }
void ZslNative_CCard_SetDraggable(CCard* p_pxSelf, bool p_bDraggable) { p_pxSelf->SetDraggable(p_bDraggable); }
void ZslNative_CCard_SetSelected(CCard* p_pxSelf, bool p_bSelected) { p_pxSelf->SetSelected(p_bSelected); }
void ZslNative_CCard_SetType(CCard* p_pxSelf, const YStr& p_sType) { p_pxSelf->SetType(p_sType); }

CProgressCard* ZslNative_CProgressCard_constructor_2(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CProgressCard>(p_pxSelf); }
CProgressCard* ZslNative_CProgressCard_constructor(CClassInstance* p_pxSelf, bool p_bVertical) { return Weve::NewScriptWindow<CProgressCard>(p_pxSelf, p_bVertical); }
float ZslNative_CProgressCard_GetProgress(CProgressCard* p_pxSelf) { return p_pxSelf->GetProgress(); }
float ZslNative_CProgressCard_GetRange(CProgressCard* p_pxSelf) { return p_pxSelf->GetRange(); }
bool ZslNative_CProgressCard_GetUseProgress(CProgressCard* p_pxSelf) { return p_pxSelf->GetUseProgress(); }
bool ZslNative_CProgressCard_GetVertical(CProgressCard* p_pxSelf) { return p_pxSelf->GetVertical(); }
// The script gets back what the card's SetProgress returns, which need not be the value it passed
// in. SetRange below works the same way.
float ZslNative_CProgressCard_SetProgress(CProgressCard* p_pxSelf, float p_fProgress) { return p_pxSelf->SetProgress(p_fProgress); }
void ZslNative_CProgressCard_SetProgressBitmaps(CProgressCard* p_pxSelf, const Weve::CBitmapPtr& p_spxBGBitmap, const Weve::CBitmapPtr& p_spxFGBitmap)
{
    // The two bitmaps are copied independently, so either may be null without affecting the other.
    p_pxSelf->SetProgressBitmaps(bnd::CopyScriptBitmap(p_spxBGBitmap), bnd::CopyScriptBitmap(p_spxFGBitmap));
}
float ZslNative_CProgressCard_SetRange(CProgressCard* p_pxSelf, float p_fRange) { return p_pxSelf->SetRange(p_fRange); }
void ZslNative_CProgressCard_SetUseProgress(CProgressCard* p_pxSelf, bool p_bValue) { p_pxSelf->SetUseProgress(p_bValue); }
// Redraws even when the flag stays.
void ZslNative_CProgressCard_SetVertical(CProgressCard* p_pxSelf, bool p_bVertical) { p_pxSelf->SetVertical(p_bVertical); }

CCardStack* ZslNative_CCardStack_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CCardStack>(p_pxSelf); }
// The stack's base answer is false whatever the card. The drop, gain and lose defaults below have
// empty bodies, so an override of those need not call them.
bool ZslNative_CCardStack_AcceptCard(CCardStack*, CCard*, const void*) { return false; }
void ZslNative_CCardStack_AddCard(CCardStack* p_pxSelf, CCard* p_pxCard) { p_pxSelf->AddCard(p_pxCard); }
void ZslNative_CCardStack_DropCard(CCardStack*, CCard*, const void*) {}
YStr ZslNative_CCardStack_GetStackName(CCardStack* p_pxSelf) { return p_pxSelf->GetStackName(); }
void ZslNative_CCardStack_OnGainCard(CCardStack*, CCard*) {}
void ZslNative_CCardStack_OnLoseCard(CCardStack*, CCard*) {}
// The qualified name binds the call to CCardStack's own RemoveCard, even if the object is of a
// derived class with an override. AddCard above is called unqualified and has no such restriction.
void ZslNative_CCardStack_RemoveCard(CCardStack* p_pxSelf, CCard* p_pxCard) { p_pxSelf->CCardStack::RemoveCard(p_pxCard); }
void ZslNative_CCardStack_SetStackName(CCardStack* p_pxSelf, const YStr& p_sName) { p_pxSelf->SetStackName(p_sName); }
// clang-format on
