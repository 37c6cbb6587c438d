/*
 * Does matrix arithmetic in double precision on values taken from and returned to float arrays.
 * Determinant and inverse both work by row elimination on a copy, sharing the pivot search and row
 * helpers. Rotations are built per axis and combined by MatProduct, and three angles can be read
 * from a matrix, each using the ones found before it. MatNormalizeRotation cleans up the rotation
 * part in place.
 */
#include "zslMatMath.h"

#include <cmath>
#include <utility>

namespace {

constexpr double kdMatTwoPi = 6.28318530718;
constexpr double kdMatMinLength = 0.0001;

double MatClampedAcos(double p_dValue)
{
    // Rounding can push a quotient slightly past 1 or -1, where acos would return NaN.
    return std::acos(p_dValue < -1.0 ? -1.0 : (p_dValue > 1.0 ? 1.0 : p_dValue));
}

// acos (p_dA / p_dLength), or 0 when the length is too small to divide by.
double MatAngleOf(double p_dA, double p_dLength)
{
    return p_dLength >= kdMatMinLength ? MatClampedAcos(p_dA / p_dLength) : 0.0;
}

double MatReduceAngle(double p_dAngle)
{
    // fmod keeps the sign of its first argument, so negative angles need one more turn: -1.0 stays
    // -1.0 here and becomes about 5.283.
    const double dRest = std::fmod(p_dAngle, kdMatTwoPi);
    return dRest < 0.0 ? dRest + kdMatTwoPi : dRest;
}

void MatSwapRows(CMatD& p_rxMatrix, int32_t p_iA, int32_t p_iB)
{
    // Equal row numbers leave the matrix unchanged, which lets MatInvert call this without testing
    // whether a swap is needed.
    for (int32_t iCol = 0; iCol < p_rxMatrix.m_iSize; ++iCol) {
        std::swap(p_rxMatrix.At(p_iA, iCol), p_rxMatrix.At(p_iB, iCol));
    }
}

// Row p_iRow -= p_dFactor * row p_iFrom.
void MatSubtractRow(CMatD& p_rxMatrix, int32_t p_iRow, int32_t p_iFrom, double p_dFactor)
{
    // The factor must be passed by value: callers compute it from an element of the very row that
    // this loop overwrites.
    for (int32_t iCol = 0; iCol < p_rxMatrix.m_iSize; ++iCol) {
        p_rxMatrix.At(p_iRow, iCol) -= p_dFactor * p_rxMatrix.At(p_iFrom, iCol);
    }
}

// The first row from p_iRow on whose element in the column is not zero;
// -1 when none.
int32_t MatPivotRow(const CMatD& p_krMatrix, int32_t p_iRow, double p_dZero)
{
    for (int32_t iRow = p_iRow; iRow < p_krMatrix.m_iSize; ++iRow) {
        // The start row is also the column searched, as elimination moves down the diagonal. The
        // first usable element is taken, not the largest, and one exactly at the threshold counts
        // as zero.
        if (std::fabs(p_krMatrix.At(iRow, p_iRow)) > p_dZero) {
            return iRow;
        }
    }
    return -1;
}

using MatColumn = std::array<double, 3>;

MatColumn MatGetColumn(const CMatD& p_krMatrix, int32_t p_iCol)
{
    return {p_krMatrix.At(0, p_iCol), p_krMatrix.At(1, p_iCol), p_krMatrix.At(2, p_iCol)};
}

MatColumn MatUnit(const MatColumn& p_krColumn)
{
    const double dLength =
        std::sqrt(p_krColumn[0] * p_krColumn[0] + p_krColumn[1] * p_krColumn[1] + p_krColumn[2] * p_krColumn[2]);
    // A zero column has no direction and comes back as zeros instead of a division by zero.
    if (dLength == 0.0) {
        return {};
    }
    return {p_krColumn[0] / dLength, p_krColumn[1] / dLength, p_krColumn[2] / dLength};
}

MatColumn MatCross(const MatColumn& a, const MatColumn& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double MatSnap(double p_dValue)
{
    static const double kadSnaps[] = {0.0, 1.0, -1.0, 0.5, -0.5, 0.70710677, -0.70710677};
    for (double dSnap : kadSnaps) {
        // The snap values lie much further apart than twice the tolerance, so at most one can
        // match: 0.9995 becomes 1.0, while 0.998 is kept.
        if (std::fabs(p_dValue - dSnap) < 0.001) {
            return dSnap;
        }
    }
    return p_dValue;
}

}  // namespace

void CMatD::SetIdentity()
{
    m_adValues.fill(0.0);
    for (int32_t i = 0; i < m_iSize; ++i) {
        At(i, i) = 1.0;
    }
}

CMatD MatFromFloats(const float* p_pkValues, int32_t p_iSize)
{
    CMatD xResult(p_iSize);
    // The array must hold p_iSize * p_iSize values; its length can't be checked here.
    for (int32_t i = 0; i < p_iSize * p_iSize; ++i) {
        xResult.m_adValues[i] = static_cast<double>(p_pkValues[i]);
    }
    return xResult;
}

void MatToFloats(const CMatD& p_krMatrix, float* po_pfValues)
{
    for (int32_t i = 0; i < p_krMatrix.m_iSize * p_krMatrix.m_iSize; ++i) {
        po_pfValues[i] = static_cast<float>(p_krMatrix.m_adValues[i]);
    }
}

CMatD MatProduct(const CMatD& p_krA, const CMatD& p_krB, int32_t p_iColumns)
{
    const int32_t iSize = p_krA.m_iSize;
    CMatD xResult(iSize);
    for (int32_t iRow = 0; iRow < iSize; ++iRow) {
        for (int32_t iCol = 0; iCol < iSize; ++iCol) {
            double dSum = 0.0;
            for (int32_t k = 0; k < iSize; ++k) {
                dSum += p_krA.At(iRow, k) * p_krB.At(k, iCol);
            }
            // Columns from p_iColumns on are set to those of the identity instead of the product.
            // For size 4 with 3 columns, the last column becomes 0, 0, 0, 1 whatever the inputs
            // hold there.
            xResult.At(iRow, iCol) = iCol < p_iColumns ? dSum : (iRow == iCol ? 1.0 : 0.0);
        }
    }
    return xResult;
}

// The matrix is taken by value because the elimination destroys it. Once everything below the
// diagonal is zero, the determinant is the product of the diagonal, with its sign flipped for each
// row swap. For rows (0, 2) and (3, 4), the swap gives (3, 4) and (0, 2) with sign -1, so the
// result is -1 * 3 * 2 = -6.
double MatDeterminant(CMatD p_xMatrix, double p_dZero)
{
    const int32_t iSize = p_xMatrix.m_iSize;
    double dSign = 1.0;
    // The last row has nothing below it to clear, so its diagonal element isn't tested against
    // p_dZero and simply enters the product.
    for (int32_t i = 0; i + 1 < iSize; ++i) {
        const int32_t iPivot = MatPivotRow(p_xMatrix, i, p_dZero);
        if (iPivot < 0) {
            return 0.0;
        }
        if (iPivot != i) {
            MatSwapRows(p_xMatrix, i, iPivot);
            dSign = -dSign;
        }
        for (int32_t iRow = i + 1; iRow < iSize; ++iRow) {
            MatSubtractRow(p_xMatrix, iRow, i, p_xMatrix.At(iRow, i) / p_xMatrix.At(i, i));
        }
    }
    double dResult = dSign;
    for (int32_t i = 0; i < iSize; ++i) {
        dResult *= p_xMatrix.At(i, i);
    }
    return dResult;
}

// Each row step applied to the work matrix is repeated on an identity matrix. When the work matrix
// has been reduced to its diagonal, dividing by that diagonal turns the other into the inverse.
bool MatInvert(const CMatD& p_krMatrix, CMatD& po_rxInverse)
{
    const int32_t iSize = p_krMatrix.m_iSize;
    CMatD xWork = p_krMatrix;
    CMatD xInverse(iSize);
    xInverse.SetIdentity();
    for (int32_t i = 0; i < iSize; ++i) {
        // With a threshold of 0.0 only an exact zero is refused, so a nearly singular matrix still
        // yields an inverse, with very large values.
        const int32_t iPivot = MatPivotRow(xWork, i, 0.0);
        if (iPivot < 0) {
            return false;
        }
        MatSwapRows(xWork, i, iPivot);
        MatSwapRows(xInverse, i, iPivot);
        for (int32_t iRow = i + 1; iRow < iSize; ++iRow) {
            const double dFactor = xWork.At(iRow, i) / xWork.At(i, i);
            MatSubtractRow(xWork, iRow, i, dFactor);
            MatSubtractRow(xInverse, iRow, i, dFactor);
        }
    }
    // This pass clears the elements above the diagonal, from the last column back, so that columns
    // already cleared stay zero.
    for (int32_t i = iSize - 1; i >= 0; --i) {
        if (xWork.At(i, i) == 0.0) {
            return false;
        }
        for (int32_t iRow = 0; iRow < i; ++iRow) {
            const double dFactor = xWork.At(iRow, i) / xWork.At(i, i);
            MatSubtractRow(xWork, iRow, i, dFactor);
            MatSubtractRow(xInverse, iRow, i, dFactor);
        }
    }
    for (int32_t iRow = 0; iRow < iSize; ++iRow) {
        for (int32_t iCol = 0; iCol < iSize; ++iCol) {
            // The pivots were never scaled to 1, so each row is divided by its own here.
            xInverse.At(iRow, iCol) /= xWork.At(iRow, iRow);
        }
    }
    // The output is written only on success, and the input is no longer read by then, so both may
    // be the same matrix.
    po_rxInverse = xInverse;
    return true;
}

// p_iAxis must be 0, 1 or 2, as it indexes the table unchecked. For axis 2 and a quarter turn,
// m(0,1) becomes 1 and m(1,0) becomes -1. Axis 1 lists its pair as (2, 0), which puts the positive
// sine at m(2,0).
CMatD MatRotation(int32_t p_iAxis, double p_dAngle)
{
    // The two axes that turn: (a, b) with m(a,a) = m(b,b) = cos, m(a,b) = sin.
    static const int32_t kaiPlanes[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    const int32_t iA = kaiPlanes[p_iAxis][0];
    const int32_t iB = kaiPlanes[p_iAxis][1];
    CMatD xResult(4);
    xResult.SetIdentity();
    xResult.At(iA, iA) = std::cos(p_dAngle);
    xResult.At(iB, iB) = std::cos(p_dAngle);
    xResult.At(iA, iB) = std::sin(p_dAngle);
    xResult.At(iB, iA) = -std::sin(p_dAngle);
    return xResult;
}

CMatD MatFromRotVec(double p_dX, double p_dY, double p_dZ)
{
    // The factors stand in the order Z, X, Y. Matrix products don't commute, so another order
    // gives a different rotation for the same angles.
    const CMatD xZX = MatProduct(MatRotation(2, p_dZ), MatRotation(0, p_dX), 3);
    return MatProduct(xZX, MatRotation(1, p_dY), 3);
}

std::array<double, 3> MatGetRotVec(const CMatD& m)
{
    // When both elements are close to zero, MatAngleOf returns 0 and the later steps go on with dY
    // = 0.
    double dY = MatAngleOf(m.At(2, 2), std::hypot(m.At(2, 2), m.At(2, 0)));
    dY = m.At(2, 0) > 0.0 ? -dY : dY;
    const double c = std::cos(-dY);
    const double s = std::sin(-dY);
    const double dV = m.At(2, 2) * c - m.At(2, 0) * s;
    const double dA = m.At(2, 1);
    double dX = MatAngleOf(dV, std::hypot(dV, dA));
    dX = dA < 0.0 ? -dX : dX;
    const double dE = m.At(0, 0) * c + m.At(0, 2) * s;
    const double dF = m.At(0, 1);
    const double dG = m.At(0, 2) * c - m.At(0, 0) * s;
    const double dI = dF * std::cos(-dX) - dG * std::sin(-dX);
    double dZ = MatAngleOf(dE, std::hypot(dI, dE));
    dZ = dI > 0.0 ? -dZ : dZ;
    return {MatReduceAngle(dX), MatReduceAngle(dY), MatReduceAngle(dZ)};
}

void MatNormalizeRotation(CMatD& p_rxMatrix)
{
    // Snapping comes before the cross products, so that they start from the exact values of common
    // angles. Only the upper left 3x3 part is touched; a fourth row or column keeps its values.
    for (int32_t iRow = 0; iRow < 3; ++iRow) {
        for (int32_t iCol = 0; iCol < 3; ++iCol) {
            p_rxMatrix.At(iRow, iCol) = MatSnap(p_rxMatrix.At(iRow, iCol));
        }
    }
    const MatColumn c1 = MatUnit(MatGetColumn(p_rxMatrix, 1));
    // Column 1 keeps its direction, and the other two are rebuilt at right angles to it. The old
    // column 2 isn't used, so a mirrored matrix loses its mirroring. If column 1 is zero, all
    // three columns become zero.
    const MatColumn c2 = MatCross(MatUnit(MatGetColumn(p_rxMatrix, 0)), c1);
    const MatColumn c0 = MatCross(c1, c2);
    for (int32_t iRow = 0; iRow < 3; ++iRow) {
        p_rxMatrix.At(iRow, 0) = c0[iRow];
        p_rxMatrix.At(iRow, 1) = c1[iRow];
        p_rxMatrix.At(iRow, 2) = c2[iRow];
    }
}
