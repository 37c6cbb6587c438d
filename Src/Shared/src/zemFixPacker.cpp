/*
 * Passes single fields to a bit stream and deals with those it refuses. Nothing happens once a
 * writing archive has failed; otherwise the stream tries the field as it is, and a refused write
 * is reported and, for Int and Float, tried again with a clamped value. A refused read returns
 * without a report.
 */
#include "zemFixPacker.h"

#include "yem/yArc.h"
#include "yem/yAssertHook.h"
#include "yem/yStr.h"

#include <cmath>

namespace ZEM {

namespace {

// The end of an n-bit range above the minimum nearest to the value.
int64_t FixPackClamp(double p_fValue, int32_t p_iMinimum, int32_t p_iBits)
{
    const int64_t iLow = p_iMinimum;
    // Worked out in 64 bits because a width of 32 would overflow an int32_t. A minimum of -10 with
    // 4 bits gives -10 to 5.
    const int64_t iHigh = iLow + static_cast<int64_t>((uint64_t{1} << p_iBits) - 1);
    // Negated because any comparison with NaN is false, which brings NaN into this branch.
    if (!(p_fValue >= static_cast<double>(iLow))) {
        return iLow;  // NaN included
    }
    return p_fValue > static_cast<double>(iHigh) ? iHigh : static_cast<int64_t>(p_fValue);
}

bool FixPackWidthOk(int32_t p_iBits)
{
    return p_iBits >= 1 && p_iBits <= 32;
}

}  // namespace

CFixPacker::CFixPacker(YArc& p_rxArc, const char* p_pkFile)
    : m_rxArc(p_rxArc), m_xBits(&p_rxArc), m_pkFile(p_pkFile), m_bWriting(p_rxArc.Writing())
{
}

bool CFixPacker::WriteFailed() const
{
    // The direction was noted in the constructor, so an archive that no longer writes must have
    // failed since.
    return m_bWriting && !m_rxArc.Writing();
}

void CFixPacker::Report(int32_t p_iLine, const char* p_pkText) const
{
    YAssertHook::Report(m_pkFile, p_iLine, kpkFixPackerTitle, false, p_pkText);
}

void CFixPacker::Int(int32_t& p_riValue, int32_t p_iBits, int32_t p_iMinimum, int32_t p_iLine, const char* p_pkName,
                     const char* p_pkBitsName)
{
    if (WriteFailed()) {
        return;
    }
    if (m_xBits.DoBits(&p_riValue, p_iMinimum, p_iBits) || !Writing()) {
        return;
    }
    YStr sText;
    if (p_pkBitsName != nullptr) {
        sText.Format("%s(%i) exceeds %s bits (min: %i)", p_pkName, p_riValue, p_pkBitsName, p_iMinimum);
    } else {
        sText.Format("%s(%i) exceeds %i bits (min: %i)", p_pkName, p_riValue, p_iBits, p_iMinimum);
    }
    Report(p_iLine, sText.c_str());
    // Widths outside 1 to 32 get the report alone; nothing is written in the field's place.
    if (FixPackWidthOk(p_iBits)) {
        p_riValue = static_cast<int32_t>(FixPackClamp(p_riValue, p_iMinimum, p_iBits));
        m_xBits.DoBits(&p_riValue, p_iMinimum, p_iBits);
    }
}

void CFixPacker::Float(float& p_rfValue, int32_t p_iMinimum, int32_t p_iBits, float p_fStep, int32_t p_iLine,
                       const char* p_pkName)
{
    if (WriteFailed()) {
        return;
    }
    // Kept so that the report and the clamping use the caller's value, whatever DoFloat leaves in
    // the variable.
    const float fWanted = p_rfValue;
    if (m_xBits.DoFloat(&p_rfValue, p_iMinimum, p_iBits, p_fStep) || !Writing()) {
        return;
    }
    YStr sText;
    sText.Format("%s(%.2f) exceeds %i bits (min: %i)", p_pkName, static_cast<double>(fWanted), p_iBits, p_iMinimum);
    Report(p_iLine, sText.c_str());
    if (FixPackWidthOk(p_iBits)) {
        // The range counts steps, not units: with a step of 0.5, a minimum of 0 and 4 bits, a
        // wanted 9.0 is 18 steps, is clamped to 15 and leaves 7.5 in the caller's variable.
        const double fSteps = std::nearbyint(static_cast<double>(fWanted / p_fStep));
        int32_t iSteps = static_cast<int32_t>(FixPackClamp(fSteps, p_iMinimum, p_iBits));
        m_xBits.DoBits(&iSteps, p_iMinimum, p_iBits);
        p_rfValue = static_cast<float>(iSteps) * p_fStep;
    }
}

void CFixPacker::Bool(bool& p_rbValue, int32_t p_iLine, const char* p_pkName)
{
    if (WriteFailed()) {
        return;
    }
    if (m_xBits.DoBool(&p_rbValue) || !Writing()) {
        return;
    }
    YStr sText;
    sText.Format("%s(%i) exceeds true or false", p_pkName, p_rbValue ? 1 : 0);
    Report(p_iLine, sText.c_str());
}

void CFixPacker::Raw(void* p_pData, int32_t p_iBits, int32_t p_iLine)
{
    if (WriteFailed()) {
        return;
    }
    if (!m_xBits.DoBytes(static_cast<uint8_t*>(p_pData), p_iBits) && Writing()) {
        Report(p_iLine, "data fail");
    }
}

}  // namespace ZEM
