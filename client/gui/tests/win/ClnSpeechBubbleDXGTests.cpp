// The speech-bubble module on the engine's Direct3D device: its start-up
// texts, its resources around a device reset, and where a composed bubble
// lands in the back buffer.
#include "../../../../Wefa/tests/WefaPlatformStandIn.h"
#include "../ClnGameVisTestSupport.h"
#include "clnGui/win/clnSpeechBubbleMgr.h"
#include "clnObjects/clnClntHndl.h"
#include "testing/tlTempDir.h"
#include "testing/win/tlTestWindow.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureMgr.h"
#include "wefa/wefaWindowMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace cln;

namespace {

// Drives the speech-bubble manager on a real Direct3D 9 device and checks what it leaves in a 256
// by 256 back buffer. The fixture owns the module manager, the engine modules and the bubble
// manager; StartAll registers and starts them, Frame moves the queue on, and Present draws one
// pass that Pixel or ReadTarget then reads back. A stub world fixes where the bubble points, and
// time stands still until a test changes m_fNow. The missing-module test skips StartAll and starts
// the bubble manager alone.
constexpr uint32_t kiBubbleTarget = 256;
constexpr int32_t kiBubbleObject = 7;
// Mid grey, so that an untouched pixel can be told both from the picture's colour and from black
// text.
constexpr uint32_t kiBubbleClear = 0xFF808080u;

// Knows one object, number 7, and gives a fixed anchor, so the expected bubble corner can be
// worked out by hand.
class CTestBubbleWorld : public ISpeechBubbleWorld
{
public:
    bool ObjectExists(int32_t p_iObject) override { return p_iObject == kiBubbleObject; }
    bool IsOnScreen(int32_t p_iObject) override { return p_iObject == kiBubbleObject; }
    bool GetAnchor(int32_t, float& po_rfX, float& po_rfY) override
    {
        po_rfX = 150.0f;
        po_rfY = 120.0f;
        return true;
    }
};

// Filled by the start-up hook, which has no fixture to write to. It outlives a test, so it is
// cleared before the hook is installed.
std::vector<std::string> g_asBubbleStartup;

void RecordBubbleStartup(const char*, int32_t, const char*, int32_t, const char* p_pkText)
{
    g_asBubbleStartup.push_back(p_pkText);
}

class SpeechBubbleDXGTest : public ::testing::Test
{
protected:
    SpeechBubbleDXGTest() : m_xDir("clnbubbles"), m_xWindow(kiBubbleTarget, kiBubbleTarget) {}

    void SetUp() override
    {
        Weve::CWindowMgr::ShutStatic();
        // Set before the Get below, so that the window manager is created on the test platform.
        Weve::CWindowMgr::SetNextPlatform(&m_xPlatform);
        Weve::CWindowMgr::Get().SetResourcePath(YStr(m_xDir.Path().string().c_str()));
        std::filesystem::create_directories(m_xDir.Path() / "textures");
        // The bubble picture: one opaque colour, in the folder the UI
        // pictures of this test program come from.
        gamevistest::CUIFolder::Get().SavePicture(CSpeechBubbleMgr::kpkPicture, 256, 128, 0xF48C);
        m_xBubbles.SetWorld(&m_xWorld);
        // Reads the member at each call, so a test moves time by assigning m_fNow.
        m_xBubbles.SetClock([this] { return m_fNow; });
    }
    void TearDown() override
    {
        // The modules are fixture members and still exist here; they are destroyed only after this
        // body has run.
        m_xMgr.Shutdown();
        Weve::CWindowMgr::ShutStatic();
        // The platform dies with the fixture, so the static pointer to it is cleared.
        Weve::CWindowMgr::SetNextPlatform(nullptr);
    }

    // Builds the full module set. The material renderer enters pass 2 ahead of the bubbles, and
    // the parameters are handed to the manager without being deleted here.
    void StartAll()
    {
        m_xMgr.SetPassCount(3);
        m_xMgr.AddModule(&m_xGraphics, true);
        auto* pxDeviceParam = new Vesk::CDeviceModuleParam(&m_xMgr);
        pxDeviceParam->m_pWindow = m_xWindow.Get();
        m_xMgr.AddParam(pxDeviceParam);
        m_xMgr.AddModule(&m_xTextures, true);
        auto* pxTextureParam = new Vesk::CTextureMgrParam(&m_xMgr);
        pxTextureParam->m_sFolder = (m_xDir.Path() / "textures").string().c_str();
        m_xMgr.AddParam(pxTextureParam);
        m_xMgr.AddModule(&m_xMaterials, true);
        m_xMgr.AddModuleToPass(2, &m_xRenderer, true);
        m_xMgr.AddModuleToPass(2, &m_xBubbles, true);
        m_xMgr.StartModules();
    }
    Vesk::CDXGDevice* Device() { return m_xGraphics.GetDevice(); }
    // One call moves a bubble one step at most in these tests: queued to composed, then composed
    // to newly shown. A bubble therefore needs two frames before Present can show it.
    void Frame()
    {
        Vesk::CUpdateContext xCtx;
        m_xBubbles.OnBeginFrame(xCtx);
    }
    // Draws into the back buffer without flipping it to the window, so the pixels can be read
    // afterwards.
    void Present()
    {
        Device()->Clear(true, true, kiBubbleClear, 1.0f, false, 0);
        Device()->BeginScene(true);
        Vesk::CUpdateContext xCtx;
        Vesk::CRenderContext xRCtx;
        m_xBubbles.PresentPass(xCtx, xRCtx);
        Device()->EndScene();
    }
    // The whole target at once (a read per pixel would copy it each time).
    std::vector<uint32_t> ReadTarget()
    {
        // Stays empty when a step fails, which is why the caller checks the size before it
        // indexes.
        std::vector<uint32_t> aiPixels;
        IDirect3DDevice9* pxD3D = Device()->GetD3DDevice();
        IDirect3DSurface9* pxTarget = nullptr;
        IDirect3DSurface9* pxCopy = nullptr;
        if (FAILED(pxD3D->GetRenderTarget(0, &pxTarget))) {
            return aiPixels;
        }
        D3DLOCKED_RECT xLocked{};
        // GetRenderTargetData needs a system-memory surface matching the target in size and
        // format. The chain stops at the first failure, and the releases below run either way.
        if (SUCCEEDED(pxD3D->CreateOffscreenPlainSurface(kiBubbleTarget, kiBubbleTarget, D3DFMT_X8R8G8B8,
                                                         D3DPOOL_SYSTEMMEM, &pxCopy, nullptr)) &&
            SUCCEEDED(pxD3D->GetRenderTargetData(pxTarget, pxCopy)) &&
            SUCCEEDED(pxCopy->LockRect(&xLocked, nullptr, D3DLOCK_READONLY))) {
            aiPixels.resize(kiBubbleTarget * kiBubbleTarget);
            for (uint32_t iY = 0; iY < kiBubbleTarget; ++iY) {
                // Pitch counts bytes and may exceed 256 * 4 = 1024, so the row start is found
                // through a byte pointer.
                const auto* pkRow = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(xLocked.pBits) +
                                                                      iY * static_cast<uint32_t>(xLocked.Pitch));
                for (uint32_t iX = 0; iX < kiBubbleTarget; ++iX) {
                    aiPixels[iY * kiBubbleTarget + iX] = pkRow[iX] & 0xFFFFFFu;
                }
            }
            pxCopy->UnlockRect();
        }
        if (pxCopy != nullptr) {
            pxCopy->Release();
        }
        pxTarget->Release();
        return aiPixels;
    }
    uint32_t Pixel(int32_t p_iX, int32_t p_iY)
    {
        IDirect3DSurface9* pxTarget = nullptr;
        if (Device()->GetRenderTarget(0, pxTarget).Failed()) {
            // Has its top byte set, while a real pixel is masked to 24 bits, so a failed read
            // never equals an expected colour.
            return 0xDEADBEEFu;
        }
        const uint32_t iPixel = tltest::ReadSurfacePixel(Device()->GetD3DDevice(), pxTarget, p_iX, p_iY);
        pxTarget->Release();
        return iPixel & 0xFFFFFFu;
    }

    // Members are destroyed in reverse order, so the window declared here outlives the graphics
    // module that draws into it.
    tltest::CTempDir m_xDir;
    tltest::CTestWindow m_xWindow;
    wefatest::CTestUIPlatform m_xPlatform;
    Vesk::CModuleMgr m_xMgr;
    Vesk::CDirectGraphics m_xGraphics;
    Vesk::CTextureMgr m_xTextures;
    Vesk::CMaterialMgr m_xMaterials;
    Vesk::CMaterialRenderer m_xRenderer;
    CSpeechBubbleMgr m_xBubbles;
    CTestBubbleWorld m_xWorld;
    double m_fNow = 0.0;
};

// Compares the three colour channels and ignores the top byte. Neighbouring four-bit levels lie 17
// apart, so a limit of 16 allows for dithering but refuses a full step: 0x44 accepts 0x34 to 0x54,
// not 0x33 or 0x55.
bool NearBubbleColour(uint32_t p_iPixel, uint32_t p_iWant)
{
    for (int32_t iShift = 0; iShift < 24; iShift += 8) {
        const int32_t iHave = static_cast<int32_t>((p_iPixel >> iShift) & 0xFF);
        const int32_t iExpected = static_cast<int32_t>((p_iWant >> iShift) & 0xFF);
        if (std::abs(iHave - iExpected) > 16) {
            return false;
        }
    }
    return true;
}

}  // namespace

TEST_F(SpeechBubbleDXGTest, ABubbleLiesUpLeftOfItsPointWithBlackTextInItsPictureColour)
{
    StartAll();
    ASSERT_TRUE(m_xBubbles.HasResources());
    m_xBubbles.AddBubble(CClntHndl(kiBubbleObject), "MMMMMM", false, 10.0);
    Frame();
    Frame();
    ASSERT_EQ(m_xBubbles.GetQueue().GetRequests()[0].m_iState, SSpeechBubble::kiShownNew);
    Present();
    // The corner at (150 - 40, 120 - 30); 4 bits a channel, dithered.
    EXPECT_TRUE(NearBubbleColour(Pixel(110, 90), 0x4488CCu)) << std::hex << Pixel(110, 90);
    EXPECT_TRUE(NearBubbleColour(Pixel(200, 100), 0x4488CCu));
    // One pixel left of the corner, and below one pixel above it, must keep the clear colour; this
    // pins the corner exactly.
    EXPECT_EQ(Pixel(109, 90), 0x808080u);
    EXPECT_EQ(Pixel(110, 89), 0x808080u);
    // The text sits centred in the picture: x about 110 + 128, y about 90 + 64.
    const std::vector<uint32_t> aiPixels = ReadTarget();
    ASSERT_EQ(aiPixels.size(), size_t{kiBubbleTarget * kiBubbleTarget});
    int32_t iBlack = 0;
    // The picture starts at x 110 and is 256 wide, so the target cuts it off at 256. The box still
    // takes in the text's middle, near (238, 154).
    for (uint32_t iY = 140; iY < 170; ++iY) {
        for (uint32_t iX = 180; iX < kiBubbleTarget; ++iX) {
            const uint32_t iPixel = aiPixels[iY * kiBubbleTarget + iX];
            // Counts a pixel as black when each channel is below 0x40. The body colour fails this
            // through its green and blue, and the grey through all three.
            iBlack += (iPixel & 0xC0C0C0u) == 0u ? 1 : 0;
        }
    }
    EXPECT_GT(iBlack, 20) << "black text pixels inside the body";

    // Expired: the slot is free and nothing is drawn.
    m_fNow = 10.0;
    Frame();
    Present();
    EXPECT_EQ(Pixel(200, 100), 0x808080u);
}

// A request made while the resources are gone must wait in the queue, not be lost, and be composed
// on the first frame after they return.
TEST_F(SpeechBubbleDXGTest, AResetReleasesAndRecreatesTheResources)
{
    StartAll();
    m_xBubbles.OnResetReleaseRessources();
    EXPECT_FALSE(m_xBubbles.HasResources());
    m_xBubbles.AddBubble(CClntHndl(kiBubbleObject), "x", false, 10.0);
    Frame();
    EXPECT_EQ(m_xBubbles.GetQueue().GetRequests()[0].m_iState, SSpeechBubble::kiQueued) << "nothing to compose into";
    m_xBubbles.OnResetRecreateRessources();
    EXPECT_TRUE(m_xBubbles.HasResources());
    Frame();
    EXPECT_EQ(m_xBubbles.GetQueue().GetRequests()[0].m_iState, SSpeechBubble::kiComposed);
}

TEST_F(SpeechBubbleDXGTest, MissingModulesAreReportedAndNothingIsShown)
{
    g_asBubbleStartup.clear();
    // Installed before the modules start, and put back right after, so later tests do not record
    // into this list.
    const auto pfOld = Vesk::CModuleMgr::SetStartupErrorHook(&RecordBubbleStartup);
    m_xMgr.SetPassCount(3);
    m_xMgr.AddModuleToPass(2, &m_xBubbles, true);
    m_xMgr.StartModules();
    Vesk::CModuleMgr::SetStartupErrorHook(pfOld);
    std::vector<std::string> asOwn;
    // Keeps just the texts that begin with the manager's name, since the hook may also receive
    // others.
    std::copy_if(g_asBubbleStartup.begin(), g_asBubbleStartup.end(), std::back_inserter(asOwn),
                 [](const std::string& p_krText) { return p_krText.rfind("SpeechBubbleMgr", 0) == 0; });
    const std::vector<std::string> asWant = {"SpeechBubbleMgr needs Vesk::CDirectGraphics",
                                             "SpeechBubbleMgr needs Vesk::CMaterialRenderer",
                                             "SpeechBubbleMgr needs Vesk::CTextureManager"};
    EXPECT_EQ(asOwn, asWant);
    EXPECT_FALSE(m_xBubbles.HasResources());
    m_xBubbles.AddBubble(CClntHndl(kiBubbleObject), "x", false, 10.0);
    Frame();
    Vesk::CUpdateContext xCtx;
    Vesk::CRenderContext xRCtx;
    // There is no device here, so the pass has to return without drawing and leave the request
    // queued.
    m_xBubbles.PresentPass(xCtx, xRCtx);
    EXPECT_EQ(m_xBubbles.GetQueue().GetRequests()[0].m_iState, SSpeechBubble::kiQueued);
}
