// A cloud sprite streamed into the render manager's pool and drawn on a
// real device.
#include "VeskDeviceRig.h"
#include "VeskTestSupport.h"
#include "VeskTextureFixtures.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskRenderMgr.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/objrender/veskCloudSprites.h"

#include <gtest/gtest.h>

#include <d3d9.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// One edge length for the device, the target and the view size reported to the sprite list.
constexpr int32_t kiCloudPicSize = 256;

// The fixture is also the host that the sprite list is built on: the list asks it for the view and
// for a vertex stream, and the stream comes from the fixture's own render manager.
class CloudSpriteWinTest : public ::testing::Test, public ICloudSpriteHost
{
protected:
    void SetUp() override
    {
        m_pxDevice = m_xRig.Start();
        // With no device nothing else is set up, and the test skips on the null pointer before it
        // uses the material.
        if (m_pxDevice == nullptr) {
            return;
        }
        const std::filesystem::path xTex = m_xRig.Config().Dir() / "Tex";
        // A white texture leaves the shading of the corners as the drawn colour.
        ASSERT_TRUE(vesktest::WriteBytes((xTex / "Puff.tga").string(), vesktest::MakeTopLeftTga(16, 16, 0xFFFFFFFFu)));
        CModuleMgr& rxMgr = m_xRig.Mgr();
        rxMgr.AddModule(&m_xTextures, true);
        CTextureMgrParam xTexParam(&rxMgr);
        // Must outlive OnInit(), since the parameter is given a pointer into this string.
        const std::string sFolder = xTex.string();
        xTexParam.m_sFolder = sFolder.c_str();
        m_xTextures.OnInit(&xTexParam);
        rxMgr.AddModule(&m_xMaterials, true);
        rxMgr.SetPassCount(1);
        rxMgr.AddModuleToPass(0, &m_xMatRenderer, true);
        rxMgr.AddModuleToPass(0, &m_xRenderMgr, true);
        CDefaultModuleParam xParam(&rxMgr, 0);
        for (CModule* pxModule : {static_cast<CModule*>(&m_xMaterials), static_cast<CModule*>(&m_xMatRenderer),
                                  static_cast<CModule*>(&m_xRenderMgr)}) {
            pxModule->OnInit(&xParam);
        }
        // The cloud layer's material words.
        m_iMaterial = m_xMaterials.GetMaterial(YStr("Puff.tga"), 0x302, 0, true, 1);
    }
    void TearDown() override { m_xTarget.Free(); }

    // No layer stands behind the list; the test puts its entry in directly.
    CCloudLayer* GetSpriteLayer() override { return nullptr; }
    uint32_t GetSpriteCloudColour() const override { return 0xFFFFFFFFu; }
    void GetSpriteView(float& po_rfWidth, float& po_rfHeight, Vec3& po_rvEye, Vec3& po_rvTarget) const override
    {
        po_rfWidth = po_rfHeight = static_cast<float>(kiCloudPicSize);
        po_rvEye = Vec3();
        po_rvTarget = Vec3(1.0f, 0.0f, 0.0f);
    }
    // Points pass through unchanged, so a position handed in is already a screen position.
    Vec3 ProjectSpritePoint(const Vec3& p_krvWorld) const override { return p_krvWorld; }
    // Streams come from the render manager's pool, so whatever the list writes is drawn by that
    // manager's present pass in Render().
    CDXGVStream* FindSpriteStream(int32_t p_iMaterial) override
    {
        return m_xRenderMgr.FindStream(CCloudSpriteList::kiVertexFormat, CCloudSpriteList::kiStreamType, 4, 6,
                                       p_iMaterial, 0, 0);
    }
    CFrameStats* GetSpriteStats() override { return nullptr; }

    // Draws the list in one frame and reads the target back; the result is empty if the target
    // cannot be bound, which the size check in the test catches.
    std::vector<uint32_t> Render(CCloudSpriteList& p_rxList)
    {
        IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
        if (!m_xTarget.Bind(pxD3D)) {
            return {};
        }
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        m_xMatRenderer.OnPreRender(xCtx, xRCtx);
        m_xRenderMgr.OnPreRender(xCtx, xRCtx);
        m_pxDevice->BeginScene(true);
        m_pxDevice->Clear(true, true, 0xFF000000u, 1.0f, false, 0);
        // Keeps fog out of the shades that are compared below.
        pxD3D->SetRenderState(D3DRS_FOGENABLE, FALSE);
        // This belongs after the pre-render calls and before the present pass: it fills pooled
        // streams, and the pass after it puts them on the target.
        p_rxList.Render();
        m_xRenderMgr.PresentPass(xCtx, xRCtx);
        m_pxDevice->EndScene();
        m_xTarget.Unbind(pxD3D);
        return m_xTarget.Read(pxD3D);
    }

    CTextureMgr m_xTextures;
    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xMatRenderer;
    CRenderMgr m_xRenderMgr;
    // Comes after the modules so that it is destroyed first, while the modules its manager points
    // to still exist.
    vesktest::CDeviceRig m_xRig{"vesk_cloudpic_", kiCloudPicSize, kiCloudPicSize};
    CDXGDevice* m_pxDevice = nullptr;
    vesktest::COffscreenTarget m_xTarget{kiCloudPicSize};
    int32_t m_iMaterial = -1;
};

// Looks at the blue channel alone, which is enough for a grey sprite. The limit of 16 lies far
// below the darkest corner shade of about 102 and above the black background.
bool CloudPicLit(const std::vector<uint32_t>& p_krviPixels, int32_t p_iX, int32_t p_iY)
{
    return (p_krviPixels[static_cast<size_t>(p_iY * kiCloudPicSize + p_iX)] & 0xFFu) > 0x10u;
}

}  // namespace

TEST_F(CloudSpriteWinTest, ASpriteCoversItsDiamondShadedFromTopToBottom)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    ASSERT_GE(m_iMaterial, 0);
    // Angle 0: corners at (128, 64), (192, 128), (64, 128) and (128, 192).
    CCloudSpriteList xList(this);
    // Centre (128, 128), depth 0.5 and 64 pixels from the centre to each corner. The entry goes
    // straight into the list, so no cloud layer has to produce it.
    xList.Entries().push_back({128.0f, 128.0f, 0.5f, 64.0f, 0.0f, 1.0f, m_iMaterial});
    const std::vector<uint32_t> viPixels = Render(xList);
    ASSERT_EQ(viPixels.size(), static_cast<size_t>(kiCloudPicSize * kiCloudPicSize));
    // -1 marks a side not found yet; the first lit pixel sets top and left, and later ones widen
    // the box.
    int32_t iTop = -1, iBottom = -1, iLeft = -1, iRight = -1;
    for (int32_t y = 0; y < kiCloudPicSize; ++y) {
        for (int32_t x = 0; x < kiCloudPicSize; ++x) {
            if (CloudPicLit(viPixels, x, y)) {
                iTop = iTop < 0 ? y : iTop;
                iBottom = y;
                iLeft = iLeft < 0 ? x : std::min(iLeft, x);
                iRight = std::max(iRight, x);
            }
        }
    }
    EXPECT_NEAR(iTop, 64, 1);
    EXPECT_NEAR(iBottom, 192, 1);
    EXPECT_NEAR(iLeft, 64, 1);
    EXPECT_NEAR(iRight, 192, 1);

    // Gouraud between the shades 255 (top), 157 (sides) and 30 (bottom),
    // each averaged with the near grey 0xAF (depth 0.5), at the pixel
    // centres (integer positions).
    const auto fExpected = [](int32_t p_iX, int32_t p_iY) {
        // The corner values are 215 at the top, 166 at the sides and about 102 at the bottom.
        const float fTop = (175.0f + 255.0f) / 2.0f, fSide = (175.0f + 157.0f) / 2.0f, fBottom = 102.0f;
        // The diamond is two triangles sharing the vertical diagonal, so the shade is linear down
        // that line and linear in the distance from it. Down is (102 - 215) / 128 = -0.883 a row
        // and across is (166 - 215 + 56.5) / 64 = 0.117 a column. The centre thus gets 158.5,
        // while the corner (192, 128) gets 166.
        const float fDown = (fBottom - fTop) / 128.0f;
        const float fAcross = (fSide - fTop - 64.0f * fDown) / 64.0f;
        return fTop + fDown * static_cast<float>(p_iY - 64) + fAcross * std::fabs(static_cast<float>(p_iX - 128));
    };
    // Starts above any possible channel value so that the first window passes the falling check.
    float fPrevious = 256.0f;
    // Each 8 x 8 window lies wholly inside the diamond: at row 72 it is already 8 pixels wide to
    // either side of the middle, and the window needs 4.
    for (const int32_t iY : {72, 100, 124, 150, 176}) {
        float fSum = 0.0f;
        for (int32_t y = iY; y < iY + 8; ++y) {
            for (int32_t x = 124; x < 132; ++x) {
                fSum += fExpected(x, y);
            }
        }
        const std::array<int32_t, 3> aiMean = vesktest::MeanRgb8x8(viPixels, kiCloudPicSize, 124, iY);
        EXPECT_NEAR(aiMean[0], fSum / 64.0f, 4.0f) << iY;
        // Besides matching the formula, the shade has to fall strictly from window to window.
        EXPECT_LT(static_cast<float>(aiMean[0]), fPrevious) << iY;
        fPrevious = static_cast<float>(aiMean[0]);
    }
}
