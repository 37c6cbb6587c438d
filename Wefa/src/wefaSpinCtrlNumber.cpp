// The number spin control: value, limits, text and attributes.
#include "wefa/wefaSpinCtrlNumber.h"

#include "wefa/wefaWindowMsg.h"
#include "wefaControlAttrib.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace Weve {

namespace {
// One log line for the call, whichever of the reals is not finite.
bool SpinAllFinite(double p_fA, double p_fB, double p_fC, double p_fD, const char* p_pkOperation)
{
    // Stops at the first value that fails the check, so the reals after it are not looked at.
    for (double fValue : {p_fA, p_fB, p_fC, p_fD}) {
        if (!ControlRealFinite(fValue, p_pkOperation)) {
            return false;
        }
    }
    return true;
}
}  // namespace

CSpinCtrlNumber::CSpinCtrlNumber()
{
    ShowValue();
}

// If one of the four reals is not finite, none of them is taken and the members keep their
// defaults. The position and the decimals, held to 0..kiMaxDecimals, apply either way.
CSpinCtrlNumber::CSpinCtrlNumber(const YPnt& p_krPos, float p_fValue, float p_fMin, float p_fMax, float p_fStep,
                                 int32_t p_iDecimals)
    : CSpinCtrl(p_krPos), m_iDecimals(std::clamp(p_iDecimals, 0, kiMaxDecimals))
{
    if (SpinAllFinite(p_fValue, p_fMin, p_fMax, p_fStep, "CSpinCtrlNumber")) {
        m_fValue = p_fValue;
        m_fMin = p_fMin;
        m_fMax = p_fMax;
        m_fStep = p_fStep;
    }
    // Written straight to the edit field rather than through SetValue, so building the control
    // fires no change event.
    ShowValue();
}

YStr CSpinCtrlNumber::GetClassDescription() const
{
    return YStr::Create("CSpinCtrlNumber Contents = %f", m_fValue);
}

// Cuts the fraction off towards zero, so -2.7 gives -2. NaN gives 0, and a value beyond the int32
// range gives the nearer end: 3e9 becomes 2147483647. The clamp must come before the cast, because
// casting an out-of-range double is undefined.
int32_t CSpinCtrlNumber::ToInt(double p_fValue)
{
    if (std::isnan(p_fValue)) {
        return 0;
    }
    return static_cast<int32_t>(
        std::clamp(std::trunc(p_fValue), static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

// On false, po_rfValue is left as it was.
bool CSpinCtrlNumber::ToFloat(double p_fValue, float& po_rfValue)
{
    if (!std::isfinite(p_fValue) || std::fabs(p_fValue) > FLT_MAX) {
        return false;
    }
    po_rfValue = static_cast<float>(p_fValue);
    return true;
}

int32_t CSpinCtrlNumber::GetValueInt() const
{
    return ToInt(m_fValue);
}

void CSpinCtrlNumber::ShowValue()
{
    // Builds the format first: with two decimals the string becomes "%.2f", which then formats the
    // value. The doubled percent sign is what survives the first pass.
    const YStr sFormat = YStr::Create("%%.%df", m_iDecimals);
    GetEdit().SetText(YStr::Create(sFormat.c_str(), m_fValue));
    InvalidateWindow();
}

// Holds the value to the limits, then updates the text and fires the change event only if the held
// value differs from the current one. A value that is not finite leaves everything as it was.
void CSpinCtrlNumber::SetValue(double p_fValue)
{
    if (!ControlRealFinite(p_fValue, "CSpinCtrlNumber::SetValue")) {
        return;
    }
    const double fValue = std::min(std::max(p_fValue, m_fMin), m_fMax);
    if (fValue == m_fValue) {
        return;
    }
    m_fValue = fValue;
    ShowValue();
    FireOnChange();
}

void CSpinCtrlNumber::SetLimits(double p_fMin, double p_fMax, double p_fStep)
{
    // The 0.0 only fills the fourth place of the check.
    if (!SpinAllFinite(0.0, p_fMin, p_fMax, p_fStep, "CSpinCtrlNumber::SetLimits")) {
        return;
    }
    m_fMin = p_fMin;
    // A maximum below the minimum is raised to it: limits 20 and 10 become 20 and 20.
    m_fMax = std::max(p_fMax, p_fMin);
    m_fStep = p_fStep;
    // Pulls the current value inside the new limits, which fires the change event only if it has
    // to move.
    SetValue(m_fValue);
}

void CSpinCtrlNumber::SetLimits(int32_t p_iMin, int32_t p_iMax, int32_t p_iStep)
{
    SetLimits(static_cast<double>(p_iMin), static_cast<double>(p_iMax), static_cast<double>(p_iStep));
}

void CSpinCtrlNumber::SetLimits(float p_fMin, float p_fMax, float p_fStep)
{
    SetLimits(static_cast<double>(p_fMin), static_cast<double>(p_fMax), static_cast<double>(p_fStep));
}

void CSpinCtrlNumber::SetDecimals(int32_t p_iDecimals)
{
    m_iDecimals = std::clamp(p_iDecimals, 0, kiMaxDecimals);
    ShowValue();
}

// A sum beyond the double range is held at the limits like any other.
void CSpinCtrlNumber::StepUp()
{
    // The clamp has to happen before SetValue, which would refuse an infinite sum and leave the
    // value where it was.
    SetValue(std::clamp(m_fValue + m_fStep, m_fMin, m_fMax));
}

void CSpinCtrlNumber::StepDown()
{
    SetValue(std::clamp(m_fValue - m_fStep, m_fMin, m_fMax));
}

bool CSpinCtrlNumber::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (p_krMsg && p_krMsg->GetClass() == UIMsg::sEditUpd && WefaSender(p_krMsg) == GetEdit().GetHandle()) {
        // Text that does not start with a number reads as 0, which is then held to the limits.
        SetValue(std::strtod(GetEdit().GetText().c_str(), nullptr));
        // Needed even after SetValue, which returns early when the held value is unchanged. With a
        // maximum and value of 10, typing 50 is held to 10, and only this call replaces the typed
        // text.
        ShowValue();
        return true;
    }
    return CSpinCtrl::DispatchMessage(p_krMsg);
}

// Limits set by attribute must fit a float. If one does not, all three stay as they were, yet the
// result is true because the key itself was recognised.
bool CSpinCtrlNumber::SetLimitAttrib(double p_fMin, double p_fMax, double p_fStep)
{
    float fMin = 0.0f;
    float fMax = 0.0f;
    float fStep = 0.0f;
    if (!ToFloat(p_fMin, fMin) || !ToFloat(p_fMax, fMax) || !ToFloat(p_fStep, fStep)) {
        YLogHook::Log(kpkControlsLogChannel, kiLogWarn, "CSpinCtrlNumber: a limit beyond the float range, refused");
        return true;
    }
    SetLimits(fMin, fMax, fStep);
    return true;
}

bool CSpinCtrlNumber::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    const double fText = std::atof(p_krValue.c_str());
    if (p_krKey == "value") {
        SetValue(fText);
    } else if (p_krKey == "min") {
        // Changing one limit sends the other two along unchanged, so SetLimits can check the whole
        // set and hold the value again.
        return SetLimitAttrib(fText, m_fMax, m_fStep);
    } else if (p_krKey == "max") {
        return SetLimitAttrib(m_fMin, fText, m_fStep);
    } else if (p_krKey == "step") {
        return SetLimitAttrib(m_fMin, m_fMax, fText);
    } else if (p_krKey == "decimals") {
        SetDecimals(YTextToInt32(p_krValue.c_str()));
    } else {
        return CWindow::SetAttrib(p_krKey, p_krValue);
    }
    return true;
}

bool CSpinCtrlNumber::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    if (p_krKey == "value") {
        // The attribute text has two decimals whatever m_iDecimals says: 1.234 reads back as
        // "1.23".
        po_rsValue = YStr::Create("%.2f", m_fValue);
    } else if (p_krKey == "min") {
        po_rsValue = YStr::Create("%.2f", m_fMin);
    } else if (p_krKey == "max") {
        po_rsValue = YStr::Create("%.2f", m_fMax);
    } else if (p_krKey == "step") {
        po_rsValue = YStr::Create("%.2f", m_fStep);
    } else if (p_krKey == "decimals") {
        po_rsValue = YStr::Create("%d", m_iDecimals);
    } else {
        return CWindow::GetAttrib(p_krKey, po_rsValue);
    }
    return true;
}

}  // namespace Weve
