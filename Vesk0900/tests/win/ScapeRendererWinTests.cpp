// The terrain renderer module: its start-up reports, its settings, and its
// streams on a real device across a reset.
#include "TextureMgrRig.h"
#include "VeskTestSupport.h"
#include "veskCore/veskLightRenderer.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskGfx/veskSkyMgr.h"
#include "veskGfx/veskTerrain.h"
#include "veskGfx/win/veskScapeRenderer.h"
#include "veskGfx/win/veskScapeTextureMgr.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// The start-up hook is a plain function without a context argument, so the recorder and
// ScapeStartWith share this one list. It is built on first use.
std::vector<std::string>& ScapeStartupTexts()
{
    static std::vector<std::string> s_vsTexts;
    return s_vsTexts;
}

// Keeps only the report's text. Copying it into a std::string means the list doesn't depend on how
// long the caller's buffer lives.
void ScapeRecordStartup(const char*, int32_t, const char*, int32_t, const char* p_pkText)
{
    ScapeStartupTexts().emplace_back(p_pkText);
}

// A module that bears the fog map's name but not its id.
class CScapeFakeFogMap : public CModule
{
    VESK_MODULE_ID("ScapeTest::CFakeFogMap", "FAKEFOW")

public:
    int32_t GetKind() const override { return MK_WorldData; }
    const char* GetName() const override { return "FogOfWarMap"; }
};

// Calls OnInit directly with the recorder installed for just that call. The list is cleared first
// and returned by value, so a later run can't alter a result that a test still holds.
std::vector<std::string> ScapeStartWith(CModuleMgr& p_rxMgr, CScapeRenderer& p_rxRenderer)
{
    ScapeStartupTexts().clear();
    // The setter hands back the previous hook, which is put back after OnInit so that later
    // start-ups report where they did before.
    CModuleMgr::StartupErrorHook pfOld = CModuleMgr::SetStartupErrorHook(ScapeRecordStartup);
    CDefaultModuleParam xParam(&p_rxMgr, 0);
    p_rxRenderer.OnInit(&xParam);
    CModuleMgr::SetStartupErrorHook(pfOld);
    return ScapeStartupTexts();
}

// A set drops duplicates: two streams of one name count once. The count checks below therefore
// prove that a name is present, not that just one stream bears it.
std::set<std::string> ScapeStreamNames(CDXGDevice& p_rxDevice)
{
    std::set<std::string> xNames;
    for (CDXGVStream* pxStream : p_rxDevice.GetStreams()) {
        xNames.insert(pxStream->GetName().c_str());
    }
    return xNames;
}

}  // namespace

TEST(ScapeRendererStart, EachMissingRequiredModuleIsReported)
{
    vesktest::CEngineConfig xConfig("vesk_scape_start_");
    CModuleMgr xMgr;
    xMgr.SetPassCount(1);
    CScapeRenderer xRenderer;
    ASSERT_TRUE(xMgr.AddModuleToPass(0, &xRenderer, true));
    const std::vector<std::string> vsTexts = ScapeStartWith(xMgr, xRenderer);
    // Vectors compare by order as well as content. This pins that OnInit goes on after the first
    // missing module, and that it asks for the seven in this sequence.
    const std::vector<std::string> vsExpected = {
        "Vesk::CScapeRenderer needs Vesk::CDirectGraphics",  "Vesk::CScapeRenderer needs Vesk::CTerrain",
        "Vesk::CScapeRenderer needs Vesk::CScapeTextureMgr", "Vesk::CScapeRenderer needs Vesk::CMaterialMgr",
        "Vesk::CScapeRenderer needs Vesk::CMaterialRender",  "Vesk::CScapeRenderer needs Vesk::CSkyMgr",
        "Vesk::CScapeRenderer needs Vesk::CLightRenderer"};
    EXPECT_EQ(vsTexts, vsExpected);
    EXPECT_NE(xRenderer.GetState(), CModule::kiStarted);

    // Every required module present: no report, not even for the optional
    // culling, shadow or fog map.
    CTerrain xTerrain;
    CScapeTextureMgr xPages;
    CMaterialMgr xMaterials;
    CMaterialRenderer xMaterialRenderer;
    CSkyMgr xSky;
    CLightRenderer xLights;
    // Declared after the six modules, so it is destroyed before them and its manager shuts down
    // while they still exist.
    vesktest::CDeviceRig xRig("vesk_scape_start_dev_", 64, 64);
    ASSERT_NE(xRig.Start(), nullptr);
    CModuleMgr& rxMgr = xRig.Mgr();
    rxMgr.SetPassCount(1);
    // The casts give the braced list one element type; four different pointer types would not
    // deduce.
    for (CModule* pxModule : {static_cast<CModule*>(&xTerrain), static_cast<CModule*>(&xPages),
                              static_cast<CModule*>(&xMaterials), static_cast<CModule*>(&xSky)}) {
        rxMgr.AddModule(pxModule, true);
    }
    rxMgr.AddModuleToPass(0, &xMaterialRenderer, true);
    rxMgr.AddModuleToPass(0, &xLights, true);
    CScapeRenderer xFull;
    rxMgr.AddModuleToPass(0, &xFull, true);
    EXPECT_TRUE(ScapeStartWith(rxMgr, xFull).empty());
    EXPECT_EQ(xFull.GetState(), CModule::kiStarted);

    // A module named "FogOfWarMap" asks for the fog map by its id too.
    CScapeFakeFogMap xFakeFog;
    // The fake is found by name but fails the lookup by id. The renderer then makes one report,
    // while the same renderer type without any such module started with none.
    rxMgr.AddModule(&xFakeFog, true);
    CScapeRenderer xFogged;
    rxMgr.AddModuleToPass(0, &xFogged, true);
    EXPECT_EQ(ScapeStartWith(rxMgr, xFogged), std::vector<std::string>{"Vesk::CScapeRenderer needs Vesk::CFOWMap"});
    // Both renderers and the fake map were declared after the rig and die before it. The manager
    // is therefore shut down here, not left to the rig's destructor.
    xFull.OnDone();
    xFogged.OnDone();
    rxMgr.Shutdown();
}

TEST(ScapeRendererSettings, DefaultsAreCreatedAndWrittenBack)
{
    vesktest::CEngineConfig xConfig("vesk_scape_cfg_");
    CScapeRenderer xRenderer;
    // These constructor values differ from the ones after ReadConfig (155 against 255, 0xFF00007F
    // against 0xFF00141E), so the later checks can't pass on untouched members.
    EXPECT_EQ(xRenderer.GetSettings().m_iMaxAlpha, 155);
    EXPECT_EQ(xRenderer.GetSeaFloorColor(), 0xFF00007Fu);
    xRenderer.ReadConfig(nullptr);
    EXPECT_EQ(xRenderer.GetSeaFloorColor(), 0xFF00141Eu);
    // A reference to the live settings, bound after ReadConfig; the changes made further down show
    // through it too.
    const SScapeSettings& krS = xRenderer.GetSettings();
    EXPECT_TRUE(krS.m_bStaticVBs);
    EXPECT_EQ(krS.m_iMaxAlpha, 255);
    EXPECT_EQ(krS.m_iMinAlpha, 127);
    EXPECT_FLOAT_EQ(krS.m_fDistFactor, 2.5f);
    EXPECT_STREQ(krS.m_sWaterEnvMapName.c_str(), "sky/testdome.dds");
    CPropDB::CNode* pxOwn = CModuleMgr::GetModuleConfigNodeOf(&xRenderer);
    CPropDB::CNode* pxSea = CModuleMgr::GetModuleConfigNode("ScapeSeaRenderer");
    ASSERT_NE(pxOwn, nullptr);
    ASSERT_NE(pxSea, nullptr);
    // The settings are split over two nodes, the renderer's own and "ScapeSeaRenderer". Reading
    // alone must have created these keys, as nothing has been written yet.
    for (const char* pkKey : {"StaticVBs", "CloudShadows", "LavaGlow", "ScapeMipMapLODBias", "NoScapeCulling"}) {
        EXPECT_NE(pxOwn->Find(YStr(pkKey)), nullptr) << pkKey;
    }
    for (const char* pkKey : {"Draw", "UseWaterTexture", "UseWaterVolumeTexture", "WaterEnvMapName", "MinAlpha",
                              "MaxAlpha", "DistFactor", "DistOffset", "WaveParticles", "WaveClipDist", "WaveOffset"}) {
        EXPECT_NE(pxSea->Find(YStr(pkKey)), nullptr) << pkKey;
    }

    // Written back; an environment map of "None" is not.
    xRenderer.Settings().m_iMinAlpha = 99;
    xRenderer.Settings().m_bLavaGlow = true;
    xRenderer.Settings().m_sWaterEnvMapName = YStr("None");
    EXPECT_TRUE(xRenderer.WriteConfig(nullptr));
    // The fallbacks 0 and "?" differ from the expected values, so a missing key fails the test
    // instead of passing by chance.
    EXPECT_EQ(pxSea->GetValueI(YStr("MinAlpha"), 0), 99);
    EXPECT_EQ(pxOwn->GetValueI(YStr("LavaGlow"), 0), 1);
    EXPECT_STREQ(pxSea->GetValueS(YStr("WaterEnvMapName"), YStr("?")).c_str(), "sky/testdome.dds");
}

TEST(ScapeRendererSettings, OnlyCoarseSeaFloorChangesRebuild)
{
    CScapeRenderer xRenderer;
    xRenderer.ReadConfig(nullptr);
    // The XOR flips the low four bits of each channel, giving 0xF00F1B11. The high halves stay F,
    // 0, 1, 1, so the call returns false and the old colour is kept whole.
    EXPECT_FALSE(xRenderer.SetSeaFloorColor(0xFF00141Eu ^ 0x0F0F0F0Fu));
    EXPECT_EQ(xRenderer.GetSeaFloorColor(), 0xFF00141Eu);
    // Red goes from 0x00 to 0x10, which changes its high half from 0 to 1. That is enough for
    // true, and the full new colour is stored.
    EXPECT_TRUE(xRenderer.SetSeaFloorColor(0xFF10141Eu));
    EXPECT_EQ(xRenderer.GetSeaFloorColor(), 0xFF10141Eu);
}

TEST(ScapeRendererDevice, StreamsAreMadeAtInitAndAgainAfterAReset)
{
    CTerrain xTerrain;
    CScapeTextureMgr xPages;
    CMaterialMgr xMaterials;
    CMaterialRenderer xMaterialRenderer;
    CSkyMgr xSky;
    CLightRenderer xLights;
    CScapeRenderer xRenderer;
    // The rig comes after all the modules, the renderer included. Even when an ASSERT leaves the
    // test early, the manager shuts down before they are destroyed.
    vesktest::CDeviceRig xRig("vesk_scape_dev_", 64, 64);
    xRig.Config();
    CDXGDevice* pxDevice = xRig.Start();
    ASSERT_NE(pxDevice, nullptr);
    CModuleMgr& rxMgr = xRig.Mgr();
    rxMgr.SetPassCount(1);
    for (CModule* pxModule : {static_cast<CModule*>(&xTerrain), static_cast<CModule*>(&xPages),
                              static_cast<CModule*>(&xMaterials), static_cast<CModule*>(&xSky)}) {
        rxMgr.AddModule(pxModule, true);
    }
    rxMgr.AddModuleToPass(0, &xMaterialRenderer, true);
    rxMgr.AddModuleToPass(0, &xLights, true);
    rxMgr.AddModuleToPass(0, &xRenderer, true);
    // Both the live flag and the stored key are cleared, so OnInit meets the same value whether or
    // not it reads the configuration again.
    xRenderer.Settings().m_bStaticVBs = false;
    CModuleMgr::SetModuleConfigI(&xRenderer, "StaticVBs", 0);
    // No parameter block this time, unlike in ScapeStartWith; the renderer must still reach the
    // started state.
    xRenderer.OnInit(nullptr);
    ASSERT_EQ(xRenderer.GetState(), CModule::kiStarted);
    // Stream names tell which method made them, as in "Vesk::CScapeRenderer::Init: BlockStream
    // (Init)". The names after the reset thus prove new streams, not surviving ones.
    const std::string sInit = "Vesk::CScapeRenderer::Init: ";
    const std::set<std::string> xInit = ScapeStreamNames(*pxDevice);
    for (const char* pkName : {"BlockStream", "ShoreStream", "WaterStream", "GridStream"}) {
        EXPECT_EQ(xInit.count(sInit + pkName + " (Init)"), 1u) << pkName;
    }
    // Row i holds the vertex and index capacity expected of GetStream(i).
    const uint32_t aiSizes[4][2] = {{8450, 49152}, {2048, 3072}, {2048, 3072}, {4225, 32768}};
    for (int32_t i = 0; i < 4; ++i) {
        // ASSERT rather than EXPECT, because the next lines dereference the stream.
        ASSERT_NE(xRenderer.GetStream(i), nullptr) << i;
        EXPECT_EQ(xRenderer.GetStream(i)->GetVertexCapacity(), aiSizes[i][0]) << i;
        EXPECT_EQ(xRenderer.GetStream(i)->GetIndexCapacity(), aiSizes[i][1]) << i;
    }
    ASSERT_NE(xRenderer.GetSeaFloorBuffer(), nullptr);
    EXPECT_EQ(xRenderer.GetSeaFloorBuffer()->GetVertexCount(), 100u);
    EXPECT_EQ(xRenderer.GetSeaFloorBuffer()->GetIndexCount(), 486u);

    // The two reset hooks are called by hand, in the order a device reset needs: release first,
    // then recreate.
    xRenderer.OnResetReleaseRessources();
    EXPECT_EQ(xRenderer.GetStream(0), nullptr);
    EXPECT_EQ(xRenderer.GetSeaFloorBuffer(), nullptr);
    // The device's whole list must be empty, so a stream left behind by any other module would
    // fail this too.
    EXPECT_TRUE(ScapeStreamNames(*pxDevice).empty());
    xRenderer.OnResetRecreateRessources();
    const std::string sReset = "Vesk::CScapeRenderer::OnResetRecreateRessources: ";
    const std::set<std::string> xReset = ScapeStreamNames(*pxDevice);
    for (const char* pkName : {"BlockStream", "ShoreStream", "WaterStream", "GridStream"}) {
        EXPECT_EQ(xReset.count(sReset + pkName + " (Reset)"), 1u) << pkName;
    }
    for (int32_t i = 0; i < 4; ++i) {
        ASSERT_NE(xRenderer.GetStream(i), nullptr) << i;
        EXPECT_EQ(xRenderer.GetStream(i)->GetVertexCapacity(), aiSizes[i][0]) << i;
    }
    EXPECT_EQ(xRenderer.GetSeaFloorBuffer()->GetIndexCount(), 486u);
    xRenderer.OnDone();
    rxMgr.Shutdown();
}
