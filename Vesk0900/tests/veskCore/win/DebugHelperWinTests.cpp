/*
 * Draws through the debug helper into a 64 x 64 target and judges the result by reading pixels
 * back. The fixture starts the modules, aims the camera, opens a scene and clears it to black, so
 * a test can draw at once. Lines, triangle normals, quads and persistent labels are looked for
 * after the helper's present pass, while 2D text, direct 3D text and textures are looked for
 * without one. Expected places mostly come from the device's own ProjectPoint, which keeps the
 * tests free of a second copy of the projection.
 */
#include "TextureMgrRig.h"
#include "veskCore/veskDXGStream.h"
#include "veskCore/win/veskDXGTexture.h"
#include "veskCore/win/veskDebugHelper.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureAtlas.h"
#include "veskCore/win/veskTextureMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace Vesk;

namespace {

// Material manager in the global list, material renderer and debug helper
// in pass group 0; the camera looks along +x at the origin, up +z.
class DebugHelperWinTest : public ::testing::Test
{
protected:
    // A failed start returns early and leaves m_pxDevice null, which is why every test asserts on
    // that pointer before anything else.
    void SetUp() override
    {
        if (!m_xRig.Start()) {
            return;
        }
        m_pxDevice = m_xRig.m_pxDevice;
        vesktest::StartMaterialPass(m_xRig, m_xMaterials, m_xRenderer, 0, {&m_xHelper});
        CDefaultModuleParam xParam(&m_xRig.m_xRig.Mgr(), 0);
        m_xHelper.OnInit(&xParam);
        CCameraParams xCamera;
        // The eye is 10 units from the plane x = 0, where most tests draw, and larger z is higher
        // on the screen.
        xCamera.SetLookAt(Vec3(-10, 0, 0), Vec3(0, 0, 0), Vec3(0, 0, 1));
        xCamera.m_fAspect = 1.0f;
        m_pxDevice->ApplyCamera(xCamera);
        m_pxDevice->BeginScene(true);
        m_pxDevice->Clear(true, true, 0xFF000000u, 1.0f, true, 0);
    }

    // Runs the pass by hand, without a whole frame of the module manager, so a test decides when
    // its collected drawing reaches the target.
    void Present()
    {
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        m_xHelper.PresentPass(xCtx, xRCtx);
    }

    // Alpha is masked off because the clear colour 0xFF000000 would otherwise count as lit.
    uint32_t Pixel(int32_t p_iX, int32_t p_iY) { return m_xRig.m_xRig.ReadPixel(p_iX, p_iY) & 0xFFFFFFu; }

    // Pixels of the 64 x 64 target that are not black, in a window.
    int32_t Lit(int32_t p_iX0, int32_t p_iY0, int32_t p_iX1, int32_t p_iY1, uint32_t p_iMask = 0xFFFFFF)
    {
        int32_t iCount = 0;
        // The right and bottom bounds are exclusive: a window from (10, 10) to (28, 38) covers 18
        // * 28 pixels.
        for (int32_t y = p_iY0; y < p_iY1; ++y) {
            for (int32_t x = p_iX0; x < p_iX1; ++x) {
                iCount += (Pixel(x, y) & p_iMask) != 0 ? 1 : 0;
            }
        }
        return iCount;
    }

    // Members are destroyed in reverse order, so the rig, which was given these three modules,
    // goes before they do.
    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xRenderer;
    CDebugHelper m_xHelper;
    vesktest::CTextureMgrRig m_xRig;
    CDXGDevice* m_pxDevice = nullptr;
};

TEST_F(DebugHelperWinTest, StartsWithTheFontAndStreams)
{
    ASSERT_NE(m_pxDevice, nullptr);
    EXPECT_EQ(m_xHelper.GetState(), CModule::kiStarted);
    EXPECT_NE(m_xHelper.GetFont(), nullptr);
    ASSERT_NE(m_xHelper.GetLineStream(), nullptr);
    // At two vertices a line, this holds 500 lines.
    EXPECT_EQ(m_xHelper.GetLineStream()->GetVertexCapacity(), 1000u);
}

TEST_F(DebugHelperWinTest, RedLineDrawsRedPixelsAlongItOnly)
{
    ASSERT_NE(m_pxDevice, nullptr);
    // A horizontal line through the centre of the view.
    m_xHelper.DrawLine(Vec3(0, -3, 0), Vec3(0, 3, 0), 0xFFFF0000u);
    Present();
    m_pxDevice->EndScene();
    EXPECT_GT(Lit(8, 28, 56, 36, 0xFF0000), 10);
    // The complementary mask counts green and blue, so zero here together with the count above
    // means pure red.
    EXPECT_EQ(Lit(8, 28, 56, 36, 0x00FFFF), 0);
    EXPECT_EQ(Lit(0, 0, 64, 20), 0);
    EXPECT_EQ(Lit(0, 44, 64, 64), 0);
}

TEST_F(DebugHelperWinTest, TriangleNormalDrawsTheEdgesAndTheNormalByTheWinding)
{
    ASSERT_NE(m_pxDevice, nullptr);
    // A level triangle seen edge on: its edges lie along the middle row and
    // its normal (counter-clockwise from above: up) rises from the centre.
    m_xHelper.DrawTriangleNormal(CTriangle(Vec3(-1, -2, 0), Vec3(1, 0, 0), Vec3(-1, 2, 0)), 0xFFFF0000u);
    Present();
    m_pxDevice->EndScene();
    EXPECT_GT(Lit(8, 29, 56, 35, 0xFF0000), 10);
    // Around the normal's middle, found where the device projects it.
    const Vec3 vMid = m_pxDevice->ProjectPoint(Vec3(-1.0f / 3.0f, 0.0f, 2.0f));
    // The centroid is (-1/3, 0, 0), so the projected point lies 2 units up the normal. The clamps
    // keep the 7 x 7 window on the target, and the limit of 28 for y keeps it in rows 0 to 31,
    // where a normal pointing down could not satisfy it.
    const int32_t iX = std::clamp(static_cast<int32_t>(vMid.x), 3, 60);
    const int32_t iY = std::clamp(static_cast<int32_t>(vMid.y), 3, 28);
    EXPECT_GT(Lit(iX - 3, iY - 3, iX + 4, iY + 4, 0xFF0000), 3);
    EXPECT_EQ(Lit(0, 36, 64, 64), 0);
    EXPECT_EQ(Lit(0, 0, 64, 64, 0x00FFFF), 0);
}

TEST_F(DebugHelperWinTest, QuadFills)
{
    ASSERT_NE(m_pxDevice, nullptr);
    m_xHelper.DrawQuad(Vec3(0, 2, 2), Vec3(0, -2, 2), Vec3(0, -2, -2), Vec3(0, 2, -2), 0xFF00FF00u);
    // The same corners in reverse order: whichever winding the device culls, one of the two quads
    // faces the camera.
    m_xHelper.DrawQuad(Vec3(0, 2, -2), Vec3(0, -2, -2), Vec3(0, -2, 2), Vec3(0, 2, 2), 0xFF00FF00u);
    Present();
    m_pxDevice->EndScene();
    // Inside the projected square, away from its edges.
    const Vec3 vA = m_pxDevice->ProjectPoint(Vec3(0, 1.5f, 1.5f));
    const Vec3 vB = m_pxDevice->ProjectPoint(Vec3(0, -1.5f, -1.5f));
    // Taking the smaller and larger value avoids assuming which world side lands on the left or at
    // the top.
    const int32_t iX0 = static_cast<int32_t>(std::min(vA.x, vB.x)), iX1 = static_cast<int32_t>(std::max(vA.x, vB.x));
    const int32_t iY0 = static_cast<int32_t>(std::min(vA.y, vB.y)), iY1 = static_cast<int32_t>(std::max(vA.y, vB.y));
    // Without a minimum width an empty window would pass the next check, as 0 lit pixels of 0.
    ASSERT_LT(iX0 + 4, iX1);
    EXPECT_EQ(Lit(iX0, iY0, iX1, iY1, 0x00FF00), (iX1 - iX0) * (iY1 - iY0));
    EXPECT_EQ(Lit(iX0, iY0, iX1, iY1, 0xFF00FF), 0);
}

TEST_F(DebugHelperWinTest, QuadFillsAndManyLinesDrawEarly)
{
    ASSERT_NE(m_pxDevice, nullptr);
    m_xHelper.DrawQuad(Vec3(0, 2, 2), Vec3(0, -2, 2), Vec3(0, -2, -2), Vec3(0, 2, -2), 0xFF00FF00u);
    m_xHelper.DrawQuad(Vec3(0, 2, -2), Vec3(0, -2, -2), Vec3(0, -2, 2), Vec3(0, 2, 2), 0xFF00FF00u);
    // 750 lines: 1,500 vertices, more than the stream holds.
    for (int32_t i = 0; i < 750; ++i) {
        // Spreads the lines evenly from y = -4 to just under 4, so a line's place on the screen
        // tells when it was added.
        const float fY = -4.0f + 8.0f * static_cast<float>(i) / 750.0f;
        m_xHelper.DrawLine(Vec3(0, fY, 3.5f), Vec3(0, fY, 3.6f), 0xFF0000FFu);
    }
    // The first 500 lines fill the stream and have to be drawn to make room. The other 250 wait
    // for the present pass, which makes the second draw.
    EXPECT_EQ(m_xHelper.GetLineDraws(), 1);
    Present();
    m_pxDevice->EndScene();
    EXPECT_EQ(m_xHelper.GetLineDraws(), 2);
    // The band of lines spans its whole width: both batches drew.
    for (const float fY : {-3.8f, 3.8f}) {
        const Vec3 vAt = m_pxDevice->ProjectPoint(Vec3(0, fY, 3.55f));
        const int32_t iX = static_cast<int32_t>(vAt.x), iY = static_cast<int32_t>(vAt.y);
        EXPECT_GT(Lit(iX - 2, iY - 2, iX + 3, iY + 3, 0xFF), 0) << fY;
    }
    // The quads were queued before the early line draw and must still appear.
    const Vec3 vCentre = m_pxDevice->ProjectPoint(Vec3(0, 0.5f, 0.5f));
    EXPECT_EQ(Pixel(static_cast<int32_t>(vCentre.x), static_cast<int32_t>(vCentre.y)), 0x00FF00u);
}

TEST_F(DebugHelperWinTest, NearOnlyTextDrawsOnlyInItsDepthBand)
{
    ASSERT_NE(m_pxDevice, nullptr);
    // Depths of 0.5 and 0.6 and of a point nearer than both.
    float afDepths[3] = {};
    // With the eye at x = -10 these points are 1.01, 90 and 1 units ahead of it.
    const Vec3 avPoints[3] = {Vec3(-8.99f, 0, 0), Vec3(80, 0, 0), Vec3(-9.0f, 0, 0)};
    for (int32_t i = 0; i < 3; ++i) {
        afDepths[i] = m_pxDevice->ProjectPoint(avPoints[i]).z;
    }
    for (int32_t i = 0; i < 3; ++i) {
        const float fZ = afDepths[i];
        // The expectation is worked out from the depth the device reports, so it follows the
        // camera's near and far planes. Both ends of the band are exclusive.
        const bool bInBand = fZ > 0.5f && fZ < 0.55f;
        // Wipes the previous text, whose pixels would otherwise count for this point.
        m_pxDevice->Clear(true, true, 0xFF000000u, 1.0f, true, 0);
        m_xHelper.DrawText3D("XXXX", avPoints[i], 0xFFFFFFFFu, true);
        EXPECT_EQ(Lit(0, 0, 64, 64) > 0, bInBand) << "depth " << fZ;
    }
}

TEST_F(DebugHelperWinTest, Text2DGivesTextColouredPixelsInItsBox)
{
    ASSERT_NE(m_pxDevice, nullptr);
    m_xHelper.DrawText2D("WWWW", 4, 4, 0xFF00FF00u);
    m_pxDevice->EndScene();
    EXPECT_GT(Lit(4, 4, 40, 20, 0x00FF00), 5);
    EXPECT_EQ(Lit(4, 4, 40, 20, 0xFF00FF), 0);
    EXPECT_EQ(Lit(0, 30, 64, 64), 0);
}

TEST_F(DebugHelperWinTest, PersistentTextHandles)
{
    ASSERT_NE(m_pxDevice, nullptr);
    const uint32_t iFirst = m_xHelper.AddText("Label", Vec3(0, 0, 0), nullptr);
    ASSERT_NE(iFirst, 0u);
    EXPECT_EQ(m_xHelper.GetTextCount(), 1);
    EXPECT_EQ(m_xHelper.GetTextCapacity(), 16);
    m_xHelper.RemoveText(iFirst);
    EXPECT_EQ(m_xHelper.GetTextCount(), 0);
    // Removing through a handle that is already gone must change nothing.
    m_xHelper.RemoveText(iFirst);
    EXPECT_EQ(m_xHelper.GetTextCount(), 0);
    const uint32_t iSecond = m_xHelper.AddText("Label", Vec3(0, 0, 0), nullptr);
    EXPECT_NE(iSecond, iFirst);
    // The low 16 bits are equal because the freed slot is used again, while the rest of the handle
    // differs. That difference is what keeps the old handle from finding the new text.
    EXPECT_EQ(iSecond & 0xFFFF, iFirst & 0xFFFF);
    EXPECT_EQ(m_xHelper.FindText(iFirst), nullptr);
    ASSERT_NE(m_xHelper.FindText(iSecond), nullptr);
    const Vec3 vDir(1, 0, 0);
    m_xHelper.UpdateText(iSecond, Vec3(1, 2, 3), &vDir);
    // Passing a direction fixes the label's orientation, so it stops turning to the camera.
    EXPECT_FALSE(m_xHelper.FindText(iSecond)->m_bFacesCamera);
    EXPECT_EQ(m_xHelper.FindText(iSecond)->m_vPosition.z, 3.0f);
    m_xHelper.AddText("Other", Vec3(0, 1, 0), nullptr);
    EXPECT_EQ(m_xHelper.GetTextCount(), 2);
    // A device reset drops all persistent texts, and the module itself starts again. Code that
    // holds handles has to add its texts anew afterwards.
    m_xRig.m_xRig.Mgr().ResetDevice();
    EXPECT_EQ(m_xHelper.GetTextCount(), 0);
    EXPECT_EQ(m_xHelper.FindText(iSecond), nullptr);
    EXPECT_EQ(m_xHelper.GetState(), CModule::kiStarted);
}

TEST_F(DebugHelperWinTest, DrawTextureShowsEachHalfsColour)
{
    ASSERT_NE(m_pxDevice, nullptr);
    YRefPtr<CDXGTexture> xTexture(m_pxDevice->CreateTexture(16, 16, 1, D3DFMT_A8R8G8B8, true));
    ASSERT_NE(xTexture.Get(), nullptr);
    int32_t iPitch = 0;
    void* pBits = nullptr;
    ASSERT_TRUE(xTexture->LockRect(iPitch, pBits, true));
    for (int32_t y = 0; y < 16; ++y) {
        // Rows are stepped by the pitch in bytes, which may be more than the 16 * 4 bytes of
        // pixels.
        auto* piRow = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pBits) + y * iPitch);
        for (int32_t x = 0; x < 16; ++x) {
            piRow[x] = x < 8 ? 0xFFFF0000u : 0xFF00FF00u;
        }
    }
    xTexture->UnlockRect();
    // Left, top, right and bottom in pixels. The two colours meet at x = 32, and the windows below
    // stop at 28 and start again at 36.
    const float afRect[4] = {8.0f, 8.0f, 56.0f, 40.0f};
    m_xHelper.DrawTexture(xTexture.Get(), afRect, 0.0f, 0.0f, 1.0f, 1.0f);
    m_pxDevice->EndScene();
    // Interior windows of each half, clear of the filtered seam.
    EXPECT_EQ(Lit(10, 10, 28, 38, 0xFF0000), 18 * 28);
    EXPECT_EQ(Lit(10, 10, 28, 38, 0x00FFFF), 0);
    EXPECT_EQ(Lit(36, 10, 54, 38, 0x00FF00), 18 * 28);
    EXPECT_EQ(Lit(36, 10, 54, 38, 0xFF00FF), 0);
    // Nothing outside the rectangle.
    EXPECT_EQ(Lit(0, 0, 64, 7), 0);
    EXPECT_EQ(Lit(0, 41, 64, 64), 0);
}

TEST_F(DebugHelperWinTest, PersistentLabelReadsUprightFromItsPositionUntilRemoved)
{
    ASSERT_NE(m_pxDevice, nullptr);
    // Labels keep about 1/55 of the distance per line: a narrow view makes
    // them tall enough to find.
    CCameraParams xCamera = m_pxDevice->GetCamera();
    // At a distance of 10 this view is about 1 unit high. A line of 10 / 55 = 0.18 units then
    // takes about 12 of the 64 rows, which fits the 14 rows searched below.
    xCamera.m_fFov = 0.1f;
    m_pxDevice->ApplyCamera(xCamera);
    const uint32_t iLabel = m_xHelper.AddText("TTTT", Vec3(0, 0, 0), nullptr);
    ASSERT_NE(iLabel, 0u);
    Present();
    const Vec3 vAt = m_pxDevice->ProjectPoint(Vec3(0, 0, 0));
    const int32_t iX = static_cast<int32_t>(vAt.x), iY = static_cast<int32_t>(vAt.y);
    // The text starts at its position and runs right and down.
    EXPECT_GT(Lit(iX, iY, iX + 40, iY + 14), 40) << iX << "," << iY;
    // One row is left free for filtering at the edge, and the next check does the same for a
    // column.
    EXPECT_EQ(Lit(0, 0, 64, iY - 1), 0);
    EXPECT_EQ(Lit(0, 0, iX - 1, 64), 0);
    // Upright: the T's bars make the fullest rows, in the upper half.
    int32_t iFullest = -1, iMost = 0, iFirst = -1, iLast = -1;
    for (int32_t y = iY; y < iY + 14; ++y) {
        const int32_t iRow = Lit(iX, y, iX + 40, y + 1);
        if (iRow > 0) {
            iFirst = iFirst < 0 ? y : iFirst;
            iLast = y;
        }
        // A strict comparison keeps the topmost of equally full rows.
        if (iRow > iMost) {
            iMost = iRow;
            iFullest = y;
        }
    }
    ASSERT_GE(iFirst, 0);
    // Text drawn upside down would have its fullest row in the lower half of the lit rows.
    EXPECT_LT(iFullest, (iFirst + iLast) / 2) << iFirst << ".." << iLast;
    // The label's old pixels must go, or the count after its removal would still find them.
    m_pxDevice->Clear(true, true, 0xFF000000u, 1.0f, true, 0);
    m_xHelper.RemoveText(iLabel);
    Present();
    EXPECT_EQ(Lit(0, 0, 64, 64), 0);
}

TEST_F(DebugHelperWinTest, LabelWithoutLinesOrHeightIsSkipped)
{
    ASSERT_NE(m_pxDevice, nullptr);
    CCameraParams xCamera = m_pxDevice->GetCamera();
    xCamera.m_fFov = 0.1f;
    m_pxDevice->ApplyCamera(xCamera);
    const uint32_t iLabel = m_xHelper.AddText("TTTT", Vec3(0, 0, 0), nullptr);
    ASSERT_NE(m_xHelper.FindText(iLabel), nullptr);
    // This is the label's own text texture, so changes made here reach the next present pass.
    CTextTexture* pxText = m_xRig.m_xTextures.GetTextTexture(m_xHelper.FindText(iLabel)->m_iTexture);
    ASSERT_NE(pxText, nullptr);
    // Both values are kept so that the label can be repaired later.
    const int32_t iLines = pxText->m_iLines;
    const float fBottom = pxText->m_fBottom;
    // Both would divide by zero when the label's size is worked out.
    pxText->m_iLines = 0;
    Present();
    EXPECT_EQ(Lit(0, 0, 64, 64), 0);
    // The line count is put back first, so that only the zero height can cause the second skip.
    pxText->m_iLines = iLines;
    pxText->m_fBottom = pxText->m_fTop;
    Present();
    EXPECT_EQ(Lit(0, 0, 64, 64), 0);
    pxText->m_fBottom = fBottom;
    Present();
    // Drawing again after the repair shows that the label was skipped and not dropped.
    EXPECT_GT(Lit(0, 0, 64, 64), 40);
}

}  // namespace
