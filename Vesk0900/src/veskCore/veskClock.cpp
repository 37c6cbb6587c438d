/*
 * Turns raw counters into time that does not run backwards, and builds clocks on it that can be
 * scaled and frozen. CClock reads, depending on its settings, either a 32-bit millisecond counter
 * widened to 64 bits or a microsecond timestamp with an offset that cancels jumps. CScaledClock
 * adds up the scaled steps between its updates. The game time functions all work on one shared
 * instance, which moves on only through Update or Advance.
 */
#include "veskCore/veskClock.h"

#include "yem/yConfig.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace Vesk {

namespace {

// Wrapped differences at or above this are a counter stepping back.
constexpr uint32_t kiBackwardMsDelta = 0x80000000u;

}  // namespace

CClockSettings CClockSettings::Read(YConfig* p_pxConfig, bool& po_rbFactorRefused)
{
    CClockSettings xSettings;
    po_rbFactorRefused = false;
    // Without a configuration the defaults apply, and the factor is not reported as refused.
    if (p_pxConfig == nullptr) {
        return xSettings;
    }
    xSettings.m_bMultiCoreSafe = p_pxConfig->GetSetB("Global/MultiCoreSafeTimer", true);
    const double fFactor = p_pxConfig->GetSetD("Vesk/Clock/TimeFactor", 1.0);
    // Zero, negative, infinite and NaN factors keep the default and set the flag for the caller.
    if (std::isfinite(fFactor) && fFactor > 0.0) {
        xSettings.m_fTimeFactor = fFactor;
    } else {
        po_rbFactorRefused = true;
    }
    return xSettings;
}

int64_t TruncToInt64(double p_fValue)
{
    // 2^63 is exact in a double; every double below it converts safely.
    constexpr double kfLimit = 9223372036854775808.0;
    // Converting a NaN or an out-of-range double to an integer is undefined in C++, so those cases
    // are answered before the cast.
    if (std::isnan(p_fValue)) {
        return 0;
    }
    if (p_fValue >= kfLimit) {
        return INT64_MAX;
    }
    // -2^63 itself fits an int64_t, hence "<" here but ">=" at the upper end.
    if (p_fValue < -kfLimit) {
        return INT64_MIN;
    }
    return static_cast<int64_t>(p_fValue);
}

CClock::CClock(IClockSource& p_rxSource, const CClockSettings& p_krSettings)
    : m_rxSource(p_rxSource), m_xSettings(p_krSettings)
{
}

uint64_t CClock::ReadSystemUs()
{
    if (m_xSettings.m_bMultiCoreSafe) {
        // This mode moves in whole milliseconds, so results are multiples of 1000.
        return ReadWrappedMs() * 1000u;
    }
    return static_cast<uint64_t>(ReadCorrectedTimestamp());
}

double CClock::ReadRealTimeSec()
{
    if (m_xSettings.m_bMultiCoreSafe) {
        return static_cast<double>(ReadWrappedMs()) * 0.001;
    }
    return ReadTimeSec();
}

uint64_t CClock::ReadWrappedMs()
{
    const uint32_t iRaw = m_rxSource.ReadTimeMs();
    if (!m_bHaveRawMs) {
        m_bHaveRawMs = true;
        m_iWrappedMs = iRaw;
        m_iLastRawMs = iRaw;
        return m_iWrappedMs;
    }
    // The unsigned difference carries across the wrap. A step back keeps the
    // old reading, so time neither falls nor counts the same spell twice.
    const uint32_t iDelta = iRaw - m_iLastRawMs;
    // From 0xFFFFFFF0 to 0x10 the difference is 32, a normal step across the wrap. From 1000 back
    // to 990 it is 0xFFFFFFF6 and ignored; the raw reading stays at 1000, so time resumes once the
    // counter passes that.
    if (iDelta < kiBackwardMsDelta) {
        m_iWrappedMs += iDelta;
        m_iLastRawMs = iRaw;
    }
    return m_iWrappedMs;
}

int64_t CClock::ReadCorrectedTimestamp()
{
    const int64_t iValue = m_rxSource.ReadTimestampUs() + m_iOffset;
    // Zero stands for no reading yet, so the first value is taken without a correction.
    if (m_iLast == 0) {
        m_iLast = iValue;
    }
    int64_t iResult = iValue;
    if (iValue < m_iLast) {
        // The new offset maps this raw reading to one past the last result. With offset 0, last
        // 5000 and raw 4000 it becomes 1001: the result is 5001, and a raw 4010 next gives 5011.
        ReportCorrection("down", iValue, m_iOffset + (m_iLast - iValue) + 1);
        iResult = m_iLast + 1;
    } else if (iValue - m_iLast > kiMaxForwardJumpUs) {
        // The same formula lowers the offset here, so a jump beyond the limit counts as a single
        // microsecond.
        ReportCorrection("up", iValue, m_iOffset + (m_iLast - iValue) + 1);
        iResult = m_iLast + 1;
    }
    m_iLast = iResult;
    return iResult;
}

void CClock::ReportCorrection(const char* p_pkWay, int64_t p_iValue, int64_t p_iNewOffset)
{
    char vcLine[160];
    std::snprintf(vcLine, sizeof vcLine, "Clock correction %s (%" PRId64 "/%" PRId64 ") %" PRId64 " -> %" PRId64,
                  p_pkWay, p_iValue, m_iLast, m_iOffset, p_iNewOffset);
    m_rxSource.Print(vcLine);
    // Set only after the line is formatted, which shows the old offset. For the same reason
    // callers change m_iLast after this call.
    m_iOffset = p_iNewOffset;
}

void CScaledClock::Update(CClock& p_rxClock)
{
    const int64_t iNow = p_rxClock.ReadTimeUs();
    // The first update only sets the starting point; otherwise the counter's whole value would be
    // added as one step.
    if (!m_bStarted) {
        m_bStarted = true;
        m_iLast = iNow;
    }
    if (!m_bFrozen) {
        AddScaled(iNow - m_iLast);
    }
    // Moves on while frozen too, so the frozen spell is not added after unfreezing.
    m_iLast = iNow;
}

void CScaledClock::Advance(int64_t p_iStepUs)
{
    AddScaled(p_iStepUs);
    // Moves the reference along, so the next Update adds only the rest: after a reading of 1000
    // and an Advance of 100, an Update at 1150 adds 50. Advance does not look at the frozen flag.
    m_iLast += p_iStepUs;
}

void CScaledClock::SetScale(double p_fScale)
{
    // Zero and negative scales are accepted; they stop the clock or run it backwards.
    if (std::isfinite(p_fScale)) {
        m_fScale = p_fScale;
    }
}

void CScaledClock::AddScaled(int64_t p_iStepUs)
{
    // Each step is cut towards zero by itself, so a step of 3 at scale 0.5 adds 1 and the fraction
    // is not carried over.
    m_iTime += TruncToInt64(static_cast<double>(p_iStepUs) * m_fScale);
    m_fTime = static_cast<double>(m_iTime);
}

CScaledClock& GetGameClock()
{
    static CScaledClock s_xClock;
    return s_xClock;
}

CScaledClock& GetFrameClock()
{
    static CScaledClock s_xClock;
    return s_xClock;
}

void SetGameClockScale(double p_fScale)
{
    GetGameClock().SetScale(p_fScale);
}

void FreezeGameClock()
{
    GetGameClock().SetFrozen(true);
}

void UnfreezeGameClock()
{
    GetGameClock().SetFrozen(false);
}

double GetGameTimeMs()
{
    return GetGameClock().GetTimeDouble() * 0.001;
}

int64_t GetGameTimeMsInt()
{
    // Cuts towards zero: 1999 microseconds give 1.
    return TruncToInt64(GetGameTimeMs());
}

int64_t GetGameTimeUs()
{
    return TruncToInt64(GetGameClock().GetTimeDouble());
}

uint32_t GetGameTimeUsInt()
{
    // Keeps the low 32 bits, so the value wraps about every 71.6 minutes of game time; compare
    // readings by unsigned difference.
    return static_cast<uint32_t>(GetGameTimeUs());
}

double GetGameTimeSec()
{
    return GetGameClock().GetTimeDouble() * 1e-6;
}

}  // namespace Vesk
