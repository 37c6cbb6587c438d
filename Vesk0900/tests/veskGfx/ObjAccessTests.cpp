/*
 * Checks the queries on loaded records: animation periods, lookup of links and components, binding
 * of tracks, loop speeds, bounding boxes and camera poses. Records are built as payload bytes,
 * turned into arena records by AccessRead, and linked through self-relative references. The
 * entries, arrays and bindings themselves are placed in the same heap arena, so their references
 * can reach the records. Expected values follow from the keys and boxes that the payload helpers
 * write.
 */
#include "ObjDescTestSupport.h"

#include "veskGfx/veskObjBounds.h"

#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Vesk;
using namespace tltest;

namespace {

// Track references of the given frame counts in the arena.
SRelArray* AccessTracks(CObjArena& p_rxArena, const std::vector<int32_t>& p_krviFrames)
{
    // The array header sits in the arena too, next to its elements, because a relative reference
    // measures the distance from its own address. The references hold no animation, as the period
    // depends on the frame counts alone.
    auto* pxArray = reinterpret_cast<SRelArray*>(p_rxArena.Alloc(sizeof(SRelArray)));
    new (pxArray) SRelArray();
    p_rxArena.AllocArray(*pxArray, static_cast<int32_t>(p_krviFrames.size()), sizeof(STrackRef));
    for (size_t i = 0; i < p_krviFrames.size(); ++i) {
        STrackRef* pxRef = pxArray->At<STrackRef>(static_cast<int32_t>(i));
        pxRef->m_xAnim.SetNone();
        pxRef->m_iFrames = p_krviFrames[i];
    }
    return pxArray;
}

CGeneralObject* AccessNewEntry(CObjArena& p_rxArena)
{
    // Arena memory is raw, so the object is constructed in place and then put into its empty state
    // before anything is added.
    auto* pxEntry = reinterpret_cast<CGeneralObject*>(p_rxArena.Alloc(sizeof(CGeneralObject)));
    new (pxEntry) CGeneralObject();
    pxEntry->SetEmpty();
    return pxEntry;
}

uint8_t* AccessRead(CObjArena& p_rxArena, const ObjBytes& p_krPayload, int32_t p_iVersion, int32_t p_iFrames = -1)
{
    // A failed read is reported here but does not stop the test; the caller gets whatever record
    // pointer the result holds.
    const SObjReadResult xResult = objtest::ReadPayload(p_rxArena, p_krPayload, p_iVersion, p_iFrames);
    EXPECT_EQ(xResult.m_eResult, EObjRead::kRecord);
    return xResult.m_pRecord;
}

}  // namespace

TEST(ObjAccessTests, FramePeriodIsTheLeastCommonMultiple)
{
    struct SCase
    {
        std::vector<int32_t> m_viFrames;
        int32_t m_iPeriod;
    };
    // Counts of zero or less are passed over, so {-5, 3} gives 3 and {10, 0, 15} gives 30. A list
    // with nothing usable gives 1, an empty list 0. The last case overflows: 65521 and 65519 share
    // no factor and their product, 4292870399, is already beyond 32-bit signed range, so the
    // result stays at 0x7FFFFFFF.
    const SCase axCases[] = {
        {{4, 6, 1}, 12}, {{0}, 1}, {{}, 0}, {{-5, 3}, 3}, {{10, 0, 15}, 30}, {{65521, 65519, 65497}, 0x7FFFFFFF},
    };
    for (const SCase& krCase : axCases) {
        objtest::CHeapArena xArena;
        EXPECT_EQ(GetAnimFrameLCM(*AccessTracks(xArena.Get(), krCase.m_viFrames)), krCase.m_iPeriod);
    }
}

TEST(ObjAccessTests, LinkPointsAndComponentsByKey)
{
    objtest::CHeapArena xArena;
    CGeneralObject* pxEntry = AccessNewEntry(xArena.Get());
    EXPECT_EQ(pxEntry->FindComponent(0x4B4E494C), -1);
    // Both halves of the range word at 0xFFFF must also read as no links, with no component
    // touched.
    pxEntry->m_iLinkRange = 0xFFFFFFFFu;
    EXPECT_EQ(pxEntry->FindComponent(0x4B4E494C), -1);

    SObjGeomSpec xGeom;
    CObjPayloadBytes xFlagged;
    ObjBytes viMesh = ObjMeshPayload(0, 4, 0, xGeom);
    ObjBytes viClientMesh = viMesh;
    // The flag word lies at byte 4 of the payload. It is overwritten so that the two meshes differ
    // in their flags and FindByKey can tell them apart.
    const uint32_t iClientFlag = 0x80000 | 0x10;
    std::memcpy(viClientMesh.data() + 4, &iClientFlag, 4);
    // The list order fixes the component indexes used below: 0 is the small 0xD record, 1 the
    // plain mesh, 2 the mesh with changed flags, 3 and 4 the two links.
    for (uint8_t* pRecord :
         {AccessRead(xArena.Get(), ObjSmallPayload(0xD, 1), 1), AccessRead(xArena.Get(), viMesh, 4),
          AccessRead(xArena.Get(), viClientMesh, 4), AccessRead(xArena.Get(), ObjSmallPayload(0xB, 1, 0x41414141), 1),
          AccessRead(xArena.Get(), ObjSmallPayload(0x8000000Bu, 1, 0x42424242), 1)}) {
        ASSERT_TRUE(objtest::AddComponent(xArena.Get(), pxEntry->m_xComponents, pRecord));
    }
    // The low half is the index of the first link component, the high half the number of links.
    // FindComponent and GetComponent count within that range: key 0x42424242 is component 4 but
    // link 1, and link 2 is already past the end.
    pxEntry->m_iLinkRange = 3 | (2u << 16);
    EXPECT_EQ(pxEntry->FindComponent(0x42424242), 1);
    EXPECT_EQ(pxEntry->FindComponent(0x43434343), -1);
    ASSERT_NE(pxEntry->GetComponent(1), nullptr);
    EXPECT_EQ(pxEntry->GetComponent(1)->z, 3.0f);
    EXPECT_EQ(pxEntry->GetComponent(2), nullptr);
    EXPECT_EQ(pxEntry->GetComponent(-1), nullptr);

    EXPECT_EQ(pxEntry->FindByKey(ObjType::kMesh, 0, 0), pxEntry->Component(1));
    // Asking for flag 0x80000 passes over component 1. With the same flag as the last argument,
    // component 1 is the answer instead.
    EXPECT_EQ(pxEntry->FindByKey(ObjType::kMesh, 0x80000, 0), pxEntry->Component(2));
    EXPECT_EQ(pxEntry->FindByKey(ObjType::kMesh, 0x10, 0x80000), pxEntry->Component(1));
    EXPECT_EQ(pxEntry->FindByKey(ObjType::kCloth, 0, 0), nullptr);
    EXPECT_EQ(pxEntry->Component(5), nullptr);
}

TEST(ObjAccessTests, AddAnimBindsTracksBySkeletonSlot)
{
    objtest::CHeapArena xArena;
    CGeneralObject* pxEntry = AccessNewEntry(xArena.Get());
    CGeneralObject* pxOther = AccessNewEntry(xArena.Get());
    pxEntry->m_iSkeletonSlots = 3;
    // The field is taken from the arena because a reference stores a 32-bit distance, and a field
    // on the stack could lie too far from the entry.
    auto* pxField = reinterpret_cast<SRelRef*>(xArena.Get().Alloc(4));
    pxField->Set(pxEntry);
    auto* pxBinding = reinterpret_cast<CGFXAnimBinding*>(xArena.Get().Alloc(sizeof(CGFXAnimBinding)));
    new (pxBinding) CGFXAnimBinding();
    uint8_t* pTrack = AccessRead(xArena.Get(), AnimCameraPayload(4), 1, 4);
    xArena.Get().AllocArray(pxBinding->m_xTracks, 2, sizeof(STrackRef));
    pxBinding->m_xTracks.At<STrackRef>(0)->m_xAnim.Set(pTrack);
    pxBinding->m_xTracks.At<STrackRef>(0)->m_iFrames = 4;
    // This reference has no animation but still has 6 frames, so it counts for the period while
    // its slot gets a null track.
    pxBinding->m_xTracks.At<STrackRef>(1)->m_xAnim.SetNone();
    pxBinding->m_xTracks.At<STrackRef>(1)->m_iFrames = 6;

    CGFXAnimList xList;
    pxBinding->m_xOwner.Set(pxOther);
    // Refused because the list has no object field yet. The next call has one, but the binding's
    // owner is another object than the one the field refers to.
    EXPECT_FALSE(xList.AddAnim(*pxBinding, 1, 2, 3));
    xList.SetObjectField(pxField);
    EXPECT_FALSE(xList.AddAnim(*pxBinding, 1, 2, 3));
    EXPECT_TRUE(xList.Running().empty());

    pxBinding->m_xOwner.Set(pxEntry);
    ASSERT_TRUE(xList.AddAnim(*pxBinding, 1, 2, 3));
    const CGFXAnimList::SRunning& krRun = xList.Running()[0];
    // The least common multiple of 4 and 6 frames. The unary plus passes a value, so the macro
    // binds no reference to the record's field.
    EXPECT_EQ(+krRun.m_iPeriod, 12);
    EXPECT_EQ(+krRun.m_aiWords[2], 3u);
    // Three slots, two references: the third slot gets none.
    ASSERT_EQ(krRun.m_vpkTracks.size(), 3u);
    EXPECT_EQ(+krRun.m_vpkTracks[0], pTrack);
    EXPECT_EQ(+krRun.m_vpkTracks[1], nullptr);
    EXPECT_EQ(+krRun.m_vpkTracks[2], nullptr);

    // An object without skeleton slots takes no animation, and the run added before stays in the
    // list.
    pxEntry->m_iSkeletonSlots = 0;
    EXPECT_FALSE(xList.AddAnim(*pxBinding, 1, 2, 3));
    EXPECT_EQ(xList.Running().size(), 1u);
}

TEST(ObjAccessTests, PhaseSpeedsAndLoopQueries)
{
    objtest::CHeapArena xArena;
    SSkelAnimSpec xSpec;
    xSpec.m_iFlags = 1;  // loop frames 2 and 5
    auto* pxAnim =
        reinterpret_cast<SSkeletonAnimRec*>(AccessRead(xArena.Get(), AnimSkeletonPayload(2, 10, xSpec), 2, 10));
    ASSERT_NE(pxAnim, nullptr);
    // Root key i holds -(i + 1): sums 1+2+3, 4+5+6 and 7+8+9+10.
    EXPECT_FLOAT_EQ(+pxAnim->m_afSpeed[0], 6.0f / 2 * 25);
    EXPECT_FLOAT_EQ(+pxAnim->m_afSpeed[1], 15.0f / 3 * 25);
    EXPECT_FLOAT_EQ(+pxAnim->m_afSpeed[2], 34.0f / 4 * 25);

    auto* pxBinding = reinterpret_cast<CGFXAnimBinding*>(xArena.Get().Alloc(sizeof(CGFXAnimBinding)));
    new (pxBinding) CGFXAnimBinding();
    SAnimPhaseInfo xInfo{};
    // With no tracks there is no skeleton animation to ask, so the query fails and the loop speed
    // is 0.
    EXPECT_FALSE(CGeneralObject::QueryComponentInfo(*pxBinding, xInfo));
    EXPECT_EQ(pxBinding->GetLoopSpeed(), 0.0f);
    xArena.Get().AllocArray(pxBinding->m_xTracks, 1, sizeof(STrackRef));
    pxBinding->m_xTracks.At<STrackRef>(0)->m_xAnim.Set(pxAnim);
    ASSERT_TRUE(CGeneralObject::QueryComponentInfo(*pxBinding, xInfo));
    EXPECT_EQ(+xInfo.m_iLoopStart, 2);
    EXPECT_EQ(+xInfo.m_iLoopEnd, 5);
    // The loop speed is that of the middle phase. Once that is zero, the third phase's 212.5 takes
    // its place.
    EXPECT_FLOAT_EQ(pxBinding->GetLoopSpeed(), 125.0f);
    pxAnim->m_afSpeed[1] = 0.0f;
    EXPECT_FLOAT_EQ(pxBinding->GetLoopSpeed(), 212.5f);
    // Without loop frames the track is not a looping one.
    pxAnim->m_iLoopStart = -1;
    EXPECT_EQ(pxBinding->FindSkeletonAnim(), nullptr);
}

TEST(ObjAccessTests, CopiedBankAnswersIdentically)
{
    objtest::CHeapArena xArena;
    auto* pxEntry = reinterpret_cast<CGeneralObject*>(xArena.Get().GetBase());
    // The entry must be the very first block, because the copy below is read as an entry from its
    // first byte.
    ASSERT_EQ(xArena.Get().Alloc(sizeof(CGeneralObject)), xArena.Get().GetBase());
    new (pxEntry) CGeneralObject();
    pxEntry->SetEmpty();
    ASSERT_TRUE(objtest::LoadObjFile(xArena.Get(), ObjFileBytes(1, 0, "", ObjEveryKindChunks()), *pxEntry));
    pxEntry->m_iLinkRange = 15 | (2u << 16);
    // Collects answers that follow references of several depths. Slots 0 to 5 are the box, 6 the
    // link index, 7 the link's x, 8 the name length, 9 a variant byte and 10 a word of a bone two
    // levels below the root.
    auto xAnswers = [](const CGeneralObject& p_krEntry) {
        std::vector<float> vfOut;
        CAABox xBox;
        p_krEntry.CalcBoundingBox(xBox, true);
        vfOut.insert(vfOut.end(), {xBox.m_vOrigin.x, xBox.m_vOrigin.y, xBox.m_vOrigin.z, xBox.m_vSize.x, xBox.m_vSize.y,
                                   xBox.m_vSize.z});
        vfOut.push_back(static_cast<float>(p_krEntry.FindComponent(0x54534554)));
        vfOut.push_back(+p_krEntry.GetComponent(0)->x);
        const auto* pxPart = reinterpret_cast<const SParticleRec*>(p_krEntry.FindByKey(ObjType::kParticleSource, 0, 0));
        vfOut.push_back(static_cast<float>(SObjStr::Length(pxPart->m_xTail.m_xName)));
        vfOut.push_back(static_cast<float>(pxPart->m_xTail.m_xVariants.At<SVariant>(1)->m_aiByte[0]));
        const auto* pxSkel = reinterpret_cast<const SSkeletonRec*>(p_krEntry.FindByKey(ObjType::kSkeleton, 0, 0));
        vfOut.push_back(pxSkel->m_xRoot.m_xChildren.At<SBone>(1)->m_xChildren.At<SBone>(0)->m_iWord0);
        return vfOut;
    };
    const std::vector<float> vfHere = xAnswers(*pxEntry);
    // Copies the whole arena to another address. The answers can only agree if the references are
    // distances within the block and not addresses.
    std::vector<uint8_t> viCopy(xArena.Get().GetBase(), xArena.Get().GetBase() + xArena.Get().GetSize());
    EXPECT_EQ(xAnswers(*reinterpret_cast<const CGeneralObject*>(viCopy.data())), vfHere);
    EXPECT_EQ(vfHere[6], 1.0f);
    EXPECT_EQ(vfHere[9], 17.0f);
    EXPECT_EQ(vfHere[10], 5.0f);
}

TEST(ObjBoundsTests, ComponentBoxesByKind)
{
    objtest::CHeapArena xArena;
    SObjGeomSpec xGeom;
    // Mesh: box (-1,-1,0)-(1,1,2) moved by (1,2,3).
    CAABox xBox;
    ASSERT_TRUE(GetComponentBounds(AccessRead(xArena.Get(), ObjMeshPayload(0, 4, 0, xGeom), 4), xBox));
    // The origin is the lowest corner: (-1, -1, 0) moved by (1, 2, 3) is (0, 1, 3), and the size
    // stays (2, 2, 2).
    EXPECT_EQ(xBox.m_vOrigin.x, 0.0f);
    EXPECT_EQ(xBox.m_vOrigin.z, 3.0f);
    EXPECT_EQ(xBox.m_vSize.y, 2.0f);
    // Bill cloud: block (-1,-2,0)-(1,2,4) widened by a quarter of quad 2,
    // then through its matrix (a rotation about z by 90 degrees here).
    uint8_t* pBill = AccessRead(xArena.Get(), ObjBillPayload(1, 5, 0, 2, 2.0f), 5);
    auto& rxBill = *reinterpret_cast<SBillCloudRec*>(pBill);
    rxBill.m_xMatrix.m[0] = 0.0f;
    rxBill.m_xMatrix.m[1] = 1.0f;
    rxBill.m_xMatrix.m[4] = -1.0f;
    rxBill.m_xMatrix.m[5] = 0.0f;
    ASSERT_TRUE(GetComponentBounds(pBill, xBox));
    // A quarter of 2 widens the block to (-1.5, -2.5, -0.5)-(1.5, 2.5, 4.5). The matrix sends x to
    // y and y to -x, so x now spans -2.5 to 2.5 and y spans -1.5 to 1.5.
    EXPECT_FLOAT_EQ(xBox.m_vOrigin.x, -2.5f);
    EXPECT_FLOAT_EQ(xBox.m_vOrigin.y, -1.5f);
    EXPECT_FLOAT_EQ(xBox.m_vOrigin.z, -0.5f);
    EXPECT_FLOAT_EQ(xBox.m_vSize.x, 5.0f);
    EXPECT_FLOAT_EQ(xBox.m_vSize.y, 3.0f);
    // Particle source: a point at the emitter, not moved.
    ASSERT_TRUE(
        GetComponentBounds(AccessRead(xArena.Get(), ObjParticlePayload(2, 6, 1, 0, "x", 7.0f, 8.0f, 9.0f), 6), xBox));
    EXPECT_EQ(xBox.m_vOrigin.x, 7.0f);
    EXPECT_EQ(xBox.m_vOrigin.z, 9.0f);
    EXPECT_EQ(xBox.m_vSize.x, 0.0f);
    // Links and bone-attached cloth have none.
    const CAABox xKept = xBox;
    EXPECT_FALSE(GetComponentBounds(AccessRead(xArena.Get(), ObjSmallPayload(0xB, 1), 1), xBox));
    EXPECT_FALSE(GetComponentBounds(AccessRead(xArena.Get(), ObjClothPayload(0x20000009u, 4, 0, xGeom), 4), xBox));
    // A refused component must leave the caller's box as it was, here that of the particle source.
    EXPECT_EQ(xBox.m_vOrigin.x, xKept.m_vOrigin.x);
}

TEST(ObjBoundsTests, CameraTracksAtTimes)
{
    objtest::CHeapArena xArena;
    const uint8_t* pTrack = AccessRead(xArena.Get(), AnimCameraPayload(26, 0.8f), 1, 26);
    SCameraPose xCam;
    const Vec3 vNoOffset(0.0f, 0.0f, 0.0f);
    // 26 keys last 1.04 s; at the end the last key, exactly.
    EXPECT_FALSE(EvalCameraAnim(pTrack, xCam, vNoOffset, 1.04f, false));
    // Key i has its eye at x = i and y = 2i, so key 25 gives 25 and 50. The return value turns
    // true only past the end: false at 1.04 s, true at 1.05 s.
    EXPECT_EQ(xCam.m_vEye.x, 25.0f);
    EXPECT_EQ(xCam.m_vEye.y, 50.0f);
    EXPECT_TRUE(EvalCameraAnim(pTrack, xCam, vNoOffset, 1.05f, false));
    EXPECT_EQ(xCam.m_vEye.x, 25.0f);
    // Identity rotation: looking down -z, up +y.
    EXPECT_FLOAT_EQ(xCam.m_vTarget.z, -1.0f);
    EXPECT_FLOAT_EQ(xCam.m_vUp.y, 1.0f);
    EXPECT_FLOAT_EQ(+xCam.m_fFov, 0.8f);
    // Looping: -0.01 s is 1.03 s, f = 1.03 x 25 / 1.04.
    EXPECT_FALSE(EvalCameraAnim(pTrack, xCam, Vec3(0.0f, 0.0f, 5.0f), -0.01f, true));
    // About 24.76, between keys 24 and 25. The offset is added to the eye, which gives the z of 5.
    EXPECT_NEAR(xCam.m_vEye.x, 1.03f * 25.0f / 1.04f, 1e-3f);
    EXPECT_FLOAT_EQ(xCam.m_vEye.z, 5.0f);
    // Before the start: the first key, not beyond.
    EXPECT_FALSE(EvalCameraAnim(pTrack, xCam, vNoOffset, -3.0f, false));
    EXPECT_EQ(xCam.m_vEye.x, 0.0f);

    // A negative field of view turns the up vector over, and the pose reports its absolute value.
    const uint8_t* pFlipped = AccessRead(xArena.Get(), AnimCameraPayload(2, -0.5f), 1, 2);
    EvalCameraAnim(pFlipped, xCam, vNoOffset, 0.0f, false);
    EXPECT_FLOAT_EQ(xCam.m_vUp.y, -1.0f);
    EXPECT_FLOAT_EQ(+xCam.m_fFov, 0.5f);

    // No keys: false and the camera unchanged.
    const uint8_t* pEmpty = AccessRead(xArena.Get(), AnimCameraPayload(0), 1, 0);
    const SCameraPose xBefore = xCam;
    EXPECT_FALSE(EvalCameraAnim(pEmpty, xCam, vNoOffset, 0.5f, true));
    EXPECT_EQ(xCam.m_vEye.x, xBefore.m_vEye.x);
    EXPECT_EQ(+xCam.m_fFov, xBefore.m_fFov);
}
