/*
 * Tests the client object manager's renderer by letting it draw into a recording device and
 * reading back what arrived there. The bench writes an object description to disk, loads it twice
 * into a registry and wires registry, device, renderer and manager together. Drawing then goes one
 * of two ways: a whole frame through the manager's Render, or a hand-filled draw call passed to
 * RenderComponent. Other tests use the same bench for material lookup, link poses and picking.
 * Cloth settings and the current object name live outside the bench, so the cloth test and the
 * bench's destructor reset them.
 */
#include "ClnObjRenderTestSupport.h"
#include "ObjRendererSupport.h"
#include "clnObjects/clnObjLinks.h"
#include "clnObjects/clnObjMgrRenderer.h"
#include "testing/tlObjDescWriter.h"
#include "testing/tlTempDir.h"
#include "veskCore/veskObjRendererIf.h"
#include "veskCore/veskScratchBufferPool.h"
#include "veskGfx/veskGFXObjMgr.h"
#include "veskGfx/veskGfxInstance.h"
#include "veskGfx/veskObjEntry.h"
#include "veskGfx/veskObjRecords.h"
#include "veskGfx/objrender/veskClothSim.h"
#include "yem/yFourCC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

using objrender::RenderObj;

namespace {

// A description of one static mesh with its material, drawn at every level.
tltest::ObjBytes OneMeshFile()
{
    tltest::ObjBytes viMesh = tltest::ObjMeshPayload(0, 6, 0x02, {});
    // The flags word sits at byte 4 of the mesh payload. 0x1F sets bits 0 to 4, so the mesh
    // matches whichever of those five level bits a draw asks for.
    const uint32_t iFlags = 0x1Fu;
    std::memcpy(viMesh.data() + 4, &iFlags, 4);
    const tltest::ObjBytes viMaterials = tltest::CObjPayloadBytes().U32(1).U32(0).U32(0x0F).Str("hut.dds").Bytes();
    const tltest::ObjBytes viBox = tltest::CObjPayloadBytes().F32(-1).F32(-1).F32(0).F32(2).F32(2).F32(2).Bytes();
    return tltest::ObjFileBytes(CFourCC("Bldg").GetValue(), 0, "hut",
                                {{"GOco", 6, viMesh}, {"GOma", 2, viMaterials}, {"GObb", 1, viBox}});
}

// The frame bench with the real renderer over a recording render core and a
// registry holding two loaded descriptions: entry 0 of the bench's source
// is graphic id 1, the registry's second.
struct RendererBench : objrender::RenderBench
{
    explicit RendererBench(const tltest::ObjBytes& viFile = OneMeshFile()) : m_xDir("tl_clnobjrnd")
    {
        // Both entries get the same bytes. Each stream is a temporary that closes at the end of
        // its statement, so the file is complete before LoadObject reads it.
        for (const char* pkName : {"a.god", "b.god"}) {
            std::ofstream(m_xDir.Path() / pkName, std::ios::binary)
                .write(reinterpret_cast<const char*>(viFile.data()), static_cast<std::streamsize>(viFile.size()));
        }
        m_xObjs.OnInit(nullptr);
        m_xObjs.SetBasePath(m_xDir.Path().generic_string().c_str());
        // A load counts only if it returned the expected id, 0 for a and 1 for b, so a total of 2
        // proves both the loads and their order.
        m_iLoaded = (m_xObjs.LoadObject("a", "a.god") == 0 ? 1 : 0) + (m_xObjs.LoadObject("b", "b.god") == 1 ? 1 : 0);
        m_xDraw.SetDevice(&m_xDevice);
        m_xDraw.SetObjMgr(&m_xObjs);
        m_xMgr.SetObjRenderer(&m_xDraw);
        m_xServices.m_xMode.m_iLocalPlayer = 0;
        m_xMgr.SetNoCulling(true);
    }
    // The current object name is set through a free function and outlasts the bench; clearing it
    // keeps one test's name from reaching the next.
    ~RendererBench() { Vesk::SetCurrentObjectName(nullptr); }

    tltest::CTempDir m_xDir;
    Vesk::CGFXObjMgr m_xObjs;
    objrtest::CRecordingObjDevice m_xDevice;
    // Declared after the registry and the device, so it is destroyed before them and the pointers
    // it was given stay valid for its whole life.
    cln::CObjMgrRenderer m_xDraw{m_xMgr};
    int32_t m_iLoaded = 0;
};

TEST(ObjMgrRenderer, AFrameDrawsEachObjectsDescriptionWithItsInstanceAndPassKey)
{
    RendererBench xBench;
    ASSERT_EQ(xBench.m_iLoaded, 2);
    RenderObj* pxA = xBench.Add("BLDG", Vec3(10, 0, 0));
    RenderObj* pxB = xBench.Add("BLDG", Vec3(-10, 4, 0));
    xBench.m_xMgr.Render();
    // Both drew the registry's entry 1 into their own engine instance.
    const Vesk::CGeneralObject* pkEntry = xBench.m_xObjs.GetObject(1);
    for (RenderObj* pxObj : {pxA, pxB}) {
        const cln::CObjGfxInstance* pkInst = pxObj->GetGfxInstance();
        ASSERT_NE(pkInst, nullptr);
        EXPECT_EQ(pkInst->m_xGfx.m_pkObject, pkEntry);
    }
    // Static meshes are cached per client object: one instance each, of
    // the same component.
    ASSERT_EQ(xBench.m_xDevice.m_vxInstances.size(), 2u);
    // The cache key pairs the client object's address with the mesh component, so two objects
    // sharing entry 1 still get separate instances.
    EXPECT_EQ(xBench.m_xDevice.m_vxInstances[0].m_xKey.m_iValue, reinterpret_cast<uintptr_t>(pxA));
    EXPECT_EQ(xBench.m_xDevice.m_vxInstances[1].m_xKey.m_iValue, reinterpret_cast<uintptr_t>(pxB));
    EXPECT_EQ(xBench.m_xDevice.m_vxInstances[0].m_xKey.m_pkObject, pkEntry->Component(0));
    EXPECT_EQ(xBench.m_xDevice.m_vxInstances[1].m_xKey.m_pkObject, pkEntry->Component(0));
}

TEST(ObjMgrRenderer, TheCallsFieldsBecomeTheModulesStateAndSortKey)
{
    RendererBench xBench;
    ASSERT_EQ(xBench.m_iLoaded, 2);
    RenderObj* pxObj = xBench.Add("BLDG", Vec3(0, 0, 0));
    pxObj->CreateGfxInstance();
    cln::TObjDrawCall xCall;
    xCall.m_pxObj = pxObj;
    xCall.m_iGfxID = 1;
    xCall.m_byCategoryBits = 5;  // A and C
    xCall.m_iPassValue = 0;      // not cacheable: streamed
    xCall.m_iRenderFlags = 0x80000;
    xCall.m_iChildPassValue = 7;
    // The record's low bits 0x3 must not survive: render mode 2 supplies its own level bit, 1 << 2
    // = 0x4, and only 0x40000 is carried over. The last two switches differ so that swapping them
    // would show.
    xCall.m_xState = {0x40000u | 0x3u, 0x80000u, 3, false, true};
    xBench.m_xDraw.SetRenderMode(2);
    // Both base classes have a member of this name, so the cast says which one is meant. It is set
    // on the client interface and expected on the engine renderer, which shows that
    // RenderComponent hands it over.
    static_cast<cln::IObjRenderer&>(xBench.m_xDraw).m_bShadowPass = true;
    static_cast<cln::IObjRenderer&>(xBench.m_xDraw).RenderComponent(xCall);
    // The level's own bit stays; the record's upper bits join it.
    EXPECT_EQ(xBench.m_xDraw.GetLodMask(), 0x40000u | 0x4u);
    EXPECT_EQ(xBench.m_xDraw.m_iExclusionMask, 0x80000u);
    EXPECT_EQ(xBench.m_xDraw.m_iPartyColor, 3);
    EXPECT_FALSE(xBench.m_xDraw.m_bParticlesAllowed);
    EXPECT_TRUE(xBench.m_xDraw.m_bSpeedLinesAllowed);
    EXPECT_TRUE(static_cast<Vesk::CGFXObjRenderer&>(xBench.m_xDraw).m_bShadowPass);
    // The mask above excludes nothing of the mesh (flags 0x1F) but requires
    // 0x40000, which it lacks: nothing streamed. Without it the mesh goes
    // out under the call's key.
    EXPECT_TRUE(xBench.m_xDevice.m_vxStreams.empty());
    xCall.m_xState.m_dwMask0 = 0;
    static_cast<cln::IObjRenderer&>(xBench.m_xDraw).RenderComponent(xCall);
    ASSERT_FALSE(xBench.m_xDevice.m_vxStreams.empty());
    // The category bits are moved up by 20 and joined to the render flags: 5 << 20 is 0x500000,
    // and with 0x80000 that makes 0x580000. The high word is the child pass value.
    EXPECT_EQ(xBench.m_xDevice.m_vxStreams[0].m_iKeyLo, 0x80000u | (5u << 20));
    EXPECT_EQ(xBench.m_xDevice.m_vxStreams[0].m_iKeyHi, 7u);
    // An id naming no loaded entry draws nothing.
    const size_t iStreams = xBench.m_xDevice.m_vxStreams.size();
    // With ids 0 and 1 loaded, 2 is just past the range. 0x50000 has zero in its low 16 bits, so a
    // lookup that cut the id to 16 bits would find entry 0.
    for (const int32_t iID : {-1, 2, 0x50000}) {
        xCall.m_iGfxID = iID;
        static_cast<cln::IObjRenderer&>(xBench.m_xDraw).RenderComponent(xCall);
    }
    EXPECT_EQ(xBench.m_xDevice.m_vxStreams.size(), iStreams);
}

TEST(ObjMgrRenderer, EachObjectsDrawRestoresTheConfiguredClothCollisions)
{
    RendererBench xBench;
    RenderObj* pxObj = xBench.Add("BLDG", Vec3(0, 0, 0));
    cln::TObjDrawCall xCall;
    xCall.m_pxObj = pxObj;
    xCall.m_iGfxID = 1;
    Vesk::SClothSettings& rxCloth = Vesk::CClothSim::Settings();
    // Settings() gives a reference to shared state, so a copy is kept and written back at the end;
    // otherwise the last case would leak into later tests.
    const Vesk::SClothSettings xKept = rxCloth;
    struct SCase
    {
        bool m_bWater, m_bScape;
    };
    for (const SCase& krCase : {SCase{true, true}, SCase{true, false}, SCase{false, true}}) {
        rxCloth.m_bWaterConfigured = krCase.m_bWater;
        rxCloth.m_bScapeConfigured = krCase.m_bScape;
        // Collisions are switched off before each draw, so an active flag found set afterwards
        // came from the draw. The mixed cases show that water and scape are restored separately.
        xBench.m_xDraw.EnableClothCollision(false);
        static_cast<cln::IObjRenderer&>(xBench.m_xDraw).RenderComponent(xCall);
        EXPECT_EQ(rxCloth.m_bWaterActive, krCase.m_bWater);
        EXPECT_EQ(rxCloth.m_bScapeActive, krCase.m_bScape);
    }
    rxCloth = xKept;
}

TEST(ObjMgrRenderer, ThePreCachesMaterialsAreThoseThePassDrawsWith)
{
    RendererBench xBench;
    ASSERT_EQ(xBench.m_iLoaded, 2);
    const auto* pkList = xBench.m_xObjs.GetObject(1)->m_xMaterials.As<Vesk::SMaterialList>();
    ASSERT_NE(pkList, nullptr);
    cln::IGfxMaterials& rxMaterials = xBench.m_xDraw;
    const int32_t iTouched = rxMaterials.TouchMaterial(*pkList, 0);
    EXPECT_EQ(iTouched, 10);
    // Resolved once: the object pass later asks the manager for nothing.
    RenderObj* pxObj = xBench.Add("BLDG", Vec3(0, 0, 0));
    cln::TObjDrawCall xCall;
    xCall.m_pxObj = pxObj;
    xCall.m_iGfxID = 1;
    static_cast<cln::IObjRenderer&>(xBench.m_xDraw).RenderComponent(xCall);
    ASSERT_FALSE(xBench.m_xDevice.m_vxStreams.empty());
    EXPECT_EQ(xBench.m_xDevice.m_vxStreams[0].m_iMaterial, iTouched);
    // The name was asked for once although both the touch and the draw needed the material, so the
    // draw reused the resolved handle.
    EXPECT_EQ(xBench.m_xDevice.m_xMaterials.m_vsAsked, std::vector<std::string>{"hut.dds"});
    // Slots outside the list and a renderer without the render core: -1.
    for (const int32_t iSlot : {1, -1, 255, 0x10000}) {
        EXPECT_EQ(rxMaterials.TouchMaterial(*pkList, iSlot), -1) << iSlot;
    }
    xBench.m_xDraw.SetDevice(nullptr);
    EXPECT_EQ(rxMaterials.TouchMaterial(*pkList, 0), -1);
}

TEST(ObjMgrRenderer, ReleasingTheGraphicReleasesTheEngineInstancesCaches)
{
    RendererBench xBench;
    RenderObj* pxObj = xBench.Add("BLDG", Vec3(0, 0, 0));
    cln::CObjGfxInstance* pxInst = pxObj->UseGfxInstance();
    ASSERT_NE(pxInst, nullptr);
    pxInst->m_xGfx.m_pkObject = xBench.m_xObjs.GetObject(0);
    // The checks below go through the pointer taken before the release, so the client-side
    // instance must outlive ReleaseGfxParts; only its engine contents go.
    pxInst->m_xGfx.m_pxCollision.reset(new Vesk::CGfxPointCache);
    pxInst->m_xGfx.m_pxShadingFrames.reset(new Vesk::CGfxFrameCache);
    pxObj->ReleaseGfxParts();
    EXPECT_EQ(pxInst->m_xGfx.m_pkObject, nullptr);
    EXPECT_EQ(pxInst->m_xGfx.m_pxCollision, nullptr);
    EXPECT_EQ(pxInst->m_xGfx.m_pxShadingFrames, nullptr);
}

TEST(ObjMgrRenderer, ALinkPoseIsValidOnlyOnceItsRecordWasEvaluated)
{
    RendererBench xBench;
    RenderObj* pxObj = xBench.Add("BLDG", Vec3(0, 0, 0));
    Mat4 xPose;
    Vesk::CGfxInstance& rxGfx = pxObj->UseGfxInstance()->m_xGfx;
    rxGfx.m_vxLinks.resize(2);
    // A link number goes through the map to a record index: link 3 leads to record 1, link 4 to 9
    // although only records 0 and 1 exist.
    rxGfx.m_aiLinkMap[3] = 1;
    rxGfx.m_aiLinkMap[4] = 9;  // beyond the records
    rxGfx.m_vxLinks[1].m_afFrame[12] = 42.0f;
    struct SCase
    {
        int32_t m_iLink;
        bool m_bEvaluated;
        bool m_bValid;
    };
    const SCase axCases[] = {{3, false, false}, {3, true, true},   {0, true, false},
                             {4, true, false},  {-1, true, false}, {16, true, false}};
    for (const SCase& krCase : axCases) {
        rxGfx.m_vxLinks[1].m_iEvaluated = krCase.m_bEvaluated ? 1 : 0;
        EXPECT_EQ(xBench.m_xDraw.GetLinkPose(*pxObj, krCase.m_iLink, xPose), krCase.m_bValid) << krCase.m_iLink;
    }
    // Only the second case is accepted, and this check comes after four refusals, so it also shows
    // that a refused link leaves element 12 of the pose alone.
    EXPECT_FLOAT_EQ(xPose.m[12], 42.0f);
    RenderObj* pxBare = xBench.Add("BLDG", Vec3(0, 0, 0), 99);
    EXPECT_FALSE(xBench.m_xDraw.GetLinkPose(*pxBare, 3, xPose));
}

TEST(ObjMgrRenderer, TheHitTestListIsTheManagersPickRecordsAndAMissLeavesIt)
{
    RendererBench xBench;
    RenderObj* pxA = xBench.Add("BLDG", Vec3(0, 0, 0));
    RenderObj* pxB = xBench.Add("BLDG", Vec3(0, 0, 0));
    xBench.m_xMgr.UsePickRecords() = {{pxA, 1.0f, 2.0f, false}, {pxB, 1.0f, 2.0f, false}};
    EXPECT_TRUE(xBench.m_xDraw.IsInHitTestList(*pxA));
    xBench.m_xDraw.SetHitResult(*pxA, true);
    xBench.m_xDraw.SetHitResult(*pxB, false);
    EXPECT_TRUE(xBench.m_xDraw.IsInHitTestList(*pxA));
    EXPECT_FALSE(xBench.m_xDraw.IsInHitTestList(*pxB));
    EXPECT_TRUE(xBench.m_xDraw.GetHeatSources().empty());
}

// Each object's pick test asks the renderer for the triangles of its own
// description where the object stands: a ray onto one slab keeps that
// object's record and drops the other's.
TEST(ObjMgrRenderer, ThePickTestKeepsTheObjectsWhoseTrianglesTheCursorRayMeets)
{
    RendererBench xBench(tltest::ObjSlabFileBytes(2.0f, 1.0f, "slab.dds"));
    ASSERT_EQ(xBench.m_iLoaded, 2);
    RenderObj* pxA = xBench.Add("BLDG", Vec3(10, 0, 0));
    RenderObj* pxB = xBench.Add("BLDG", Vec3(-10, 4, 0));
    xBench.m_xDevice.m_afEye[2] = 100.0f;
    xBench.m_xDevice.m_bRay = true;
    // Fills the pick records afresh, then prepares each object, whose pick test settles its own
    // record. The records are all in place before the first prepare, so a result applied to the
    // wrong object would show.
    const auto xPrepareWithRay = [&](const Vec3& p_krvAt, std::vector<RenderObj*> p_vpxObjs) {
        xBench.m_xDevice.m_xRay = Vesk::CRay(p_krvAt, Vec3(0.0f, 0.0f, -1.0f));
        xBench.m_xMgr.UsePickRecords().clear();
        for (RenderObj* pxObj : p_vpxObjs) {
            xBench.m_xMgr.UsePickRecords().push_back({pxObj, 1.0f, 2.0f, false});
        }
        for (RenderObj* pxObj : p_vpxObjs) {
            pxObj->SetNoCullingQuiet(true);
            pxObj->SetState(CObj::kdwStatePickTest, true);
            ++cln::ObjPrepareStamp();
            EXPECT_TRUE(pxObj->PrepareRender(xBench.m_xDraw, cln::TObjPrepareArgs()));
        }
    };
    // The ray points straight down, so only x and y decide. It passes A at an offset of (0.5,
    // 0.5), a hit, while B is some 20 units away.
    xPrepareWithRay(Vec3(10.5f, 0.5f, 50.0f), {pxA, pxB});
    EXPECT_TRUE(xBench.m_xDraw.IsInHitTestList(*pxA));
    EXPECT_FALSE(xBench.m_xDraw.IsInHitTestList(*pxB));
    // Inside B's square, and just beside A's.
    xPrepareWithRay(Vec3(-8.5f, 5.5f, 50.0f), {pxA, pxB});
    EXPECT_FALSE(xBench.m_xDraw.IsInHitTestList(*pxA));
    EXPECT_TRUE(xBench.m_xDraw.IsInHitTestList(*pxB));
    // An offset of 2.5 in x from A's position misses, whereas 1.5 in both x and y was still a hit
    // on B.
    xPrepareWithRay(Vec3(12.5f, 0.5f, 50.0f), {pxA});
    EXPECT_FALSE(xBench.m_xDraw.IsInHitTestList(*pxA));
    // An object whose description is not loaded is no hit.
    RenderObj* pxBare = xBench.Add("BLDG", Vec3(10, 0, 0), 99);
    EXPECT_FALSE(xBench.m_xDraw.HitTestMesh(*pxBare, true));
}

}  // namespace

// Makes the same draw with the pool absent, set and absent again. The record count goes 0, 1, 1,
// so the renderer's current pool has to be applied at each draw and not just at an object's first.
TEST(ObjMgrRenderer, StreamedMeshesLeaveTheirWorldCopiesInTheGivenPool)
{
    RendererBench xBench;
    ASSERT_EQ(xBench.m_iLoaded, 2);
    RenderObj* pxObj = xBench.Add("BLDG", Vec3(0, 0, 0));
    cln::TObjDrawCall xCall;
    xCall.m_pxObj = pxObj;
    xCall.m_iGfxID = 1;
    xCall.m_iPassValue = 0;  // not cacheable: streamed
    Vesk::CScratchBufferPool xPool;
    xPool.m_bEnabled = true;
    // No pool given: the instance has none and nothing is copied.
    static_cast<cln::IObjRenderer&>(xBench.m_xDraw).RenderComponent(xCall);
    ASSERT_FALSE(xBench.m_xDevice.m_vxStreams.empty());
    ASSERT_NE(pxObj->GetGfxInstance(), nullptr);
    EXPECT_EQ(pxObj->GetGfxInstance()->m_xGfx.m_pxScratch, nullptr);
    EXPECT_EQ(xPool.GetRecordCount(), 0);

    xBench.m_xDraw.SetScratchPool(&xPool);
    static_cast<cln::IObjRenderer&>(xBench.m_xDraw).RenderComponent(xCall);
    EXPECT_EQ(pxObj->GetGfxInstance()->m_xGfx.m_pxScratch, &xPool);
    ASSERT_EQ(xPool.GetRecordCount(), 1);
    const Vesk::SScratchRecord& krRecord = xPool.GetRecord(0);
    EXPECT_FALSE(krRecord.m_viIndices.empty());
    EXPECT_FALSE(krRecord.m_vfPositions.empty());

    // Taken away again: the next draw leaves the pool alone.
    xBench.m_xDraw.SetScratchPool(nullptr);
    static_cast<cln::IObjRenderer&>(xBench.m_xDraw).RenderComponent(xCall);
    EXPECT_EQ(xPool.GetRecordCount(), 1);
}
