#pragma once
// 4x4 float matrix, row-major: m[4 * i + j] is row i, column j.
#include <cstdint>

struct Mat4
{
    float m[16] = {};

    // Row i, column j.
    float& At(int32_t p_iRow, int32_t p_iCol) { return m[4 * p_iRow + p_iCol]; }
    float At(int32_t p_iRow, int32_t p_iCol) const { return m[4 * p_iRow + p_iCol]; }

    void SetIdentity();

    // Writes the inverse into po_rxResult (which may be this matrix) and
    // returns true. A matrix whose determinant is below 1e-8 in magnitude
    // counts as singular: the result becomes the identity and false returns.
    bool Invert(Mat4& po_rxResult) const;
};

static_assert(sizeof(Mat4) == 64, "a matrix is sixteen packed floats");

// The matrix becomes its inverse, or the identity when singular.
bool Mat4InvertInPlace(Mat4& p_rxMatrix);
