// The methods of vec2, vec3 and vec4. Arithmetic runs in double and is
// stored as float32; comparisons other than op_Equal and op_NotEqual
// compare squared lengths.
#include "zsl/zslInstValue.h"
#include "zsl/zslProcess.h"
#include "zslBuiltinRows.h"
#include "zslInstArray.h"
#include "zslInterpOps.h"
#include "zslVecMath.h"

#include <cfloat>
#include <typeinfo>

namespace {

// TI is the holder class of a vector type. The call object gives a method its receiver and
// arguments and takes its result, so one template serves vec2, vec3 and vec4.
template <class TI>
using VecCall = CValueCall<TI>;

// Returns a widened copy; changing it does not touch the receiver until a method stores it through
// Self().
template <class TI>
VecD<typename TI::ValueType> VecSelf(const VecCall<TI>& p_krCall)
{
    return VecToD(p_krCall.Self());
}

template <class TI>
VecD<typename TI::ValueType> VecOther(const VecCall<TI>& p_krCall)
{
    return VecToD(p_krCall.Other(0));
}

// Receiver plus p_dSign times the argument.
template <class TI>
typename TI::ValueType VecSum(const VecCall<TI>& p_krCall, double p_dSign)
{
    // Both operands are copied before anything is stored, so adding a vector to itself in place
    // reads the old value throughout. Rounding to float happens once, at the end.
    auto adValue = VecSelf(p_krCall);
    const auto adOther = VecOther(p_krCall);
    for (size_t i = 0; i < adValue.size(); ++i) {
        adValue[i] += p_dSign * adOther[i];
    }
    return VecFromD<typename TI::ValueType>(adValue);
}

// The factor stays a double until the product is stored. (3, 6) with 0.5 gives (1.5, 3).
template <class TI>
typename TI::ValueType VecScaled(const VecCall<TI>& p_krCall, double p_dFactor)
{
    auto adValue = VecSelf(p_krCall);
    for (double& rdComponent : adValue) {
        rdComponent *= p_dFactor;
    }
    return VecFromD<typename TI::ValueType>(adValue);
}

// Copies the value directly, without the way through double. The closing call has to match the
// kind in the method's row: kBrSelf rows end with Receiver(), kBrNew rows with New or NewSelf,
// kBrPlain rows with SetBool or SetReal, and kBrNone rows set no result.
template <class TI>
void VecAssign(const VecCall<TI>& p_krCall)
{
    p_krCall.Self() = p_krCall.Other(0);
    p_krCall.Receiver();
}

// Leaves both operands as they are and delivers the sum as a new vector, unlike VecAddAssign.
template <class TI>
void VecAdd(const VecCall<TI>& p_krCall)
{
    p_krCall.NewSelf(VecSum(p_krCall, 1.0));
}

template <class TI>
void VecSub(const VecCall<TI>& p_krCall)
{
    p_krCall.NewSelf(VecSum(p_krCall, -1.0));
}

// The sum is complete before Self() is written, so the argument may be the receiver itself.
template <class TI>
void VecAddAssign(const VecCall<TI>& p_krCall)
{
    p_krCall.Self() = VecSum(p_krCall, 1.0);
    p_krCall.Receiver();
}

template <class TI>
void VecSubAssign(const VecCall<TI>& p_krCall)
{
    p_krCall.Self() = VecSum(p_krCall, -1.0);
    p_krCall.Receiver();
}

// Compares component by component without a tolerance. -0 equals 0, and a vector with a NaN
// component is not equal even to itself.
template <class TI>
void VecEqual(const VecCall<TI>& p_krCall)
{
    p_krCall.SetBool(VecSelf(p_krCall) == VecOther(p_krCall));
}

// The exact opposite of VecEqual, also with NaN, where it gives true.
template <class TI>
void VecNotEqual(const VecCall<TI>& p_krCall)
{
    p_krCall.SetBool(VecSelf(p_krCall) != VecOther(p_krCall));
}

// The squared lengths of receiver and argument compared: -1, 0 or 1, and 2
// when one is NaN.
template <class TI>
int32_t VecOrder(const VecCall<TI>& p_krCall)
{
    // Lengths are compared, not components: (3, 4) and (5, 0) both give 25 and so order 0,
    // although op_Equal calls them different. Squares order as the lengths do and save the root.
    const double dSelf = VecDotD(VecSelf(p_krCall), VecSelf(p_krCall));
    const double dOther = VecDotD(VecOther(p_krCall), VecOther(p_krCall));
    return dSelf < dOther ? -1 : (dSelf > dOther ? 1 : (dSelf == dOther ? 0 : 2));
}

// Asks for the one matching order, so the NaN result 2 gives false.
template <class TI>
void VecLess(const VecCall<TI>& p_krCall)
{
    p_krCall.SetBool(VecOrder(p_krCall) == -1);
}

template <class TI>
void VecGreater(const VecCall<TI>& p_krCall)
{
    p_krCall.SetBool(VecOrder(p_krCall) == 1);
}

template <class TI>
void VecLessEqual(const VecCall<TI>& p_krCall)
{
    const int32_t iOrder = VecOrder(p_krCall);
    // Both accepted orders are named, because a test such as "not 1" would let the NaN result 2
    // through.
    p_krCall.SetBool(iOrder == -1 || iOrder == 0);
}

template <class TI>
void VecGreaterEqual(const VecCall<TI>& p_krCall)
{
    // The upper bound keeps out 2, the NaN result, which a plain ">= 0" would take for greater.
    p_krCall.SetBool(VecOrder(p_krCall) >= 0 && VecOrder(p_krCall) <= 1);
}

// Multiplies matching components and adds them up: (1, 2, 3) and (4, 5, 6) give 4 + 10 + 18 = 32.
// The result is a number, while op_Mul with a real gives a vector.
template <class TI>
void VecDot(const VecCall<TI>& p_krCall)
{
    p_krCall.SetReal(VecDotD(VecSelf(p_krCall), VecOther(p_krCall)));
}

template <class TI>
void VecMulReal(const VecCall<TI>& p_krCall)
{
    p_krCall.NewSelf(VecScaled(p_krCall, p_krCall.Real(0)));
}

// Division multiplies by the reciprocal; a zero divisor gives inf or NaN.
template <class TI>
void VecDivReal(const VecCall<TI>& p_krCall)
{
    // A divisor of 4 becomes 0.25, so (8, 2) gives (2, 0.5). With a divisor of 0 the factor is
    // infinite: components other than 0 become infinite and a 0 becomes NaN.
    p_krCall.NewSelf(VecScaled(p_krCall, 1.0 / p_krCall.Real(0)));
}

template <class TI>
void VecMulAssign(const VecCall<TI>& p_krCall)
{
    p_krCall.Self() = VecScaled(p_krCall, p_krCall.Real(0));
    p_krCall.Receiver();
}

// Uses the same reciprocal as VecDivReal, so both forms of division round alike.
template <class TI>
void VecDivAssign(const VecCall<TI>& p_krCall)
{
    p_krCall.Self() = VecScaled(p_krCall, 1.0 / p_krCall.Real(0));
    p_krCall.Receiver();
}

// Stores a value-initialised ValueType, so that type decides what a cleared vector holds.
template <class TI>
void VecClear(const VecCall<TI>& p_krCall)
{
    p_krCall.Self() = typename TI::ValueType();
}

template <class TI, size_t I>
void VecGet(const VecCall<TI>& p_krCall)
{
    p_krCall.SetReal(VecSelf(p_krCall)[I]);
}

template <class TI, size_t I>
void VecSet(const VecCall<TI>& p_krCall)
{
    // The other components go to double and back unchanged, because each float has an exact
    // double.
    auto adValue = VecSelf(p_krCall);
    adValue[I] = p_krCall.Real(0);
    p_krCall.Self() = VecFromD<typename TI::ValueType>(adValue);
    // The result comes from the argument and is not read back from the stored float.
    p_krCall.SetReal(adValue[I]);
}

// True as soon as one component differs from 0. NaN counts as different, -0 does not.
template <class TI>
void VecToBool(const VecCall<TI>& p_krCall)
{
    bool bAny = false;
    for (double dComponent : VecSelf(p_krCall)) {
        bAny = bAny || dComponent != 0.0;
    }
    p_krCall.SetBool(bAny);
}

// The squares are summed in double, so large float components do not overflow: 1e30 squared is
// 1e60, far beyond a float but well inside a double. (3, 4) gives 5.
template <class TI>
void VecAbs(const VecCall<TI>& p_krCall)
{
    p_krCall.SetReal(std::sqrt(VecDotD(VecSelf(p_krCall), VecSelf(p_krCall))));
}

// The length without the root, 25 for (3, 4), and the same quantity that VecOrder compares.
template <class TI>
void VecAbsSquare(const VecCall<TI>& p_krCall)
{
    p_krCall.SetReal(VecDotD(VecSelf(p_krCall), VecSelf(p_krCall)));
}

// The sum of the absolute components, so (3, -4) gives 7 where VecAbs gives 5.
template <class TI>
void VecAbsM(const VecCall<TI>& p_krCall)
{
    double dSum = 0.0;
    for (double dComponent : VecSelf(p_krCall)) {
        dSum += std::fabs(dComponent);
    }
    p_krCall.SetReal(dSum);
}

// Delivers a new vector and leaves the receiver alone. A zero vector stays zero, as VecNormalizedD
// does not divide by a length of 0.
template <class TI>
void VecGetNormalized(const VecCall<TI>& p_krCall)
{
    p_krCall.NewSelf(VecFromD<typename TI::ValueType>(VecNormalizedD(VecSelf(p_krCall))));
}

// Works in place and sets no result, which is why its rows are kBrNone and not kBrSelf.
template <class TI>
void VecNormalize(const VecCall<TI>& p_krCall)
{
    p_krCall.Self() = VecFromD<typename TI::ValueType>(VecNormalizedD(VecSelf(p_krCall)));
}

template <class TI>
void VecToString(const VecCall<TI>& p_krCall)
{
    // The holder class supplies the text format. The word template is needed because the type of
    // the call depends on TI.
    p_krCall.template New<CInstString>(TI::FormatValue(p_krCall.Self()));
}

// ---- vec2 ----

using Vec2Call = VecCall<CInstVec2>;

// a + b - min(a, b) / 2 of the absolute components.
double Vec2QuickLength(double p_dX, double p_dY)
{
    // Saves the root at the cost of accuracy: (3, 4) gives 3 + 4 - 1.5 = 5.5 instead of 5. On an
    // axis it is exact, elsewhere too long, by about 12 percent at most.
    const double dA = std::fabs(p_dX);
    const double dB = std::fabs(p_dY);
    return dA + dB - (dA < dB ? dA : dB) / 2.0;
}

// Turned by the angle: (cos a x - sin a y, cos a y + sin a x).
Vec2 Vec2Rotated(const Vec2Call& p_krCall)
{
    // The angle is in radians. Both results are computed from the copy, so Rot can store them over
    // the receiver. A quarter turn takes (1, 0) to (0, 1).
    const double dAngle = p_krCall.Real(0);
    const auto ad = VecSelf(p_krCall);
    const double dCos = std::cos(dAngle);
    const double dSin = std::sin(dAngle);
    return VecFromD<Vec2>({dCos * ad[0] - dSin * ad[1], dCos * ad[1] + dSin * ad[0]});
}

// clang-format off
const CBuiltinRow<CInstVec2> kaxVec2Rows[] = {
    {{2, "op_Assign@vec2", kiTypeVec2, kBrSelf}, &VecAssign<CInstVec2>},
    {{3, "op_Add@vec2", kiTypeVec2, kBrNew}, &VecAdd<CInstVec2>},
    {{4, "op_Sub@vec2", kiTypeVec2, kBrNew}, &VecSub<CInstVec2>},
    {{5, "op_Equal@vec2", kiTypeBool, kBrPlain}, &VecEqual<CInstVec2>},
    {{6, "op_NotEqual@vec2", kiTypeBool, kBrPlain}, &VecNotEqual<CInstVec2>},
    {{7, "op_Less@vec2", kiTypeBool, kBrPlain}, &VecLess<CInstVec2>},
    {{8, "op_Greater@vec2", kiTypeBool, kBrPlain}, &VecGreater<CInstVec2>},
    {{9, "op_LessEqual@vec2", kiTypeBool, kBrPlain}, &VecLessEqual<CInstVec2>},
    {{10, "op_GreaterEqual@vec2", kiTypeBool, kBrPlain}, &VecGreaterEqual<CInstVec2>},
    {{11, "op_Mul@vec2", kiTypeReal, kBrPlain}, &VecDot<CInstVec2>},
    {{12, "op_Mul@real", kiTypeVec2, kBrNew}, &VecMulReal<CInstVec2>},
    {{13, "op_Div@real", kiTypeVec2, kBrNew}, &VecDivReal<CInstVec2>},
    {{14, "op_MulAssign@real", kiTypeVec2, kBrSelf}, &VecMulAssign<CInstVec2>},
    {{15, "op_DivAssign@real", kiTypeVec2, kBrSelf}, &VecDivAssign<CInstVec2>},
    {{16, "op_AddAssign@vec2", kiTypeVec2, kBrSelf}, &VecAddAssign<CInstVec2>},
    {{17, "op_SubAssign@vec2", kiTypeVec2, kBrSelf}, &VecSubAssign<CInstVec2>},
    {{18, "Clear", kiTypeVoid, kBrNone}, &VecClear<CInstVec2>},
    {{19, "GetX", kiTypeReal, kBrPlain}, &VecGet<CInstVec2, 0>},
    {{20, "GetY", kiTypeReal, kBrPlain}, &VecGet<CInstVec2, 1>},
    {{21, "SetX@real", kiTypeReal, kBrPlain}, &VecSet<CInstVec2, 0>},
    {{22, "SetY@real", kiTypeReal, kBrPlain}, &VecSet<CInstVec2, 1>},
    {{23, "ToBool", kiTypeBool, kBrPlain}, &VecToBool<CInstVec2>},
    {{24, "Abs", kiTypeReal, kBrPlain}, &VecAbs<CInstVec2>},
    {{25, "AbsSquare", kiTypeReal, kBrPlain}, &VecAbsSquare<CInstVec2>},
    {{26, "AbsM", kiTypeReal, kBrPlain}, &VecAbsM<CInstVec2>},
    {{27, "AbsF", kiTypeReal, kBrPlain},
     [](const Vec2Call& p_x) { p_x.SetReal(Vec2QuickLength(p_x.Self().x, p_x.Self().y)); }},
    {{28, "GetNormalized", kiTypeVec2, kBrNew}, &VecGetNormalized<CInstVec2>},
    {{29, "GetRot@real", kiTypeVec2, kBrNew}, [](const Vec2Call& p_x) { p_x.NewSelf(Vec2Rotated(p_x)); }},
    {{30, "Normalize", kiTypeVoid, kBrNone}, &VecNormalize<CInstVec2>},
    {{31, "Rot@real", kiTypeVec2, kBrSelf},
     [](const Vec2Call& p_x) { p_x.Self() = Vec2Rotated(p_x); p_x.Receiver(); }},
    {{32, "AngBetween@vec2", kiTypeReal, kBrPlain},
     [](const Vec2Call& p_x) { p_x.SetReal(VecAngleBetweenD(VecSelf(p_x), VecOther(p_x))); }},
    {{33, "AngleX", kiTypeReal, kBrPlain},
     [](const Vec2Call& p_x) { p_x.SetReal(VecSignedAngleD(p_x.Self().x, p_x.Self().y)); }},
    {{34, "AngleY", kiTypeReal, kBrPlain},
     [](const Vec2Call& p_x) { p_x.SetReal(VecSignedAngleD(p_x.Self().y, p_x.Self().x)); }},
    {{35, "ToString", kiTypeString, kBrNew}, &VecToString<CInstVec2>},
};
// clang-format on

// ---- vec3 ----

using Vec3Call = VecCall<CInstVec3>;
using Vec3PairD = std::array<double, 2>;

// Picks two components so that the two-dimensional helpers can work in one plane of the vector.
// Both indices must be below 3.
Vec3PairD Vec3Pair(const Vec3& p_krValue, size_t p_iA, size_t p_iB)
{
    const auto ad = VecToD(p_krValue);
    return {ad[p_iA], ad[p_iB]};
}

// Leaves z out, so (3, 4, 12) gives 25. Abs2S returns this and Abs2 its root.
double Vec3XYSquare(const Vec3Call& p_krCall)
{
    const Vec3PairD ad = Vec3Pair(p_krCall.Self(), 0, 1);
    return VecDotD(ad, ad);
}

// Reached through op_BitExclOr. (1, 0, 0) and (0, 1, 0) give (0, 0, 1); swapping the operands
// flips the sign.
Vec3 Vec3Cross(const Vec3Call& p_krCall)
{
    const auto a = VecSelf(p_krCall);
    const auto b = VecOther(p_krCall);
    return VecFromD<Vec3>({a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]});
}

// The distance of (x, y) over the cone factor m = z c + 1 (raised to 1),
// squared or not; the largest float when m is about 0 or negative.
double Vec3ConeDistance(const Vec3Call& p_krCall, bool p_bSquared)
{
    const auto ad = VecSelf(p_krCall);
    double dM = ad[2] * p_krCall.Real(0) + 1.0;
    // Tested before the factor is raised to 1, which would hide a factor near or below 0. The
    // largest float is returned unsquared in both forms.
    if (dM < static_cast<double>(FLT_EPSILON)) {
        return static_cast<double>(FLT_MAX);
    }
    // The cone only ever shortens the distance. For (3, 4, 2) and 0.5 the factor is 2, giving 2.5,
    // or 6.25 squared; for z = -1 the factor 0.5 is raised to 1 and the distance stays 5.
    dM = dM < 1.0 ? 1.0 : dM;
    const double dSquare = ad[0] * ad[0] + ad[1] * ad[1];
    return p_bSquared ? dSquare / (dM * dM) : std::sqrt(dSquare) / dM;
}

// Turned about axis p_iAxis (0 x, 1 y, 2 z) by the argument's angle, in
// the directions of GetRotX, GetRotY and GetRotZ.
Vec3 Vec3Rotated(const Vec3Call& p_krCall, int32_t p_iAxis)
{
    // A positive quarter turn takes y to -z about x, x to z about y, and x to -y about z. The turn
    // about z thus runs against Vec2Rotated, which takes x to y, so the two cannot stand in for
    // each other.
    const auto a = VecSelf(p_krCall);
    const double c = std::cos(p_krCall.Real(0));
    const double s = std::sin(p_krCall.Real(0));
    switch (p_iAxis) {
    case 0:
        return VecFromD<Vec3>({a[0], c * a[1] + s * a[2], c * a[2] - s * a[1]});
    case 1:
        return VecFromD<Vec3>({c * a[0] - s * a[2], a[1], c * a[2] + s * a[0]});
    // Takes axis 2 and any other number, so each path returns a vector.
    default:
        return VecFromD<Vec3>({c * a[0] + s * a[1], c * a[1] - s * a[0], a[2]});
    }
}

// The axis is a template argument so that each of the three rows can name a plain function without
// a captured value.
template <int32_t AXIS>
void Vec3GetRot(const Vec3Call& p_krCall)
{
    p_krCall.NewSelf(Vec3Rotated(p_krCall, AXIS));
}

// Vec3Rotated reads the whole receiver before the store, so no component is computed from one
// already turned.
template <int32_t AXIS>
void Vec3Rot(const Vec3Call& p_krCall)
{
    p_krCall.Self() = Vec3Rotated(p_krCall, AXIS);
    p_krCall.Receiver();
}

// Drops the third component of both vectors and takes the unsigned angle in the plane that is
// left. A vector with nothing in that plane, such as (0, 0, 5) in xy, gives 0.
template <size_t A, size_t B>
void Vec3AngBetweenPair(const Vec3Call& p_krCall)
{
    p_krCall.SetReal(VecAngleBetweenD(Vec3Pair(p_krCall.Self(), A, B), Vec3Pair(p_krCall.Other(0), A, B)));
}

// Component A is the axis the angle counts from and B decides the sign: the pair (0, 1) gives half
// of pi and (0, -1) minus half of pi. Swapping A and B changes the result.
template <size_t A, size_t B>
void Vec3AnglePair(const Vec3Call& p_krCall)
{
    const Vec3PairD ad = Vec3Pair(p_krCall.Self(), A, B);
    p_krCall.SetReal(VecSignedAngleD(ad[0], ad[1]));
}

// SetXYZ: the first argument lies on top of the stack and still sets x.
void Vec3SetXYZ(const Vec3Call& p_krCall)
{
    p_krCall.Self() = VecFromD<Vec3>({p_krCall.Real(0), p_krCall.Real(1), p_krCall.Real(2)});
}

// Argument 0 is the axis and argument 1 the angle. The turn is left to the vector type's own
// RotateAxis, which takes the angle as a float, so it does not run in double as the turns above
// do.
void Vec3RotAngleAxis(const Vec3Call& p_krCall)
{
    p_krCall.Self().RotateAxis(p_krCall.Arg<CInstVec3>(0), static_cast<float>(p_krCall.Real(1)));
    p_krCall.Receiver();
}

// clang-format off
const CBuiltinRow<CInstVec3> kaxVec3Rows[] = {
    {{2, "op_Assign@vec3", kiTypeVec3, kBrSelf}, &VecAssign<CInstVec3>},
    {{3, "op_Add@vec3", kiTypeVec3, kBrNew}, &VecAdd<CInstVec3>},
    {{4, "op_Sub@vec3", kiTypeVec3, kBrNew}, &VecSub<CInstVec3>},
    {{5, "op_Equal@vec3", kiTypeBool, kBrPlain}, &VecEqual<CInstVec3>},
    {{6, "op_NotEqual@vec3", kiTypeBool, kBrPlain}, &VecNotEqual<CInstVec3>},
    {{7, "op_Less@vec3", kiTypeBool, kBrPlain}, &VecLess<CInstVec3>},
    {{8, "op_Greater@vec3", kiTypeBool, kBrPlain}, &VecGreater<CInstVec3>},
    {{9, "op_LessEqual@vec3", kiTypeBool, kBrPlain}, &VecLessEqual<CInstVec3>},
    {{10, "op_GreaterEqual@vec3", kiTypeBool, kBrPlain}, &VecGreaterEqual<CInstVec3>},
    {{11, "op_Mul@vec3", kiTypeReal, kBrPlain}, &VecDot<CInstVec3>},
    {{12, "op_Mul@real", kiTypeVec3, kBrNew}, &VecMulReal<CInstVec3>},
    {{13, "op_Div@real", kiTypeVec3, kBrNew}, &VecDivReal<CInstVec3>},
    {{14, "op_BitExclOr@vec3", kiTypeVec3, kBrNew}, [](const Vec3Call& p_x) { p_x.NewSelf(Vec3Cross(p_x)); }},
    {{15, "op_MulAssign@real", kiTypeVec3, kBrSelf}, &VecMulAssign<CInstVec3>},
    {{16, "op_DivAssign@real", kiTypeVec3, kBrSelf}, &VecDivAssign<CInstVec3>},
    {{17, "op_AddAssign@vec3", kiTypeVec3, kBrSelf}, &VecAddAssign<CInstVec3>},
    {{18, "op_SubAssign@vec3", kiTypeVec3, kBrSelf}, &VecSubAssign<CInstVec3>},
    {{19, "Clear", kiTypeVoid, kBrNone}, &VecClear<CInstVec3>},
    {{20, "GetX", kiTypeReal, kBrPlain}, &VecGet<CInstVec3, 0>},
    {{21, "GetY", kiTypeReal, kBrPlain}, &VecGet<CInstVec3, 1>},
    {{22, "GetZ", kiTypeReal, kBrPlain}, &VecGet<CInstVec3, 2>},
    {{23, "SetX@real", kiTypeReal, kBrPlain}, &VecSet<CInstVec3, 0>},
    {{24, "SetY@real", kiTypeReal, kBrPlain}, &VecSet<CInstVec3, 1>},
    {{25, "SetZ@real", kiTypeReal, kBrPlain}, &VecSet<CInstVec3, 2>},
    {{26, "SetXYZ@real@real@real", kiTypeVoid, kBrNone}, &Vec3SetXYZ},
    {{27, "ToBool", kiTypeBool, kBrPlain}, &VecToBool<CInstVec3>},
    {{28, "Abs", kiTypeReal, kBrPlain}, &VecAbs<CInstVec3>},
    {{29, "AbsSquare", kiTypeReal, kBrPlain}, &VecAbsSquare<CInstVec3>},
    {{30, "Abs2", kiTypeReal, kBrPlain},
     [](const Vec3Call& p_x) { p_x.SetReal(std::sqrt(Vec3XYSquare(p_x))); }},
    {{31, "Abs2S", kiTypeReal, kBrPlain},
     [](const Vec3Call& p_x) { p_x.SetReal(Vec3XYSquare(p_x)); }},
    {{32, "Abs2Cone@real", kiTypeReal, kBrPlain},
     [](const Vec3Call& p_x) { p_x.SetReal(Vec3ConeDistance(p_x, false)); }},
    {{33, "Abs2ConeS@real", kiTypeReal, kBrPlain},
     [](const Vec3Call& p_x) { p_x.SetReal(Vec3ConeDistance(p_x, true)); }},
    {{34, "Abs3M", kiTypeReal, kBrPlain}, &VecAbsM<CInstVec3>},
    {{35, "Abs2F", kiTypeReal, kBrPlain},
     [](const Vec3Call& p_x) { p_x.SetReal(Vec2QuickLength(p_x.Self().x, p_x.Self().y)); }},
    {{36, "GetNormalized", kiTypeVec3, kBrNew}, &VecGetNormalized<CInstVec3>},
    {{37, "GetRotX@real", kiTypeVec3, kBrNew}, &Vec3GetRot<0>},
    {{38, "GetRotY@real", kiTypeVec3, kBrNew}, &Vec3GetRot<1>},
    {{39, "GetRotZ@real", kiTypeVec3, kBrNew}, &Vec3GetRot<2>},
    {{40, "Normalize", kiTypeVoid, kBrNone}, &VecNormalize<CInstVec3>},
    {{41, "RotX@real", kiTypeVec3, kBrSelf}, &Vec3Rot<0>},
    {{42, "RotY@real", kiTypeVec3, kBrSelf}, &Vec3Rot<1>},
    {{43, "RotZ@real", kiTypeVec3, kBrSelf}, &Vec3Rot<2>},
    {{44, "AngBetween@vec3", kiTypeReal, kBrPlain},
     [](const Vec3Call& p_x) { p_x.SetReal(VecAngleBetweenD(VecSelf(p_x), VecOther(p_x))); }},
    {{45, "AngBetweenXY@vec3", kiTypeReal, kBrPlain}, &Vec3AngBetweenPair<0, 1>},
    {{46, "AngBetweenXZ@vec3", kiTypeReal, kBrPlain}, &Vec3AngBetweenPair<0, 2>},
    {{47, "AngBetweenYZ@vec3", kiTypeReal, kBrPlain}, &Vec3AngBetweenPair<1, 2>},
    {{48, "AngleXY", kiTypeReal, kBrPlain}, &Vec3AnglePair<0, 1>},
    {{49, "AngleXZ", kiTypeReal, kBrPlain}, &Vec3AnglePair<0, 2>},
    {{50, "AngleYZ", kiTypeReal, kBrPlain}, &Vec3AnglePair<1, 2>},
    {{51, "RotAngleAxis@vec3@real", kiTypeVec3, kBrSelf}, &Vec3RotAngleAxis},
    {{52, "ToString", kiTypeString, kBrNew}, &VecToString<CInstVec3>},
    {{53, "FromString@string", kiTypeVoid, kBrNone},
     [](const Vec3Call& p_x) { CInstVec3::FromVectorText(p_x.Text(), p_x.Self()); }},
};

// Each row ties a method number to a signature text, a result type, a result kind and a function;
// the types after each @ are the arguments. Numbers rise by one from 2, as 0 and 1 are the
// constructor and the destructor. They hold for one type only: Normalize is 32 here, 40 for vec3
// and 30 for vec2. A row's kind has to fit the way its function delivers the result.
const CBuiltinRow<CInstVec4> kaxVec4Rows[] = {
    {{2, "op_Assign@vec4", kiTypeVec4, kBrSelf}, &VecAssign<CInstVec4>},
    {{3, "op_Add@vec4", kiTypeVec4, kBrNew}, &VecAdd<CInstVec4>},
    {{4, "op_Sub@vec4", kiTypeVec4, kBrNew}, &VecSub<CInstVec4>},
    {{5, "op_Equal@vec4", kiTypeBool, kBrPlain}, &VecEqual<CInstVec4>},
    {{6, "op_NotEqual@vec4", kiTypeBool, kBrPlain}, &VecNotEqual<CInstVec4>},
    {{7, "op_Less@vec4", kiTypeBool, kBrPlain}, &VecLess<CInstVec4>},
    {{8, "op_Greater@vec4", kiTypeBool, kBrPlain}, &VecGreater<CInstVec4>},
    {{9, "op_LessEqual@vec4", kiTypeBool, kBrPlain}, &VecLessEqual<CInstVec4>},
    {{10, "op_GreaterEqual@vec4", kiTypeBool, kBrPlain}, &VecGreaterEqual<CInstVec4>},
    {{11, "op_Mul@vec4", kiTypeReal, kBrPlain}, &VecDot<CInstVec4>},
    {{12, "op_Mul@real", kiTypeVec4, kBrNew}, &VecMulReal<CInstVec4>},
    {{13, "op_Div@real", kiTypeVec4, kBrNew}, &VecDivReal<CInstVec4>},
    {{14, "op_MulAssign@real", kiTypeVec4, kBrSelf}, &VecMulAssign<CInstVec4>},
    {{15, "op_DivAssign@real", kiTypeVec4, kBrSelf}, &VecDivAssign<CInstVec4>},
    {{16, "op_AddAssign@vec4", kiTypeVec4, kBrSelf}, &VecAddAssign<CInstVec4>},
    {{17, "op_SubAssign@vec4", kiTypeVec4, kBrSelf}, &VecSubAssign<CInstVec4>},
    {{18, "Clear", kiTypeVoid, kBrNone}, &VecClear<CInstVec4>},
    {{19, "GetX", kiTypeReal, kBrPlain}, &VecGet<CInstVec4, 0>},
    {{20, "GetY", kiTypeReal, kBrPlain}, &VecGet<CInstVec4, 1>},
    {{21, "GetZ", kiTypeReal, kBrPlain}, &VecGet<CInstVec4, 2>},
    {{22, "GetW", kiTypeReal, kBrPlain}, &VecGet<CInstVec4, 3>},
    {{23, "SetX@real", kiTypeReal, kBrPlain}, &VecSet<CInstVec4, 0>},
    {{24, "SetY@real", kiTypeReal, kBrPlain}, &VecSet<CInstVec4, 1>},
    {{25, "SetZ@real", kiTypeReal, kBrPlain}, &VecSet<CInstVec4, 2>},
    {{26, "SetW@real", kiTypeReal, kBrPlain}, &VecSet<CInstVec4, 3>},
    {{27, "ToBool", kiTypeBool, kBrPlain}, &VecToBool<CInstVec4>},
    {{28, "Abs", kiTypeReal, kBrPlain}, &VecAbs<CInstVec4>},
    {{29, "AbsSquare", kiTypeReal, kBrPlain}, &VecAbsSquare<CInstVec4>},
    {{30, "AbsM", kiTypeReal, kBrPlain}, &VecAbsM<CInstVec4>},
    {{31, "GetNormalized", kiTypeVec4, kBrNew}, &VecGetNormalized<CInstVec4>},
    {{32, "Normalize", kiTypeVoid, kBrNone}, &VecNormalize<CInstVec4>},
    {{33, "ToString", kiTypeString, kBrNew}, &VecToString<CInstVec4>},
};
// clang-format on

}  // namespace

// Describes a method from the same tables that CallBuiltin runs, so signature and behaviour cannot
// drift apart. A type other than the three vectors gives null.
const CBuiltinMethodSig* VecMethodRow(int32_t p_iType, int32_t p_iRow)
{
    switch (p_iType) {
    case kiTypeVec2:
        return BuiltinRowSig(kaxVec2Rows, p_iRow);
    case kiTypeVec3:
        return BuiltinRowSig(kaxVec3Rows, p_iRow);
    case kiTypeVec4:
        return BuiltinRowSig(kaxVec4Rows, p_iRow);
    default:
        return nullptr;
    }
}

// The index counts in the table of this type. 14 is op_MulAssign here but op_BitExclOr for vec3,
// so an index must not be carried over from another vector type.
bool CInstVec2::CallBuiltin(CInstVec2& p_rxSelf, int32_t p_iIndex, CVMContext& p_rxContext)
{
    return RunBuiltinRow(kaxVec2Rows, p_rxSelf, p_iIndex, p_rxContext);
}

bool CInstVec3::CallBuiltin(CInstVec3& p_rxSelf, int32_t p_iIndex, CVMContext& p_rxContext)
{
    return RunBuiltinRow(kaxVec3Rows, p_rxSelf, p_iIndex, p_rxContext);
}

bool CInstVec4::CallBuiltin(CInstVec4& p_rxSelf, int32_t p_iIndex, CVMContext& p_rxContext)
{
    return RunBuiltinRow(kaxVec4Rows, p_rxSelf, p_iIndex, p_rxContext);
}

namespace {

// Exactly the holder class: a derived one may serve the assignment itself.
template <class TInst>
bool AssignPlainValue(CClassInstance& p_rxSelf, CClassInstance& p_rxArg)
{
    // The exact match also makes the static casts below valid. On false nothing has been written.
    if (typeid(p_rxSelf) != typeid(TInst) || typeid(p_rxArg) != typeid(TInst)) {
        return false;
    }
    typename TInst::ValueType* pxTo = static_cast<TInst&>(p_rxSelf).GetValue();
    const typename TInst::ValueType* pkFrom = static_cast<TInst&>(p_rxArg).GetValue();
    // Either holder may have no value to point at; then the assignment is declined before any
    // write.
    if (pxTo == nullptr || pkFrom == nullptr) {
        return false;
    }
    *pxTo = *pkFrom;
    return true;
}

}  // namespace

// A shortcut for assigning one plain vector to another without running a table row. True means the
// value has been copied; false means that neither vector was touched and the assignment is still
// to be done. Both instances must belong to the given process.
bool zslinterp::VecAssignInLoop(VMCell p_iSelf, VMCell p_iArg, const CZSLProcess* p_pkProcess)
{
    CClassInstance* pxSelf = PointerFromCell<CClassInstance>(p_iSelf);
    // Slot 2 is an assignment only for a plain vector; another class's slot
    // 2 may take a number, which is no object to look into.
    if (pxSelf == nullptr || p_pkProcess == nullptr || pxSelf->m_pxProcess != p_pkProcess ||
        (pxSelf->m_iTypeId != kiTypeVec2 && pxSelf->m_iTypeId != kiTypeVec3 && pxSelf->m_iTypeId != kiTypeVec4)) {
        return false;
    }
    CClassInstance* pxArg = PointerFromCell<CClassInstance>(p_iArg);
    // Both must be of the same vector type, as there is no conversion here. The flags are joined
    // first, so one test turns down a reference or an invalidated instance on either side.
    if (pxArg == nullptr || pxArg->m_pxProcess != p_pkProcess || pxSelf->m_iTypeId != pxArg->m_iTypeId ||
        ((pxSelf->m_iFlags | pxArg->m_iFlags) & (kiInstReference | kiInstInvalidated)) != 0) {
        return false;
    }
    // The type id chooses which class to test for, but does not prove it; AssignPlainValue still
    // compares the real class.
    switch (pxSelf->m_iTypeId) {
    case kiTypeVec2:
        return AssignPlainValue<CInstVec2>(*pxSelf, *pxArg);
    case kiTypeVec3:
        return AssignPlainValue<CInstVec3>(*pxSelf, *pxArg);
    case kiTypeVec4:
        return AssignPlainValue<CInstVec4>(*pxSelf, *pxArg);
    default:
        return false;
    }
}

namespace {

// Taking the table as a reference to an array keeps its length N, which a pointer would lose.
template <class TInst, size_t N>
void* BorrowedVecValue(const CBuiltinRow<TInst> (&p_rkRows)[N], const CInstArray& p_krArray, int32_t p_iIndex,
                       int32_t p_iMethod)
{
    static_assert(alignof(typename TInst::ValueType) <= alignof(uint32_t), "the block holds 32-bit words");
    // The method is checked first, so no address is taken for one that cannot run on a borrowed
    // value. The size passed on is that of the whole vector, not of one component.
    return RunsBorrowed(p_rkRows, p_iMethod) ? p_krArray.BorrowValue(p_iIndex, sizeof(typename TInst::ValueType))
                                             : nullptr;
}

}  // namespace

// Finds a vector inside an array so that its method can run on the element in place, without a
// holder instance. It only fills in the call; RunVecElementCall carries it out. False means that
// this way is not open for the array, the element type or the method.
bool zslinterp::FindVecElementCall(CClassInstance* p_pxArray, VMCell p_iIndex, int32_t p_iMethod,
                                   const CZSLProcess* p_pkProcess, SVecElementCall& po_rxCall)
{
    if (p_pxArray == nullptr || p_pxArray->m_pxProcess != p_pkProcess ||
        (p_pxArray->m_iFlags & kiInstInvalidated) != 0) {
        return false;
    }
    const CInstArray* pkArray = p_pxArray->AsArray();
    // An instance that is no array gets the type 0 and falls to the default below, so pkArray is
    // not followed when it is null.
    const int32_t iType = pkArray != nullptr ? pkArray->GetElementType() : 0;
    const int32_t iIndex = IntFromCell(p_iIndex);
    void* pValue = nullptr;
    switch (iType) {
    case kiTypeVec2:
        pValue = BorrowedVecValue(kaxVec2Rows, *pkArray, iIndex, p_iMethod);
        break;
    case kiTypeVec3:
        pValue = BorrowedVecValue(kaxVec3Rows, *pkArray, iIndex, p_iMethod);
        break;
    case kiTypeVec4:
        pValue = BorrowedVecValue(kaxVec4Rows, *pkArray, iIndex, p_iMethod);
        break;
    default:
        break;
    }
    // Written even when no value was found, then with a null address, while the early return above
    // leaves it untouched. The caller may use it only after a result of true.
    po_rxCall = {pValue, iType, p_iMethod};
    return pValue != nullptr;
}

// Takes a call that FindVecElementCall filled in and answered with true. The value is borrowed
// from the array, so the call has to run before the array's storage changes or goes away.
void zslinterp::RunVecElementCall(CVMContext& p_rxCtx, const SVecElementCall& p_krCall)
{
    switch (p_krCall.m_iType) {
    case kiTypeVec2:
        // The stored type is the only record of what the bare address points to, so the cast and
        // the table must be those of the same vector type.
        RunBorrowedRow(kaxVec2Rows, *static_cast<Vec2*>(p_krCall.m_pValue), p_krCall.m_iMethod, p_rxCtx);
        break;
    case kiTypeVec3:
        RunBorrowedRow(kaxVec3Rows, *static_cast<Vec3*>(p_krCall.m_pValue), p_krCall.m_iMethod, p_rxCtx);
        break;
    case kiTypeVec4:
        RunBorrowedRow(kaxVec4Rows, *static_cast<Vec4*>(p_krCall.m_pValue), p_krCall.m_iMethod, p_rxCtx);
        break;
    default:
        break;
    }
}
