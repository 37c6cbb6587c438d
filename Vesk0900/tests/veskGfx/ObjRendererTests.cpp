#include "ObjDescTestSupport.h"
#include "ObjRendererSupport.h"
#include "VeskTestSupport.h"
#include "veskGfx/objects/veskObjRenderPass.h"

#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "veskCore/veskObjRendererIf.h"
#include "veskCore/veskRenderSwitches.h"
#include "veskGfx/veskGFXObjMgr.h"
#include "veskGfx/veskGFXObjRenderer.h"
#include "veskGfx/veskGfxInstance.h"
#include "veskGfx/veskObjEntry.h"
#include "veskGfx/veskObjRecords.h"
#include "yem/yFourCC.h"
#include "yem/yLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace Vesk;
using objrtest::CRecordingObjDevice;
using tltest::CLogCapture;
using tltest::ObjBytes;

namespace {

constexpr float kafObjrIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

std::vector<std::string> g_vsObjrStartup;

void ObjrRecordStartup(const char*, int32_t, const char*, int32_t, const char* p_pkText)
{
    g_vsObjrStartup.push_back(p_pkText);
}

// A geometry block and one sub-mesh of three vertices in the plain layout.
struct SObjrMesh
{
    SObjrMesh(uint32_t p_iStride = 8, bool p_bTangents = false, uint8_t p_iFill = 0x40)
        : m_xSub(std::vector<uint8_t>(3 * p_iStride, p_iFill), {0, 1, 2},
                 p_bTangents ? std::vector<uint8_t>(6, 0) : std::vector<uint8_t>(), 3)
    {
        m_xGeom.m_vMax = {1.0f, 1.0f, 1.0f};
    }
    SStreamMeshRequest Request(int32_t p_iMaterial, uint32_t p_iFormat = 0x02)
    {
        SStreamMeshRequest xReq;
        xReq.m_pkSub = m_xSub.Sub();
        xReq.m_pkGeom = &m_xGeom;
        xReq.m_pkWorld = m_afWorld;
        xReq.m_iMaterial = p_iMaterial;
        xReq.m_iFormat = p_iFormat;
        xReq.m_pkObjectKey = this;
        return xReq;
    }
    meshfix::CSubMeshFixture m_xSub;
    SGeomBlock m_xGeom{};
    float m_afWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
};

class ObjRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_xSwitches = RenderSwitches();
        m_xRenderer.SetDevice(&m_xDevice);
        SetCurrentObjectName("hut");
    }
    void TearDown() override
    {
        RenderSwitches() = m_xSwitches;
        SetCurrentObjectName(nullptr);
        ObjPoses().clear();
    }

    CRenderSwitches m_xSwitches;
    CRecordingObjDevice m_xDevice;
    CGFXObjRenderer m_xRenderer;
};

}  // namespace

TEST_F(ObjRendererTest, StartUpReportsEveryMissingModuleInOrderAndGoesOn)
{
    vesktest::CEngineConfig xConfig("objr_start_");
    CModuleMgr xMgr;
    xMgr.AddModule(&m_xRenderer, true);
    m_xDevice.m_iBound = 0;
    g_vsObjrStartup.clear();
    auto pfOld = CModuleMgr::SetStartupErrorHook(&ObjrRecordStartup);
    CDefaultModuleParam xParam(&xMgr);
    m_xRenderer.OnInit(&xParam);
    CModuleMgr::SetStartupErrorHook(pfOld);
    const std::vector<std::string> vsExpected = {
        "Vesk::CGFXObjRenderer needs Vesk::CDirectGraphics", "Vesk::CGFXObjRenderer needs Vesk::CDisplayStateMgr",
        "Vesk::CGFXObjRenderer needs Vesk::CRenderMgr",      "Vesk::CGFXObjRenderer needs Vesk::CGFXObjMgr",
        "Vesk::CGFXObjRenderer needs Vesk::CMaterialMgr",    "Vesk::CGFXObjRenderer needs Vesk::CMaterialRenderer"};
    EXPECT_EQ(g_vsObjrStartup, vsExpected);
    EXPECT_EQ(m_xRenderer.GetState(), CModule::kiStarted);
    EXPECT_EQ(m_xRenderer.GetClipDistance(), 150.0f);
    CPropDB::CNode* pxNode = xConfig.UserNode("Vesk/Config/OcclusionRenderer/ClipDist");
    ASSERT_NE(pxNode, nullptr);
    EXPECT_EQ(std::stod(pxNode->Value().c_str()), 150.0);
    EXPECT_STREQ(m_xRenderer.GetName(), "GFXObjRenderer");
    EXPECT_STREQ(CGFXObjRenderer::ClassName(), "Vesk::CGFXObjRenderer");
    EXPECT_EQ(m_xRenderer.GetKind(), MK_Renderer);
}

TEST_F(ObjRendererTest, RegistryResetReachesALiveRendererOnlyAndOutlivesIt)
{
    vesktest::CEngineConfig xConfig("objr_life_");
    CModuleMgr xMgr;
    CGFXObjMgr xObjMgr;
    xMgr.AddModule(&xObjMgr, true);
    xObjMgr.OnInit(nullptr);
    xMgr.SetPassCount(1);
    CDefaultModuleParam xParam(&xMgr);
    {
        CGFXObjRenderer xRenderer;
        xRenderer.SetDevice(&m_xDevice);
        ASSERT_TRUE(xMgr.AddModuleToPass(0, &xRenderer, true));
        xRenderer.OnInit(&xParam);
        ASSERT_EQ(xRenderer.GetObjMgr(), &xObjMgr);
        const int32_t iBefore = m_xDevice.m_iClears;
        xObjMgr.Reset();
        EXPECT_EQ(m_xDevice.m_iClears, iBefore + 1);
    }
    // The renderer is gone; its hook stays registered and must not reach it.
    const int32_t iAfter = m_xDevice.m_iClears;
    xObjMgr.Reset();
    EXPECT_EQ(m_xDevice.m_iClears, iAfter);
}

TEST_F(ObjRendererTest, RenderModeSetsTheLodBitAndKeepsTheUpperMaskBits)
{
    for (int32_t iLevel = 0; iLevel < 5; ++iLevel) {
        m_xRenderer.SetRenderMode(iLevel);
        EXPECT_EQ(m_xRenderer.GetLodMask(), 1u << iLevel);
        EXPECT_EQ(m_xRenderer.GetPartyColorLevel(), -1);
    }
    m_xRenderer.SetRenderMode(9);
    EXPECT_EQ(m_xRenderer.GetLodMask(), 0x10u);
}

TEST_F(ObjRendererTest, DeferredRecordsReplayByMaterialLowBitsThenIdThenKey)
{
    struct SCase
    {
        uint32_t m_iMaterial;
        uint32_t m_iKeyHi;
        uint32_t m_iKeyLo;
    };
    const SCase axRecords[] = {
        {0x01000007u, 0, 0}, {0x00000005u, 0, 9}, {0x00000005u, 1, 0}, {0x00000005u, 0, 2}, {0x02000005u, 0, 0}};
    std::vector<SDeferredStream> vxRecords;
    for (const SCase& krCase : axRecords) {
        SDeferredStream& rxRec = vxRecords.emplace_back();
        rxRec.m_iMaterial = int32_t(krCase.m_iMaterial);
        rxRec.m_iKeyHi = krCase.m_iKeyHi;
        rxRec.m_iKeyLo = krCase.m_iKeyLo;
    }
    const std::vector<const SDeferredStream*> vpkSorted = SortDeferredStreams(vxRecords);
    const int32_t aiOrder[] = {3, 1, 2, 4, 0};
    ASSERT_EQ(vpkSorted.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(vpkSorted[i], &vxRecords[size_t(aiOrder[i])]) << i;
    }
}

TEST_F(ObjRendererTest, DeferredMeshesAreDrawnAtTheFlushInMaterialOrder)
{
    SObjrMesh xMesh;
    m_xRenderer.BeginDeferredStreams();
    m_xRenderer.StreamSubMesh(xMesh.Request(7), false);
    m_xRenderer.StreamSubMesh(xMesh.Request(5), false);
    EXPECT_EQ(m_xRenderer.NumDeferred(), 2);
    EXPECT_TRUE(m_xDevice.m_vxStreams.empty());
    m_xRenderer.FlushDeferredStreams();
    ASSERT_EQ(m_xDevice.m_vxStreams.size(), 2u);
    EXPECT_EQ(m_xDevice.m_vxStreams[0].m_iMaterial, 5);
    EXPECT_EQ(m_xDevice.m_vxStreams[1].m_iMaterial, 7);
    EXPECT_EQ(m_xRenderer.NumDeferred(), 0);
    EXPECT_FALSE(m_xRenderer.IsDeferring());
}

TEST_F(ObjRendererTest, SortedJobCallbackDrawsTheLastSlotAndRefusesBeyond)
{
    SObjrMesh xMesh;
    SSortedJob& rxJob = m_xRenderer.SortedJob(255);
    rxJob.m_pkGeom = &xMesh.m_xGeom;
    rxJob.m_pkSub = xMesh.m_xSub.Sub();
    rxJob.m_iMaterial = 12;
    rxJob.m_iFormat = 0x02;
    std::memcpy(rxJob.m_afMatrix, kafObjrIdentity, sizeof rxJob.m_afMatrix);
    CLogCapture xLog;
    CGFXObjRenderer::DoRenderSortedComp(&m_xRenderer, 255);
    ASSERT_EQ(m_xDevice.m_vxStreams.size(), 1u);
    EXPECT_EQ(m_xDevice.m_viMaterialsSet, std::vector<int32_t>{12});  // drawn at once
    EXPECT_STREQ(GetCurrentObjectName(), "(RenderJob)");
    CGFXObjRenderer::DoRenderSortedComp(&m_xRenderer, 256);
    EXPECT_EQ(m_xDevice.m_vxStreams.size(), 1u);
    EXPECT_TRUE(CLogCapture::Has("DoRenderSortedComp: internal error!"));
    // A job without geometry of its own or a component draws nothing.
    rxJob.m_pkGeom = nullptr;
    CGFXObjRenderer::DoRenderSortedComp(&m_xRenderer, 255);
    EXPECT_EQ(m_xDevice.m_vxStreams.size(), 1u);
}

TEST_F(ObjRendererTest, SingleMaterialDrawsWithThirtySixAndMinusOneLogsTheObject)
{
    SObjrMesh xMesh;
    CLogCapture xLog;
    m_xRenderer.StreamSubMesh(xMesh.Request(-1), false);
    EXPECT_TRUE(m_xDevice.m_vxStreams.empty());
    EXPECT_TRUE(CLogCapture::Has("CGFXObjRenderer::StreamSub_Mesh iMatID==-1"));
    RenderSwitches().m_bSingleMaterial = true;
    for (const int32_t iMaterial : {-1, 4}) {
        m_xRenderer.StreamSubMesh(xMesh.Request(iMaterial), false);
        ASSERT_FALSE(m_xDevice.m_vxStreams.empty());
        EXPECT_EQ(m_xDevice.m_vxStreams.back().m_iMaterial, 36);
    }
    EXPECT_EQ(m_xDevice.Written(), 6u);
}

TEST_F(ObjRendererTest, StaticInstanceKeepsItsBufferUnderSmallMovesAndRebuildsAfterStillFrames)
{
    SObjrMesh xMesh;
    SStreamMeshRequest xReq = xMesh.Request(4);
    xReq.m_bCacheable = true;
    xReq.m_pkValue = &xMesh;
    // Frames 0..6 unmoved: the buffer is made once the instance is stale.
    for (m_xDevice.m_iFrame = 0; m_xDevice.m_iFrame <= 6; ++m_xDevice.m_iFrame) {
        m_xRenderer.StreamSubMesh(xReq, false);
    }
    EXPECT_EQ(m_xDevice.m_iBuffersMade, 1);
    xMesh.m_afWorld[1] = 0.0005f;
    m_xRenderer.StreamSubMesh(xReq, false);
    EXPECT_EQ(m_xDevice.m_iReleases, 0);
    EXPECT_EQ(m_xDevice.m_iBuffersMade, 1);
    ++m_xDevice.m_iFrame;
    xMesh.m_afWorld[1] = 0.001f;
    m_xRenderer.StreamSubMesh(xReq, false);
    EXPECT_EQ(m_xDevice.m_iReleases, 1);
    const int32_t iMoved = m_xDevice.m_iFrame;
    for (++m_xDevice.m_iFrame; m_xDevice.m_iFrame <= iMoved + 5; ++m_xDevice.m_iFrame) {
        m_xRenderer.StreamSubMesh(xReq, false);
    }
    EXPECT_EQ(m_xDevice.m_iBuffersMade, 1);
    m_xRenderer.StreamSubMesh(xReq, false);
    EXPECT_EQ(m_xDevice.m_iBuffersMade, 2);
}

TEST_F(ObjRendererTest, TheSameObjectTwiceInAFrameSkipsTheSecondStaticDraw)
{
    SObjrMesh xMesh;
    SStreamMeshRequest xReq = xMesh.Request(4);
    xReq.m_bCacheable = true;
    xReq.m_pkValue = &xMesh;
    m_xRenderer.StreamSubMesh(xReq, false);
    const size_t iStreams = m_xDevice.m_vxStreams.size();
    m_xRenderer.StreamSubMesh(xReq, false);
    EXPECT_EQ(m_xDevice.m_vxStreams.size(), iStreams);
    EXPECT_EQ(m_xDevice.m_vxInstances.size(), 1u);
}

TEST_F(ObjRendererTest, SecondLayoutWithFixedNormalWritesAndFlushesNothing)
{
    SObjrMesh xMesh(16);
    SStreamMeshRequest xReq = xMesh.Request(4, 0x01);
    xReq.m_bFlushNow = true;
    m_xRenderer.StreamSubMesh(xReq, true);
    EXPECT_EQ(m_xDevice.m_vxStreams.size(), 1u);
    EXPECT_EQ(m_xDevice.Written(), 0u);
    EXPECT_TRUE(m_xDevice.m_viMaterialsSet.empty());
}

TEST_F(ObjRendererTest, StreamFormatFollowsTheMemberAndTangentUse)
{
    struct SCase
    {
        uint8_t m_iFormat;
        bool m_bSkin;
        bool m_bTangentsWanted;
        int32_t m_iStream;
    };
    // clang-format off
    const SCase axCases[] = {
        {0x01, false, true, 0},  {0x00, false, true, 0},  {0x02, false, true, 30}, {0x02, false, false, 0},
        {0x0A, false, true, 30}, {0x2A, false, true, 30}, {0x12, false, true, 30}, {0x22, false, true, 0},
        {0x0A, true, true, 0},   {0x12, true, true, 30},  {0x02, true, true, 30},  {0x00, true, true, 0},
    };
    // clang-format on
    for (const SCase& krCase : axCases) {
        const uint32_t iStride = krCase.m_bSkin ? 17 : 9;
        SObjrMesh xMesh(iStride, true);
        m_xDevice.m_iMaterialKey = krCase.m_bTangentsWanted ? 0x10 : 0;
        m_xDevice.m_bNormalMapping = true;
        m_xRenderer.StreamSubMesh(xMesh.Request(4, krCase.m_iFormat), krCase.m_bSkin);
        ASSERT_FALSE(m_xDevice.m_vxStreams.empty());
        EXPECT_EQ(m_xDevice.m_vxStreams.back().m_iFormat, krCase.m_iStream)
            << int(krCase.m_iFormat) << " skin " << krCase.m_bSkin;
    }
    // The shadow pass never uses tangents.
    SObjrMesh xMesh(9, true);
    m_xDevice.m_iMaterialKey = 0x10;
    m_xRenderer.m_bShadowPass = true;
    m_xRenderer.StreamSubMesh(xMesh.Request(4, 0x02), false);
    EXPECT_EQ(m_xDevice.m_vxStreams.back().m_iFormat, 0);
}

TEST_F(ObjRendererTest, SkinnedRequestWithoutSlotStreamsWhileDeferring)
{
    SObjrMesh xMesh(16, false, 0);
    std::vector<float> vfBones(kafObjrIdentity, kafObjrIdentity + 16);
    const float afPos[3] = {};
    SStreamSkinnedRequest xReq;
    xReq.m_iMaterial = 4;
    xReq.m_pkSub = xMesh.m_xSub.Sub();
    xReq.m_pkGeom = &xMesh.m_xGeom;
    xReq.m_pkMatrix = kafObjrIdentity;
    xReq.m_pkBones = vfBones.data();
    xReq.m_pkPosition = afPos;
    m_xRenderer.BeginDeferredStreams();
    m_xRenderer.StreamSkinned(xReq);
    EXPECT_EQ(m_xRenderer.NumDeferred(), 0);
    EXPECT_EQ(m_xDevice.m_vxStreams.size(), 1u);
    xReq.m_iSkeleton = m_xRenderer.SaveSkeleton(vfBones.data(), 1, false);
    m_xRenderer.StreamSkinned(xReq);
    EXPECT_EQ(m_xRenderer.NumDeferred(), 1);
    m_xRenderer.FlushDeferredStreams();
    EXPECT_EQ(m_xDevice.m_vxStreams.size(), 2u);
}

// ---- the per-object pass over loaded descriptions ----

namespace {

ObjBytes ObjrMaterials(const std::vector<std::string>& p_krvsNames)
{
    tltest::CObjPayloadBytes xOut;
    xOut.U32(uint32_t(p_krvsNames.size()));
    for (const std::string& krName : p_krvsNames) {
        xOut.U32(0).U32(0x0F).Str(krName);
    }
    return xOut.Bytes();
}

ObjBytes ObjrBox()
{
    tltest::CObjPayloadBytes xOut;
    xOut.F32(0).F32(0).F32(0).F32(2).F32(2).F32(2);
    return xOut.Bytes();
}

class ObjRenderPassTest : public ObjRendererTest
{
protected:
    // An object of p_iMeshes meshes (format 0x02, one sub-mesh each) with
    // one material per mesh.
    void Load(int32_t p_iMeshes, uint32_t p_iKind = 1)
    {
        std::vector<tltest::SObjChunk> vxChunks;
        std::vector<std::string> vsNames;
        for (int32_t i = 0; i < p_iMeshes; ++i) {
            vxChunks.push_back({"GOco", 6, tltest::ObjMeshPayload(0, 6, 0x02, {})});
            vsNames.push_back("m" + std::to_string(i) + ".dds");
        }
        vxChunks.push_back({"GOma", 2, ObjrMaterials(vsNames)});
        vxChunks.push_back({"GObb", 1, ObjrBox()});
        ASSERT_TRUE(m_xBench.LoadObject(tltest::ObjFileBytes(p_iKind, 0, "hut", vxChunks)));
    }
    SCompHead& Head(int32_t p_iComponent)
    {
        return *reinterpret_cast<SCompHead*>(m_xBench.Entry().Component(p_iComponent));
    }
    void Render(CGfxInstance* p_pxInstance = nullptr, float p_fDistance = 10.0f, bool p_bA = false, bool p_bB = false,
                bool p_bC = false)
    {
        m_xRenderer.RenderComponent(m_xBench.Entry(), m_pkAnim, m_iAnimTime, kafObjrIdentity, p_fDistance, p_pxInstance,
                                    1.0f, p_bA, p_bB, p_bC, nullptr, false, false, 0, 0);
    }

    objtest::CLoadBench m_xBench;
    const SObjAnimState* m_pkAnim = nullptr;
    int32_t m_iAnimTime = 0;
};

}  // namespace

TEST_F(ObjRenderPassTest, LodMaskNeedsTheLevelBitAndExclusionSkips)
{
    Load(3);
    Head(0).m_iFlags = 0x04;
    Head(1).m_iFlags = 0x03;
    Head(2).m_iFlags = 0x04 | 0x100;
    m_xRenderer.SetRenderMode(2);
    m_xRenderer.m_iExclusionMask = 0x100;
    Render();
    EXPECT_EQ(m_xDevice.m_vxStreams.size(), 1u);
}

TEST_F(ObjRenderPassTest, HiddenOffsetAndVisibilityBitsSkipExactlyTheirComponent)
{
    Load(3);
    for (int32_t i = 0; i < 3; ++i) {
        Head(i).m_iFlags = 0x01;
    }
    m_xRenderer.SetRenderMode(0);
    CGfxInstance xInstance;
    xInstance.m_pxOffsets.reset(new CGfxPointCache());
    xInstance.m_pxOffsets->m_vxPoints.resize(2, SGfxPoint{{0.0f, 0.0f, 0.0f}});
    xInstance.m_pxOffsets->m_vxPoints[1].m_afXYZ[2] = -3.4028235e38f;
    Render(&xInstance);
    EXPECT_EQ(m_xDevice.m_vxStreams.size(), 2u);
    xInstance.m_bHasPartBits = true;
    xInstance.m_vbParts = {false, true};
    m_xDevice.m_vxStreams.clear();
    Render(&xInstance);
    EXPECT_TRUE(m_xDevice.m_vxStreams.empty());  // 0 hidden, 1 offset away, 2 beyond the bits
}

TEST_F(ObjRenderPassTest, PartyColourLevelCountsThresholdsNotReached)
{
    Load(1);
    Head(0).m_iFlags = 0x01;
    struct SCase
    {
        float m_fDistance;
        int32_t m_iLevel;
    };
    const SCase axCases[] = {{0.0f, 0}, {14.99f, 0}, {15.0f, 1}, {44.0f, 2}, {59.9f, 3}, {60.0f, 4}, {900.0f, 4}};
    for (const SCase& krCase : axCases) {
        m_xRenderer.SetRenderMode(0);
        Render(nullptr, krCase.m_fDistance);
        EXPECT_EQ(m_xRenderer.GetPartyColorLevel(), krCase.m_iLevel) << krCase.m_fDistance;
    }
    // The id carries ((index | level x 8) x 2) in its top byte.
    m_xRenderer.m_iPartyColor = 3;
    m_xRenderer.SetRenderMode(0);
    Render(nullptr, 20.0f);
    EXPECT_EQ(uint32_t(m_xDevice.m_vxStreams.back().m_iMaterial) >> 24, (3u | 8u) * 2u);
}

TEST_F(ObjRenderPassTest, BeyondTheClipDistanceALoneFlagBIsCleared)
{
    Load(1);
    Head(0).m_iFlags = 0x01;
    m_xRenderer.SetRenderMode(0);
    struct SCase
    {
        float m_fDistance;
        bool m_bA, m_bB, m_bC;
        uint32_t m_iBits;
    };
    const SCase axCases[] = {{200.0f, false, true, false, 0},
                             {200.0f, false, true, true, 6},
                             {200.0f, true, true, false, 3},
                             {100.0f, false, true, false, 2}};
    for (const SCase& krCase : axCases) {
        Render(nullptr, krCase.m_fDistance, krCase.m_bA, krCase.m_bB, krCase.m_bC);
        EXPECT_EQ(m_xDevice.m_vxStreams.back().m_iKeyLo >> 20, krCase.m_iBits) << krCase.m_fDistance;
    }
}

TEST_F(ObjRenderPassTest, TranslucentSortedMeshesGoToTheListAndOverflowDrawsAtOnce)
{
    Load(1);
    Head(0).m_iFlags = 0x01;
    reinterpret_cast<SMeshRec*>(m_xBench.Entry().Component(0))->m_iFormat = 0x02 | 0x04;
    m_xDevice.m_xTranslucent = {10};
    m_xRenderer.SetRenderMode(0);
    m_xRenderer.OnPostInit(nullptr);
    RenderSwitches().m_bRenderMeshAlpha = false;
    Render();
    EXPECT_TRUE(m_xDevice.m_vxStreams.empty());
    EXPECT_EQ(m_xDevice.m_xSorted.GetCount(), 0);
    RenderSwitches().m_bRenderMeshAlpha = true;
    // The mesh sits at (1, 2, 3); the eye moves away, so each draw is farther.
    for (int32_t i = 0; i < 256; ++i) {
        m_xDevice.m_afEye[0] = -float(i);
        Render();
    }
    EXPECT_EQ(m_xDevice.m_xSorted.GetCount(), 256);
    EXPECT_TRUE(m_xDevice.m_vxStreams.empty());
    m_xDevice.m_afEye[0] = -1000.0f;
    Render();
    EXPECT_EQ(m_xDevice.m_vxStreams.size(), 1u);
    m_xDevice.m_afEye[0] = 1.0f;
    Render();
    EXPECT_EQ(m_xDevice.m_vxStreams.size(), 1u);
    EXPECT_EQ(m_xDevice.m_xSorted.GetPair(0).m_fDepth, 13.0f);
}

TEST_F(ObjRenderPassTest, SkinnedMeshNamingASpeedLineLogs)
{
    std::vector<tltest::SObjChunk> vxChunks = {{"GOco", 1, tltest::ObjSkeletonPayload(1, 1)},
                                               {"GOco", 5, tltest::ObjMeshPayload(0x80000000u, 5, 0x08, {})},
                                               {"GOco", 6, tltest::ObjSmallPayload(0xE, 6)},
                                               {"GOma", 2, ObjrMaterials({"a.dds"})},
                                               {"GObb", 1, ObjrBox()}};
    ASSERT_TRUE(m_xBench.LoadObject(tltest::ObjFileBytes(1, 0, "rider", vxChunks)));
    auto* pxSkinned = reinterpret_cast<SMeshSkinnedRec*>(m_xBench.Entry().Component(1));
    pxSkinned->m_iSkeleton = 2;
    for (int32_t i = 0; i < 3; ++i) {
        Head(i).m_iFlags = 0x01;
    }
    m_xRenderer.SetRenderMode(0);
    CLogCapture xLog;
    Render();
    EXPECT_TRUE(CLogCapture::Has("internal, unsupported skeletton format!"));
    EXPECT_TRUE(m_xDevice.m_vxStreams.empty());
}

TEST_F(ObjRenderPassTest, AnimationLayersNeedActiveWeightAndStopAtEight)
{
    std::vector<const uint8_t*> vpkTracks = {nullptr, reinterpret_cast<const uint8_t*>(this)};
    auto xRunning = [&](float p_fWeight, uint32_t p_iFlags, uint32_t p_iKey) {
        CGFXAnimList::SRunning xRun;
        xRun.m_vpkTracks = vpkTracks;
        xRun.m_iPeriod = 4;
        xRun.m_aiWords[0] = p_iKey;
        xRun.m_aiWords[1] = p_iFlags;
        std::memcpy(&xRun.m_aiWords[2], &p_fWeight, sizeof p_fWeight);
        return xRun;
    };
    std::vector<CGFXAnimList::SRunning> vxRuns = {xRunning(0.009f, 1, 0), xRunning(0.5f, 0, 0), xRunning(0.5f, 1, 4)};
    for (int32_t i = 0; i < 9; ++i) {
        vxRuns.push_back(xRunning(0.01f, 1, uint32_t(i % 4)));
    }
    const std::vector<SObjAnimLayer> vxLayers = CollectAnimLayers(vxRuns, 1);
    ASSERT_EQ(vxLayers.size(), 8u);
    EXPECT_EQ(vxLayers[0].m_fWeight, 0.01f);
    EXPECT_EQ(vxLayers[7].m_iKey, 3);
    EXPECT_TRUE(CollectAnimLayers(vxRuns, 0).empty());
    EXPECT_TRUE(CollectAnimLayers(vxRuns, 2).empty());
}

TEST_F(ObjRenderPassTest, KeysAndTheSkeletonMaskFollowTheComponentIndexPastThirtyTwo)
{
    // Skeletons at 3 and 35 of 40 components; only 35 is animated.
    std::vector<tltest::SObjChunk> vxChunks;
    for (int32_t i = 0; i < 40; ++i) {
        vxChunks.push_back(i == 3 || i == 35 ? tltest::SObjChunk{"GOco", 1, tltest::ObjSkeletonPayload(1, 1)}
                                             : tltest::SObjChunk{"GOco", 6, tltest::ObjMeshPayload(0, 6, 0x02, {})});
    }
    vxChunks.push_back({"GOma", 2, ObjrMaterials({"m.dds"})});
    vxChunks.push_back({"GObb", 1, ObjrBox()});
    ASSERT_TRUE(m_xBench.LoadObject(tltest::ObjFileBytes(1, 0, "hut", vxChunks)));
    ASSERT_EQ(m_xBench.Entry().NumComponents(), 40);
    const int32_t iSlot = reinterpret_cast<const SSkeletonRec*>(m_xBench.Entry().Component(35))->m_iSlot;
    const CGFXAnimBinding* pkBinding =
        objtest::AnimBinding(m_xBench.Arena(), 35, objtest::TurningAnim(m_xBench.Arena(), 5), 5);
    ASSERT_NE(pkBinding, nullptr);
    SObjAnimState xState;
    xState.m_pkBinding = pkBinding;
    CObjRenderPass xPass(m_xRenderer, m_xBench.Entry());
    std::memcpy(xPass.m_afWorld, kafObjrIdentity, sizeof xPass.m_afWorld);
    xPass.m_fViewDistance = 10.0f;
    xPass.m_pkAnim = &xState;
    // The bones of key counters 7, 2, -3 and 3 over 5 keys.
    std::vector<std::vector<float>> vvfBones;
    for (const int32_t iTime : {7, 2, -3, 3}) {
        xPass.m_iAnimTime = iTime;
        xPass.Run();
        ASSERT_EQ(xPass.Evaluated().size(), 40u);
        EXPECT_TRUE(xPass.Evaluated()[35]) << iTime;
        // A 32-bit mask would have set bit 3 for component 35; 3 has no
        // animation and stays unevaluated.
        EXPECT_FALSE(xPass.Evaluated()[3]) << iTime;
        ASSERT_LT(size_t(iSlot), ObjPoses().size());
        vvfBones.push_back(ObjPoses()[size_t(iSlot)].m_vfBones);
        ASSERT_FALSE(vvfBones.back().empty());
    }
    EXPECT_EQ(vvfBones[0], vvfBones[1]);
    EXPECT_EQ(vvfBones[2], vvfBones[1]);
    EXPECT_NE(vvfBones[3], vvfBones[1]);
}

// Skinned on the device, a mesh is drawn with a palette the display-state
// manager fetches from the skeleton buffer: a draw at once saves the pose
// as a deferred one does; a dynamic request without a slot is skinned here.
TEST_F(ObjRenderPassTest, DeviceSkinnedMeshesAlwaysQueueWithASavedSkeleton)
{
    std::vector<tltest::SObjChunk> vxChunks = {{"GOco", 1, tltest::ObjSkeletonPayload(1, 1)},
                                               {"GOco", 5, tltest::ObjMeshPayload(0x80000000u, 5, 0x08, {})},
                                               {"GOma", 2, ObjrMaterials({"a.dds"})},
                                               {"GObb", 1, ObjrBox()}};
    ASSERT_TRUE(m_xBench.LoadObject(tltest::ObjFileBytes(1, 0, "arm", vxChunks)));
    reinterpret_cast<SMeshSkinnedRec*>(m_xBench.Entry().Component(1))->m_iSkeleton = 0;
    for (int32_t i = 0; i < 2; ++i) {
        Head(i).m_iFlags = 0x01;
    }
    const CGFXAnimBinding* pkBinding =
        objtest::AnimBinding(m_xBench.Arena(), 0, objtest::TurningAnim(m_xBench.Arena(), 5), 5);
    ASSERT_NE(pkBinding, nullptr);
    SObjAnimState xState;
    xState.m_pkBinding = pkBinding;
    m_pkAnim = &xState;
    m_iAnimTime = 2;
    m_xDevice.m_bShader = true;
    m_xRenderer.SetRenderMode(0);
    for (const bool bDefer : {false, true}) {
        m_xDevice.m_viQueuedSkeletons.clear();
        if (bDefer) {
            m_xRenderer.BeginDeferredStreams();
        }
        Render();
        if (bDefer) {
            EXPECT_EQ(m_xRenderer.NumDeferred(), 1);
            m_xRenderer.FlushDeferredStreams();
        }
        ASSERT_EQ(m_xDevice.m_viQueuedSkeletons.size(), 1u) << bDefer;
        int32_t iBones = 0;
        const float* pkPalette = nullptr;
        m_xRenderer.GetSkeleton(m_xDevice.m_viQueuedSkeletons[0], iBones, pkPalette);
        EXPECT_EQ(iBones, 1) << bDefer;
        // Bone 0 turned by 40 degrees: the palette's first row starts with
        // the cosine.
        ASSERT_NE(pkPalette, nullptr);
        EXPECT_NEAR(pkPalette[0], std::cos(40.0f * 3.14159265f / 180.0f), 1e-5f) << bDefer;
    }
    // Only the first frame made the instance's buffer and wrote vertices.
    EXPECT_EQ(m_xDevice.m_iBuffersMade, 1);
    SObjrMesh xMesh(16, false, 0);
    const float afPos[3] = {};
    SStreamSkinnedRequest xReq;
    xReq.m_iMaterial = 4;
    xReq.m_pkSub = xMesh.m_xSub.Sub();
    xReq.m_pkGeom = &xMesh.m_xGeom;
    xReq.m_pkMatrix = kafObjrIdentity;
    xReq.m_pkBones = kafObjrIdentity;
    xReq.m_pkPosition = afPos;
    xReq.m_bDynamic = true;
    m_xDevice.m_viQueuedSkeletons.clear();
    m_xDevice.m_vxStreams.clear();
    m_xRenderer.StreamSkinned(xReq);
    EXPECT_TRUE(m_xDevice.m_viQueuedSkeletons.empty());
    ASSERT_EQ(m_xDevice.m_vxStreams.size(), 1u);
    EXPECT_EQ(m_xDevice.m_vxStreams[0].m_iKeyLo & 0x10000u, 0u);
    EXPECT_EQ(m_xDevice.Written(), 3u);
}

TEST_F(ObjRendererTest, SavedSkeletonOfOneBoneServesRecordsNamingHigherBones)
{
    // Every index byte 200: the saved palette must still hold that bone.
    SObjrMesh xMesh(16, false, 200);
    const float afPos[3] = {};
    SStreamSkinnedRequest xReq;
    xReq.m_iMaterial = 4;
    xReq.m_pkSub = xMesh.m_xSub.Sub();
    xReq.m_pkGeom = &xMesh.m_xGeom;
    xReq.m_pkMatrix = kafObjrIdentity;
    xReq.m_pkPosition = afPos;
    xReq.m_iSkeleton = m_xRenderer.SaveSkeleton(kafObjrIdentity, 1, false);
    m_xRenderer.StreamSkinned(xReq);
    EXPECT_EQ(m_xDevice.Written(), 3u);
}

TEST_F(ObjRendererTest, ForestModelsAreRegistryDescriptionsDrawnUncachedUnderThePassWords)
{
    tltest::CTempDir xDir("tl_objrforest");
    tltest::ObjBytes viMesh = tltest::ObjMeshPayload(0, 6, 0x02, {});
    const uint32_t iFlags = 0x1Fu;
    std::memcpy(viMesh.data() + 4, &iFlags, 4);
    const ObjBytes viFile = tltest::ObjFileBytes(
        1, 0, "fir", {{"GOco", 6, viMesh}, {"GOma", 2, ObjrMaterials({"fir.dds"})}, {"GObb", 1, ObjrBox()}});
    std::ofstream(xDir.Path() / "fir.god", std::ios::binary)
        .write(reinterpret_cast<const char*>(viFile.data()), static_cast<std::streamsize>(viFile.size()));
    CGFXObjMgr xObjs;
    xObjs.OnInit(nullptr);
    xObjs.SetBasePath(xDir.Path().generic_string().c_str());
    ASSERT_EQ(xObjs.LoadObject("fir", "fir.god"), 0);
    m_xRenderer.SetObjMgr(&xObjs);
    IForestModels* pxModels = dynamic_cast<IForestModels*>(static_cast<CGFXObjRendererBase*>(&m_xRenderer));
    ASSERT_NE(pxModels, nullptr);
    COBox xBox;
    EXPECT_FALSE(pxModels->GetModelBox(1, xBox));
    ASSERT_TRUE(pxModels->GetModelBox(0, xBox));
    EXPECT_FLOAT_EQ(xBox.m_avEdge[2].z, 2.0f);
    Mat4 xAt;
    xAt.SetIdentity();
    SForestGfxRecord xRecord;
    pxModels->SetRenderMode(0);
    pxModels->SetPassWords(IForestModels::kiShadowCasterPass);
    // Two trees of one model in a frame are both drawn.
    for (int32_t i = 0; i < 2; ++i) {
        pxModels->DrawModel(0, xAt, xRecord, 1.0f, 9, 20.0f);
    }
    EXPECT_TRUE(xRecord.m_bHasModel);
    ASSERT_EQ(m_xDevice.m_vxStreams.size(), 2u);
    EXPECT_EQ(m_xDevice.m_vxStreams[1].m_iKeyLo, IForestModels::kiShadowCasterPass);
    EXPECT_EQ(m_xDevice.m_vxStreams[1].m_iKeyHi, 9u);
    EXPECT_TRUE(m_xDevice.m_vxInstances.empty());
    pxModels->DrawModel(5, xAt, xRecord, 1.0f, 9, 20.0f);
    EXPECT_FALSE(xRecord.m_bHasModel);
    EXPECT_EQ(m_xDevice.m_vxStreams.size(), 2u);
}

TEST_F(ObjRenderPassTest, EachComponentDrawsInItsSectionAndTheObjectCountsForItsLevel)
{
    std::vector<tltest::SObjChunk> vxChunks = {
        {"GOco", 1, tltest::ObjSkeletonPayload(1, 1)}, {"GOco", 6, tltest::ObjMeshPayload(0, 6, 0x02, {})},
        {"GOco", 1, tltest::ObjSmallPayload(0xD, 1)},  {"GOco", 1, tltest::ObjSmallPayload(0x8000000Bu, 1)},
        {"GOma", 2, ObjrMaterials({"a.dds"})},         {"GObb", 1, ObjrBox()}};
    ASSERT_TRUE(m_xBench.LoadObject(tltest::ObjFileBytes(1, 0, "tower", vxChunks)));
    for (int32_t i = 0; i < m_xBench.Entry().NumComponents(); ++i) {
        Head(i).m_iFlags = 0x08;
    }
    m_xRenderer.SetRenderMode(3);
    Render();
    // The plain shading volume has no section (and is not drawn).
    const std::vector<std::string> vsSections = {"GfxObjRenderer.Skeleton",    "end", "GfxObjRenderer.Mesh", "end",
                                                 "GfxObjRenderer.LinkSkinned", "end"};
    EXPECT_EQ(m_xDevice.m_vsSections, vsSections);
    EXPECT_EQ(m_xDevice.m_viCounted, std::vector<int32_t>{3});
    EXPECT_STREQ(ObjSectionOf(ObjType::kMesh, true), "GfxObjRenderer.MeshAnim");
    EXPECT_STREQ(ObjSectionOf(ObjType::kMeshBoneAttached, false), "GfxObjRenderer.MeshSkinned");
    EXPECT_EQ(ObjSectionOf(ObjType::kShadingVolumeSkinned, false), nullptr);
}

namespace {

ObjBytes ObjrMarker(uint32_t p_iType, float p_fX, float p_fY, float p_fZ, float p_fA, float p_fB)
{
    return tltest::CObjPayloadBytes()
        .Head(12, 0x41)
        .U32(p_iType)
        .F32(p_fX)
        .F32(p_fY)
        .F32(p_fZ)
        .F32(p_fA)
        .F32(p_fB)
        .F32(0)
        .Bytes();
}

}  // namespace

TEST_F(ObjRenderPassTest, HelperVolumesDrawMarkersAndTheBoxUnderTheWorldMatrix)
{
    std::vector<tltest::SObjChunk> vxChunks = {{"GOco", 6, tltest::ObjMeshPayload(0, 6, 0x02, {})},
                                               {"GOco", 6, ObjrMarker(0, 1.0f, 2.0f, 3.0f, 4.0f, 0.0f)},
                                               {"GOco", 6, ObjrMarker(1, 0.0f, 0.0f, 0.0f, 2.0f, 3.0f)},
                                               {"GOco", 6, ObjrMarker(7, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f)},
                                               {"GOma", 2, ObjrMaterials({"a.dds"})},
                                               {"GObb", 1, ObjrBox()}};
    ASSERT_TRUE(m_xBench.LoadObject(tltest::ObjFileBytes(1, 0, "post", vxChunks)));
    Head(0).m_iFlags = 0x01;
    m_xRenderer.SetRenderMode(0);
    const float afWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    CGfxInstance xInstance;
    const auto xDraw = [&](bool p_bShow, bool p_bDrawer, CGfxInstance* p_pxInstance) {
        CGFXObjRenderer::ShowHelperVolumes() = p_bShow;
        m_xDevice.m_bDebugDraw = p_bDrawer;
        m_xDevice.m_xDebugDraw.m_vsDrawn.clear();
        m_xRenderer.RenderComponent(m_xBench.Entry(), nullptr, 0, afWorld, 10.0f, p_pxInstance, 1.0f, false, false,
                                    false, nullptr, false, false, 0, 0);
        CGFXObjRenderer::ShowHelperVolumes() = false;
        return m_xDevice.m_xDebugDraw.m_vsDrawn;
    };
    EXPECT_TRUE(xDraw(false, true, nullptr).empty());
    EXPECT_TRUE(xDraw(true, false, nullptr).empty());
    const std::vector<std::string> vsDrawn = {
        "circle 11 22 33 4 FF009600",          "line 10 20 31.5 12 20 31.5 FF009600",
        "line 12 20 31.5 12 23 31.5 FF009600", "line 12 23 31.5 10 23 31.5 FF009600",
        "line 10 23 31.5 10 20 31.5 FF009600", "obox 10 20 30 2 0 0 0 2 0 0 0 2 FFFFFFFF FFFF0000 FF00FF00 FF0000FF",
    };
    EXPECT_EQ(xDraw(true, true, nullptr), vsDrawn);
    // Valid bounds of the instance replace the description's box.
    xInstance.m_xBounds.m_iFlags = SGfxBounds::kiValid;
    const float afMin[3] = {-1.0f, 0.0f, 0.5f}, afMax[3] = {1.0f, 4.0f, 1.5f};
    std::memcpy(xInstance.m_xBounds.m_afMin, afMin, sizeof afMin);
    std::memcpy(xInstance.m_xBounds.m_afMax, afMax, sizeof afMax);
    EXPECT_EQ(xDraw(true, true, &xInstance).back(),
              "obox 9 20 30.5 2 0 0 0 4 0 0 0 1 FFFFFFFF FFFF0000 FF00FF00 FF0000FF");
}

TEST(ObjBlendTest, PointsBlendByTheBoneWordsOfEachSkinnedKind)
{
    SObjPose xPose;
    const float afBones[32] = {1, 0,  0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1,
                               0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 1};
    xPose.m_vfBones.assign(afBones, afBones + 32);
    xPose.m_iBones = 2;
    // Reference 0, bones 1 then 0 (255 ends), weights 128 and 127.
    const uint32_t aiWords[3] = {0u, 0xFFFF0001u, 0x00007F80u};
    const float afIn[3] = {1.0f, 0.0f, 0.0f};
    float afWant[3];
    BlendPoint(aiWords[1], aiWords[2], xPose, afIn, afWant);
    EXPECT_NEAR(afWant[0], 127.0f / 255 * 2, 1e-5);
    EXPECT_NEAR(afWant[1], 128.0f / 255 * 1, 1e-5);
    struct SCase
    {
        uint32_t m_iType;
        size_t m_iAt;
        size_t m_iSize;
    };
    const SCase axCases[] = {
        {ObjType::kParticleSourceSkinned, offsetof(SParticleSkinnedRec, m_aiBones), sizeof(SParticleSkinnedRec)},
        {ObjType::kPhysCollSkinned, offsetof(SPhysCollSkinnedRec, m_aiBones), sizeof(SPhysCollSkinnedRec)},
        {ObjType::kShadingVolumeSkinned, offsetof(SShadingVolumeSkinnedRec, m_aiBones),
         sizeof(SShadingVolumeSkinnedRec)},
        {ObjType::kLinkSkinned, offsetof(SLinkSkinnedRec, m_aiBones), sizeof(SLinkSkinnedRec)},
        {ObjType::kSpeedLineSkinned, offsetof(SSpeedLineSkinnedRec, m_aiBones), sizeof(SSpeedLineSkinnedRec)},
    };
    for (const SCase& krCase : axCases) {
        std::vector<uint8_t> viRecord(krCase.m_iSize, 0xEE);
        std::memcpy(viRecord.data(), &krCase.m_iType, 4);
        std::memcpy(viRecord.data() + krCase.m_iAt, aiWords, sizeof aiWords);
        float afOut[3] = {};
        ASSERT_TRUE(BlendPointByBones(viRecord.data(), xPose, afIn, afOut)) << std::hex << krCase.m_iType;
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(afOut[i], afWant[i]) << std::hex << krCase.m_iType;
        }
    }
    // A link without bones, and a bone-attached mesh (its words are the
    // frame's): neither blends, and the output stays as it was.
    for (uint32_t iType : {ObjType::kLink, ObjType::kMeshBoneAttached}) {
        std::vector<uint8_t> viRecord(sizeof(SMeshBoneRec), 0);
        std::memcpy(viRecord.data(), &iType, 4);
        float afOut[3] = {7.0f, 7.0f, 7.0f};
        EXPECT_FALSE(BlendPointByBones(viRecord.data(), xPose, afIn, afOut));
        EXPECT_EQ(afOut[0], 7.0f);
    }
}

// The replay order is one stable order whichever way it is computed: plain
// ids (sorted by digits) and ids with a wrapped upper half (merged) alike
// agree with a stable sort under the record comparison.
TEST(ObjDeferredSortTest, ReplayOrderIsTheStableOrderOfTheRecordComparison)
{
    uint32_t iState = 12345;
    const auto xNext = [&] {
        iState = iState * 1664525u + 1013904223u;
        return iState >> 8;
    };
    for (const uint32_t iUpperMask : {0x7FFF0000u, 0x00160000u, 0xFFFF0000u}) {
        std::vector<SDeferredStream> vxRecords(2000);
        for (SDeferredStream& rxRec : vxRecords) {
            rxRec.m_iMaterial = int32_t((xNext() % 40u) | (xNext() << 16 & iUpperMask));
            rxRec.m_iKeyHi = xNext() % 3u;
            rxRec.m_iKeyLo = xNext() % 5u == 0 ? 7u : xNext();
        }
        std::vector<const SDeferredStream*> vpkWant;
        for (const SDeferredStream& krRec : vxRecords) {
            vpkWant.push_back(&krRec);
        }
        std::stable_sort(vpkWant.begin(), vpkWant.end(),
                         [](const SDeferredStream* p_pkA, const SDeferredStream* p_pkB) {
                             return CompareDeferredStreams(*p_pkA, *p_pkB);
                         });
        if (iUpperMask == 0xFFFF0000u) {
            // Wrapped upper halves make the comparison cyclic: only the merge
            // sort's own result is defined, checked for being a permutation.
            std::vector<const SDeferredStream*> vpkGot = SortDeferredStreams(vxRecords);
            std::sort(vpkGot.begin(), vpkGot.end());
            std::sort(vpkWant.begin(), vpkWant.end());
            EXPECT_EQ(vpkGot, vpkWant);
            continue;
        }
        EXPECT_EQ(SortDeferredStreams(vxRecords), vpkWant) << std::hex << iUpperMask;
        // The renderer's order keeps its storage: a smaller later pass sees
        // nothing of the larger one before it.
        CDeferredOrder xOrder;
        xOrder.Sort(vxRecords);
        const std::vector<SDeferredStream> vxFew(vxRecords.begin(), vxRecords.begin() + 37);
        EXPECT_EQ(xOrder.Sort(vxFew), SortDeferredStreams(vxFew));
        EXPECT_TRUE(xOrder.Sort({}).empty());
    }
    EXPECT_TRUE(SortDeferredStreams({}).empty());
}

namespace {

// A mesh animation in the bench's arena: F identity matrices, the given
// frame list (none when empty) and g blocks that share the sub-meshes of
// the mesh at component 0, with the given material list.
struct SObjrVariants
{
    SMeshAnimRec* m_pxAnim = nullptr;
    SMaterialList* m_pxList = nullptr;
};

SObjrVariants ObjrMeshAnim(objtest::CLoadBench& p_rxBench, int32_t p_iFrames, const std::vector<uint16_t>& p_krviFrames,
                           int32_t p_iBlocks, uint32_t p_iFlags)
{
    CObjArena& rxArena = p_rxBench.Arena();
    SObjrVariants xOut;
    xOut.m_pxAnim = reinterpret_cast<SMeshAnimRec*>(rxArena.Alloc(sizeof(SMeshAnimRec)));
    std::memset(static_cast<void*>(xOut.m_pxAnim), 0, sizeof(SMeshAnimRec));
    SMeshAnimRec& rxAnim = *xOut.m_pxAnim;
    rxAnim.m_xHead.m_iType = ObjType::kMeshAnim;
    rxAnim.m_iAnimFlags = p_iFlags;
    rxAnim.m_iGeomCount = uint32_t(p_iBlocks);
    rxAnim.m_xFrames.SetEmpty();
    rxAnim.m_xKeys.SetEmpty();
    rxAnim.m_xKeyIndex.SetEmpty();
    rxAnim.m_xGeoms.SetEmpty();
    rxAnim.m_xMaterials.SetNone();
    EXPECT_TRUE(rxArena.AllocArray(rxAnim.m_xMatrices, p_iFrames, int32_t(sizeof(SPMat4))));
    for (int32_t i = 0; i < p_iFrames; ++i) {
        std::memcpy(rxAnim.m_xMatrices.Item(i, int32_t(sizeof(SPMat4))), kafObjrIdentity, sizeof(SPMat4));
    }
    if (!p_krviFrames.empty()) {
        EXPECT_TRUE(rxArena.AllocArray(rxAnim.m_xFrames, int32_t(p_krviFrames.size()), 2));
        std::memcpy(rxAnim.m_xFrames.Item(0, 2), p_krviFrames.data(), 2 * p_krviFrames.size());
    }
    const auto& krMesh = *reinterpret_cast<const SMeshRec*>(p_rxBench.Entry().Component(0));
    const SGeomBlock* pkOwn = krMesh.m_xGeom.As<SGeomBlock>();
    if (p_iBlocks > 0) {
        EXPECT_TRUE(rxArena.AllocArray(rxAnim.m_xGeoms, p_iBlocks, int32_t(sizeof(SGeomBlock))));
    }
    for (int32_t i = 0; i < p_iBlocks; ++i) {
        SGeomBlock* pxBlock = rxAnim.m_xGeoms.At<SGeomBlock>(i);
        pxBlock->m_iSubCount = pkOwn->m_iSubCount;
        pxBlock->m_xSubs.m_iCount = pkOwn->m_xSubs.m_iCount;
        pxBlock->m_xSubs.m_xFirst.Set(pkOwn->m_xSubs.m_xFirst.Get());
        pxBlock->m_xMaterialSlots.m_iCount = pkOwn->m_xMaterialSlots.m_iCount;
        pxBlock->m_xMaterialSlots.m_xFirst.Set(pkOwn->m_xMaterialSlots.m_xFirst.Get());
    }
    xOut.m_pxList = reinterpret_cast<SMaterialList*>(rxArena.Alloc(sizeof(SMaterialList)));
    std::memcpy(static_cast<void*>(xOut.m_pxList), p_rxBench.Entry().m_xMaterials.As<SMaterialList>(),
                sizeof(SMaterialList));
    const SMaterialList* pkObjectList = p_rxBench.Entry().m_xMaterials.As<SMaterialList>();
    xOut.m_pxList->m_xBank.Set(pkObjectList->m_xBank.Get());
    xOut.m_pxList->m_xDefTable.Set(pkObjectList->m_xDefTable.Get());
    xOut.m_pxList->m_xIndices.m_xFirst.Set(pkObjectList->m_xIndices.m_xFirst.Get());
    return xOut;
}

}  // namespace

// An animation with blocks names per key the block to draw, through its
// frame list where that reaches the key; a block it lacks leaves the
// component's own block, format and list. With a block, the format's bits
// 3-5 and the material list are the animation's.
TEST_F(ObjRenderPassTest, MeshAnimationVariantsFollowTheKeyAndFallBackSafely)
{
    Load(1);
    const auto& krMesh = *reinterpret_cast<const SMeshRec*>(m_xBench.Entry().Component(0));
    const SGeomBlock* pkOwn = krMesh.m_xGeom.As<SGeomBlock>();
    const auto* pkObjectList = m_xBench.Entry().m_xMaterials.As<SMaterialList>();
    struct SCase
    {
        const char* m_pkName;
        std::vector<uint16_t> m_viFrames;
        int32_t m_iBlocks;
        int32_t m_iKey;
        int32_t m_iBlock;  // -1: the component's own
    };
    const SCase axCases[] = {{"no variants", {}, 0, 1, -1},
                             {"frame list maps key 0", {2, 0}, 3, 0, 2},
                             {"frame list maps key 1", {2, 0}, 3, 1, 0},
                             {"key past the frame list", {2, 0}, 3, 2, 2},
                             {"frame names a block past g", {5}, 3, 0, -1},
                             {"no frame list (0xFFFF)", {}, 3, 1, 1},
                             {"key past g", {}, 2, 3, -1}};
    for (const SCase& krCase : axCases) {
        const SObjrVariants xAnim = ObjrMeshAnim(m_xBench, 4, krCase.m_viFrames, krCase.m_iBlocks, 0x28);
        xAnim.m_pxAnim->m_xMaterials.Set(xAnim.m_pxList);
        const SMeshVariant xDraw = MeshVariantOf(krMesh, *xAnim.m_pxAnim, krCase.m_iKey, pkObjectList);
        const bool bOwn = krCase.m_iBlock < 0;
        EXPECT_EQ(xDraw.m_pkGeom, bOwn ? pkOwn : xAnim.m_pxAnim->m_xGeoms.At<SGeomBlock>(krCase.m_iBlock))
            << krCase.m_pkName;
        EXPECT_EQ(xDraw.m_iFormat, bOwn ? krMesh.m_iFormat : (krMesh.m_iFormat & ~0x38u) | 0x28u) << krCase.m_pkName;
        EXPECT_EQ(xDraw.m_pkMaterials, bOwn ? pkObjectList : xAnim.m_pxList) << krCase.m_pkName;
        EXPECT_EQ(xDraw.m_bBadIndex, bOwn && krCase.m_iBlocks > 0) << krCase.m_pkName;
    }
    // A count of blocks without the array, and a negative key, draw the own block.
    SObjrVariants xEmpty = ObjrMeshAnim(m_xBench, 4, {}, 0, 0);
    xEmpty.m_pxAnim->m_iGeomCount = 3;
    EXPECT_EQ(MeshVariantOf(krMesh, *xEmpty.m_pxAnim, 0, pkObjectList).m_pkGeom, pkOwn);
    const SObjrVariants xTwo = ObjrMeshAnim(m_xBench, 4, {}, 2, 0);
    EXPECT_TRUE(MeshVariantOf(krMesh, *xTwo.m_pxAnim, -1, pkObjectList).m_bBadIndex);
    // The animation's list: absent or not ready gives none.
    EXPECT_EQ(MeshVariantOf(krMesh, *xTwo.m_pxAnim, 0, pkObjectList).m_pkMaterials, nullptr);
    xTwo.m_pxAnim->m_xMaterials.Set(xTwo.m_pxList);
    xTwo.m_pxList->m_iOk = 0;
    EXPECT_EQ(MeshVariantOf(krMesh, *xTwo.m_pxAnim, 0, pkObjectList).m_pkMaterials, nullptr);
}

// Drawn, a variant resolves its materials through the animation's list
// (-1 without one); a missing variant draws the own block with the
// object's materials and is reported once for the component.
TEST_F(ObjRenderPassTest, AnimatedMeshDrawsItsVariantWithTheAnimationsMaterials)
{
    Load(1);
    Head(0).m_iFlags = 0x01;
    SObjrVariants xAnim = ObjrMeshAnim(m_xBench, 4, {1, 7}, 2, 0);
    const CGFXAnimBinding* pkBinding =
        objtest::AnimBinding(m_xBench.Arena(), 0, reinterpret_cast<const SSkeletonAnimRec*>(xAnim.m_pxAnim), 4);
    ASSERT_NE(pkBinding, nullptr);
    SObjAnimState xState;
    xState.m_pkBinding = pkBinding;
    m_pkAnim = &xState;
    m_xRenderer.SetRenderMode(0);
    RenderSwitches().m_bRenderMeshAnim = true;
    struct SCase
    {
        int32_t m_iTime;
        bool m_bList;
        int32_t m_iMaterial;
    };
    const SCase axCases[] = {{0, false, -1}, {0, true, 10}, {1, false, 10}, {1, true, 10}};
    CLogCapture xLog;
    int32_t iWarned = 0;
    for (const SCase& krCase : axCases) {
        if (krCase.m_bList) {
            xAnim.m_pxAnim->m_xMaterials.Set(xAnim.m_pxList);
        } else {
            xAnim.m_pxAnim->m_xMaterials.SetNone();
        }
        m_iAnimTime = krCase.m_iTime;
        m_xDevice.m_vxStreams.clear();
        CLogCapture::Clear();
        Render();
        if (krCase.m_iMaterial == -1) {
            EXPECT_TRUE(m_xDevice.m_vxStreams.empty());
            EXPECT_TRUE(CLogCapture::Has("CGFXObjRenderer::StreamSub_Mesh iMatID==-1"));
            continue;
        }
        ASSERT_EQ(m_xDevice.m_vxStreams.size(), 1u) << krCase.m_iTime;
        EXPECT_EQ(m_xDevice.m_vxStreams[0].m_iMaterial & 0xFFFF, krCase.m_iMaterial) << krCase.m_iTime;
        iWarned += CLogCapture::Has("names no variant") ? 1 : 0;
    }
    EXPECT_EQ(iWarned, 1);
}
