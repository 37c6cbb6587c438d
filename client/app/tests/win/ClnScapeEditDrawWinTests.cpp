// The editor terrain manager's drawing in the program: the highlighted
// blocks become one box of the stencil-shape renderer in the highlight's
// colour; brush colours are packed from 0..1 channels and a 0..255 alpha;
// without the debris renderer brushes are skipped with one line.
#include "clnObjects/clnScapeQuery.h"
#include "editor/win/clnScapeEditDrawWin.h"
#include "testing/tlLogCapture.h"
#include "veskCore/veskBox.h"
#include "veskGfx/effects/veskStencilShapes.h"
#include "veskGfx/effects/win/veskStencilShapeRenderer.h"
#include "veskGfx/veskTerrain.h"
#include "zemScapeBrush.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// Both tests hand the drawing object null as its first argument and a stencil renderer of their
// own, then judge it by the renderer's queue and the captured log. A highlight is followed from
// AddHighlightShape into a queue group, where the colour sits on the group and the box on the
// shape. The colour packing is checked as plain arithmetic, before two brush draws that must leave
// the queue empty.
TEST(ScapeEditDrawWin, TheHighlightIsOneStencilBoxInItsColour)
{
    Vesk::CTerrain xTerrain;
    cln::CScapeQuery xQuery(xTerrain);
    Vesk::CStencilShapeRenderer xShapes;
    cln::CScapeEditDrawWin xDraw(nullptr, xShapes, xQuery);
    xDraw.AddHighlightShape(Vesk::CAABox(Vec3(64.0f, 96.0f, 0.0f), Vec3(64.0f, 32.0f, 300.0f)), 0x80FF0000u);
    const Vesk::CStencilShapeQueue& krQueue = xShapes.GetQueue();
    ASSERT_EQ(krQueue.Groups().size(), 1u);
    EXPECT_EQ(krQueue.Groups()[0].m_iColor, 0x80FF0000u);
    ASSERT_EQ(krQueue.Groups()[0].m_vxShapes.size(), 1u);
    const Vesk::SStencilShape& krShape = krQueue.Groups()[0].m_vxShapes[0];
    EXPECT_EQ(krShape.m_iKind, Vesk::SStencilShape::kiBox);
    // The shape keeps the two vectors given to CAABox in the same order, x, y, z each, and the
    // whole numbers used here compare exactly as floats.
    const float afBox[6] = {64.0f, 96.0f, 0.0f, 64.0f, 32.0f, 300.0f};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(krShape.m_afBox[i], afBox[i]) << i;
    }
}

TEST(ScapeEditDrawWin, BrushColoursAreClampedAndBrushesWithoutDebrisAreSkipped)
{
    // Alpha is the top byte, then red, green and blue: 200 is C8, 1.0 gives FF, and 0.5 gives
    // 127.5, which rounds up to 80.
    EXPECT_EQ(cln::CScapeEditDrawWin::BrushColour(Vec3(1.0f, 0.5f, 0.0f), 200), 0xC8FF8000u);
    // Red 2.0 and alpha 300 stop at FF, -1.0 at 00, and a NaN channel also counts as 00.
    EXPECT_EQ(cln::CScapeEditDrawWin::BrushColour(Vec3(2.0f, -1.0f, NAN), 300), 0xFFFF0000u);
    EXPECT_EQ(cln::CScapeEditDrawWin::BrushColour(Vec3(0.0f, 0.0f, 1.0f), -5), 0x000000FFu);

    tltest::CLogCapture xLog;
    Vesk::CTerrain xTerrain;
    cln::CScapeQuery xQuery(xTerrain);
    Vesk::CStencilShapeRenderer xShapes;
    cln::CScapeEditDrawWin xDraw(nullptr, xShapes, xQuery);
    ZEM::CScapeHeightBrush xHeight;
    ASSERT_TRUE(xHeight.Resize(4, 4));
    const ZEM::CScapeMaterialBrush xMaterial(3, 4, 4);
    xDraw.DrawHeightBrush(xHeight, Vec3(1.0f, 1.0f, 1.0f), 255);
    xDraw.DrawMaterialBrush(xMaterial, Vec3(1.0f, 1.0f, 1.0f), 255);
    const std::vector<std::string> vsLines = tltest::CLogCapture::Texts("Zem.Client.Leveleditor");
    // Two draws of different brush kinds share one line, so it is not repeated for each brush.
    EXPECT_EQ(std::count(vsLines.begin(), vsLines.end(), "absent: the debris renderer for brush previews"), 1);
    EXPECT_TRUE(xShapes.GetQueue().IsEmpty());
}
