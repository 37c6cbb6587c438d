/*
 * Runs the decoders that SelectSubMeshStream returns on pseudo-random packed records and compares
 * the vertices and indices they write with SubReference, a plain decoder in doubles. The table
 * kaxSubMembers lists what each combination of format, skin and tangents is expected to read, and
 * the parameterised tests run once per row: static output in world space, dynamic output in object
 * space, and sub-meshes that must write nothing. Separate tests cover which flags win in the
 * selection and the serving of vertices from the static mesh cache. That cache is shared between
 * tests, so those that could fill it clear it before and after.
 */
#include "MeshStreamFixtures.h"
#include "veskCore/veskScratchBufferPool.h"
#include "veskGfx/objrender/veskMeshCodec.h"
#include "veskGfx/objrender/veskNormalTables.h"
#include "veskGfx/objrender/veskStaticMeshCache.h"
#include "veskGfx/objrender/veskSubMeshStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Vesk;
using namespace meshfix;

namespace {

// What one member reads, as the reference decoder needs it.
struct SSubMemberCase
{
    const char* m_pkName;
    // As the rows and the reference use it: 0x01 fixed normal, 0x02 nine-bit normal index, 0x08
    // ten-bit u/v, 0x10 normal length byte, 0x20 wide u/v range.
    uint8_t m_iFormat;
    bool m_bSkin;
    bool m_bTangents;
    // Eight bytes, one more for a u/v extension or length byte, and eight more with skin: "skin
    // uv10" is 8 + 1 + 8 = 17.
    int32_t m_iStride;
    // Where present it is the last byte of the record, 8 of 9 or 16 of 17.
    int32_t m_iLengthAt;  // 0: none
    bool m_bUV10;
    // Not the same as format bit 0x20: "len tan" has format 0x32 but is expected to decode the
    // normal range.
    bool m_bWide;
    // Not the same as m_bTangents: "n8" and "n9 wide" are selected with tangents but write none.
    bool m_bStaticTangents;  // writes VF_PNUV3
};

// clang-format off
const SSubMemberCase kaxSubMembers[] = {
    {"fixed",        0x01, false, false, 8,  0,  false, false, false},
    {"n8",           0x00, false, true,  8,  0,  false, false, false},
    {"n9",           0x02, false, false, 8,  0,  false, false, false},
    {"n9 tan",       0x02, false, true,  8,  0,  false, false, true},
    {"n9 wide",      0x22, false, true,  8,  0,  false, true,  false},
    {"uv10",         0x0A, false, false, 9,  0,  true,  false, false},
    {"uv10 tan",     0x0A, false, true,  9,  0,  true,  false, true},
    {"uv10 wide",    0x2A, false, false, 9,  0,  true,  true,  false},
    {"uv10 wide tan",0x2A, false, true,  9,  0,  true,  true,  true},
    {"len",          0x12, false, false, 9,  8,  false, false, false},
    {"len tan",      0x32, false, true,  9,  8,  false, false, true},
    {"skin n8",      0x00, true,  true,  16, 0,  false, false, false},
    {"skin n9",      0x02, true,  false, 16, 0,  false, false, false},
    {"skin n9 tan",  0x02, true,  true,  16, 0,  false, false, true},
    {"skin uv10",    0x0A, true,  true,  17, 0,  true,  false, false},
    {"skin len",     0x12, true,  false, 17, 16, false, false, false},
    {"skin len tan", 0x12, true,  true,  17, 16, false, false, true},
};
// clang-format on

const float kafSubBoxMin[3] = {-1.0f, -2.0f, 0.5f};
const float kafSubBoxMax[3] = {2.0f, 1.0f, 3.0f};
// Offsets for u and v first, then their scales.
const float kafSubUV[4] = {0.25f, -0.5f, 2.0f, 1.5f};
// Unit length, since 0.36 + 0.64 = 1.
const float kafSubFixedNormal[3] = {0.0f, 0.6f, 0.8f};
// Rotation about z by 90 degrees, scale 2, translation (10, -3, 4).
const float kafSubWorld[16] = {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 10, -3, 4, 1};

// A linear congruential generator on the caller's state, so a seed gives the same data in each
// run. The low eight bits are dropped because they repeat with short periods.
uint32_t SubRand(uint32_t& p_riState)
{
    p_riState = p_riState * 1664525u + 1013904223u;
    return p_riState >> 8;
}

// Records of random bytes, the first ones pinned to the corner cases: codes
// 0 and 8191, u/v 0 and 255, length bytes 0 and 255, bit 39 with byte 5 = 0.
std::vector<uint8_t> SubRecords(const SSubMemberCase& p_krCase, uint32_t p_iCount, uint32_t p_iSeed)
{
    std::vector<uint8_t> vcRecords(size_t(p_iCount) * p_krCase.m_iStride);
    for (uint8_t& rc : vcRecords) {
        rc = static_cast<uint8_t>(SubRand(p_iSeed));
    }
    uint8_t* pcFirst = vcRecords.data();
    // The second record is written without a check, so p_iCount must be at least 2.
    uint8_t* pcSecond = pcFirst + p_krCase.m_iStride;
    std::memset(pcFirst, 0, 8);
    // Forty set bits: three 13-bit codes of 8191 and bit 39 on top.
    std::memset(pcSecond, 0xFF, 5);
    pcSecond[4] = 0x7F | 0x80;
    // With bit 39 set, byte 5 = 0 selects entry 256, the first one in the upper half of the
    // 512-entry table.
    pcSecond[5] = 0;
    pcSecond[6] = 0xFF;
    pcSecond[7] = 0xFF;
    if (p_krCase.m_iLengthAt != 0) {
        pcFirst[p_krCase.m_iLengthAt] = 0;
        pcSecond[p_krCase.m_iLengthAt] = 0xFF;
    }
    return vcRecords;
}

std::vector<uint16_t> SubIndices(uint32_t p_iTriangles, uint32_t p_iVertices, uint32_t p_iSeed)
{
    std::vector<uint16_t> viIndices(size_t(p_iTriangles) * 3);
    for (uint16_t& ri : viIndices) {
        // Keeps the indices in range; p_iVertices must not be 0.
        ri = static_cast<uint16_t>(SubRand(p_iSeed) % p_iVertices);
    }
    // Makes sure the last vertex is referenced. With 7 vertices after a prefill of 57 this becomes
    // index 63, the last slot of the stream. Needs at least one triangle.
    viIndices[0] = static_cast<uint16_t>(p_iVertices - 1);
    return viIndices;
}

std::vector<uint8_t> SubTangents(uint32_t p_iVertices, uint32_t p_iSeed)
{
    // Two bytes per vertex, each an index into NormalTable256 for one direction.
    std::vector<uint8_t> vcTangents(size_t(p_iVertices) * 2);
    for (uint8_t& rc : vcTangents) {
        rc = static_cast<uint8_t>(SubRand(p_iSeed));
    }
    return vcTangents;
}

// The reference decoder: the stored rules, in doubles, field by field.
struct SRefVertex
{
    double m_adPos[3];
    double m_adNormal[3];
    double m_adUV[2];
    double m_adTan1[3];
    double m_adTan2[3];
};

// A null p_pkWorld leaves position and normal in object space, and a null p_pkTan leaves both
// directions at zero.
SRefVertex SubReference(const SSubMemberCase& p_krCase, const uint8_t* p_pkRec, const uint8_t* p_pkTan,
                        const float* p_pkWorld)
{
    SRefVertex xV = {};
    uint64_t iWord = 0;
    for (int32_t i = 0; i < 5; ++i) {
        // The first five bytes form a little-endian 40-bit word: x in bits 0 to 12, y in 13 to 25,
        // z in 26 to 38, and bit 39 left over for the normal.
        iWord |= uint64_t(p_pkRec[i]) << (8 * i);
    }
    double adObj[3];
    for (int32_t c = 0; c < 3; ++c) {
        const double dCode = double((iWord >> (13 * c)) & 0x1FFF);
        // Code 0 gives the box minimum and 8191 the maximum, so x runs from -1 to 2.
        adObj[c] = kafSubBoxMin[c] + dCode * (double(kafSubBoxMax[c]) - kafSubBoxMin[c]) / 8191.0;
    }
    double adN[3];
    if (p_krCase.m_iFormat & 0x01) {
        for (int32_t c = 0; c < 3; ++c) {
            adN[c] = kafSubFixedNormal[c];
        }
    } else {
        // Bit 39 is the top bit of byte 4 and becomes bit 8 of the table index; without flag 0x02,
        // byte 5 alone indexes the smaller table.
        const float* pkDir = (p_krCase.m_iFormat & 0x02) ? g_afNormalTable512[((p_pkRec[4] >> 7) << 8) | p_pkRec[5]]
                                                         : NormalTable256()[p_pkRec[5]];
        // The length byte shortens the normal and nothing normalises it afterwards, so a byte of 0
        // gives a zero normal.
        const double dLen = p_krCase.m_iLengthAt ? p_pkRec[p_krCase.m_iLengthAt] / 255.0 : 1.0;
        for (int32_t c = 0; c < 3; ++c) {
            adN[c] = pkDir[c] * dLen;
        }
    }
    // A fixed normal is passed through as given, even when the position is transformed.
    const bool bRotate = p_pkWorld != nullptr && !(p_krCase.m_iFormat & 0x01);
    for (int32_t c = 0; c < 3; ++c) {
        xV.m_adPos[c] = adObj[c];
        xV.m_adNormal[c] = adN[c];
        if (p_pkWorld != nullptr) {
            // Row vector times matrix, with the translation in elements 12 to 14. The normal below
            // leaves the translation out but keeps the scale, so a unit normal comes out with
            // length 2.
            xV.m_adPos[c] =
                adObj[0] * p_pkWorld[c] + adObj[1] * p_pkWorld[4 + c] + adObj[2] * p_pkWorld[8 + c] + p_pkWorld[12 + c];
        }
        if (bRotate) {
            xV.m_adNormal[c] = adN[0] * p_pkWorld[c] + adN[1] * p_pkWorld[4 + c] + adN[2] * p_pkWorld[8 + c];
        }
    }
    double adT[2] = {double(p_pkRec[6]), double(p_pkRec[7])};
    if (p_krCase.m_bUV10) {
        // Bits 0 and 1 extend u and bits 2 and 3 extend v: 255 + 256 * 3 = 1023. This byte is at 8
        // with or without skin, while the length byte moves to 16.
        adT[0] += 256.0 * (p_pkRec[8] & 3);
        adT[1] += 256.0 * ((p_pkRec[8] >> 2) & 3);
    }
    const double dMax = p_krCase.m_bUV10 ? 1023.0 : 255.0;
    for (double& rdT : adT) {
        // The wide form stretches 0..1 to -1..2.
        rdT = p_krCase.m_bWide ? rdT / dMax * 3.0 - 1.0 : rdT / dMax;
    }
    xV.m_adUV[0] = adT[0] * kafSubUV[2] + kafSubUV[0];
    // v is flipped before scaling: a stored 0 gives 1.5 - 0.5 = 1.0 and the largest code gives
    // -0.5.
    xV.m_adUV[1] = (1.0 - adT[1]) * kafSubUV[3] + kafSubUV[1];
    if (p_pkTan != nullptr) {
        for (int32_t c = 0; c < 3; ++c) {
            // The directions are table entries as they stand; the world matrix does not touch
            // them.
            xV.m_adTan1[c] = NormalTable256()[p_pkTan[0]][c];
            xV.m_adTan2[c] = NormalTable256()[p_pkTan[1]][c];
        }
    }
    return xV;
}

// Positions go through 256 + c / 32768 and the composed matrix: a few
// float steps of the largest term.
constexpr double kdSubPosTol = 2e-3;
constexpr double kdSubTol = 2e-5;

void SubExpectFloats(const uint8_t* p_pkOut, int32_t p_iOffset, const double* p_pkRef, int32_t p_iCount, double p_dTol,
                     const std::string& p_krWhat)
{
    for (int32_t c = 0; c < p_iCount; ++c) {
        EXPECT_NEAR(ReadFloat(p_pkOut, p_iOffset + 4 * c), p_pkRef[c], p_dTol) << p_krWhat << " component " << c;
    }
}

struct SSubRun
{
    uint32_t m_iVertices;
    uint32_t m_iTriangles;
    // Also shifts the expected index values, because the stream's indices count from the start of
    // its vertex buffer.
    uint32_t m_iPrefill;  // vertices locked before, so the base lies near the end
};

class SubMeshStreamTest : public ::testing::TestWithParam<SSubMemberCase>
{
protected:
    // The cache outlives a test, so leftover entries would count in the next one.
    void SetUp() override { StaticMeshVertexCache().Clear(); }
    void TearDown() override { StaticMeshVertexCache().Clear(); }

    // The result points into p_rxFix and p_rxStream, so both must outlive the builder call.
    // Scratch pool, dynamic mode, key and bone fields are left for the test to set.
    SSubMeshStreamArgs Args(CSubMeshFixture& p_rxFix, SCaptureStream& p_rxStream)
    {
        SSubMeshStreamArgs xArgs;
        xArgs.m_pkUVTransform = kafSubUV;
        xArgs.m_pkSub = p_rxFix.Sub();
        xArgs.m_pxWriter = &p_rxStream.m_xWriter;
        xArgs.m_pkBoxMin = kafSubBoxMin;
        xArgs.m_pkBoxMax = kafSubBoxMax;
        xArgs.m_pkWorld = kafSubWorld;
        xArgs.m_pkFixedNormal = kafSubFixedNormal;
        xArgs.m_pkTangents = &p_rxFix.Sub()->m_xSecond;
        return xArgs;
    }
};

constexpr uint32_t kiSubCapacity = 64;

TEST_P(SubMeshStreamTest, StaticPathMatchesTheReferenceWithScratchCopies)
{
    const SSubMemberCase& krCase = GetParam();
    ASSERT_EQ(SubMeshRecordStride(krCase.m_iFormat, krCase.m_bSkin), krCase.m_iStride);
    const BuildSubMeshStreamFn pfBuild = SelectSubMeshStream(krCase.m_iFormat, krCase.m_bSkin, krCase.m_bTangents);
    ASSERT_NE(pfBuild, nullptr);
    // Odd and even vertex and triangle counts; the last two runs start at 57 and 59 and fill the
    // 64-vertex stream to its last slot.
    const SSubRun axRuns[] = {{7, 3, 0}, {6, 2, 0}, {7, 3, kiSubCapacity - 7}, {5, 4, kiSubCapacity - 5}};
    for (const SSubRun& krRun : axRuns) {
        const std::vector<uint8_t> vcRecords = SubRecords(krCase, krRun.m_iVertices, 17 + krRun.m_iTriangles);
        const std::vector<uint16_t> viIndices = SubIndices(krRun.m_iTriangles, krRun.m_iVertices, 5);
        const std::vector<uint8_t> vcTangents = SubTangents(krRun.m_iVertices, 9);
        CSubMeshFixture xFix(vcRecords, viIndices, vcTangents, krRun.m_iVertices);
        SCaptureStream xStream(krCase.m_bStaticTangents ? kVF_PNUV3 : kVF_PNUV1, kiSubCapacity, 3 * kiSubCapacity);
        void* pSkip = nullptr;
        uint16_t* piSkip = nullptr;
        int32_t iBase = 0;
        if (krRun.m_iPrefill != 0) {
            // Takes three indices along with the vertices, which is why the builder's own indices
            // then start at 3.
            ASSERT_TRUE(xStream.m_xWriter.Lock(krRun.m_iPrefill, 3, pSkip, piSkip, iBase));
        }
        CScratchBufferPool xPool;
        xPool.m_bEnabled = true;
        SSubMeshStreamArgs xArgs = Args(xFix, xStream);
        xArgs.m_pxScratch = &xPool;
        pfBuild(xArgs);

        const std::string sWhat = std::string(krCase.m_pkName) + " base " + std::to_string(krRun.m_iPrefill);
        ASSERT_EQ(xStream.m_xWriter.GetVerticesUsed(), krRun.m_iPrefill + krRun.m_iVertices) << sWhat;
        ASSERT_EQ(xPool.GetRecordCount(), 1) << sWhat;
        const SScratchRecord& krScratch = xPool.GetRecord(0);
        const uint32_t iFirstIndex = krRun.m_iPrefill != 0 ? 3 : 0;
        for (size_t i = 0; i < viIndices.size(); ++i) {
            // The stream gets indices moved up by the base, whereas the scratch copy keeps them
            // local to the sub-mesh.
            EXPECT_EQ(xStream.m_xBuffers.m_viIndices[iFirstIndex + i], viIndices[i] + krRun.m_iPrefill) << sWhat;
            EXPECT_EQ(krScratch.m_viIndices[i], viIndices[i]) << sWhat;
        }
        // The word after the last index must still hold its fill pattern, which catches a write
        // past the end.
        EXPECT_EQ(xStream.m_xBuffers.m_viIndices[iFirstIndex + viIndices.size()], 0xCDCD) << sWhat;
        for (uint32_t v = 0; v < krRun.m_iVertices; ++v) {
            const uint8_t* pkOut = xStream.Vertex(int32_t(krRun.m_iPrefill + v));
            const uint8_t* pkTan = krCase.m_bStaticTangents ? vcTangents.data() + 2 * v : nullptr;
            const SRefVertex xRef = SubReference(krCase, vcRecords.data() + v * krCase.m_iStride, pkTan, kafSubWorld);
            const std::string sVertex = sWhat + " vertex " + std::to_string(v);
            SubExpectFloats(pkOut, 0, xRef.m_adPos, 3, kdSubPosTol, sVertex + " position");
            SubExpectFloats(pkOut, 12, xRef.m_adNormal, 3, kdSubTol, sVertex + " normal");
            SubExpectFloats(pkOut, 24, xRef.m_adUV, 2, kdSubTol, sVertex + " uv");
            if (pkTan != nullptr) {
                // Tolerance 0: the table floats have to arrive unchanged.
                SubExpectFloats(pkOut, 32, xRef.m_adTan1, 3, 0.0, sVertex + " first direction");
                SubExpectFloats(pkOut, 44, xRef.m_adTan2, 3, 0.0, sVertex + " second direction");
            }
            // Compared as bytes, so the scratch positions must be the very floats written to the
            // stream and not a second calculation.
            EXPECT_EQ(std::memcmp(pkOut, krScratch.m_vfPositions.data() + 3 * v, 12), 0) << sVertex;
        }
    }
}

TEST_P(SubMeshStreamTest, DynamicPathWritesObjectSpaceWithBlendAndKeyFields)
{
    const SSubMemberCase& krCase = GetParam();
    const BuildSubMeshStreamFn pfBuild = SelectSubMeshStream(krCase.m_iFormat, krCase.m_bSkin, krCase.m_bTangents);
    const uint32_t iVertices = 6;
    const std::vector<uint8_t> vcRecords = SubRecords(krCase, iVertices, 3);
    const std::vector<uint16_t> viIndices = SubIndices(3, iVertices, 11);
    const std::vector<uint8_t> vcTangents = SubTangents(iVertices, 4);
    CSubMeshFixture xFix(vcRecords, viIndices, vcTangents, iVertices);
    struct SWords
    {
        uint32_t m_iWeights, m_iBones;
        float m_afWeights[3];
        uint8_t m_aiBones[4];
    };
    // Lowest byte first: weights 150, 100, 50, 0 and bones 2, 5, 255, 7. Bone 255 is expected to
    // give bone 0 and weight 0, so its 50 is dropped. In the second row the weights are all zero,
    // so the bone bytes are ignored and the first weight becomes 1.
    const SWords axWords[] = {
        {0x00326496u, 0x07FF0502u, {150 / 255.0f, 100 / 255.0f, 0.0f}, {2, 5, 0, 7}},
        {0u, 0x07060504u, {1.0f, 0.0f, 0.0f}, {0, 0, 0, 0}},  // zero weights: the plain decoder
    };
    for (const SWords& krWords : axWords) {
        SCaptureStream xStream(kVF_PNM4DUV2, kiSubCapacity, 3 * kiSubCapacity);
        CScratchBufferPool xPool;
        xPool.m_bEnabled = true;
        // Args still sets a world matrix. The reference below gets none, so the test fails if the
        // dynamic path applies it.
        SSubMeshStreamArgs xArgs = Args(xFix, xStream);
        xArgs.m_pxScratch = &xPool;
        xArgs.m_iDynamic = 1;
        xArgs.m_iKeyLo = 0x4001;  // alpha test at 0.5, opaque alpha
        xArgs.m_iBoneWeights = krWords.m_iWeights;
        xArgs.m_iBoneIndices = krWords.m_iBones;
        pfBuild(xArgs);
        const std::string sWhat = std::string(krCase.m_pkName) + " weights " + std::to_string(krWords.m_iWeights);
        ASSERT_EQ(xStream.m_xWriter.GetVerticesUsed(), iVertices) << sWhat;
        // The pool is enabled, yet the dynamic path must leave no record in it.
        EXPECT_EQ(xPool.GetRecordCount(), 0) << sWhat;
        for (size_t i = 0; i < viIndices.size(); ++i) {
            EXPECT_EQ(xStream.m_xBuffers.m_viIndices[i], viIndices[i]) << sWhat;
        }
        for (uint32_t v = 0; v < iVertices; ++v) {
            const uint8_t* pkOut = xStream.Vertex(int32_t(v));
            const SRefVertex xRef = SubReference(krCase, vcRecords.data() + v * krCase.m_iStride, nullptr, nullptr);
            const std::string sVertex = sWhat + " vertex " + std::to_string(v);
            SubExpectFloats(pkOut, 0, xRef.m_adPos, 3, 1e-3, sVertex + " position");
            for (int32_t j = 0; j < 3; ++j) {
                EXPECT_FLOAT_EQ(ReadFloat(pkOut, 12 + 4 * j), krWords.m_afWeights[j]) << sVertex;
            }
            EXPECT_EQ(std::memcmp(pkOut + 24, krWords.m_aiBones, 4), 0) << sVertex;
            SubExpectFloats(pkOut, 28, xRef.m_adNormal, 3, kdSubTol, sVertex + " normal");
            EXPECT_EQ(ReadWord(pkOut, 40), 0xFF808080u) << sVertex;
            SubExpectFloats(pkOut, 44, xRef.m_adUV, 2, kdSubTol, sVertex + " uv");
            const bool bTan = krCase.m_bStaticTangents;
            const float* pkSecond = NormalTable256()[vcTangents[2 * v + 1]];
            // Only x and y of the second direction are checked, at 52 and 56; members that write
            // no tangents must store zeros there.
            EXPECT_EQ(ReadFloat(pkOut, 52), bTan ? pkSecond[0] : 0.0f) << sVertex;
            EXPECT_EQ(ReadFloat(pkOut, 56), bTan ? pkSecond[1] : 0.0f) << sVertex;
            // The bit pattern of 0.5f, the alpha test value that belongs to key 0x4001.
            EXPECT_EQ(ReadWord(pkOut, 60), 0x3F000000u) << sVertex;
        }
    }
}

TEST_P(SubMeshStreamTest, EmptyOrBlocklessSubMeshesWriteNothing)
{
    const SSubMemberCase& krCase = GetParam();
    const BuildSubMeshStreamFn pfBuild = SelectSubMeshStream(krCase.m_iFormat, krCase.m_bSkin, krCase.m_bTangents);
    // Case 0 has no triangles, case 1 no vertex block and case 2 no index block.
    for (int32_t iCase = 0; iCase < 3; ++iCase) {
        CSubMeshFixture xFix(SubRecords(krCase, 4, 1), SubIndices(2, 4, 2), SubTangents(4, 3), 4);
        if (iCase == 0) {
            xFix.Sub()->m_iTriangleCount = 0;
        } else if (iCase == 1) {
            xFix.Sub()->m_xVertices.SetNone();
        } else {
            xFix.Sub()->m_xTriangles.m_xFirst.SetNone();
        }
        SCaptureStream xStream(kVF_PNUV3, kiSubCapacity, 3 * kiSubCapacity);
        CScratchBufferPool xPool;
        xPool.m_bEnabled = true;
        SSubMeshStreamArgs xArgs = Args(xFix, xStream);
        xArgs.m_pxScratch = &xPool;
        pfBuild(xArgs);
        EXPECT_EQ(xStream.m_xWriter.GetVerticesUsed(), 0u) << krCase.m_pkName << " case " << iCase;
        // Stricter than the vertex count: the builder has to give up before it locks the stream at
        // all.
        EXPECT_EQ(xStream.m_xBuffers.m_iVertexLocks, 0) << krCase.m_pkName;
        EXPECT_EQ(xPool.GetRecordCount(), 0) << krCase.m_pkName;
    }
}

INSTANTIATE_TEST_SUITE_P(Members, SubMeshStreamTest, ::testing::ValuesIn(kaxSubMembers),
                         [](const ::testing::TestParamInfo<SSubMemberCase>& p_krInfo) {
                             std::string sName = p_krInfo.param.m_pkName;
                             for (char& rc : sName) {
                                 // Google Test accepts only letters, digits and underscores in
                                 // parameter names, so "uv10 wide tan" becomes "uv10_wide_tan".
                                 // The names must also stay unique.
                                 rc = rc == ' ' ? '_' : rc;
                             }
                             return sName;
                         });

// Compares function pointers, so equal results mean the very same decoder. A null result has to be
// checked before the call.
TEST(SubMeshSelectTest, SkinBlockHasNoFixedNormalMemberAndOddFlagsFollowTheirPrecedence)
{
    EXPECT_EQ(SelectSubMeshStream(MVF::kFixedNormal, true, false), nullptr);
    // Fixed normal overrides everything; UV10 hides the length flag;
    // bits 0x04, 0x40, 0x80 are not read.
    EXPECT_EQ(SelectSubMeshStream(0xFF, false, true), SelectSubMeshStream(MVF::kFixedNormal, false, false));
    EXPECT_EQ(SelectSubMeshStream(MVF::kNormal9 | MVF::kUV10 | MVF::kNormalLength, false, false),
              SelectSubMeshStream(MVF::kNormal9 | MVF::kUV10, false, false));
    // 0xC4 is 0x80, 0x40 and 0x04 together.
    EXPECT_EQ(SelectSubMeshStream(MVF::kNormal9 | 0xC4, false, true), SelectSubMeshStream(MVF::kNormal9, false, true));
    // With skin data the wide flag makes no difference to the choice.
    EXPECT_EQ(SelectSubMeshStream(MVF::kNormal9 | MVF::kUVWide, true, true),
              SelectSubMeshStream(MVF::kNormal9, true, true));
}

// A combination drawn every frame is decoded into its granted buffer in
// frame 9 and served from it in frame 10, with the same bytes each time.
TEST(SubMeshCacheTest, CachedMemberServesTheSameVerticesFromItsBuffer)
{
    StaticMeshVertexCache().Clear();
    // The "n9" row, picked by position, so a row inserted before it would change this test. It
    // uses neither tangents nor the fixed normal, and the arguments below leave both unset.
    const SSubMemberCase& krCase = kaxSubMembers[2];
    const uint32_t iVertices = 40;  // 1280 bytes: cacheable
    const std::vector<uint16_t> viIndices = SubIndices(5, iVertices, 8);
    // Built once outside the loop, so sub-mesh and records keep their addresses from frame to
    // frame while stream and pool are new each time.
    CSubMeshFixture xFix(SubRecords(krCase, iVertices, 12), viIndices, {}, iVertices);
    std::vector<uint8_t> vcFirst;
    for (int32_t iFrame = 1; iFrame <= 11; ++iFrame) {
        SCaptureStream xStream(kVF_PNUV1, kiSubCapacity, 3 * kiSubCapacity);
        CScratchBufferPool xPool;
        xPool.m_bEnabled = true;
        SSubMeshStreamArgs xArgs;
        xArgs.m_pkUVTransform = kafSubUV;
        xArgs.m_pkSub = xFix.Sub();
        xArgs.m_pxWriter = &xStream.m_xWriter;
        xArgs.m_pkBoxMin = kafSubBoxMin;
        xArgs.m_pkBoxMax = kafSubBoxMax;
        xArgs.m_pkWorld = kafSubWorld;
        xArgs.m_pxScratch = &xPool;
        SelectSubMeshStream(krCase.m_iFormat, false, false)(xArgs);
        // Vertex(iVertices) is the end pointer, one past the last vertex written.
        const std::vector<uint8_t> vcOut(xStream.Vertex(0), xStream.Vertex(int32_t(iVertices)));
        if (iFrame == 1) {
            vcFirst = vcOut;
        }
        // Frame 1 is decoded without a cache buffer, so byte equality ties the frames that fill or
        // use the buffer to the plain path.
        EXPECT_EQ(vcOut, vcFirst) << "frame " << iFrame;
        const SScratchRecord& krScratch = xPool.GetRecord(0);
        for (uint32_t v = 0; v < iVertices; ++v) {
            // The scratch copy must be complete in the frames served from the cache too.
            EXPECT_EQ(std::memcmp(xStream.Vertex(int32_t(v)), krScratch.m_vfPositions.data() + 3 * v, 12), 0);
        }
        EXPECT_EQ(std::vector<uint16_t>(krScratch.m_viIndices), viIndices) << "frame " << iFrame;
        // 40 vertices of 32 bytes make 1280, counted from the grant in frame 9.
        EXPECT_EQ(StaticMeshVertexCache().GetTotalBytes(), iFrame >= 9 ? int32_t(iVertices * 32) : 0) << iFrame;
        // Ends the frame. Without it two points would be added per pass with none taken off, and
        // the grant would come in frame 5.
        StaticMeshVertexCache().AgeEntries();
    }
    // This test has no fixture to clean up after it, so it drops the granted buffer itself.
    StaticMeshVertexCache().Clear();
}

}  // namespace
