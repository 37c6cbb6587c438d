// The natives of the value controls' script classes: spin controls,
// slider, scroll bar and progress bar. Reals from scripts are single
// precision; the number spin control keeps doubles and hands out floats
// and ints held at their limits.
#include "wefaToolkit.zslbind.h"
#include "wefaToolkitNatives.h"

#include <cfloat>

using Weve::CProgressBar;
using Weve::CScrollBar;
using Weve::CSlider;
using Weve::CSpinCtrl;
using Weve::CSpinCtrlNumber;
using Weve::CSpinCtrlText;

namespace {
// The script side passes structs as untyped pointers. Nothing is checked here, so the pointer must
// be non-null and point to a YPnt.
const YPnt& ValueBindPnt(const void* p_pkValue)
{
    return *static_cast<const YPnt*>(p_pkValue);
}

// Same rule as for points: the pointer must be non-null and point to a YColor.
const YColor& ValueBindColor(const void* p_pkValue)
{
    return *static_cast<const YColor*>(p_pkValue);
}

// The holder of a control's m_xOnChange (member 3); lower indices are CWindow's.
CClassInstance* ValueBindHolder(CZSLProcess* p_pxProcess, Weve::CWindow* p_pxSelf, Weve::CCallbackMember* p_pxMember,
                                int32_t p_iIndex)
{
    // A null control takes this path as well, so p_pxMember is not touched below unless the
    // control exists. That is what lets the callers pass a null member along with a null control.
    if (p_pxSelf == nullptr || p_iIndex != 3) {
        return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex);
    }
    CClassInstance* pxHolder = ZslNewProcRefHolder(p_pxProcess, &p_pxMember->GetProc());
    if (pxHolder != nullptr) {
        // The holder refers to data inside the control, so it is tied to the life of the control's
        // script side.
        pxHolder->TieDataLife(p_pxSelf->GetScriptLife());
    }
    return pxHolder;
}

// A float beyond the range a script real holds is held at its limits.
float ValueBindFloat(double p_fValue)
{
    float fValue = 0.0f;
    // ToFloat reports whether the value fits. When it refuses, the sign picks the limit, so a
    // large negative number ends at -FLT_MAX.
    if (CSpinCtrlNumber::ToFloat(p_fValue, fValue)) {
        return fValue;
    }
    return p_fValue > 0.0 ? FLT_MAX : -FLT_MAX;
}
}  // namespace

// clang-format off
CClassInstance* ZslMemberHolder_CScrollBar(CZSLProcess* p_pxProcess, CScrollBar* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CWindow(p_pxProcess, p_pxSelf, p_iIndex); }
// The address of m_xOnChange is formed after a null test, since a member address must not be taken
// through a null control.
CClassInstance* ZslMemberHolder_CSpinCtrl(CZSLProcess* p_pxProcess, CSpinCtrl* p_pxSelf, int32_t p_iIndex) { return ValueBindHolder(p_pxProcess, p_pxSelf, p_pxSelf != nullptr ? &p_pxSelf->m_xOnChange : nullptr, p_iIndex); }
// The number spin control adds no indices of its own: index 3 still means the change callback of
// the base class.
CClassInstance* ZslMemberHolder_CSpinCtrlNumber(CZSLProcess* p_pxProcess, CSpinCtrlNumber* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CSpinCtrl(p_pxProcess, p_pxSelf, p_iIndex); }
CClassInstance* ZslMemberHolder_CSpinCtrlText(CZSLProcess* p_pxProcess, CSpinCtrlText* p_pxSelf, int32_t p_iIndex) { return ZslMemberHolder_CSpinCtrl(p_pxProcess, p_pxSelf, p_iIndex); }
// Slider and progress bar have their own m_xOnChange but share index 3 with the spin controls
// through ValueBindHolder.
CClassInstance* ZslMemberHolder_CSlider(CZSLProcess* p_pxProcess, CSlider* p_pxSelf, int32_t p_iIndex) { return ValueBindHolder(p_pxProcess, p_pxSelf, p_pxSelf != nullptr ? &p_pxSelf->m_xOnChange : nullptr, p_iIndex); }
CClassInstance* ZslMemberHolder_CProgressBar(CZSLProcess* p_pxProcess, CProgressBar* p_pxSelf, int32_t p_iIndex) { return ValueBindHolder(p_pxProcess, p_pxSelf, p_pxSelf != nullptr ? &p_pxSelf->m_xOnChange : nullptr, p_iIndex); }

// The suffix _2 marks a second script overload, here the constructor without arguments, which
// leaves position, style and range to the defaults of the C++ constructor.
CScrollBar* ZslNative_CScrollBar_constructor_2(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CScrollBar>(p_pxSelf); }
// The position has to be a real point: it is dereferenced before the window is made.
CScrollBar* ZslNative_CScrollBar_constructor(CClassInstance* p_pxSelf, const void* p_kxrPos, int32_t p_iStyle, int32_t p_iScrollRange) { return Weve::NewScriptWindow<CScrollBar>(p_pxSelf, ValueBindPnt(p_kxrPos), p_iStyle, p_iScrollRange); }
// From here on the natives use p_pxSelf without a null test, unlike the member holders above, so a
// script call must arrive with a live control.
int32_t ZslNative_CScrollBar_GetPageSize(CScrollBar* p_pxSelf) { return p_pxSelf->GetPageSize(); }
int32_t ZslNative_CScrollBar_GetScrollLimit(CScrollBar* p_pxSelf) { return p_pxSelf->GetScrollLimit(); }
int32_t ZslNative_CScrollBar_GetScrollPos(CScrollBar* p_pxSelf) { return p_pxSelf->GetScrollPos(); }
int32_t ZslNative_CScrollBar_GetScrollRange(CScrollBar* p_pxSelf) { return p_pxSelf->GetScrollRange(); }
int32_t ZslNative_CScrollBar_GetScrollSpeed(CScrollBar* p_pxSelf) { return p_pxSelf->GetScrollSpeed(); }
void ZslNative_CScrollBar_SetButtons(CScrollBar* p_pxSelf, bool p_bButtons) { p_pxSelf->SetButtons(p_bButtons); }
// The setters with a result pass on what the control returns, so a script gets the control's
// answer and not an echo of its own argument.
int32_t ZslNative_CScrollBar_SetPageSize(CScrollBar* p_pxSelf, int32_t p_iPageSize) { return p_pxSelf->SetPageSize(p_iPageSize); }
int32_t ZslNative_CScrollBar_SetScrollPos(CScrollBar* p_pxSelf, int32_t p_iScrollPos) { return p_pxSelf->SetScrollPos(p_iScrollPos); }
void ZslNative_CScrollBar_SetScrollRange(CScrollBar* p_pxSelf, int32_t p_iRange) { p_pxSelf->SetScrollRange(p_iRange); }
int32_t ZslNative_CScrollBar_SetScrollSpeed(CScrollBar* p_pxSelf, int32_t p_iSpeed) { return p_pxSelf->SetScrollSpeed(p_iSpeed); }
void ZslNative_CScrollBar_SetStyle(CScrollBar* p_pxSelf, int32_t p_iStyle) { p_pxSelf->SetStyle(p_iStyle); }

CSpinCtrl* ZslNative_CSpinCtrl_constructor_2(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CSpinCtrl>(p_pxSelf); }
CSpinCtrl* ZslNative_CSpinCtrl_constructor(CClassInstance* p_pxSelf, const void* p_kxrPos) { return Weve::NewScriptWindow<CSpinCtrl>(p_pxSelf, ValueBindPnt(p_kxrPos)); }
bool ZslNative_CSpinCtrl_OnChange(CSpinCtrl* p_pxSelf) { return p_pxSelf->OnChange(); }
void ZslNative_CSpinCtrl_SetEditable(CSpinCtrl* p_pxSelf, bool p_bEditable) { p_pxSelf->SetEditable(p_bEditable); }
void ZslNative_CSpinCtrl_SetStyle(CSpinCtrl* p_pxSelf, int32_t p_iStyle) { p_pxSelf->SetStyle(p_iStyle); }

CSpinCtrlNumber* ZslNative_CSpinCtrlNumber_constructor_2(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CSpinCtrlNumber>(p_pxSelf); }
// The limits and the step arrive as single precision, so the control works with the nearest float
// of what the script wrote, not with the exact decimal.
CSpinCtrlNumber* ZslNative_CSpinCtrlNumber_constructor(CClassInstance* p_pxSelf, const void* p_kxrPos, float p_fValue, float p_fMinValue, float p_fMaxValue, float p_fStep, int32_t p_iDecimals)
{
    return Weve::NewScriptWindow<CSpinCtrlNumber>(p_pxSelf, ValueBindPnt(p_kxrPos), p_fValue, p_fMinValue, p_fMaxValue, p_fStep, p_iDecimals);
}
// The control's value may exceed what a float holds, so it goes through ValueBindFloat and comes
// back as FLT_MAX or -FLT_MAX instead of infinity.
float ZslNative_CSpinCtrlNumber_GetValueFloat(CSpinCtrlNumber* p_pxSelf) { return ValueBindFloat(p_pxSelf->GetValue()); }
// The conversion to an integer is left to the control here, while GetLimitsInt below converts each
// limit itself with ToInt.
int32_t ZslNative_CSpinCtrlNumber_GetValueInt(CSpinCtrlNumber* p_pxSelf) { return p_pxSelf->GetValueInt(); }
void ZslNative_CSpinCtrlNumber_SetDecimals(CSpinCtrlNumber* p_pxSelf, int32_t p_iDecimals) { p_pxSelf->SetDecimals(p_iDecimals); }
void ZslNative_CSpinCtrlNumber_SetLimits(CSpinCtrlNumber* p_pxSelf, float p_fMin, float p_fMax, float p_fStep) { p_pxSelf->SetLimits(p_fMin, p_fMax, p_fStep); }
// Integer overload of SetLimits; both overloads end in the control's SetLimits with the order
// minimum, maximum, step.
void ZslNative_CSpinCtrlNumber_SetLimits_2(CSpinCtrlNumber* p_pxSelf, int32_t p_iMin, int32_t p_iMax, int32_t p_iStep) { p_pxSelf->SetLimits(p_iMin, p_iMax, p_iStep); }
// Widening adds no precision: a script's 0.1 arrives as about 0.1000000015, so comparing it with
// the double 0.1 fails.
void ZslNative_CSpinCtrlNumber_SetValue(CSpinCtrlNumber* p_pxSelf, float p_fValue) { p_pxSelf->SetValue(static_cast<double>(p_fValue)); }
// A double holds each 32-bit integer exactly. Going through the float overload would turn 16777217
// into 16777216.
void ZslNative_CSpinCtrlNumber_SetValue_2(CSpinCtrlNumber* p_pxSelf, int32_t p_iValue) { p_pxSelf->SetValue(static_cast<double>(p_iValue)); }
// clang-format on

void ZslNative_CSpinCtrlNumber_GetLimitsFloat(CSpinCtrlNumber* p_pxSelf, float* po_fMin, float* po_fMax,
                                              float* po_fStep)
{
    // The two arrays are matched by position, so minimum, maximum and step must stand in the same
    // order in both.
    float* const apfOut[] = {po_fMin, po_fMax, po_fStep};
    const double afValue[] = {p_pxSelf->GetMin(), p_pxSelf->GetMax(), p_pxSelf->GetStep()};
    for (int32_t i = 0; i < 3; ++i) {
        // Outputs are optional: a null pointer skips that value and the others are still written.
        if (apfOut[i] != nullptr) {
            *apfOut[i] = ValueBindFloat(afValue[i]);
        }
    }
}

void ZslNative_CSpinCtrlNumber_GetLimitsInt(CSpinCtrlNumber* p_pxSelf, int32_t* po_iMin, int32_t* po_iMax,
                                            int32_t* po_iStep)
{
    // Same pairing by position as in GetLimitsFloat, but each limit passes through ToInt, so
    // fractions such as a step of 0.5 cannot come back unchanged.
    int32_t* const apiOut[] = {po_iMin, po_iMax, po_iStep};
    const double afValue[] = {p_pxSelf->GetMin(), p_pxSelf->GetMax(), p_pxSelf->GetStep()};
    for (int32_t i = 0; i < 3; ++i) {
        // A null output is skipped here too, so a script can ask for a single limit.
        if (apiOut[i] != nullptr) {
            *apiOut[i] = CSpinCtrlNumber::ToInt(afValue[i]);
        }
    }
}

// clang-format off
CSpinCtrlText* ZslNative_CSpinCtrlText_constructor_2(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CSpinCtrlText>(p_pxSelf); }
CSpinCtrlText* ZslNative_CSpinCtrlText_constructor(CClassInstance* p_pxSelf, const void* p_kxrPos) { return Weve::NewScriptWindow<CSpinCtrlText>(p_pxSelf, ValueBindPnt(p_kxrPos)); }
YStr ZslNative_CSpinCtrlText_GetText(CSpinCtrlText* p_pxSelf) { return p_pxSelf->GetText(); }
// Builds a new string from the characters instead of handing over the script's own YStr object.
// Text after an embedded zero character is dropped by this. FindItem below passes the script's
// string directly.
int32_t ZslNative_CSpinCtrlText_AddItem(CSpinCtrlText* p_pxSelf, const YStr& p_sString) { return p_pxSelf->AddItem(YStr(p_sString.c_str())); }
int32_t ZslNative_CSpinCtrlText_DeleteItem(CSpinCtrlText* p_pxSelf, int32_t p_iIndex) { return p_pxSelf->DeleteItem(p_iIndex); }
int32_t ZslNative_CSpinCtrlText_FindItem(CSpinCtrlText* p_pxSelf, const YStr& p_sString) { return p_pxSelf->FindItem(p_sString); }
YStr ZslNative_CSpinCtrlText_GetItem(CSpinCtrlText* p_pxSelf, int32_t p_iIndex) { return p_pxSelf->GetItem(p_iIndex); }
int32_t ZslNative_CSpinCtrlText_GetSelectedItem(CSpinCtrlText* p_pxSelf) { return p_pxSelf->GetSelectedItem(); }
int32_t ZslNative_CSpinCtrlText_NumItems(CSpinCtrlText* p_pxSelf) { return p_pxSelf->NumItems(); }
int32_t ZslNative_CSpinCtrlText_Select(CSpinCtrlText* p_pxSelf, int32_t p_iIndex) { return p_pxSelf->Select(p_iIndex); }
// The character comes as an integer code and is passed on unchanged, so any interpretation of the
// code lies with the control.
bool ZslNative_CSpinCtrlText_SelectNextItemBeginningWithChar(CSpinCtrlText* p_pxSelf, int32_t p_iChar) { return p_pxSelf->SelectNextItemBeginningWithChar(p_iChar); }

CSlider* ZslNative_CSlider_constructor_2(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CSlider>(p_pxSelf); }
// Style and range are passed on unchecked; what the control made of them can be read back with
// GetStyle and GetSliderRange.
CSlider* ZslNative_CSlider_constructor(CClassInstance* p_pxSelf, const void* p_kxrPos, int32_t p_iStyle, int32_t p_iSliderRange) { return Weve::NewScriptWindow<CSlider>(p_pxSelf, ValueBindPnt(p_kxrPos), p_iStyle, p_iSliderRange); }
int32_t ZslNative_CSlider_GetSliderPos(CSlider* p_pxSelf) { return p_pxSelf->GetSliderPos(); }
int32_t ZslNative_CSlider_GetSliderRange(CSlider* p_pxSelf) { return p_pxSelf->GetSliderRange(); }
int32_t ZslNative_CSlider_GetStyle(CSlider* p_pxSelf) { return p_pxSelf->GetStyle(); }
bool ZslNative_CSlider_OnChange(CSlider* p_pxSelf) { return p_pxSelf->OnChange(); }
int32_t ZslNative_CSlider_SetSliderPos(CSlider* p_pxSelf, int32_t p_iSliderPos) { return p_pxSelf->SetSliderPos(p_iSliderPos); }
void ZslNative_CSlider_SetSliderRange(CSlider* p_pxSelf, int32_t p_iRange) { p_pxSelf->SetSliderRange(p_iRange); }
void ZslNative_CSlider_SetStyle(CSlider* p_pxSelf, int32_t p_iStyle) { p_pxSelf->SetStyle(p_iStyle); }

CProgressBar* ZslNative_CProgressBar_constructor_2(CClassInstance* p_pxSelf) { return Weve::NewScriptWindow<CProgressBar>(p_pxSelf); }
// Takes an orientation instead of a position, unlike the other controls bound here, so a script
// has to place the bar separately.
CProgressBar* ZslNative_CProgressBar_constructor(CClassInstance* p_pxSelf, bool p_bVertical) { return Weve::NewScriptWindow<CProgressBar>(p_pxSelf, p_bVertical); }
// Progress and range pass straight through as script reals, without the clamping by ValueBindFloat
// that the number spin control needs for its doubles.
float ZslNative_CProgressBar_GetProgress(CProgressBar* p_pxSelf) { return p_pxSelf->GetProgress(); }
float ZslNative_CProgressBar_GetRange(CProgressBar* p_pxSelf) { return p_pxSelf->GetRange(); }
bool ZslNative_CProgressBar_GetVertical(CProgressBar* p_pxSelf) { return p_pxSelf->GetVertical(); }
bool ZslNative_CProgressBar_OnChange(CProgressBar* p_pxSelf) { return p_pxSelf->OnChange(); }
// The script name differs from the C++ one: this calls SetBarBackgroundColor, so look for that
// name when tracing the call.
void ZslNative_CProgressBar_SetBackgroundColor(CProgressBar* p_pxSelf, const void* p_kxrColor) { p_pxSelf->SetBarBackgroundColor(ValueBindColor(p_kxrColor)); }
void ZslNative_CProgressBar_SetBarColor(CProgressBar* p_pxSelf, const void* p_xColor) { p_pxSelf->SetBarColor(ValueBindColor(p_xColor)); }
// Background first, foreground second. Both have the same type, so the compiler would not notice a
// swap.
void ZslNative_CProgressBar_SetBitmaps(CProgressBar* p_pxSelf, const Weve::CBitmapPtr& p_spxBGBitmap, const Weve::CBitmapPtr& p_spxFGBitmap) { p_pxSelf->SetBitmaps(p_spxBGBitmap, p_spxFGBitmap); }
float ZslNative_CProgressBar_SetProgress(CProgressBar* p_pxSelf, float p_fProgress) { return p_pxSelf->SetProgress(p_fProgress); }
float ZslNative_CProgressBar_SetRange(CProgressBar* p_pxSelf, float p_fRange) { return p_pxSelf->SetRange(p_fRange); }
void ZslNative_CProgressBar_SetVertical(CProgressBar* p_pxSelf, bool p_bVertical) { p_pxSelf->SetVertical(p_bVertical); }
// clang-format on
