// The water renderer module on a real device: start-up reports, the
// resources of each way of drawing, the lookup textures read back, the
// terrain events, device resets and pictures of both ways read back.
#include "../ShoreFixtures.h"
#include "ScapePageFixtures.h"
#include "TextureMgrRig.h"
#include "VeskTextureFixtures.h"
#include "VeskTestSupport.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskClock.h"
#include "veskCore/veskLightRenderer.h"
#include "veskCore/veskProjection.h"
#include "veskCore/win/veskDXGTexture.h"
#include "veskCore/win/veskLightDeviceDX.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskGfx/effects/veskSkyMgr.h"
#include "veskGfx/landscape/win/veskScapeRenderer.h"
#include "veskGfx/landscape/win/veskScapeSeaRenderer.h"
#include "veskGfx/landscape/win/veskScapeTextureMgr.h"
#include "veskGfx/veskTerrain.h"

#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <d3d9.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// Side of the square device and of the pictures read back, in pixels. Mean() uses it as the row
// width, so the rig, the target and the patch loops must agree on it.
constexpr int32_t kiSeaSize = 256;
// The water material's two pictures: the caustics animation's frames and
// the sky map.
constexpr uint32_t kiSeaCaustics = 0xFF2060E0u;
// With the caustics colour above, this gives a water tint no channel of which reaches 255: red 32
// * 127/255 + 16 = 31, green 96 * 127/255 + 24 = 71, blue 224 * 127/255 + 48 = 159. A wrong term
// in the blend therefore cannot hide behind the clamp.
constexpr uint32_t kiSeaSkyMap = 0xFF101830u;

// The start-up hook is a plain function that carries no context pointer, so the reports it
// collects live in one list for the whole process. A test must clear the list before it installs
// the hook.
std::vector<std::string>& SeaStartupTexts()
{
    static std::vector<std::string> s_vsTexts;
    return s_vsTexts;
}

// Keeps the report's text alone and ignores the other four arguments. The text is copied into the
// list, so it can be compared after the call has returned.
void SeaRecordStartup(const char*, int32_t, const char*, int32_t, const char* p_pkText)
{
    SeaStartupTexts().emplace_back(p_pkText);
}

// Collects the device's streams whose name contains "ScapeSea" and cuts each name after its first
// ": ", so a name ending in ": WaterStream" yields "WaterStream". Names are expected to contain
// that separator. Being a set, the result does not depend on the order in which the streams were
// made.
std::set<std::string> SeaStreamNames(CDXGDevice& p_rxDevice)
{
    std::set<std::string> xNames;
    for (CDXGVStream* pxStream : p_rxDevice.GetStreams()) {
        const std::string sName = pxStream->GetName().c_str();
        if (sName.find("ScapeSea") != std::string::npos) {
            xNames.insert(sName.substr(sName.find(": ") + 2));
        }
    }
    return xNames;
}

// A texture of one colour, made on the device.
YRefPtr<CDXGBaseTexture> SeaSolidTexture(CDXGDevice& p_rxDevice, uint32_t p_iColor)
{
    // A failed creation gives back a null reference and a failed lock gives back the texture
    // unfilled; neither is reported here.
    YRefPtr<CDXGTexture> xTexture(p_rxDevice.CreateDynamicTexture(4, 4, kFK_A8R8G8B8));
    int32_t iPitch = 0;
    void* pBits = nullptr;
    if (xTexture.Get() != nullptr && xTexture->LockRect(iPitch, pBits, true)) {
        for (int32_t y = 0; y < 4; ++y) {
            // Rows are stepped by the locked pitch in bytes, which may be larger than the 16 bytes
            // that four texels need.
            auto* piRow = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pBits) + y * iPitch);
            std::fill(piRow, piRow + 4, p_iColor);
        }
        xTexture->UnlockRect();
    }
    // The base-class reference is made while xTexture still holds the texture, so it does not die
    // when the local reference goes.
    return YRefPtr<CDXGBaseTexture>(xTexture.Get());
}

// The screen-effects module's water face with solid-colour textures.
class CSeaFiltersDouble : public CModule, public IWaterScreenFilters
{
    VESK_MODULE_ID("SeaTest::CFilters", "FXPOSTFX")

public:
    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "FXPostEffects"; }
    // Only marks the module as started and never looks at the parameter, which is why AddFilters()
    // can pass null.
    void OnInit(CModuleParam*) override { SetState(kiStarted); }
    CDXGBaseTexture* CaptureBackBuffer() override
    {
        // The counters let a test see that the water really asked for the picture, and how often,
        // apart from what ends up on screen.
        ++m_iCaptures;
        return m_xCapture.Get();
    }
    bool HoldReflectionFilter() override
    {
        // Holding succeeds each time here, so the water never has to deal with a refused filter in
        // these tests.
        ++m_iHolds;
        return true;
    }
    void ReleaseReflectionFilter() override { ++m_iReleases; }
    CDXGBaseTexture* GetReflectionTexture() override { return m_xReflection.Get(); }

    // The getters hand out raw pointers, so these two references are what keeps the textures
    // alive. Both are null until AddFilters() fills them.
    YRefPtr<CDXGBaseTexture> m_xCapture;
    YRefPtr<CDXGBaseTexture> m_xReflection;
    int32_t m_iCaptures = 0;
    int32_t m_iHolds = 0;
    int32_t m_iReleases = 0;
};

// Reads one 32-bit word of a locked texture. The index counts words from the start of the lock and
// takes no account of the pitch, so it addresses texels of the first row as long as it is below
// the width.
uint32_t SeaReadTexel(CDXGBaseTexture* p_pxTexture, int32_t p_iTexel)
{
    auto* pxTexture = dynamic_cast<CDXGTexture*>(p_pxTexture);
    int32_t iPitch = 0;
    void* pBits = nullptr;
    // A null pointer, a texture of another class and a failed lock all end in the same marker
    // value. None of the values expected by the callers equals it, so such a failure shows up as a
    // mismatch.
    if (pxTexture == nullptr || !pxTexture->LockRect(iPitch, pBits, false)) {
        return 0xBADBADu;
    }
    const uint32_t iTexel = static_cast<const uint32_t*>(pBits)[p_iTexel];
    pxTexture->UnlockRect();
    return iTexel;
}

// Compares red, green and blue one by one with a tolerance. The checks are non-fatal, so one bad
// patch reports all its wrong channels and the caller's loop goes on to the next patch.
void SeaExpectNear(const std::array<int32_t, 3>& p_krSeen, const std::array<int32_t, 3>& p_krWanted, int32_t p_iTol,
                   const std::string& p_krWhere)
{
    for (int32_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(p_krSeen[static_cast<size_t>(c)], p_krWanted[static_cast<size_t>(c)], p_iTol)
            << p_krWhere << " channel " << c;
    }
}

}  // namespace

// The water module is alone in its manager, so each module it requires is missing. The test checks
// that start-up goes on after the first missing one, reports them all and leaves the module not
// started.
TEST(ScapeSeaStart, EachMissingRequiredModuleIsReported)
{
    vesktest::CEngineConfig xConfig("vesk_sea_start_");
    CModuleMgr xMgr;
    xMgr.SetPassCount(1);
    CScapeSeaRenderer xSea;
    ASSERT_TRUE(xMgr.AddModuleToPass(0, &xSea, true));
    SeaStartupTexts().clear();
    // The hook is static in the module manager and outlives this test's manager, so the old one is
    // kept and put back straight after OnInit().
    CModuleMgr::StartupErrorHook pfOld = CModuleMgr::SetStartupErrorHook(SeaRecordStartup);
    CDefaultModuleParam xParam(&xMgr, 0);
    xSea.OnInit(&xParam);
    CModuleMgr::SetStartupErrorHook(pfOld);
    const std::vector<std::string> vsExpected = {
        "Vesk::CScapeSeaRenderer needs Vesk::CDirectGraphics",     "Vesk::CScapeSeaRenderer needs Vesk::CTerrain",
        "Vesk::CScapeSeaRenderer needs Vesk::CScapeScapeRenderer", "Vesk::CScapeSeaRenderer needs Vesk::CMaterialMgr",
        "Vesk::CScapeSeaRenderer needs Vesk::CMaterialRender",     "Vesk::CScapeSeaRenderer needs Vesk::CSkyMgr",
        "Vesk::CScapeSeaRenderer needs Vesk::CTextureMgr"};
    // Comparing whole vectors checks the order of the reports as well, and rules out a repeated or
    // additional one.
    EXPECT_EQ(SeaStartupTexts(), vsExpected);
    EXPECT_NE(xSea.GetState(), CModule::kiStarted);
    EXPECT_EQ(xSea.GetScapeRenderer(), nullptr);
    // The fallback preset and the built-ins, with no device.
    EXPECT_EQ(xSea.GetPresets().Num(), 8);
    EXPECT_EQ(xSea.GetPresets().GetCurrentIndex(), 0);
    // OnDone() has to cope with a module whose start-up failed.
    xSea.OnDone();
}

namespace {

// The landscape and water modules on a 256 x 256 device: an 8 x 8-block
// map at height 20 whose left half (block columns 0-3) lies at height 4,
// below the sea level of 16, under a camera 300 units above its centre.
class ScapeSeaWinTest : public ::testing::Test
{
protected:
    // Builds the world in dependency order: picture files, texture manager, the other modules, the
    // map, and last the landscape renderer. The sky module is only added, not initialised. The
    // light renderer waits for StartFog() and the water for StartSea(), so each test can choose
    // their settings first. A fatal failure here keeps the test body from running.
    void SetUp() override
    {
        m_pxDevice = m_xRig.Start();
        ASSERT_NE(m_pxDevice, nullptr);
        CModuleMgr& rxMgr = m_xRig.Mgr();
        const std::filesystem::path xTex = m_xRig.Config().Dir() / "Tex";
        ASSERT_TRUE(vesktest::WriteScapeTwoPages(xTex / "Scape"));
        // Any picture the loader reads will do for the shader water's
        // textures; the fixed-function water material is of solid colours,
        // so that its tint can be checked.
        std::vector<std::string> vsCopies = {"WaterNormalMap.tga", "shore_waves.dds"};
        // Both animations get 32 frames with two-digit numbers, from caust00.dds to caust31.dds
        // and from water_anim00.tga to water_anim31.tga. The caustics frames all have the same
        // colour, so the tint does not depend on which frame the clock picks.
        for (int32_t i = 0; i < 32; ++i) {
            const std::string sNumber = std::string(i < 10 ? "0" : "") + std::to_string(i);
            ASSERT_TRUE(vesktest::WriteBytes((xTex / "Scape" / ("caust" + sNumber + ".dds")).string(),
                                             vesktest::MakeRgbaDds(4, kiSeaCaustics, false)));
            vsCopies.push_back("water_anim" + sNumber + ".tga");
        }
        for (const std::string& krName : vsCopies) {
            std::filesystem::copy_file(xTex / "Scape" / "page1.bmp", xTex / "Scape" / krName,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        ASSERT_TRUE(vesktest::WriteBytes((xTex / "sky" / "testdome.dds").string(),
                                         vesktest::MakeRgbaDds(4, kiSeaSkyMap, false)));
        rxMgr.AddModule(&m_xTextures, true);
        CTextureMgrParam xTexParam(&rxMgr);
        // The parameter stores a bare pointer, so the string has a name of its own and lives
        // through OnInit().
        const std::string sFolder = xTex.string();
        xTexParam.m_sFolder = sFolder.c_str();
        m_xTextures.OnInit(&xTexParam);
        // The casts give the list's elements one common type, without which the braces could not
        // be looped over.
        for (CModule* pxModule : {static_cast<CModule*>(&m_xTerrain), static_cast<CModule*>(&m_xMaterials),
                                  static_cast<CModule*>(&m_xPages), static_cast<CModule*>(&m_xSky)}) {
            rxMgr.AddModule(pxModule, true);
        }
        // The pass count is set before any module is put into pass 0.
        rxMgr.SetPassCount(1);
        for (CModule* pxModule : {static_cast<CModule*>(&m_xMatRenderer), static_cast<CModule*>(&m_xLights),
                                  static_cast<CModule*>(&m_xRenderer), static_cast<CModule*>(&m_xSea)}) {
            rxMgr.AddModuleToPass(0, pxModule, true);
        }
        CDefaultModuleParam xParam(&rxMgr, 0);
        // These four start before the map exists. The landscape renderer is left out and started
        // below, once the terrain has its heights.
        for (CModule* pxModule : {static_cast<CModule*>(&m_xTerrain), static_cast<CModule*>(&m_xMaterials),
                                  static_cast<CModule*>(&m_xPages), static_cast<CModule*>(&m_xMatRenderer)}) {
            pxModule->OnInit(&xParam);
        }
        m_xPages.SetTablePath("Scape");
        m_xPages.LoadTable((xTex / "Scape" / "split.dat").string().c_str());
        m_xTerrain.SetTilePages(nullptr);
        ASSERT_TRUE(m_xTerrain.InitMap(256, 256, 20.0f));
        // Eight block columns span 256 units, so columns 0 to 3 end at x = 128, the middle of the
        // map. Neighbouring samples of 4 and 20 meet there, and the sea level of 16 crosses that
        // bank. The picture tests take their patches well to either side of it.
        for (int32_t by = 0; by < 8; ++by) {
            for (int32_t bx = 0; bx < 4; ++bx) {
                for (int32_t j = 0; j < 16; ++j) {
                    for (int32_t i = 0; i < 16; ++i) {
                        m_xTerrain.SetSampleHeight(bx, by, i, j, 4.0f);
                    }
                }
            }
        }
        // The samples were written one at a time, so the cached block heights and the normals are
        // brought up to date before the renderer starts on this map.
        m_xTerrain.ResetBlockHeightCaches();
        m_xTerrain.UpdateNormals(nullptr);
        m_xRenderer.OnInit(&xParam);
        m_xTerrain.GetEventSource().Broadcast(CTerrain::MakeMapLoadedEvent());
    }

    // Starts the water in the chosen way of drawing. The switch goes into the module's
    // configuration before OnInit(), which reads it; presets that a test adds to the configuration
    // must likewise be there before this call.
    void StartSea(bool p_bNewWater)
    {
        CModuleMgr::SetModuleConfigI(&m_xSea, "NewWater", p_bNewWater ? 1 : 0);
        CDefaultModuleParam xParam(&m_xRig.Mgr(), 0);
        m_xSea.OnInit(&xParam);
    }

    // The light renderer with the scene fog from p_fStart to p_fEnd.
    void StartFog(float p_fStart, float p_fEnd, uint32_t p_iColor)
    {
        // Only the first call connects and starts the light renderer; later calls just change the
        // fog values. From then on Render() finds it started and leaves the device's fog states to
        // it.
        if (m_pxLightLink == nullptr) {
            m_pxLightLink = std::make_unique<CLightDeviceDX>(m_pxDevice);
            m_xLights.SetDevice(m_pxLightLink.get());
            m_xLights.OnInit(nullptr);
        }
        m_xLights.m_xFog.m_bEnabled = true;
        m_xLights.m_xFog.m_fStart = p_fStart;
        m_xLights.m_xFog.m_fEnd = p_fEnd;
        m_xLights.m_xFog.m_iColor = p_iColor;
    }

    // Adds the screen-effects double to pass 0 with its textures already in place. Call it before
    // StartSea(), or initialise the water again afterwards, so that the water's start-up can find
    // the module.
    void AddFilters(uint32_t p_iCapture, uint32_t p_iReflection)
    {
        m_xFilters.m_xCapture = SeaSolidTexture(*m_pxDevice, p_iCapture);
        m_xFilters.m_xReflection = SeaSolidTexture(*m_pxDevice, p_iReflection);
        m_xRig.Mgr().AddModuleToPass(0, &m_xFilters, true);
        m_xFilters.OnInit(nullptr);
    }

    // One frame, with or without the water pass; 0x00RRGGBB words.
    std::vector<uint32_t> Render(bool p_bWater)
    {
        // The camera looks straight down the z axis, so the up vector has to lie in the x-y plane;
        // a vertical one would leave the view undefined.
        CCameraParams xCamera;
        xCamera.SetLookAt(Vec3(128, 128, 300.0f), Vec3(128, 128, 0), Vec3(0, -1, 0));
        xCamera.m_fAspect = 1.0f;
        xCamera.m_fZFar = 2000.0f;
        m_pxDevice->ApplyCamera(xCamera);
        IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
        // If the target cannot be bound, the picture is an empty vector.
        if (!m_xTarget.Bind(pxD3D)) {
            return {};
        }
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        xRCtx.m_fViewDepth = 1000.0f;
        // The texture manager's frame step picks the animations' frames.
        m_xTextures.OnBeginFrame(xCtx);
        // The landscape's preparation runs before the scene is opened, the drawing inside it.
        m_xRenderer.OnPreRender(xCtx, xRCtx);
        m_pxDevice->BeginScene(true);
        m_pxDevice->Clear(true, true, 0xFF000000u, 1.0f, false, 0);
        // A white light pointing straight down, a white material and no ambient light: level
        // ground gets the full light and slopes get less.
        D3DLIGHT9 xLight = {};
        xLight.Type = D3DLIGHT_DIRECTIONAL;
        xLight.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        xLight.Direction = {0.0f, 0.0f, -1.0f};
        pxD3D->SetLight(0, &xLight);
        pxD3D->LightEnable(0, TRUE);
        pxD3D->SetRenderState(D3DRS_AMBIENT, 0);
        D3DMATERIAL9 xMaterial = {};
        xMaterial.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        pxD3D->SetMaterial(&xMaterial);
        // Far vertex fog: vertices without a fog value would come out black.
        // Without it, as where the light renderer has no fog, the device
        // keeps its start-up fog modes (none).
        const float afRange[2] = {5000.0f, 6000.0f};
        // Render states are DWORDs, so the floats are passed as their bit patterns, not converted
        // to whole numbers. The camera is 300 units up, so a fog starting at 5000 tints nothing in
        // view.
        DWORD aiRange[2];
        std::memcpy(aiRange, afRange, sizeof(aiRange));
        // Through the device's state cache, which the light renderer's fog
        // goes through too: a state written past it would not be re-sent.
        if (m_xLights.GetState() != CModule::kiStarted) {
            m_pxDevice->SetRenderState(D3DRS_FOGVERTEXMODE, m_bVertexFog ? D3DFOG_LINEAR : D3DFOG_NONE);
            m_pxDevice->SetRenderState(D3DRS_FOGSTART, aiRange[0]);
            m_pxDevice->SetRenderState(D3DRS_FOGEND, aiRange[1]);
        }
        m_xLights.OnPreRender(xCtx, xRCtx);
        // The landscape is drawn first because the water is blended over the floor that is already
        // in the target.
        m_xRenderer.PresentPass(xCtx, xRCtx);
        if (p_bWater) {
            m_xSea.PresentPass(xCtx, xRCtx);
        }
        m_pxDevice->EndScene();
        // The target is unbound before its pixels are read back.
        m_xTarget.Unbind(pxD3D);
        return m_xTarget.Read(pxD3D);
    }

    void TearDown() override { DropTarget(); }

    // Direct3D 9 refuses to reset a device while resources of the default pool, such as render
    // targets, still exist. A test must therefore call this before ResetDevice(); the next
    // Render() binds the target again.
    void DropTarget() { m_xTarget.Free(); }

    // Mean colour of one 8 x 8 patch as red, green and blue. Averaging evens out single-pixel
    // differences. Callers keep the whole patch inside the picture.
    static std::array<int32_t, 3> Mean(const std::vector<uint32_t>& p_krviPixels, int32_t p_iX, int32_t p_iY)
    {
        return vesktest::MeanRgb8x8(p_krviPixels, kiSeaSize, p_iX, p_iY);
    }

    CTextureMgr m_xTextures;
    CTerrain m_xTerrain;
    CScapeTextureMgr m_xPages;
    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xMatRenderer;
    CSkyMgr m_xSky;
    CLightRenderer m_xLights;
    std::unique_ptr<CLightDeviceDX> m_pxLightLink;
    CScapeRenderer m_xRenderer;
    CScapeSeaRenderer m_xSea;
    CSeaFiltersDouble m_xFilters;
    // Members are destroyed in reverse order of declaration. The target below goes first, then the
    // rig with its manager, and the modules above last, so the manager never outlives a module it
    // lists.
    vesktest::CDeviceRig m_xRig{"vesk_sea_rnd_", kiSeaSize, kiSeaSize};
    CDXGDevice* m_pxDevice = nullptr;
    vesktest::COffscreenTarget m_xTarget{kiSeaSize};
    // Chooses between the far linear fog and no vertex fog at all. It has no effect once the light
    // renderer has been started.
    bool m_bVertexFog = true;
};

}  // namespace

TEST_F(ScapeSeaWinTest, FixedFunctionWaterMakesOnlyItsStream)
{
    // The count is taken before the start, so that any texture the water loads for itself would
    // show as a difference.
    const int32_t iEntries = m_xTextures.NumEntries();
    StartSea(false);
    EXPECT_EQ(m_xSea.GetState(), CModule::kiStarted);
    EXPECT_EQ(m_xSea.GetScapeRenderer(), &m_xRenderer);
    EXPECT_EQ(SeaStreamNames(*m_pxDevice), std::set<std::string>{"WaterStream"});
    ASSERT_NE(m_xSea.GetWaterStream(), nullptr);
    // The fixed-function stream is four times the size of the shader water's, which holds 512
    // vertices and 768 indices.
    EXPECT_EQ(m_xSea.GetWaterStream()->GetVertexCapacity(), 2048u);
    EXPECT_EQ(m_xSea.GetWaterStream()->GetIndexCapacity(), 3072u);
    EXPECT_EQ(m_xTextures.NumEntries(), iEntries);
    for (int32_t i = 0; i < CScapeSeaRenderer::kiTextureSlots; ++i) {
        EXPECT_EQ(m_xSea.GetSlot(i), nullptr) << i;
    }
    EXPECT_FALSE(m_xSea.HasShaders());
    // A terrain setting's name does not load the water textures either.
    m_xSea.SetClimate(YStr("Jungle"));
    EXPECT_EQ(m_xTextures.NumEntries(), iEntries);
    // The preset still changes, although no texture was loaded for it.
    EXPECT_EQ(m_xSea.GetPreset().m_sName, YStr("Jungle"));
}

TEST_F(ScapeSeaWinTest, ShaderWaterMakesEverythingAndFillsTheLookups)
{
    // Versions are compared as major times ten plus minor, so 20 means 2.0 and 11 means 1.1.
    if (m_pxDevice->GetPixelShaderVersion() < 20 || m_pxDevice->GetVertexShaderVersion() < 11) {
        GTEST_SKIP() << "the device has no 2.0 pixel shaders";
    }
    StartSea(true);
    ASSERT_TRUE(m_xSea.GetSettings().m_bNewWater);
    EXPECT_EQ(SeaStreamNames(*m_pxDevice), std::set<std::string>{"NewWaterStream"});
    EXPECT_EQ(m_xSea.GetShaderStream()->GetVertexCapacity(), 512u);
    EXPECT_EQ(m_xSea.GetShaderStream()->GetIndexCapacity(), 768u);
    EXPECT_TRUE(m_xSea.HasShaders());
    for (int32_t i = 0; i < CScapeSeaRenderer::kiTextureSlots; ++i) {
        EXPECT_NE(m_xSea.GetSlot(i), nullptr) << i;
    }
    const int32_t iAnim = m_xTextures.DefineAnimatedTexture("water_anim");
    EXPECT_EQ(m_xTextures.GetAnimatedFrames(iAnim), 32);
    // Loading the water textures a second time must reuse the animation. Frames added to the
    // existing ones would make the count 64.
    m_xSea.LoadWaterTextures(true);
    EXPECT_EQ(m_xTextures.GetAnimatedFrames(iAnim), 32);

    // The fallback "default" preset: bias 0.15, scale 0.85.
    EXPECT_EQ(SeaReadTexel(m_xSea.GetSlot(0), 0), 0xFFFFFFFFu);
    // Multiplying by 0x01010101 repeats a byte in all four channels, here 0x27272727. The first
    // texel holds bias plus scale, 0.15 + 0.85 = 1, thus 255; towards the far end the curve falls
    // to about the bias, 0.15 * 255 = 38.25.
    EXPECT_EQ(SeaReadTexel(m_xSea.GetSlot(0), 31), 39u * 0x01010101u);
    EXPECT_EQ(SeaReadTexel(m_xSea.GetSlot(2), 0), 0xFFFFFFFFu);
    EXPECT_EQ(SeaReadTexel(m_xSea.GetSlot(2), 31), 0u);
    EXPECT_EQ(SeaReadTexel(m_xSea.GetSlot(3), 13), 0xFFu);
    EXPECT_EQ(SeaReadTexel(m_xSea.GetSlot(4), 127), 0xFFFFFFFFu);
    // A preset of another Fresnel curve refills the lookups.
    CPropDB::CNode* pxNode = CModuleMgr::GetModuleConfigNodeOf(&m_xSea);
    ASSERT_NE(pxNode, nullptr);
    CPropDB::CNode* pxPresets = pxNode->AddValue(YStr("NewWater_Settings"), YStr());
    // The configuration is edited first, ReadConfig() then rebuilds the presets from it, and
    // SetClimate() selects the new one and refills the textures.
    pxPresets->AddValue(YStr("Dim"), YStr())->SetValueR(YStr("FresnelBias"), 0.0);
    pxPresets->AddValue(YStr("default"), YStr());
    m_xSea.ReadConfig(nullptr);
    m_xSea.SetClimate(YStr("Dim"));
    // With a bias of 0 only the scale is left at the first texel: 0.85 * 255 = 216.75, stored as
    // 216.
    EXPECT_EQ(SeaReadTexel(m_xSea.GetSlot(0), 0), 216u * 0x01010101u);
}

TEST_F(ScapeSeaWinTest, SwitchesAreRegisteredOncePerProcess)
{
    StartSea(false);
    CScapeSeaRenderer xSecond;
    m_xRig.Mgr().AddModuleToPass(0, &xSecond, true);
    CDefaultModuleParam xParam(&m_xRig.Mgr(), 0);
    xSecond.OnInit(&xParam);
    int32_t iFirst = 0;
    int32_t iSecond = 0;
    for (int32_t i = 0; i < 256; ++i) {
        const YTweakHub::CEntry xEntry = YTweakHub::Get().GetEntry(i);
        const void* pkVar = xEntry.m_pVariable;
        // Entries are recognised by the address of the variable they control, which tells the two
        // modules' equally named switches apart.
        iFirst += pkVar == &m_xSea.GetSettings().m_bScapeReflect || pkVar == &m_xSea.GetSettings().m_bObjReflect;
        iSecond += pkVar == &xSecond.GetSettings().m_bScapeReflect || pkVar == &xSecond.GetSettings().m_bObjReflect;
    }
    EXPECT_EQ(iSecond, 0);
    // At most two, not exactly two: if an earlier test in the same process has already registered
    // the switches, this module registers none.
    EXPECT_LE(iFirst, 2);
    // The second module is a local object, so it is shut down and taken out of the pass before it
    // goes out of scope.
    xSecond.OnDone();
    m_xRig.Mgr().RemoveModuleFromPass(0, &xSecond);
}

TEST_F(ScapeSeaWinTest, TerrainEventsResetTheShoreState)
{
    StartSea(false);
    ASSERT_TRUE(shoretest::LoadShoreTerrain(m_xTerrain, "shore_island.ter"));
    CScapeShoreMap& rxMap = m_xTerrain.GetShoreMap();
    // Brings back both the wave data and the block buffers before an event is sent. A fatal check
    // inside a lambda leaves only the lambda, not the test.
    const auto xBuild = [&]() {
        rxMap.BuildWaveData(6.0f, 1.0f);
        rxMap.Alternative_CreateBlockVB(m_pxDevice, 0.5f);
        ASSERT_TRUE(rxMap.IsWaveDataBuilt() && rxMap.AreBuffersBuilt());
    };
    xBuild();
    EXPECT_TRUE(m_xSea.OnTerrainEvent(CTerrain::MakeRectChangedEvent(YRectList())));
    // A changed rectangle, here with an empty list, keeps the shore state; loading or closing a
    // map drops it.
    EXPECT_TRUE(rxMap.IsWaveDataBuilt() && rxMap.AreBuffersBuilt());
    EXPECT_TRUE(m_xSea.OnTerrainEvent(CTerrain::MakeMapLoadedEvent()));
    EXPECT_FALSE(rxMap.IsWaveDataBuilt());
    EXPECT_FALSE(rxMap.AreBuffersBuilt());
    // Loaded without wave data: nothing to reset.
    rxMap.Alternative_CreateBlockVB(m_pxDevice, 0.5f);
    EXPECT_TRUE(m_xSea.OnTerrainEvent(CTerrain::MakeMapLoadedEvent()));
    // The buffers survive this time because only they were built. The reset depends on the wave
    // data being there, not on the buffers.
    EXPECT_TRUE(rxMap.AreBuffersBuilt());
    xBuild();
    EXPECT_TRUE(m_xSea.OnTerrainEvent(CTerrain::MakeMapClosedEvent()));
    EXPECT_FALSE(rxMap.IsWaveDataBuilt());
    EXPECT_FALSE(rxMap.AreBuffersBuilt());
    // After closing, -1 marks that no density is in the texture. It differs from 0, which is a
    // real density of no waves.
    EXPECT_EQ(m_xSea.GetDensityInTexture(), -1);
}

TEST_F(ScapeSeaWinTest, FixedFunctionWaterCoversOnlyTheLowHalf)
{
    StartSea(false);
    const std::vector<uint32_t> viDry = Render(false);
    const std::vector<uint32_t> viWet = Render(true);
    ASSERT_EQ(viDry.size(), viWet.size());
    // Counts patches that the water changed. Rows 48 to 176 in steps of 32 make 5, columns 48 to
    // 96 in steps of 16 make 4, so all 20 must differ, while the patches on the high half must
    // stay as they were.
    int32_t iChanged = 0;
    for (int32_t y = 48; y < 208; y += 32) {
        for (int32_t x = 48; x < 112; x += 16) {
            iChanged += Mean(viDry, x, y) != Mean(viWet, x, y) ? 1 : 0;
        }
        for (int32_t x = 144; x < 248; x += 16) {
            SeaExpectNear(Mean(viWet, x, y), Mean(viDry, x, y), 1, std::to_string(x) + "," + std::to_string(y));
        }
    }
    EXPECT_EQ(iChanged, 20);

    // A device reset from code gives the same picture again.
    DropTarget();
    m_xRig.Mgr().ResetDevice();
    // The stream has to exist again after the reset, before anything is drawn with it.
    ASSERT_NE(m_xSea.GetWaterStream(), nullptr);
    const std::vector<uint32_t> viAfter = Render(true);
    ASSERT_EQ(viAfter.size(), viWet.size());
    for (int32_t y = 0; y + 8 <= kiSeaSize; y += 16) {
        for (int32_t x = 0; x + 8 <= kiSeaSize; x += 16) {
            SeaExpectNear(Mean(viAfter, x, y), Mean(viWet, x, y), 1, std::to_string(x) + "," + std::to_string(y));
        }
    }
}

// The water material's colour is half the caustics (the water strength
// 0.5 as the texture factor) plus the sky map, laid over the floor at the
// deep water's alpha of 127: a black or untextured water fails here.
TEST_F(ScapeSeaWinTest, FixedFunctionWaterShowsTheMaterialTint)
{
    StartSea(false);
    ASSERT_GE(m_xRenderer.GetWaterMaterial(), 0);
    // Fog is switched off so that only the material and the floor enter the sum below.
    m_bVertexFog = false;
    const std::vector<uint32_t> viDry = Render(false);
    const std::vector<uint32_t> viWet = Render(true);
    ASSERT_EQ(viDry.size(), viWet.size());
    const float fAlpha = 127.0f / 255.0f;
    std::array<int32_t, 3> aWater{};
    for (int32_t c = 0; c < 3; ++c) {
        // Pixels are 0x00RRGGBB words, so channels 0, 1 and 2 sit at shifts 16, 8 and 0.
        const int32_t iShift = 16 - 8 * c;
        const float fCaustics = static_cast<float>((kiSeaCaustics >> iShift) & 0xFFu);
        const float fSky = static_cast<float>((kiSeaSkyMap >> iShift) & 0xFFu);
        aWater[static_cast<size_t>(c)] = static_cast<int32_t>(std::min(255.0f, fCaustics * 127.0f / 255.0f + fSky));
    }
    for (int32_t y = 48; y < 208; y += 32) {
        for (int32_t x = 48; x < 96; x += 16) {
            const std::array<int32_t, 3> aDry = Mean(viDry, x, y);
            std::array<int32_t, 3> aWanted{};
            for (size_t c = 0; c < 3; ++c) {
                // Ordinary alpha blending, with 0.5 added to round to the nearest whole number.
                // For red, a water value of 31 over a floor of 100 gives 0.498 * 31 + 0.502 * 100,
                // about 66.
                aWanted[c] = static_cast<int32_t>(fAlpha * static_cast<float>(aWater[c]) +
                                                  (1.0f - fAlpha) * static_cast<float>(aDry[c]) + 0.5f);
            }
            SeaExpectNear(Mean(viWet, x, y), aWanted, 6, std::to_string(x) + "," + std::to_string(y));
        }
    }
}

// Under the scene's fog the water keeps its tint within the fog range and
// takes the fog colour beyond it, blended over the floor as before.
TEST_F(ScapeSeaWinTest, FixedFunctionWaterUnderTheSceneFog)
{
    struct SCase
    {
        float m_fStart;
        float m_fEnd;
        bool m_bFogged;
    };
    const uint32_t kiFog = 0xFF00C000u;
    // The water at height 16 lies 284 units below the camera. A fog from 1000 to 2000 has not
    // begun there, while one from 1 to 2 is complete.
    const SCase kaxCases[] = {{1000.0f, 2000.0f, false}, {1.0f, 2.0f, true}};
    StartSea(false);
    for (const SCase& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_fStart);
        StartFog(krCase.m_fStart, krCase.m_fEnd, kiFog);
        const std::vector<uint32_t> viDry = Render(false);
        const std::vector<uint32_t> viWet = Render(true);
        ASSERT_EQ(viDry.size(), viWet.size());
        const float fAlpha = 127.0f / 255.0f;
        for (int32_t y = 48; y < 208; y += 32) {
            for (int32_t x = 48; x < 96; x += 16) {
                const std::array<int32_t, 3> aDry = Mean(viDry, x, y);
                std::array<int32_t, 3> aWanted{};
                for (size_t c = 0; c < 3; ++c) {
                    const int32_t iShift = 16 - 8 * static_cast<int32_t>(c);
                    const float fCaustics = static_cast<float>((kiSeaCaustics >> iShift) & 0xFFu);
                    const float fSky = static_cast<float>((kiSeaSkyMap >> iShift) & 0xFFu);
                    // Full fog replaces the water's colour but not its alpha. The dry picture is
                    // drawn under the same fog, so the floor's own share of fog is already in
                    // aDry.
                    const float fWater = krCase.m_bFogged ? static_cast<float>((kiFog >> iShift) & 0xFFu)
                                                          : std::min(255.0f, fCaustics * 127.0f / 255.0f + fSky);
                    aWanted[c] =
                        static_cast<int32_t>(fAlpha * fWater + (1.0f - fAlpha) * static_cast<float>(aDry[c]) + 0.5f);
                }
                SeaExpectNear(Mean(viWet, x, y), aWanted, 6, std::to_string(x) + "," + std::to_string(y));
            }
        }
    }
}

TEST_F(ScapeSeaWinTest, ShaderWaterBeyondTheFogShowsTheFogColour)
{
    if (m_pxDevice->GetPixelShaderVersion() < 20 || m_pxDevice->GetVertexShaderVersion() < 11) {
        GTEST_SKIP() << "the device has no 2.0 pixel shaders";
    }
    StartSea(true);
    // Without the screen-effects module nothing is drawn.
    const std::vector<uint32_t> viDry = Render(false);
    // The whole pictures must match pixel for pixel, with no tolerance.
    EXPECT_EQ(Render(true), viDry);
    // Blue for the captured screen and red for the reflection: if either showed through the fog,
    // it would stand out against the pure green expected below.
    AddFilters(0xFF0000FFu, 0xFFFF0000u);
    CDefaultModuleParam xParam(&m_xRig.Mgr(), 0);
    // The water is initialised a second time, now that the module it was lacking is present.
    m_xSea.OnInit(&xParam);
    // The fog values are set without starting the light renderer. The landscape therefore keeps
    // the far device fog that Render() sets, and only the water, which takes its fog terms from
    // these values, turns green.
    m_xLights.m_xFog.m_fStart = 1.0f;
    m_xLights.m_xFog.m_fEnd = 2.0f;
    m_xLights.m_xFog.m_iColor = 0xFF00C000u;
    // The clock counts microseconds, so this is five seconds. Without it the motion constants
    // checked below could still be zero.
    GetGameClock().Advance(5000000);
    const std::vector<uint32_t> viWet = Render(true);
    EXPECT_GE(m_xFilters.m_iCaptures, 1);
    EXPECT_EQ(m_xFilters.m_iHolds, 1);
    // The vertex program's constants: the view-projection transposed, the
    // fog terms and the normal-map motion.
    const float(&krafC)[60] = m_xSea.GetVertexConstants();
    const Mat4 xVP = MatMultiply(m_pxDevice->GetCameraView().GetView(), m_pxDevice->GetCameraView().GetProjection());
    for (int32_t i = 0; i < 16; ++i) {
        // Row and column are swapped: constant 1 is compared with row 1, column 0 of the product.
        EXPECT_FLOAT_EQ(krafC[i], xVP.At(i % 4, i / 4)) << i;
    }
    EXPECT_FLOAT_EQ(krafC[30], 1.0f);
    EXPECT_FLOAT_EQ(krafC[31], 2.0f);
    const double fSeconds = static_cast<double>(GetGameClock().GetTime()) / 1e6;
    // The factor is 3.2 / 64 = 0.05 per second, so five seconds give 0.25 times the preset's
    // movement.
    const float fS = static_cast<float>(fSeconds) * 3.2f / 64.0f;
    EXPECT_NEAR(krafC[52], fS * m_xSea.GetPreset().m_fMoveX, 1e-4f);
    EXPECT_NEAR(krafC[53], fS * m_xSea.GetPreset().m_fMoveY, 1e-4f);
    // Rules out that the two checks above passed merely because both sides were zero.
    EXPECT_GT(krafC[52], 0.0f);
    for (int32_t y = 48; y < 208; y += 32) {
        // Column 64 lies over the low half and column 192 over the high one. The land must look as
        // it did without water.
        SeaExpectNear(Mean(viWet, 64, y), {0, 0xC0, 0}, 8, "water at " + std::to_string(y));
        SeaExpectNear(Mean(viWet, 192, y), Mean(viDry, 192, y), 1, "land at " + std::to_string(y));
    }
}

TEST_F(ScapeSeaWinTest, ShoreWavesShowNoneAtDensityZeroAndBrightenTheCoastAtFull)
{
    if (m_pxDevice->GetPixelShaderVersion() < 20 || m_pxDevice->GetVertexShaderVersion() < 11) {
        GTEST_SKIP() << "the device has no 2.0 pixel shaders";
    }
    CPropDB::CNode* pxNode = CModuleMgr::GetModuleConfigNodeOf(&m_xSea);
    ASSERT_NE(pxNode, nullptr);
    CPropDB::CNode* pxPresets = pxNode->AddValue(YStr("NewWater_Settings"), YStr());
    // The default preset draws no shore waves, so its picture is the base that the other two are
    // compared with.
    pxPresets->AddValue(YStr("default"), YStr())->SetValueI(YStr("DrawShoreWaves"), 0);
    const std::pair<const char*, int32_t> axDensities[] = {{"Calm", 0}, {"Surf", 100}};
    for (const auto& krDensity : axDensities) {
        CPropDB::CNode* pxPreset = pxPresets->AddValue(YStr(krDensity.first), YStr());
        pxPreset->SetValueI(YStr("DrawShoreWaves"), 1);
        pxPreset->SetValueI(YStr("NewShoreStringDensityPercent"), krDensity.second);
        // The two presets differ only in density; string count and brightness are the same, so a
        // difference between their pictures comes from the density.
        pxPreset->SetValueI(YStr("NewShoreStringCount"), 1);
        pxPreset->SetValueR(YStr("ShoreWaveBrightness"), 1.0);
    }
    // The island of the shore tests, with its coasts classified.
    ASSERT_TRUE(shoretest::LoadShoreTerrain(m_xTerrain, "shore_island.ter"));
    m_xTerrain.GetEventSource().Broadcast(CTerrain::MakeMapLoadedEvent());
    // Added before StartSea(), so one initialisation is enough here.
    AddFilters(0xFF204060u, 0xFF204060u);
    StartSea(true);
    // Fog far beyond the camera's distance leaves the water and the waves unfogged.
    m_xLights.m_xFog.m_fStart = 5000.0f;
    m_xLights.m_xFog.m_fEnd = 6000.0f;
    const std::vector<uint32_t> viBase = Render(true);
    m_xSea.SetClimate(YStr("Calm"));
    const std::vector<uint32_t> viCalm = Render(true);
    EXPECT_TRUE(m_xSea.HasShores());
    // Zero here means that a density of 0 was really put into the texture, as distinct from the -1
    // of a texture that has none.
    EXPECT_EQ(m_xSea.GetDensityInTexture(), 0);
    m_xSea.SetClimate(YStr("Surf"));
    const std::vector<uint32_t> viSurf = Render(true);
    EXPECT_EQ(m_xSea.GetDensityInTexture(), 100);
    ASSERT_EQ(viSurf.size(), viBase.size());
    for (int32_t y = 0; y + 8 <= kiSeaSize; y += 8) {
        for (int32_t x = 0; x + 8 <= kiSeaSize; x += 8) {
            SeaExpectNear(Mean(viCalm, x, y), Mean(viBase, x, y), 1, std::to_string(x) + "," + std::to_string(y));
        }
    }
    // At full density the additive waves only brighten, somewhere along
    // the coast.
    int32_t iBrighter = 0;
    for (int32_t y = 0; y + 8 <= kiSeaSize; y += 8) {
        for (int32_t x = 0; x + 8 <= kiSeaSize; x += 8) {
            const std::array<int32_t, 3> aiSurf = Mean(viSurf, x, y);
            const std::array<int32_t, 3> aiBase = Mean(viBase, x, y);
            bool bBrighter = false;
            for (int32_t c = 0; c < 3; ++c) {
                // One step of tolerance allows for rounding; anything darker than that could not
                // come from adding light.
                EXPECT_GE(aiSurf[c], aiBase[c] - 1) << x << "," << y;
                // A patch counts as brighter when any one channel gains more than 8, well above
                // the rounding tolerance. One such patch in the whole picture is enough.
                bBrighter = bBrighter || aiSurf[c] > aiBase[c] + 8;
            }
            iBrighter += bBrighter ? 1 : 0;
        }
    }
    EXPECT_GT(iBrighter, 0);
}
