#pragma once
// The number spin control: a double value between a minimum and a maximum,
// stepped by the arrows and keys, shown with a number of decimals.
#include "wefa/wefaSpinCtrl.h"

#include <cstdint>

namespace Weve {

class CSpinCtrlNumber : public CSpinCtrl
{
public:
    static constexpr int32_t kiMaxDecimals = 20;

    CSpinCtrlNumber();
    // Stored as given (the value is clamped when next set); reals that are
    // not finite leave the defaults, decimals are held at 0 .. 20.
    CSpinCtrlNumber(const YPnt& p_krPos, float p_fValue, float p_fMin, float p_fMax, float p_fStep,
                    int32_t p_iDecimals);
    ~CSpinCtrlNumber() override = default;

    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    YStr GetClassDescription() const override;
    void StepUp() override;
    void StepDown() override;

    // Clamped to the limits; a change is shown and announced. Not finite:
    // refused with a log line.
    void SetValue(double p_fValue);
    // The maximum is raised to the minimum; then the value is clamped again.
    void SetLimits(double p_fMin, double p_fMax, double p_fStep);
    void SetLimits(int32_t p_iMin, int32_t p_iMax, int32_t p_iStep);
    void SetLimits(float p_fMin, float p_fMax, float p_fStep);
    void SetDecimals(int32_t p_iDecimals);
    double GetValue() const { return m_fValue; }
    // Truncated toward zero, held at the int32 limits.
    int32_t GetValueInt() const;
    double GetMin() const { return m_fMin; }
    double GetMax() const { return m_fMax; }
    double GetStep() const { return m_fStep; }
    int32_t GetDecimals() const { return m_iDecimals; }
    // Truncation toward zero held at the int32 limits.
    static int32_t ToInt(double p_fValue);
    // False for a real that is not finite or beyond the float range.
    static bool ToFloat(double p_fValue, float& po_rfValue);

private:
    void ShowValue();
    // The limits from an attribute, all three in single precision.
    bool SetLimitAttrib(double p_fMin, double p_fMax, double p_fStep);

    double m_fValue = 0.0;
    int32_t m_iDecimals = 0;
    double m_fMin = 0.0;
    double m_fMax = 1.0;
    double m_fStep = 1.0;
};

}  // namespace Weve
