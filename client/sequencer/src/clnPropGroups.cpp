/*
 * Builds the composite rows from several inner spins and converts between the row's text and the
 * spin values. Each constructor parses the text, creates its spins with a callback, sets their
 * values and adds them as children. From then on a change in any spin runs the control's Report,
 * which reads all the spins again and sends one combined text through cln::PropReport. The spins
 * are held as plain pointers that Report dereferences, so they must exist before a callback can
 * reach them.
 */
#include "clnPropGroups.h"

#include "clnPropRows.h"
#include "wefa/wefaStaticCtrl.h"
#include "yem/yVec.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

Weve::CStaticCtrl* PropGroupLabel(const YPnt& p_krPos, int32_t p_iWidth, const char* p_pkText)
{
    auto* pxLabel = new Weve::CStaticCtrl(p_krPos, p_pkText, Weve::CStaticCtrl::TA_Left);
    pxLabel->SetSize(p_iWidth, 20);
    return pxLabel;
}

// A number the spins show: what is not finite shows as 0.
double PropGroupFinite(double p_fValue)
{
    return std::isfinite(p_fValue) ? p_fValue : 0.0;
}

}  // namespace

CPropVector::CPropVector(int32_t p_iRow, const YStr& p_krLabel, const YStr& p_krValue)
    : Weve::CGroupBox(YPnt(0, 0), p_krLabel), m_iRow(p_iRow)
{
    static const char* const kapkAxes[3] = {"X:", "Y:", "Z:"};
    for (int32_t i = 0; i < 3; ++i) {
        AddChild(PropGroupLabel(YPnt(5, 5 + 25 * i), 30, kapkAxes[i]));
        // All three spins are created before the second loop sets a value, because Report reads
        // all three whichever one changed. The rows sit 25 pixels apart, at y 5, 30 and 55.
        m_apxSpins[i] = new CPropPartSpin(YPnt(40, 5 + 25 * i), -1000.0, 1000.0, 0.01, 2, 70, [this] { Report(); });
    }
    Vec3 vValue;
    vValue.FromYStr(p_krValue);
    const float afValues[3] = {vValue.x, vValue.y, vValue.z};
    for (int32_t i = 0; i < 3; ++i) {
        m_apxSpins[i]->SetValue(PropGroupFinite(afValues[i]));
        AddChild(m_apxSpins[i]);
    }
}

void CPropVector::Report() const
{
    Vec3 vValue;
    vValue.x = static_cast<float>(m_apxSpins[0]->GetValue());
    vValue.y = static_cast<float>(m_apxSpins[1]->GetValue());
    vValue.z = static_cast<float>(m_apxSpins[2]->GetValue());
    cln::PropReport(*this, m_iRow, vValue.ToYStr());
}

CPropDayTime::CPropDayTime(int32_t p_iRow, const YStr& p_krSeconds) : m_iRow(p_iRow)
{
    AddChild(PropGroupLabel(YPnt(0, 0), 30, "h:m"));
    m_pxHours = new CPropPartSpin(YPnt(30, 0), 0.0, 23.0, 1.0, 0, 40, [this] { Report(); });
    AddChild(PropGroupLabel(YPnt(70, 0), 10, ":"));
    m_pxMinutes = new CPropPartSpin(YPnt(80, 0), 0.0, 59.0, 1.0, 0, 40, [this] { Report(); });
    // Text without a number parses as 0. strtod also accepts "inf" and "nan", which would
    // otherwise pass through fmod into the spins as NaN.
    const double fSeconds = PropGroupFinite(std::strtod(p_krSeconds.c_str(), nullptr));
    // Whole days are dropped: 45000 seconds show as 12:30 (12.5 hours cut to 12, 750 minutes
    // modulo 60 = 30), and 90000 seconds as 1:00.
    m_pxHours->SetValue(std::fmod(std::trunc(fSeconds / 3600.0), 24.0));
    m_pxMinutes->SetValue(std::fmod(std::trunc(fSeconds / 60.0), 60.0));
    AddChild(m_pxHours);
    AddChild(m_pxMinutes);
}

void CPropDayTime::Report() const
{
    // The hours spin gets its callback before the minutes spin exists, so Report must cope with a
    // half-built control.
    if (m_pxHours == nullptr || m_pxMinutes == nullptr) {
        return;
    }
    // Seconds below a full minute do not survive an edit, as only the two spins count: 12:30 goes
    // out as "45000.00" even if the row came in with 45059.
    const double fSeconds = std::trunc(m_pxMinutes->GetValue()) * 60.0 + std::trunc(m_pxHours->GetValue()) * 3600.0;
    cln::PropReport(*this, m_iRow, YStr::Create("%.2f", fSeconds));
}

CPropColor::CPropColor(int32_t p_iRow, const YStr& p_krLabel, const YStr& p_krValue)
    : Weve::CGroupBox(YPnt(0, 0), p_krLabel), m_iRow(p_iRow)
{
    int32_t aiValues[4] = {};
    const std::vector<YStr> vsNumbers = cln::PropSplit(p_krValue, ' ', true);
    for (size_t i = 0; i < 4 && i < vsNumbers.size(); ++i) {
        aiValues[i] = YTextToInt32(vsNumbers[i].c_str());
    }
    for (int32_t i = 0; i < 3; ++i) {
        m_apxSpins[i] = new CPropPartSpin(YPnt(5 + 45 * i, 0), 0.0, 255.0, 1.0, 0, 40, [this] { Report(); });
    }
    for (int32_t i = 0; i < 3; ++i) {
        m_apxSpins[i]->SetValue(aiValues[i]);
        AddChild(m_apxSpins[i]);
    }
    // The numbers come straight from the text and may lie outside a colour channel: "300 -5 10"
    // gives 255, 0, 10 and alpha 0.
    const YColor xColour(std::clamp(aiValues[0], 0, 255), std::clamp(aiValues[1], 0, 255),
                         std::clamp(aiValues[2], 0, 255), std::clamp(aiValues[3], 0, 255));
    m_pxField = new Weve::CPane(YPnt(140, 0), YPnt(40, 25), xColour);
    AddChild(m_pxField);
}

void CPropColor::Report() const
{
    // The field is created last, so this check also holds back reports while the constructor is
    // still setting the spins.
    if (m_pxField == nullptr) {
        return;
    }
    const int32_t iRed = m_apxSpins[0]->GetValueInt();
    const int32_t iGreen = m_apxSpins[1]->GetValueInt();
    const int32_t iBlue = m_apxSpins[2]->GetValueInt();
    // No spin stands for alpha, so after an edit both the field and the reported text carry 255,
    // whatever the row's text held.
    m_pxField->SetColor(YColor(iRed, iGreen, iBlue, 255));
    cln::PropReport(*this, m_iRow, YStr::Create("%d %d %d %d", iRed, iGreen, iBlue, 255));
}
