// The natives of the script classes of the two labels.
#include "wefaToolkit.zslbind.h"
#include "wefaToolkitNatives.h"

using Weve::CStaticCtrl;
using Weve::CStaticCtrlEx;

namespace {
// The script side passes a point as an untyped pointer. It must point to a live YPnt: the cast
// checks neither type nor null, and the reference is to the caller's object.
const YPnt& StaticBindPnt(const void* p_pkValue)
{
    return *static_cast<const YPnt*>(p_pkValue);
}

// The same contract as StaticBindPnt, for a YColor.
const YColor& StaticBindColor(const void* p_pkValue)
{
    return *static_cast<const YColor*>(p_pkValue);
}
}  // namespace

// clang-format off
CStaticCtrl* ZslNative_CStaticCtrl_constructor_3(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CStaticCtrl>(p_pxSelf); }
// The script object comes first, and NewScriptWindow builds the label for it from the remaining
// arguments. The point is turned back into its type on the way.
CStaticCtrl* ZslNative_CStaticCtrl_constructor(CClassInstance* p_pxSelf, const void* p_kxrPos, const YStr& p_sText, int32_t p_iTextAlignment)
{
    // The constructor is given this local string rather than the script's reference.
    const YStr sText(p_sText);
    return Weve::NewScriptWindow<CStaticCtrl>(p_pxSelf, StaticBindPnt(p_kxrPos), sText, p_iTextAlignment);
}
// The number at the end of a native's name tells overloads apart; this one takes a bitmap in place
// of a text and alignment.
CStaticCtrl* ZslNative_CStaticCtrl_constructor_2(CClassInstance* p_pxSelf, const void* p_kxrPos, const Weve::CBitmapPtr& p_pxBitmap)
{
    return Weve::NewScriptWindow<CStaticCtrl>(p_pxSelf, StaticBindPnt(p_kxrPos), p_pxBitmap);
}
void ZslNative_CStaticCtrl_ClearBitmap(CStaticCtrl* p_pxSelf) { p_pxSelf->ClearBitmap(); }
// This getter and those below it hand back the label's own value without converting or checking
// it.
int32_t ZslNative_CStaticCtrl_GetBitmapAlignment(CStaticCtrl* p_pxSelf) { return p_pxSelf->GetBitmapAlignment(); }
// The argument is not used: it only reads the flag.
bool ZslNative_CStaticCtrl_GetBitmapAutoSize(CStaticCtrl* p_pxSelf, bool) { return p_pxSelf->GetBitmapAutoSize(); }
bool ZslNative_CStaticCtrl_GetWefaAlpha(CStaticCtrl* p_pxSelf) { return p_pxSelf->GetWefaAlpha(); }
int32_t ZslNative_CStaticCtrl_GetTextAlign(CStaticCtrl* p_pxSelf) { return p_pxSelf->GetTextAlign(); }
int32_t ZslNative_CStaticCtrl_GetTextIndent(CStaticCtrl* p_pxSelf) { return p_pxSelf->GetTextIndent(); }
bool ZslNative_CStaticCtrl_GetTextLineBreak(CStaticCtrl* p_pxSelf) { return p_pxSelf->GetTextLineBreak(); }
// The label keeps the colour it was given but stops treating it as its own.
void ZslNative_CStaticCtrl_RestoreDefaultTextColor(CStaticCtrl* p_pxSelf) { p_pxSelf->RestoreDefaultTextColor(); }
// Takes a file name; the label ignores a name it already shows.
void ZslNative_CStaticCtrl_SetBitmap(CStaticCtrl* p_pxSelf, const YStr& p_sBitmap) { p_pxSelf->SetBitmap(p_sBitmap); }
// Takes a bitmap object, which the label compares by identity rather than by name.
void ZslNative_CStaticCtrl_SetBitmap_2(CStaticCtrl* p_pxSelf, const Weve::CBitmapPtr& p_pxBitmap) { p_pxSelf->SetBitmap(p_pxBitmap); }
// The number is passed on unchecked. With automatic size on, a change also fits the label again.
void ZslNative_CStaticCtrl_SetBitmapAlignment(CStaticCtrl* p_pxSelf, int32_t p_iBitmapAlignment) { p_pxSelf->SetBitmapAlignment(p_iBitmapAlignment); }
// Turning the flag on fits the size at once, growing the label if needed; turning it off leaves
// the size as it is.
void ZslNative_CStaticCtrl_SetBitmapAutoSize(CStaticCtrl* p_pxSelf, bool p_bAutoSize) { p_pxSelf->SetBitmapAutoSize(p_bAutoSize); }
// Unlike most setters here, this asks for a repaint even if the number is the same.
void ZslNative_CStaticCtrl_SetFontByInt(CStaticCtrl* p_pxSelf, int32_t p_iFont) { p_pxSelf->SetFontByInt(p_iFont); }
void ZslNative_CStaticCtrl_SetSpecialProperty(CStaticCtrl* p_pxSelf, int32_t p_iSpecial) { p_pxSelf->SetSpecialProperty(p_iSpecial); }
void ZslNative_CStaticCtrl_SetWefaAlpha(CStaticCtrl* p_pxSelf, bool p_bWefaAlpha) { p_pxSelf->SetWefaAlpha(p_bWefaAlpha); }
void ZslNative_CStaticCtrl_SetTextAlign(CStaticCtrl* p_pxSelf, int32_t p_iTextAlignment) { p_pxSelf->SetTextAlign(p_iTextAlignment); }
// The colour arrives as an untyped pointer and must point to a YColor.
void ZslNative_CStaticCtrl_SetTextColor(CStaticCtrl* p_pxSelf, const void* p_xColor) { p_pxSelf->SetTextColor(StaticBindColor(p_xColor)); }
void ZslNative_CStaticCtrl_SetTextIndent(CStaticCtrl* p_pxSelf, int32_t p_iIndent) { p_pxSelf->SetTextIndent(p_iIndent); }
// A change rebuilds the line starts at the present width, but does not fit the size.
void ZslNative_CStaticCtrl_SetTextLineBreak(CStaticCtrl* p_pxSelf, bool p_kbLineBreak) { p_pxSelf->SetTextLineBreak(p_kbLineBreak); }
// The window's own text setter: bitmap, lines and size stay.
void ZslNative_CStaticCtrl_SetTextRaw(CStaticCtrl* p_pxSelf, const YStr& p_ksrText) { p_pxSelf->SetTextRaw(p_ksrText); }

// From here on the natives serve the extended label, which has two alignments, its own font, and
// word wrap in place of the line break flag.
CStaticCtrlEx* ZslNative_CStaticCtrlEx_constructor_3(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CStaticCtrlEx>(p_pxSelf); }
// Takes a horizontal and a vertical alignment, in that order, where the plain label has one.
CStaticCtrlEx* ZslNative_CStaticCtrlEx_constructor(CClassInstance* p_pxSelf, const void* p_kxrPos, const YStr& p_sText,
                                                   int32_t p_iTextAlignmentH, int32_t p_iTextAlignmentV)
{
    return Weve::NewScriptWindow<CStaticCtrlEx>(p_pxSelf, StaticBindPnt(p_kxrPos), p_sText, p_iTextAlignmentH, p_iTextAlignmentV);
}
// Builds the label around a bitmap; its alignments stay at their defaults.
CStaticCtrlEx* ZslNative_CStaticCtrlEx_constructor_2(CClassInstance* p_pxSelf, const void* p_kxrPos, const Weve::CBitmapPtr& p_pxBitmap)
{
    return Weve::NewScriptWindow<CStaticCtrlEx>(p_pxSelf, StaticBindPnt(p_kxrPos), p_pxBitmap);
}
void ZslNative_CStaticCtrlEx_ClearBitmap(CStaticCtrlEx* p_pxSelf) { p_pxSelf->ClearBitmap(); }
// More than a read: the text is laid out again first, and with automatic size on the label's
// height may change.
int32_t ZslNative_CStaticCtrlEx_GetAutoSizeHeight(CStaticCtrlEx* p_pxSelf) { return p_pxSelf->GetAutoSizeHeight(); }
// Measures the lines of the last layout without making a new one, so a script that has just set a
// text gets the width of the earlier lines until the layout has run.
int32_t ZslNative_CStaticCtrlEx_GetAutoSizeWidth(CStaticCtrlEx* p_pxSelf) { return p_pxSelf->GetAutoSizeWidth(); }
bool ZslNative_CStaticCtrlEx_GetWefaAlpha(CStaticCtrlEx* p_pxSelf) { return p_pxSelf->GetWefaAlpha(); }
int32_t ZslNative_CStaticCtrlEx_GetTextAlignH(CStaticCtrlEx* p_pxSelf) { return p_pxSelf->GetTextAlignH(); }
int32_t ZslNative_CStaticCtrlEx_GetTextAlignV(CStaticCtrlEx* p_pxSelf) { return p_pxSelf->GetTextAlignV(); }
int32_t ZslNative_CStaticCtrlEx_GetTextIndent(CStaticCtrlEx* p_pxSelf) { return p_pxSelf->GetTextIndent(); }
bool ZslNative_CStaticCtrlEx_GetTextOutline(CStaticCtrlEx* p_pxSelf) { return p_pxSelf->GetTextOutline(); }
bool ZslNative_CStaticCtrlEx_GetWordWrap(CStaticCtrlEx* p_pxSelf) { return p_pxSelf->GetWordWrap(); }
void ZslNative_CStaticCtrlEx_SetBitmap(CStaticCtrlEx* p_pxSelf, const YStr& p_sBitmap) { p_pxSelf->SetBitmap(p_sBitmap); }
void ZslNative_CStaticCtrlEx_SetBitmap_2(CStaticCtrlEx* p_pxSelf, const Weve::CBitmapPtr& p_pxBitmap) { p_pxSelf->SetBitmap(p_pxBitmap); }
// Passes face, size and weight on as given; the label asks for the font and then a repaint.
void ZslNative_CStaticCtrlEx_SetFont(CStaticCtrlEx* p_pxSelf, const YStr& p_ksrFace, int32_t p_iSize, int32_t p_iWeight) { p_pxSelf->SetFont(p_ksrFace, p_iSize, p_iWeight); }
// The name is looked up without regard to case. An unknown one is not an error: it selects the
// fixed window frame and the normal background.
void ZslNative_CStaticCtrlEx_SetFrameType(CStaticCtrlEx* p_pxSelf, const YStr& p_ksrName) { p_pxSelf->SetFrameType(p_ksrName); }
void ZslNative_CStaticCtrlEx_SetSpecialProperty(CStaticCtrlEx* p_pxSelf, int32_t p_iSpecial) { p_pxSelf->SetSpecialProperty(p_iSpecial); }
void ZslNative_CStaticCtrlEx_SetWefaAlpha(CStaticCtrlEx* p_pxSelf, bool p_bWefaAlpha) { p_pxSelf->SetWefaAlpha(p_bWefaAlpha); }
// Sets both directions in one call, so a change to both asks for one repaint.
void ZslNative_CStaticCtrlEx_SetTextAlign(CStaticCtrlEx* p_pxSelf, int32_t p_iTextAlignmentH, int32_t p_iTextAlignmentV) { p_pxSelf->SetTextAlign(p_iTextAlignmentH, p_iTextAlignmentV); }
void ZslNative_CStaticCtrlEx_SetTextColor(CStaticCtrlEx* p_pxSelf, const void* p_kxrColor) { p_pxSelf->SetTextColor(StaticBindColor(p_kxrColor)); }
void ZslNative_CStaticCtrlEx_SetTextIndent(CStaticCtrlEx* p_pxSelf, int32_t p_iIndent) { p_pxSelf->SetTextIndent(p_iIndent); }
// Besides the look, the outline adds one to the height the label reports.
void ZslNative_CStaticCtrlEx_SetTextOutline(CStaticCtrlEx* p_pxSelf, bool p_bTextOutline) { p_pxSelf->SetTextOutline(p_bTextOutline); }
// A change marks the content for a new layout, since the lines themselves differ.
void ZslNative_CStaticCtrlEx_SetWordWrap(CStaticCtrlEx* p_pxSelf, bool p_bVal) { p_pxSelf->SetWordWrap(p_bVal); }
// clang-format on
