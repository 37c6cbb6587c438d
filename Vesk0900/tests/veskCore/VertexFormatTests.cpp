/*
 * Checks the tables that describe vertex formats, texture format kinds and primitive types. Vertex
 * sizes are tested twice: against a size worked out here from the code's own bits, and against
 * fixed rows. The other tests compare lookups in both directions, memory sizes and primitive
 * counts, including values outside the tables.
 */
#include "veskCore/veskVertexFormats.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Vesk;

namespace {

// Bytes per vertex as Direct3D derives them from a fixed-function code.
uint32_t SizeFromFvf(uint32_t p_iCode)
{
    // Indexed by bits 1 to 3 of the code: 12 bytes for x, y, z, 16 with a fourth value, and from
    // entry 3 on 4 more bytes for each blend value.
    static const uint32_t kvPositionBytes[8] = {0, 12, 16, 16, 20, 24, 28, 32};
    static const uint32_t kvSetFloats[4] = {2, 3, 4, 1};
    uint32_t iBytes = kvPositionBytes[(p_iCode >> 1) & 7];
    iBytes += (p_iCode & 0x10) ? 12 : 0;
    iBytes += (p_iCode & 0x20) ? 4 : 0;
    iBytes += (p_iCode & 0x40) ? 4 : 0;
    iBytes += (p_iCode & 0x80) ? 4 : 0;
    const uint32_t iSets = (p_iCode >> 8) & 0xF;
    for (uint32_t iSet = 0; iSet < iSets; ++iSet) {
        // Each texture set has two bits from bit 16 on, where 0 means two floats. Code 0x4125C has
        // position 28, normal 12, colour 4 and two sets of 2 and 3 floats: 44 + 8 + 12 = 64.
        iBytes += 4 * kvSetFloats[(p_iCode >> (16 + 2 * iSet)) & 3];
    }
    return iBytes;
}

}  // namespace

TEST(VertexFormats, EverySizeMatchesWhatItsCodeDescribes)
{
    for (int32_t iFormat = 0; iFormat < kVF_Count; ++iFormat) {
        SCOPED_TRACE(iFormat);
        // Code 0 describes 0 bytes, so without this check an empty table row would pass the size
        // comparison.
        ASSERT_NE(VertexFormatCode(iFormat), 0u);
        EXPECT_EQ(VertexFormatSize(iFormat), SizeFromFvf(VertexFormatCode(iFormat)));
    }
}

TEST(VertexFormats, TableHoldsTheListedCodesSizesAndNames)
{
    struct SRow
    {
        int32_t m_iFormat;
        uint32_t m_iCode;
        uint32_t m_iSize;
        const char* m_pkName;
    };
    // Formats outside the table give code 0, size 0 and "unknown". A format can also have a code
    // and a size but no name, as the third row shows.
    const SRow kvRows[] = {
        {kVF_PNUV1, 0x112, 32, "VF_PNUV1"},
        {kVF_PNM4UV1, 0x111C, 48, "VF_PNM4UV1"},
        {kVF_PNM4DUV2, 0x4125C, 64, "unknown"},
        {kVF_PSD, 0x62, 20, "VF_PSD"},
        {kVF_TPRUV1, 0x104, 24, "VF_TPRUV1"},
        {kVF_TPRDS, 0xC4, 24, "VF_TPRDS"},
        {kVF_PDUVW2, 0x50242, 40, "VF_PDUVW2"},
        {kVF_P, 0x2, 12, "VF_P"},
        {kVF_PNUV3, 0x140312, 56, "VF_PNUV3"},
        {kVF_PNDUVWQ1, 0x20152, 44, "VF_PNDUVWQ1"},
        {40, 0, 0, "unknown"},
        {-1, 0, 0, "unknown"},
    };
    for (const SRow& krRow : kvRows) {
        SCOPED_TRACE(krRow.m_iFormat);
        EXPECT_EQ(VertexFormatCode(krRow.m_iFormat), krRow.m_iCode);
        EXPECT_EQ(VertexFormatSize(krRow.m_iFormat), krRow.m_iSize);
        EXPECT_STREQ(VertexFormatName(krRow.m_iFormat), krRow.m_pkName);
    }
}

TEST(VertexFormats, FormatKindsMapBothWaysAndDepthKindAnswersEleven)
{
    // The loop stops before kFK_D24S8Texture because that kind shares its D3D format with
    // kFK_D24S8, so the way back gives the plain kind.
    for (int32_t iKind = 0; iKind < kFK_D24S8Texture; ++iKind) {
        SCOPED_TRACE(iKind);
        EXPECT_EQ(KindOfFormat(FormatOfKind(iKind)), iKind);
    }
    EXPECT_EQ(FormatOfKind(kFK_D24S8Texture), D3DFormat::kiD24S8);
    EXPECT_EQ(KindOfFormat(D3DFormat::kiD24S8), kFK_D24S8);
    EXPECT_EQ(FormatOfKind(kFK_DXT1), D3DFormat::kiDXT1);
    EXPECT_EQ(FormatOfKind(18), D3DFormat::kiUnknown);
    EXPECT_EQ(FormatOfKind(-1), D3DFormat::kiUnknown);
    EXPECT_EQ(KindOfFormat(D3DFormat::kiUnknown), -1);
    EXPECT_EQ(KindOfFormat(0x7FFFFFFF), -1);
}

TEST(VertexFormats, TextureMemoryFollowsTheKindsBytesPerPixel)
{
    struct SRow
    {
        int32_t m_iKind;
        uint32_t m_iBytes;
    };
    // The products come before the division, which drops the rest: DXT1 gives 4096 / 3 = 1365.
    const SRow kvRows[] = {
        {kFK_A4R4G4B4, 2 * 64 * 32}, {kFK_V8U8, 2 * 64 * 32},     {kFK_L8, 64 * 32},
        {kFK_R8G8B8, 3 * 64 * 32},   {kFK_X8R8G8B8, 4 * 64 * 32}, {kFK_DXT1, 64 * 32 * 2 / 3},
        {kFK_DXT5, 64 * 32 * 4 / 3}, {kFK_R32F, 64 * 32 * 8 / 3},
    };
    for (const SRow& krRow : kvRows) {
        SCOPED_TRACE(krRow.m_iKind);
        EXPECT_EQ(TextureMemorySize(krRow.m_iKind, 64, 32), krRow.m_iBytes);
    }
    // Huge sizes saturate instead of wrapping.
    EXPECT_EQ(TextureMemorySize(kFK_A8R8G8B8, 65536, 65536), 0xFFFFFFFFu);
}

TEST(VertexFormats, PrimitiveCountsPerTypeNeverGoNegative)
{
    struct SRow
    {
        int32_t m_iType;
        int32_t m_iCount;
        int32_t m_iPrimitives;
    };
    // Vertices left over are dropped: 7 make 3 lines, 8 make 2 triangles. Strips too short for one
    // primitive give 0, as does an unknown type.
    const SRow kvRows[] = {
        {D3DPrimitive::kiPointList, 7, 7},     {D3DPrimitive::kiLineList, 7, 3},
        {D3DPrimitive::kiLineStrip, 7, 6},     {D3DPrimitive::kiTriangleList, 8, 2},
        {D3DPrimitive::kiTriangleStrip, 7, 5}, {D3DPrimitive::kiTriangleFan, 7, 5},
        {D3DPrimitive::kiTriangleStrip, 2, 0}, {D3DPrimitive::kiTriangleStrip, 0, 0},
        {D3DPrimitive::kiLineStrip, 0, 0},     {99, 12, 0},
    };
    for (const SRow& krRow : kvRows) {
        SCOPED_TRACE(krRow.m_iType * 100 + krRow.m_iCount);
        EXPECT_EQ(PrimitiveCount(krRow.m_iType, krRow.m_iCount), krRow.m_iPrimitives);
    }
}
