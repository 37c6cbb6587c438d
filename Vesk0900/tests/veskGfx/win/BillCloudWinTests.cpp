// A screen-space bill cloud streamed into the render manager's pool and
// drawn on a real device.
#include "VeskDeviceRig.h"
#include "VeskTestSupport.h"
#include "VeskTextureFixtures.h"
#include "veskCore/veskDXGStream.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskRenderMgr.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/objrender/veskBillCloudStream.h"
#include "veskGfx/veskObjRecords.h"
#include "veskGfx/veskObjShading.h"

#include <gtest/gtest.h>

#include <d3d9.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// Edge length in pixels, shared by the device, the offscreen target and the pixel lookups, which
// all treat the picture as square.
constexpr int32_t kiBillPicSize = 256;

// Sets up textures, materials and the render manager on a device, and renders one bill cloud into
// an offscreen target that can be read back.
class BillCloudWinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pxDevice = m_xRig.Start();
        // Without a device the set-up stops here and the material stays -1; the test checks the
        // device pointer first and skips.
        if (m_pxDevice == nullptr) {
            return;
        }
        const std::filesystem::path xTex = m_xRig.Config().Dir() / "Tex";
        // The texture is plain white, so a drawn pixel shows the vertex colour alone.
        ASSERT_TRUE(vesktest::WriteBytes((xTex / "Bill.tga").string(), vesktest::MakeTopLeftTga(16, 16, 0xFFFFFFFFu)));
        CModuleMgr& rxMgr = m_xRig.Mgr();
        rxMgr.AddModule(&m_xTextures, true);
        CTextureMgrParam xTexParam(&rxMgr);
        // Keeps the text alive through OnInit(); c_str() on the temporary from string() would
        // leave the parameter with a dangling pointer.
        const std::string sFolder = xTex.string();
        xTexParam.m_sFolder = sFolder.c_str();
        // The texture manager knows its folder before a material asks for Bill.tga by name.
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
        // Texture times diffuse, no depth writes, unlit.
        m_iMaterial = m_xMaterials.GetMaterial(YStr("Bill.tga"), 0x302, 0, true, 1);
    }
    // Lets go of the target while the rig's device still exists.
    void TearDown() override { m_xTarget.Free(); }

    // Draws one frame and returns its pixels row by row. The cloud is written between the
    // pre-render calls and the render manager's present pass, which draws the pooled stream. A
    // target that cannot be bound gives an empty vector, which the caller's size check turns into
    // a failure.
    std::vector<uint32_t> Render(const SBillCloudArgs& p_krArgs)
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
        // Fog would blend into the colours that the test compares with exact shades.
        pxD3D->SetRenderState(D3DRS_FOGENABLE, FALSE);
        CVStreamWriter xWriter;
        xWriter.SetStream(m_xRenderMgr.FindStream(20, 4, 4, 6, m_iMaterial, 0, 0));
        // The caller's arguments are const and carry no writer, so a copy takes the one that lives
        // in this frame.
        SBillCloudArgs xArgs = p_krArgs;
        xArgs.m_pxWriter = &xWriter;
        BuildBillCloudStream(EBillCloudMember::kFirstVersion, xArgs);
        // The writer has to release the stream before the present pass draws from it.
        xWriter.Unlock();
        m_xRenderMgr.PresentPass(xCtx, xRCtx);
        m_pxDevice->EndScene();
        m_xTarget.Unbind(pxD3D);
        return m_xTarget.Read(pxD3D);
    }

    CTextureMgr m_xTextures;
    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xMatRenderer;
    CRenderMgr m_xRenderMgr;
    // Declared after the modules and therefore destroyed before them, because the rig's module
    // manager holds pointers to them. The target below goes before the rig for the same sort of
    // reason.
    vesktest::CDeviceRig m_xRig{"vesk_billpic_", kiBillPicSize, kiBillPicSize};
    CDXGDevice* m_pxDevice = nullptr;
    vesktest::COffscreenTarget m_xTarget{kiBillPicSize};
    int32_t m_iMaterial = -1;
};

}  // namespace

TEST_F(BillCloudWinTest, AScreenQuadSitsOnTheProjectedParticleInTheLitColour)
{
    if (m_pxDevice == nullptr) {
        GTEST_SKIP() << "no Direct3D device";
    }
    ASSERT_GE(m_iMaterial, 0);
    // One unswayed particle at (0, 10, 0); depth along +y, 100 pixels per
    // unit at depth 1, centred on (128, 128).
    std::vector<uint8_t> vcComp(sizeof(SBillCloudRec) + 8);
    auto& rxRec = *reinterpret_cast<SBillCloudRec*>(vcComp.data());
    rxRec.m_xHead.m_iType = ObjType::kBillCloud;
    // Half side 32 px: size / depth x (width / 8) x 0.7071 = 32.
    rxRec.m_xShading.m_fQuadSize = 32.0f / 0.70710677f / 32.0f * 10.0f;
    rxRec.m_xShading.m_iVAnchor = rxRec.m_xShading.m_iHAnchor = 0x7F;
    rxRec.m_xShading.m_iBillFlags = 1;
    rxRec.m_xShading.m_iBaseBright = 100;
    rxRec.m_xBlock.m_vMin = SPVec3{0.0f, 10.0f, 0.0f};
    rxRec.m_xBlock.m_vMax = SPVec3{1.0f, 11.0f, 1.0f};
    rxRec.m_xBlock.m_iCount = 1;
    // The particle's 8 bytes directly follow the record and are zero from the vector, which places
    // it on the block's minimum corner.
    rxRec.m_xBlock.m_xParticles.Set(vcComp.data() + sizeof(SBillCloudRec));
    SBillCloudView xView;
    // A 4:3 view makes both half extents equal: a square quad.
    xView.m_fWidth = 256.0f;
    xView.m_fHeight = 192.0f;
    float* m = xView.m_xWorldToScreen.m;
    // The point (0, 10, 0) gives x = 10 x 128, y = 10 x 128, z = 10 x 0.05 and w = 10; after the
    // division that is pixel (128, 128) at depth 0.05.
    m[0] = 100.0f;
    m[4] = 128.0f;
    m[5] = 128.0f;
    m[9] = -100.0f;
    m[6] = 0.05f;
    m[7] = 1.0f;
    Mat4 xIdentity;
    xIdentity.SetIdentity();
    CShadingRecord xShading;
    xShading.m_iFade = 0xFF000000u;
    // Brightness 125 (shade -25) times 1.5 in red, plus 20 in green.
    xShading.m_aiCombined[0] = 384;
    xShading.m_aiCombined[1] = xShading.m_aiCombined[2] = 256;
    xShading.m_aiExtra[1] = 20;
    SBillCloudArgs xArgs;
    xArgs.m_pkComponent = vcComp.data();
    xArgs.m_pkView = &xView;
    xArgs.m_pkObject = &xIdentity;
    xArgs.m_pkComponentMatrix = &xIdentity;
    xArgs.m_pkShading = &xShading;
    const std::vector<uint32_t> viPixels = Render(xArgs);
    ASSERT_EQ(viPixels.size(), static_cast<size_t>(kiBillPicSize * kiBillPicSize));
    int32_t iTop = -1, iBottom = -1, iLeft = kiBillPicSize, iRight = -1;
    // Finds the bounding box of pixels with any green over the black clear colour. Rows are
    // visited from top to bottom, so the first lit row is the top and the last one seen is the
    // bottom.
    for (int32_t y = 0; y < kiBillPicSize; ++y) {
        for (int32_t x = 0; x < kiBillPicSize; ++x) {
            if ((viPixels[static_cast<size_t>(y * kiBillPicSize + x)] & 0xFF00u) != 0) {
                iTop = iTop < 0 ? y : iTop;
                iBottom = y;
                iLeft = std::min(iLeft, x);
                iRight = std::max(iRight, x);
            }
        }
    }
    // The + 1 turns the last lit pixel into an outer edge: columns 96 to 159 give a centre of 128
    // and a width of 64.
    EXPECT_NEAR((iLeft + iRight + 1) / 2.0, 128.0, 1.0);
    EXPECT_NEAR((iTop + iBottom + 1) / 2.0, 128.0, 1.0);
    EXPECT_NEAR(iRight + 1 - iLeft, 64, 2);
    // The window covers pixels 124 to 131 both ways, well inside the quad of about 96 to 160.
    const std::array<int32_t, 3> aiMean = vesktest::MeanRgb8x8(viPixels, kiBillPicSize, 124, 124);
    EXPECT_NEAR(aiMean[0], 187, 2);
    EXPECT_NEAR(aiMean[1], 145, 2);
    EXPECT_NEAR(aiMean[2], 125, 2);
}
