// The natives of the button classes' scripts: constructors build the
// button owned by its script object, the methods call the button's own
// operations; captions are copied before the call.
#include "wefaToolkit.zslbind.h"
#include "wefaToolkitNatives.h"

#include <algorithm>
#include <cstring>

using Weve::CBasicButton;
using Weve::CButton;
using Weve::CCheckBox;
using Weve::CDropButton;
using Weve::CRadioButton;
using Weve::CToggleButton;

namespace {
// Scripts hand over a position as an untyped pointer. It must point to a YPnt and must not be
// null, since it is dereferenced unchecked.
const YPnt& ButtonBindPnt(const void* p_pkValue)
{
    return *static_cast<const YPnt*>(p_pkValue);
}

// The holder of one of the six click members; indices below them are CWindow's.
CClassInstance* ButtonBindHolder(CZSLProcess* p_pxProcess, CBasicButton* p_pxSelf, Weve::CCallbackMember* p_pxMember)
{
    // The callback's proc lies inside the button, so the holder is tied to the button's script
    // life below. A null holder is simply returned.
    CClassInstance* pxHolder = ZslNewProcRefHolder(p_pxProcess, &p_pxMember->GetProc());
    if (pxHolder != nullptr) {
        pxHolder->TieDataLife(p_pxSelf->GetScriptLife());
    }
    return pxHolder;
}

// A script's bitmap belongs to its script instance, which deletes it
// without asking the references: the button keeps its own copy.
Weve::CBitmapPtr ButtonBindCopy(const Weve::CBitmap* p_pkBitmap)
{
    // Null becomes an empty reference, so a script can pass null for no bitmap.
    if (p_pkBitmap == nullptr) {
        return Weve::CBitmapPtr();
    }
    // A named bitmap is made anew from its name; only an unnamed one has its pixels copied.
    if (!p_pkBitmap->GetName().IsEmpty()) {
        return Weve::CBitmapPtr(new Weve::CBitmap(p_pkBitmap->GetName(), true));
    }
    Weve::CBitmapPtr xCopy(new Weve::CBitmap(p_pkBitmap->GetWidth(), p_pkBitmap->GetHeight(), true));
    uint16_t* pPixels = xCopy->GetPixelsForWrite();
    // The smaller count keeps the copy within both buffers should they differ in size. With no
    // pixels on either side the new bitmap is left as it was constructed.
    const int32_t iCount = std::min(xCopy->GetPixelCount(), p_pkBitmap->GetPixelCount());
    if (pPixels != nullptr && p_pkBitmap->GetPixels() != nullptr && iCount > 0) {
        std::memcpy(pPixels, p_pkBitmap->GetPixels(), static_cast<size_t>(iCount) * sizeof(uint16_t));
    }
    return xCopy;
}
}  // namespace

// Maps a script member index to its callback holder: 0 to 2 go to CWindow, 3 to 8 are the click
// members, and anything else, or a null button, gives null.
CClassInstance* ZslMemberHolder_CBasicButton(CZSLProcess* p_pxProcess, CBasicButton* p_pxSelf, int32_t p_iIndex)
{
    if (p_pxSelf == nullptr || p_iIndex < 0 || p_iIndex > 8) {
        return nullptr;
    }
    if (p_iIndex < 3) {
        return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex);
    }
    // The order of this array is the script's member numbering from 3 on, so index 4 takes entry
    // 1, m_xOnClick. Reordering it would bind scripts to the wrong event.
    Weve::CCallbackMember* const apxMembers[] = {&p_pxSelf->m_xOnButtonDown,  &p_pxSelf->m_xOnClick,
                                                 &p_pxSelf->m_xOnDoubleClick, &p_pxSelf->m_xOnMouseEnter,
                                                 &p_pxSelf->m_xOnMouseLeave,  &p_pxSelf->m_xOnRightClick};
    return ButtonBindHolder(p_pxProcess, p_pxSelf, apxMembers[p_iIndex - 3]);
}
// Index 9 is the check box's own member, following the nine inherited ones. Other indices and a
// null check box go to the base function, which returns null for what it does not know.
CClassInstance* ZslMemberHolder_CCheckBox(CZSLProcess* p_pxProcess, CCheckBox* p_pxSelf, int32_t p_iIndex)
{
    if (p_pxSelf != nullptr && p_iIndex == 9) {
        return ButtonBindHolder(p_pxProcess, p_pxSelf, &p_pxSelf->m_xOnStateChange);
    }
    return ZslMemberHolder_CBasicButton(p_pxProcess, p_pxSelf, p_iIndex);
}
// Index 9 means m_xOnChange here but m_xOnStateChange for a check box, so an index has a meaning
// only together with its class.
CClassInstance* ZslMemberHolder_CRadioButton(CZSLProcess* p_pxProcess, CRadioButton* p_pxSelf, int32_t p_iIndex)
{
    if (p_pxSelf != nullptr && p_iIndex == 9) {
        return ButtonBindHolder(p_pxProcess, p_pxSelf, &p_pxSelf->m_xOnChange);
    }
    return ZslMemberHolder_CBasicButton(p_pxProcess, p_pxSelf, p_iIndex);
}

// clang-format off
CClassInstance* ZslMemberHolder_CButton(CZSLProcess* p_pxProcess, CButton* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CBasicButton(p_pxProcess, p_pxSelf, p_iIndex); }
// Toggle buttons offer no callback member beyond the basic button's, so index 9 gives null here.
CClassInstance* ZslMemberHolder_CToggleButton(CZSLProcess* p_pxProcess, CToggleButton* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CBasicButton(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CDropButton(CZSLProcess* p_pxProcess, CDropButton* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CBasicButton(p_pxProcess, p_pxSelf, p_iIndex); }

// The constructor natives receive the script instance rather than a button, and pass it to
// NewScriptWindow ahead of the arguments for the C++ constructor.
CBasicButton* ZslNative_CBasicButton_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CBasicButton>(p_pxSelf); }
// From here on the methods use p_pxSelf without a null check, unlike the member holders above, so
// the caller must pass a live button.
bool ZslNative_CBasicButton_GetIgnoreDoubleClick(CBasicButton* p_pxSelf) { return p_pxSelf->GetIgnoreDoubleClick(); }
bool ZslNative_CBasicButton_GetMouseAutoRepeat(CBasicButton* p_pxSelf) { return p_pxSelf->GetMouseAutoRepeat(); }
bool ZslNative_CBasicButton_GetSoundDisabled(CBasicButton* p_pxSelf) { return p_pxSelf->GetSoundDisabled(); }
YStr ZslNative_CBasicButton_GetSoundName(CBasicButton* p_pxSelf) { return p_pxSelf->GetSoundName(); }
// The On natives run the button's own operation and hand its bool result back to the script.
bool ZslNative_CBasicButton_OnButtonDown(CBasicButton* p_pxSelf) { return p_pxSelf->OnButtonDown(); }
bool ZslNative_CBasicButton_OnClick(CBasicButton* p_pxSelf) { return p_pxSelf->OnClick(); }
bool ZslNative_CBasicButton_OnDoubleClick(CBasicButton* p_pxSelf) { return p_pxSelf->OnDoubleClick(); }
bool ZslNative_CBasicButton_OnMouseEnter(CBasicButton* p_pxSelf) { return p_pxSelf->OnMouseEnter(); }
bool ZslNative_CBasicButton_OnMouseLeave(CBasicButton* p_pxSelf) { return p_pxSelf->OnMouseLeave(); }
bool ZslNative_CBasicButton_OnRightClick(CBasicButton* p_pxSelf) { return p_pxSelf->OnRightClick(); }
// The flag setters only store: no redraw.
void ZslNative_CBasicButton_SetIgnoreDoubleClick(CBasicButton* p_pxSelf, bool p_bEnable) { p_pxSelf->SetIgnoreDoubleClick(p_bEnable); }
void ZslNative_CBasicButton_SetMouseAutoRepeat(CBasicButton* p_pxSelf, bool p_bEnable) { p_pxSelf->SetMouseAutoRepeat(p_bEnable); }
// The sound setters return the button's own result, so a script can see it, whereas the flag
// setters above return nothing.
bool ZslNative_CBasicButton_SetSound(CBasicButton* p_pxSelf, const YStr& p_ksrName) { return p_pxSelf->SetSound(p_ksrName); }
bool ZslNative_CBasicButton_SetSoundDisabled(CBasicButton* p_pxSelf, bool p_bDisabled) { return p_pxSelf->SetSoundDisabled(p_bDisabled); }
bool ZslNative_CBasicButton_SetSoundFailed(CBasicButton* p_pxSelf, const YStr& p_ksrName) { return p_pxSelf->SetSoundFailed(p_ksrName); }
void ZslNative_CBasicButton_SetSpaceAvailable(CBasicButton* p_pxSelf, bool p_pSpaceAvailable) { p_pxSelf->SetSpaceAvailable(p_pSpaceAvailable); }
void ZslNative_CBasicButton_SetToDefaultButtonCancel(CBasicButton* p_pxSelf) { p_pxSelf->SetToDefaultButtonCancel(); }
void ZslNative_CBasicButton_SetToDefaultButtonOk(CBasicButton* p_pxSelf) { p_pxSelf->SetToDefaultButtonOk(); }

// Without arguments the button starts with the caption Button, set by CButton's default
// constructor.
CButton* ZslNative_CButton_constructor_2(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CButton>(p_pxSelf); }
CButton* ZslNative_CButton_constructor(CClassInstance* p_pxSelf, const void* p_kxrPos, const YStr& p_sText)
{
    // The copy separates the text from the script's string, so nothing set off during construction
    // can change it midway.
    const YStr sText(p_sText);
    return Weve::NewScriptWindow<CButton>(p_pxSelf, ButtonBindPnt(p_kxrPos), sText);
}
// Scripts say text where the class says caption.
YStr ZslNative_CButton_GetText(CButton* p_pxSelf) { return p_pxSelf->GetCaption(); }
void ZslNative_CButton_SetAttrib(CButton* p_pxSelf, const YStr& p_ksrName, const YStr& p_ksrValue) { p_pxSelf->SetAttrib(p_ksrName, p_ksrValue); }
// Goes through SetCaption, so setting a text also drops the button's bitmaps for all states, even
// when the text stays the same.
void ZslNative_CButton_SetText(CButton* p_pxSelf, const YStr& p_ksrText)
{
    // SetCaption can fire a resize event; the copy keeps the text independent of whatever a
    // handler does to the script's string.
    const YStr sText(p_ksrText);
    p_pxSelf->SetCaption(sText);
}
// Acts like a click, with its sound; the bool result is dropped because the script method returns
// nothing.
void ZslNative_CButton_DoOnClick(CButton* p_pxSelf) { p_pxSelf->DoOnClick(); }
// The argument is not used: it only reads the flag.
bool ZslNative_CButton_GetBitmapAutoSize(CButton* p_pxSelf, bool) { return p_pxSelf->GetBitmapAutoSize(); }
int32_t ZslNative_CButton_GetBitmapHeight(CButton* p_pxSelf) { return p_pxSelf->GetBitmapHeight(); }
bool ZslNative_CButton_GetBitmapUpdateOnHover(CButton* p_pxSelf) { return p_pxSelf->GetBitmapUpdateOnHover(); }
int32_t ZslNative_CButton_GetBitmapWidth(CButton* p_pxSelf) { return p_pxSelf->GetBitmapWidth(); }
Weve::CStaticCtrl* ZslNative_CButton_GetStaticCtrl(CButton* p_pxSelf) { return p_pxSelf->GetStaticCtrl(); }
int32_t ZslNative_CButton_GetTextAlign(CButton* p_pxSelf) { return p_pxSelf->GetTextAlign(); }
int32_t ZslNative_CButton_GetTextIndent(CButton* p_pxSelf) { return p_pxSelf->GetTextIndent(); }
// The bitmap arrives as a counted reference and is shared, not copied as for the drop button. It
// becomes the normal state and the other three are cleared.
void ZslNative_CButton_SetBitmap(CButton* p_pxSelf, const Weve::CBitmapPtr& p_pxBitmap) { p_pxSelf->SetBitmap(p_pxBitmap); }
// The names run normal, down, hovered, disabled. An empty name clears its state, and states whose
// name is unchanged are not loaded again.
void ZslNative_CButton_SetBitmap_2(CButton* p_pxSelf, const YStr& p_ksrNormalBmp, const YStr& p_ksrDownBmp, const YStr& p_ksrHoveredBmp, const YStr& p_ksrDisabledBmp)
{
    p_pxSelf->SetBitmap(p_ksrNormalBmp, p_ksrDownBmp, p_ksrHoveredBmp, p_ksrDisabledBmp);
}
// A single name sets the normal state and clears the others, just as the single reference does.
void ZslNative_CButton_SetBitmap_3(CButton* p_pxSelf, const YStr& p_ksrBitmap) { p_pxSelf->SetBitmap(p_ksrBitmap); }
// An empty reference clears its state. The button updates its look once, after all four are
// stored, and only if one differs.
void ZslNative_CButton_SetBitmap_4(CButton* p_pxSelf, const Weve::CBitmapPtr& p_pxNormalBmp, const Weve::CBitmapPtr& p_pxDownBmp, const Weve::CBitmapPtr& p_pxHoveredBmp, const Weve::CBitmapPtr& p_pxDisabledBmp)
{
    p_pxSelf->SetBitmap(p_pxNormalBmp, p_pxDownBmp, p_pxHoveredBmp, p_pxDisabledBmp);
}
// Setting the value it already has does nothing.
void ZslNative_CButton_SetBitmapAutoSize(CButton* p_pxSelf, bool p_bAutoSize) { p_pxSelf->SetBitmapAutoSize(p_bAutoSize); }
void ZslNative_CButton_SetBitmapUpdateOnHover(CButton* p_pxSelf, bool p_bBitmapUpdateOnHover) { p_pxSelf->SetBitmapUpdateOnHover(p_bBitmapUpdateOnHover); }
// Unlike the auto-size flag, this updates the look on each call, even for the same font.
void ZslNative_CButton_SetFontByInt(CButton* p_pxSelf, int32_t p_iFont) { p_pxSelf->SetFontByInt(p_iFont); }
// Takes hovered before down, the reverse of the bitmap natives, and matches CButton::SetFrameType.
// The call also makes the frame label visible.
void ZslNative_CButton_SetFrameType(CButton* p_pxSelf, const YStr& p_ksrName, const YStr& p_ksrNameHovered, const YStr& p_ksrNameDown)
{
    p_pxSelf->SetFrameType(p_ksrName, p_ksrNameHovered, p_ksrNameDown);
}
void ZslNative_CButton_SetWefaAlpha(CButton* p_pxSelf, bool p_bWefaAlpha)
{
    p_pxSelf->SetWefaAlpha(p_bWefaAlpha);
    // The redraw is asked for after the flag is stored, and also when the flag did not change.
    p_pxSelf->InvalidateWindow();
}
void ZslNative_CButton_SetTextAlign(CButton* p_pxSelf, int32_t p_iTextAlignment) { p_pxSelf->SetTextAlign(p_iTextAlignment); }
// The label redraws only when the colour or its own-colour flag changes.
void ZslNative_CButton_SetTextColor(CButton* p_pxSelf, const void* p_xColor) { p_pxSelf->SetTextColor(*static_cast<const YColor*>(p_xColor)); }
void ZslNative_CButton_SetTextIndent(CButton* p_pxSelf, int32_t p_iIndent) { p_pxSelf->SetTextIndent(p_iIndent); }

CToggleButton* ZslNative_CToggleButton_constructor(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CToggleButton>(p_pxSelf); }
CToggleButton* ZslNative_CToggleButton_constructor_2(CClassInstance* p_pxSelf, const void* p_kxrPos, const YStr& p_sText)
{
    // Copied for the same reason as in the push button's constructor.
    const YStr sText(p_sText);
    return Weve::NewScriptWindow<CToggleButton>(p_pxSelf, ButtonBindPnt(p_kxrPos), sText);
}
bool ZslNative_CToggleButton_GetGrouped(CToggleButton* p_pxSelf) { return p_pxSelf->GetGrouped(); }
bool ZslNative_CToggleButton_GetToggleButtonState(CToggleButton* p_pxSelf) { return p_pxSelf->GetToggleButtonState(); }
void ZslNative_CToggleButton_SetGrouped(CToggleButton* p_pxSelf, bool p_bGrouped) { p_pxSelf->SetGrouped(p_bGrouped); }
// The native asks for no redraw of its own; what follows a state change is left to the toggle
// button.
void ZslNative_CToggleButton_SetToggleButtonState(CToggleButton* p_pxSelf, bool p_bState) { p_pxSelf->SetToggleButtonState(p_bState); }

CCheckBox* ZslNative_CCheckBox_constructor_3(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CCheckBox>(p_pxSelf); }
CCheckBox* ZslNative_CCheckBox_constructor(CClassInstance* p_pxSelf, const void* p_kxrPos, const YStr& p_sText, bool p_bTristate)
{
    const YStr sText(p_sText);
    // The script gives text before tristate, but the C++ constructor wants tristate before text,
    // so the two are swapped here.
    return Weve::NewScriptWindow<CCheckBox>(p_pxSelf, ButtonBindPnt(p_kxrPos), p_bTristate, sText);
}
// This overload takes a bitmap in place of the text. The reference is passed on without a copy,
// and the swap of tristate applies here too.
CCheckBox* ZslNative_CCheckBox_constructor_2(CClassInstance* p_pxSelf, const void* p_kxrPos, const Weve::CBitmapPtr& p_pxBitmap, bool p_bTristate)
{
    return Weve::NewScriptWindow<CCheckBox>(p_pxSelf, ButtonBindPnt(p_kxrPos), p_bTristate, p_pxBitmap);
}
YStr ZslNative_CCheckBox_GetText(CCheckBox* p_pxSelf) { return p_pxSelf->GetCaption(); }
void ZslNative_CCheckBox_SetAttrib(CCheckBox* p_pxSelf, const YStr& p_ksrName, const YStr& p_ksrValue) { p_pxSelf->SetAttrib(p_ksrName, p_ksrValue); }
// The check box is set through SetText, not through SetCaption as the push button is.
void ZslNative_CCheckBox_SetText(CCheckBox* p_pxSelf, const YStr& p_ksrText)
{
    const YStr sText(p_ksrText);
    p_pxSelf->SetText(sText);
}
bool ZslNative_CCheckBox_GetCheckMark(CCheckBox* p_pxSelf) { return p_pxSelf->GetCheckMark(); }
int32_t ZslNative_CCheckBox_GetChecked(CCheckBox* p_pxSelf) { return p_pxSelf->GetChecked(); }
bool ZslNative_CCheckBox_GetTristate(CCheckBox* p_pxSelf) { return p_pxSelf->GetTristate(); }
int32_t ZslNative_CCheckBox_NextState(CCheckBox* p_pxSelf) { return p_pxSelf->NextState(); }
bool ZslNative_CCheckBox_OnStateChange(CCheckBox* p_pxSelf) { return p_pxSelf->OnStateChange(); }
// The state is passed on as a plain integer with no range check here, and the script gets back
// whatever SetChecked returns.
int32_t ZslNative_CCheckBox_SetChecked(CCheckBox* p_pxSelf, int32_t p_eChecked) { return p_pxSelf->SetChecked(p_eChecked); }
void ZslNative_CCheckBox_SetTristate(CCheckBox* p_pxSelf, bool p_bTristate) { p_pxSelf->SetTristate(p_bTristate); }

CRadioButton* ZslNative_CRadioButton_constructor_2(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CRadioButton>(p_pxSelf); }
CRadioButton* ZslNative_CRadioButton_constructor(CClassInstance* p_pxSelf, const void* p_kxrPos, const YStr& p_sText)
{
    // The copy again shields the text from script code run during construction.
    const YStr sText(p_sText);
    return Weve::NewScriptWindow<CRadioButton>(p_pxSelf, ButtonBindPnt(p_kxrPos), sText);
}
YStr ZslNative_CRadioButton_GetText(CRadioButton* p_pxSelf) { return p_pxSelf->GetCaption(); }
void ZslNative_CRadioButton_SetAttrib(CRadioButton* p_pxSelf, const YStr& p_ksrName, const YStr& p_ksrValue) { p_pxSelf->SetAttrib(p_ksrName, p_ksrValue); }
void ZslNative_CRadioButton_SetText(CRadioButton* p_pxSelf, const YStr& p_ksrText)
{
    const YStr sText(p_ksrText);
    p_pxSelf->SetText(sText);
}
bool ZslNative_CRadioButton_GetSelected(CRadioButton* p_pxSelf) { return p_pxSelf->GetSelected(); }
bool ZslNative_CRadioButton_OnChange(CRadioButton* p_pxSelf) { return p_pxSelf->OnChange(); }
// The result comes from the radio button itself; the native adds no handling of the group.
bool ZslNative_CRadioButton_SetSelected(CRadioButton* p_pxSelf, bool p_bSelected) { return p_pxSelf->SetSelected(p_bSelected); }

CDropButton* ZslNative_CDropButton_constructor_2(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CDropButton>(p_pxSelf); }
CDropButton* ZslNative_CDropButton_constructor(CClassInstance* p_pxSelf, const void* p_kxrPos, const YStr& p_sText)
{
    // The text is copied before the window is built, as in the other constructors.
    const YStr sText(p_sText);
    return Weve::NewScriptWindow<CDropButton>(p_pxSelf, ButtonBindPnt(p_kxrPos), sText);
}
YStr ZslNative_CDropButton_GetText(CDropButton* p_pxSelf) { return p_pxSelf->GetCaption(); }
void ZslNative_CDropButton_SetText(CDropButton* p_pxSelf, const YStr& p_ksrText)
{
    // Copied so that the script's string may change while SetText runs.
    const YStr sText(p_ksrText);
    p_pxSelf->SetText(sText);
}
// A null button is refused like a cycle.
int32_t ZslNative_CDropButton_AddItem(CDropButton* p_pxSelf, CDropButton* p_pxBut) { return p_pxBut != nullptr ? p_pxSelf->AddItem(p_pxBut) : -1; }
// A null button gives -1 before a bitmap copy is made. A null bitmap is accepted and adds the item
// with an empty reference.
int32_t ZslNative_CDropButton_AddItem_2(CDropButton* p_pxSelf, CDropButton* p_pxBut, Weve::CBitmap* p_pxBitmap)
{
    return p_pxBut != nullptr ? p_pxSelf->AddItem(p_pxBut, ButtonBindCopy(p_pxBitmap)) : -1;
}
void ZslNative_CDropButton_AddLine(CDropButton* p_pxSelf) { p_pxSelf->AddLine(); }
// Returns a bare pointer to what the button holds. After SetBitmap that is a copy, so a script
// must not expect to get back the same bitmap it passed in.
Weve::CBitmap* ZslNative_CDropButton_GetBitmap(CDropButton* p_pxSelf) { return p_pxSelf->GetBitmap().GetBitmap(); }
YStr ZslNative_CDropButton_GetShortCutText(CDropButton* p_pxSelf) { return p_pxSelf->GetShortCutText(); }
// Later changes a script makes to its bitmap do not reach the button, since it holds a copy; to
// show them the script must call this again. Null passes an empty reference.
void ZslNative_CDropButton_SetBitmap(CDropButton* p_pxSelf, Weve::CBitmap* p_pxBitmap) { p_pxSelf->SetBitmap(ButtonBindCopy(p_pxBitmap)); }
void ZslNative_CDropButton_SetShortCutText(CDropButton* p_pxSelf, const YStr& p_ksrShortCut) { p_pxSelf->SetShortCutText(p_ksrShortCut); }
void ZslNative_CDropButton_ShowList(CDropButton* p_pxSelf) { p_pxSelf->ShowList(); }
// clang-format on
