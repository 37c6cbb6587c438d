/*
 * Checks how the device loads, creates, counts and resets textures, surfaces and streams, and how
 * a ring of render targets hands back earlier frames. Small DDS and TGA files are built byte by
 * byte, written by Fixture into the configuration's directory and loaded by full path. Results are
 * read back from Direct3D descriptions, locked pixels, live counts, log lines and captured output.
 * Start has to run before the device is used, and references taken must be given back, because
 * both the live counts and a device reset depend on it.
 */
#include "../VeskDdsFixtures.h"
#include "VeskDeviceRig.h"
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDXGTexture.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskRenderTargetRing.h"

#include "testing/tlLogCapture.h"
#include "testing/win/tlCaptureStdout.h"
#include "yem/yConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// Low byte first, as DDS and TGA store numbers: 0x07E0 becomes E0 07. Bits above the lower 16 are
// dropped.
void Put16(std::vector<uint8_t>& p_rvcData, uint32_t p_iValue)
{
    p_rvcData.push_back(uint8_t(p_iValue));
    p_rvcData.push_back(uint8_t(p_iValue >> 8));
}

// Low half first, so the colour 0xFF00FF00 is written 00 FF 00 FF, which is B, G, R, A.
void Put32(std::vector<uint8_t>& p_rvcData, uint32_t p_iValue)
{
    Put16(p_rvcData, p_iValue & 0xFFFF);
    Put16(p_rvcData, p_iValue >> 16);
}

// A failed ASSERT returns from this helper alone: the test is marked as failed, but Fixture
// carries on and still returns the path.
void WriteFile(const std::string& p_krPath, const std::vector<uint8_t>& p_krvcData)
{
    FILE* pxFile = std::fopen(p_krPath.c_str(), "wb");
    ASSERT_NE(pxFile, nullptr);
    std::fwrite(p_krvcData.data(), 1, p_krvcData.size(), pxFile);
    std::fclose(pxFile);
}

// A DXT1 DDS of one level, every block of one 5:6:5 colour.
std::vector<uint8_t> MakeDxt1Dds(uint32_t p_iWidth, uint32_t p_iHeight, uint16_t p_iColour)
{
    std::vector<uint8_t> vcData = {'D', 'D', 'S', ' '};
    // DXT1 packs 4 x 4 pixels into 8 bytes, so both sides should be multiples of 4. An 8 x 8 image
    // has 2 x 2 = 4 blocks and 32 bytes of data.
    const uint32_t iBlocks = (p_iWidth / 4) * (p_iHeight / 4);
    // The header's size without the magic; the fields written from here up to the blocks must add
    // up to these 124 bytes.
    Put32(vcData, 124);
    Put32(vcData, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000);  // caps, height, width, pixel format, linear size
    Put32(vcData, p_iHeight);
    Put32(vcData, p_iWidth);
    Put32(vcData, iBlocks * 8);
    Put32(vcData, 0);  // depth
    Put32(vcData, 0);  // mip levels
    // Eleven reserved words.
    for (int i = 0; i < 11; ++i) {
        Put32(vcData, 0);
    }
    // The size of the pixel format part, which ends after the five words below.
    Put32(vcData, 32);
    Put32(vcData, 0x4);  // four-character code
    vcData.insert(vcData.end(), {'D', 'X', 'T', '1'});
    // The bit count and four channel masks, which mean nothing next to a four-character code.
    for (int i = 0; i < 5; ++i) {
        Put32(vcData, 0);
    }
    Put32(vcData, 0x1000);  // texture
    for (int i = 0; i < 4; ++i) {
        Put32(vcData, 0);
    }
    // Both end colours are equal and all pixel indices are 0, so each pixel decodes to the first
    // colour.
    for (uint32_t i = 0; i < iBlocks; ++i) {
        Put16(vcData, p_iColour);
        Put16(vcData, p_iColour);
        Put32(vcData, 0);
    }
    return vcData;
}

// A 32-bit TGA stored top row first, its top half one colour and its bottom
// half another.
std::vector<uint8_t> MakeTopDownTga(uint32_t p_iWidth, uint32_t p_iHeight, uint32_t p_iTop, uint32_t p_iBottom)
{
    // An uncompressed true-colour image (type 2) without an identifier or colour map, its origin
    // at 0, 0. Width and height follow directly.
    std::vector<uint8_t> vcData = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(vcData, p_iWidth);
    Put16(vcData, p_iHeight);
    vcData.push_back(32);
    vcData.push_back(0x28);  // 8 alpha bits, origin top left
    for (uint32_t y = 0; y < p_iHeight; ++y) {
        for (uint32_t x = 0; x < p_iWidth; ++x) {
            Put32(vcData, y < p_iHeight / 2 ? p_iTop : p_iBottom);  // B, G, R, A in memory
        }
    }
    return vcData;
}

// A hidden window, a configuration of the test's own and a started device
// module with its device.
class TextureTest : public ::testing::Test
{
protected:
    // The size limit goes into the configuration before the device starts; 0 leaves the setting
    // alone. m_pxDevice stays null if the start fails, so callers test it.
    void Start(int32_t p_iMaxTextureSize = 0)
    {
        if (p_iMaxTextureSize > 0) {
            m_xRig.Config()->SetI("Vesk/Global/MaxTextureSize", p_iMaxTextureSize);
        }
        m_pxDevice = m_xRig.Start();
    }

    // Creates the directory first, which does no harm if it exists, and returns the full path for
    // the load calls.
    std::string Fixture(const char* p_pkName, const std::vector<uint8_t>& p_krvcData)
    {
        std::filesystem::create_directories(m_xRig.Config().Dir().Path());
        const std::string sPath = (m_xRig.Config().Dir() / p_pkName).string();
        WriteFile(sPath, p_krvcData);
        return sPath;
    }

    // Describes the surface Direct3D really made, which can differ from the size the texture
    // object reports.
    static D3DSURFACE_DESC Level0(CDXGTexture* p_pxTexture)
    {
        D3DSURFACE_DESC xDesc = {};
        p_pxTexture->GetTexture()->GetLevelDesc(0, &xDesc);
        return xDesc;
    }

    vesktest::CDeviceRig m_xRig{"vesk_tex_", 64, 64};
    CDXGDevice* m_pxDevice = nullptr;
};

TEST_F(TextureTest, MaximumTextureSizeScalesTheLoadButTheObjectKeepsTheFileSize)
{
    Start(256);
    ASSERT_NE(m_pxDevice, nullptr);
    const std::string sPath = Fixture("Wide.DDS", MakeDxt1Dds(1024, 512, 0xF800));
    YRefPtr<CDXGTexture> xTexture = m_pxDevice->LoadTexture(sPath.c_str(), kFK_A8R8G8B8, 1);
    ASSERT_NE(xTexture.Get(), nullptr);
    EXPECT_EQ(xTexture->GetWidth(), 1024u);
    EXPECT_EQ(xTexture->GetHeight(), 512u);
    // The longer side goes from 1024 to the limit of 256, a quarter, and the height follows from
    // 512 to 128, which keeps the proportions.
    const D3DSURFACE_DESC xDesc = Level0(xTexture.Get());
    EXPECT_EQ(xDesc.Width, 256u);
    EXPECT_EQ(xDesc.Height, 128u);
    // A ".dds" file keeps its own format while lockable loading is off.
    EXPECT_EQ(xDesc.Format, D3DFMT_DXT1);
    EXPECT_EQ(xTexture->GetFormat(), D3DFormat::kiDXT1);
    // Two thirds of a byte for each pixel of the file's size, 349525 bytes; the scaled surface
    // does not enter into it.
    EXPECT_EQ(xTexture->GetMemorySize(), 1024u * 512u * 2u / 3u);
}

TEST_F(TextureTest, LockableLoadTurnsADdsIntoTheRequestedFormatWithReadablePixels)
{
    Start();
    ASSERT_NE(m_pxDevice, nullptr);
    const std::string sPath = Fixture("red.dds", MakeDxt1Dds(8, 8, 0xF800));
    // The mode belongs to the device and not to one call, so it is switched on just around the
    // load and off again before anything can fail.
    m_pxDevice->SetLockableLoad(true);
    YRefPtr<CDXGTexture> xTexture = m_pxDevice->LoadTexture(sPath.c_str(), kFK_A8R8G8B8, 1);
    m_pxDevice->SetLockableLoad(false);
    ASSERT_NE(xTexture.Get(), nullptr);
    EXPECT_TRUE(xTexture->IsDynamic());
    EXPECT_EQ(Level0(xTexture.Get()).Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(Level0(xTexture.Get()).Usage & D3DUSAGE_DYNAMIC, DWORD(D3DUSAGE_DYNAMIC));
    int32_t iPitch = 0;
    void* pBits = nullptr;
    ASSERT_TRUE(xTexture->LockRect(iPitch, pBits, false));
    // 0xF800 is full red in 5:6:5 and expands to 0xFF0000. The mask leaves alpha out of the
    // comparison.
    EXPECT_EQ(*static_cast<uint32_t*>(pBits) & 0x00FFFFFFu, 0xFF0000u);
    xTexture->UnlockRect();
}

TEST_F(TextureTest, TgaLoadsTopRowFirst)
{
    Start();
    ASSERT_NE(m_pxDevice, nullptr);
    const std::string sPath = Fixture("Stripes.TGA", MakeTopDownTga(8, 4, 0xFF0000FFu, 0xFF00FF00u));
    m_pxDevice->SetLockableLoad(true);
    YRefPtr<CDXGTexture> xTexture = m_pxDevice->LoadTexture(sPath.c_str(), kFK_A8R8G8B8, 1);
    m_pxDevice->SetLockableLoad(false);
    ASSERT_NE(xTexture.Get(), nullptr);
    EXPECT_EQ(xTexture->GetWidth(), 8u);
    EXPECT_EQ(xTexture->GetHeight(), 4u);
    int32_t iPitch = 0;
    void* pBits = nullptr;
    ASSERT_TRUE(xTexture->LockRect(iPitch, pBits, false));
    const uint8_t* pcBits = static_cast<const uint8_t*>(pBits);
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(pcBits), 0xFF0000FFu);
    // Row 3 is the last of the four. Rows are stepped by the pitch, which may be larger than the 8
    // x 4 bytes a row needs.
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(pcBits + 3 * iPitch), 0xFF00FF00u);
    xTexture->UnlockRect();
}

TEST_F(TextureTest, MissingFilesAndUnsupportedKindsGiveNull)
{
    Start();
    ASSERT_NE(m_pxDevice, nullptr);
    const std::string sMissing = (m_xRig.Config().Dir() / "none.dds").string();
    EXPECT_EQ(m_pxDevice->LoadTexture(sMissing.c_str(), kFK_A8R8G8B8, 1), nullptr);
    EXPECT_EQ(m_pxDevice->LoadCubeTexture(sMissing.c_str(), kFK_A8R8G8B8, 1), nullptr);
    EXPECT_EQ(m_pxDevice->LoadVolumeTexture(sMissing.c_str(), kFK_A8R8G8B8, 1), nullptr);
    // A colour format cannot serve as a depth surface, so this is refused as well.
    EXPECT_EQ(m_pxDevice->CreateDepthSurface(16, 16, kFK_A8R8G8B8), nullptr);
    // None of the failed calls may leave an object behind in the counts.
    EXPECT_EQ(LiveTextureCounts().m_iTextures, 0);
}

// Headers that lie about the file are refused before D3DX reads them, with
// a line naming the file, as a missing file gives null; the frame goes on
// and an honest file still loads.
TEST_F(TextureTest, LyingDdsHeadersAreRefusedWithALineAndTheFrameGoesOn)
{
    // Chooses which of the three load calls a case goes through.
    enum class EKind
    {
        Plain,
        Cube,
        Volume
    };
    struct Case
    {
        const char* m_pkFile;
        vesktest::SDdsClaim m_xClaim;
        size_t m_iDataBytes;
        EKind m_eKind;
        const char* m_pkReason;
    };
    // What the headers claim against what is there: 65536 squared and 2^31 squared would both wrap
    // to 0 in 32 bits; a 64 pixel side allows 7 levels, not 12; the volume claims 64 slices but
    // has only 16384 bytes; a 16 x 16 DXT1 face takes 128 bytes, and five of six faces are
    // present.
    const Case vxCases[] = {
        {"square65536.dds", {65536, 65536, 0, 1, "DXT1", 0}, 4096, EKind::Plain, "larger than the device takes"},
        {"square2p31.dds", {1u << 31, 1u << 31, 0, 1, "DXT1", 0}, 4096, EKind::Plain, "larger than the device takes"},
        {"mips.dds", {64, 64, 0, 12, "DXT1", 0}, 4096, EKind::Plain, "more mip levels than its size has"},
        {"deep.dds", {64, 64, 64, 1, nullptr, 0}, 64 * 64 * 4, EKind::Volume, "fewer bytes in the file"},
        {"faces.dds", {16, 16, 0, 1, "DXT1", 6}, 5 * 128, EKind::Cube, "fewer bytes in the file"},
    };
    Start();
    ASSERT_NE(m_pxDevice, nullptr);
    for (const Case& krCase : vxCases) {
        tltest::CLogCapture xLog;
        const std::string sPath =
            Fixture(krCase.m_pkFile, vesktest::MakeClaimingDds(krCase.m_xClaim, krCase.m_iDataBytes));
        const bool bRefused =
            krCase.m_eKind == EKind::Plain  ? m_pxDevice->LoadTexture(sPath.c_str(), kFK_A8R8G8B8, 0) == nullptr
            : krCase.m_eKind == EKind::Cube ? m_pxDevice->LoadCubeTexture(sPath.c_str(), kFK_A8R8G8B8, 0) == nullptr
                                            : m_pxDevice->LoadVolumeTexture(sPath.c_str(), kFK_A8R8G8B8, 0) == nullptr;
        EXPECT_TRUE(bRefused) << krCase.m_pkFile;
        const std::vector<std::string> vsLines = tltest::CLogCapture::Texts("VeskGfx.DXGDevice");
        // Searches within each line, since the file name may follow the rest of its path. The
        // name, "refused" and the reason must stand together in one line.
        const bool bNamed = std::any_of(vsLines.begin(), vsLines.end(), [&](const std::string& krLine) {
            return krLine.find(std::string(krCase.m_pkFile) + " refused: " + krCase.m_pkReason) != std::string::npos;
        });
        EXPECT_TRUE(bNamed) << krCase.m_pkFile;
    }
    // A whole frame after the refusals shows that the device still draws and presents.
    m_pxDevice->BeginScene(true);
    EXPECT_TRUE(SUCCEEDED(m_pxDevice->GetD3DDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0)));
    m_pxDevice->EndScene();
    m_pxDevice->Present();
    YRefPtr<CDXGTexture> xHonest =
        m_pxDevice->LoadTexture(Fixture("honest.dds", MakeDxt1Dds(8, 8, 0x07E0)).c_str(), kFK_A8R8G8B8, 1);
    EXPECT_NE(xHonest.Get(), nullptr);
}

TEST_F(TextureTest, LiveResourcesAreCountedListedAtResetAndRecreatedAfterIt)
{
    Start();
    ASSERT_NE(m_pxDevice, nullptr);
    YRefPtr<CDXGTexture> xTarget = m_pxDevice->CreateRenderTarget(16, 16, 1, kFK_A8R8G8B8);
    YRefPtr<CDXGSurface> xDepth = m_pxDevice->CreateDepthSurface(16, 16, kFK_D24S8);
    YRefPtr<CDXGVStream> xStream = m_pxDevice->CreateVStream(kVF_TPRD, D3DPrimitive::kiTriangleList, 30, 60,
                                                             "Vesk::CTestRenderer::OnInit", "VStream (Init)", 0);
    ASSERT_NE(xTarget.Get(), nullptr);
    ASSERT_NE(xDepth.Get(), nullptr);
    ASSERT_NE(xStream.Get(), nullptr);
    EXPECT_EQ(LiveTextureCounts().m_iTextures, 1);
    EXPECT_EQ(LiveTextureCounts().m_iSurfaces, 1);

    // Starts as true, so that the false expected below can only come from Reset.
    bool bReset = true;
    // The list of unreleased streams goes to standard output and not to the log, hence the
    // capture.
    const std::string sOutput = tltest::CaptureStdout([&] { bReset = m_pxDevice->Reset(); });
    EXPECT_FALSE(bReset);  // Direct3D refuses while default-pool objects live
    EXPECT_NE(sOutput.find("1 unreleased streams:"), std::string::npos) << sOutput;
    EXPECT_NE(sOutput.find("Vesk::CTestRenderer::OnInit: VStream (Init): 30 Verts, 60 Indices, VF_TPRD"),
              std::string::npos)
        << sOutput;

    // What an owner's reset hooks do: drop, reset, create again.
    xTarget = nullptr;
    xDepth = nullptr;
    xStream = nullptr;
    EXPECT_FALSE(LiveTextureCounts().Any());
    EXPECT_TRUE(m_pxDevice->Reset());
    // A different format from the first target, so the description checked below must belong to
    // the new object.
    xTarget = m_pxDevice->CreateRenderTarget(16, 16, 1, kFK_R32F);
    xStream = m_pxDevice->CreateVStream(kVF_TPRD, D3DPrimitive::kiTriangleList, 30, 60,
                                        "Vesk::CTestRenderer::OnResetRecreateRessources", "VStream (Reset)", 0);
    ASSERT_NE(xTarget.Get(), nullptr);
    ASSERT_NE(xStream.Get(), nullptr);
    EXPECT_EQ(Level0(xTarget.Get()).Format, D3DFMT_R32F);
    EXPECT_EQ(Level0(xTarget.Get()).Usage & D3DUSAGE_RENDERTARGET, DWORD(D3DUSAGE_RENDERTARGET));
    // The stream released before the reset has left the device's list; only the new one is in it,
    // named by its creator and its own label joined with a colon.
    ASSERT_EQ(m_pxDevice->GetStreams().NumEntries(), 1);
    EXPECT_STREQ(m_pxDevice->GetStreams()[0]->GetName().c_str(),
                 "Vesk::CTestRenderer::OnResetRecreateRessources: VStream (Reset)");
}

TEST_F(TextureTest, RenderTargetRingGivesBackTheTargetRenderedCountMinusOneFramesEarlier)
{
    Start();
    ASSERT_NE(m_pxDevice, nullptr);
    CRenderTargetRing xRing;
    ASSERT_TRUE(xRing.Create(m_pxDevice, 3, 8, 8, kFK_A8R8G8B8));
    // Nothing has been marked as used yet, so there is no earlier target to give back.
    EXPECT_EQ(xRing.GetTexture(), nullptr);

    std::vector<CDXGTexture*> vpxMarked;
    for (int32_t iFrame = 0; iFrame < 6; ++iFrame) {
        ASSERT_NE(xRing.Advance(), nullptr);
        YRefPtr<CDXGTexture> xCurrent = xRing.GetCurrent();
        xCurrent->Release();  // GetCurrent added one for us
        xRing.MarkUsed();
        // Plain pointers, kept for comparison only; the ring is what keeps the targets alive.
        vpxMarked.push_back(xCurrent.Get());
        CDXGTexture* pxPrevious = xRing.GetTexture();
        SCOPED_TRACE(iFrame);
        // With three targets the ring looks two frames back. Frames 0 and 1 have nothing that old;
        // frame 2 returns the target of frame 0, and frame 5 that of frame 3.
        if (iFrame < 2) {
            EXPECT_EQ(pxPrevious, nullptr);
            continue;
        }
        ASSERT_NE(pxPrevious, nullptr);
        EXPECT_EQ(pxPrevious, vpxMarked[iFrame - 2]);
        // GetTexture adds a reference as GetCurrent does. Left unreleased, it would keep the
        // target alive past Clear and the final count above 0.
        pxPrevious->Release();
    }
    xRing.Clear();
    EXPECT_EQ(xRing.Advance(), nullptr);
    EXPECT_EQ(xRing.GetCurrent(), nullptr);
    EXPECT_EQ(LiveTextureCounts().m_iTextures, 0);
}

TEST_F(TextureTest, RingWithTwoTargetsGivesBackTheOtherOne)
{
    Start();
    ASSERT_NE(m_pxDevice, nullptr);
    CRenderTargetRing xRing;
    ASSERT_TRUE(xRing.Create(m_pxDevice, 2, 8, 8, kFK_A8R8G8B8));
    xRing.Advance();
    xRing.MarkUsed();
    EXPECT_EQ(xRing.GetTexture(), nullptr);
    // Keeps the reference from GetCurrent, so the first target cannot go away before the
    // comparison.
    CDXGTexture* pxFirst = xRing.GetCurrent();
    xRing.Advance();
    xRing.MarkUsed();
    CDXGTexture* pxPrevious = xRing.GetTexture();
    EXPECT_EQ(pxPrevious, pxFirst);
    // Both pointers name the same target but stand for two references, so both have to be
    // released.
    pxFirst->Release();
    pxPrevious->Release();
}

}  // namespace
