/*
 * Feeds damaged or oversized payloads to the component and point block readers and checks that
 * each is refused without a trace in the arena. Most cases go through ExpectRefused, which
 * compares the arena's ranges before and after the read and looks for one log line with the
 * expected text. The truncation and point block tests make the same comparison themselves, the
 * first to use a new arena per cut and the second because ReadPayload reaches only component
 * readers. Damage is made by patching writer output at known offsets or by asking the writer for
 * sizes past a limit.
 */
#include "ObjDescTestSupport.h"

#include "testing/tlByteStream.h"
#include "testing/tlLogCapture.h"
#include "yem/yArc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Vesk;
using namespace tltest;

namespace {

// Used both to write the animation payloads and to read them back; the two must agree, or the
// uncut payload would not match its frame count.
constexpr uint32_t kiHostileFrames = 4;

// The component payloads of both file kinds, with the frames they read at.
struct SHostilePayload
{
    std::string m_sName;
    ObjBytes m_viBytes;
    int32_t m_iVersion;
    int32_t m_iFrames;
};

// Chunks of an object file with other tags are left out, as ReadPayload cannot read them. The
// number runs on from objects to animations, so each name in a failure trace is unique. Frames of
// -1 select the object reader.
std::vector<SHostilePayload> HostilePayloads()
{
    std::vector<SHostilePayload> vxOut;
    int32_t i = 0;
    for (const SObjChunk& krChunk : ObjEveryKindChunks()) {
        if (krChunk.m_sTag == "GOco") {
            vxOut.push_back({"object " + std::to_string(i++), krChunk.m_viPayload, krChunk.m_iVersion, -1});
        }
    }
    for (const SObjChunk& krChunk : AnimEveryKindChunks(kiHostileFrames)) {
        vxOut.push_back({"anim " + std::to_string(i++), krChunk.m_viPayload, krChunk.m_iVersion,
                         static_cast<int32_t>(kiHostileFrames)});
    }
    return vxOut;
}

void PutU32(ObjBytes& p_rviBytes, size_t p_iAt, uint32_t p_iValue)
{
    // memcpy allows offsets that are not multiples of four, such as the BillCloud count at 119.
    // Four bytes must remain from p_iAt on.
    std::memcpy(p_rviBytes.data() + p_iAt, &p_iValue, 4);
}

// Reads, expects a clean failure with one error line and the arena as before.
void ExpectRefused(const ObjBytes& p_krPayload, int32_t p_iVersion, int32_t p_iFrames, const char* p_pkText,
                   uint32_t p_iArenaBytes = 1u << 21)
{
    objtest::CHeapArena xArena(p_iArenaBytes);
    // Taken after the arena is set up and before the read, so any block the failed read keeps
    // shows up as a difference.
    const auto vxBefore = xArena.Ranges();
    CLogCapture xLog;
    const SObjReadResult xResult = objtest::ReadPayload(xArena.Get(), p_krPayload, p_iVersion, p_iFrames);
    EXPECT_EQ(xResult.m_eResult, EObjRead::kFailed);
    EXPECT_EQ(+xResult.m_pRecord, nullptr);
    EXPECT_EQ(xArena.Ranges(), vxBefore);
    const auto vsLines = CLogCapture::Texts(kpkObjDescChannel);
    // Has to stop here on a mismatch, since the next line indexes the first log line.
    ASSERT_EQ(vsLines.size(), 1u) << CLogCapture::Joined(0);
    EXPECT_NE(vsLines[0].find(p_pkText), std::string::npos) << vsLines[0];
}

}  // namespace

TEST(ObjHostileTests, EveryPayloadCutAtEveryByteFailsCleanly)
{
    for (const SHostilePayload& krPayload : HostilePayloads()) {
        SCOPED_TRACE(krPayload.m_sName);
        // Runs from the empty payload up to one byte short of the whole. Even the last missing
        // byte must cause a failure, so the reader has to need every byte the writer puts out.
        for (size_t iCut = 0; iCut < krPayload.m_viBytes.size(); ++iCut) {
            const ObjBytes viCut(krPayload.m_viBytes.begin(), krPayload.m_viBytes.begin() + iCut);
            objtest::CHeapArena xArena(1u << 16);
            const auto vxBefore = xArena.Ranges();
            CLogCapture xLog;
            const SObjReadResult xResult =
                objtest::ReadPayload(xArena.Get(), viCut, krPayload.m_iVersion, krPayload.m_iFrames);
            ASSERT_EQ(xResult.m_eResult, EObjRead::kFailed) << "cut at " << iCut;
            ASSERT_EQ(xArena.Ranges(), vxBefore) << "cut at " << iCut;
            ASSERT_EQ(CLogCapture::Texts(kpkObjDescChannel).size(), 1u) << "cut at " << iCut;
        }
    }
}

TEST(ObjHostileTests, CountsBeyondThePayloadAreRefusedBeforeAllocating)
{
    SObjGeomSpec xGeom;
    // Offsets of the counts in the writer's payloads.
    const size_t iMeshSubs = 12 + 64 + 24;            // Mesh v3: head, matrix, box
    // 100 + 4 + 24 = 128: past the sub-mesh count and the 24 bytes that precede the vertex count
    // in the first sub-mesh.
    const size_t iMeshVerts = iMeshSubs + 4 + 24;     // first sub-mesh's vertex count
    const size_t iBillCount = 12 + 64 + 16 + 3 + 24;  // BillCloud v2
    const size_t iPartVariants = 12 + 48;             // ParticleSource v1
    const size_t iNameLength = 12 + 48 + 4;           // ParticleSource v4
    struct SCountCase
    {
        ObjBytes m_viPayload;
        int32_t m_iVersion;
        size_t m_iAt;
        const char* m_pkText;
    };
    // The version appears in the writer call and again for the read. Both must match, because the
    // offsets above hold for that one version's layout.
    const SCountCase axCases[] = {
        {ObjMeshPayload(0, 3, 0, xGeom), 3, iMeshSubs, "does not fit"},
        {ObjMeshPayload(0, 3, 0, xGeom), 3, iMeshVerts, "vertices"},
        {ObjBillPayload(1, 2, 0, 2), 2, iBillCount, "does not fit"},
        {ObjParticlePayload(2, 1, 1, 0, ""), 1, iPartVariants, "does not fit"},
        {ObjParticlePayload(2, 4, 1, 0, "Smoke"), 4, iNameLength, "does not fit"},
        {ObjSkeletonPayload(1, 0), 1, 12 + 48, "bones"},
    };
    for (const SCountCase& krCase : axCases) {
        // The first value is -1 when taken as signed, the second is the largest positive signed
        // value, so a check that treats the count as signed is tried from both sides. The expected
        // texts speak of the payload, not of a full arena.
        for (uint32_t iCount : {0xFFFFFFFFu, 0x7FFFFFFFu}) {
            SCOPED_TRACE(std::to_string(krCase.m_iAt) + " = " + std::to_string(iCount));
            ObjBytes viBytes = krCase.m_viPayload;
            PutU32(viBytes, krCase.m_iAt, iCount);
            ExpectRefused(viBytes, krCase.m_iVersion, -1, krCase.m_pkText);
        }
    }
}

TEST(ObjHostileTests, IndexAtTheVertexCountIsRefused)
{
    SObjGeomSpec xGeom;
    ObjBytes viBytes = ObjMeshPayload(0, 3, 0, xGeom);
    // The last index of the only triangle, just before the material slot.
    const size_t iLastIndex = viBytes.size() - 2 - 2;
    // Writes index 3, low byte first. With three vertices the valid indices are 0..2, so this is
    // the lowest one to be refused.
    viBytes[iLastIndex] = 3;
    viBytes[iLastIndex + 1] = 0;
    ExpectRefused(viBytes, 3, -1, "at or above");
}

TEST(ObjHostileTests, SizeLimitsOfSubMeshesSkeletonsAndTrackTrees)
{
    SObjGeomSpec xBig;
    // One above the limit, as is the cloth below with 32768. Having no triangles leaves the vertex
    // count as the thing to refuse.
    xBig.m_iVertices = 65536;
    xBig.m_iTriangles = 0;
    ExpectRefused(ObjMeshPayload(0, 3, 0, xBig), 3, -1, "at most 65535");
    SObjGeomSpec xCloth;
    xCloth.m_iVertices = 32768;
    xCloth.m_iTriangles = 0;
    ExpectRefused(ObjClothPayload(9, 2, 0, xCloth), 2, -1, "at most 32767");
    // A root with 256 children: 257 bones.
    ExpectRefused(ObjSkeletonPayload(2, 256), 1, -1, "more than 256 bones");
    SSkelAnimSpec xDeep;
    xDeep.m_iDepth = 300;
    ExpectRefused(AnimSkeletonPayload(2, 1, xDeep), 2, 1, "deeper than 256");
    // 256 bones and 256 levels are still taken.
    objtest::CHeapArena xArena;
    const SObjReadResult xChain = objtest::ReadPayload(xArena.Get(), ObjSkeletonPayload(256, 1), 1);
    // A failed read has no record, so the test must stop before the cast below.
    ASSERT_EQ(xChain.m_eResult, EObjRead::kRecord);
    EXPECT_EQ(+reinterpret_cast<const SSkeletonRec*>(xChain.m_pRecord)->m_iBoneCount, 256u);
}

TEST(ObjHostileTests, TrackKeysBeyondTheChunkAreRefused)
{
    // The frame count comes from the file head and not from the component, so the mismatch shows
    // only when the keys needed are compared with the bytes left.
    SSkelAnimSpec xSpec;
    // The keys are written for 3 frames; the file says 1000.
    ExpectRefused(AnimSkeletonPayload(2, 3, xSpec), 2, 1000, "frames of keys");
}

TEST(ObjHostileTests, FullArenaFailsTheReadWithOneLine)
{
    SObjGeomSpec xGeom;
    // The payload itself is valid; 300 vertices at just 4 bytes each would already exceed the 1024
    // bytes of arena.
    xGeom.m_iVertices = 300;
    ExpectRefused(ObjMeshPayload(0, 3, 0, xGeom), 3, -1, "arena full", 1024);
}

TEST(ObjHostileTests, PointListCountsBeyondTheChunkAreRefused)
{
    struct SPointCase
    {
        uint32_t m_iPoints;
        uint32_t m_iBits;
    };
    // One 32-bit word follows the bit count, so 33 is the smallest number of bits that it cannot
    // hold.
    for (const SPointCase& krCase :
         {SPointCase{0xFFFFFFFFu, 0}, SPointCase{0x7FFFFFFFu, 0}, SPointCase{1, 0xFFFFFFFFu}, SPointCase{1, 33}}) {
        SCOPED_TRACE(std::to_string(krCase.m_iPoints) + " points, " + std::to_string(krCase.m_iBits) + " bits");
        CObjPayloadBytes xPayload;
        xPayload.U32(krCase.m_iPoints).Fill(16, 1).U32(krCase.m_iBits).U32(0xFFFF);
        objtest::CHeapArena xArena;
        // The field is self-relative and must lie in the arena. It is allocated before the ranges
        // are noted, so its own block does not count as a leftover.
        auto* pxField = reinterpret_cast<SRelRef*>(xArena.Get().Alloc(4));
        const auto vxBefore = xArena.Ranges();
        tltest::ByteStream xStream(xPayload.Bytes());
        YArc xArc;
        xArc.OpenRead(&xStream);
        CObjPayload xIn(xArc, static_cast<uint32_t>(xPayload.Bytes().size()), 1);
        CLogCapture xLog;
        EXPECT_FALSE(ReadPointBlock(xArena.Get(), xIn, *pxField));
        EXPECT_TRUE(pxField->IsNone());
        EXPECT_EQ(xArena.Ranges(), vxBefore);
        EXPECT_EQ(CLogCapture::Texts(kpkObjDescChannel).size(), 1u);
    }
}
