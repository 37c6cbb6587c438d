/*
 * Inverts 4x4 matrices by cofactors and the determinant. A matrix that counts as singular yields
 * the identity and false, so the result is filled in either way.
 */
#include "yem/yMat.h"

#include <cmath>

namespace {

// Determinant of the 3x3 minor of p_krM without row p_iRow and column p_iCol.
float Minor(const Mat4& p_krM, int32_t p_iRow, int32_t p_iCol)
{
    // The indexes that remain after the deletion: leaving out row 1 gives 0, 2, 3.
    int32_t aiRow[3];
    int32_t aiCol[3];
    for (int32_t i = 0, iR = 0, iC = 0; i < 4; ++i) {
        if (i != p_iRow) {
            aiRow[iR++] = i;
        }
        if (i != p_iCol) {
            aiCol[iC++] = i;
        }
    }
    auto fnAt = [&](int32_t p_iR, int32_t p_iC) { return p_krM.At(aiRow[p_iR], aiCol[p_iC]); };
    return fnAt(0, 0) * (fnAt(1, 1) * fnAt(2, 2) - fnAt(1, 2) * fnAt(2, 1)) -
           fnAt(0, 1) * (fnAt(1, 0) * fnAt(2, 2) - fnAt(1, 2) * fnAt(2, 0)) +
           fnAt(0, 2) * (fnAt(1, 0) * fnAt(2, 1) - fnAt(1, 1) * fnAt(2, 0));
}

float Cofactor(const Mat4& p_krM, int32_t p_iRow, int32_t p_iCol)
{
    const float fMinor = Minor(p_krM, p_iRow, p_iCol);
    return ((p_iRow + p_iCol) & 1) != 0 ? -fMinor : fMinor;
}

}  // namespace

void Mat4::SetIdentity()
{
    *this = Mat4();
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

bool Mat4::Invert(Mat4& po_rxResult) const
{
    Mat4 xCof;
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 4; ++j) {
            xCof.At(i, j) = Cofactor(*this, i, j);
        }
    }
    // Expands along the four elements stored first. Both matrices share one layout, so each
    // element meets its own cofactor.
    const float fDet = m[0] * xCof.m[0] + m[1] * xCof.m[1] + m[2] * xCof.m[2] + m[3] * xCof.m[3];
    // The limit is absolute, so small scales count as singular too: scaling three axes by 0.002
    // gives a determinant of 8e-9.
    if (std::fabs(static_cast<double>(fDet)) < 1e-8) {
        po_rxResult.SetIdentity();
        return false;
    }
    // The inverse is the transposed cofactor matrix over the determinant.
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 4; ++j) {
            po_rxResult.At(i, j) = xCof.At(j, i) / fDet;
        }
    }
    return true;
}

bool Mat4InvertInPlace(Mat4& p_rxMatrix)
{
    // On failure this holds the identity, which then replaces the caller's matrix.
    Mat4 xInverse;
    const bool bOk = p_rxMatrix.Invert(xInverse);
    p_rxMatrix = xInverse;
    return bOk;
}
