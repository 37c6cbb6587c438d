/*
 * Checks the decoding of packed mesh vertices, covering positions, texture coordinates, normal
 * indices, colours and bone blends, together with two tables of normal directions. The table tests
 * compare single rows and then the structure of the stored table: its order, unit lengths and
 * spacing. The codec tests feed hand-made bytes or key words to one decoder at a time and compare
 * the result with values worked out by hand. No test depends on another or changes shared state,
 * so they can run in any order.
 */
#include "veskGfx/objrender/veskMeshCodec.h"
#include "veskGfx/objrender/veskNormalTables.h"

#include <gtest/gtest.h>

#include <numbers>

#include <cmath>
#include <vector>

using namespace Vesk;

namespace {

struct SDirRow
{
    int32_t m_iEntry;
    float m_afDir[3];
};

// Compares the listed rows only, to the six decimals they are written with. The entry number is
// not checked against the table's size, so the caller has to keep it in range.
void CodecExpectRows(const float (*p_pafTable)[3], const std::vector<SDirRow>& p_krRows)
{
    for (const SDirRow& krRow : p_krRows) {
        for (int32_t c = 0; c < 3; ++c) {
            EXPECT_NEAR(p_pafTable[krRow.m_iEntry][c], krRow.m_afDir[c], 1e-6) << "entry " << krRow.m_iEntry;
        }
    }
}

// Multiplies and adds in double, so that float rounding does not eat into the 4e-6 allowed for the
// unit length.
double CodecDot(const float* p_pkA, const float* p_pkB)
{
    return double(p_pkA[0]) * p_pkB[0] + double(p_pkA[1]) * p_pkB[1] + double(p_pkA[2]) * p_pkB[2];
}

TEST(NormalTableTest, ComputedTableHoldsItsCheckRows)
{
    // Entries 0 and 32 differ only in the sign of x. The last two rows are not unit vectors, so a
    // length check over the whole table would fail on them.
    CodecExpectRows(NormalTable256(), {{0, {0.987464f, 0.111260f, 0.111964f}},
                                       {27, {0.079171f, 0.079171f, 0.993712f}},
                                       {32, {-0.987464f, 0.111260f, 0.111964f}},
                                       {94, {0.0f, 1.0f, 0.0f}},
                                       {158, {1.0f, 0.0f, 0.0f}},
                                       {253, {0.866026f, 0.0f, -0.5f}},
                                       {254, {0.0f, 0.0f, 0.0f}},
                                       {255, {-1.0f, -1.0f, -1.0f}}});
}

TEST(NormalTableTest, StoredTableKeepsRowsRunsUnitLengthAndSpacing)
{
    CodecExpectRows(g_afNormalTable512, {{0, {-0.421177f, -0.524278f, 0.740096f}},
                                         {1, {-0.366338f, -0.403928f, 0.838235f}},
                                         {2, {-0.286331f, -0.635426f, 0.717111f}},
                                         {255, {-0.682188f, -0.728017f, -0.067898f}},
                                         {256, {-0.623635f, -0.748170f, -0.226541f}},
                                         {510, {0.440008f, -0.542174f, -0.715850f}},
                                         {511, {0.0f, 0.0f, 0.0f}}});
    // Runs: elevation bands from the top, within a band the x, y signs in
    // the order (-,-), (-,+), (+,+), (+,-).
    const int32_t kaiRuns[4][4] = {{17, 18, 20, 23}, {46, 49, 37, 45}, {44, 45, 48, 44}, {17, 18, 22, 18}};
    // Running sums of the rows above: 17 + 18 + 20 + 23 = 78, then 78 + 177 = 255 and 255 + 181 =
    // 436.
    const int32_t kaiBandStart[4] = {0, 78, 255, 436};
    const double kadBand[4][2] = {{45, 90}, {0, 45}, {-45, 0}, {-90, -45}};
    const int32_t kaiSign[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    // Runs on through all bands and signs, since the runs follow one another without gaps.
    int32_t iEntry = 0;
    for (int32_t b = 0; b < 4; ++b) {
        EXPECT_EQ(iEntry, kaiBandStart[b]);
        for (int32_t q = 0; q < 4; ++q) {
            for (int32_t k = 0; k < kaiRuns[b][q]; ++k, ++iEntry) {
                const float* pkDir = g_afNormalTable512[iEntry];
                // The clamp keeps a z that rounding has pushed just past 1 from turning into NaN
                // in asin.
                const double dElev =
                    std::asin(std::fmax(-1.0, std::fmin(1.0, double(pkDir[2])))) * 180.0 / std::numbers::pi;
                EXPECT_GE(dElev, kadBand[b][0] - 1e-4) << iEntry;
                EXPECT_LE(dElev, kadBand[b][1] + 1e-4) << iEntry;
                // signbit also tells -0.0 from 0.0, so a zero component must carry the sign of its
                // run.
                EXPECT_EQ(std::signbit(pkDir[0]), kaiSign[q][0] < 0) << iEntry;
                EXPECT_EQ(std::signbit(pkDir[1]), kaiSign[q][1] < 0) << iEntry;
            }
        }
    }
    // The runs cover 0 to 510; entry 511 is the zero vector and stays out of the length and
    // spacing checks below.
    ASSERT_EQ(iEntry, 511);
    for (int32_t i = 0; i < 511; ++i) {
        EXPECT_NEAR(CodecDot(g_afNormalTable512[i], g_afNormalTable512[i]), 1.0, 4e-6) << i;
        // Starts below any dot product of unit vectors. The largest dot product belongs to the
        // nearest neighbour.
        double dBest = -2.0;
        for (int32_t j = 0; j < 511; ++j) {
            if (j != i) {
                dBest = std::fmax(dBest, CodecDot(g_afNormalTable512[i], g_afNormalTable512[j]));
            }
        }
        const double dAngle = std::acos(std::fmin(1.0, dBest)) * 180.0 / std::numbers::pi;
        // The lower bound rules out duplicates, which would be 0 degrees apart, and the upper one
        // a direction with no close neighbour.
        EXPECT_GE(dAngle, 7.6) << i;
        EXPECT_LE(dAngle, 10.7) << i;
    }
}

TEST(MeshCodecTest, PositionCodesReachTheBoxCornersAndAFlatBoxGivesItsMinimum)
{
    const float afMin[3] = {-3.0f, 0.5f, 7.0f};
    const float afMax[3] = {5.0f, 0.5f, 9.5f};  // flat in y
    const SMeshAffine xD = MeshDequant(afMin, afMax);
    const uint8_t acZero[8] = {};
    // Thirty-nine bits set, 13 for each of the three coordinates.
    const uint8_t acFull[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0};   // bit 39 is not a coordinate
    const uint8_t acMixed[8] = {0x00, 0x20, 0x00, 0x00, 0x00, 0, 0, 0};  // y = 256: still lo on a flat axis
    float afOut[3];
    MeshDecodePosition(xD, acZero, afOut);
    for (int32_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(afOut[c], afMin[c], 1e-4) << c;
    }
    MeshDecodePosition(xD, acFull, afOut);
    for (int32_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(afOut[c], afMax[c], 1e-3) << c;
    }
    MeshDecodePosition(xD, acMixed, afOut);
    // Compared exactly: with no extent, the code must add nothing to the minimum.
    EXPECT_EQ(afOut[1], 0.5f);
    // Floats between 256 and 512 are 1/32768 apart, so one code step is one float step and the
    // largest 13-bit code converts without rounding.
    EXPECT_EQ(MeshPosCode(8191), 256.0f + 8191.0f / 32768.0f);
}

TEST(MeshCodecTest, TextureCodesAndHighBits)
{
    struct SCase
    {
        float (*m_pfDecode)(uint32_t);
        uint32_t m_iCode;
        float m_fExpect;
    };
    // The wide forms map the code range onto -1 to 2, so zero lies at a third of it: 3 x 85 / 255
    // - 1 = 0, and likewise 341 of 1023.
    const SCase axCases[] = {
        {MeshUV8, 0, 0.0f},      {MeshUV8, 255, 1.0f},     {MeshUV8Wide, 0, -1.0f},   {MeshUV8Wide, 255, 2.0f},
        {MeshUV8Wide, 85, 0.0f}, {MeshUV10Wide, 0, -1.0f}, {MeshUV10Wide, 341, 0.0f}, {MeshUV10Wide, 1023, 2.0f},
        {MeshUV10, 1023, 1.0f},  {MeshUV10, 0, 0.0f},
    };
    for (const SCase& krCase : axCases) {
        EXPECT_NEAR(krCase.m_pfDecode(krCase.m_iCode), krCase.m_fExpect, 1e-6) << krCase.m_iCode;
    }
    // The low half of 0xF9 is 1001 in binary: bits 0-1 give u the high part 1, bits 2-3 give v the
    // high part 2. The upper half must be ignored.
    const uint8_t acRec[9] = {0, 0, 0, 0, 0, 0, 0x12, 0x34, 0xF9};  // bits 4-7 of the high byte set
    EXPECT_EQ(MeshU10(acRec), 0x112u);
    EXPECT_EQ(MeshV10(acRec), 0x234u);
    // Offsets u and v first, then scales u and v. The v axis is flipped: 0.5 + 3 x (1 - 0) = 3.5,
    // while u is simply 0.25 + 2 x 1 = 2.25.
    const float afXform[4] = {0.25f, 0.5f, 2.0f, 3.0f};
    float afUV[2];
    MeshApplyUV(afXform, 0.0f, 0.0f, afUV);  // v code 0: scale v + offset v
    EXPECT_FLOAT_EQ(afUV[1], 3.5f);
    MeshApplyUV(afXform, 1.0f, 1.0f, afUV);  // v code 255: offset v
    EXPECT_FLOAT_EQ(afUV[0], 2.25f);
    EXPECT_FLOAT_EQ(afUV[1], 0.5f);
}

TEST(MeshCodecTest, NineBitIndexTakesBit39)
{
    // Bit 39, the top bit of byte 4, is worth 256 and byte 5 holds the low eight bits. The
    // position decoder skips that same bit.
    const uint8_t acRec[8] = {0, 0, 0, 0, 0x80, 0x00, 0, 0};
    EXPECT_EQ(MeshNormalIndex9(acRec), 256);
    const uint8_t acTop[8] = {0, 0, 0, 0, 0x80, 0xFF, 0, 0};
    EXPECT_EQ(MeshNormalIndex9(acTop), 511);
}

// Gives the exact bit pattern; memcpy avoids the undefined behaviour of reading a float through an
// integer pointer.
uint32_t CodecBits(float p_f)
{
    uint32_t i;
    std::memcpy(&i, &p_f, sizeof i);
    return i;
}

TEST(MeshCodecTest, KeyGivesDiffuseColourAndAlphaReference)
{
    std::vector<uint32_t> viParty(40, 0);
    viParty[2 + 8 * 1] = 0x12345678u;  // column 2, row 1
    // The column sits from bit 25 and the row from bit 28, which selects element 2 + 8 x 1 = 10.
    const uint32_t iPartyKey = 0x1000u | 0x1000000u | (2u << 25) | (1u << 28);
    struct SDiffuse
    {
        uint32_t m_iKey;
        const uint32_t* m_pkTable;
        uint32_t m_iExpect;
    };
    // Bit 0x4000 alone decides the alpha byte. The table's own top byte, 0x12, is dropped.
    const SDiffuse axDiffuse[] = {
        {0x0, viParty.data(), 0x00808080u},       {0x4000, viParty.data(), 0xFF808080u},
        {0x1000, viParty.data(), 0x00000000u},    {0x5000, viParty.data(), 0xFF000000u},
        {iPartyKey, viParty.data(), 0x00345678u}, {iPartyKey | 0x4000, viParty.data(), 0xFF345678u},
        {iPartyKey, nullptr, 0x00808080u},  // no table: neutral grey
    };
    for (const SDiffuse& krCase : axDiffuse) {
        EXPECT_EQ(MeshDynDiffuse(krCase.m_iKey, krCase.m_pkTable), krCase.m_iExpect) << std::hex << krCase.m_iKey;
    }
    // Read as floats: 0.5, about 0.1255, 0.251 and 0.3765, then -1 and -100. With bit 0 set, bits
    // 6-7 pick among the first four.
    const uint32_t kaiAlpha[][2] = {{0x1, 0x3F000000u},  {0x41, 0x3E008073u}, {0x81, 0x3E808073u},
                                    {0xC1, 0x3EC0C0ADu}, {0x2, 0xBF800000u},  {0xC0, 0xC2C80000u}};
    for (const auto& krCase : kaiAlpha) {
        EXPECT_EQ(CodecBits(MeshDynAlphaRef(krCase[0])), krCase[1]) << std::hex << krCase[0];
    }
}

TEST(MeshCodecTest, BlendWordsWithMissingBones)
{
    float afW[3];
    uint8_t aiB[4];
    // Bone 255 means none: its weight and index become 0, even though the second weight byte is
    // 0x64. The remaining weights are not scaled up to a sum of 1.
    MeshDynBlend(0x00FF6432u, 0xFF07FF05u, afW, aiB);  // (5, 255, 7, 255)
    EXPECT_FLOAT_EQ(afW[0], 0x32 / 255.0f);
    EXPECT_EQ(afW[1], 0.0f);
    EXPECT_FLOAT_EQ(afW[2], 0xFF / 255.0f);
    const uint8_t aiExpect[4] = {5, 0, 7, 0};
    EXPECT_EQ(std::memcmp(aiB, aiExpect, 4), 0);
    // With no weight at all, the vertex goes wholly to bone 0 and the given bone numbers are
    // discarded.
    MeshDynBlend(0u, 0x01020304u, afW, aiB);
    EXPECT_EQ(afW[0], 1.0f);
    EXPECT_EQ(afW[1], 0.0f);
    EXPECT_EQ(aiB[0] | aiB[1] | aiB[2] | aiB[3], 0);
}

}  // namespace
