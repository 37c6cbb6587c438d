/*
 * Draws with two tiny shaders given as code words, and checks how the device wrapper creates,
 * binds and frees shaders and uploads their constants. Constants set on the wrapper wait in a
 * cache until FlushShaderConstants sends them, and a new BeginScene drops both bindings and
 * values. The tests therefore bind, set, flush and draw inside one scene. They go to the raw
 * Direct3D device to read back what arrived, or to change it without the wrapper knowing. The
 * upload mode outlives a single test, so the fixture saves and restores it.
 */
#include "VeskDeviceRig.h"
#include "testing/tlLogCapture.h"
#include "veskCore/veskDXResult.h"
#include "veskCore/veskShaderConsts.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskShader.h"

#include "yem/yRefPtr.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

using namespace Vesk;

namespace {

// vs_1_1: dcl_position v0; mov oPos, v0; mov oD0, c4.
const uint32_t kviVertexCode[] = {
    0xFFFE0101, 0x0000001F, 0x80000000, 0x900F0000, 0x00000001, 0xC00F0000,
    0x90E40000, 0x00000001, 0xD00F0000, 0xA0E40004, 0x0000FFFF,
};
// ps_1_1: add r0, v0, c0.
const uint32_t kviPixelCode[] = {0xFFFF0101, 0x00000002, 0x800F0000, 0x90E40000, 0xA0E40000, 0x0000FFFF};

constexpr uint32_t kiShaderWindowSize = 64;

class ShaderTest : public ::testing::Test
{
protected:
    // The log is cleared only after the device has started, so DebugLines holds nothing from the
    // start-up.
    void SetUp() override
    {
        m_pxDevice = m_xRig.Start();
        ASSERT_NE(m_pxDevice, nullptr);
        m_pxD3D = m_pxDevice->GetD3DDevice();
        m_xLog.Clear();
        m_iOldMode = CShaderConstantCache::UploadMode();
    }

    // UploadMode gives a reference to a value shared by all caches, so a mode left behind would
    // change the tests that follow.
    void TearDown() override { CShaderConstantCache::UploadMode() = m_iOldMode; }

    // A quad over the whole target, drawn the way the device's draw calls
    // do it: constants first.
    void DrawQuad()
    {
        // Corners at -1 and 1 span the whole target because the vertex shader copies positions
        // through unchanged. The order left bottom, left top, right bottom, right top makes a
        // strip of two triangles.
        const float vfQuad[] = {-1, -1, 0.5f, -1, 1, 0.5f, 1, -1, 0.5f, 1, 1, 0.5f};
        // Without culling the winding of the strip doesn't matter, and without the depth test
        // nothing drawn earlier can hide it.
        m_pxDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_pxDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
        m_pxD3D->SetFVF(D3DFVF_XYZ);
        // The draw below goes straight to Direct3D, which knows nothing of the cache. Without this
        // flush the shaders would run with whatever the registers held before.
        m_pxDevice->FlushShaderConstants();
        m_pxD3D->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vfQuad, 3 * sizeof(float));
    }

    // Reads the register from the device and not from the cache. The first of its four floats is
    // enough, since the callers fill all four alike.
    float DeviceVertexF(uint32_t p_iRegister)
    {
        float vfValue[4] = {};
        m_pxD3D->GetVertexShaderConstantF(p_iRegister, vfValue, 1);
        return vfValue[0];
    }

    vesktest::CDeviceRig m_xRig{"vesk_shader_", kiShaderWindowSize, kiShaderWindowSize};
    // Both pointers are borrowed from the rig, and the fixture doesn't release them.
    CDXGDevice* m_pxDevice = nullptr;
    IDirect3DDevice9* m_pxD3D = nullptr;
    // The debugger lines of failed device calls.
    static std::vector<std::string> DebugLines() { return tltest::CLogCapture::Texts(YLogHook::kpkDebugger); }
    tltest::CLogCapture m_xLog;
    int32_t m_iOldMode = 0;
};

}  // namespace

TEST_F(ShaderTest, ShadersDrawWithTheConstantsOfEachFrame)
{
    YRefPtr<CDXGVertexShader> xVS(m_pxDevice->CreateVertexShaderObject());
    YRefPtr<CDXGPixelShader> xPS(m_pxDevice->CreatePixelShaderObject());
    ASSERT_TRUE(xVS->Create(kviVertexCode));
    ASSERT_TRUE(xPS->Create(kviPixelCode));
    EXPECT_NE(xVS->GetD3DShader(), nullptr);
    // This compares addresses: the object hands back the caller's array, not a copy of it.
    EXPECT_EQ(xVS->GetCode(), kviVertexCode);
    EXPECT_TRUE(xPS->GetResult().Succeeded());

    const float kvfRed[4] = {1, 0, 0, 1};
    const float kvfBlue[4] = {0, 0, 1, 0};
    m_pxDevice->BeginScene(true);
    m_pxDevice->Clear(true, true, D3DCOLOR_XRGB(0, 0, 0), 1.0f, true, 0);
    m_pxDevice->SetVertexShader(xVS.Get());
    m_pxDevice->SetPixelShader(xPS.Get());
    EXPECT_TRUE(m_pxDevice->SetVertexShaderConstantF(4, kvfRed, 1).Succeeded());
    EXPECT_TRUE(m_pxDevice->SetPixelShaderConstantF(0, kvfBlue, 1).Succeeded());
    DrawQuad();
    m_pxDevice->EndScene();
    // The vertex shader passes on red from register 4 and the pixel shader adds blue from its
    // register 0: (1, 0, 0) + (0, 0, 1) is 0xFF00FF.
    EXPECT_EQ(m_xRig.ReadPixel(10, 10), 0xFF00FFu);

    // The next frame starts from zeros: only the vertex colour is set.
    m_pxDevice->BeginScene(true);
    // BeginScene has dropped the bindings, so both shaders must be set again before the draw.
    m_pxDevice->SetVertexShader(xVS.Get());
    m_pxDevice->SetPixelShader(xPS.Get());
    m_pxDevice->SetVertexShaderConstantF(4, kvfRed, 1);
    DrawQuad();
    m_pxDevice->EndScene();
    // Blue left over from the frame before would make this 0xFF00FF again.
    EXPECT_EQ(m_xRig.ReadPixel(10, 10), 0xFF0000u);
    EXPECT_TRUE(DebugLines().empty());
}

// Registers 3 and 5 change while 4 between them doesn't, which tells an upload of single registers
// from one that also covers the gap.
TEST_F(ShaderTest, ChangingTwoRegistersUploadsOnlyThoseInModeZero)
{
    YRefPtr<CDXGVertexShader> xVS(m_pxDevice->CreateVertexShaderObject());
    ASSERT_TRUE(xVS->Create(kviVertexCode));
    const float kvfSentinel[4] = {42, 42, 42, 42};
    const float kvfOne[4] = {1, 1, 1, 1};
    struct CCase
    {
        int32_t m_iMode;
        // Register 4 after the flush: the sentinel put on the device behind
        // the cache's back, or the cache's 0.
        float m_fRegister4;
    };
    for (const CCase& krCase : {CCase{0, 42.0f}, CCase{1, 0.0f}, CCase{2, 0.0f}}) {
        CShaderConstantCache::UploadMode() = krCase.m_iMode;
        m_pxDevice->BeginScene(true);
        m_pxDevice->SetVertexShader(xVS.Get());
        // This first flush uploads what BeginScene left pending, so that only 3 and 5 are waiting
        // at the second one. Otherwise register 4 would be sent in mode 0 as well and the sentinel
        // would be lost.
        m_pxDevice->FlushShaderConstants();
        m_pxD3D->SetVertexShaderConstantF(4, kvfSentinel, 1);
        m_pxDevice->SetVertexShaderConstantF(3, kvfOne, 1);
        m_pxDevice->SetVertexShaderConstantF(5, kvfOne, 1);
        m_pxDevice->FlushShaderConstants();
        m_pxDevice->EndScene();
        EXPECT_EQ(DeviceVertexF(3), 1.0f) << krCase.m_iMode;
        EXPECT_EQ(DeviceVertexF(5), 1.0f) << krCase.m_iMode;
        EXPECT_EQ(DeviceVertexF(4), krCase.m_fRegister4) << krCase.m_iMode;
    }
    // Nothing is uploaded while no vertex shader is bound.
    m_pxDevice->BeginScene(true);
    m_pxD3D->SetVertexShaderConstantF(4, kvfSentinel, 1);
    m_pxDevice->FlushShaderConstants();
    m_pxDevice->EndScene();
    EXPECT_EQ(DeviceVertexF(4), 42.0f);
    // The skipped flush also leaves the register marked, so its value is still waiting for a flush
    // with a vertex shader bound.
    EXPECT_TRUE(m_pxDevice->GetShaderConstants().IsVertexFDirty(4));
}

TEST_F(ShaderTest, FailedCreationKeepsANullShaderAndItsResult)
{
    YRefPtr<CDXGVertexShader> xVS(m_pxDevice->CreateVertexShaderObject());
    YRefPtr<CDXGPixelShader> xPS(m_pxDevice->CreatePixelShaderObject());
    // One object takes the four refused ids in turn, so a failed try must also leave it fit for
    // the next.
    for (int32_t iId : {0, -1, 23, 1000}) {
        EXPECT_FALSE(xVS->CreateBuiltIn(iId)) << iId;
        EXPECT_EQ(xVS->GetD3DShader(), nullptr);
        EXPECT_EQ(xVS->GetCode(), nullptr);
        EXPECT_TRUE(xVS->GetResult().Is(D3DERR_INVALIDCALL));
    }
    EXPECT_FALSE(xPS->CreateBuiltIn(25));
    // A created shader made again from nothing lets go of the old one.
    ASSERT_TRUE(xPS->Create(kviPixelCode));
    EXPECT_FALSE(xPS->Create(nullptr));
    EXPECT_EQ(xPS->GetD3DShader(), nullptr);
    ASSERT_FALSE(DebugLines().empty());
    EXPECT_TRUE(m_xLog.Has("veskDXGPixelShader"));
    EXPECT_TRUE(m_xLog.Has("veskDXGVertexShader"));

    // Binding a failed shader binds null.
    m_pxDevice->SetVertexShader(xVS.Get());
    // Starts as a junk address that isn't null, so the check passes only if the device really
    // writes null.
    IDirect3DVertexShader9* pxBound = reinterpret_cast<IDirect3DVertexShader9*>(1);
    m_pxD3D->GetVertexShader(&pxBound);
    EXPECT_EQ(pxBound, nullptr);
}

TEST_F(ShaderTest, BindingFollowsTheCurrentShadersAndTheirLifetimes)
{
    // Gives the shader bound on the Direct3D device. The getters add a reference, which is
    // released at once so that the lifetimes under test stay as they are. The result is only good
    // for comparing, and void* lets one lambda serve both shader kinds.
    auto xBound = [this](bool p_bPixel) {
        IUnknown* pxShader = nullptr;
        if (p_bPixel) {
            m_pxD3D->GetPixelShader(reinterpret_cast<IDirect3DPixelShader9**>(&pxShader));
        } else {
            m_pxD3D->GetVertexShader(reinterpret_cast<IDirect3DVertexShader9**>(&pxShader));
        }
        if (pxShader != nullptr) {
            pxShader->Release();
        }
        return static_cast<void*>(pxShader);
    };
    YRefPtr<CDXGPixelShader> xPS(m_pxDevice->CreatePixelShaderObject());
    ASSERT_TRUE(xPS->Create(kviPixelCode));
    m_pxDevice->SetPixelShader(xPS.Get());
    EXPECT_EQ(xBound(true), xPS->GetD3DShader());
    // Null unbinds on the device as well.
    m_pxDevice->SetPixelShader(nullptr);
    EXPECT_EQ(m_pxDevice->GetPixelShader(), nullptr);
    EXPECT_EQ(xBound(true), nullptr);

    {
        // The binding doesn't keep the shader alive. The end of this block drops the last
        // reference, and the dying shader has to vanish from the wrapper and from the Direct3D
        // device, or both would be left with a dangling pointer.
        YRefPtr<CDXGVertexShader> xVS(m_pxDevice->CreateVertexShaderObject());
        ASSERT_TRUE(xVS->Create(kviVertexCode));
        m_pxDevice->SetVertexShader(xVS.Get());
        EXPECT_EQ(m_pxDevice->GetVertexShader(), xVS.Get());
        EXPECT_EQ(xBound(false), xVS->GetD3DShader());
    }
    // The last holder let go of a bound shader.
    EXPECT_EQ(m_pxDevice->GetVertexShader(), nullptr);
    EXPECT_EQ(xBound(false), nullptr);

    // BeginScene forgets the bindings, so the next set reaches the device.
    m_pxDevice->SetPixelShader(xPS.Get());
    m_pxDevice->BeginScene(true);
    EXPECT_EQ(m_pxDevice->GetPixelShader(), nullptr);
    // Unbinds without the wrapper knowing. If it still took xPS for the current shader, it could
    // skip the next set as a repeat and the device would stay at null.
    m_pxD3D->SetPixelShader(nullptr);
    m_pxDevice->SetPixelShader(xPS.Get());
    EXPECT_EQ(xBound(true), xPS->GetD3DShader());
    m_pxDevice->EndScene();
}

TEST_F(ShaderTest, CacheTakesTheDeviceCountsAndRefusesRangesBeyondThem)
{
    CShaderConstantCache& rxCache = m_pxDevice->GetShaderConstants();
    EXPECT_EQ(rxCache.GetVertexFCount(), 256u);
    EXPECT_EQ(rxCache.GetPixelFCount(), 32u);
    // Two registers of four floats. Starting at the last register, the second falls outside: 255 +
    // 2 = 257 of 256, and 31 + 2 = 33 of 32.
    const float vfMany[4 * 2] = {};
    EXPECT_TRUE(m_pxDevice->SetVertexShaderConstantF(255, vfMany, 2).Is(D3DERR_INVALIDCALL));
    EXPECT_TRUE(m_pxDevice->SetPixelShaderConstantF(31, vfMany, 2).Is(D3DERR_INVALIDCALL));
    const int32_t viMany[4 * 2] = {};
    // The integer registers number 16, so 15 + 2 = 17 is refused while 14 + 2 = 16 just fits.
    EXPECT_TRUE(m_pxDevice->SetVertexShaderConstantI(15, viMany, 2).Is(D3DERR_INVALIDCALL));
    EXPECT_TRUE(m_pxDevice->SetVertexShaderConstantI(14, viMany, 2).Succeeded());
}
