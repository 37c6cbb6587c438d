// The demo's building and unit through the registry's own loader: every
// component the renderer draws is there, the walk drives the skeleton, and
// the bank that becomes the demo set's graphic data passes the image check.
#include "TlDemoObjects.h"

#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "veskGfx/veskGFXObjMgr.h"
#include "veskGfx/veskObjEntry.h"
#include "veskGfx/veskObjImageCheck.h"
#include "veskGfx/veskObjRecords.h"
#include "yem/yLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

using namespace Vesk;

namespace {

class DemoObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_xMgr.OnInit(nullptr);
        m_xMgr.SetBasePath((m_xDir.Path().generic_string() + "/").c_str());
    }

    int32_t Load(const char* p_pkName, const tltest::ObjBytes& p_krFile)
    {
        Write(p_pkName, p_krFile);
        return m_xMgr.LoadObject(p_pkName, p_pkName);
    }

    void Write(const char* p_pkName, const tltest::ObjBytes& p_krFile)
    {
        std::ofstream(m_xDir / p_pkName, std::ios::binary)
            .write(reinterpret_cast<const char*>(p_krFile.data()), static_cast<std::streamsize>(p_krFile.size()));
    }

    const CGeneralObject& Entry(int32_t p_iId) const
    {
        return *m_xMgr.GetBank(0)->m_xObjects.At<CGeneralObject>(p_iId);
    }

    static std::vector<uint32_t> Types(const CGeneralObject& p_krEntry)
    {
        std::vector<uint32_t> viTypes;
        for (int32_t i = 0; i < p_krEntry.NumComponents(); ++i) {
            uint32_t iType = 0;
            std::memcpy(&iType, p_krEntry.Component(i), sizeof iType);
            viTypes.push_back(iType);
        }
        return viTypes;
    }

    static int32_t Errors()
    {
        int32_t iErrors = 0;
        for (const tltest::CLogLine& krLine : tltest::CLogCapture::Records()) {
            iErrors += krLine.m_iLevel >= kiLogWarn ? 1 : 0;
        }
        return iErrors;
    }

    tltest::CTempDir m_xDir{"tl_demoobj"};
    CGFXObjMgr m_xMgr;
};

TEST_F(DemoObjectsTest, TheBuildingLoadsWithEveryKindItDraws)
{
    tltest::CLogCapture xLog;
    const int32_t iId = Load("building.god", tlpeer::DemoBuildingFile());
    ASSERT_GE(iId, 0);
    EXPECT_EQ(Errors(), 0) << testing::PrintToString(tltest::CLogCapture::Lines());
    const CGeneralObject& krBuilding = Entry(iId);
    ASSERT_NE(krBuilding.m_iEntryFlags & 1u, 0u);
    // Mesh, translucent mesh, bill cloud, particle source, link.
    EXPECT_EQ(Types(krBuilding), (std::vector<uint32_t>{0, 0, 1, 2, 0xB}));
    const auto& krWalls = *reinterpret_cast<const SMeshRec*>(krBuilding.Component(0));
    const auto& krWindows = *reinterpret_cast<const SMeshRec*>(krBuilding.Component(1));
    // Records are packed: fields are copied before they are compared.
    EXPECT_EQ(uint32_t{krWalls.m_iFormat}, 0u);
    EXPECT_EQ(uint32_t{krWindows.m_iFormat}, 0x04u);
    // Walls, shaded walls, roof and bark in their own slots.
    const auto* pkGeom = krWalls.m_xGeom.As<SGeomBlock>();
    ASSERT_NE(pkGeom, nullptr);
    ASSERT_EQ(uint32_t{pkGeom->m_iSubCount}, 4u);
    for (uint32_t s = 0; s < 4; ++s) {
        uint16_t iSlot = 0;
        std::memcpy(&iSlot, pkGeom->m_xMaterialSlots.At<uint16_t>(int32_t(s)), sizeof iSlot);
        EXPECT_EQ(iSlot, s);
        EXPECT_EQ(uint32_t{pkGeom->m_xSubs.At<SMeshSub>(int32_t(s))->m_iStride}, 8u);
    }
    EXPECT_EQ(krBuilding.m_iHasBills, 1);
    EXPECT_EQ(krBuilding.m_iParticleRange, 3u | 1u << 16);
    EXPECT_EQ(krBuilding.m_iLinkRange, 4u | 1u << 16);
    EXPECT_EQ(krBuilding.FindComponent(0x47414C46), 0);
    // Seven materials, every one with its texture.
    ASSERT_NE(krBuilding.m_xMaterials.As<SMaterialList>(), nullptr);
    EXPECT_EQ(uint8_t{krBuilding.m_xMaterials.As<SMaterialList>()->m_iOk}, 1);
    EXPECT_EQ(int32_t{krBuilding.m_xMaterials.As<SMaterialList>()->m_xIndices.m_iCount}, 7);
}

TEST_F(DemoObjectsTest, TheUnitsWalkDrivesItsSkeletonOnly)
{
    tltest::CLogCapture xLog;
    const int32_t iUnit = Load("unit.god", tlpeer::DemoUnitFile());
    Write("walk.goa", tlpeer::DemoUnitWalkFile());
    const int32_t iWalk = m_xMgr.RegisterAnim("walk", "walk.goa");
    ASSERT_GE(iUnit, 0);
    ASSERT_GE(iWalk, 0);
    EXPECT_EQ(Errors(), 0) << testing::PrintToString(tltest::CLogCapture::Lines());
    const CGeneralObject& krUnit = Entry(iUnit);
    EXPECT_EQ(Types(krUnit), (std::vector<uint32_t>{5, 0x80000000u, 9, 0xE}));
    EXPECT_EQ(uint32_t{reinterpret_cast<const SSkeletonRec*>(krUnit.Component(0))->m_iBoneCount}, 3u);
    EXPECT_EQ(m_xMgr.GetAnim(iWalk)->m_iFrameCount, uint32_t(tlpeer::kiDemoWalkFrames));

    // Nothing to bind to: an unknown object or animation changes nothing.
    EXPECT_FALSE(tlpeer::BindDemoUnitWalk(m_xMgr, iUnit + 1, iWalk));
    EXPECT_FALSE(tlpeer::BindDemoUnitWalk(m_xMgr, iUnit, -1));
    EXPECT_TRUE(krUnit.m_xBindings.IsEmpty());

    ASSERT_TRUE(tlpeer::BindDemoUnitWalk(m_xMgr, iUnit, iWalk));
    ASSERT_EQ(krUnit.m_xBindings.m_iCount, 1);
    // The client's running-animation list takes it: one period of the
    // walk, the skeleton's track the walk's component, the mesh none.
    // The object field is self-relative: in the arena it lies within 32
    // bits of the entry.
    auto* pxField = reinterpret_cast<SRelRef*>(m_xMgr.Arena().Alloc(sizeof(SRelRef)));
    ASSERT_NE(pxField, nullptr);
    ASSERT_TRUE(pxField->Set(&krUnit));
    CGFXAnimList xList;
    xList.SetObjectField(pxField);
    ASSERT_TRUE(xList.AddAnim(*krUnit.m_xBindings.At<CGFXAnimBinding>(0), 0, 1, 0));
    const CGFXAnimList::SRunning& krRunning = xList.Running().front();
    EXPECT_EQ(krRunning.m_iPeriod, tlpeer::kiDemoWalkFrames);
    ASSERT_EQ(krRunning.m_vpkTracks.size(), 1u);
    EXPECT_EQ(krRunning.m_vpkTracks[0], SelfRelPtr::GetItem4(m_xMgr.GetAnim(iWalk)->m_xComponents, 0)->Get());
    EXPECT_EQ(krUnit.m_xBindings.At<CGFXAnimBinding>(0)->m_xTracks.At<STrackRef>(1)->m_xAnim.Get(), nullptr);
}

// The banner hangs from its top row: only those vertices are pinned, every
// triangle names a vertex of the grid (the cloth's mesh writer draws
// nothing otherwise), and its texture corners span the picture.
TEST_F(DemoObjectsTest, TheUnitsBannerIsAClothPinnedAlongItsTop)
{
    tltest::CLogCapture xLog;
    const int32_t iUnit = Load("unit.god", tlpeer::DemoUnitFile());
    ASSERT_GE(iUnit, 0);
    EXPECT_EQ(Errors(), 0) << testing::PrintToString(tltest::CLogCapture::Lines());
    const CGeneralObject& krUnit = Entry(iUnit);
    const auto& krBanner = *reinterpret_cast<const SClothRec*>(krUnit.Component(2));
    const auto* pkGeom = krBanner.m_xTail.m_xGeom.As<SGeomBlock>();
    ASSERT_NE(pkGeom, nullptr);
    ASSERT_EQ(uint32_t{pkGeom->m_iSubCount}, 1u);
    const SClothSub& krSub = *pkGeom->m_xSubs.At<SClothSub>(0);
    ASSERT_EQ(uint32_t{krSub.m_iVertexCount}, 12u);
    ASSERT_EQ(int32_t{krSub.m_xTriangles.m_iCount}, 12);
    const uint8_t* pkRec = krSub.m_xVertices.Get();
    ASSERT_NE(pkRec, nullptr);
    for (uint32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(pkRec[8 * i + 5] & 1u, i < 4 ? 1u : 0u) << "vertex " << i;
    }
    EXPECT_EQ(pkRec[8 * 0 + 6], 0);
    EXPECT_EQ(pkRec[8 * 11 + 6], 255);
    EXPECT_EQ(pkRec[8 * 11 + 7], 255);
    for (int32_t t = 0; t < 12; ++t) {
        uint16_t aiTri[3];
        std::memcpy(aiTri, krSub.m_xTriangles.Item(t, 6), sizeof aiTri);
        for (const uint16_t iV : aiTri) {
            EXPECT_LT(iV, 12u);
        }
    }
    // Slot 3 (the banner's picture) of five materials.
    uint16_t iSlot = 0;
    std::memcpy(&iSlot, pkGeom->m_xMaterialSlots.At<uint16_t>(0), sizeof iSlot);
    EXPECT_EQ(iSlot, 3);
    EXPECT_EQ(int32_t{krUnit.m_xMaterials.As<SMaterialList>()->m_xIndices.m_iCount}, 5);

    // The speed line: width and lifetime, drawn with slot 4 (the trail).
    const auto& krLine = *reinterpret_cast<const SSpeedLineRec*>(krUnit.Component(3));
    float afWords[2];
    std::memcpy(afWords, krLine.m_aiWords, sizeof afWords);
    EXPECT_EQ(afWords[0], 1.5f);
    EXPECT_EQ(afWords[1], 0.6f);
    EXPECT_EQ(krLine.m_xVariant.m_aiByte[0], 4);
    EXPECT_EQ(int32_t{krUnit.m_iSpeedLines}, 1);
}

// The chimney's smoke is the parametric source with all its parameters.
TEST_F(DemoObjectsTest, TheBuildingsSmokeIsTheParametricSource)
{
    const int32_t iId = Load("building.god", tlpeer::DemoBuildingFile());
    ASSERT_GE(iId, 0);
    const auto& krSmoke = *reinterpret_cast<const SParticleRec*>(Entry(iId).Component(3));
    EXPECT_EQ(uint32_t{krSmoke.m_xEmitter.m_iKind}, 3u);
    ASSERT_EQ(int32_t{krSmoke.m_xTail.m_xParams.m_iCount}, 12);
    uint32_t iFlags = 0;
    float fGravity = 0.0f;
    std::memcpy(&iFlags, krSmoke.m_xTail.m_xParams.Item(6, 4), sizeof iFlags);
    std::memcpy(&fGravity, krSmoke.m_xTail.m_xParams.Item(3, 4), sizeof fGravity);
    EXPECT_EQ(iFlags, 0x4000u);  // fade the alpha only
    EXPECT_LT(fGravity, 0.0f);   // rising
}

// What the demo's set writer saves: the bank with both objects, the walk
// and its binding.
TEST_F(DemoObjectsTest, TheBankWithBothPassesTheImageCheck)
{
    const int32_t iUnit = Load("unit.god", tlpeer::DemoUnitFile());
    ASSERT_GE(Load("building.god", tlpeer::DemoBuildingFile()), 0);
    Write("walk.goa", tlpeer::DemoUnitWalkFile());
    ASSERT_TRUE(tlpeer::BindDemoUnitWalk(m_xMgr, iUnit, m_xMgr.RegisterAnim("walk", "walk.goa")));
    uint64_t iBad = 0;
    EXPECT_TRUE(CheckBankImage(m_xMgr.WindowBase(), m_xMgr.ArenaBytes(), iBad)) << "bad offset " << iBad;
}

}  // namespace
