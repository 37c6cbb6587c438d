/*
 * Checks the skinned mesh stream functions, which unpack compact vertex records and write them to
 * a vertex stream. The static path is compared with a reference in doubles that decodes a record,
 * applies the mesh matrix, blends the bone matrices and adds the offset, in that order. The
 * dynamic path is checked for object-space positions and per-vertex bone bytes and weights. Both
 * run for each supported mix of record size, bone count and tangents, and a last test covers
 * corner cases worked out by hand. Fixtures, palettes and argument arrays are passed by pointer
 * and must outlive the call.
 */
#include "MeshStreamFixtures.h"
#include "veskCore/veskScratchBufferPool.h"
#include "veskGfx/objrender/veskNormalTables.h"
#include "veskGfx/objrender/veskSkinnedMeshStream.h"

#include <gtest/gtest.h>

#include <numbers>

#include <cmath>
#include <string>

using namespace Vesk;
using namespace meshfix;

namespace {

// The box has a different origin in z than in x and y, so mixing up the axes while decoding shows
// in the result.
const float kafSkinBoxMin[3] = {-1.0f, -1.0f, 0.0f};
const float kafSkinBoxMax[3] = {1.0f, 1.0f, 2.0f};
const float kafSkinUV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
const float kafSkinOffset[3] = {100.0f, -50.0f, 25.0f};
// Rotation about z by 90 degrees and a translation.
const float kafSkinMesh[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};

// Bone b: rotation about x by b x 10 degrees, scale 1 + b / 100, translation
// (b, -b, 2b).
std::vector<float> SkinPalette()
{
    // Room for 256 matrices, so that any bone byte has an entry. No two bones are alike, which
    // makes a wrong index visible; bone 0 is the identity.
    std::vector<float> vfPalette(16 * 256, 0.0f);
    for (int32_t b = 0; b < 256; ++b) {
        float* pfM = vfPalette.data() + 16 * b;
        const double dA = b * 10.0 * std::numbers::pi / 180.0;
        // Bone 5, for example, turns by 50 degrees, scales by 1.05 and moves by (5, -5, 10).
        const float fS = 1.0f + b / 100.0f;
        pfM[0] = fS;
        pfM[5] = float(std::cos(dA)) * fS;
        pfM[6] = float(std::sin(dA)) * fS;
        pfM[9] = -float(std::sin(dA)) * fS;
        pfM[10] = float(std::cos(dA)) * fS;
        pfM[12] = float(b);
        pfM[13] = -float(b);
        pfM[14] = 2.0f * b;
        pfM[15] = 1.0f;
    }
    return vfPalette;
}

// A record with all codes c, normal index n, u/v 0, the skin block and
// byte 16.
std::vector<uint8_t> SkinRecord(uint32_t p_iCode, uint8_t p_iNormal, const uint8_t* p_pkBones,
                                const uint8_t* p_pkWeights, uint8_t p_iLength)
{
    // Three 13-bit codes take bits 0 to 38. Bit 39, the ninth bit of the normal index, stays 0,
    // provided the code is at most 8191; a larger one would spill into its neighbour.
    const uint64_t iWord = uint64_t(p_iCode) | (uint64_t(p_iCode) << 13) | (uint64_t(p_iCode) << 26);
    std::vector<uint8_t> vc(17, 0);
    // Stored lowest byte first, whatever the byte order of the machine.
    for (int32_t i = 0; i < 5; ++i) {
        vc[size_t(i)] = static_cast<uint8_t>(iWord >> (8 * i));
    }
    vc[5] = p_iNormal;
    std::memcpy(vc.data() + 8, p_pkBones, 4);
    std::memcpy(vc.data() + 12, p_pkWeights, 4);
    vc[16] = p_iLength;
    return vc;
}

// Row vector times matrix. Directions leave out the translation but keep the scale, and nothing is
// normalised. Input and output must be different arrays, since each output component is written
// before the next one reads the input.
void SkinMul(const double* p_pkIn, const float* p_pkM, bool p_bAffine, double* po_pdOut)
{
    for (int32_t c = 0; c < 3; ++c) {
        po_pdOut[c] = p_pkIn[0] * p_pkM[c] + p_pkIn[1] * p_pkM[4 + c] + p_pkIn[2] * p_pkM[8 + c] +
                      (p_bAffine ? p_pkM[12 + c] : 0.0);
    }
}

struct SSkinCase
{
    const char* m_pkName;
    bool m_b17;
    bool m_bFour;
    bool m_bTangents;
};

// The supported combinations. None pairs 17-byte records with tangents; the corner test expects a
// null function for the four-bone form of that.
const SSkinCase kaxSkinMembers[] = {{"one", false, false, false},   {"one tan", false, false, true},
                                    {"four", false, true, false},   {"four tan", false, true, true},
                                    {"one 17", true, false, false}, {"four 17", true, true, false}};

// Reference of one record on the static path, in doubles.
void SkinReference(const SSkinCase& p_krCase, bool p_bNine, const uint8_t* p_pkRec, const uint8_t* p_pkTan,
                   const std::vector<float>& p_krPalette, double* po_pdPos, double* po_pdNormal, double* po_pdTan)
{
    double adObj[3], adPos[3], adN[3], adT[2][3] = {};
    for (int32_t c = 0; c < 3; ++c) {
        const uint64_t iWord = uint64_t(p_pkRec[0]) | uint64_t(p_pkRec[1]) << 8 | uint64_t(p_pkRec[2]) << 16 |
                               uint64_t(p_pkRec[3]) << 24 | uint64_t(p_pkRec[4]) << 32;
        // Code 0 gives the box minimum and 8191 the maximum, so x for code 2000 is -1 + 2000 x 2 /
        // 8191, about -0.512.
        adObj[c] =
            kafSkinBoxMin[c] + double((iWord >> (13 * c)) & 0x1FFF) * (kafSkinBoxMax[c] - kafSkinBoxMin[c]) / 8191;
    }
    // The nine-bit index takes its top bit from bit 7 of byte 4, so a set bit adds 256 to byte 5.
    const float* pkDir =
        p_bNine ? g_afNormalTable512[((p_pkRec[4] >> 7) << 8) | p_pkRec[5]] : NormalTable256()[p_pkRec[5]];
    // The length byte shortens the normal only in 17-byte records with nine-bit normals: 17 gives
    // 17 / 255, about 0.067.
    const double dLen = (p_krCase.m_b17 && p_bNine) ? p_pkRec[16] / 255.0 : 1.0;
    const double adDir[3] = {pkDir[0] * dLen, pkDir[1] * dLen, pkDir[2] * dLen};
    SkinMul(adObj, kafSkinMesh, true, adPos);
    SkinMul(adDir, kafSkinMesh, false, adN);
    // Each vertex has two direction bytes. Unlike the normal they skip the mesh matrix and go
    // straight to the bone blend.
    if (p_pkTan != nullptr) {
        for (int32_t c = 0; c < 3; ++c) {
            adT[0][c] = NormalTable256()[p_pkTan[0]][c];
            adT[1][c] = NormalTable256()[p_pkTan[1]][c];
        }
    }
    double adOut[4][3] = {};
    const int32_t iBones = p_krCase.m_bFour ? 4 : 1;
    // In the one-bone form, 255 means no bone: the vertex keeps its place after the mesh matrix.
    // In the four-bone form a leading 255 leaves the sums at zero instead.
    if (!p_krCase.m_bFour && p_pkRec[8] == 255) {
        std::memcpy(adOut[0], adPos, sizeof adPos);
        std::memcpy(adOut[1], adN, sizeof adN);
        std::memcpy(adOut[2], adT[0], sizeof adT[0]);
        std::memcpy(adOut[3], adT[1], sizeof adT[1]);
    }
    // The first 255 ends the list, so bones (5, 255, 7, 255) use bone 5 alone. Weights are not
    // rescaled to add up to 1; with weight 100 that vertex gets 100 / 255 of bone 5's result.
    for (int32_t k = 0; k < iBones && p_pkRec[8 + k] != 255; ++k) {
        const float* pkB = p_krPalette.data() + 16 * p_pkRec[8 + k];
        const double dW = p_krCase.m_bFour ? p_pkRec[12 + k] / 255.0 : 1.0;
        double adV[3];
        const double* apkIn[4] = {adPos, adN, adT[0], adT[1]};
        for (int32_t v = 0; v < 4; ++v) {
            SkinMul(apkIn[v], pkB, v == 0, adV);
            for (int32_t c = 0; c < 3; ++c) {
                adOut[v][c] += dW * adV[c];
            }
        }
    }
    for (int32_t c = 0; c < 3; ++c) {
        // The offset is added once after the blend and is not weighted, so a vertex without any
        // weight lands exactly on it.
        po_pdPos[c] = adOut[0][c] + kafSkinOffset[c];
        po_pdNormal[c] = adOut[1][c];
        po_pdTan[c] = adOut[2][c];
        po_pdTan[3 + c] = adOut[3][c];
    }
}

class SkinnedMeshStreamTest : public ::testing::TestWithParam<SSkinCase>
{
protected:
    // Fills in what both paths share; each test sets its own switches afterwards. The structure
    // holds pointers into the fixture, the stream and the palette, so these must live until the
    // stream function has run.
    SSkinnedMeshStreamArgs Args(CSubMeshFixture& p_rxFix, SCaptureStream& p_rxStream, const std::vector<float>& p_krPal)
    {
        SSkinnedMeshStreamArgs xArgs;
        xArgs.m_pkUVTransform = kafSkinUV;
        xArgs.m_pkSub = p_rxFix.Sub();
        xArgs.m_pxWriter = &p_rxStream.m_xWriter;
        xArgs.m_pkPalette = p_krPal.data();
        xArgs.m_pkBoxMin = kafSkinBoxMin;
        xArgs.m_pkBoxMax = kafSkinBoxMax;
        xArgs.m_pkMeshMatrix = kafSkinMesh;
        xArgs.m_pkOffset = kafSkinOffset;
        xArgs.m_pkTangents = &p_rxFix.Sub()->m_xSecond;
        return xArgs;
    }
};

// The corner records of the skinned paths, then random ones.
std::vector<uint8_t> SkinRecords(int32_t p_iStride, uint32_t p_iCount)
{
    // Three fixed cases: no bone at all, a gap after the first bone, and two bones with the end
    // mark after them. The weights deliberately add up to more or less than 255.
    const uint8_t kaiNone[4] = {255, 5, 6, 7};
    const uint8_t kaiGapped[4] = {5, 255, 7, 255};
    const uint8_t kaiTwo[4] = {3, 9, 255, 255};
    const uint8_t kaiWeights[4] = {100, 100, 30, 40};
    const std::vector<uint8_t> avRecs[3] = {SkinRecord(4000, 7, kaiNone, kaiWeights, 0),
                                            SkinRecord(8191, 130, kaiGapped, kaiWeights, 255),
                                            SkinRecord(2000, 40, kaiTwo, kaiWeights, 17)};
    std::vector<uint8_t> vcOut;
    uint32_t iState = 77;
    for (uint32_t i = 0; i < p_iCount; ++i) {
        std::vector<uint8_t> vcRec(17);
        if (i < 3) {
            vcRec = avRecs[i];
        } else {
            // A fixed starting value gives the same bytes in each run. The top byte is taken
            // because the low bits of such a generator repeat after a short period.
            for (uint8_t& rc : vcRec) {
                iState = iState * 1664525u + 1013904223u;
                rc = static_cast<uint8_t>(iState >> 24);
            }
        }
        // Records are made 17 bytes long and cut to the stride, so the 16-byte variant lacks just
        // the length byte.
        vcOut.insert(vcOut.end(), vcRec.begin(), vcRec.begin() + p_iStride);
    }
    return vcOut;
}

TEST_P(SkinnedMeshStreamTest, StaticPathMatchesTheReferenceWithBoundsAndScratch)
{
    const SSkinCase& krCase = GetParam();
    const std::vector<float> vfPalette = SkinPalette();
    const int32_t iStride = krCase.m_b17 ? 17 : 16;
    const uint32_t iVertices = 9;
    const std::vector<uint8_t> vcRecords = SkinRecords(iStride, iVertices);
    // The indices are out of order while vertices are compared in record order, so the output must
    // follow the records and not the indices.
    const std::vector<uint16_t> viIndices = {8, 1, 2, 3, 4, 5, 6, 7, 0};
    std::vector<uint8_t> vcTangents(2 * iVertices);
    for (uint32_t i = 0; i < vcTangents.size(); ++i) {
        vcTangents[i] = static_cast<uint8_t>(i * 37 + 11);
    }
    for (const bool bNine : {false, true}) {
        CSubMeshFixture xFix(vcRecords, viIndices, vcTangents, iVertices);
        SCaptureStream xStream(krCase.m_bTangents ? kVF_PNUV3 : kVF_PNUV1, 32, 96);
        CScratchBufferPool xPool;
        xPool.m_bEnabled = true;
        // The bounds start at zero for minimum and maximum, as do the local afMin and afMax, so
        // they take in the origin even if no vertex lies there.
        SMeshBounds xBounds = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
        SSkinnedMeshStreamArgs xArgs = Args(xFix, xStream, vfPalette);
        xArgs.m_iNineBitNormals = bNine ? 1 : 0;
        xArgs.m_pxScratch = &xPool;
        xArgs.m_pxBounds = &xBounds;
        // The selected function is called directly; these six combinations must not give null.
        SelectSkinnedMeshStream(krCase.m_b17, krCase.m_bFour, krCase.m_bTangents)(xArgs);
        ASSERT_EQ(xStream.m_xWriter.GetVerticesUsed(), iVertices);
        ASSERT_EQ(xPool.GetRecordCount(), 1);
        float afMin[3] = {0, 0, 0}, afMax[3] = {0, 0, 0};
        for (uint32_t v = 0; v < iVertices; ++v) {
            double adPos[3], adN[3], adT[6];
            SkinReference(krCase, bNine, vcRecords.data() + v * iStride,
                          krCase.m_bTangents ? &vcTangents[2 * v] : nullptr, vfPalette, adPos, adN, adT);
            const uint8_t* pkOut = xStream.Vertex(int32_t(v));
            const std::string sWhat =
                std::string(krCase.m_pkName) + (bNine ? " nine" : " eight") + " vertex " + std::to_string(v);
            for (int32_t c = 0; c < 3; ++c) {
                // Positions get a wider tolerance than directions, because bone translations reach
                // into the hundreds, where a float has fewer digits left after the point.
                EXPECT_NEAR(ReadFloat(pkOut, 4 * c), adPos[c], 5e-3) << sWhat;
                EXPECT_NEAR(ReadFloat(pkOut, 12 + 4 * c), adN[c], 1e-4) << sWhat;
                if (krCase.m_bTangents) {
                    EXPECT_NEAR(ReadFloat(pkOut, 32 + 4 * c), adT[c], 1e-4) << sWhat;
                    EXPECT_NEAR(ReadFloat(pkOut, 44 + 4 * c), adT[3 + c], 1e-4) << sWhat;
                }
                // The else-if of the bounds rule, replayed on the written positions.
                const float fQ = ReadFloat(pkOut, 4 * c);
                if (fQ < afMin[c]) {
                    afMin[c] = fQ;
                } else if (fQ > afMax[c]) {
                    afMax[c] = fQ;
                }
            }
            // The scratch copy must hold the same 12 bytes as the stream, not just close values.
            EXPECT_EQ(std::memcmp(pkOut, xPool.GetRecord(0).m_vfPositions.data() + 3 * v, 12), 0) << sWhat;
        }
        // The replay used the floats read back from the stream, so the bounds can be compared bit
        // for bit.
        EXPECT_EQ(std::memcmp(afMin, xBounds.m_afMin, 12), 0);
        EXPECT_EQ(std::memcmp(afMax, xBounds.m_afMax, 12), 0);
        EXPECT_EQ(xPool.GetRecord(0).m_viIndices, viIndices);
    }
}

// Unlike the static path, a gap does not end the list here: bone 255 is written as bone 0 with
// weight 0, while bone 7 behind it keeps its 30 / 255. The same output is expected from the
// one-bone and the four-bone functions.
TEST_P(SkinnedMeshStreamTest, DynamicPathWritesEachRecordsOwnBlendBytes)
{
    const SSkinCase& krCase = GetParam();
    const std::vector<float> vfPalette = SkinPalette();
    const int32_t iStride = krCase.m_b17 ? 17 : 16;
    const std::vector<uint8_t> vcRecords = SkinRecords(iStride, 3);
    CSubMeshFixture xFix(vcRecords, {0, 1, 2}, {1, 2, 3, 4, 5, 6}, 3);
    SCaptureStream xStream(kVF_PNM4DUV2, 16, 48);
    SSkinnedMeshStreamArgs xArgs = Args(xFix, xStream, vfPalette);
    xArgs.m_iDynamic = 1;
    xArgs.m_iNineBitNormals = 1;
    SelectSkinnedMeshStream(krCase.m_b17, krCase.m_bFour, krCase.m_bTangents)(xArgs);
    // Record 1: bones (5, 255, 7, 255), weights 100, 100, 30.
    const uint8_t* pkOut = xStream.Vertex(1);
    const uint8_t kaiBones[4] = {5, 0, 7, 0};
    EXPECT_EQ(std::memcmp(pkOut + 24, kaiBones, 4), 0) << krCase.m_pkName;
    // Three float weights follow the position at bytes 12, 16 and 20, and the four bone bytes
    // start at 24.
    EXPECT_FLOAT_EQ(ReadFloat(pkOut, 12), 100 / 255.0f);
    EXPECT_EQ(ReadFloat(pkOut, 16), 0.0f);
    EXPECT_FLOAT_EQ(ReadFloat(pkOut, 20), 30 / 255.0f);
    // Object space: code 8191 is the box maximum, no matrix, no offset.
    for (int32_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(ReadFloat(pkOut, 4 * c), kafSkinBoxMax[c], 1e-3) << krCase.m_pkName;
    }
    // Record 0 has bone byte 255 first: weight 0, bone 0.
    EXPECT_EQ(ReadFloat(xStream.Vertex(0), 12), 0.0f);
    EXPECT_EQ(xStream.Vertex(0)[24], 0);
}

INSTANTIATE_TEST_SUITE_P(Members, SkinnedMeshStreamTest, ::testing::ValuesIn(kaxSkinMembers),
                         [](const ::testing::TestParamInfo<SSkinCase>& p_krInfo) {
                             // Test names may hold only letters, digits and underscores, so the
                             // blanks in the case names are replaced.
                             std::string sName = p_krInfo.param.m_pkName;
                             for (char& rc : sName) {
                                 rc = rc == ' ' ? '_' : rc;
                             }
                             return sName;
                         });

// Hand-checked corners, beside the reference.
TEST(SkinnedMeshCornerTest, NoneBonesPartialWeightsAndTheLengthByte)
{
    const std::vector<float> vfPalette = SkinPalette();
    const uint8_t kaiWeights[4] = {100, 100, 0, 0};
    struct SCorner
    {
        const char* m_pkName;
        bool m_bFour;
        bool m_b17;
        uint8_t m_aiBones[4];
        uint8_t m_iLength;
        float m_afPos[3];
    };
    // Code 4096 of a box from -1 to 1 (z 0 to 2) is about the middle:
    // (0, 0, 1); the mesh matrix places it at (3, 4, 6).
    const float kfMid = -1.0f + 4096.0f * 2.0f / 8191.0f;
    // Without a bone the one-bone form gives about (103, -46, 31), the mesh position plus the
    // offset, while the four-bone form gives just the offset. Two weights of 100 keep 200 / 255,
    // about 0.784, of the mesh position, so x is near 102.35.
    const SCorner axCorners[] = {
        {"one bone none", false, false, {255, 1, 2, 3}, 0, {3 - kfMid + 100, 4 + kfMid - 50, 5 + (kfMid + 1) + 25}},
        {"four first none", true, false, {255, 1, 2, 3}, 0, {100, -50, 25}},
        // Bone 0 is the identity: two weights of 100/255 pull towards the origin.
        {"two weights",
         true,
         false,
         {0, 0, 255, 255},
         0,
         {200 / 255.0f * (3 - kfMid) + 100, 200 / 255.0f * (4 + kfMid) - 50, 200 / 255.0f * (5 + kfMid + 1) + 25}},
    };
    for (const SCorner& krCorner : axCorners) {
        CSubMeshFixture xFix(SkinRecord(4096, 3, krCorner.m_aiBones, kaiWeights, krCorner.m_iLength), {0, 0, 0}, {}, 1);
        SCaptureStream xStream(kVF_PNUV1, 4, 6);
        SSkinnedMeshStreamArgs xArgs;
        xArgs.m_pkUVTransform = kafSkinUV;
        xArgs.m_pkSub = xFix.Sub();
        xArgs.m_pxWriter = &xStream.m_xWriter;
        xArgs.m_pkPalette = vfPalette.data();
        xArgs.m_pkBoxMin = kafSkinBoxMin;
        xArgs.m_pkBoxMax = kafSkinBoxMax;
        xArgs.m_pkMeshMatrix = kafSkinMesh;
        xArgs.m_pkOffset = kafSkinOffset;
        SelectSkinnedMeshStream(false, krCorner.m_bFour, false)(xArgs);
        for (int32_t c = 0; c < 3; ++c) {
            EXPECT_NEAR(ReadFloat(xStream.Vertex(0), 4 * c), krCorner.m_afPos[c], 2e-3) << krCorner.m_pkName << c;
        }
        // With no bone the sums stay untouched, so the normal must be exactly zero and is not
        // replaced by a default direction.
        if (krCorner.m_bFour && krCorner.m_aiBones[0] == 255) {
            for (int32_t c = 0; c < 3; ++c) {
                EXPECT_EQ(ReadFloat(xStream.Vertex(0), 12 + 4 * c), 0.0f) << "zero normal";
            }
        }
    }
    // 8-bit normals: byte 16 changes nothing.
    const uint8_t kaiOne[4] = {2, 255, 255, 255};
    std::vector<uint8_t> avOut[2];
    for (int32_t i = 0; i < 2; ++i) {
        // The two runs differ in byte 16 alone, 0 and 200; if the length were applied, the first
        // normal would shrink to zero.
        CSubMeshFixture xFix(SkinRecord(1234, 77, kaiOne, kaiWeights, i == 0 ? 0 : 200), {0, 0, 0}, {}, 1);
        SCaptureStream xStream(kVF_PNUV1, 4, 6);
        SSkinnedMeshStreamArgs xArgs;
        xArgs.m_pkUVTransform = kafSkinUV;
        xArgs.m_pkSub = xFix.Sub();
        xArgs.m_pxWriter = &xStream.m_xWriter;
        xArgs.m_pkPalette = vfPalette.data();
        xArgs.m_pkBoxMin = kafSkinBoxMin;
        xArgs.m_pkBoxMax = kafSkinBoxMax;
        xArgs.m_pkMeshMatrix = kafSkinMesh;
        xArgs.m_pkOffset = kafSkinOffset;
        SelectSkinnedMeshStream(true, false, false)(xArgs);
        // Takes the whole first vertex, from its start up to the start of the next, so all
        // attributes are compared.
        avOut[i].assign(xStream.Vertex(0), xStream.Vertex(1));
    }
    EXPECT_EQ(avOut[0], avOut[1]);
    EXPECT_EQ(SelectSkinnedMeshStream(true, true, true), nullptr);
}

}  // namespace
