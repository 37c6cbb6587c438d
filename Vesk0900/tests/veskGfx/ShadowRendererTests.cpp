// The shadow renderer without a device: the light camera fit, the settings,
// the slots, the pass protocol and the receive constants, through a
// recording device.
#include "veskCore/veskGeometry.h"
#include "veskCore/veskLightRenderer.h"
#include "veskCore/veskProjection.h"
#include "veskGfx/effects/veskShadowRenderer.h"

#include "testing/tlLogCapture.h"
#include "yem/yPropDB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// Stands in for the graphics device. Most calls are written down as text in the order they arrive,
// while map sizes and shader constants are kept as values, so a test can check both the protocol
// and the numbers. It reports ready and supplies a viewer without fail; binding, the depth pass
// matrices and the map quad leave no trace.
class CShadowRecDevice : public CShadowRendererDevice
{
public:
    void Bind(CModule* /*p_pxOwner*/, int32_t /*p_iRow*/) override {}
    void Unbind() override {}
    bool IsReady() const override { return true; }
    IDebugLines* GetDebugLines() const override { return nullptr; }
    int32_t GetTextureUnits() const override { return m_iUnits; }
    int32_t GetLightCount() const override { return 8; }
    bool GetViewer(SShadowViewer& po_rxViewer) const override
    {
        po_rxViewer = m_xViewer;
        return true;
    }
    bool CreateMap(int32_t p_iSlot, int32_t p_iSize, bool p_bDepthTexture) override
    {
        m_vsCalls.push_back("CreateMap " + std::to_string(p_iSlot) + " " + std::to_string(p_iSize) +
                            (p_bDepthTexture ? " depth" : " r32f"));
        // The map's state is kept beside the call text, since the renderer asks for size and
        // format later. Creating a slot again replaces its entry.
        m_aiMaps[p_iSlot] = {p_iSize, p_bDepthTexture ? 1 : 0};
        return true;
    }
    void ReleaseMap(int32_t p_iSlot) override
    {
        m_vsCalls.push_back("ReleaseMap " + std::to_string(p_iSlot));
        m_aiMaps.erase(p_iSlot);
    }
    // Size 0 stands for a slot without a map, which is how the reset test sees that the map was
    // released.
    int32_t GetMapSize(int32_t p_iSlot) const override
    {
        const auto xIt = m_aiMaps.find(p_iSlot);
        return xIt != m_aiMaps.end() ? xIt->second.first : 0;
    }
    bool MapIsDepthTexture(int32_t p_iSlot) const override
    {
        const auto xIt = m_aiMaps.find(p_iSlot);
        return xIt != m_aiMaps.end() && xIt->second.second != 0;
    }
    void EnsureTargets(int32_t p_iSize, bool p_bDepthTexture) override
    {
        // The suffix names the companion target, not the map: a depth texture is paired with a
        // colour target, an R32F map with a depth target.
        m_vsCalls.push_back("EnsureTargets " + std::to_string(p_iSize) + (p_bDepthTexture ? " colour" : " depth"));
    }
    void ReleaseTargets() override { m_vsCalls.push_back("ReleaseTargets"); }
    void BeginDepthPass(const SShadowDepthPass& p_krPass) override
    {
        // " clear" comes before " depth", so the prefix "BeginDepthPass clear" finds cleared
        // passes of either map kind and the bare name finds every pass.
        m_vsCalls.push_back(std::string("BeginDepthPass") + (p_krPass.m_bClear ? " clear" : "") +
                            (p_krPass.m_bDepthTexture ? " depth" : ""));
    }
    void ApplyDepthStates() override { m_vsCalls.push_back("ApplyDepthStates"); }
    void SetViewProjection(const Mat4& /*p_krxView*/, const Mat4& /*p_krxProjection*/) override {}
    void EndDepthPass() override { m_vsCalls.push_back("EndDepthPass"); }
    void SetVertexConstant(uint32_t p_iRegister, const float* p_pkValues, uint32_t p_iCount) override
    {
        // Vertex and pixel constants go into separate maps, because the same register number can
        // be in use on both sides.
        Store(m_xVS, p_iRegister, p_pkValues, p_iCount);
    }
    void SetPixelConstant(uint32_t p_iRegister, const float* p_pkValues, uint32_t p_iCount) override
    {
        Store(m_xPS, p_iRegister, p_pkValues, p_iCount);
    }
    void BeginReceive(bool /*p_bFixedFunction*/, const Mat4& /*p_krxCameraToLight*/, int32_t p_iPixelShader,
                      int32_t p_iVertexShader) override
    {
        m_vsCalls.push_back("BeginReceive ps" + std::to_string(p_iPixelShader) + " vs" +
                            std::to_string(p_iVertexShader));
    }
    void EndReceive(bool /*p_bFixedFunction*/) override { m_vsCalls.push_back("EndReceive"); }
    void BindMap(int32_t p_iSlot, int32_t p_iStage) override
    {
        m_vsCalls.push_back("BindMap " + std::to_string(p_iSlot) + " " + std::to_string(p_iStage));
    }
    void UnbindStage(int32_t p_iStage) override { m_vsCalls.push_back("UnbindStage " + std::to_string(p_iStage)); }
    void DrawMapQuad(int32_t /*p_iSlot*/) override {}

    using CRegs = std::map<uint32_t, std::vector<float>>;
    // Splits the values into registers of four floats: register p_iRegister + i takes the floats
    // 4i to 4i + 3, so the source must hold 4 * p_iCount of them. Registers keep their last value,
    // and clearing the call list does not touch them.
    static void Store(CRegs& p_rxRegs, uint32_t p_iRegister, const float* p_pkValues, uint32_t p_iCount)
    {
        for (uint32_t i = 0; i < p_iCount; ++i) {
            p_rxRegs[p_iRegister + i].assign(p_pkValues + 4 * i, p_pkValues + 4 * i + 4);
        }
    }
    int32_t Count(const std::string& p_krPrefix) const
    {
        int32_t iCount = 0;
        for (const std::string& krCall : m_vsCalls) {
            // rfind with position 0 matches only at the start of the call, so this counts
            // prefixes. "CreateMap" takes in every slot and size, and a prefix ending in a slot
            // number would also match longer numbers.
            iCount += krCall.rfind(p_krPrefix, 0) == 0 ? 1 : 0;
        }
        return iCount;
    }

    // A test lowers this to 2 to refuse receiving, which uses stage 2 and so needs three units.
    int32_t m_iUnits = 8;
    SShadowViewer m_xViewer;
    // Slot to size and a 1 for a depth texture or 0 for R32F.
    std::map<int32_t, std::pair<int32_t, int32_t>> m_aiMaps;
    std::vector<std::string> m_vsCalls;
    CRegs m_xVS;
    CRegs m_xPS;
};

// A module with a recording device and its own settings node.
struct SShadowRig
{
    // Sets up the renderer in the order it depends on: default tweaks, then both modules in pass 0
    // of the manager, then OnInit. The viewer is filled last; it is needed only once a light
    // frustum is computed.
    SShadowRig()
    {
        auto pxDevice = std::make_unique<CShadowRecDevice>();
        // The raw pointer is taken before the device moves into the renderer, which owns it from
        // then on. It is valid only while m_pxShadow lives.
        m_pxDevice = pxDevice.get();
        m_pxShadow = std::make_unique<CShadowRenderer>(std::move(pxDevice));
        // The tweaks are shared by all renderers, so they are reset here and again in the
        // destructor. A test must change them after making its rig, or the change is lost.
        CShadowRenderer::Tweaks() = SShadowTweaks();
        m_xMgr.SetPassCount(1);
        m_xMgr.AddModuleToPass(0, &m_xLights, true);
        m_xMgr.AddModuleToPass(0, m_pxShadow.get(), true);
        CDefaultModuleParam xParam(&m_xMgr, 0);
        m_pxShadow->OnInit(&xParam);
        m_pxDevice->m_xViewer.m_xCamera.SetLookAt(Vec3(-50.0f, -50.0f, 80.0f), Vec3(50.0f, 25.0f, 0.0f),
                                                  Vec3(0.0f, 0.0f, 1.0f));
        // Both matrices are derived from the camera set just above, so the viewer's camera and its
        // matrices agree.
        m_pxDevice->m_xViewer.m_xCamera.GetMatrices(m_pxDevice->m_xViewer.m_xView, m_pxDevice->m_xViewer.m_xProjection);
    }
    ~SShadowRig() { CShadowRenderer::Tweaks() = SShadowTweaks(); }

    // Reads the node (enabled unless it says otherwise) and makes slot 0
    // with a light frame over the worked box.
    int32_t Start(int32_t p_iType = 4)
    {
        // Only an absent key is filled in, so a test that has already stored 0 keeps shadows
        // disabled.
        if (m_xDB.GetRoot()->FindChildIndex("Enable") < 0) {
            m_xDB.GetRoot()->SetValueI("Enable", 1);
        }
        m_xDB.GetRoot()->SetValueI("ShadowType", p_iType);
        m_pxShadow->ReadConfig(m_xDB.GetRoot());
        // The slot is asked for after ReadConfig, because an enabled renderer creates the map here
        // with the size and type just read.
        const int32_t iSlot = m_pxShadow->GetShadowMapSlot(0, -1);
        m_pxShadow->SetLightFrame(iSlot, Vec3(0.0f, 1.0f, -1.0f), MatIdentity(), Vec3(0.0f, 1.0f, -1.0f));
        m_pxShadow->BeginCasterBounds(iSlot);
        m_pxShadow->AddCasterBounds(CAABox(Vec3(0.0f, 0.0f, 0.0f), Vec3(100.0f, 50.0f, 20.0f)), iSlot);
        m_pxShadow->EndCasterBounds(iSlot);
        return iSlot;
    }

    CModuleMgr m_xMgr;
    CLightRenderer m_xLights;
    CPropDB m_xDB;
    CShadowRecDevice* m_pxDevice = nullptr;
    // Declared last and so destroyed first, while the manager, the lights and the settings node
    // still exist.
    std::unique_ptr<CShadowRenderer> m_pxShadow;
};

// A tolerance of 0 asks for the exact value, which tests use where the result involves no
// rounding.
void ExpectVec(const Vec3& p_krvA, float p_fX, float p_fY, float p_fZ, float p_fTol, const char* p_pkWhat)
{
    EXPECT_NEAR(p_krvA.x, p_fX, p_fTol) << p_pkWhat;
    EXPECT_NEAR(p_krvA.y, p_fY, p_fTol) << p_pkWhat;
    EXPECT_NEAR(p_krvA.z, p_fZ, p_fTol) << p_pkWhat;
}

bool AllFinite(const Mat4& p_krxM)
{
    for (float fValue : p_krxM.m) {
        if (!std::isfinite(fValue)) {
            return false;
        }
    }
    return true;
}

}  // namespace

TEST(ShadowFrameTest, TheCasterBoxFitOfTheWorkedExample)
{
    SShadowFit xFit;
    ASSERT_TRUE(ShadowFitCasterBox(CAABox(Vec3(0, 0, 0), Vec3(100, 50, 20)), Vec3(0, 1, -1), xFit));
    ExpectVec(xFit.m_vCentre, 50.0f, 25.0f, 10.0f, 1e-4f, "centre");
    // The eye stands 400 back from the centre along the unit light (0, 0.7071, -0.7071): y = 25 -
    // 282.84 and z = 10 + 282.84.
    ExpectVec(xFit.m_vEye, 50.0f, -257.84f, 292.84f, 0.01f, "eye");
    ExpectVec(xFit.m_vRight, 1.0f, 0.0f, 0.0f, 1e-6f, "right");
    ExpectVec(xFit.m_vUp, 0.0f, -0.7071f, -0.7071f, 1e-4f, "up");
    EXPECT_NEAR(xFit.m_fHalfW, 50.0f, 1e-3f);
    // Seen from the light the box's half height is (25 + 10) * 0.7071 = 24.75, from its half sizes
    // in y and z.
    EXPECT_NEAR(xFit.m_fHalfH, 35.0f / std::sqrt(2.0f), 1e-3f);
    // 100 wide and 49.5 high, the planes 0.005 and 600.
    EXPECT_NEAR(xFit.m_xProjection.At(0, 0), 2.0f / 100.0f, 1e-6f);
    EXPECT_NEAR(xFit.m_xProjection.At(1, 1), 2.0f / 49.4975f, 1e-5f);
    EXPECT_NEAR(xFit.m_xProjection.At(2, 2), 1.0f / (600.0f - 0.005f), 1e-9f);
    const Vec3 vCentre = TransformCoord(xFit.m_vCentre, xFit.m_xView);
    // The centre lies on the light's axis at the eye's distance, between the planes at 0.005 and
    // 600.
    ExpectVec(vCentre, 0.0f, 0.0f, 400.0f, 1e-3f, "centre in light view");
}

TEST(ShadowFrameTest, LightsThatCannotBeFittedKeepTheOldFitAndAVerticalLightGetsAnAxis)
{
    SShadowFit xFit;
    CAABox xEmpty;
    xEmpty.SetInvalid();
    const float fNaN = std::nanf("");
    // Each row breaks the fit in another way: no box, no extent across the view, no direction, a
    // value that is not a number, and no extent at all.
    const struct
    {
        const char* m_pkName;
        CAABox m_xBox;
        Vec3 m_vLight;
    } kaCases[] = {
        {"empty box", xEmpty, Vec3(0, 1, -1)},
        {"flat seen from the light", CAABox(Vec3(0, 0, 0), Vec3(10, 0, 5)), Vec3(0, 0, -1)},
        {"zero light", CAABox(Vec3(0, 0, 0), Vec3(10, 10, 10)), Vec3(0, 0, 0)},
        {"NaN box", CAABox(Vec3(fNaN, 0, 0), Vec3(10, 10, 10)), Vec3(0, 1, -1)},
        {"point box", CAABox(Vec3(5, 5, 5), Vec3(0, 0, 0)), Vec3(0, 1, -1)},
    };
    for (const auto& krCase : kaCases) {
        // No fit can give a negative half width, so the -7 shows whether a refused call wrote to
        // its output.
        xFit.m_fHalfW = -7.0f;
        EXPECT_FALSE(ShadowFitCasterBox(krCase.m_xBox, krCase.m_vLight, xFit)) << krCase.m_pkName;
        EXPECT_EQ(xFit.m_fHalfW, -7.0f) << krCase.m_pkName;
    }
    // Straight down: right (1, 0, 0), up = d x right.
    ASSERT_TRUE(ShadowFitCasterBox(CAABox(Vec3(0, 0, 0), Vec3(10, 20, 5)), Vec3(0, 0, -1), xFit));
    ExpectVec(xFit.m_vRight, 1.0f, 0.0f, 0.0f, 0.0f, "right");
    ExpectVec(xFit.m_vUp, 0.0f, -1.0f, 0.0f, 1e-6f, "up");
    EXPECT_TRUE(AllFinite(xFit.m_xView) && AllFinite(xFit.m_xProjection));
    EXPECT_NEAR(xFit.m_fHalfW, 5.0f, 1e-4f);
    EXPECT_NEAR(xFit.m_fHalfH, 10.0f, 1e-4f);
}

TEST(ShadowFrameTest, ConstantsOfTheReceivePass)
{
    // Equal fade ends: a hard cut, finite.
    EXPECT_TRUE(std::isfinite(ShadowFadeFactor(70.0f, 70.0f)));
    // A plain 1 / (end - start) would divide by zero here. The factor must be large enough to act
    // as a step and still be usable as a shader constant.
    EXPECT_GE(ShadowFadeFactor(70.0f, 70.0f), 1e5f);
    EXPECT_FLOAT_EQ(ShadowFadeFactor(70.0f, 140.0f), 1.0f / 70.0f);
    // A first argument of 0 lets the map size decide: 4096 gives 0.5 and 2048 gives 1. Any other
    // value, like 0.25 below, is used as it is.
    EXPECT_EQ(ShadowSampleScale(0.0f, 4096), 0.5f);
    EXPECT_EQ(ShadowSampleScale(0.0f, 2048), 1.0f);
    EXPECT_EQ(ShadowSampleScale(0.25f, 4096), 0.25f);
    // The slope flag picks between 17 and 18 for types 0 and 1. Types 2 and 3 share 21, and type 4
    // has its own shader.
    const struct
    {
        int32_t m_iType;
        bool m_bSlope;
        int32_t m_iShader;
    } kaShaders[] = {{0, false, 17}, {1, false, 17}, {0, true, 18}, {1, true, 18},
                     {2, true, 21},  {3, false, 21}, {4, true, 5}};
    for (const auto& krCase : kaShaders) {
        EXPECT_EQ(ShadowReceivePixelShader(krCase.m_iType, krCase.m_bSlope), krCase.m_iShader) << krCase.m_iType;
    }
    float afAmbient[4];
    // The channels are doubled and limited to 1: red 0xFF is cut off at 1, green 0x40 = 64 becomes
    // 128 / 255, and blue stays 0.
    ShadowAmbientFromColour(0x80FF4000u, afAmbient);
    EXPECT_FLOAT_EQ(afAmbient[0], 1.0f);
    EXPECT_FLOAT_EQ(afAmbient[1], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(afAmbient[2], 0.0f);
    EXPECT_FLOAT_EQ(afAmbient[3], 1.0f);
}

TEST(ShadowRendererTest, TypeFourKeepsTheBoxFitWithTheTexelMatrix)
{
    SShadowRig xRig;
    const int32_t iSlot = xRig.Start(4);
    xRig.m_pxShadow->ComputeLightFrustum(iSlot);
    const CShadowMapSlot& krSlot = *xRig.m_pxShadow->GetShadowMapRecord(iSlot);
    SShadowFit xFit;
    // Fits the same box and light that Start handed to the slot, so the slot's matrices can be
    // checked against a direct call.
    ASSERT_TRUE(ShadowFitCasterBox(CAABox(Vec3(0, 0, 0), Vec3(100, 50, 20)), Vec3(0, 1, -1), xFit));
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(krSlot.m_xLightView.m[i], xFit.m_xView.m[i]) << i;
        EXPECT_FLOAT_EQ(krSlot.m_xLightProjection.m[i], xFit.m_xProjection.m[i]) << i;
    }
    // The texel matrix comes last and is built for the default map size of 128, since Start sets
    // no size.
    const Mat4 xExpected = MatMultiply(MatMultiply(xFit.m_xView, xFit.m_xProjection), ShadowTexelMatrix(128));
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_NEAR(krSlot.m_xLightTransform.m[i], xExpected.m[i], 1e-6f) << i;
    }
    // The box's centre falls on the map's centre plus half a texel.
    const Vec3 vTexel = TransformCoord(xFit.m_vCentre, krSlot.m_xLightTransform);
    // The centre projects to 0, which the texel matrix maps to 0.5 + 0.5 / 128 = 0.50390625.
    EXPECT_NEAR(vTexel.x, 0.5f + 0.5f / 128.0f, 1e-5f);
    EXPECT_NEAR(vTexel.y, 0.5f + 0.5f / 128.0f, 1e-5f);
    ExpectVec(krSlot.m_xLightCamera.m_vEye, 50.0f, -257.84f, 292.84f, 0.01f, "camera eye");
    // The aspect is half width over half height, 50 / 24.7487, or about 2.02.
    EXPECT_NEAR(krSlot.m_xLightCamera.m_fAspect, 50.0f / 24.7487f, 1e-4f);
    EXPECT_FLOAT_EQ(krSlot.m_xLightCamera.m_fZFar, 600.0f);
}

TEST(ShadowRendererTest, OtherTypesHandTheFitToTheLightFitterWithTheViewer)
{
    // Each type gets a fresh rig, so no light camera from the type before can carry over.
    for (int32_t iType : {0, 1, 2, 3}) {
        SShadowRig xRig;
        const int32_t iSlot = xRig.Start(iType);
        xRig.m_pxShadow->ComputeLightFrustum(iSlot);
        const CShadowMapSlot& krSlot = *xRig.m_pxShadow->GetShadowMapRecord(iSlot);

        // Repeats the renderer's steps by hand: the box fit supplies the starting matrices, then
        // the fitter overwrites them from the viewer's camera, with the caster box as its scene
        // box.
        SShadowFit xFit;
        ASSERT_TRUE(ShadowFitCasterBox(krSlot.m_xCasterBox, krSlot.m_vLightDir, xFit));
        const SShadowViewer& krViewer = xRig.m_pxDevice->m_xViewer;
        const Vec3 vViewDir = Normalized(krViewer.m_xCamera.m_vLookAt - krViewer.m_xCamera.m_vEye);
        const Mat4 xViewProj = MatMultiply(krViewer.m_xView, krViewer.m_xProjection);
        CShadowLightFitter xFitter;
        xFitter.SetSceneBox(krSlot.m_xCasterBox);
        Mat4 xView = xFit.m_xView;
        Mat4 xProj = xFit.m_xProjection;
        // The fitter is given the light negated and at unit length, (0, -0.7071, 0.7071), while
        // the box fit above takes the slot's own direction.
        const Vec3 vLight = -Normalized(Vec3(0, 1, -1));
        // Even types use the perspective fit and odd ones the uniform fit. Type 4 does not reach
        // the fitter.
        if (iType == 0 || iType == 2) {
            xFitter.FitPerspective(xView, xProj, xViewProj, krViewer.m_xCamera.m_vEye, vViewDir, vLight, 0);
        } else {
            xFitter.FitUniform(xView, xProj, xViewProj, krViewer.m_xCamera.m_vEye, vViewDir, vLight, 0);
        }
        for (int32_t i = 0; i < 16; ++i) {
            EXPECT_NEAR(krSlot.m_xLightView.m[i], xView.m[i], 1e-5f) << iType << " " << i;
            EXPECT_NEAR(krSlot.m_xLightProjection.m[i], xProj.m[i], 1e-5f) << iType << " " << i;
        }
        // The fitter's answer is not the box fit, and no texel matrix.
        const Mat4 xVP = MatMultiply(xView, xProj);
        for (int32_t i = 0; i < 16; ++i) {
            EXPECT_NEAR(krSlot.m_xLightTransform.m[i], xVP.m[i], 1e-5f) << iType << " " << i;
        }
    }
}

TEST(ShadowRendererTest, AnEmptyOrFlatCasterBoxKeepsTheLastLightCamera)
{
    SShadowRig xRig;
    const int32_t iSlot = xRig.Start(4);
    CShadowRenderer& rxShadow = *xRig.m_pxShadow;
    rxShadow.ComputeLightFrustum(iSlot);
    // A copy, not a reference: the record is updated in place, and a reference would compare the
    // slot with itself.
    const CShadowMapSlot kBefore = *rxShadow.GetShadowMapRecord(iSlot);
    // The first round adds no casters, so the bounds stay empty. The second turns the light
    // straight down on a box without extent in y, which leaves it no height seen from the light.
    for (bool bFlat : {false, true}) {
        rxShadow.BeginCasterBounds(iSlot);
        if (bFlat) {
            rxShadow.SetLightFrame(iSlot, Vec3(0, 0, -1), MatIdentity(), Vec3(0, 0, -1));
            rxShadow.AddCasterBounds(CAABox(Vec3(0, 0, 0), Vec3(10, 0, 5)), iSlot);
        }
        rxShadow.EndCasterBounds(iSlot);
        rxShadow.ComputeLightFrustum(iSlot);
        const CShadowMapSlot& krAfter = *rxShadow.GetShadowMapRecord(iSlot);
        // Compared bit for bit, because a refused fit must leave the old transform alone and not
        // compute it anew.
        EXPECT_EQ(std::memcmp(krAfter.m_xLightTransform.m, kBefore.m_xLightTransform.m, sizeof(Mat4)), 0) << bFlat;
        EXPECT_TRUE(krAfter.m_xLightCamera == kBefore.m_xLightCamera) << bFlat;
        // The camera-to-light matrix is checked only for finite values, as it need not equal the
        // one from before.
        EXPECT_TRUE(AllFinite(krAfter.m_xCameraToLight)) << bFlat;
    }
}

TEST(ShadowRendererTest, CasterBoundsGrowByTheSettingAndInvalidSlotsAreRefused)
{
    SShadowRig xRig;
    // Set before Start, which reads the node and collects the bounds in the same call.
    xRig.m_xDB.GetRoot()->SetValueR("AABBGrow", 2.0);
    const int32_t iSlot = xRig.Start(4);
    CShadowRenderer& rxShadow = *xRig.m_pxShadow;
    const CShadowMapSlot& krSlot = *rxShadow.GetShadowMapRecord(iSlot);
    // Growing by 2 moves the origin by -2 and adds 2 on both sides of each axis: 100 + 4, 50 + 4
    // and 20 + 4.
    ExpectVec(krSlot.m_xCasterBox.m_vOrigin, -2.0f, -2.0f, -2.0f, 0.0f, "grown origin");
    ExpectVec(krSlot.m_xCasterBox.m_vSize, 104.0f, 54.0f, 24.0f, 0.0f, "grown size");
    // An origin beyond the maximum marks an invalid box. Only one round of bounds has run, so
    // there is no earlier box yet.
    EXPECT_GT(krSlot.m_xPrevCasterBox.m_vOrigin.x, krSlot.m_xPrevCasterBox.GetMax().x);
    // Only slot 0 exists, so 5, 1 and the refusal value -2 must all be turned away without
    // touching a record.
    EXPECT_FALSE(rxShadow.BeginCasterBounds(5));
    EXPECT_FALSE(rxShadow.AddCasterBounds(CAABox(), -2));
    EXPECT_EQ(rxShadow.GetShadowMapRecord(-2), nullptr);
    EXPECT_EQ(rxShadow.GetShadowMapRecord(1), nullptr);
}

TEST(ShadowRendererTest, SettingsAreWrittenAndClamped)
{
    SShadowRig xRig;
    CShadowRenderer& rxShadow = *xRig.m_pxShadow;
    CPropDB xOut;
    // Reading an empty node puts every setting at its default, and WriteConfig then shows those
    // defaults in a fresh node.
    rxShadow.ReadConfig(xOut.GetRoot());
    CPropDB xWritten;
    ASSERT_TRUE(rxShadow.WriteConfig(xWritten.GetRoot()));
    CPropDB::CNode* pxNode = xWritten.GetRoot();
    const struct
    {
        const char* m_pkKey;
        double m_fValue;
    } kaDefaults[] = {{"bDifferentObjectAndScapeShadowColor", 1},
                      {"Debug", 0},
                      {"DepthBias", -0.5},
                      {"AABBGrow", 0},
                      {"Enable", 0},
                      {"Complexity", 1},
                      {"ShadowTextureSize", 128},
                      {"MaxDistance", 120},
                      {"FadeDistance", 100},
                      {"AllObjShadows", 0},
                      {"ScapeShadow", 0},
                      {"bSlopeBiasShader", 1},
                      {"fSlopeBiasClamp", 2.5},
                      {"fSlopeBias", 0.25},
                      {"fShadowFadeStart", 70},
                      {"fShadowFadeEnd", 140},
                      {"fShadowIntensity", 0.7}};
    for (const auto& krCase : kaDefaults) {
        // The fallback of -99 is none of the defaults, so a key that was not written fails the
        // comparison.
        EXPECT_NEAR(pxNode->GetValueR(krCase.m_pkKey, -99.0), krCase.m_fValue, 1e-6) << krCase.m_pkKey;
    }
    // The shadow type is read from the settings but not written back.
    EXPECT_LT(pxNode->FindChildIndex("ShadowType"), 0);

    // Each row stores one key, so the columns for the other setting show its default: size 128 or
    // type 0.
    const struct
    {
        const char* m_pkKey;
        int32_t m_iValue;
        int32_t m_iSize;
        int32_t m_iType;
    } kaClamps[] = {{"ShadowTextureSize", 1 << 30, 4096, 0},
                    {"ShadowTextureSize", 2, 16, 0},
                    {"ShadowType", 9, 128, 4},
                    {"ShadowType", -1, 128, 0}};
    for (const auto& krCase : kaClamps) {
        tltest::CLogCapture xLog;
        CPropDB xIn;
        xIn.GetRoot()->SetValueI(krCase.m_pkKey, krCase.m_iValue);
        rxShadow.ReadConfig(xIn.GetRoot());
        EXPECT_EQ(rxShadow.m_iTextureSize, krCase.m_iSize) << krCase.m_pkKey << " " << krCase.m_iValue;
        EXPECT_EQ(rxShadow.GetShadowType(), krCase.m_iType) << krCase.m_pkKey << " " << krCase.m_iValue;
        // Only the texture size reports its clamping; a type out of range is limited without a
        // message. An expected size other than 128 therefore also marks the rows that must log.
        EXPECT_EQ(tltest::CLogCapture::Has("clamped"), krCase.m_iSize != 128) << krCase.m_iValue;
    }
    CPropDB xFade;
    xFade.GetRoot()->SetValueR("MaxDistance", 50.0);
    xFade.GetRoot()->SetValueR("FadeDistance", 100.0);
    rxShadow.ReadConfig(xFade.GetRoot());
    // The fade distance cannot exceed the maximum distance, so 100 is cut to 50.
    EXPECT_EQ(rxShadow.m_fFadeDistance, 50.0f);
}

TEST(ShadowRendererTest, SlotsOfMapZeroOnly)
{
    SShadowRig xRig;
    CShadowRenderer& rxShadow = *xRig.m_pxShadow;
    xRig.m_xDB.GetRoot()->SetValueI("Enable", 1);
    rxShadow.ReadConfig(xRig.m_xDB.GetRoot());
    // Any map but 0 is refused with -2, before a slot or a texture is made.
    EXPECT_EQ(rxShadow.GetShadowMapSlot(1, -1), -2);
    EXPECT_EQ(xRig.m_pxDevice->Count("CreateMap"), 0);
    EXPECT_EQ(rxShadow.NumSlots(), 0);
    const int32_t iSlot = rxShadow.GetShadowMapSlot(0, -1);
    EXPECT_EQ(iSlot, 0);
    // Asking again for the same map returns the existing slot and creates no second texture.
    EXPECT_EQ(rxShadow.GetShadowMapSlot(0, -1), iSlot);
    EXPECT_EQ(rxShadow.NumSlots(), 1);
    // No type is set in the node, so the default 0 applies and the map is R32F.
    EXPECT_EQ(xRig.m_pxDevice->m_vsCalls.back(), "CreateMap 0 128 r32f");
    EXPECT_EQ(xRig.m_pxDevice->Count("CreateMap"), 1);
    // Disabled: a slot without a texture.
    SShadowRig xOff;
    xOff.m_pxShadow->ReadConfig(xOff.m_xDB.GetRoot());
    // Callers still get a usable slot number while shadows are disabled; only the texture is left
    // out.
    EXPECT_EQ(xOff.m_pxShadow->GetShadowMapSlot(0, -1), 0);
    EXPECT_EQ(xOff.m_pxDevice->Count("CreateMap"), 0);
}

TEST(ShadowRendererTest, TheDepthPassProtocol)
{
    // Disabled: true, and nothing reaches the device.
    {
        SShadowRig xRig;
        xRig.m_xDB.GetRoot()->SetValueI("Enable", 0);
        const int32_t iSlot = xRig.Start(4);
        xRig.m_pxDevice->m_vsCalls.clear();
        EXPECT_TRUE(xRig.m_pxShadow->BeginShadowMapRender(iSlot, 0.0f));
        xRig.m_pxShadow->EndShadowMapRender();
        EXPECT_TRUE(xRig.m_pxDevice->m_vsCalls.empty());
        EXPECT_FALSE(xRig.m_pxShadow->IsRendering());
    }
    SShadowRig xRig;
    // The depth pass takes its type from this tweak, so it is set to match the 4 given to Start.
    CShadowRenderer::Tweaks().m_iShadowMode = 4;
    const int32_t iSlot = xRig.Start(4);
    CShadowRenderer& rxShadow = *xRig.m_pxShadow;
    rxShadow.ComputeLightFrustum(iSlot);
    EXPECT_FALSE(rxShadow.BeginShadowMapRender(3, 0.0f));
    // The request makes the next pass clear the map. It is used up by that pass, as the later pass
    // without a clear shows.
    rxShadow.RequestUpdate(iSlot, 0);
    ASSERT_TRUE(rxShadow.BeginShadowMapRender(iSlot, -0.3f));
    EXPECT_EQ(xRig.m_pxDevice->Count("BeginDepthPass clear"), 1);
    // A second pass is refused and the first goes on with its own offset.
    EXPECT_FALSE(rxShadow.BeginShadowMapRender(iSlot, 0.0f));
    EXPECT_TRUE(rxShadow.IsRendering());
    EXPECT_EQ(xRig.m_pxDevice->Count("BeginDepthPass"), 1);
    // The depth constants: normal offset, depth bias, alpha reference, eye.
    rxShadow.SetupMeshShadowPass(0.4f);
    // The offset given to BeginShadowMapRender fills x, y and z, and w stays 0.
    EXPECT_EQ(xRig.m_pxDevice->m_xVS[52], (std::vector<float>{-0.3f, -0.3f, -0.3f, 0.0f}));
    EXPECT_EQ(xRig.m_pxDevice->m_xPS[1][0], 0.5f);
    EXPECT_EQ(xRig.m_pxDevice->m_xPS[9][0], 0.4f);
    EXPECT_NEAR(xRig.m_pxDevice->m_xPS[0][1], -257.84f, 0.01f);
    CShadowRenderer::Tweaks().m_fMeshVertexOffset = 1.5f;
    rxShadow.SetupMeshShadowPass(0.0f);
    // A tweak other than 0 replaces the offset of the pass, so 1.5 stands where -0.3 was, even in
    // the middle of a pass.
    EXPECT_EQ(xRig.m_pxDevice->m_xVS[52][0], 1.5f);
    rxShadow.EndShadowMapRender();
    EXPECT_FALSE(rxShadow.IsRendering());
    EXPECT_EQ(xRig.m_pxDevice->Count("EndDepthPass"), 1);
    // Without a request the map is drawn over.
    ASSERT_TRUE(rxShadow.BeginShadowMapRender(iSlot, 0.0f));
    // The count of cleared passes stays at 1 while the count of all passes rises to 2.
    EXPECT_EQ(xRig.m_pxDevice->Count("BeginDepthPass clear"), 1);
    EXPECT_EQ(xRig.m_pxDevice->Count("BeginDepthPass"), 2);
    // Requests while rendering are ignored.
    rxShadow.RequestUpdate(iSlot, 0);
    EXPECT_FALSE(rxShadow.IsUpdateRequested());
    rxShadow.EndShadowMapRender();
}

TEST(ShadowRendererTest, TheShadowModeTweakDecidesTheMapAtTheDepthPass)
{
    // Type 3 in the settings, the tweak untouched: type 0, an R32F map.
    SShadowRig xRig;
    const int32_t iSlot = xRig.Start(3);
    CShadowRenderer& rxShadow = *xRig.m_pxShadow;
    // At this point the map still follows the settings, where type 3 asks for a depth texture.
    EXPECT_TRUE(xRig.m_pxDevice->MapIsDepthTexture(iSlot));
    xRig.m_pxDevice->m_vsCalls.clear();
    // The pass compares the map with the tweak's type and replaces it when the format differs,
    // before any drawing begins.
    ASSERT_TRUE(rxShadow.BeginShadowMapRender(iSlot, 0.0f));
    EXPECT_EQ(rxShadow.GetShadowType(), 0);
    EXPECT_FALSE(xRig.m_pxDevice->MapIsDepthTexture(iSlot));
    EXPECT_EQ(xRig.m_pxDevice->Count("EnsureTargets 128 depth"), 1);
    rxShadow.EndShadowMapRender();
    // The tweak at 2: a depth texture with a colour target.
    CShadowRenderer::Tweaks().m_iShadowMode = 2;
    ASSERT_TRUE(rxShadow.BeginShadowMapRender(iSlot, 0.0f));
    EXPECT_EQ(rxShadow.GetShadowType(), 2);
    EXPECT_TRUE(xRig.m_pxDevice->MapIsDepthTexture(iSlot));
    EXPECT_EQ(xRig.m_pxDevice->Count("EnsureTargets 128 colour"), 1);
    // The depth states are the last thing set when a pass opens, after the targets and the pass
    // itself.
    EXPECT_EQ(xRig.m_pxDevice->m_vsCalls.back(), "ApplyDepthStates");
    rxShadow.EndShadowMapRender();
}

TEST(ShadowRendererTest, AResetInsideADepthPassEndsItAndTheMapComesBack)
{
    SShadowRig xRig;
    CShadowRenderer::Tweaks().m_iShadowMode = 4;
    const int32_t iSlot = xRig.Start(4);
    CShadowRenderer& rxShadow = *xRig.m_pxShadow;
    ASSERT_TRUE(rxShadow.BeginShadowMapRender(iSlot, 0.0f));
    // The log is captured from here on, so the message can only come from the reset.
    tltest::CLogCapture xLog;
    rxShadow.OnResetReleaseRessources();
    EXPECT_TRUE(tltest::CLogCapture::Has("Device Reset while capturing!"));
    EXPECT_FALSE(rxShadow.IsRendering());
    // The reset closes the open pass on the device before the map goes; the caller makes no
    // EndShadowMapRender for it.
    EXPECT_EQ(xRig.m_pxDevice->Count("EndDepthPass"), 1);
    EXPECT_EQ(xRig.m_pxDevice->GetMapSize(iSlot), 0);
    rxShadow.OnResetRecreateRessources();
    // The slot itself survives the reset, so the map returns with its old number and size and a
    // new pass can begin at once.
    EXPECT_EQ(xRig.m_pxDevice->GetMapSize(iSlot), 128);
    EXPECT_TRUE(rxShadow.BeginShadowMapRender(iSlot, 0.0f));
    rxShadow.EndShadowMapRender();
}

TEST(ShadowRendererTest, TheReceiveConstants)
{
    // The average with white, (0.251 + 1) / 2 = 0.6255, needs both mode 2 and the separate
    // colours. The other rows blend by intensity, 0.251 * 0.7 + 0.3 = 0.4757. The detail flag
    // alone decides the sign in register 4, and only the 4096 map halves the sample scale.
    const struct
    {
        int32_t m_iMode;
        bool m_bDifferent;
        bool m_bDetail;
        int32_t m_iSize;
        float m_fColour;
        float m_fC4;
        float m_fScale;
    } kaCases[] = {
        // A = 0x40/255 per channel, intensity 0.7.
        {2, true, false, 128, (64.0f / 255.0f + 1.0f) / 2.0f, -1.0f, 1.0f},
        {2, false, true, 128, 64.0f / 255.0f * 0.7f + 0.3f, 1.0f, 1.0f},
        {0, true, true, 4096, 64.0f / 255.0f * 0.7f + 0.3f, 1.0f, 0.5f},
        {1, true, false, 256, 64.0f / 255.0f * 0.7f + 0.3f, -1.0f, 1.0f},
    };
    for (const auto& krCase : kaCases) {
        SShadowRig xRig;
        // The ambient colour is set on the light module, where the renderer picks it up through
        // the shared manager.
        xRig.m_xLights.m_iAmbientColor = 0xFF404040u;
        xRig.m_xDB.GetRoot()->SetValueI("bDifferentObjectAndScapeShadowColor", krCase.m_bDifferent ? 1 : 0);
        xRig.m_xDB.GetRoot()->SetValueI("ShadowTextureSize", krCase.m_iSize);
        // The fade start keeps its default of 70, so both ends are equal and the factor has to
        // avoid a division by zero.
        xRig.m_xDB.GetRoot()->SetValueR("fShadowFadeEnd", 70.0);
        const int32_t iSlot = xRig.Start(4);
        CShadowRenderer& rxShadow = *xRig.m_pxShadow;
        rxShadow.ComputeLightFrustum(iSlot);
        // No depth pass has run, so type 4 from the settings still holds and selects pixel shader
        // 5.
        rxShadow.BeginShadowReceive(krCase.m_iMode, iSlot, 0, true, krCase.m_bDetail);
        ASSERT_TRUE(rxShadow.IsReceiving());
        EXPECT_EQ(rxShadow.GetBoundStage(), 2);
        CShadowRecDevice::CRegs& rxPS = xRig.m_pxDevice->m_xPS;
        EXPECT_NEAR(rxPS[2][0], krCase.m_fColour, 1e-6f) << krCase.m_iMode;
        EXPECT_EQ(rxPS[2][3], 1.0f);
        EXPECT_EQ(rxPS[4][0], krCase.m_fC4);
        EXPECT_EQ(rxPS[13], (std::vector<float>(4, krCase.m_fScale))) << krCase.m_iSize;
        EXPECT_EQ(rxPS[1][0], static_cast<float>(krCase.m_iSize));
        // Equal fade ends: a finite factor.
        EXPECT_TRUE(std::isfinite(rxPS[7][3]));
        EXPECT_EQ(xRig.m_pxDevice->m_xVS[18], (std::vector<float>(4, 1.0f)));
        // The detail flag chooses between the vertex shaders 4 and 5, while the pixel shader stays
        // the same.
        EXPECT_EQ(xRig.m_pxDevice->Count(krCase.m_bDetail ? "BeginReceive ps5 vs4" : "BeginReceive ps5 vs5"), 1);
        rxShadow.BindShadowMap(true);
        EXPECT_EQ(xRig.m_pxDevice->m_vsCalls.back(), "BindMap 0 2");
        rxShadow.EndShadowReceive(0, true);
        EXPECT_FALSE(rxShadow.IsReceiving());
        // -1 means that no stage is bound, so the stage must not outlive the receive pass.
        EXPECT_EQ(rxShadow.GetBoundStage(), -1);
    }
}

TEST(ShadowRendererTest, ReceivingNeedsThreeUnitsAndNoDepthPass)
{
    SShadowRig xRig;
    xRig.m_pxDevice->m_iUnits = 2;
    const int32_t iSlot = xRig.Start(4);
    CShadowRenderer& rxShadow = *xRig.m_pxShadow;
    // A refused begin reports nothing to the caller, who has to ask IsReceiving.
    rxShadow.BeginShadowReceive(0, iSlot, 0, true, true);
    EXPECT_FALSE(rxShadow.IsReceiving());
    // An end without a begin must not reach the device, so a caller may pair the two calls without
    // checking.
    rxShadow.EndShadowReceive(0, true);
    EXPECT_EQ(xRig.m_pxDevice->Count("BeginReceive") + xRig.m_pxDevice->Count("EndReceive"), 0);
}

TEST(ShadowRendererTest, TheSkyAmbientTurnsIntoTheDepthLight)
{
    SShadowRig xRig;
    xRig.m_pxShadow->SetLightAmbient(0xFF80FF10u);
    const float* pkfA = xRig.m_pxShadow->GetLightAmbient();
    // Channels are doubled and limited to 1: 0x80 = 128 gives 256 / 255, cut off at 1, and 0x10 =
    // 16 gives 32 / 255.
    EXPECT_FLOAT_EQ(pkfA[0], 1.0f);
    EXPECT_FLOAT_EQ(pkfA[1], 1.0f);
    EXPECT_FLOAT_EQ(pkfA[2], 32.0f / 255.0f);
    EXPECT_FLOAT_EQ(pkfA[3], 1.0f);
}
