#pragma once
// Matrix arithmetic of the built-in matrix types in double precision. The
// matrices act on row vectors; element (r, c) is row r, column c, stored
// row by row.
#include <array>
#include <cstdint>

// An n x n matrix of doubles (n from 2 to 4).
struct CMatD
{
    explicit CMatD(int32_t p_iSize) : m_iSize(p_iSize) {}

    double& At(int32_t p_iRow, int32_t p_iCol) { return m_adValues[p_iRow * m_iSize + p_iCol]; }
    double At(int32_t p_iRow, int32_t p_iCol) const { return m_adValues[p_iRow * m_iSize + p_iCol]; }
    void SetIdentity();

    int32_t m_iSize;
    std::array<double, 16> m_adValues{};
};

CMatD MatFromFloats(const float* p_pkValues, int32_t p_iSize);
void MatToFloats(const CMatD& p_krMatrix, float* po_pfValues);
// p_krA x p_krB; with p_iColumns 3 (4x4 only) just columns 0 to 2, and
// column 3 becomes (0, 0, 0, 1).
CMatD MatProduct(const CMatD& p_krA, const CMatD& p_krB, int32_t p_iColumns = 4);

// Gaussian elimination with row exchanges; an element counts as zero when
// its absolute value is at most p_dZero (0: exactly zero).
double MatDeterminant(CMatD p_xMatrix, double p_dZero);
// Gauss-Jordan inversion; false, with po_rxInverse untouched, when a pivot
// stays zero.
bool MatInvert(const CMatD& p_krMatrix, CMatD& po_rxInverse);

// The 4x4 rotations of SetRotationX, SetRotationY and SetRotationZ.
CMatD MatRotation(int32_t p_iAxis, double p_dAngle);
// Rz (z) x Rx (x) x Ry (y) as a pure rotation.
CMatD MatFromRotVec(double p_dX, double p_dY, double p_dZ);
// The angles (x, y, z) of a rotation, each reduced into [0, 2 pi); acos
// arguments are clamped, so rounding never gives NaN.
std::array<double, 3> MatGetRotVec(const CMatD& p_krMatrix);
// Snaps the upper-left 3x3 part to common values, then makes its columns
// orthonormal; a zero column gives a zero column.
void MatNormalizeRotation(CMatD& p_rxMatrix);
