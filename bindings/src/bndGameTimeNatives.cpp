// Natives of the script classes CGameTimeSpan and CGameTime: seconds as a
// double, compared exactly; factors are script reals.
#include "bndEngineLogic.zslbind.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

using Vesk::CGameTime;
using Vesk::CGameTimeSpan;

// Seconds as a script real: beyond the float range an infinity, as the
// hardware conversion gives it, instead of an undefined cast.
float BndSecondsF(double p_fSeconds)
{
    // NaN fails both comparisons and reaches the cast, which keeps it NaN. For example 1e39 lies
    // above FLT_MAX, about 3.4e38, and gives infinity, while 0.1 is simply rounded to the nearest
    // float.
    if (p_fSeconds > FLT_MAX) {
        return HUGE_VALF;
    }
    if (p_fSeconds < -FLT_MAX) {
        return -HUGE_VALF;
    }
    return static_cast<float>(p_fSeconds);
}

// Truncated toward zero; outside the int range (and NaN) the range's end.
int32_t BndSecondsI(double p_fSeconds)
{
    // Has to come before the range tests: NaN fails every ordered comparison, so it would slip
    // past both and reach an integer cast that is undefined for it.
    if (std::isnan(p_fSeconds)) {
        return INT32_MIN;
    }
    // Both limits are exact as doubles, so no rounding blurs the edge. 2147483647.5 gives
    // INT32_MAX, just as truncation would, and so does 1e12.
    if (p_fSeconds >= 2147483647.0) {
        return INT32_MAX;
    }
    if (p_fSeconds <= -2147483648.0) {
        return INT32_MIN;
    }
    // Only values strictly between the two limits arrive here, which makes the cast defined: 2.9
    // gives 2 and -2.9 gives -2.
    return static_cast<int32_t>(p_fSeconds);
}

// Passes the seconds through the archive and returns what the local copy holds afterwards. The
// callers build a new value from the result, so one path serves an archive that reads the number
// and one that replaces it.
double BndArcSeconds(YArc& p_rxArc, double p_fSeconds)
{
    DoYArc(p_rxArc, p_fSeconds);
    return p_fSeconds;
}

}  // namespace

// CGameTimeSpan
YStr ZslValueText_CGameTimeSpan(const CGameTimeSpan& p_krValue)
{
    // The %f format prints six decimals: 1.5 becomes 1.500000, and a span of 0.0000001 shows as
    // 0.000000 although it is not equal to zero.
    return YStr::Create("%f", p_krValue.GetSeconds());
}
// The instance parameter is unnamed because the span takes nothing from it; the caller receives a
// new heap object.
CGameTimeSpan* ZslNative_CGameTimeSpan_constructor(CClassInstance*)
{
    return new CGameTimeSpan();
}
CGameTimeSpan* ZslNative_CGameTimeSpan_op_Assign(CGameTimeSpan* p_pxSelf, const CGameTimeSpan& p_kxrO)
{
    *p_pxSelf = p_kxrO;
    // Returning the object itself lets a script chain assignments; the compound operators below do
    // the same.
    return p_pxSelf;
}
void ZslNative_CGameTimeSpan_DoYArc(CGameTimeSpan* p_pxSelf, YArc& arc)
{
    *p_pxSelf = CGameTimeSpan(BndArcSeconds(arc, p_pxSelf->GetSeconds()));
}
float ZslNative_CGameTimeSpan_GetSecondsF(CGameTimeSpan* p_pxSelf)
{
    return BndSecondsF(p_pxSelf->GetSeconds());
}
int32_t ZslNative_CGameTimeSpan_GetSecondsI(CGameTimeSpan* p_pxSelf)
{
    return BndSecondsI(p_pxSelf->GetSeconds());
}
CGameTimeSpan ZslNative_CGameTimeSpan_OneMilliSecond()
{
    // 0.001 has no exact binary form, so a thousand of these added up need not compare equal to
    // OneSecond.
    return CGameTimeSpan(0.001);
}
CGameTimeSpan ZslNative_CGameTimeSpan_OneSecond()
{
    return CGameTimeSpan(1.0);
}
YStr ZslNative_CGameTimeSpan_ToString(CGameTimeSpan* p_pxSelf)
{
    return ZslValueText_CGameTimeSpan(*p_pxSelf);
}
bool ZslNative_CGameTimeSpan_op_NotEqual(CGameTimeSpan* p_pxSelf, const CGameTimeSpan& p_kxrO)
{
    return *p_pxSelf != p_kxrO;
}
// The factor is a float widened to double before the product. A script's 0.1 therefore counts as
// about 0.1000000015, and 10 seconds times it gives about 1.000000015, not exactly 1.
CGameTimeSpan ZslNative_CGameTimeSpan_op_Mul(CGameTimeSpan* p_pxSelf, float p_fFactor)
{
    return CGameTimeSpan(p_pxSelf->GetSeconds() * p_fFactor);
}
// Goes through op_Mul so that both forms round alike; the other compound span operators reuse
// their plain forms in the same way.
CGameTimeSpan* ZslNative_CGameTimeSpan_op_MulAssign(CGameTimeSpan* p_pxSelf, float p_fFactor)
{
    *p_pxSelf = ZslNative_CGameTimeSpan_op_Mul(p_pxSelf, p_fFactor);
    return p_pxSelf;
}
CGameTimeSpan ZslNative_CGameTimeSpan_op_Add(CGameTimeSpan* p_pxSelf, const CGameTimeSpan& p_kxrO)
{
    return CGameTimeSpan(p_pxSelf->GetSeconds() + p_kxrO.GetSeconds());
}
CGameTimeSpan* ZslNative_CGameTimeSpan_op_AddAssign(CGameTimeSpan* p_pxSelf, const CGameTimeSpan& p_kxrO)
{
    *p_pxSelf = ZslNative_CGameTimeSpan_op_Add(p_pxSelf, p_kxrO);
    return p_pxSelf;
}
// The result is not clamped at zero: 1 second minus 3 seconds is a span of -2 seconds.
CGameTimeSpan ZslNative_CGameTimeSpan_op_Sub(CGameTimeSpan* p_pxSelf, const CGameTimeSpan& p_kxrO)
{
    return CGameTimeSpan(p_pxSelf->GetSeconds() - p_kxrO.GetSeconds());
}
CGameTimeSpan* ZslNative_CGameTimeSpan_op_SubAssign(CGameTimeSpan* p_pxSelf, const CGameTimeSpan& p_kxrO)
{
    *p_pxSelf = ZslNative_CGameTimeSpan_op_Sub(p_pxSelf, p_kxrO);
    return p_pxSelf;
}
// Floating-point division, so a factor of zero does not trap: a positive span becomes infinity and
// a zero span NaN. GetSecondsI then reports these as INT32_MAX and INT32_MIN.
CGameTimeSpan ZslNative_CGameTimeSpan_op_Div(CGameTimeSpan* p_pxSelf, float p_fFactor)
{
    return CGameTimeSpan(p_pxSelf->GetSeconds() / p_fFactor);
}
CGameTimeSpan* ZslNative_CGameTimeSpan_op_DivAssign(CGameTimeSpan* p_pxSelf, float p_fFactor)
{
    *p_pxSelf = ZslNative_CGameTimeSpan_op_Div(p_pxSelf, p_fFactor);
    return p_pxSelf;
}
bool ZslNative_CGameTimeSpan_op_Less(CGameTimeSpan* p_pxSelf, const CGameTimeSpan& p_kxrO)
{
    return *p_pxSelf < p_kxrO;
}
bool ZslNative_CGameTimeSpan_op_LessEqual(CGameTimeSpan* p_pxSelf, const CGameTimeSpan& p_kxrO)
{
    return *p_pxSelf <= p_kxrO;
}
// The overload for a plain script real, which is taken as a number of seconds.
CGameTimeSpan* ZslNative_CGameTimeSpan_op_Assign_2(CGameTimeSpan* p_pxSelf, float p_fValue)
{
    *p_pxSelf = CGameTimeSpan(p_fValue);
    return p_pxSelf;
}
bool ZslNative_CGameTimeSpan_op_Equal(CGameTimeSpan* p_pxSelf, const CGameTimeSpan& p_kxrO)
{
    return *p_pxSelf == p_kxrO;
}
bool ZslNative_CGameTimeSpan_op_Greater(CGameTimeSpan* p_pxSelf, const CGameTimeSpan& p_kxrO)
{
    return *p_pxSelf > p_kxrO;
}
bool ZslNative_CGameTimeSpan_op_GreaterEqual(CGameTimeSpan* p_pxSelf, const CGameTimeSpan& p_kxrO)
{
    return *p_pxSelf >= p_kxrO;
}

// CGameTime
YStr ZslValueText_CGameTime(const CGameTime& p_krValue)
{
    return YStr::Create("%f", p_krValue.GetSeconds());
}
CGameTime* ZslNative_CGameTime_constructor(CClassInstance*)
{
    return new CGameTime();
}
CGameTime* ZslNative_CGameTime_op_Assign(CGameTime* p_pxSelf, const CGameTime& p_kxrO)
{
    *p_pxSelf = p_kxrO;
    return p_pxSelf;
}
void ZslNative_CGameTime_DoYArc(CGameTime* p_pxSelf, YArc& arc)
{
    *p_pxSelf = CGameTime(BndArcSeconds(arc, p_pxSelf->GetSeconds()));
}
// strtod reads the leading number and ignores what follows, so "12.5s" gives 12.5. Text without a
// number gives 0.0, the same seconds as GetNullTime, so a failed parse cannot be told from a real
// zero.
void ZslNative_CGameTime_FromString(CGameTime* p_pxSelf, const YStr& p_sTime)
{
    *p_pxSelf = CGameTime(std::strtod(p_sTime.c_str(), nullptr));
}
// Invalid is expressed as -1 seconds, not as a separate flag, which keeps it apart from the null
// time at 0 seconds.
CGameTime ZslNative_CGameTime_GetInvalidTime()
{
    return CGameTime(-1.0);
}
CGameTime ZslNative_CGameTime_GetNullTime()
{
    return CGameTime(0.0);
}
float ZslNative_CGameTime_GetSecondsF(CGameTime* p_pxSelf)
{
    return BndSecondsF(p_pxSelf->GetSeconds());
}
int32_t ZslNative_CGameTime_GetSecondsI(CGameTime* p_pxSelf)
{
    return BndSecondsI(p_pxSelf->GetSeconds());
}
YStr ZslNative_CGameTime_ToString(CGameTime* p_pxSelf)
{
    return ZslValueText_CGameTime(*p_pxSelf);
}
bool ZslNative_CGameTime_op_NotEqual(CGameTime* p_pxSelf, const CGameTime& p_kxrO)
{
    return *p_pxSelf != p_kxrO;
}
// Only a span can be added to a time; there is no native for adding two times.
CGameTime ZslNative_CGameTime_op_Add(CGameTime* p_pxSelf, const CGameTimeSpan& p_kxrA)
{
    return *p_pxSelf + p_kxrA;
}
CGameTime* ZslNative_CGameTime_op_AddAssign(CGameTime* p_pxSelf, const CGameTimeSpan& p_kxrA)
{
    *p_pxSelf = *p_pxSelf + p_kxrA;
    return p_pxSelf;
}
// The difference of two times is a span, whereas op_Sub_2 takes a span away and stays a time.
CGameTimeSpan ZslNative_CGameTime_op_Sub(CGameTime* p_pxSelf, const CGameTime& p_kxrO)
{
    return *p_pxSelf - p_kxrO;
}
CGameTime ZslNative_CGameTime_op_Sub_2(CGameTime* p_pxSelf, const CGameTimeSpan& p_kxrA)
{
    return *p_pxSelf - p_kxrA;
}
CGameTime* ZslNative_CGameTime_op_SubAssign(CGameTime* p_pxSelf, const CGameTimeSpan& p_kxrA)
{
    *p_pxSelf = *p_pxSelf - p_kxrA;
    return p_pxSelf;
}
bool ZslNative_CGameTime_op_Less(CGameTime* p_pxSelf, const CGameTime& p_kxrO)
{
    return *p_pxSelf < p_kxrO;
}
bool ZslNative_CGameTime_op_LessEqual(CGameTime* p_pxSelf, const CGameTime& p_kxrO)
{
    return *p_pxSelf <= p_kxrO;
}
bool ZslNative_CGameTime_op_Equal(CGameTime* p_pxSelf, const CGameTime& p_kxrO)
{
    return *p_pxSelf == p_kxrO;
}
bool ZslNative_CGameTime_op_Greater(CGameTime* p_pxSelf, const CGameTime& p_kxrO)
{
    return *p_pxSelf > p_kxrO;
}
bool ZslNative_CGameTime_op_GreaterEqual(CGameTime* p_pxSelf, const CGameTime& p_kxrO)
{
    return *p_pxSelf >= p_kxrO;
}
