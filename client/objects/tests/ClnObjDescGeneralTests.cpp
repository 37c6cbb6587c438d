/*
 * Writes small object files from hand-built chunks into a temporary folder, loads them through a
 * graphics object manager and checks what the description source reports about them. The first
 * test goes from chunk bytes to box, parts, flags, link points and attack zones. The second places
 * animation bindings straight into the manager's arena, reads frame counts and records back, then
 * resets the manager. In both, the load has to succeed before an id can be asked for.
 */
#include "clnObjects/clnObjDescGeneral.h"

#include "testing/tlObjDescWriter.h"
#include "testing/tlTempDir.h"
#include "veskGfx/veskGFXObjMgr.h"
#include "yem/yFourCC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace tltest;

namespace {

// Builds one marker payload: a type number and six floats whose meaning depends on that type. For
// type 0 the third float comes back as the centre's z and the fifth as the radius; for type 1 the
// fourth and sixth come back as x and z of the vector.
ObjBytes Marker(uint32_t p_iType, float p_fA, float p_fB, float p_fC, float p_fD, float p_fE, float p_fF)
{
    return CObjPayloadBytes()
        .Head(12, 0x41)
        .U32(p_iType)
        .F32(p_fA)
        .F32(p_fB)
        .F32(p_fC)
        .F32(p_fD)
        .F32(p_fE)
        .F32(p_fF)
        .Bytes();
}

TEST(ClnObjDescGeneralTests, FaceAnswersFromTheLoadedDescription)
{
    CTempDir xDir("tl_clnobjdesc");
    ObjBytes viFlagged = ObjMeshPayload(0, 6, 0, {});
    // 0x80010 sets bits 19 and 4 in the second of two otherwise equal mesh payloads, so the flag
    // query below must look past the first component.
    const uint32_t iFlags = 0x80010u;
    std::memcpy(viFlagged.data() + 4, &iFlags, 4);
    // Three floats of origin, then three of size. The z origin is 0, so 3 is both the size and the
    // far edge on that axis.
    const ObjBytes viBox = CObjPayloadBytes().F32(-1).F32(-2).F32(0).F32(2).F32(4).F32(3).Bytes();
    const ObjBytes viFile = ObjFileBytes(CFourCC("Bldg").GetValue(), 0, "",
                                         {{"GOco", 6, ObjMeshPayload(0, 6, 0, {})},
                                          {"GOco", 6, viFlagged},
                                          {"GOco", 6, ObjSmallPayload(0xB, 6, CFourCC("Hand").GetValue())},
                                          {"GOco", 6, ObjSmallPayload(0xB, 6, CFourCC("Head").GetValue())},
                                          {"GObb", 1, viBox},
                                          {"GOco", 6, Marker(0, 1.0f, 2.0f, 0.5f, 0.0f, 3.0f, 0.0f)},
                                          {"GOco", 6, Marker(1, 0.0f, 0.0f, 0.0f, 4.0f, 5.0f, 6.0f)}});
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before LoadObject opens the file.
    std::ofstream(xDir.Path() / "b.god", std::ios::binary)
        .write(reinterpret_cast<const char*>(viFile.data()), static_cast<std::streamsize>(viFile.size()));
    Vesk::CGFXObjMgr xMgr;
    xMgr.OnInit(nullptr);
    xMgr.SetBasePath(xDir.Path().generic_string().c_str());
    ASSERT_EQ(xMgr.LoadObject("b", "b.god"), 0);
    cln::CGeneralObjDescSource xSource(xMgr);
    // Id 0 is the one loaded. 5 << 16 has the same low half, so a null here shows that the high
    // half counts too.
    EXPECT_EQ(xSource.GetDesc(1), nullptr);
    EXPECT_EQ(xSource.GetDesc(5 << 16), nullptr);
    const cln::IObjDesc* pkDesc = xSource.GetDesc(0);
    ASSERT_NE(pkDesc, nullptr);
    // A second request must hand back the same face, not a new one per call.
    EXPECT_EQ(xSource.GetDesc(0), pkDesc);
    EXPECT_TRUE(pkDesc->IsLoaded());
    EXPECT_EQ(pkDesc->GetKindCode(), CFourCC("Bldg").GetValue());
    EXPECT_FLOAT_EQ(pkDesc->GetBoxOrigin().y, -2.0f);
    EXPECT_FLOAT_EQ(pkDesc->GetBoxSize().z, 3.0f);
    EXPECT_EQ(pkDesc->NumParts(), 4);
    EXPECT_TRUE(pkDesc->HasComponentFlag(0x80000));
    EXPECT_FALSE(pkDesc->HasComponentFlag(0x40000));
    ASSERT_EQ(pkDesc->NumLinkPoints(), 2);
    // Link points keep the file order: "Hand" is 0, "Head" is 1. Index 2 is one past the end and
    // answers 0.
    EXPECT_EQ(pkDesc->GetLinkPointId(1), CFourCC("Head").GetValue());
    EXPECT_EQ(pkDesc->GetLinkPointId(2), 0u);
    Vec3 vPos;
    Quat xRot;
    pkDesc->GetLinkPoint(0, vPos, xRot);
    ASSERT_EQ(pkDesc->NumAttackZones(), 2);
    const cln::TObjAttackZone xSphere = pkDesc->GetAttackZone(0);
    EXPECT_EQ(xSphere.m_iType, 0);
    EXPECT_FLOAT_EQ(xSphere.m_vCentre.z, 0.5f);
    EXPECT_FLOAT_EQ(xSphere.m_fRadius, 3.0f);
    const cln::TObjAttackZone xReach = pkDesc->GetAttackZone(1);
    EXPECT_EQ(xReach.m_iType, 1);
    EXPECT_FLOAT_EQ(xReach.m_vVector.x, 4.0f);
    EXPECT_FLOAT_EQ(xReach.m_vVector.z, 6.0f);
    EXPECT_EQ(pkDesc->NumAnims(), 0);
}

// Bindings come with graphic-set images; the test puts one in the arena.
TEST(ClnObjDescGeneralTests, AnimationFramesAreTheCommonPeriodOfEachBindingsTracks)
{
    CTempDir xDir("tl_clnobjanim");
    const ObjBytes viFile = ObjFileBytes(1, 0, "", {{"GOco", 6, ObjMeshPayload(0, 6, 0, {})}});
    std::ofstream(xDir.Path() / "a.god", std::ios::binary)
        .write(reinterpret_cast<const char*>(viFile.data()), static_cast<std::streamsize>(viFile.size()));
    Vesk::CGFXObjMgr xMgr;
    xMgr.OnInit(nullptr);
    xMgr.SetBasePath(xDir.Path().generic_string().c_str());
    ASSERT_EQ(xMgr.LoadObject("a", "a.god"), 0);
    Vesk::CGeneralObject& rxEntry = *xMgr.GetObject(0);
    ASSERT_TRUE(xMgr.Arena().AllocArray(rxEntry.m_xBindings, 2, sizeof(Vesk::CGFXAnimBinding)));
    const int32_t aaiFrames[2][3] = {{4, 6, 0}, {0, 0, 0}};
    for (int32_t i = 0; i < 2; ++i) {
        // The arena hands out bare storage, so the binding is constructed in place. One without
        // tracks stays as constructed and must report 0 frames.
        auto* pxBinding = new (rxEntry.m_xBindings.At<Vesk::CGFXAnimBinding>(i)) Vesk::CGFXAnimBinding();
        const int32_t iTracks = aaiFrames[i][0] != 0 ? 3 : 0;
        if (iTracks == 0) {
            continue;
        }
        ASSERT_TRUE(xMgr.Arena().AllocArray(pxBinding->m_xTracks, iTracks, sizeof(Vesk::STrackRef)));
        for (int32_t t = 0; t < iTracks; ++t) {
            // No animation is attached, so the period has to come from the frame counts alone.
            pxBinding->m_xTracks.At<Vesk::STrackRef>(t)->m_xAnim.SetNone();
            pxBinding->m_xTracks.At<Vesk::STrackRef>(t)->m_iFrames = aaiFrames[i][t];
        }
    }
    cln::CGeneralObjDescSource xSource(xMgr);
    const cln::IObjDesc* pkDesc = xSource.GetDesc(0);
    ASSERT_NE(pkDesc, nullptr);
    EXPECT_EQ(pkDesc->NumAnims(), 2);
    // 4 and 6 frames repeat together every 12; a track of 0 frames counts not.
    EXPECT_EQ(pkDesc->GetAnimFrames(0), 12);
    EXPECT_EQ(pkDesc->GetAnimFrames(1), 0);
    EXPECT_EQ(pkDesc->GetAnimFrames(2), 0);
    EXPECT_EQ(pkDesc->GetAnimFrames(-1), 0);
    // The records are the bank's own bindings, none outside the table.
    EXPECT_EQ(pkDesc->GetAnimRecord(1), rxEntry.m_xBindings.At<Vesk::CGFXAnimBinding>(1));
    EXPECT_EQ(pkDesc->GetAnimRecord(2), nullptr);
    EXPECT_EQ(pkDesc->GetAnimRecord(-1), nullptr);
    // A reset empties bank 0: the face's id names nothing any more.
    xMgr.Reset();
    EXPECT_EQ(xSource.GetDesc(0), nullptr);
}

}  // namespace
