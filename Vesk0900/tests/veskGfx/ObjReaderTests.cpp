/*
 * Single component payloads are read straight into an arena, and the resulting records are
 * compared with what each format version should yield. VersionCases() builds a table of payload,
 * version, frame count and check function, and one test runs all of it: read, check, release, then
 * compare the arena with its state before. Fields that an older version does not store are
 * expected to hold fixed defaults. Two further tests cover the results that are not records,
 * markers and skipped types.
 */
#include "ObjDescTestSupport.h"

#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using namespace Vesk;
using namespace tltest;

namespace {

// The cast is unchecked: T must match the payload's type, and the result must be kRecord. The
// reference points into the arena and ends with ReleaseComponent.
template <class T>
const T& RecAs(const SObjReadResult& p_krResult)
{
    return *reinterpret_cast<const T*>(p_krResult.m_pRecord);
}

// For mesh blocks only. Cloth blocks hold SClothSub entries, so the cloth cases fetch theirs by
// hand.
const SMeshSub& FirstSub(const SRelRef& p_krGeom)
{
    return *p_krGeom.As<SGeomBlock>()->m_xSubs.At<SMeshSub>(0);
}

// Copies two bytes out, so the array data need not be aligned for uint16_t.
uint16_t Index16(const SRelArray& p_krArray, int32_t p_iIndex)
{
    uint16_t iValue = 0;
    std::memcpy(&iValue, p_krArray.Item(p_iIndex, 2), 2);
    return iValue;
}

// One row of the table. The check function runs before the record is released and may follow its
// relative references.
struct SVersionCase
{
    const char* m_pkName;
    ObjBytes m_viPayload;
    int32_t m_iVersion;
    int32_t m_iFrames;  // -1: object component
    std::function<void(const SObjReadResult&)> m_fnCheck;
};

std::vector<SVersionCase> VersionCases()
{
    SObjGeomSpec xGeom;
    SObjGeomSpec xSecond;
    xSecond.m_bSecondStream = true;
    SObjGeomSpec xCloth;
    // The spec asks for two extra triangles at both cloth versions; at version 2 they must not
    // appear in the record.
    xCloth.m_iSecondTriangles = 2;
    SSkelAnimSpec xPlain;
    SSkelAnimSpec xWords;
    // This flag selects the nodes stored as whole words. The same spec is read twice: at version 2
    // the node flag 1 survives, at version 1 it must come back as 0.
    xWords.m_iFlags = 0x80000000u;
    xWords.m_iNodeFlags = 1;
    return {
        {"mesh v3 ignores the format", ObjMeshPayload(0, 3, 0x10, xGeom), 3, -1,
         [](const SObjReadResult& r) {
             // The payload is built with format 0x10, yet the record must report 0 and the plain
             // 8-byte vertex.
             const auto& rec = RecAs<SMeshRec>(r);
             EXPECT_EQ(+rec.m_iFormat, 0u);
             EXPECT_EQ(+rec.m_iFormatParam, 0u);
             EXPECT_EQ(+FirstSub(rec.m_xGeom).m_iStride, 8u);
         }},
        {"mesh v4 0x08 has 9-byte vertices", ObjMeshPayload(0, 4, 0x08, xGeom), 4, -1,
         [](const SObjReadResult& r) { EXPECT_EQ(FirstSub(RecAs<SMeshRec>(r).m_xGeom).m_iStride, 9u); }},
        {"mesh v4 0x10 has no parameter yet", ObjMeshPayload(0, 4, 0x10, xGeom), 4, -1,
         [](const SObjReadResult& r) {
             // Version 4 already honours the format, hence 9-byte vertices, but the parameter
             // stays 0 until version 5, where the next case reads 0x55.
             EXPECT_EQ(+RecAs<SMeshRec>(r).m_iFormatParam, 0u);
             EXPECT_EQ(FirstSub(RecAs<SMeshRec>(r).m_xGeom).m_iStride, 9u);
         }},
        {"mesh v5 0x10 reads the parameter", ObjMeshPayload(0, 5, 0x10, xGeom), 5, -1,
         [](const SObjReadResult& r) { EXPECT_EQ(+RecAs<SMeshRec>(r).m_iFormatParam, 0x55u); }},
        {"skinned mesh 0x08 has 17-byte vertices", ObjMeshPayload(0x80000000u, 4, 0x08, xGeom), 4, -1,
         [](const SObjReadResult& r) { EXPECT_EQ(FirstSub(RecAs<SMeshSkinnedRec>(r).m_xGeom).m_iStride, 17u); }},
        {"bone-attached mesh v3 has no attachment words", ObjMeshPayload(0x20000000u, 3, 0, xGeom), 3, -1,
         [](const SObjReadResult& r) {
             // Both words fall back to 0 at version 3; version 4 reads 0xA and 0xB from its
             // payload.
             EXPECT_EQ(+RecAs<SMeshBoneRec>(r).m_iAttachA, 0u);
             EXPECT_EQ(+RecAs<SMeshBoneRec>(r).m_iAttachB, 0u);
         }},
        {"bone-attached mesh v4 reads them", ObjMeshPayload(0x20000000u, 4, 0, xGeom), 4, -1,
         [](const SObjReadResult& r) {
             EXPECT_EQ(+RecAs<SMeshBoneRec>(r).m_iAttachA, 0xAu);
             EXPECT_EQ(+RecAs<SMeshBoneRec>(r).m_iAttachB, 0xBu);
         }},
        {"first index bit 15 brings a second stream", ObjMeshPayload(0, 4, 0, xSecond), 4, -1,
         [](const SObjReadResult& r) {
             const SMeshSub& sub = FirstSub(RecAs<SMeshRec>(r).m_xGeom);
             // Bit 15 of the first index is a marker for the second stream and must be removed
             // from the stored index, which reads back as 0 and not 0x8000.
             EXPECT_EQ(Index16(sub.m_xTriangles, 0), 0u);
             ASSERT_EQ(+sub.m_xSecond.m_iCount, 3);
             EXPECT_EQ(Index16(sub.m_xSecond, 2), 0x202u);
         }},
        {"bill cloud v2", ObjBillPayload(1, 2, 2, 4), 2, -1,
         [](const SObjReadResult& r) {
             const auto& sh = RecAs<SBillCloudRec>(r).m_xShading;
             // Defaults for what version 2 does not store. They are not all zero: the used tile
             // columns become 255 and the volume -1, so that 3 in the version 5 case is clearly a
             // value from the payload.
             EXPECT_EQ(+sh.m_iBillFlags, 0);
             EXPECT_EQ(+sh.m_fReseedPeriod, 0.0f);
             EXPECT_EQ(+sh.m_iTileColsUsed, 255);
             EXPECT_EQ(+sh.m_iTileOffset, 0);
             EXPECT_EQ(+sh.m_iVolume, -1);
             EXPECT_EQ(+RecAs<SBillCloudRec>(r).m_xBlock.m_iStride, 5u);
         }},
        {"bill cloud v5 with a volume", ObjBillPayload(1, 5, 2, 4), 5, -1,
         [](const SObjReadResult& r) {
             const auto& sh = RecAs<SBillCloudRec>(r).m_xShading;
             EXPECT_EQ(+sh.m_fReseedPeriod, 2.5f);
             EXPECT_EQ(+sh.m_iTileColsUsed, 4);
             EXPECT_EQ(+sh.m_iTileOffset, 1);
             EXPECT_EQ(+sh.m_iVolume, 3);
             EXPECT_EQ(+sh.m_iVAnchor, 0x7F);
         }},
        {"particle source v1: four-byte variants", ObjParticlePayload(2, 1, 2, 0, ""), 1, -1,
         [](const SObjReadResult& r) {
             // Looks at the second variant, since a wrong step after the first four-byte one would
             // show here. Byte 3 is the last one read; byte 4 gets 255 and the remaining fields 0.
             const SVariant& v = *RecAs<SParticleRec>(r).m_xTail.m_xVariants.At<SVariant>(1);
             EXPECT_EQ(+v.m_aiByte[3], 0x14);
             EXPECT_EQ(+v.m_aiByte[4], 255);
             EXPECT_EQ(+v.m_iValue, 0);
             // The OR is 0 exactly when both bytes are 0. From version 4 on the default for these
             // two is 127 instead.
             EXPECT_EQ(+v.m_iByte7 | v.m_iByte8, 0);
             EXPECT_TRUE(RecAs<SParticleRec>(r).m_xTail.m_xName.IsNone());
         }},
        {"particle source v4: 16-bit 0, bytes 127", ObjParticlePayload(2, 4, 1, 2, "Smoke"), 4, -1,
         [](const SObjReadResult& r) {
             const auto& tail = RecAs<SParticleRec>(r).m_xTail;
             const SVariant& v = *tail.m_xVariants.At<SVariant>(0);
             // Byte 4 now comes from the payload, while the 16-bit value and the last two bytes
             // are still defaults. Version 6 reads those as well.
             EXPECT_EQ(+v.m_aiByte[4], 5);
             EXPECT_EQ(+v.m_iValue, 0);
             EXPECT_EQ(+v.m_iByte7, 127);
             EXPECT_EQ(+v.m_iByte8, 127);
             EXPECT_STREQ(SObjStr::Text(tail.m_xName), "Smoke");
             EXPECT_EQ(+tail.m_xParams.m_iCount, 2);
         }},
        {"particle source v6 reads all nine", ObjParticlePayload(0x80000002u, 6, 1, 0, "S"), 6, -1,
         [](const SObjReadResult& r) {
             const SVariant& v = *RecAs<SParticleSkinnedRec>(r).m_xTail.m_xVariants.At<SVariant>(0);
             EXPECT_EQ(+v.m_iValue, 0x1234);
             EXPECT_EQ(+v.m_iByte7, 7);
             EXPECT_EQ(+v.m_iByte8, 8);
             EXPECT_EQ(+RecAs<SParticleSkinnedRec>(r).m_aiBones[2], 3u);
         }},
        {"cloth sub-mesh v2 has no second list", ObjClothPayload(9, 2, 0, xCloth), 2, -1,
         [](const SObjReadResult& r) {
             const auto& sub = *RecAs<SClothRec>(r).m_xTail.m_xGeom.As<SGeomBlock>()->m_xSubs.At<SClothSub>(0);
             EXPECT_EQ(+sub.m_iSecondCount, 0u);
             EXPECT_TRUE(sub.m_xSecondTriangles.IsEmpty());
             // The payload does not supply this slot; a freshly read cloth starts at -1.
             EXPECT_EQ(+RecAs<SClothRec>(r).m_xTail.m_iSkeletonSlot, -1);
         }},
        {"cloth sub-mesh v3 reads it", ObjClothPayload(9, 3, 0, xCloth), 3, -1,
         [](const SObjReadResult& r) {
             const auto& sub = *RecAs<SClothRec>(r).m_xTail.m_xGeom.As<SGeomBlock>()->m_xSubs.At<SClothSub>(0);
             EXPECT_EQ(+sub.m_iSecondCount, 2u);
             EXPECT_EQ(+sub.m_xSecondTriangles.m_iCount, 2);
         }},
        {"speed line v1 has byte 255", ObjSmallPayload(0xE, 1), 1, -1,
         [](const SObjReadResult& r) {
             // Version 1 lacks both bytes. Note the 127 here, where a version 1 particle source
             // gets 0 for the same variant field: the defaults depend on the component kind.
             EXPECT_EQ(+RecAs<SSpeedLineRec>(r).m_iByte48, 255);
             EXPECT_EQ(+RecAs<SSpeedLineRec>(r).m_xVariant.m_iByte7, 127);
         }},
        {"mesh anim frame list 0xFFFF is empty", AnimMeshPayload(3, 4, false, 2, 1), 3, 4,
         [](const SObjReadResult& r) {
             const auto& rec = RecAs<SMeshAnimRec>(r);
             // An empty frame list does not mean an empty animation: the four frames still have
             // four key indices, which choose among two keys.
             EXPECT_TRUE(rec.m_xFrames.IsEmpty());
             EXPECT_EQ(+rec.m_xKeyIndex.m_iCount, 4);
             EXPECT_EQ(+rec.m_iKeyCount, 2);
         }},
        {"mesh anim v1 keeps matrices", AnimMeshPayload(1, 3, true, 0, 1), 1, 3,
         [](const SObjReadResult& r) {
             // The payload covers three frames, and both arrays must have one entry for each.
             EXPECT_EQ(+RecAs<SMeshAnimRec>(r).m_xMatrices.m_iCount, 3);
             EXPECT_EQ(+RecAs<SMeshAnimRec>(r).m_xFrames.m_iCount, 3);
         }},
        {"skeleton anim without loop or height", AnimSkeletonPayload(2, 3, xPlain), 2, 3,
         [](const SObjReadResult& r) {
             const auto& rec = RecAs<SSkeletonAnimRec>(r);
             // With neither loop nor height in the payload the fields hold -1, which sets them
             // apart from a loop starting at frame 0.
             EXPECT_EQ(+rec.m_iLoopStart, -1);
             EXPECT_EQ(+rec.m_iLoopEnd, -1);
             EXPECT_EQ(+rec.m_fRefHeight, -1.0f);
             EXPECT_EQ(+rec.m_xRoot.m_iNodeFlags, 0);
             EXPECT_EQ(+rec.m_xRoot.m_iChildCount, 1);
         }},
        {"track nodes as whole words", AnimSkeletonPayload(2, 3, xWords), 2, 3,
         [](const SObjReadResult& r) {
             const auto& rec = RecAs<SSkeletonAnimRec>(r);
             // The node flag comes through beside a key kind of 0, so the word must be split
             // without one leaking into the other.
             EXPECT_EQ(+rec.m_xRoot.m_iNodeFlags, 1);
             EXPECT_EQ(+rec.m_xRoot.m_iKeyKind, 0);
         }},
        {"whole words below v2 clear the node flags", AnimSkeletonPayload(1, 3, xWords), 1, 3,
         [](const SObjReadResult& r) { EXPECT_EQ(+RecAs<SSkeletonAnimRec>(r).m_xRoot.m_iNodeFlags, 0); }},
    };
}

}  // namespace

TEST(ObjReaderTests, VersionRulesOfEveryKind)
{
    for (const SVersionCase& krCase : VersionCases()) {
        SCOPED_TRACE(krCase.m_pkName);
        // A fresh arena per case, so that a leak or a damaged free list cannot affect the next
        // one.
        objtest::CHeapArena xArena;
        const auto vxBefore = xArena.Ranges();
        // Has to exist before the read, as it collects what is logged from here on. A valid
        // payload of an old version must not log anything.
        CLogCapture xLog;
        const SObjReadResult xResult =
            objtest::ReadPayload(xArena.Get(), krCase.m_viPayload, krCase.m_iVersion, krCase.m_iFrames);
        // A failure here ends the whole loop, with the captured log as the message, because the
        // check would otherwise use a record that does not exist. An ASSERT inside a check
        // function ends that function alone.
        ASSERT_EQ(xResult.m_eResult, EObjRead::kRecord) << CLogCapture::Joined(0);
        krCase.m_fnCheck(xResult);
        EXPECT_TRUE(CLogCapture::Records().empty());
        EXPECT_TRUE(ReleaseComponent(xArena.Get(), xResult.m_pRecord));
        // After the release the free ranges must equal the earlier snapshot, so the record and
        // everything it refers to has been given back.
        EXPECT_EQ(xArena.Ranges(), vxBefore);
    }
}

TEST(ObjReaderTests, MarkerKeepsSevenWordsAndWordA)
{
    objtest::CHeapArena xArena;
    const SObjReadResult xResult = objtest::ReadPayload(xArena.Get(), ObjSmallPayload(0xC, 1), 1);
    // A marker comes back by value inside the result, so nothing is released here.
    ASSERT_EQ(xResult.m_eResult, EObjRead::kMarker);
    EXPECT_EQ(+xResult.m_xMarker.m_aiWords[0], 1);
    EXPECT_EQ(+xResult.m_xMarker.m_aiWords[6], 7);
    EXPECT_EQ(+xResult.m_xMarker.m_iWordA, 0xAAAAu);
}

TEST(ObjReaderTests, UnknownTypesAreSkippedSilently)
{
    objtest::CHeapArena xArena;
    CLogCapture xLog;
    CObjPayloadBytes xObj;
    xObj.Head(0x4).U32(1);
    EXPECT_EQ(objtest::ReadPayload(xArena.Get(), xObj.Bytes(), 1).m_eResult, EObjRead::kSkipped);
    CObjPayloadBytes xAnim;
    xAnim.Head(0x40000004u);
    // The frame count of 3 makes this an animation read; the object read above leaves it out. Both
    // paths must skip a type they do not know without logging.
    EXPECT_EQ(objtest::ReadPayload(xArena.Get(), xAnim.Bytes(), 1, 3).m_eResult, EObjRead::kSkipped);
    EXPECT_TRUE(CLogCapture::Records().empty());
}
