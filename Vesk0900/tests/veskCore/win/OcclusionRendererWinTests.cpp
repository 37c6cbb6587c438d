/*
 * Draws squares whose materials leave stencil marks, runs the occlusion renderer's pass over them
 * and reads pixels back to check what was filled. A test calls Start first, because the textures,
 * the modules and the open scene come from it, then marks a region, samples it, calls Present and
 * samples again. The material renderer and the occlusion renderer share m_xStencilMarks: drawing a
 * marked material raises a flag there, and the pass lowers the flags it has dealt with. Expected
 * party colours come from the formula that also fills the test texture, so a lookup in the wrong
 * column or row shows up as a wrong colour.
 */
#include "TextureMgrRig.h"
#include "veskCore/veskMaterialFlags.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskOcclusionRenderer.h"

#include "veskCore/veskDXGStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace Vesk;

namespace {

// A w x h top-left 32-bit TGA of one colour, or of the party layout
// (column c, row r) when the colour is 0.
std::vector<uint8_t> OccTestTga(int32_t p_iWidth, int32_t p_iHeight, uint32_t p_iColour)
{
    std::vector<uint8_t> vcData(18, 0);
    // Type 2 is uncompressed true colour. Just the low bytes of width and height are written, so
    // neither may exceed 255. In the last byte 0x28 means 8 alpha bits and a top-left origin,
    // which makes the first row pushed the top one.
    vcData[2] = 2;
    vcData[12] = static_cast<uint8_t>(p_iWidth);
    vcData[14] = static_cast<uint8_t>(p_iHeight);
    vcData[16] = 32;
    vcData[17] = 0x28;
    for (int32_t r = 0; r < p_iHeight; ++r) {
        for (int32_t c = 0; c < p_iWidth; ++c) {
            // Red grows by 0x20 per column and green by 0x30 per row, so every cell of the 8 x 5
            // table differs: column 5, row 3 gives 0xFFA09090. Past column 7 or row 5 a channel
            // would spill into its neighbour.
            const uint32_t iColour =
                p_iColour != 0 ? p_iColour
                               : 0xFF000000u | (0x20u * static_cast<uint32_t>(c)) << 16 | 0x30u * r << 8 | 0x90u;
            // Lowest byte first yields blue, green, red, alpha, the order in which a TGA stores a
            // pixel.
            for (int32_t b = 0; b < 4; ++b) {
                vcData.push_back(static_cast<uint8_t>(iColour >> (8 * b)));
            }
        }
    }
    return vcData;
}

// Must stay in step with the formula in OccTestTga. Alpha is left out because Pixel strips it as
// well; column 2, row 3 gives 0x409090.
uint32_t OccTestPartyColour(int32_t p_iColumn, int32_t p_iRow)
{
    return (0x20u * static_cast<uint32_t>(p_iColumn)) << 16 | 0x30u * static_cast<uint32_t>(p_iRow) << 8 | 0x90u;
}

// Matches D3DFVF_XYZRHW: four packed floats in screen space, whose size is also the stride given
// to DrawPrimitiveUP.
struct COccMarkVertex
{
    float m_fX, m_fY, m_fZ, m_fRhw;
};

// Material manager in the global list, material renderer and occlusion
// renderer in pass group 0, declared before the rig that shuts them down.
class OcclusionRendererWinTest : public ::testing::Test
{
protected:
    // The party table (when wanted) and the mask texture must exist before
    // the modules start.
    bool Start(bool p_bPartyTable)
    {
        if (!m_xRig.Start()) {
            return false;
        }
        m_pxDevice = m_xRig.m_pxDevice;
        if (p_bPartyTable && !m_xRig.File("Effects/partycol.tga", OccTestTga(8, 5, 0))) {
            return false;
        }
        if (!m_xRig.File("Misc/HiddenFXMask.tga", OccTestTga(8, 8, kiMask))) {
            return false;
        }
        vesktest::StartMaterialPass(m_xRig, m_xMaterials, m_xRenderer, 0, {&m_xOcclusion});
        CDefaultModuleParam xParam(&m_xRig.m_xRig.Mgr(), 0);
        m_xOcclusion.OnInit(&xParam);
        m_pxDevice->BeginScene(true);
        m_pxDevice->Clear(true, true, 0xFF000000u, 1.0f, true, 0);
        // Reports the occlusion renderer's own state, so ASSERT_TRUE(Start(...)) ends a test
        // before it draws with a module that did not come up.
        return m_xOcclusion.GetState() == CModule::kiStarted;
    }

    // A square region drawn with a material of the given flag words, then
    // covered by one with mark A, as a hidden object and its occluder.
    void Mark(float p_fLeft, float p_fTop, float p_fSize, uint32_t p_iLo, uint32_t p_iHi)
    {
        // Both squares share their bounds and their depth of 0.5, so the two marks meet on the
        // same pixels.
        DrawSquare(p_fLeft, p_fTop, p_fSize, p_iLo, p_iHi);
        DrawSquare(p_fLeft, p_fTop, p_fSize, MF_StencilA, 0);
    }

    // The material renderer sets the state and notes the marks, while the vertices go straight to
    // the device. No vertex stream takes part, which FailedStreamLockSkipsTheQuad relies on.
    void DrawSquare(float p_fLeft, float p_fTop, float p_fSize, uint32_t p_iLo, uint32_t p_iHi)
    {
        // The high word is widened before the shift, since shifting a 32-bit value by 32 is
        // undefined.
        m_xRenderer.SetStateKey(-1, -1, -1, uint64_t(p_iHi) << 32 | p_iLo);
        const float fRight = p_fLeft + p_fSize, fBottom = p_fTop + p_fSize;
        // Direct3D 9 has pixel centres at whole coordinates, so moving the edges by half a pixel
        // makes coverage exact: left 8 and size 16 cover pixels 8 to 23.
        const COccMarkVertex axQuad[4] = {{p_fLeft - 0.5f, p_fTop - 0.5f, 0.5f, 1},
                                          {fRight - 0.5f, p_fTop - 0.5f, 0.5f, 1},
                                          {p_fLeft - 0.5f, fBottom - 0.5f, 0.5f, 1},
                                          {fRight - 0.5f, fBottom - 0.5f, 0.5f, 1}};
        IDirect3DDevice9* pxD3D = m_pxDevice->GetD3DDevice();
        pxD3D->SetFVF(D3DFVF_XYZRHW);
        pxD3D->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, axQuad, sizeof(COccMarkVertex));
    }

    // Calls the pass directly with default contexts, so a test can look at flags and pixels on
    // both sides of it.
    void Present()
    {
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        m_xOcclusion.PresentPass(xCtx, xRCtx);
    }

    uint32_t Pixel(int32_t p_iX, int32_t p_iY) { return m_xRig.m_xRig.ReadPixel(p_iX, p_iY) & 0xFFFFFFu; }

    // Colour c at alpha 0xAF over what was there, within 4 per channel.
    static void ExpectBlend(uint32_t p_iGot, uint32_t p_iBefore, uint32_t p_iColour, const char* p_pkWhere)
    {
        for (const int32_t iShift : {0, 8, 16}) {
            const int32_t iSrc = static_cast<int32_t>((p_iColour >> iShift) & 0xFF);
            const int32_t iDst = static_cast<int32_t>((p_iBefore >> iShift) & 0xFF);
            // 0xAF is 175, so a source channel of 0x40 over black gives 64 * 175 / 255 = 43 in
            // integer arithmetic.
            const int32_t iWant = (iSrc * 0xAF + iDst * (255 - 0xAF)) / 255;
            EXPECT_NEAR(static_cast<int32_t>((p_iGot >> iShift) & 0xFF), iWant, 4)
                << p_pkWhere << std::hex << " got " << p_iGot << " before " << p_iBefore;
        }
    }

    static constexpr uint32_t kiMask = 0xFF30C050u;
    // The group number sits from bit 25 upwards in the low flag word and is also the index into
    // m_abGroup.
    static constexpr uint32_t kiGroupB2 = MF_StencilB | (2u << 25);
    static constexpr uint32_t kiGroupB5 = MF_StencilB | (5u << 25);

    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xRenderer;
    COcclusionRenderer m_xOcclusion;
    vesktest::CTextureMgrRig m_xRig;
    // Borrowed from the rig, and null until Start has fetched it.
    CDXGDevice* m_pxDevice = nullptr;
};

// Two groups are marked at once to show that each region gets the colour of its own column, from
// row 3 of the table.
TEST_F(OcclusionRendererWinTest, GroupMarkGetsItsPartyColourAndNothingOutside)
{
    ASSERT_TRUE(Start(true));
    EXPECT_EQ(m_pxDevice->GetPresentParams().AutoDepthStencilFormat, D3DFMT_D24S8);
    Mark(8, 8, 16, kiGroupB2, 0);
    Mark(40, 40, 16, kiGroupB5, 0);
    EXPECT_TRUE(m_xRenderer.m_xStencilMarks.m_abGroup[2]);
    EXPECT_TRUE(m_xRenderer.m_xStencilMarks.m_abGroup[5]);
    const uint32_t iBefore2 = Pixel(16, 16), iBefore5 = Pixel(48, 48), iOutside = Pixel(32, 4);
    m_xOcclusion.m_bHighlight = true;
    Present();
    ExpectBlend(Pixel(16, 16), iBefore2, OccTestPartyColour(2, 3), "group 2");
    ExpectBlend(Pixel(48, 48), iBefore5, OccTestPartyColour(5, 3), "group 5");
    EXPECT_EQ(Pixel(32, 4), iOutside);
    // Pixel 30 lies right of the first square, which ends at 23, on a row that the square does
    // cover.
    EXPECT_EQ(Pixel(30, 16), Pixel(32, 4));
    EXPECT_FALSE(m_xRenderer.m_xStencilMarks.m_abGroup[2]);
    EXPECT_FALSE(m_xRenderer.m_xStencilMarks.m_abGroup[5]);
    // The stencil was cleared: a second pass with the flags set again draws nothing.
    const uint32_t iAfter = Pixel(16, 16);
    m_xRenderer.m_xStencilMarks.m_abGroup[2] = true;
    Present();
    EXPECT_EQ(Pixel(16, 16), iAfter);
}

// With m_bHighlight untouched the pass deals with the high mark alone; group marks must survive
// for a later pass with the switch on.
TEST_F(OcclusionRendererWinTest, SwitchOffDrawsOnlyTheMaskAndKeepsTheOtherMarks)
{
    ASSERT_TRUE(Start(true));
    ASSERT_GE(m_xOcclusion.GetMaskMaterial(), 0);
    // Carries group 5 bits besides the high mark and gets no covering square, unlike the regions
    // made by Mark.
    DrawSquare(8, 8, 16, kiGroupB5, MFH_StencilHigh);
    Mark(40, 40, 16, kiGroupB2, 0);
    EXPECT_TRUE(m_xRenderer.m_xStencilMarks.m_bHigh);
    // Raised by hand with nothing drawn for it, to see that the pass leaves a flag it does not
    // handle.
    m_xRenderer.m_xStencilMarks.m_bMarkC = true;
    const uint32_t iGroupBefore = Pixel(48, 48), iOutside = Pixel(32, 4);
    Present();
    EXPECT_FALSE(m_xRenderer.m_xStencilMarks.m_bHigh);
    EXPECT_TRUE(m_xRenderer.m_xStencilMarks.m_bMarkC);
    EXPECT_TRUE(m_xRenderer.m_xStencilMarks.m_abGroup[2]);
    // The mask's colour under the high mark, nothing elsewhere.
    const uint32_t iMasked = Pixel(16, 16);
    for (const int32_t iShift : {0, 8, 16}) {
        EXPECT_NEAR(static_cast<int32_t>((iMasked >> iShift) & 0xFF), static_cast<int32_t>((kiMask >> iShift) & 0xFF),
                    16)
            << std::hex << iMasked;
    }
    EXPECT_EQ(Pixel(48, 48), iGroupBefore);
    EXPECT_EQ(Pixel(32, 4), iOutside);
    // Not cleared: with the switch on the group fill still finds its marks.
    m_xOcclusion.m_bHighlight = true;
    m_xRenderer.m_xStencilMarks.m_bMarkC = false;
    Present();
    ExpectBlend(Pixel(48, 48), iGroupBefore, OccTestPartyColour(2, 3), "group 2 after the mask");
    // The group fill must also pass over the region that the mask has already painted.
    EXPECT_EQ(Pixel(16, 16), iMasked);
}

// Without the file the material renderer has no party colours, and m_iFillColour takes their
// place.
TEST_F(OcclusionRendererWinTest, EmptyPartyTableFillsWithTheFillColour)
{
    ASSERT_TRUE(Start(false));
    ASSERT_EQ(m_xRenderer.GetPartyColors(), nullptr);
    // The top byte is 0x6F, yet ExpectBlend still weighs with 0xAF: just the lower 24 bits of the
    // fill colour are expected to count.
    m_xOcclusion.m_iFillColour = 0x6F40A0C0u;
    Mark(8, 8, 16, kiGroupB2, 0);
    const uint32_t iBefore = Pixel(16, 16);
    m_xOcclusion.m_bHighlight = true;
    Present();
    ExpectBlend(Pixel(16, 16), iBefore, 0x40A0C0u, "no table");
}

TEST_F(OcclusionRendererWinTest, FailedStreamLockSkipsTheQuad)
{
    ASSERT_TRUE(Start(true));
    CDXGVStream* pxStream = m_xOcclusion.GetScreenStream();
    ASSERT_NE(pxStream, nullptr);
    // One vertex already written: four more do not fit.
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    ASSERT_TRUE(pxStream->Lock(1, 0, pVertices, piIndices));
    pxStream->Unlock(0, 0);
    Mark(8, 8, 16, kiGroupB2, 0);
    const uint32_t iBefore = Pixel(16, 16);
    m_xOcclusion.m_bHighlight = true;
    Present();
    EXPECT_EQ(Pixel(16, 16), iBefore);
    // The group flag is lowered although nothing was drawn, so a failed lock loses this fill
    // instead of postponing it.
    EXPECT_FALSE(m_xRenderer.m_xStencilMarks.m_abGroup[2]);
}

}  // namespace
