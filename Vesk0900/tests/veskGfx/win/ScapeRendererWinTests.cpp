// The terrain renderer module: its start-up reports, its settings, its
// streams on a real device across a reset, and its pictures read back from
// the device.
#include "ScapePageFixtures.h"
#include "TextureMgrRig.h"
#include "VeskTestSupport.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskWave.h"
#include "veskCore/veskLightRenderer.h"
#include "veskCore/veskSkyModules.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskGfx/effects/veskShadowRenderer.h"
#include "veskGfx/effects/veskSkyMgr.h"
#include "veskGfx/veskTerrain.h"
#include "veskGfx/landscape/win/veskPassabilityRenderer.h"
#include "veskGfx/landscape/win/veskScapeRenderer.h"
#include "veskGfx/landscape/win/veskScapeTextureMgr.h"

#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <d3d9.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// Starts CScapeRenderer against hand-built sets of modules and checks its reports, settings,
// buffers, calls to other modules and drawn pixels. The early tests use locals and call the module
// methods directly. The later ones share ScapeRenderWinTest, whose SetUp prepares textures, pages
// and a flat map, whose StartRenderer starts the renderer with a chosen buffer mode, and whose
// Render draws a frame into an offscreen target and returns its pixels. Pictures are judged by
// channel means of 8 x 8 windows against a computed page colour or an earlier frame. Recorder
// modules and layers write their calls into string lists, so the order of calls can be compared as
// text. Anything the renderer looks up at its start, such as a shadow module, has to be in the
// manager before StartRenderer.
std::vector<std::string>& ScapeStartupTexts()
{
    // The hook's arguments carry no context pointer, so the reports need storage the hook can
    // reach by itself. The list outlives a single start, which is why ScapeStartWith empties it
    // first.
    static std::vector<std::string> s_vsTexts;
    return s_vsTexts;
}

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

// Runs one start of a renderer the caller has already added to the manager and returns the reports
// it caused. The hook is swapped in just around OnInit and the former one put back, so reports
// from elsewhere don't mix in. The result is a copy, so a later start doesn't change a list the
// caller still holds.
std::vector<std::string> ScapeStartWith(CModuleMgr& p_rxMgr, CScapeRenderer& p_rxRenderer)
{
    ScapeStartupTexts().clear();
    CModuleMgr::StartupErrorHook pfOld = CModuleMgr::SetStartupErrorHook(ScapeRecordStartup);
    CDefaultModuleParam xParam(&p_rxMgr, 0);
    p_rxRenderer.OnInit(&xParam);
    CModuleMgr::SetStartupErrorHook(pfOld);
    return ScapeStartupTexts();
}

// Collects the names into a set, so two streams of the same name fold into one entry. A count of 1
// in the tests therefore proves that a name is present, not that it is unique.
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
    // The whole list is compared, so the order and the number of reports count as well: the start
    // must go on past the first missing module and name all seven. The names are the ones in the
    // reports and needn't equal the class names, as CMaterialRender for CMaterialRenderer shows.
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
    // These modules are declared before the rig and so are destroyed after it, because its manager
    // holds pointers to them.
    CScapeTextureMgr xPages;
    CMaterialMgr xMaterials;
    CMaterialRenderer xMaterialRenderer;
    CSkyMgr xSky;
    CLightRenderer xLights;
    vesktest::CDeviceRig xRig("vesk_scape_start_dev_", 64, 64);
    ASSERT_NE(xRig.Start(), nullptr);
    CModuleMgr& rxMgr = xRig.Mgr();
    rxMgr.SetPassCount(1);
    // The casts give the list a single element type; without them the loop couldn't deduce one
    // from four different pointer types.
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
    // The same manager has just started xFull without a report, so adding this one module shows
    // that the new report comes from the name alone.
    rxMgr.AddModule(&xFakeFog, true);
    CScapeRenderer xFogged;
    rxMgr.AddModuleToPass(0, &xFogged, true);
    EXPECT_EQ(ScapeStartWith(rxMgr, xFogged), std::vector<std::string>{"Vesk::CScapeRenderer needs Vesk::CFOWMap"});
    xFull.OnDone();
    xFogged.OnDone();
    // xFull, xFakeFog and xFogged are declared after the rig and would be destroyed before it.
    // Shutting the manager down here ends its use of them while they still exist.
    rxMgr.Shutdown();
}

TEST(ScapeRendererSettings, DefaultsAreCreatedAndWrittenBack)
{
    vesktest::CEngineConfig xConfig("vesk_scape_cfg_");
    CScapeRenderer xRenderer;
    // The constructed values differ from the config defaults on purpose of the checks: 155 becomes
    // 255 and 0xFF00007F becomes 0xFF00141E, which shows that ReadConfig really filled them in.
    EXPECT_EQ(xRenderer.GetSettings().m_iMaxAlpha, 155);
    EXPECT_EQ(xRenderer.GetSeaFloorColor(), 0xFF00007Fu);
    // With no node passed in, the renderer finds its own nodes and creates the missing keys there
    // with their defaults, as the lookups further down confirm.
    xRenderer.ReadConfig(nullptr);
    EXPECT_EQ(xRenderer.GetSeaFloorColor(), 0xFF00141Eu);
    const SScapeSettings& krS = xRenderer.GetSettings();
    EXPECT_TRUE(krS.m_bStaticVBs);
    EXPECT_EQ(krS.m_iMaxAlpha, 255);
    EXPECT_EQ(krS.m_iMinAlpha, 127);
    EXPECT_FLOAT_EQ(krS.m_fDistFactor, 2.5f);
    EXPECT_STREQ(krS.m_sWaterEnvMapName.c_str(), "sky/testdome.dds");
    CPropDB::CNode* pxOwn = CModuleMgr::GetModuleConfigNodeOf(&xRenderer);
    // The settings are spread over two nodes: the renderer's own one and a separate one for the
    // sea. A key moved from one to the other would lose the values users have stored, so both key
    // lists are checked by node.
    CPropDB::CNode* pxSea = CModuleMgr::GetModuleConfigNode("ScapeSeaRenderer");
    ASSERT_NE(pxOwn, nullptr);
    ASSERT_NE(pxSea, nullptr);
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
    // The fallback of 0 differs from the 99 written above, so a missing key can't pass for a
    // stored one.
    EXPECT_EQ(pxSea->GetValueI(YStr("MinAlpha"), 0), 99);
    EXPECT_EQ(pxOwn->GetValueI(YStr("LavaGlow"), 0), 1);
    // The node keeps the name it had before. The fallback "?" would come back if the key had been
    // removed instead.
    EXPECT_STREQ(pxSea->GetValueS(YStr("WaterEnvMapName"), YStr("?")).c_str(), "sky/testdome.dds");
}

TEST(ScapeRendererSettings, OnlyCoarseSeaFloorChangesRebuild)
{
    CScapeRenderer xRenderer;
    xRenderer.ReadConfig(nullptr);
    // The mask flips the low four bits of each byte, giving 0xF00F1B11. The high halves stay F, 0,
    // 1 and 1, so the change counts as too small: the call returns false and the old colour is
    // kept whole.
    EXPECT_FALSE(xRenderer.SetSeaFloorColor(0xFF00141Eu ^ 0x0F0F0F0Fu));
    EXPECT_EQ(xRenderer.GetSeaFloorColor(), 0xFF00141Eu);
    // Red goes from 0x00 to 0x10, the smallest step that alters a high half, and this time the new
    // colour is taken.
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
    xRenderer.Settings().m_bStaticVBs = false;
    // OnInit reads this setting from the config, so the field set above wouldn't be enough: a
    // missing key would be created with its default of true.
    CModuleMgr::SetModuleConfigI(&xRenderer, "StaticVBs", 0);
    xRenderer.OnInit(nullptr);
    ASSERT_EQ(xRenderer.GetState(), CModule::kiStarted);
    // Stream names begin with the method that made them and end with the cause. Comparing them
    // before and after a reset therefore tells newly made streams from ones that were merely kept.
    const std::string sInit = "Vesk::CScapeRenderer::Init: ";
    const std::set<std::string> xInit = ScapeStreamNames(*pxDevice);
    for (const char* pkName : {"BlockStream", "ShoreStream", "WaterStream", "GridStream"}) {
        EXPECT_EQ(xInit.count(sInit + pkName + " (Init)"), 1u) << pkName;
    }
    // One row for each index of GetStream, holding the vertex capacity and then the index
    // capacity. The same vertex capacities must come back after the reset.
    const uint32_t aiSizes[4][2] = {{8450, 49152}, {2048, 3072}, {2048, 3072}, {4225, 32768}};
    for (int32_t i = 0; i < 4; ++i) {
        ASSERT_NE(xRenderer.GetStream(i), nullptr) << i;
        EXPECT_EQ(xRenderer.GetStream(i)->GetVertexCapacity(), aiSizes[i][0]) << i;
        EXPECT_EQ(xRenderer.GetStream(i)->GetIndexCapacity(), aiSizes[i][1]) << i;
    }
    ASSERT_NE(xRenderer.GetSeaFloorBuffer(), nullptr);
    // The counts fit a grid of 10 x 10 vertices: 9 x 9 = 81 squares of two triangles make 81 * 6 =
    // 486 indices. The buffer is there although no map has been set up yet.
    EXPECT_EQ(xRenderer.GetSeaFloorBuffer()->GetVertexCount(), 100u);
    EXPECT_EQ(xRenderer.GetSeaFloorBuffer()->GetIndexCount(), 486u);

    // The two halves of a reset are called by hand, without resetting the device, so that the
    // state between them can be looked at.
    xRenderer.OnResetReleaseRessources();
    EXPECT_EQ(xRenderer.GetStream(0), nullptr);
    EXPECT_EQ(xRenderer.GetSeaFloorBuffer(), nullptr);
    // The device's whole list has to be empty, not merely free of the four names, so a stream left
    // behind under another name would show up too.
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

namespace {

// The shadow module with the landscape face, recording what is asked.
class CScapeShadowRecorder : public CShadowModule, public IScapeShadowMaps
{
public:
    // Sets the state without calling the base class, so the recorder counts as started without
    // making anything on the device.
    void OnInit(CModuleParam*) override { SetState(kiStarted); }

    bool IsShadowEnabled() const override { return true; }
    int32_t GetShadowMode() const override { return m_iMode; }
    bool WantsLandscapeInMap() const override { return true; }
    int32_t GetShadowMapSlot(int32_t p_iMap, int32_t p_iParam) override
    {
        m_vsCalls.push_back("slot " + std::to_string(p_iMap) + " " + std::to_string(p_iParam));
        return 0;
    }
    // SetLightCamera writes m_avLight and leaves this pair alone. The stored vectors therefore
    // stay as constructed, and a light taken from the store can be told from one freshly worked
    // out from the sun.
    void GetLightVectors(int32_t, Vec3 (&po_ravLight)[2]) const override
    {
        po_ravLight[0] = m_avStored[0];
        po_ravLight[1] = m_avStored[1];
    }
    void SetLightCamera(int32_t, const Vec3 (&p_kravLight)[2], const Mat4&, const Mat4&) override
    {
        m_avLight[0] = p_kravLight[0];
        m_avLight[1] = p_kravLight[1];
        m_vsCalls.emplace_back("camera");
    }
    // The caster list is emptied here and so describes the latest preparation, while m_vsCalls
    // keeps growing over frames. A test that counts calls must do so before it prepares another
    // frame.
    void BeginCasters(int32_t) override { m_vxCasters.clear(); }
    void AddCasterBox(const CAABox& p_krBox, int32_t) override { m_vxCasters.push_back(p_krBox); }
    void EndCasters(int32_t) override { m_vsCalls.emplace_back("casters"); }
    void ComputeLightFrustum(int32_t) override { m_vsCalls.emplace_back("frustum"); }
    void RequestUpdate(int32_t, int32_t) override { m_vsCalls.emplace_back("update"); }
    bool BeginShadowMapRender(int32_t, float p_fBias) override
    {
        m_fBias = p_fBias;
        m_vsCalls.emplace_back("map");
        return true;
    }
    void EndShadowMapRender() override { m_vsCalls.emplace_back("map end"); }
    void RenderLandscapeShadow(int32_t) override { m_vsCalls.emplace_back("landscape shadow"); }
    void BeginShadowReceive(int32_t p_iMode, int32_t) override
    {
        m_vsCalls.push_back("receive " + std::to_string(p_iMode));
    }
    void EndShadowReceive() override { m_vsCalls.emplace_back("receive end"); }

    int32_t m_iMode = 0;
    Vec3 m_avStored[2];
    Vec3 m_avLight[2];
    std::vector<CAABox> m_vxCasters;
    std::vector<std::string> m_vsCalls;
    float m_fBias = 0.0f;
};

// A shadow module without the landscape face.
class CScapePlainShadow : public CShadowModule
{
public:
    void OnInit(CModuleParam*) override { SetState(kiStarted); }
};

// Each component may differ by at most 4 units in the last place. Zero and minus zero count as
// equal, which matters because the wanted vectors are negated sun components that may be zero.
void ScapeExpectVec(const Vec3& p_krvSeen, const Vec3& p_krvWanted)
{
    EXPECT_FLOAT_EQ(p_krvSeen.x, p_krvWanted.x);
    EXPECT_FLOAT_EQ(p_krvSeen.y, p_krvWanted.y);
    EXPECT_FLOAT_EQ(p_krvSeen.z, p_krvWanted.z);
}

// An overlay layer that records its releases and draws.
class CScapeLayerRecorder : public CScapeOverlayLayer
{
public:
    // The log is shared by reference between layers so that the order of calls across them can be
    // seen. It must outlive the layers.
    CScapeLayerRecorder(std::vector<std::string>& p_rvsLog, std::string p_sName, bool p_bAdditive)
        : m_rvsLog(p_rvsLog), m_sName(std::move(p_sName)), m_bAdditive(p_bAdditive)
    {
    }
    // An entry is logged by its block column alone, so entries a test wants to tell apart need
    // different columns.
    void ReleaseEntry(SScapeOverlayEntry& p_rxEntry) override
    {
        m_rvsLog.push_back(m_sName + " release " + std::to_string(p_rxEntry.m_iBlockX));
    }
    void Draw(CDXGDevice& p_rxDevice) override
    {
        // Asks the device for the state in force at the moment of drawing. It starts at 1, the
        // value the tests don't expect, so a read that leaves it untouched can't pass for depth
        // writes being off.
        uint32_t iZWrite = 1;
        p_rxDevice.GetRenderState(D3DRS_ZWRITEENABLE, iZWrite);
        std::string sCall = m_sName + " draw zwrite " + std::to_string(iZWrite);
        // Lists the queue as it stands when the layer is drawn, which shows whether entries out of
        // view were taken out beforehand.
        for (const SScapeOverlayEntry& krEntry : m_vxQueue) {
            sCall += " block " + std::to_string(krEntry.m_iBlockX);
        }
        m_rvsLog.push_back(sCall);
    }
    bool IsAdditive() const override { return m_bAdditive; }

    std::vector<std::string>& m_rvsLog;
    std::string m_sName;
    bool m_bAdditive;
};

bool ScapeHas(const std::vector<std::string>& p_krvsCalls, const std::string& p_krCall)
{
    return std::find(p_krvsCalls.begin(), p_krvsCalls.end(), p_krCall) != p_krvsCalls.end();
}

}  // namespace

namespace {

// Side of the device, of the offscreen target and of the returned picture. The tests find a pixel
// at y * kiScapeRndSize + x, so the three must stay equal.
constexpr int32_t kiScapeRndSize = 256;
constexpr int32_t kiScapeRndBlocks = 8;

// The landscape modules on a 256 x 256 device, a flat 8 x 8-block map at
// height 20 under a camera 300 units above its centre (north up, east
// right), lit by one white light from straight above.
class ScapeRenderWinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pxDevice = m_xRig.Start();
        // Leaves without a failure, and the rest of the set-up is skipped. That is why the tests
        // begin by asserting that m_pxDevice isn't null.
        if (m_pxDevice == nullptr) {
            return;
        }
        CModuleMgr& rxMgr = m_xRig.Mgr();
        const std::filesystem::path xTex = m_xRig.Config().Dir() / "Tex";
        ASSERT_TRUE(vesktest::WriteScapeTwoPages(xTex / "Scape"));
        // The caustics frames: any picture the loader reads will do.
        for (int32_t i = 0; i < 32; ++i) {
            // Pads the number to two digits, so the names run from caust00.dds to caust31.dds. The
            // water test later counts these 32 frames in the animated texture.
            const std::string sFrame = "caust" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".dds";
            std::filesystem::copy_file(xTex / "Scape" / "page1.bmp", xTex / "Scape" / sFrame,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        rxMgr.AddModule(&m_xTextures, true);
        CTextureMgrParam xTexParam(&rxMgr);
        const std::string sFolder = xTex.string();
        xTexParam.m_sFolder = sFolder.c_str();
        // The texture manager is started ahead of the other modules, so it is already running when
        // the page table is loaded below.
        m_xTextures.OnInit(&xTexParam);
        for (CModule* pxModule : {static_cast<CModule*>(&m_xTerrain), static_cast<CModule*>(&m_xMaterials),
                                  static_cast<CModule*>(&m_xPages), static_cast<CModule*>(&m_xSky)}) {
            rxMgr.AddModule(pxModule, true);
        }
        rxMgr.SetPassCount(1);
        rxMgr.AddModuleToPass(0, &m_xMatRenderer, true);
        rxMgr.AddModuleToPass(0, &m_xLights, true);
        rxMgr.AddModuleToPass(0, &m_xRenderer, true);
        CDefaultModuleParam xParam(&rxMgr, 0);
        // The sky and the lights are added to the manager but not started here. The renderer waits
        // for StartRenderer, so that a test can still change the ground or add a shadow module
        // first.
        for (CModule* pxModule : {static_cast<CModule*>(&m_xTerrain), static_cast<CModule*>(&m_xMaterials),
                                  static_cast<CModule*>(&m_xPages), static_cast<CModule*>(&m_xMatRenderer)}) {
            pxModule->OnInit(&xParam);
        }
        m_xPages.SetTablePath("Scape");
        m_xPages.LoadTable((xTex / "Scape" / "split.dat").string().c_str());
        // Corner-coded tile words: the cell's own class picks the page.
        m_xTerrain.SetTilePages(nullptr);
        ASSERT_TRUE(m_xTerrain.InitMap(32 * kiScapeRndBlocks, 32 * kiScapeRndBlocks, 20.0f));
        // The normals don't follow the heights by themselves: whoever changes heights afterwards
        // calls this again, as the step test does.
        m_xTerrain.UpdateNormals(nullptr);
    }

    // Puts the buffer mode into the config, where OnInit reads it. After OnDone it can be called
    // again with the other mode.
    void StartRenderer(bool p_bStaticVBs)
    {
        CModuleMgr::SetModuleConfigI(&m_xRenderer, "StaticVBs", p_bStaticVBs ? 1 : 0);
        CDefaultModuleParam xParam(&m_xRig.Mgr(), 0);
        m_xRenderer.OnInit(&xParam);
        // The map was made in SetUp, before the renderer was started, so the event that tells of a
        // loaded map is sent here by hand.
        m_xTerrain.GetEventSource().Broadcast(CTerrain::MakeMapLoadedEvent());
    }

    // Cells from x = 64 on (block column 2) become class 1: page 1.
    void SplitAtBlockColumn2()
    {
        // The grid is placed by its centre. Its 48 columns cover 192 units, 4 units each, so a
        // centre at 64 + 96 = 160 spans x from 64 to 256; the 64 rows around y = 128 span the full
        // 0 to 256. The split thus lies exactly on the edge of a block.
        const std::vector<uint8_t> viGrid(48 * 64, 1);
        ASSERT_TRUE(m_xTerrain.SetCellClasses(64.0f + 96.0f, 128.0f, viGrid.data(), 48, 64));
    }

    // One frame; the picture as 0x00RRGGBB words, row by row.
    std::vector<uint32_t> Render(float p_fEyeHeight = 300.0f)
    {
        CCameraParams xCamera;
        // The view is straight down, so the up vector has to lie in the map's plane: one along z
        // would be parallel to the view and leave the camera's roll undefined.
        xCamera.SetLookAt(Vec3(m_fLookX, m_fLookY, p_fEyeHeight), Vec3(m_fLookX, m_fLookY, 0), Vec3(0, -1, 0));
        xCamera.m_fAspect = 1.0f;
        xCamera.m_fZFar = 2000.0f;
        m_pxDevice->ApplyCamera(xCamera);
        IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
        // An empty result stands for a frame that couldn't be drawn, so callers check the size
        // before they index into it. Binding also makes the target again after DropTarget has
        // freed it, which the reset tests depend on.
        if (!m_xTarget.Bind(pxD3D)) {
            return {};
        }
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        xRCtx.m_fViewDepth = 1000.0f;
        // The engine opens the scene before the modules prepare: the shadow
        // map's depth pass closes and reopens it.
        if (m_bPrepareInScene) {
            m_pxDevice->BeginScene(true);
        }
        m_xRenderer.OnPreRender(xCtx, xRCtx);
        if (!m_bPrepareInScene) {
            m_pxDevice->BeginScene(true);
        }
        m_pxDevice->Clear(true, true, 0xFF000000u, 1.0f, false, 0);
        D3DLIGHT9 xLight = {};
        xLight.Type = D3DLIGHT_DIRECTIONAL;
        xLight.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        // Flat ground faces this light squarely and, with ambient at 0, gets a diffuse factor of
        // exactly 1. The picture then shows page times noise and nothing else, which is what
        // ScapeDrawnColour works out.
        xLight.Direction = {0.0f, 0.0f, -1.0f};
        pxD3D->SetLight(0, &xLight);
        pxD3D->LightEnable(0, TRUE);
        pxD3D->SetRenderState(D3DRS_AMBIENT, 0);
        D3DMATERIAL9 xMaterial = {};
        xMaterial.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        pxD3D->SetMaterial(&xMaterial);
        if (m_bFarFog) {
            // The rig sets no fog: unlit vertex colours would take the
            // fog factor of a missing specular and come out black.
            const float afRange[2] = {5000.0f, 6000.0f};
            DWORD aiRange[2];
            // Render states are passed as DWORDs, and the fog distances are expected as the bits
            // of a float; a cast would store the integer 5000 instead. The fog begins at 5000,
            // beyond the far plane at 2000, so nothing in the picture is actually fogged.
            std::memcpy(aiRange, afRange, sizeof(aiRange));
            pxD3D->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
            pxD3D->SetRenderState(D3DRS_FOGSTART, aiRange[0]);
            pxD3D->SetRenderState(D3DRS_FOGEND, aiRange[1]);
        }
        m_xRenderer.PresentPass(xCtx, xRCtx);
        m_pxDevice->EndScene();
        m_xTarget.Unbind(pxD3D);
        return Grab();
    }

    void TearDown() override { DropTarget(); }

    // Default-pool surfaces must go before a device reset.
    void DropTarget() { m_xTarget.Free(); }

    std::vector<uint32_t> Grab() const { return m_xTarget.Read(m_pxDevice->GetD3DDevice()); }

    // Channel means (r, g, b) of the 8 x 8 window at (x, y).
    static std::array<int32_t, 3> Mean(const std::vector<uint32_t>& p_krviPixels, int32_t p_iX, int32_t p_iY)
    {
        return vesktest::MeanRgb8x8(p_krviPixels, kiScapeRndSize, p_iX, p_iY);
    }

    // Windows over the screen's inner part, which the map fills.
    static std::vector<std::array<int32_t, 2>> Windows()
    {
        // Gives 5 x 5 windows with corners at 48, 80, 112, 144 and 176 on both axes, so the last
        // one ends at pixel 183.
        std::vector<std::array<int32_t, 2>> vxAt;
        for (int32_t y = 48; y < 208; y += 32) {
            for (int32_t x = 48; x < 208; x += 32) {
                vxAt.push_back({x, y});
            }
        }
        return vxAt;
    }

    // Declared before the rig: its shutdown ends them while they and the
    // device still exist.
    CShadowRenderer m_xShadow;
    CScapeShadowRecorder m_xShadowRecorder;
    CScapePlainShadow m_xPlainShadow;
    CTextureMgr m_xTextures;
    CTerrain m_xTerrain;
    CScapeTextureMgr m_xPages;
    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xMatRenderer;
    CSkyMgr m_xSky;
    CLightRenderer m_xLights;
    CScapeRenderer m_xRenderer;
    vesktest::CDeviceRig m_xRig{"vesk_scape_rnd_", kiScapeRndSize, kiScapeRndSize};
    CDXGDevice* m_pxDevice = nullptr;
    // Declared after the rig and so destroyed before it, while the device its surfaces belong to
    // still exists.
    vesktest::COffscreenTarget m_xTarget{kiScapeRndSize};
    bool m_bFarFog = false;
    // When set, the scene is opened before OnPreRender. The test with the real shadow module needs
    // this; the others prepare first and open the scene afterwards.
    bool m_bPrepareInScene = false;
    float m_fLookX = 128.0f;
    float m_fLookY = 128.0f;
};

// A page colour as drawn: the pages and the noise (128) load as 4-bit
// channels, and stage 1 doubles the page times the noise.
std::array<int32_t, 3> ScapeDrawnColour(const std::array<int32_t, 3>& p_kraiPage)
{
    // Rounds to the nearest of the 16 levels of a 4-bit channel and widens it back to 8 bits,
    // where the levels lie 17 apart: 200 becomes 204, 40 becomes 34 and 128 becomes 136.
    const auto xFour = [](int32_t p_iValue) { return (p_iValue + 8) / 17 * 17; };
    std::array<int32_t, 3> aiOut = {};
    for (int32_t c = 0; c < 3; ++c) {
        // Adding 127 rounds the division to the nearest value, and the minimum stands for the
        // clamp at full brightness. For a page value of 200 this is (2 * 204 * 136 + 127) / 255 =
        // 218, and for 40 it is (2 * 34 * 136 + 127) / 255 = 36.
        aiOut[c] = std::min(255, (2 * xFour(p_kraiPage[c]) * xFour(128) + 127) / 255);
    }
    return aiOut;
}

// The generator's page colours: page 0 (200, 40, 40), page 1 (40, 200, 40).
const std::array<int32_t, 3> kaiScapeRed = ScapeDrawnColour({200, 40, 40});
// Comes out as (36, 218, 36), and the red page as (218, 36, 36). The gap is far wider than the
// tolerance of 3 used in the tests, so one page can't be mistaken for the other.
const std::array<int32_t, 3> kaiScapeGreen = ScapeDrawnColour({40, 200, 40});

void ScapeExpectNear(const std::array<int32_t, 3>& p_kraiSeen, const std::array<int32_t, 3>& p_kraiWanted,
                     int32_t p_iTolerance, const std::string& p_krWhere)
{
    for (int32_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(p_kraiSeen[c], p_kraiWanted[c], p_iTolerance) << p_krWhere << " channel " << c;
    }
}

}  // namespace

TEST_F(ScapeRenderWinTest, AFlatMapWithOneRedPageShowsRedFromAbove)
{
    ASSERT_NE(m_pxDevice, nullptr);
    ASSERT_EQ(m_xPages.GetLoadState(), 1);
    StartRenderer(true);
    ASSERT_EQ(m_xRenderer.GetState(), CModule::kiStarted);
    const std::vector<uint32_t> viImage = Render();
    ASSERT_EQ(viImage.size(), static_cast<size_t>(kiScapeRndSize * kiScapeRndSize));
    for (const auto& krAt : Windows()) {
        ScapeExpectNear(Mean(viImage, krAt[0], krAt[1]), kaiScapeRed, 3,
                        "window " + std::to_string(krAt[0]) + "," + std::to_string(krAt[1]));
    }
    EXPECT_GT(m_xRenderer.GetDrawnBuffers(), 0);
    // Compared bit for bit, without a tolerance: with nothing changed in between, a second frame
    // may not depend on time or on leftovers of the first.
    EXPECT_EQ(Render(), viImage) << "the same frame again";
    m_xRenderer.ResetDrawData();
    // The count is zero right after the reset and above zero again once a frame has been drawn, so
    // the buffers are made on demand while rendering.
    EXPECT_EQ(m_xRenderer.NumDrawBuffers(), 0);
    EXPECT_EQ(Render(), viImage) << "after a reset of the draw data";
    EXPECT_GT(m_xRenderer.NumDrawBuffers(), 0);
}

TEST_F(ScapeRenderWinTest, TwoPagesMeetAtTheBlockColumn)
{
    ASSERT_NE(m_pxDevice, nullptr);
    SplitAtBlockColumn2();
    StartRenderer(true);
    const std::vector<uint32_t> viImage = Render();
    ASSERT_EQ(viImage.size(), static_cast<size_t>(kiScapeRndSize * kiScapeRndSize));
    // The points are projected at height 20, where the ground lies. With a perspective camera the
    // same x at another height would land on another column.
    const Vec3 vSplit = m_pxDevice->ProjectPoint(Vec3(64.0f, 128.0f, 20.0f));
    const Vec3 vWest = m_pxDevice->ProjectPoint(Vec3(40.0f, 128.0f, 20.0f));
    const Vec3 vEast = m_pxDevice->ProjectPoint(Vec3(120.0f, 128.0f, 20.0f));
    ASSERT_LT(vWest.x, vSplit.x);
    // Taking 4 from the projected column centres the 8-pixel window on the point; 124 does the
    // same for row 128.
    ScapeExpectNear(Mean(viImage, static_cast<int32_t>(vWest.x) - 4, 124), kaiScapeRed, 3, "west");
    ScapeExpectNear(Mean(viImage, static_cast<int32_t>(vEast.x) - 4, 124), kaiScapeGreen, 3, "east");
    // The first column of row 128 where green outweighs red.
    int32_t iColumn = -1;
    // Stops at the first hit. If green outweighs red nowhere in the row, iColumn stays at -1 and
    // the comparison below fails.
    for (int32_t x = 0; x < kiScapeRndSize && iColumn < 0; ++x) {
        const uint32_t iPixel = viImage[static_cast<size_t>(128 * kiScapeRndSize + x)];
        if (((iPixel >> 8) & 0xFFu) > ((iPixel >> 16) & 0xFFu)) {
            iColumn = x;
        }
    }
    EXPECT_NEAR(iColumn, vSplit.x, 1.0f);
}

TEST_F(ScapeRenderWinTest, StreamedAndStaticPagesGiveTheSameImage)
{
    ASSERT_NE(m_pxDevice, nullptr);
    SplitAtBlockColumn2();
    StartRenderer(true);
    const std::vector<uint32_t> viStatic = Render();
    m_xRenderer.OnDone();
    StartRenderer(false);
    // Makes sure the second start took up the new mode; otherwise the test would compare the
    // static picture with itself.
    ASSERT_FALSE(m_xRenderer.GetSettings().m_bStaticVBs);
    const std::vector<uint32_t> viStreamed = Render();
    ASSERT_EQ(viStatic.size(), viStreamed.size());
    ASSERT_FALSE(viStatic.empty());
    // Steps through the whole picture in 32 x 32 windows that touch but don't overlap. A tolerance
    // of 1 leaves room for rounding and for no visible difference.
    for (int32_t y = 0; y + 8 <= kiScapeRndSize; y += 8) {
        for (int32_t x = 0; x + 8 <= kiScapeRndSize; x += 8) {
            ScapeExpectNear(Mean(viStreamed, x, y), Mean(viStatic, x, y), 1,
                            "window " + std::to_string(x) + "," + std::to_string(y));
        }
    }
}

TEST_F(ScapeRenderWinTest, TheImageSurvivesADeviceReset)
{
    ASSERT_NE(m_pxDevice, nullptr);
    SplitAtBlockColumn2();
    StartRenderer(true);
    const std::vector<uint32_t> viBefore = Render();
    DropTarget();
    m_xRig.Mgr().ResetDevice();
    // Looks at a stream before drawing, so that a reset which failed to bring the buffers back is
    // reported here rather than as a wrong picture.
    ASSERT_NE(m_xRenderer.GetStream(1), nullptr);
    const std::vector<uint32_t> viAfter = Render();
    ASSERT_EQ(viBefore.size(), viAfter.size());
    for (int32_t y = 0; y + 8 <= kiScapeRndSize; y += 8) {
        for (int32_t x = 0; x + 8 <= kiScapeRndSize; x += 8) {
            ScapeExpectNear(Mean(viAfter, x, y), Mean(viBefore, x, y), 1,
                            "window " + std::to_string(x) + "," + std::to_string(y));
        }
    }
}

TEST_F(ScapeRenderWinTest, LavaGlowBrightensTheRedPage)
{
    ASSERT_NE(m_pxDevice, nullptr);
    StartRenderer(true);
    *GetWaveValue(0) = 1.0f;
    const std::vector<uint32_t> viPlain = Render();
    m_xRenderer.SetLavaGlow(true);
    const std::vector<uint32_t> viGlow = Render();
    ASSERT_FALSE(viPlain.empty());
    ASSERT_EQ(viPlain.size(), viGlow.size());
    // 2 t0 t1 v0 keeps the page colour; t0^9 c0 adds about 28 to red.
    const std::array<int32_t, 3> aiPlain = Mean(viPlain, 124, 124);
    const std::array<int32_t, 3> aiGlow = Mean(viGlow, 124, 124);
    // The red texel is 204 / 255 = 0.8, and 0.8 to the ninth power is still about 0.13. The green
    // one is 34 / 255 = 0.13, whose ninth power is practically zero. Red must therefore rise
    // clearly while green stays where it was.
    EXPECT_GT(aiGlow[0], aiPlain[0] + 8);
    EXPECT_NEAR(aiGlow[1], aiPlain[1], 3);
    m_xRenderer.SetLavaGlow(false);
    EXPECT_EQ(Render(), viPlain) << "glow off gives the plain image again";
}

TEST_F(ScapeRenderWinTest, ShadowMapGetsTheLightCasterBoxesAndTheLandscape)
{
    ASSERT_NE(m_pxDevice, nullptr);
    CScapeShadowRecorder& xShadow = m_xShadowRecorder;
    xShadow.m_iMode = IScapeShadowMaps::kiModeCasterBoxes4;
    // Added and started before StartRenderer, because the renderer asks for its shadow map slot
    // during its own start, as the two checks after it show.
    ASSERT_TRUE(m_xRig.Mgr().AddModuleToPass(0, &xShadow, true));
    xShadow.OnInit(nullptr);
    StartRenderer(true);
    EXPECT_EQ(m_xRenderer.GetShadowSlot(), 0);
    EXPECT_TRUE(ScapeHas(xShadow.m_vsCalls, "slot 0 -1"));
    const std::vector<uint32_t> viImage = Render();

    const Vec3 vSun = m_xSky.GetSunDirection();
    // The light runs opposite to the sun's direction, and the first vector has its z tripled. A
    // sun at (0, -0.98, 0.2) gives (0, 0.98, -0.6) here and (0, 0.98, -0.2) for the second vector.
    ScapeExpectVec(xShadow.m_avLight[0], Vec3(-vSun.x, -vSun.y, -3.0f * vSun.z));
    ScapeExpectVec(xShadow.m_avLight[1], Vec3(-vSun.x, -vSun.y, -vSun.z));
    // Every block of the flat map is in view; the boxes are the blocks
    // themselves, 4 units high in mode 4.
    ASSERT_EQ(xShadow.m_vxCasters.size(), m_xRenderer.GetVisibility().GetInMap().size());
    ASSERT_FALSE(xShadow.m_vxCasters.empty());
    for (const CAABox& krBox : xShadow.m_vxCasters) {
        EXPECT_FLOAT_EQ(krBox.m_vSize.x, 32.0f);
        EXPECT_FLOAT_EQ(krBox.m_vSize.z, 4.0f);
        EXPECT_FLOAT_EQ(std::fmod(krBox.m_vOrigin.x, 32.0f), 0.0f);
    }
    EXPECT_FLOAT_EQ(xShadow.m_fBias, -0.3f);
    for (const char* pkCall : {"camera", "casters", "frustum", "map", "map end", "landscape shadow"}) {
        EXPECT_TRUE(ScapeHas(xShadow.m_vsCalls, pkCall)) << pkCall;
    }
    // Each frame's map starts cleared: the request comes between the fit
    // and the depth pass.
    const auto xAt = [&](const char* p_pkCall) {
        // Gives the place of the first matching call, or the length of the list when there is
        // none. A missing "frustum" or "update" thus fails the comparisons below, and "map" has
        // already been shown to be present.
        return std::find(xShadow.m_vsCalls.begin(), xShadow.m_vsCalls.end(), p_pkCall) - xShadow.m_vsCalls.begin();
    };
    EXPECT_LT(xAt("frustum"), xAt("update"));
    EXPECT_LT(xAt("update"), xAt("map"));
    // Shader model 3 receives in one pass with the map on stage 2.
    EXPECT_EQ(std::count(xShadow.m_vsCalls.begin(), xShadow.m_vsCalls.end(), "receive 1"), 1);
    EXPECT_EQ(std::count(xShadow.m_vsCalls.begin(), xShadow.m_vsCalls.end(), "receive end"), 1);
    ScapeExpectNear(Mean(viImage, 124, 124), kaiScapeRed, 3, "centre");

    // Within a quarter second the slot's stored vectors are used; zero ones
    // become (1, 0, 0). Two preparations back to back take milliseconds.
    CUpdateContext xCtx;
    CRenderContext xRCtx;
    xRCtx.m_fViewDepth = 1000.0f;
    // More than a quarter second may have passed since the frame above, so this first call may
    // still work out a fresh light. The second follows at once and is certain to use the stored
    // pair.
    m_xRenderer.OnPreRender(xCtx, xRCtx);
    m_xRenderer.OnPreRender(xCtx, xRCtx);
    ScapeExpectVec(xShadow.m_avLight[0], Vec3(1.0f, 0.0f, 0.0f));
    ScapeExpectVec(xShadow.m_avLight[1], Vec3(1.0f, 0.0f, 0.0f));
}

// A map whose half below y = 128 stands 20 units higher, under the low
// morning sun shining towards +y: the real shadow module darkens the low
// ground in the step's lee, about 33 units deep, and nothing else. Lit and
// shadowed ground are compared in the same frame: with shadows on, the
// pages are lit by the receive shaders, not the fixed-function light.
TEST_F(ScapeRenderWinTest, AStepShadowsTheLowGroundBesideIt)
{
    ASSERT_NE(m_pxDevice, nullptr);
    for (int32_t iBlockY = 0; iBlockY < kiScapeRndBlocks / 2; ++iBlockY) {
        for (int32_t iBlockX = 0; iBlockX < kiScapeRndBlocks; ++iBlockX) {
            // Adds to the present height, so the four block rows below y = 128 go from 20 to 40
            // and the rest stays at 20.
            m_xTerrain.AddBlockHeight(iBlockX, iBlockY, 20.0f);
        }
    }
    m_xTerrain.UpdateNormals(nullptr);
    // Sun at elevation 0.2 towards -y: light (0, 0.98, -0.6), a shadow of
    // about 33 units.
    m_xSky.SetDayTime(0.0f, 0.0f);
    // 0x80 is about 0.5 of full brightness, the ambient value behind the expected shadow factor of
    // 0.65 further down.
    m_xLights.m_iAmbientColor = 0xFF808080u;
    ASSERT_TRUE(m_xRig.Mgr().AddModuleToPass(0, &m_xShadow, true));
    CDefaultModuleParam xParam(&m_xRig.Mgr(), 0);
    m_xShadow.OnInit(&xParam);
    CPropDB xDB;
    xDB.GetRoot()->SetValueI("Enable", 1);
    xDB.GetRoot()->SetValueI("ScapeShadow", 1);
    xDB.GetRoot()->SetValueI("ShadowTextureSize", 512);
    // Read after OnInit and from a database of the test's own, so these values replace whatever
    // the start took from the config.
    m_xShadow.ReadConfig(xDB.GetRoot());
    m_bPrepareInScene = true;
    StartRenderer(true);
    for (const int32_t iMode : {4, 1}) {
        // The tweaks are shared by the whole class and can be changed between frames, so both
        // modes are tried on one started renderer. The check of GetShadowType makes sure the frame
        // really used the mode asked for.
        CShadowRenderer::Tweaks().m_iShadowMode = iMode;
        const std::vector<uint32_t> viPixels = Render();
        ASSERT_FALSE(viPixels.empty());
        ASSERT_EQ(m_xShadow.GetShadowType(), iMode);
        // Red mean of the window centred on a point of the ground. The height passed in must match
        // the ground there, 20 on the low half and 40 on the high one, or the perspective shifts
        // the window.
        const auto xRed = [&](float p_fX, float p_fY, float p_fZ) {
            const Vec3 vAt = m_pxDevice->ProjectPoint(Vec3(p_fX, p_fY, p_fZ));
            return Mean(viPixels, static_cast<int32_t>(vAt.x) - 4, static_cast<int32_t>(vAt.y) - 4)[0];
        };
        // The step is 20 high, so its shadow reaches 20 * 0.98 / 0.6 = 32.7 units, from y = 128 to
        // about 160.7. The samples at 140 and 150 lie inside it, those at 175 and 200 beyond its
        // end, and the one at 60 on top of the step.
        const int32_t iLowLit = xRed(128.0f, 200.0f, 20.0f);
        const int32_t iHighLit = xRed(128.0f, 60.0f, 40.0f);
        EXPECT_GT(iLowLit, 40) << "mode " << iMode;
        EXPECT_NEAR(iHighLit, iLowLit, 3) << "mode " << iMode;
        // The shadow colour with ambient A = 0.5 and intensity 0.7 is 0.65.
        for (const float fY : {140.0f, 150.0f}) {
            EXPECT_NEAR(xRed(128.0f, fY, 20.0f), iLowLit * 0.65f, 8) << "mode " << iMode << " at " << fY;
        }
        EXPECT_NEAR(xRed(128.0f, 175.0f, 20.0f), iLowLit, 3) << "mode " << iMode;
    }
    m_xShadow.OnDone();
    // The tweaks outlive this test's modules, so the defaults are put back for the tests that run
    // after it in the same process.
    CShadowRenderer::Tweaks() = SShadowTweaks();
}

TEST_F(ScapeRenderWinTest, AShadowModuleWithoutTheLandscapeFaceIsSkipped)
{
    ASSERT_NE(m_pxDevice, nullptr);
    ASSERT_TRUE(m_xRig.Mgr().AddModuleToPass(0, &m_xPlainShadow, true));
    m_xPlainShadow.OnInit(nullptr);
    // The capture has to begin before the start, since the message about the skipped module is
    // written then.
    tltest::CLogCapture xLog;
    StartRenderer(true);
    // A shadow module with the landscape interface got slot 0 in the earlier test; -2 marks one
    // that was found but can't be used.
    EXPECT_EQ(m_xRenderer.GetShadowSlot(), -2);
    const std::vector<uint32_t> viImage = Render();
    ASSERT_FALSE(viImage.empty());
    ScapeExpectNear(Mean(viImage, 124, 124), kaiScapeRed, 3, "centre");
    const std::vector<std::string> vsLines = tltest::CLogCapture::Texts("VeskGfx.Terrain");
    // Exactly one line, although a frame has been drawn since: the message belongs to the start
    // and isn't repeated while rendering.
    EXPECT_EQ(std::count(vsLines.begin(), vsLines.end(), "shadow module offers no landscape shadow maps: skipped"), 1);
}

TEST_F(ScapeRenderWinTest, OverlayLayersDrawTheirVisibleBlocksBlendedAdditiveLast)
{
    ASSERT_NE(m_pxDevice, nullptr);
    StartRenderer(true);
    std::vector<std::string> vsLog;
    CScapeLayerRecorder xAdd(vsLog, "add", true);
    CScapeLayerRecorder xBlend(vsLog, "blend", false);
    CScapeLayerRecorder xOff(vsLog, "off", false);
    xOff.m_bEnabled = false;
    for (CScapeLayerRecorder* pxLayer : {&xAdd, &xBlend, &xOff}) {
        // Block 3 lies on the map and in view, block 99 far outside the 8 x 8 blocks, so each
        // queue holds one entry to keep and one to release.
        pxLayer->m_vxQueue.push_back(SScapeOverlayEntry{3, 3, {0, 0}, 0});
        pxLayer->m_vxQueue.push_back(SScapeOverlayEntry{99, 99, {0, 0}, 0});
        m_xRenderer.AddOverlayLayer(pxLayer);
    }
    // Adding the same layer twice must change nothing. A second registration would show up as
    // another "add draw" line in the log.
    m_xRenderer.AddOverlayLayer(&xAdd);
    // Set by hand so that the check after the frame can see the renderer clear it.
    m_xLights.m_bFogOverride = true;
    Render();
    const std::vector<CVisibleBlock>& krInView = m_xRenderer.GetVisibility().GetInMap();
    // The expected log relies on block (3, 3) being visible. If the camera or the map changes,
    // this fails first and tells why.
    ASSERT_TRUE(std::any_of(krInView.begin(), krInView.end(),
                            [](const CVisibleBlock& p_krBlock) { return p_krBlock.m_iX == 3 && p_krBlock.m_iY == 3; }));
    // The switched-off layer's queue goes first, then the blocks out of view.
    const std::vector<std::string> vsWanted = {"off release 3",
                                               "off release 99",
                                               "add release 99",
                                               "blend release 99",
                                               "blend draw zwrite 0 block 3",
                                               "add draw zwrite 0 block 3"};
    // The additive layer was added first and yet is drawn last, so the order comes from the blend
    // kind and not from the order of adding.
    EXPECT_EQ(vsLog, vsWanted);
    // Drawing doesn't use up an entry. It stays queued until its block leaves the view, its layer
    // is switched off or the device is reset.
    EXPECT_EQ(xAdd.m_vxQueue.size(), 1u);
    EXPECT_TRUE(xOff.m_vxQueue.empty());
    EXPECT_FALSE(m_xLights.m_bFogOverride);
    // Both values start at 0, which is neither of the expected ones, so a read that changes
    // nothing can't pass.
    uint32_t iZWrite = 0;
    uint32_t iCull = 0;
    m_pxDevice->GetRenderState(D3DRS_ZWRITEENABLE, iZWrite);
    m_pxDevice->GetRenderState(D3DRS_CULLMODE, iCull);
    EXPECT_EQ(iZWrite, 1u);
    EXPECT_EQ(iCull, static_cast<uint32_t>(D3DCULL_CCW));

    // A device reset releases every queued entry, switched off or not.
    xOff.m_vxQueue.push_back(SScapeOverlayEntry{5, 5, {0, 0}, 0});
    vsLog.clear();
    DropTarget();
    m_xRig.Mgr().ResetDevice();
    for (const char* pkCall : {"add release 3", "blend release 3", "off release 5"}) {
        EXPECT_TRUE(ScapeHas(vsLog, pkCall)) << pkCall;
    }
    EXPECT_TRUE(xAdd.m_vxQueue.empty() && xBlend.m_vxQueue.empty() && xOff.m_vxQueue.empty());
    // The layers are locals whose addresses the renderer has been given, so they are taken out
    // before they go out of scope.
    for (CScapeLayerRecorder* pxLayer : {&xAdd, &xBlend, &xOff}) {
        m_xRenderer.RemoveOverlayLayer(pxLayer);
    }
}

TEST_F(ScapeRenderWinTest, WaterShorelineAndDustMaterialsAndStateLists)
{
    ASSERT_NE(m_pxDevice, nullptr);
    StartRenderer(true);
    const int32_t iAnim = m_xTextures.DefineAnimatedTexture("Animated_Seascape");
    EXPECT_EQ(m_xTextures.GetAnimatedFrames(iAnim), 32);
    EXPECT_GE(m_xRenderer.GetWaterMaterial(), 0);
    EXPECT_EQ(m_xMaterials.FindNamedMaterial(YStr("*water")), m_xRenderer.GetWaterMaterial());
    EXPECT_GE(m_xRenderer.GetShorelineMaterial(), 0);
    EXPECT_GE(m_xRenderer.GetDustMaterial(), 0);
    EXPECT_NE(m_xRenderer.GetShorelineMaterial(), m_xRenderer.GetDustMaterial());
    EXPECT_FALSE(m_xRenderer.GetGridStates().GetValues().NumEntries() == 0);
    EXPECT_FALSE(m_xRenderer.GetSeaFloorStates().GetValues().NumEntries() == 0);

    // The animation is made once; without the water texture the id is -1.
    m_xRenderer.ReadConfig(nullptr);
    // Still 32 and not 64: reading the config again must not append the frames a second time.
    EXPECT_EQ(m_xTextures.GetAnimatedFrames(iAnim), 32);
    m_xRenderer.Settings().m_bUseWaterTexture = false;
    // The setting goes through the config because ReadConfig replaces the fields with the stored
    // values. Without this write the next read would switch the water texture on again.
    m_xRenderer.WriteConfig(nullptr);
    m_xRenderer.ReadConfig(nullptr);
    EXPECT_EQ(m_xRenderer.GetWaterMaterial(), -1);
}

TEST_F(ScapeRenderWinTest, GridLinesShowOnlyWhereTheyLie)
{
    ASSERT_NE(m_pxDevice, nullptr);
    m_bFarFog = true;
    StartRenderer(true);
    const std::vector<uint32_t> viPlain = Render();
    ASSERT_EQ(viPlain.size(), static_cast<size_t>(kiScapeRndSize * kiScapeRndSize));
    m_xRenderer.SetGridMode(1);
    EXPECT_EQ(m_xRenderer.GetGridColor(), 0xFF7F7F7Fu);
    const std::vector<uint32_t> viGrid = Render();
    ASSERT_EQ(viGrid.size(), viPlain.size());
    const auto xPixel = [](const std::vector<uint32_t>& p_krviImage, int32_t p_iX, int32_t p_iY) {
        return p_krviImage[static_cast<size_t>(p_iY * kiScapeRndSize + p_iX)];
    };
    const auto xChannelsNear = [](uint32_t p_iA, uint32_t p_iB, int32_t p_iTolerance) {
        // Goes through blue, green and red at shifts 0, 8 and 16. The top byte isn't compared.
        for (int32_t iShift = 0; iShift < 24; iShift += 8) {
            if (std::abs(static_cast<int32_t>((p_iA >> iShift) & 0xFFu) -
                         static_cast<int32_t>((p_iB >> iShift) & 0xFFu)) > p_iTolerance) {
                return false;
            }
        }
        return true;
    };
    for (float fLine = 64.0f; fLine <= 192.0f; fLine += 32.0f) {
        // A square's middle keeps the page; the line through x = fLine is grey.
        const Vec3 vMiddle = m_pxDevice->ProjectPoint(Vec3(fLine + 2.0f, fLine + 2.0f, 20.0f));
        // The point lies 2 units in from the lines on both axes, which is the middle of a square 4
        // units wide and as far from any line as it can get.
        const int32_t iMx = static_cast<int32_t>(vMiddle.x);
        const int32_t iMy = static_cast<int32_t>(vMiddle.y);
        EXPECT_TRUE(xChannelsNear(xPixel(viGrid, iMx, iMy), xPixel(viPlain, iMx, iMy), 3)) << fLine;
        const Vec3 vOnLine = m_pxDevice->ProjectPoint(Vec3(fLine, fLine + 2.0f, 20.1f));
        bool bGrey = false;
        // Allows a line to land one pixel to either side of the projected column. The row needs no
        // such slack, since a line of constant x runs down the screen.
        for (int32_t dx = -1; dx <= 1; ++dx) {
            bGrey = bGrey ||
                    xChannelsNear(xPixel(viGrid, static_cast<int32_t>(vOnLine.x) + dx, static_cast<int32_t>(vOnLine.y)),
                                  0x7F7F7Fu, 3);
        }
        EXPECT_TRUE(bGrey) << fLine << " at " << vOnLine.x << "," << vOnLine.y << std::hex << " "
                           << xPixel(viGrid, static_cast<int32_t>(vOnLine.x) - 1, static_cast<int32_t>(vOnLine.y))
                           << " " << xPixel(viGrid, static_cast<int32_t>(vOnLine.x), static_cast<int32_t>(vOnLine.y))
                           << " "
                           << xPixel(viGrid, static_cast<int32_t>(vOnLine.x) + 1, static_cast<int32_t>(vOnLine.y));
    }
    m_xRenderer.SetGridMode(0);
    EXPECT_EQ(Render(), viPlain) << "grid off again";
}

TEST_F(ScapeRenderWinTest, TheSeaFloorShowsBeyondTheMapEdge)
{
    ASSERT_NE(m_pxDevice, nullptr);
    m_bFarFog = true;
    StartRenderer(true);
    const std::vector<uint32_t> viImage = Render();
    ASSERT_EQ(viImage.size(), static_cast<size_t>(kiScapeRndSize * kiScapeRndSize));
    EXPECT_FALSE(m_xRenderer.IsSeaFloorDirty());
    // From a height of 600 the map no longer fills the picture, so points 40 units outside it come
    // into view.
    const std::vector<uint32_t> viFar = Render(600.0f);
    const uint32_t iFloor = m_xSky.GetRowColor(CSkyMgr::kiRowSea);
    // The floor takes its colour from the sky's sea row while a frame is prepared and drawn, so
    // the wanted colour is read from there after rendering.
    EXPECT_EQ(m_xRenderer.GetSeaFloorColor(), iFloor);
    const std::array<int32_t, 3> aiFloor = {static_cast<int32_t>((iFloor >> 16) & 0xFFu),
                                            static_cast<int32_t>((iFloor >> 8) & 0xFFu),
                                            static_cast<int32_t>(iFloor & 0xFFu)};
    // Left of the map and below it: the floor, not the black clear colour.
    const Vec3 vWest = m_pxDevice->ProjectPoint(Vec3(-40.0f, 128.0f, -0.1f));
    const Vec3 vSouth = m_pxDevice->ProjectPoint(Vec3(128.0f, -40.0f, -0.1f));
    for (const Vec3& rkAt : {vWest, vSouth}) {
        // The 8 x 8 window around the point has to lie inside the picture, since Mean would
        // otherwise read pixels of another row or past the end.
        ASSERT_TRUE(rkAt.x >= 4.0f && rkAt.x < kiScapeRndSize - 12.0f && rkAt.y >= 4.0f &&
                    rkAt.y < kiScapeRndSize - 12.0f)
            << rkAt.x << "," << rkAt.y << std::hex << " "
            << viFar[static_cast<size_t>(rkAt.y) * kiScapeRndSize + static_cast<size_t>(rkAt.x)] << " want " << iFloor;
        ScapeExpectNear(Mean(viFar, static_cast<int32_t>(rkAt.x) - 4, static_cast<int32_t>(rkAt.y) - 4), aiFloor, 3,
                        "beyond the edge");
    }
}

TEST_F(ScapeRenderWinTest, AMapWithoutSizeLeavesTheSeaFloorToBeBuiltAgain)
{
    ASSERT_NE(m_pxDevice, nullptr);
    StartRenderer(true);
    // With the map's size gone, the next frame can't build the floor and must leave it marked, so
    // that a later frame tries again. No event is sent after the new InitMap: the frame itself has
    // to notice.
    m_xTerrain.Clear();
    Render();
    EXPECT_TRUE(m_xRenderer.IsSeaFloorDirty());
    ASSERT_TRUE(m_xTerrain.InitMap(64, 64, 20.0f));
    Render();
    EXPECT_FALSE(m_xRenderer.IsSeaFloorDirty());
}

TEST_F(ScapeRenderWinTest, PicksFollowTheVisibleBlocks)
{
    ASSERT_NE(m_pxDevice, nullptr);
    StartRenderer(true);
    // A pick searches the blocks found visible by the last frame, so a frame has to be drawn
    // before the first ray.
    Render();
    // Starts at a point the ray can't hit, so the checks show that a hit really writes the result.
    // The later miss must leave it as it was.
    Vec3 vHit(-1.0f, -1.0f, -1.0f);
    ASSERT_TRUE(m_xRenderer.IntersectRay(CRay(Vec3(100.5f, 90.3f, 300.0f), Vec3(0, 0, -1)), vHit, false));
    EXPECT_NEAR(vHit.x, 100.5f, 1e-3f);
    EXPECT_NEAR(vHit.z, 20.0f, 1e-3f);
    const Vec3 vKept = vHit;
    EXPECT_FALSE(m_xRenderer.IntersectRay(CRay(Vec3(100.5f, 90.3f, 300.0f), Vec3(0, 0, 1)), vHit, false));
    EXPECT_EQ(vHit.x, vKept.x);
    EXPECT_EQ(m_xRenderer.GetWaveSeaLevel(-121.0f, 0.0f, 0.0f, -16.0f), m_xRenderer.GetSeaLevel());
}

namespace {

// The empty braces set the remaining fields to zero, so a block is described by its position
// alone.
CVisibleBlock ScapeSeenBlock(int16_t p_iX, int16_t p_iY)
{
    CVisibleBlock xBlock{};
    xBlock.m_iX = p_iX;
    xBlock.m_iY = p_iY;
    return xBlock;
}

// The cast isn't checked at run time, so use it just for blocks a CPassabilityRenderer has made.
// The reference holds as long as that block stays in the view.
const CPassabilityBlockData& ScapePassData(const CPassabilityRenderer& p_krView, size_t p_iAt)
{
    return static_cast<const CPassabilityBlockData&>(*p_krView.GetBlocks()[p_iAt].m_pxData);
}

}  // namespace

TEST_F(ScapeRenderWinTest, PassabilityViewFollowsTheVisibleBlocks)
{
    ASSERT_NE(m_pxDevice, nullptr);
    CPassabilityRenderer xView(&m_xTerrain);
    EXPECT_TRUE(xView.Setup(3));
    EXPECT_EQ(xView.GetSetupValue(), 3);
    EXPECT_FALSE(xView.IsAdditive());
    // A block on the flat map at 20 and one beside the map (height 2.0).
    xView.SyncBlocks({ScapeSeenBlock(1, 1), ScapeSeenBlock(-2, 0)}, *m_pxDevice);
    ASSERT_EQ(xView.GetBlocks().size(), 2u);
    const CPassabilityBlockData& krFlat = ScapePassData(xView, 0);
    // A block of 32 x 32 units is split into 16 x 16 = 256 squares of 2 units, and on flat ground
    // they are passable without exception.
    EXPECT_EQ(krFlat.m_iPassable, 256);
    EXPECT_EQ(krFlat.m_iBlocked, 0);
    ASSERT_NE(krFlat.m_xBuffer.Get(), nullptr);
    // Two triangles, and so six indices, for each of the 256 squares.
    EXPECT_EQ(krFlat.m_xBuffer->GetIndexCount(), 256u * 6);
    EXPECT_EQ(ScapePassData(xView, 1).m_iPassable, 0);
    EXPECT_EQ(ScapePassData(xView, 1).m_iBlocked, 256);

    // (-2, 0) left the view, (2, 2) came into it; (1, 1) is kept as it was.
    xView.SyncBlocks({ScapeSeenBlock(2, 2), ScapeSeenBlock(1, 1)}, *m_pxDevice);
    ASSERT_EQ(xView.GetBlocks().size(), 2u);
    // The same address shows that the block's data was kept rather than built again. Kept blocks
    // come first and new ones after them, whatever their order in the list passed in.
    EXPECT_EQ(&ScapePassData(xView, 0), &krFlat);
    EXPECT_EQ(xView.GetBlocks()[1].m_iX, 2);
    EXPECT_EQ(xView.GetBlocks()[1].m_iY, 2);
    EXPECT_EQ(ScapePassData(xView, 1).m_iPassable, 256);
}

TEST_F(ScapeRenderWinTest, PassabilityViewTintsTheGroundGreenOnlyWhenOn)
{
    ASSERT_NE(m_pxDevice, nullptr);
    StartRenderer(true);
    // Straight down onto the cell centre (129, 129), 20 above the ground.
    m_fLookX = 129.0f;
    m_fLookY = 129.0f;
    const std::vector<uint32_t> viBare = Render(40.0f);
    ASSERT_FALSE(viBare.empty());
    CPassabilityRenderer xView(&m_xTerrain);
    xView.Attach(&m_xRenderer);
    xView.m_bEnabled = false;
    m_xRenderer.AddOverlayLayer(&xView);
    // The layer is registered but switched off, so the frame must match bit for bit, and no block
    // data may have been built for it either.
    EXPECT_EQ(Render(40.0f), viBare) << "switched off, the frame is unchanged";
    EXPECT_TRUE(xView.GetBlocks().empty());
    xView.m_bEnabled = true;
    const std::vector<uint32_t> viTinted = Render(40.0f);
    // Taken out before the next assertion: a failing one leaves the test at once, and the renderer
    // would be left holding the address of a local that is gone.
    m_xRenderer.RemoveOverlayLayer(&xView);
    ASSERT_FALSE(viTinted.empty());
    EXPECT_FALSE(xView.GetBlocks().empty());
    // The quad's green at alpha 0x7F over the page.
    const std::array<int32_t, 3> aiGround = Mean(viBare, 124, 124);
    const std::array<int32_t, 3> aiQuad = {0x4E, 0xFF, 0x00};
    std::array<int32_t, 3> aiWanted = {};
    for (int32_t c = 0; c < 3; ++c) {
        // Ordinary alpha blending with 0x7F = 127 of 255. Over ground of (218, 36, 36) it gives
        // (78 * 127 + 218 * 128) / 255 = 148 for red, 145 for green and 18 for blue.
        aiWanted[c] = (aiQuad[c] * 0x7F + aiGround[c] * (255 - 0x7F)) / 255;
    }
    ScapeExpectNear(Mean(viTinted, 124, 124), aiWanted, 8, "centre");
}
