#pragma once
// Colour gradient tables: rows of ARGB colours sampled by a factor 0..1, and
// sets of rows stored as 32-bit images (one image row per gradient row).
#include "yem/DynArray.h"

#include <cstdint>

namespace Vesk {

class CColorGradient
{
public:
    // The factor is clamped to 0..1 (NaN reads as 0); an empty row gives 0.
    uint32_t Sample(float p_fFactor) const;
    // Blends the two entries around the factor.
    uint32_t SampleLerp(float p_fFactor) const;
    // Sets the entry that Sample reads for the factor; nothing on an empty row.
    void Set(float p_fFactor, uint32_t p_iColor);

    DynArray<uint32_t>& GetColors() { return m_viColors; }
    const DynArray<uint32_t>& GetColors() const { return m_viColors; }

private:
    int32_t EntryOf(float p_fFactor, float& po_rfPosition) const;

    DynArray<uint32_t> m_viColors;
};

class CColorGradientSet
{
public:
    // 0 for a row outside the set.
    uint32_t Sample(int32_t p_iRow, float p_fFactor) const;
    uint32_t SampleLerp(int32_t p_iRow, float p_fFactor) const;
    // False, and nothing set, for a row outside the set.
    bool Set(int32_t p_iRow, float p_fFactor, uint32_t p_iColor);

    // A TGA as wide as the first row, one image row per gradient row;
    // shorter rows are padded with 0. False for an empty set or first row.
    bool SaveImage(const char* p_pkPath) const;
    // Refuses images without 4 bytes per pixel; the set is then unchanged.
    bool LoadImage(const char* p_pkPath);

    DynArray<CColorGradient>& GetRows() { return m_vxRows; }
    const DynArray<CColorGradient>& GetRows() const { return m_vxRows; }

private:
    const CColorGradient* RowAt(int32_t p_iRow) const;

    DynArray<CColorGradient> m_vxRows;
};

}  // namespace Vesk
