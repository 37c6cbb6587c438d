// The methods of mat2, mat3 and mat4. Arithmetic runs in double and is
// stored as float32. op_AddAssign is a product (scripts rely on it) and
// op_Equal compares the stored bytes.
#include "zsl/zslInstValue.h"
#include "zslBuiltinRows.h"
#include "zslMatMath.h"

#include <cstring>

namespace {

// Implements the script methods of the three matrix types as handlers, which tables pair with a
// method number, a signature and a result flag. CallBuiltin runs a handler through RunBuiltinRow,
// and MatMethodRow reads the signatures from the same tables. The arithmetic handlers copy the
// floats into a CMatD, compute there and narrow only when storing. A row's flag has to fit its
// handler: kBrSelf rows use Receiver, kBrNew rows New or NewSelf, kBrPlain rows SetBool or
// SetReal, and kBrNone rows set no result.
template <class TI>
using MatCall = CValueCall<TI>;

// Derives n from the storage size: 16 bytes are 4 floats and give 2, 36 bytes are 9 floats and
// give 3, anything else counts as 4. This holds only while ValueType contains nothing but its
// elements.
template <class TI>
constexpr int32_t MatSize()
{
    constexpr size_t iFloats = sizeof(typename TI::ValueType) / sizeof(float);
    return iFloats == 4 ? 2 : (iFloats == 9 ? 3 : 4);
}

// The result is a separate copy in double, so a handler may overwrite the receiver afterwards
// without disturbing its operand.
template <class TI>
CMatD MatSelf(const MatCall<TI>& p_krCall)
{
    return MatFromFloats(p_krCall.Self().m, MatSize<TI>());
}

// Reads argument 0 as a matrix of the receiver's own type, so it fits only rows whose first
// parameter is that same type.
template <class TI>
CMatD MatOther(const MatCall<TI>& p_krCall)
{
    return MatFromFloats(p_krCall.Other(0).m, MatSize<TI>());
}

template <class TI>
typename TI::ValueType MatValue(const CMatD& p_krMatrix)
{
    typename TI::ValueType xResult;
    MatToFloats(p_krMatrix, xResult.m);
    return xResult;
}

// Scales every element, column 3 of a mat4 included, so w grows too; Mat4ScaleQ leaves that column
// alone.
template <class TI>
CMatD MatScaled(const MatCall<TI>& p_krCall)
{
    CMatD xResult = MatSelf(p_krCall);
    // Runs over all 16 slots whatever the size; a mat2 uses just the first four, since At packs
    // the rows n apart.
    for (double& rdValue : xResult.m_adValues) {
        rdValue *= p_krCall.Real(0);
    }
    return xResult;
}

template <class TI>
void MatAssign(const MatCall<TI>& p_krCall)
{
    p_krCall.Self() = p_krCall.Other(0);
    p_krCall.Receiver();
}

template <class TI>
void MatAdd(const MatCall<TI>& p_krCall)
{
    CMatD xSum = MatSelf(p_krCall);
    const CMatD xOther = MatOther(p_krCall);
    // Adding slot by slot needs no row or column, because both operands have the same size and so
    // the same layout.
    for (size_t i = 0; i < xSum.m_adValues.size(); ++i) {
        xSum.m_adValues[i] += xOther.m_adValues[i];
    }
    p_krCall.NewSelf(MatValue<TI>(xSum));
}

// The receiver is the left factor. With row vectors, v x (A x B) therefore applies A first and B
// second.
template <class TI>
void MatMul(const MatCall<TI>& p_krCall)
{
    p_krCall.NewSelf(MatValue<TI>(MatProduct(MatSelf(p_krCall), MatOther(p_krCall))));
}

template <class TI>
void MatMulReal(const MatCall<TI>& p_krCall)
{
    p_krCall.NewSelf(MatValue<TI>(MatScaled(p_krCall)));
}

// Comparing bytes differs from comparing floats: 0.0 and -0.0 count as different, while two NaNs
// with the same bits count as equal. The sizeof covers the whole matrix only because m is an
// array; with a pointer it would give the pointer's size.
template <class TI>
void MatEqual(const MatCall<TI>& p_krCall)
{
    p_krCall.SetBool(std::memcmp(p_krCall.Self().m, p_krCall.Other(0).m, sizeof p_krCall.Self().m) == 0);
}

// The exact complement of MatEqual, so both must keep the same byte comparison; one of the two
// holds for any pair, NaN elements included.
template <class TI>
void MatNotEqual(const MatCall<TI>& p_krCall)
{
    p_krCall.SetBool(std::memcmp(p_krCall.Self().m, p_krCall.Other(0).m, sizeof p_krCall.Self().m) != 0);
}

// Serves op_MulAssign and op_AddAssign alike; the argument may be the
// receiver itself.
template <class TI>
void MatMulAssign(const MatCall<TI>& p_krCall)
{
    // Both factors are copied and multiplied before the receiver is written, so m *= m gives the
    // full square and never reads half-updated elements.
    p_krCall.Self() = MatValue<TI>(MatProduct(MatSelf(p_krCall), MatOther(p_krCall)));
    p_krCall.Receiver();
}

template <class TI>
void MatMulAssignReal(const MatCall<TI>& p_krCall)
{
    p_krCall.Self() = MatValue<TI>(MatScaled(p_krCall));
    p_krCall.Receiver();
}

// The element index of (row, column) from the first two arguments; -1,
// after error 6, outside the matrix.
template <class TI>
int32_t MatElement(const MatCall<TI>& p_krCall)
{
    const int32_t iRow = p_krCall.Int(0);
    const int32_t iCol = p_krCall.Int(1);
    // Row and column are checked separately because the combined index could still land inside the
    // matrix: (0, 3) on a mat3 would give 3, which is element (1, 0).
    if (iRow < 0 || iRow >= MatSize<TI>() || iCol < 0 || iCol >= MatSize<TI>()) {
        p_krCall.Raise(kiVMErrArrayBounds);
        return -1;
    }
    // For a mat3, (1, 2) gives 1 * 3 + 2 = 5, the last element of the middle row.
    return iRow * MatSize<TI>() + iCol;
}

// After a bad index the error is already raised by MatElement, and no result is set.
template <class TI>
void MatGet(const MatCall<TI>& p_krCall)
{
    const int32_t iAt = MatElement(p_krCall);
    if (iAt >= 0) {
        p_krCall.SetReal(p_krCall.Self().m[iAt]);
    }
}

template <class TI>
void MatSet(const MatCall<TI>& p_krCall)
{
    const int32_t iAt = MatElement(p_krCall);
    if (iAt >= 0) {
        p_krCall.Self().m[iAt] = static_cast<float>(p_krCall.Real(2));
        // The result is read back from the matrix, so the script sees the value as rounded to
        // float32, not the argument it passed.
        p_krCall.SetReal(p_krCall.Self().m[iAt]);
    }
}

template <class TI>
void MatSetZero(const MatCall<TI>& p_krCall)
{
    p_krCall.Self() = typename TI::ValueType();
}

// Overwrites the whole matrix; nothing of the earlier contents survives.
template <class TI>
void MatSetIdentity(const MatCall<TI>& p_krCall)
{
    CMatD xIdentity(MatSize<TI>());
    xIdentity.SetIdentity();
    p_krCall.Self() = MatValue<TI>(xIdentity);
}

template <class TI>
void MatToString(const MatCall<TI>& p_krCall)
{
    // The template keyword is required here because the type of p_krCall depends on TI; without it
    // the compiler would read the < as a comparison.
    p_krCall.template New<CInstString>(TI::FormatValue(p_krCall.Self()));
}

// A mat4 treats pivots up to 1e-05 as zero, whereas a mat3 accepts any pivot that is not exactly
// zero. A mat4 scaled down to 1e-06 thus counts as singular, and a mat3 of that scale does not.
template <class TI>
void MatDet(const MatCall<TI>& p_krCall)
{
    p_krCall.SetReal(MatDeterminant(MatSelf(p_krCall), MatSize<TI>() == 4 ? 1e-05 : 0.0));
}

// The diagonal (a, b, [c,] 1), all else 0.
template <class TI>
void MatSetDiagonal(const MatCall<TI>& p_krCall, const double* p_pkDiagonal)
{
    CMatD xMatrix(MatSize<TI>());
    xMatrix.SetIdentity();
    // Stops one short of the size so that the last diagonal element keeps its 1: a mat4 reads
    // three entries, a mat3 only the first two.
    for (int32_t i = 0; i + 1 < MatSize<TI>(); ++i) {
        xMatrix.At(i, i) = p_pkDiagonal[i];
    }
    p_krCall.Self() = MatValue<TI>(xMatrix);
}

// Identity with the last row (arguments..., 1).
template <class TI>
void MatSetTranslation(const MatCall<TI>& p_krCall)
{
    CMatD xMatrix(MatSize<TI>());
    xMatrix.SetIdentity();
    // A mat3 takes two arguments into row 2, a mat4 three into row 3. The offset sits in the last
    // row because points are row vectors multiplied from the left.
    for (int32_t i = 0; i + 1 < MatSize<TI>(); ++i) {
        xMatrix.At(MatSize<TI>() - 1, i) = p_krCall.Real(i);
    }
    p_krCall.Self() = MatValue<TI>(xMatrix);
}

template <class TI>
void MatSetScale(const MatCall<TI>& p_krCall)
{
    const double adDiagonal[] = {p_krCall.Real(0), p_krCall.Real(1), p_krCall.Real(2)};
    MatSetDiagonal(p_krCall, adDiagonal);
}

// One factor serves each axis, and the last diagonal element stays 1: a factor of 2 on a mat3
// gives the diagonal (2, 2, 1).
template <class TI>
void MatSetScaleAll(const MatCall<TI>& p_krCall)
{
    const double adDiagonal[] = {p_krCall.Real(0), p_krCall.Real(0), p_krCall.Real(0)};
    MatSetDiagonal(p_krCall, adDiagonal);
}

// clang-format off
const CBuiltinRow<CInstMat2> kaxMat2Rows[] = {
    {{2, "op_Assign@mat2", kiTypeMat2, kBrSelf}, &MatAssign<CInstMat2>},
    {{3, "op_Add@mat2", kiTypeMat2, kBrNew}, &MatAdd<CInstMat2>},
    {{4, "op_Mul@mat2", kiTypeMat2, kBrNew}, &MatMul<CInstMat2>},
    {{5, "op_Mul@real", kiTypeMat2, kBrNew}, &MatMulReal<CInstMat2>},
    {{6, "op_Equal@mat2", kiTypeBool, kBrPlain}, &MatEqual<CInstMat2>},
    {{7, "op_NotEqual@mat2", kiTypeBool, kBrPlain}, &MatNotEqual<CInstMat2>},
    {{8, "op_MulAssign@mat2", kiTypeMat2, kBrSelf}, &MatMulAssign<CInstMat2>},
    {{9, "op_MulAssign@real", kiTypeMat2, kBrSelf}, &MatMulAssignReal<CInstMat2>},
    {{10, "op_AddAssign@mat2", kiTypeMat2, kBrSelf}, &MatMulAssign<CInstMat2>},
    {{11, "Get@int@int", kiTypeReal, kBrPlain}, &MatGet<CInstMat2>},
    {{12, "Set@int@int@real", kiTypeReal, kBrPlain}, &MatSet<CInstMat2>},
    {{13, "SetZero", kiTypeVoid, kBrNone}, &MatSetZero<CInstMat2>},
    {{14, "SetIdentity", kiTypeVoid, kBrNone}, &MatSetIdentity<CInstMat2>},
    {{15, "ToString", kiTypeString, kBrNew}, &MatToString<CInstMat2>},
};
// clang-format on

// ---- mat3 ----

using Mat3Call = MatCall<CInstMat3>;

// The point (x, y, 1) times the matrix; with p_bProjective divided by w.
Vec2 Mat3Transform(const Mat3Call& p_krCall, bool p_bProjective)
{
    const CMatD m = MatSelf(p_krCall);
    const Vec2& rkIn = p_krCall.Arg<CInstVec2>(0);
    const double x = rkIn.x;
    const double y = rkIn.y;
    // Without projection the divisor is 1, so column 2 has no influence. A zero w is not filtered
    // out, and the division then yields infinity or NaN.
    const double dW = p_bProjective ? x * m.At(0, 2) + y * m.At(1, 2) + m.At(2, 2) : 1.0;
    // Row 2 is added unscaled because the third coordinate is 1: with the translation (5, 7), the
    // point (1, 2) becomes (6, 9).
    return Vec2(static_cast<float>((x * m.At(0, 0) + y * m.At(1, 0) + m.At(2, 0)) / dW),
                static_cast<float>((x * m.At(0, 1) + y * m.At(1, 1) + m.At(2, 1)) / dW));
}

// A failed inversion leaves the target as it was.
bool Mat3InvertInto(const Mat3Call& p_krCall, ZslMat3& po_rxTarget)
{
    // Inverting into a local lets the target be the receiver itself, as Invert does, or the
    // argument, as Inv does. The returned bool becomes the script result in both rows.
    CMatD xInverse(3);
    if (!MatInvert(MatSelf(p_krCall), xInverse)) {
        return false;
    }
    po_rxTarget = MatValue<CInstMat3>(xInverse);
    return true;
}

void Mat3SetRotation(const Mat3Call& p_krCall)
{
    // Axis 2 is the rotation about Z, whose upper-left 3x3 part is a plane rotation with a last
    // row and column of (0, 0, 1).
    const CMatD xRotation = MatRotation(2, p_krCall.Real(0));
    CMatD xMatrix(3);
    for (int32_t iRow = 0; iRow < 3; ++iRow) {
        for (int32_t iCol = 0; iCol < 3; ++iCol) {
            // The elements go through At because the strides differ: (1, 0) is slot 4 in the 4x4
            // source but slot 3 in the 3x3 target.
            xMatrix.At(iRow, iCol) = xRotation.At(iRow, iCol);
        }
    }
    p_krCall.Self() = MatValue<CInstMat3>(xMatrix);
}

// clang-format off
const CBuiltinRow<CInstMat3> kaxMat3Rows[] = {
    {{2, "op_Assign@mat3", kiTypeMat3, kBrSelf}, &MatAssign<CInstMat3>},
    {{3, "op_Add@mat3", kiTypeMat3, kBrNew}, &MatAdd<CInstMat3>},
    {{4, "op_Mul@mat3", kiTypeMat3, kBrNew}, &MatMul<CInstMat3>},
    {{5, "op_Mul@real", kiTypeMat3, kBrNew}, &MatMulReal<CInstMat3>},
    {{6, "op_Mul@vec2", kiTypeVec2, kBrNew},
     [](const Mat3Call& p_x) { p_x.New<CInstVec2>(Mat3Transform(p_x, false)); }},
    {{7, "op_BitExclOr@vec2", kiTypeVec2, kBrNew},
     [](const Mat3Call& p_x) { p_x.New<CInstVec2>(Mat3Transform(p_x, true)); }},
    {{8, "op_Equal@mat3", kiTypeBool, kBrPlain}, &MatEqual<CInstMat3>},
    {{9, "op_NotEqual@mat3", kiTypeBool, kBrPlain}, &MatNotEqual<CInstMat3>},
    {{10, "op_MulAssign@mat3", kiTypeMat3, kBrSelf}, &MatMulAssign<CInstMat3>},
    {{11, "op_MulAssign@real", kiTypeMat3, kBrSelf}, &MatMulAssignReal<CInstMat3>},
    {{12, "op_AddAssign@mat3", kiTypeMat3, kBrSelf}, &MatMulAssign<CInstMat3>},
    {{13, "Get@int@int", kiTypeReal, kBrPlain}, &MatGet<CInstMat3>},
    {{14, "Set@int@int@real", kiTypeReal, kBrPlain}, &MatSet<CInstMat3>},
    {{15, "Det", kiTypeReal, kBrPlain}, &MatDet<CInstMat3>},
    {{16, "Inv@mat3", kiTypeBool, kBrPlain},
     [](const Mat3Call& p_x) { p_x.SetBool(Mat3InvertInto(p_x, p_x.Arg<CInstMat3>(0))); }},
    {{17, "Invert", kiTypeBool, kBrPlain}, [](const Mat3Call& p_x) { p_x.SetBool(Mat3InvertInto(p_x, p_x.Self())); }},
    {{18, "SetZero", kiTypeVoid, kBrNone}, &MatSetZero<CInstMat3>},
    {{19, "SetIdentity", kiTypeVoid, kBrNone}, &MatSetIdentity<CInstMat3>},
    {{20, "SetTranslation@real@real", kiTypeVoid, kBrNone}, &MatSetTranslation<CInstMat3>},
    {{21, "SetScale@real@real", kiTypeVoid, kBrNone}, &MatSetScale<CInstMat3>},
    {{22, "SetScale@real", kiTypeVoid, kBrNone}, &MatSetScaleAll<CInstMat3>},
    {{23, "SetRotation@real", kiTypeVoid, kBrNone}, &Mat3SetRotation},
    {{24, "ToString", kiTypeString, kBrNew}, &MatToString<CInstMat3>},
};
// clang-format on

// ---- mat4 ----

using Mat4Call = MatCall<CInstMat4>;

// (x, y, z, 1) times the matrix; with p_pdW the divisor w is applied and
// handed out.
Vec3 Mat4Transform(const CMatD& m, const Vec3& p_krIn, double* po_pdW)
{
    const double x = p_krIn.x;
    const double y = p_krIn.y;
    const double z = p_krIn.z;
    double adOut[3] = {};
    for (int32_t iCol = 0; iCol < 3; ++iCol) {
        adOut[iCol] = x * m.At(0, iCol) + y * m.At(1, iCol) + z * m.At(2, iCol) + m.At(3, iCol);
    }
    const double dW = x * m.At(0, 3) + y * m.At(1, 3) + z * m.At(2, 3) + m.At(3, 3);
    // The pointer is also the switch: null means the coordinates are not divided, whatever column
    // 3 holds. With (2, 3) = 1 and (3, 3) = 0, the point (0, 0, 2) has w = 2 and its sums are
    // halved.
    const double dDivisor = po_pdW != nullptr ? dW : 1.0;
    if (po_pdW != nullptr) {
        *po_pdW = dW;
    }
    return Vec3(static_cast<float>(adOut[0] / dDivisor), static_cast<float>(adOut[1] / dDivisor),
                static_cast<float>(adOut[2] / dDivisor));
}

template <bool PROJECTIVE>
void Mat4NewTransform(const Mat4Call& p_krCall)
{
    // Here dW only turns the division on through its address; its value is dropped. Mat4VecMultDX
    // is the variant that returns it.
    double dW = 1.0;
    p_krCall.New<CInstVec3>(Mat4Transform(MatSelf(p_krCall), p_krCall.Arg<CInstVec3>(0), PROJECTIVE ? &dW : nullptr));
}

// ViewTrans and VecMult: the second argument receives the transform of the
// first.
template <bool PROJECTIVE>
void Mat4TransformInto(const Mat4Call& p_krCall)
{
    double dW = 1.0;
    // Mat4Transform returns a finished value before the assignment, so both arguments may be the
    // same vector.
    p_krCall.Arg<CInstVec3>(1) =
        Mat4Transform(MatSelf(p_krCall), p_krCall.Arg<CInstVec3>(0), PROJECTIVE ? &dW : nullptr);
}

// Projects like op_BitExclOr, and in addition writes the divisor w to the second argument.
void Mat4VecMultDX(const Mat4Call& p_krCall)
{
    double dW = 1.0;
    p_krCall.New<CInstVec3>(Mat4Transform(MatSelf(p_krCall), p_krCall.Arg<CInstVec3>(0), &dW));
    p_krCall.SetArgReal(1, dW);
}

// MultiplyQ (receiver x argument) and MultiplyQR (argument x receiver),
// columns 0 to 2 only.
template <bool REVERSED>
void Mat4MultiplyQ(const Mat4Call& p_krCall)
{
    // Both operands are copied before the receiver is written, so the argument may be the
    // receiver. Limiting the product to three columns discards any projective part and resets
    // column 3 to (0, 0, 0, 1).
    const CMatD xSelf = MatSelf(p_krCall);
    const CMatD xOther = MatOther(p_krCall);
    p_krCall.Self() = MatValue<CInstMat4>(REVERSED ? MatProduct(xOther, xSelf, 3) : MatProduct(xSelf, xOther, 3));
}

// Uses the Invert of the value type, where mat3 goes through MatInvert; its bool becomes the
// script result.
void Mat4Inv(const Mat4Call& p_krCall)
{
    p_krCall.SetBool(p_krCall.Self().Invert(p_krCall.Arg<CInstMat4>(0)));
}

// Replaces the whole matrix, so an earlier translation or scale is lost. The tables bind AXIS 0, 1
// and 2 to X, Y and Z.
template <int32_t AXIS>
void Mat4SetRotation(const Mat4Call& p_krCall)
{
    p_krCall.Self() = MatValue<CInstMat4>(MatRotation(AXIS, p_krCall.Real(0)));
}

// Adds the offset straight to row 3: (1, 2, 3, 1) moved by (10, 0, 0) becomes (11, 2, 3, 1). This
// equals a product with a translation matrix on the right only while column 3 is (0, 0, 0, 1).
void Mat4TranslateQ(const Mat4Call& p_krCall)
{
    CMatD xMatrix = MatSelf(p_krCall);
    for (int32_t iCol = 0; iCol < 3; ++iCol) {
        xMatrix.At(3, iCol) += p_krCall.Real(iCol);
    }
    p_krCall.Self() = MatValue<CInstMat4>(xMatrix);
}

// Equals a product with the diagonal (f, f, f, 1) on the right. Row 3 is scaled as well, so a
// translation of (1, 2, 3) with factor 2 becomes (2, 4, 6).
void Mat4ScaleQ(const Mat4Call& p_krCall)
{
    CMatD xMatrix = MatSelf(p_krCall);
    for (int32_t iRow = 0; iRow < 4; ++iRow) {
        for (int32_t iCol = 0; iCol < 3; ++iCol) {
            xMatrix.At(iRow, iCol) *= p_krCall.Real(0);
        }
    }
    p_krCall.Self() = MatValue<CInstMat4>(xMatrix);
}

// Builds the matrix from the angles alone, so the receiver's former translation does not survive.
// The angles are passed as x, y, z although the rotations are combined in the order z, x, y.
void Mat4FromRotVec(const Mat4Call& p_krCall)
{
    const Vec3& rkAngles = p_krCall.Arg<CInstVec3>(0);
    p_krCall.Self() = MatValue<CInstMat4>(MatFromRotVec(rkAngles.x, rkAngles.y, rkAngles.z));
}

void Mat4GetRotVec(const Mat4Call& p_krCall)
{
    const std::array<double, 3> adAngles = MatGetRotVec(MatSelf(p_krCall));
    // Narrowing to float can round an angle just below 2 pi up to the float nearest 2 pi, which
    // lies slightly above it.
    p_krCall.New<CInstVec3>(
        Vec3(static_cast<float>(adAngles[0]), static_cast<float>(adAngles[1]), static_cast<float>(adAngles[2])));
}

void Mat4Normalize(const Mat4Call& p_krCall)
{
    // Works on a copy in double and stores it once at the end, so rounding to float does not enter
    // between the steps.
    CMatD xMatrix = MatSelf(p_krCall);
    MatNormalizeRotation(xMatrix);
    p_krCall.Self() = MatValue<CInstMat4>(xMatrix);
}

// clang-format off
const CBuiltinRow<CInstMat4> kaxMat4Rows[] = {
    {{2, "op_Assign@mat4", kiTypeMat4, kBrSelf}, &MatAssign<CInstMat4>},
    {{3, "op_Add@mat4", kiTypeMat4, kBrNew}, &MatAdd<CInstMat4>},
    {{4, "op_Mul@mat4", kiTypeMat4, kBrNew}, &MatMul<CInstMat4>},
    {{5, "op_Mul@real", kiTypeMat4, kBrNew}, &MatMulReal<CInstMat4>},
    {{6, "op_Mul@vec3", kiTypeVec3, kBrNew}, &Mat4NewTransform<false>},
    {{7, "op_BitExclOr@vec3", kiTypeVec3, kBrNew}, &Mat4NewTransform<true>},
    {{8, "op_Equal@mat4", kiTypeBool, kBrPlain}, &MatEqual<CInstMat4>},
    {{9, "op_NotEqual@mat4", kiTypeBool, kBrPlain}, &MatNotEqual<CInstMat4>},
    {{10, "op_MulAssign@mat4", kiTypeMat4, kBrSelf}, &MatMulAssign<CInstMat4>},
    {{11, "op_MulAssign@real", kiTypeMat4, kBrSelf}, &MatMulAssignReal<CInstMat4>},
    {{12, "op_AddAssign@mat4", kiTypeMat4, kBrSelf}, &MatMulAssign<CInstMat4>},
    {{13, "Get@int@int", kiTypeReal, kBrPlain}, &MatGet<CInstMat4>},
    {{14, "Set@int@int@real", kiTypeReal, kBrPlain}, &MatSet<CInstMat4>},
    {{15, "MultiplyQ@mat4", kiTypeVoid, kBrNone}, &Mat4MultiplyQ<false>},
    {{16, "MultiplyQR@mat4", kiTypeVoid, kBrNone}, &Mat4MultiplyQ<true>},
    {{17, "ViewTrans@vec3@vec3", kiTypeVoid, kBrNone}, &Mat4TransformInto<true>},
    {{18, "VecMult@vec3@vec3", kiTypeVoid, kBrNone}, &Mat4TransformInto<false>},
    {{19, "VecMultDX@vec3@real", kiTypeVec3, kBrNew}, &Mat4VecMultDX},
    {{20, "Det", kiTypeReal, kBrPlain}, &MatDet<CInstMat4>},
    {{21, "Inv@mat4", kiTypeBool, kBrPlain}, &Mat4Inv},
    {{22, "Invert", kiTypeBool, kBrPlain}, [](const Mat4Call& p_x) { p_x.SetBool(Mat4InvertInPlace(p_x.Self())); }},
    {{23, "SetZero", kiTypeVoid, kBrNone}, &MatSetZero<CInstMat4>},
    {{24, "SetIdentity", kiTypeVoid, kBrNone}, &MatSetIdentity<CInstMat4>},
    {{25, "SetTranslation@real@real@real", kiTypeVoid, kBrNone}, &MatSetTranslation<CInstMat4>},
    {{26, "SetScale@real@real@real", kiTypeVoid, kBrNone}, &MatSetScale<CInstMat4>},
    {{27, "SetScale@real", kiTypeVoid, kBrNone}, &MatSetScaleAll<CInstMat4>},
    {{28, "SetRotationX@real", kiTypeVoid, kBrNone}, &Mat4SetRotation<0>},
    {{29, "SetRotationY@real", kiTypeVoid, kBrNone}, &Mat4SetRotation<1>},
    {{30, "SetRotationZ@real", kiTypeVoid, kBrNone}, &Mat4SetRotation<2>},
    {{31, "TranslateQ@real@real@real", kiTypeVoid, kBrNone}, &Mat4TranslateQ},
    {{32, "ToString", kiTypeString, kBrNew}, &MatToString<CInstMat4>},
    {{33, "FromRotVec@vec3", kiTypeVoid, kBrNone}, &Mat4FromRotVec},
    {{34, "ScaleQ@real", kiTypeVoid, kBrNone}, &Mat4ScaleQ},
    {{35, "GetRotVec", kiTypeVec3, kBrNew}, &Mat4GetRotVec},
    {{36, "Normalize", kiTypeVoid, kBrNone}, &Mat4Normalize},
};
// clang-format on

}  // namespace

// A switch is needed because the tables have different row types. Types other than the three
// matrices give nullptr, which the caller has to expect.
const CBuiltinMethodSig* MatMethodRow(int32_t p_iType, int32_t p_iRow)
{
    switch (p_iType) {
    case kiTypeMat2:
        return BuiltinRowSig(kaxMat2Rows, p_iRow);
    case kiTypeMat3:
        return BuiltinRowSig(kaxMat3Rows, p_iRow);
    case kiTypeMat4:
        return BuiltinRowSig(kaxMat4Rows, p_iRow);
    default:
        return nullptr;
    }
}

// Method numbers hold per type only: Get is 11 here but 13 for mat3 and mat4.
bool CInstMat2::CallBuiltin(CInstMat2& p_rxSelf, int32_t p_iIndex, CVMContext& p_rxContext)
{
    return RunBuiltinRow(kaxMat2Rows, p_rxSelf, p_iIndex, p_rxContext);
}

bool CInstMat3::CallBuiltin(CInstMat3& p_rxSelf, int32_t p_iIndex, CVMContext& p_rxContext)
{
    return RunBuiltinRow(kaxMat3Rows, p_rxSelf, p_iIndex, p_rxContext);
}

// Det is 20 here and 15 for mat3, so an index must not be carried over from one type to another.
bool CInstMat4::CallBuiltin(CInstMat4& p_rxSelf, int32_t p_iIndex, CVMContext& p_rxContext)
{
    return RunBuiltinRow(kaxMat4Rows, p_rxSelf, p_iIndex, p_rxContext);
}
