// Math in double precision, stored as float. Random draws from the
// process's per-thread LCG and the base library's shared Mersenne Twister.
#include "zslBaseLibValues.h"
#include "zslLibModule.h"
#include "zslMathLib.zslbind.h"

#include "yem/yRandLcg.h"
#include "yem/yRandom.h"

#include <bit>
#include <chrono>
#include <climits>
#include <cmath>
#include <numbers>

namespace {

// Implements the script functions for math and random numbers as thin wrappers over the standard
// library and two separate generators. Most math functions widen to double, compute and narrow
// through MathLibF, so a result beyond the float range, such as Exp(100), ends as infinity. GetInt
// and both Seed variants use the LCG, while the MTRand functions draw from g_xRandom, so seeding
// does not make those repeatable.
float MathLibF(double p_dValue)
{
    return static_cast<float>(p_dValue);
}

// [0, 1) from two 15-bit draws: a float in [1, 2) built from their bits,
// less one, so 1.0 never comes out.
float MathLibUnitDraw()
{
    const uint32_t iA = g_xRandom.Rand() & 0x7FFFu;
    const uint32_t iB = g_xRandom.Rand() & 0x7FFFu;
    // The shifted draw fills bits 8 to 22 and the mask leaves the exponent of 1.0, so the XOR with
    // iA alters mantissa bits only. Two zero draws give 0x3FFFFFFF, about 0.9999999 after the
    // subtraction; iB = 0x7FFF with iA = 0xFF gives 0x3F800000, exactly 0.
    const uint32_t iBits = (~(iB << 8) & 0x3FFFFFFFu) ^ iA;
    return std::bit_cast<float>(iBits) - 1.0f;
}

}  // namespace

bool RegisterMathModule(CZSLProcess& p_rxProcess)
{
    return ZslRegister_zslMathLib(&p_rxProcess);
}

// Input outside [-1, 1] gives NaN; nothing is clamped here.
float ZslNative_Math_ACos(float p_fValue)
{
    return MathLibF(std::acos(static_cast<double>(p_fValue)));
}
float ZslNative_Math_ASin(float p_fValue)
{
    return MathLibF(std::asin(static_cast<double>(p_fValue)));
}
float ZslNative_Math_ATan(float p_fValue)
{
    return MathLibF(std::atan2(static_cast<double>(p_fValue), 1.0));
}
// The first argument is the numerator, whatever its name: (1, 0) gives pi / 2.
float ZslNative_Math_ATan2(float p_fX, float p_fY)
{
    return MathLibF(std::atan2(static_cast<double>(p_fX), static_cast<double>(p_fY)));
}
int32_t ZslNative_Math_Abs(int32_t p_iValue)
{
    // The most negative value has no positive counterpart and stays.
    return p_iValue == INT32_MIN ? p_iValue : (p_iValue < 0 ? -p_iValue : p_iValue);
}
float ZslNative_Math_Abs_2(float p_fValue)
{
    return std::fabs(p_fValue);
}
int32_t ZslNative_Math_BitsetToInt(uint32_t p_dwDWord)
{
    return static_cast<int32_t>(p_dwDWord);
}
float ZslNative_Math_Ceil(float p_fValue)
{
    return std::ceil(p_fValue);
}
// The lower bound is tested first, which matters when the bounds are swapped: 5 with bounds 10 and
// 0 gives 10, but 12 gives 0.
int32_t ZslNative_Math_Clamp(int32_t p_iV, int32_t p_iMin, int32_t p_iMax)
{
    return p_iV < p_iMin ? p_iMin : (p_iMax < p_iV ? p_iMax : p_iV);
}
// NaN as the value fails both comparisons and is returned unchanged.
float ZslNative_Math_Clamp_2(float p_fV, float p_fMin, float p_fMax)
{
    return p_fV < p_fMin ? p_fMin : (p_fMax < p_fV ? p_fMax : p_fV);
}
float ZslNative_Math_Cos(float p_fValue)
{
    return MathLibF(std::cos(static_cast<double>(p_fValue)));
}
float ZslNative_Math_CosH(float p_fValue)
{
    return MathLibF(std::cosh(static_cast<double>(p_fValue)));
}
float ZslNative_Math_Deg(float p_fValue)
{
    return MathLibF(static_cast<double>(p_fValue) * 180.0 / std::numbers::pi);
}
float ZslNative_Math_Exp(float p_fValue)
{
    return MathLibF(std::exp(static_cast<double>(p_fValue)));
}
int32_t ZslNative_Math_F2I(float f)
{
    return ZslTruncToInt32(static_cast<double>(f));
}
// The result takes the sign of the dividend, so -7 and 3 give -1; a zero divisor gives NaN.
float ZslNative_Math_FMod(float p_fx, float p_fy)
{
    return MathLibF(std::fmod(static_cast<double>(p_fx), static_cast<double>(p_fy)));
}
float ZslNative_Math_Floor(float p_fValue)
{
    return std::floor(p_fValue);
}
// Beyond 2^24 not every integer fits a float: 16777217 becomes 16777216.
float ZslNative_Math_I2F(int32_t i)
{
    return static_cast<float>(i);
}
uint32_t ZslNative_Math_IntToBitset(int32_t p_iInt)
{
    return static_cast<uint32_t>(p_iInt);
}
float ZslNative_Math_Log(float p_fValue)
{
    return MathLibF(std::log(static_cast<double>(p_fValue)));
}
float ZslNative_Math_Log10(float p_fValue)
{
    return MathLibF(std::log10(static_cast<double>(p_fValue)));
}
// A comparison with NaN is false, so the second argument wins: (NaN, 1) gives 1, but (1, NaN)
// gives NaN. Min behaves the same way.
float ZslNative_Math_Max(float p_fx, float p_fy)
{
    return p_fx > p_fy ? p_fx : p_fy;
}
int32_t ZslNative_Math_Max_2(int32_t p_ix, int32_t p_iy)
{
    return p_ix > p_iy ? p_ix : p_iy;
}
float ZslNative_Math_Min(float p_fx, float p_fy)
{
    return p_fx < p_fy ? p_fx : p_fy;
}
int32_t ZslNative_Math_Min_2(int32_t p_ix, int32_t p_iy)
{
    return p_ix < p_iy ? p_ix : p_iy;
}
float ZslNative_Math_Pi()
{
    return static_cast<float>(std::numbers::pi);
}
float ZslNative_Math_Pihalf()
{
    return static_cast<float>(std::numbers::pi) * 0.5f;
}
float ZslNative_Math_Pow(float p_fx, float p_fy)
{
    return MathLibF(std::pow(static_cast<double>(p_fx), static_cast<double>(p_fy)));
}
float ZslNative_Math_Rad(float p_fValue)
{
    return MathLibF(static_cast<double>(p_fValue) * 0.017453292519944444);
}
// Halves go up, not away from zero: 2.5 gives 3 and -2.5 gives -2.
float ZslNative_Math_Round(float p_fValue)
{
    // In double, so 0.49999997 + 0.5 stays below one.
    return MathLibF(std::floor(static_cast<double>(p_fValue) + 0.5));
}
float ZslNative_Math_Sin(float p_fValue)
{
    return MathLibF(std::sin(static_cast<double>(p_fValue)));
}
float ZslNative_Math_SinH(float p_fValue)
{
    return MathLibF(std::sinh(static_cast<double>(p_fValue)));
}
float ZslNative_Math_Sqrt(float p_fValue)
{
    return MathLibF(std::sqrt(static_cast<double>(p_fValue)));
}
float ZslNative_Math_Tan(float p_fValue)
{
    return MathLibF(std::tan(static_cast<double>(p_fValue)));
}
float ZslNative_Math_TanH(float p_fValue)
{
    return MathLibF(std::tanh(static_cast<double>(p_fValue)));
}

// The object carries no state; the generators live outside it, so separate Random objects share
// their sequences.
CZslNoNative* ZslNative_Random_constructor(CClassInstance*)
{
    return new CZslNoNative();
}
int32_t ZslNative_Random_GetInt()
{
    return YRandLcg();
}
float ZslNative_Random_MTRandF()
{
    return MathLibUnitDraw();
}
float ZslNative_Random_MTRandF_2(float p_fMin, float p_fMax)
{
    // Rounding can reach p_fMax although the draw stays below 1: 1000 + 0.9999999 becomes 1001 in
    // float.
    return p_fMin + (p_fMax - p_fMin) * MathLibUnitDraw();
}
float ZslNative_Random_MTRandF_3(float p_fRange)
{
    return MathLibUnitDraw() * p_fRange;
}
int32_t ZslNative_Random_MTRandI()
{
    // Takes one draw and keeps 15 bits, giving 0 to 32767.
    return static_cast<int32_t>(g_xRandom.Rand() & 0x7FFFu);
}
void ZslNative_Random_Seed()
{
    const auto xNow = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits of the millisecond count, and two calls within the same
    // millisecond restart the same sequence.
    YRandLcgSeed(static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(xNow).count()));
}
void ZslNative_Random_Seed_2(int32_t p_iSeed)
{
    YRandLcgSeed(static_cast<uint32_t>(p_iSeed));
}
