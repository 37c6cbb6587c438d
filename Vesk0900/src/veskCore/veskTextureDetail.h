#pragma once
// The texture detail table ("detailtable.txt" in the texture folder): which
// pre-scaled variants of a texture exist, so that the texture manager reads
// the one that fits the detail level instead of scaling at load time.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>
#include <cstdio>

namespace Vesk {

struct CTextureDetail
{
    static constexpr int32_t kiMaxSizes = 16;
    static constexpr uint32_t kiNoMipMap = 0x01;
    static constexpr uint32_t kiDontChange = 0x02;
    static constexpr uint32_t kiAtlas = 0x04;
    static constexpr uint32_t kiPremultiply = 0x08;
    static constexpr uint32_t kiAdditive = 0x10;

    YStr m_sName;
    int32_t m_iFormat = 0;  // 0 tga, 1 dxt1, 2 dxt1a, 3 dxt3, 4 dxt5
    uint32_t m_iFlags = 0;
    int32_t m_iCount = 0;
    int32_t m_aiSizes[kiMaxSizes] = {};
    YStr m_sAtlasName;
};

class CTextureDetailTable
{
public:
    // Reads every record line of the open file; lines longer than 127
    // characters are read as several lines.
    void Read(FILE* p_pxFile);
    // One line; false (nothing added) when it holds fewer than three words.
    bool ParseLine(const char* p_pkLine);

    // The record of the base name (case ignored), null when none.
    const CTextureDetail* Find(const char* p_pkName) const;
    // Index of the size the level selects, -1 for a record without sizes. A
    // non-finite level counts as 1.0.
    static int32_t VariantIndex(const CTextureDetail& p_krRecord, float p_fLevel);
    // "<name>_(<size, four digits>).dds" (".tga" for format 0); false when
    // no record or no size gives a variant.
    bool GetVariant(const char* p_pkName, float p_fLevel, YStr& po_rsFile) const;

    // The statistics of levels 0, 0.25, 0.5, 0.75 and 1, as one text.
    YStr Dump() const;

    int32_t NumEntries() const { return m_vxRecords.NumEntries(); }
    const CTextureDetail& operator[](int32_t p_iIndex) const { return m_vxRecords[p_iIndex]; }

private:
    void DumpLevel(float p_fLevel, YStr& po_rsText) const;

    DynArray<CTextureDetail> m_vxRecords;
};

}  // namespace Vesk
