#include "TextureMgrRig.h"
#include "veskCore/veskStateTable.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskLightDeviceDX.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskShader.h"

#include "veskCore/veskBuiltInShaders.h"
#include "veskCore/veskShaderConsts.h"

#include "yem/yTweakHub.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// Records what the material renderer hands the shadow pass.
class CMatRndShadowStandIn : public CShadowModule
{
public:
    void OnInit(CModuleParam*) override { SetState(kiStarted); }
    void SetupMeshShadowPass(float p_fThreshold) override { m_vfThresholds.push_back(p_fThreshold); }
    void BindShadowMap(bool) override { ++m_iBindShadowMap; }
    void BindShadowMapTexture() override { ++m_iBindTexture; }

    // One entry for each SetupMeshShadowPass call, so a test can check both how often it was
    // called and with what value.
    std::vector<float> m_vfThresholds;
    int32_t m_iBindShadowMap = 0;
    int32_t m_iBindTexture = 0;
};

// An 8 x h top-left TGA whose pixel (c, r) is MatRndPartyPixel(c, r).
uint32_t MatRndPartyPixel(int32_t p_iColumn, int32_t p_iRow)
{
    // With columns up to 7 and rows up to 4 each product fits in its byte (7 * 0x1F = 217, 4 *
    // 0x30 = 192), so no channel spills into the next.
    return 0xFF000000u | static_cast<uint32_t>(p_iColumn * 0x1F) << 16 | static_cast<uint32_t>(p_iRow * 0x30) << 8 |
           0x40u;
}

// Builds the file in memory as an 18-byte header followed by the pixels, row by row. The height is
// a parameter so that a test can also make a table of the wrong size.
std::vector<uint8_t> MatRndPartyTga(int32_t p_iHeight)
{
    std::vector<uint8_t> vcData(18, 0);
    // Image type 2 is uncompressed true colour.
    vcData[2] = 2;
    vcData[12] = 8;
    vcData[14] = static_cast<uint8_t>(p_iHeight);
    vcData[16] = 32;
    // Eight alpha bits plus the flag for rows stored from the top, which makes r = 0 the top row.
    vcData[17] = 0x28;
    for (int32_t r = 0; r < p_iHeight; ++r) {
        for (int32_t c = 0; c < 8; ++c) {
            const uint32_t iColor = MatRndPartyPixel(c, r);
            for (int32_t b = 0; b < 4; ++b) {
                // The lowest byte goes first, giving the order blue, green, red, alpha that TGA
                // uses.
                vcData.push_back(static_cast<uint8_t>(iColor >> (8 * b)));
            }
        }
    }
    return vcData;
}

std::vector<std::string> g_vsMatRndStartup;

void MatRndRecordStartup(const char*, int32_t, const char*, int32_t, const char* p_pkText)
{
    g_vsMatRndStartup.push_back(p_pkText);
}

// Starts the renderer with no other module registered. The three missing managers must be reported
// in exactly this order, yet the renderer still reaches the started state. Every call after that
// has to cope without a material manager or a device: keys come back as 0 and texture names as an
// empty text.
TEST(MaterialRendererStartTest, MissingModulesAreReportedAndTheRendererStaysHarmless)
{
    g_vsMatRndStartup.clear();
    CModuleMgr::StartupErrorHook pfOld = CModuleMgr::SetStartupErrorHook(&MatRndRecordStartup);
    CModuleMgr xMgr;
    xMgr.SetPassCount(1);
    CMaterialRenderer xRenderer;
    xMgr.AddModuleToPass(0, &xRenderer, true);
    CDefaultModuleParam xParam(&xMgr, 0);
    xRenderer.OnInit(&xParam);
    CModuleMgr::SetStartupErrorHook(pfOld);
    const std::vector<std::string> vsWant = {"Vesk::CMaterialRenderer needs Vesk::CMaterialMgr",
                                             "Vesk::CMaterialRenderer needs Vesk::CTextureMgr",
                                             "Vesk::CMaterialRenderer needs Vesk::CDirectGraphics"};
    EXPECT_EQ(g_vsMatRndStartup, vsWant);
    EXPECT_EQ(xRenderer.GetState(), CModule::kiStarted);
    EXPECT_GT(xRenderer.m_xOpaqueLit.GetValues().NumEntries(), 0);
    EXPECT_EQ(xRenderer.m_aiLevelIconColors[0], 0xFF9CBE3Du);
    xRenderer.SetMaterialByID(-1, 0, 0);
    xRenderer.SetMaterialByID(5, 0x1, 0);
    xRenderer.SetStateKey(1, 2, 3, 0xFFFFFFFFFFFFFFFFull);
    xRenderer.SetFogAndEyeConstants(0, 1);
    EXPECT_EQ(xRenderer.GetMaterialKey(5), 0u);
    EXPECT_STREQ(xRenderer.GetTextureNames(5).c_str(), "");
    xRenderer.OnDone();
    EXPECT_EQ(xRenderer.GetState(), 0);
}

// Device, texture and material managers in the global list; the light
// renderer, the shadow stand-in and the material renderer in pass group 0.
class MaterialRendererWinTest : public ::testing::Test
{
protected:
    // When the rig does not start, m_pxDevice stays null and nothing else is set up, which is why
    // the tests assert on it before anything else.
    void SetUp() override
    {
        if (!m_xRig.Start()) {
            return;
        }
        m_pxDevice = m_xRig.m_pxDevice;
        CModuleMgr& rxMgr = m_xRig.m_xRig.Mgr();
        rxMgr.AddModule(&m_xMaterials, true);
        m_xMaterials.OnInit(nullptr);
        rxMgr.SetPassCount(1);
        m_pxLink = std::make_unique<CLightDeviceDX>(m_pxDevice);
        m_xLights.SetDevice(m_pxLink.get());
        rxMgr.AddModuleToPass(0, &m_xLights, true);
        m_xLights.OnInit(nullptr);
    }

    void TearDown() override
    {
        // Unbinds the shaders while every module still exists; the members are destroyed only
        // after TearDown, the renderer first and the rig last.
        if (m_pxDevice != nullptr) {
            m_pxDevice->ClearVertexShader();
            m_pxDevice->ClearPixelShader();
        }
    }

    // Starts the renderer, with or without the light renderer and shadow stand-in.
    void StartRenderer(bool p_bShadow = true, bool p_bLights = true)
    {
        CModuleMgr& rxMgr = m_xRig.m_xRig.Mgr();
        if (p_bShadow) {
            rxMgr.AddModuleToPass(0, &m_xShadow, true);
            m_xShadow.OnInit(nullptr);
        }
        rxMgr.AddModuleToPass(0, &m_xRenderer, true);
        // The light renderer is registered in group 0 either way. Passing -1 as the group keeps
        // the renderer from finding it.
        CDefaultModuleParam xParam(&rxMgr, p_bLights ? 0 : -1);
        m_xRenderer.OnInit(&xParam);
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        m_xRenderer.OnPreRender(xCtx, xRCtx);
    }

    uint32_t State(uint32_t p_iState)
    {
        // Stays in place if the cache writes no value for the state, and then fails the comparison
        // with any expected value.
        uint32_t iValue = 0xDEADBEEFu;
        m_pxDevice->GetStateCache().GetRenderState(p_iState, iValue);
        return iValue;
    }
    const float* VertexC(uint32_t p_iRegister) { return m_pxDevice->GetShaderConstants().GetVertexF(p_iRegister); }
    const float* PixelC(uint32_t p_iRegister) { return m_pxDevice->GetShaderConstants().GetPixelF(p_iRegister); }
    // Sets a key without textures: -1 leaves each of the three slots empty. The high word lands in
    // bits 32 to 63, so Key(0, 0x400) sets bit 42.
    void Key(uint32_t p_iLo, uint32_t p_iHi) { m_xRenderer.SetStateKey(-1, -1, -1, uint64_t(p_iHi) << 32 | p_iLo); }

    static void Expect4(const float* p_pkGot, float p_fX, float p_fY, float p_fZ, float p_fW, const char* p_pkWhat)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(p_pkGot, nullptr) << p_pkWhat;
        const float afWant[4] = {p_fX, p_fY, p_fZ, p_fW};
        for (int32_t i = 0; i < 4; ++i) {
            // The tolerance grows with the expected value: 0.0001 around zero, but about 1000 for
            // the 1e7 of a far light position, where a float cannot hold small differences.
            EXPECT_NEAR(p_pkGot[i], afWant[i], 1e-4f * (1.0f + std::fabs(afWant[i]))) << p_pkWhat << " [" << i << "]";
        }
    }

    // Declared first and so destroyed last, after the modules that use its device and managers.
    vesktest::CTextureMgrRig m_xRig;
    CDXGDevice* m_pxDevice = nullptr;
    CMaterialMgr m_xMaterials;
    std::unique_ptr<CLightDeviceDX> m_pxLink;
    CLightRenderer m_xLights;
    CMatRndShadowStandIn m_xShadow;
    CMaterialRenderer m_xRenderer;
};

TEST_F(MaterialRendererWinTest, DefaultMaterialTurnsLightingOffEmptiesStagesAndUnbindsShadersOutsidePasses)
{
    ASSERT_NE(m_pxDevice, nullptr);
    StartRenderer();
    Key(0x10000, 0);  // a skinned material binds shaders
    ASSERT_NE(m_pxDevice->GetVertexShader(), nullptr);
    // The default material is set twice, inside and outside the shadow-receive pass. Inside, the
    // vertex shader must stay bound; only after EndShadowReceive may the same call unbind it.
    m_xRenderer.BeginShadowReceive();
    m_xRenderer.SetMaterialByID(-1, 0, 0);
    EXPECT_NE(m_pxDevice->GetVertexShader(), nullptr);
    m_xRenderer.EndShadowReceive();
    m_xRenderer.SetMaterialByID(-1, 0, 0);
    EXPECT_EQ(State(RS_LIGHTING), 0u);
    for (uint32_t iStage = 0; iStage < 8; ++iStage) {
        EXPECT_EQ(m_pxDevice->GetBoundTexture(iStage), nullptr) << iStage;
    }
    EXPECT_EQ(m_pxDevice->GetVertexShader(), nullptr);
    EXPECT_EQ(m_pxDevice->GetPixelShader(), nullptr);
    // Compares the number of entries only, as a quick sign that the current state list is the
    // default one.
    EXPECT_EQ(m_xRenderer.m_xCurrent.GetValues().NumEntries(), m_xRenderer.m_xDefault.GetValues().NumEntries());
}

TEST_F(MaterialRendererWinTest, AlphaReferencesReachTheDeviceAndTheShadowMapPass)
{
    ASSERT_NE(m_pxDevice, nullptr);
    StartRenderer();
    // Each row holds a key, the alpha reference expected on the device and the threshold expected
    // in the shadow pass. The threshold is the reference divided by 255, except for plain 0x1,
    // where it is exactly 0.5 and not 128 / 255 = 0.502.
    const struct
    {
        uint32_t m_iLo;
        uint32_t m_iRef;
        float m_fThreshold;
    } axCases[] = {{0x1 | 0x40, 96, 96.0f / 255}, {0x1 | 0x40 | 0x80, 32, 32.0f / 255}, {0x1, 128, 0.5f}};
    for (const auto& krCase : axCases) {
        Key(krCase.m_iLo, 0);
        EXPECT_EQ(State(RS_ALPHAREF), krCase.m_iRef);
        m_xRenderer.BeginShadowMapPass();
        // Cleared after the pass has begun, so that only the call made by the next Key is counted.
        m_xShadow.m_vfThresholds.clear();
        Key(krCase.m_iLo, 0);
        m_xRenderer.EndShadowMapPass();
        ASSERT_EQ(m_xShadow.m_vfThresholds.size(), 1u);
        EXPECT_FLOAT_EQ(m_xShadow.m_vfThresholds[0], krCase.m_fThreshold);
        Expect4(PixelC(9), krCase.m_fThreshold, 0, 0, 0, "c9");
    }
    // Shadow-map pass: the blend list only, no z-write or cull change.
    Key(0, 0);
    m_xRenderer.BeginShadowMapPass();
    Key(0x2 | 0x100 | 0x400, 0);
    m_xRenderer.EndShadowMapPass();
    EXPECT_EQ(State(RS_ZWRITEENABLE), 1u);
    EXPECT_EQ(State(RS_CULLMODE), static_cast<uint32_t>(CULL_CCW));
    EXPECT_EQ(State(RS_ALPHABLENDENABLE), 1u);
    Expect4(PixelC(9), 0, 0, 0, 0, "c9 of a blended material");
}

TEST_F(MaterialRendererWinTest, StencilEnvironmentFogAndMergeOrderOnTheDevice)
{
    ASSERT_NE(m_pxDevice, nullptr);
    StartRenderer();
    // The group number sits in bits 25 and up, here 5. Besides the stencil states, the renderer
    // has to note the group and the high flag in m_xStencilMarks.
    Key(0x200000 | (5u << 25), 0x8000);
    EXPECT_EQ(State(RS_STENCILREF), 152u);
    EXPECT_EQ(State(RS_STENCILWRITEMASK), 188u);
    EXPECT_TRUE(m_xRenderer.m_xStencilMarks.m_abGroup[5]);
    EXPECT_TRUE(m_xRenderer.m_xStencilMarks.m_bHigh);
    Key(0x100000 | 0x200000 | 0x400000, 0);
    EXPECT_EQ(State(RS_STENCILENABLE), 0u);

    D3DMATRIX xView = {};
    for (int32_t i = 0; i < 16; ++i) {
        // All sixteen elements differ, so a swapped or misplaced one cannot go unnoticed.
        xView.m[i / 4][i % 4] = static_cast<float>(i + 1);
    }
    // Slot 2 is the view transform; slot 17, read below, is the texture matrix of stage 1.
    m_pxDevice->SetTransform(2, xView);
    Key(0x8, 5);
    EXPECT_EQ(State(RS_TEXTUREFACTOR), 0x5F5F5F5Fu);
    D3DMATRIX xEnv = {};
    ASSERT_TRUE(m_pxDevice->GetTransform(17, xEnv).Succeeded());
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 4; ++j) {
            // The upper 3 x 3 part is the view matrix transposed, which for a pure rotation is its
            // inverse; the translation is dropped. For example element [0][1] must be the view's
            // [1][0], which is 5.
            const float fWant = (i < 3 && j < 3) ? xView.m[j][i] : (i == 3 && j == 3 ? 1.0f : 0.0f);
            EXPECT_FLOAT_EQ(xEnv.m[i][j], fWant) << i << "," << j;
        }
    }

    m_xLights.m_xFog.m_bEnabled = true;
    m_xLights.m_xFog.m_iColor = 0xFF123456u;
    // False means the fog has yet to be written to the device.
    m_xLights.m_xFog.m_bApplied = false;
    Key(0x4, 0);
    // This key sets black fog for its own material. It must leave m_bApplied false, because
    // otherwise ApplyFog would skip its work and the black would stay for whatever is drawn next.
    EXPECT_EQ(State(RS_FOGCOLOR), 0u);
    EXPECT_FALSE(m_xLights.m_xFog.m_bApplied);
    m_xLights.ApplyFog();
    EXPECT_EQ(State(RS_FOGCOLOR), 0xFF123456u);

    Key(0x1 | 0x20000, 0);
    // Bit 0x1 by itself asks for the alpha test. Together with 0x20000 the test must be off and
    // depth must compare equal, so the list for 0x20000 has to be merged after the one for 0x1.
    EXPECT_EQ(State(RS_ZFUNC), static_cast<uint32_t>(CMP_EQUAL));
    EXPECT_EQ(State(RS_ALPHATESTENABLE), 0u);
}

TEST_F(MaterialRendererWinTest, PartyColoursFromTheTableFile)
{
    ASSERT_NE(m_pxDevice, nullptr);
    ASSERT_TRUE(m_xRig.File("Effects/partycol.tga", MatRndPartyTga(5)));
    StartRenderer();
    ASSERT_NE(m_xRenderer.GetPartyColors(), nullptr);
    // The column goes in bits 25 to 27 and the row from bit 28. Column 6, row 3 of the table is
    // 0xFFBA9040, so c18 is expected to hold 186, 144 and 64, each divided by 255.
    Key(0x1000 | 0x1000000 | (6u << 25) | (3u << 28), 0);
    const uint32_t iColor = MatRndPartyPixel(6, 3);
    EXPECT_EQ(State(RS_TEXTUREFACTOR), iColor);
    Expect4(VertexC(18), ((iColor >> 16) & 0xFF) / 255.0f, ((iColor >> 8) & 0xFF) / 255.0f, (iColor & 0xFF) / 255.0f, 1,
            "c18");
    // Row 5: no party colour, c18 back to white.
    Key(0x1000 | 0x1000000 | (6u << 25) | (5u << 28), 0);
    Expect4(VertexC(18), 1, 1, 1, 1, "c18 of row 5");
}

TEST_F(MaterialRendererWinTest, AMalformedTableIsFreedSilentlyAndAMissingOneLogsOnce)
{
    ASSERT_NE(m_pxDevice, nullptr);
    // Four rows where the renderer wants five: the file loads but is rejected, leaving no table
    // and no log line.
    ASSERT_TRUE(m_xRig.File("Effects/partycol.tga", MatRndPartyTga(4)));
    StartRenderer();
    EXPECT_EQ(m_xRenderer.GetPartyColors(), nullptr);
    EXPECT_TRUE(tltest::CLogCapture::Texts(CMaterialRenderer::kpkLogChannel).empty());

    std::remove((m_xRig.Folder() + "/Effects/partycol.tga").c_str());
    CMaterialRenderer xSecond;
    m_xRig.m_xRig.Mgr().AddModuleToPass(0, &xSecond, false);
    CDefaultModuleParam xParam(&m_xRig.m_xRig.Mgr(), 0);
    xSecond.OnInit(&xParam);
    CUpdateContext xCtx;
    CRenderContext xRCtx;
    xSecond.OnPreRender(xCtx, xRCtx);
    // The second call shows that a failed load is not tried again: there is still one log line and
    // nothing is pending.
    xSecond.OnPreRender(xCtx, xRCtx);
    const std::vector<std::string> vsLines = tltest::CLogCapture::Texts(CMaterialRenderer::kpkLogChannel);
    ASSERT_EQ(vsLines.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // reason after it open.
    EXPECT_EQ(vsLines[0].rfind("Load of PartyCols failed: ", 0), 0u) << vsLines[0];
    EXPECT_FALSE(xSecond.m_bPartyColorsPending);
    // Later instances register no normal-mapping switch.
    YTweakHub& rxHub = YTweakHub::Get();
    // Compares addresses: no entry of the hub may point to the second renderer's own switch.
    for (int32_t i = 0; i < 256; ++i) {
        EXPECT_NE(rxHub.GetEntry(i).m_pVariable, static_cast<void*>(&xSecond.m_bNormalMappingAllowed));
    }
}

TEST_F(MaterialRendererWinTest, IdsOutsideTheTableDrawAsTheDefaultMaterial)
{
    ASSERT_NE(m_pxDevice, nullptr);
    StartRenderer();
    const int32_t iID = m_xMaterials.FindOrAddMaterial(-1, -1, 0x2, 0x10);
    ASSERT_GE(iID, 0);
    // Bits above the id travel into the low word of the key: 0x2 from the record and 0x0A000000
    // from the argument give 0x0A000002, with 0x10 in the high word.
    EXPECT_EQ(m_xRenderer.GetMaterialKey(iID | 0x0A000000), (uint64_t(0x10) << 32) | 0x0A000002u);
    m_xRenderer.SetMaterialByID(iID, 0, 0);
    EXPECT_EQ(State(RS_ALPHABLENDENABLE), 1u);
    // No record has this id. The blending left on by the previous material must be switched off
    // again, which shows that the default material was really applied.
    m_xRenderer.SetMaterialByID(0xFFF0, 0, 0);
    EXPECT_EQ(State(RS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(State(RS_LIGHTING), 0u);
    // Only lines about the missing record are counted, so other messages on the channel do not
    // disturb the check.
    int32_t iLines = 0;
    for (const std::string& krLine : tltest::CLogCapture::Texts(CMaterialRenderer::kpkLogChannel)) {
        iLines += krLine.find("has no record") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(iLines, 1);
    EXPECT_STREQ(m_xRenderer.GetTextureNames(0xFFF0).c_str(), "");
}

TEST_F(MaterialRendererWinTest, ShaderChoiceOnTheDevice)
{
    ASSERT_NE(m_pxDevice, nullptr);
    StartRenderer();
    CMatShaderTweaks& rxT = MatShaderTweaks();
    m_xRenderer.m_bNormalMappingAllowed = true;
    m_xRenderer.BeginShadowReceive();
    // The tweaks are shared by reference, so the filter is set for this one key and put back to 0
    // before any ASSERT can leave the test.
    rxT.m_iShadowMapFilter = 1;
    Key(0x10000 | 0x10, 0);
    rxT.m_iShadowMapFilter = 0;
    ASSERT_NE(m_pxDevice->GetPixelShader(), nullptr);
    EXPECT_EQ(m_pxDevice->GetPixelShader()->GetCode(), GetBuiltInPixelShaderCode(14));
    EXPECT_EQ(m_pxDevice->GetVertexShader()->GetCode(), GetBuiltInVertexShaderCode(16));
    // The shadow map texture is bound once for the single key set during the receive pass.
    EXPECT_EQ(m_xShadow.m_iBindTexture, 1);
    m_xRenderer.EndShadowReceive();

    m_xShadow.SetShadowType(2);
    m_xRenderer.BeginShadowMapPass();
    Key(0, 0);
    m_xRenderer.EndShadowMapPass();
    EXPECT_EQ(m_pxDevice->GetPixelShader()->GetCode(), GetBuiltInPixelShaderCode(22));

    // Family 1 outside passes: fixed function, terrain layout uploaded.
    m_xLights.m_aiMaterial[0] = 0xFFFFFFFFu;
    m_xLights.m_iAmbientColor = 0xFF808080u;
    float afStale[4] = {9, 9, 9, 9};
    m_pxDevice->SetVertexShaderConstantF(27, afStale, 1);
    Key(0, 0);
    EXPECT_EQ(m_pxDevice->GetVertexShader(), nullptr);
    EXPECT_EQ(m_pxDevice->GetPixelShader(), nullptr);
    Expect4(VertexC(11), 128.0f / 255, 128.0f / 255, 128.0f / 255, 1, "terrain ambient");
    // Diffuse colours lie two registers apart from c27 and attenuations one apart from c43, so the
    // last light, number 7, is found at c41 and c50.
    Expect4(VertexC(27 + 2 * 7), 0, 0, 0, 1, "terrain diffuse 7");
    Expect4(VertexC(43 + 7), 1, 0, 0, 0, "terrain attenuation 7");
}

TEST_F(MaterialRendererWinTest, LightFogEnvironmentAndDecidedConstants)
{
    ASSERT_NE(m_pxDevice, nullptr);
    StartRenderer(false, false);  // no light renderer, shadow renderer or sky manager
    // Family 0: the light renderer's construction values.
    Key(0, 0x400);
    Expect4(VertexC(55), 15 / 255.0f, 15 / 255.0f, 15 / 255.0f, 0, "cloud ambient");
    Expect4(VertexC(56), 190 / 255.0f, 190 / 255.0f, 190 / 255.0f, 0, "cloud diffuse");
    // The extra bit 0x20000 replaces the ambient colour with a fixed (1, 0, 0, 0).
    Key(0, 0x400 | 0x20000);
    Expect4(VertexC(55), 1, 0, 0, 0, "cloud override ambient");
    // Families 2 and 5: the empty sky table's colour in both registers.
    const float fR = 0x60 / 255.0f, fG = 0x70 / 255.0f, fB = 0x90 / 255.0f;
    Key(0, 0x800);
    Expect4(VertexC(11), fR, fG, fB, 1, "sky c11");
    Expect4(VertexC(10), fR, fG, fB, 1, "sky c10");
    Key(0, 0x4000);
    Expect4(VertexC(6), fR, fG, fB, 1, "family 5 c6");
    Expect4(VertexC(5), fR, fG, fB, 1, "family 5 c5");
    // Environment strength of a skinned environment-mapped material.
    Key(0x10000 | 0x8, 15);
    // Levels 15 and 0 fit (level + 1) / 16: 16 / 16 = 1 and 1 / 16 = 0.0625. Level 0 therefore
    // still reflects a little.
    Expect4(PixelC(8), 1, 1, 1, 1, "level 15");
    Key(0x10000 | 0x8, 0);
    Expect4(PixelC(8), 0.0625f, 0.0625f, 0.0625f, 1, "level 0");
    // Fog parameters read back from the device's states.
    CRenderStateCache& rxCache = m_pxDevice->GetStateCache();
    float fStart = 100.0f, fEnd = 300.0f;
    uint32_t iStart = 0, iEnd = 0;
    // Render states are 32-bit integers, and Direct3D expects the fog distances as the bit pattern
    // of a float. Copying the bits keeps that pattern; a cast would turn 100.0 into the integer
    // 100.
    std::memcpy(&iStart, &fStart, 4);
    std::memcpy(&iEnd, &fEnd, 4);
    rxCache.SetRenderState(RS_FOGSTART, iStart);
    rxCache.SetRenderState(RS_FOGEND, iEnd);
    rxCache.SetRenderState(RS_FOGENABLE, 0);
    m_pxDevice->GetCamera().m_vEye = Vec3(1, 2, 3);
    m_xRenderer.SetFogAndEyeConstants(30, 31);
    // Scale 0 and offset 1 give a fog factor of 1 at any distance, meaning no fog.
    Expect4(VertexC(30), 0, 1, 0, 0, "fog off");
    Expect4(VertexC(31), 1, 2, 3, 1, "eye");
    rxCache.SetRenderState(RS_FOGENABLE, 1);
    m_xRenderer.SetFogAndEyeConstants(30, 31);
    // The scale is 1 / (300 - 100) = 0.005 and the offset 300 / 200 = 1.5. The factor 1.5 - 0.005
    // * distance is then 1 at distance 100 and 0 at 300.
    Expect4(VertexC(30), 0.005f, 1.5f, 0, 0, "fog 100-300");
}

TEST_F(MaterialRendererWinTest, EightLightLayoutFromTheHardwareLights)
{
    ASSERT_NE(m_pxDevice, nullptr);
    StartRenderer();
    // Replaces the renderer's hardware light array with one the test fills itself; m_iNumHardware
    // says how many entries count.
    m_xLights.m_pxHardware = std::make_unique<CLightDesc[]>(8);
    m_xLights.m_iHardwareAlloc = 8;
    for (int32_t k = 0; k < 3; ++k) {
        CLightDesc& rxLight = m_xLights.m_pxHardware[k];
        rxLight.m_iType = LT_Directional;
        rxLight.m_vDirection = Vec3(0, 0, -1);
        rxLight.m_iDiffuse = 0xFFFFFFFFu;
    }
    m_xLights.m_iNumHardware = 3;
    // Fills all 40 registers, c8 to c47, with 5 first, so any register the renderer fails to write
    // is noticed.
    std::vector<float> vfStale(40 * 4, 5.0f);
    m_pxDevice->SetVertexShaderConstantF(8, vfStale.data(), 40);
    m_xRenderer.SetLightConstants(false, true);
    EXPECT_EQ(m_pxDevice->GetShaderConstants().GetVertexI(4)[0], 3);
    // Each light takes five registers, with position at +3 and direction at +4. A directional
    // light has no position, so it is placed 1e7 units against its direction: (0, 0, -1) becomes
    // (0, 0, 1e7).
    Expect4(VertexC(8 + 3), 0, 0, 1e7f, -2, "worldPosition");
    Expect4(VertexC(8 + 4), 0, 0, -1, 1, "worldDirection");
    // Three lights use 15 registers, so c23 to c47 belong to the five unused ones and must be
    // zero.
    for (uint32_t r = 8 + 15; r < 8 + 40; ++r) {
        Expect4(VertexC(r), 0, 0, 0, 0, "unused light");
    }
    m_xLights.m_iNumHardware = 6;
    m_xRenderer.SetLightConstants(true, true);
    // With the first flag set, six lights give a count of 4 here, and a light's diffuse colour
    // arrives in pixel constant c6.
    EXPECT_EQ(m_pxDevice->GetShaderConstants().GetVertexI(4)[0], 4);
    Expect4(PixelC(6), 1, 1, 1, 0, "pixel diffuse");
}

// A top-left 32-bit TGA of the given size; p_pfPixel gives 0xAARRGGBB.
template <class PIXEL>
std::vector<uint8_t> MatRndTga(int32_t p_iWidth, int32_t p_iHeight, PIXEL p_xPixel)
{
    std::vector<uint8_t> vcData(18, 0);
    vcData[2] = 2;
    // Only the low byte of each dimension is stored, so sizes must stay below 256.
    vcData[12] = static_cast<uint8_t>(p_iWidth);
    vcData[14] = static_cast<uint8_t>(p_iHeight);
    vcData[16] = 32;
    vcData[17] = 0x28;
    for (int32_t r = 0; r < p_iHeight; ++r) {
        for (int32_t c = 0; c < p_iWidth; ++c) {
            const uint32_t iColor = p_xPixel(c, r);
            for (int32_t b = 0; b < 4; ++b) {
                vcData.push_back(static_cast<uint8_t>(iColor >> (8 * b)));
            }
        }
    }
    return vcData;
}

struct MatRndVertex
{
    // Position already in screen space, then one coordinate set, as the vertex format in DrawQuad
    // states.
    float m_fX, m_fY, m_fZ, m_fRhw;
    float m_fU, m_fV;
};

class MaterialRendererDrawTest : public MaterialRendererWinTest
{
protected:
    // The whole 64 x 64 target covered by the texture, texel on pixel.
    void DrawQuad(int32_t p_iTexture, uint32_t p_iLo)
    {
        m_pxDevice->BeginScene(true);
        m_pxDevice->Clear(true, true, D3DCOLOR_XRGB(0, 0, 0), 1.0f, false, 0);
        m_xRenderer.SetStateKey(p_iTexture, -1, -1, p_iLo);
        // Direct3D 9 puts pixel centres on whole coordinates but texel centres on halves. Shifting
        // the quad by half a pixel lines them up for a 64-wide texture; without it the edges would
        // blur or move.
        const MatRndVertex axQuad[4] = {{-0.5f, -0.5f, 0.5f, 1, 0, 0},
                                        {63.5f, -0.5f, 0.5f, 1, 1, 0},
                                        {-0.5f, 63.5f, 0.5f, 1, 0, 1},
                                        {63.5f, 63.5f, 0.5f, 1, 1, 1}};
        IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
        pxD3D->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
        pxD3D->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, axQuad, sizeof(MatRndVertex));
        m_pxDevice->EndScene();
    }

    // The first column of row 32 that is drawn (not black); 64 when none.
    int32_t FirstDrawnColumn()
    {
        for (int32_t x = 0; x < 64; ++x) {
            // Alpha is masked off. The test relies on a black clear colour and a texture that is
            // nowhere black.
            if ((m_xRig.m_xRig.ReadPixel(x, 32) & 0xFFFFFFu) != 0) {
                return x;
            }
        }
        return 64;
    }
};

TEST_F(MaterialRendererDrawTest, AlphaTestCutsWhereAlphaCrossesTheReference)
{
    ASSERT_NE(m_pxDevice, nullptr);
    // Alpha 4 x column, white.
    ASSERT_TRUE(m_xRig.File("ramp.tga", MatRndTga(64, 4, [](int32_t c, int32_t) {
                                return static_cast<uint32_t>(c * 4) << 24 | 0xFFFFFFu;
                            })));
    StartRenderer();
    const int32_t iRamp = m_xRig.m_xTextures.LoadTexture("ramp.tga", kFK_A8R8G8B8, false, 1, 1);
    ASSERT_GE(iRamp, 0);
    // The cut column is the alpha reference divided by 4, the ramp's step: 128 / 4 = 32, 96 / 4 =
    // 24, 64 / 4 = 16 and 32 / 4 = 8. Columns to the left of it fail the test and stay black.
    const struct
    {
        uint32_t m_iLo;
        int32_t m_iCut;
    } axCases[] = {{0x1, 32}, {0x1 | 0x40, 24}, {0x1 | 0x80, 16}, {0x1 | 0x40 | 0x80, 8}};
    for (const auto& krCase : axCases) {
        DrawQuad(iRamp, krCase.m_iLo);
        // Within two columns of alpha = reference.
        EXPECT_NEAR(FirstDrawnColumn(), krCase.m_iCut, 2) << std::hex << krCase.m_iLo;
    }
}

TEST_F(MaterialRendererDrawTest, PartyColourOnGreyGivesTheTableColour)
{
    ASSERT_NE(m_pxDevice, nullptr);
    ASSERT_TRUE(m_xRig.File("Effects/partycol.tga", MatRndPartyTga(5)));
    ASSERT_TRUE(m_xRig.File("grey.tga", MatRndTga(8, 8, [](int32_t, int32_t) { return 0xFF808080u; })));
    StartRenderer();
    const int32_t iGrey = m_xRig.m_xTextures.LoadTexture("grey.tga", kFK_A8R8G8B8, false, 1, 1);
    ASSERT_GE(iGrey, 0);
    DrawQuad(iGrey, 0x200 | 0x1000 | 0x1000000 | (6u << 25) | (3u << 28));
    const uint32_t iWant = MatRndPartyPixel(6, 3);
    // Grey (0.5) modulated 2x with the colour: the colour itself, within 4.
    for (const int32_t iAt : {16, 32, 48}) {
        const uint32_t iGot = m_xRig.m_xRig.ReadPixel(iAt, iAt);
        for (const int32_t iShift : {0, 8, 16}) {
            EXPECT_NEAR(static_cast<int32_t>((iGot >> iShift) & 0xFF), static_cast<int32_t>((iWant >> iShift) & 0xFF),
                        4)
                << std::hex << iGot << " at " << iAt;
        }
    }
}

// The skinned vertex of vertex shader 12: position, three blend weights,
// four bone indices, normal, colour, two coordinate sets.
struct MatRndSkinVertex
{
    // The byte offsets are 0, 12, 24, 40, 52, 56 and 64. The vertex declaration in the test below
    // repeats them, so a change here has to be made there too.
    float m_afPos[3];
    float m_afWeights[3];
    float m_afIndices[4];
    float m_afNormal[3];
    DWORD m_iColor;
    float m_afUV[2];
    float m_afUV1[3];
};

// Draws the same quad under the same lights twice, first through the skinned shaders and then
// through the fixed function, and expects matching centre pixels. The shader doubles its texture,
// so it gets grey (0x80, about one half) where the fixed function gets white; both then show just
// the light.
TEST_F(MaterialRendererDrawTest, SkinnedShaderLightsLikeTheFixedFunctionLights)
{
    ASSERT_NE(m_pxDevice, nullptr);
    ASSERT_TRUE(m_xRig.File("white.tga", MatRndTga(8, 8, [](int32_t, int32_t) { return 0xFFFFFFFFu; })));
    ASSERT_TRUE(m_xRig.File("grey.tga", MatRndTga(8, 8, [](int32_t, int32_t) { return 0xFF808080u; })));
    StartRenderer();
    const int32_t iWhite = m_xRig.m_xTextures.LoadTexture("white.tga", kFK_A8R8G8B8, false, 1, 1);
    const int32_t iGrey = m_xRig.m_xTextures.LoadTexture("grey.tga", kFK_A8R8G8B8, false, 1, 1);
    D3DMATRIX xIdentity = {};
    xIdentity._11 = xIdentity._22 = xIdentity._33 = xIdentity._44 = 1.0f;
    // World, view and projection, in that order. With all three as identity, the corner positions
    // are clip-space positions in both draws.
    for (const int32_t iSlot : {256, 2, 3}) {
        m_pxDevice->SetTransform(iSlot, xIdentity);
    }
    // Diffuse and ambient only: the fixed-function material draws no specular.
    m_xLights.m_xSun.m_vDirection = Vec3(0.0f, 0.0f, 1.0f);
    m_xLights.m_xSun.m_iSpecular = 0;
    CUpdateContext xCtx;
    CRenderContext xRCtx;
    // Fills the hardware lights that both draws depend on, so it has to come before either key is
    // set.
    m_xLights.PresentPass(xCtx, xRCtx);
    ASSERT_GE(m_xLights.m_iNumHardware, 1);
    IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
    const D3DVERTEXELEMENT9 axElements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDWEIGHT, 0},
        {0, 24, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDINDICES, 0},
        {0, 40, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
        {0, 52, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
        {0, 56, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        {0, 64, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
        D3DDECL_END()};
    IDirect3DVertexDeclaration9* pxDecl = nullptr;
    ASSERT_EQ(pxD3D->CreateVertexDeclaration(axElements, &pxDecl), D3D_OK);
    MatRndSkinVertex axQuad[4];
    const float afCorners[4][2] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}};
    for (int32_t i = 0; i < 4; ++i) {
        // Full weight on bone 0, so that one matrix alone moves the vertex. Adding 0.5 to a corner
        // turns -0.5..0.5 into texture coordinates 0..1.
        axQuad[i] = {
            {afCorners[i][0], afCorners[i][1], 0.5f},         {1, 0, 0},     {0, 0, 0, 0}, {0, 0, -1}, 0xFFFFFFFFu,
            {afCorners[i][0] + 0.5f, afCorners[i][1] + 0.5f}, {0, 0, -20.0f}};
    }

    // Skinned: 2 x grey texture x lit colour; bone 0 the identity.
    m_pxDevice->BeginScene(true);
    m_pxDevice->Clear(true, true, D3DCOLOR_XRGB(0, 0, 0), 1.0f, false, 0);
    m_xRenderer.SetStateKey(iGrey, -1, -1, 0x10000);
    // The declaration and the constants below are laid out for exactly these shaders, so another
    // choice would make the comparison meaningless.
    ASSERT_EQ(m_xRenderer.GetLastShaderChoice().m_iVS, 12);
    ASSERT_EQ(m_xRenderer.GetLastShaderChoice().m_iPS, 9);
    const float afBone[4][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    // Uploaded after the key, so nothing the key writes can replace it. Bone 0 takes c63 to c66: a
    // zero register, then the three rows of an identity matrix.
    m_pxDevice->SetVertexShaderConstantF(63, &afBone[0][0], 4);
    // The draw below goes straight to the Direct3D device and past the engine's draw calls, so
    // constants still held back have to be sent by hand.
    m_pxDevice->FlushShaderConstants();
    pxD3D->SetVertexDeclaration(pxDecl);
    pxD3D->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, axQuad, sizeof(MatRndSkinVertex));
    m_pxDevice->EndScene();
    const uint32_t iSkinned = m_xRig.m_xRig.ReadPixel(32, 32);

    // Fixed function: white texture x lit colour from the material's colours.
    m_pxDevice->BeginScene(true);
    m_pxDevice->Clear(true, true, D3DCOLOR_XRGB(0, 0, 0), 1.0f, false, 0);
    m_xRenderer.SetStateKey(iWhite, -1, -1, 0);
    // The zero key must have removed the skinned shaders, or this would not be a fixed-function
    // draw.
    ASSERT_EQ(m_pxDevice->GetVertexShader(), nullptr);
    // The light then works on the material's colours and ignores the white vertex colour.
    m_pxDevice->GetStateCache().SetRenderState(RS_COLORVERTEX, 0);
    m_pxDevice->GetStateCache().SetRenderState(RS_AMBIENT, 0);
    EXPECT_EQ(State(RS_LIGHTING), 1u);
    struct
    {
        float m_afPos[3];
        float m_afNormal[3];
        DWORD m_iColor;
        float m_afUV[2];
    } axPlain[4];
    for (int32_t i = 0; i < 4; ++i) {
        axPlain[i] = {{axQuad[i].m_afPos[0], axQuad[i].m_afPos[1], 0.5f},
                      {0, 0, -1},
                      0xFFFFFFFFu,
                      {axQuad[i].m_afUV[0], axQuad[i].m_afUV[1]}};
    }
    pxD3D->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    pxD3D->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, axPlain, sizeof(axPlain[0]));
    m_pxDevice->EndScene();
    const uint32_t iFixed = m_xRig.m_xRig.ReadPixel(32, 32);
    // SetFVF has already replaced this declaration on the device, so the reference can be given up
    // here.
    pxDecl->Release();

    // Sun 0xBE plus material ambient 0x8F x scene ambient 0x0F, within 6.
    EXPECT_NEAR(static_cast<int32_t>(iFixed & 0xFF), 0xBE + (0x8F * 0x0F) / 255, 6) << std::hex << iFixed;
    for (const int32_t iShift : {0, 8, 16}) {
        EXPECT_NEAR(static_cast<int32_t>((iSkinned >> iShift) & 0xFF), static_cast<int32_t>((iFixed >> iShift) & 0xFF),
                    6)
            << std::hex << iSkinned << " vs " << iFixed;
    }
}

// BeginScene makes the engine's device forget which shaders it bound, though Direct3D still has
// them from the first key. The plain key must unbind them all the same and not take the empty
// record as proof that nothing is bound. That is why the check asks the Direct3D device itself.
TEST_F(MaterialRendererWinTest, ShadersForgottenAtASceneStartAreUnboundOnTheDevice)
{
    ASSERT_NE(m_pxDevice, nullptr);
    StartRenderer();
    Key(0x10000, 0);
    IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
    m_pxDevice->BeginScene(true);
    Key(0, 0);
    IDirect3DVertexShader9* pxVS = nullptr;
    IDirect3DPixelShader9* pxPS = nullptr;
    pxD3D->GetVertexShader(&pxVS);
    pxD3D->GetPixelShader(&pxPS);
    m_pxDevice->EndScene();
    EXPECT_EQ(pxVS, nullptr);
    EXPECT_EQ(pxPS, nullptr);
    // The getters add a reference to a shader they return, which has to be released even when the
    // test has failed.
    if (pxVS != nullptr) {
        pxVS->Release();
    }
    if (pxPS != nullptr) {
        pxPS->Release();
    }
}

}  // namespace
