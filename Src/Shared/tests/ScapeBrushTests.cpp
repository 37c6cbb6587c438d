/*
 * Exercises the height brush, a grid of floats with shape fields and weights, and the material
 * brush, a grid of bytes with a cell size. Most cases start from ScapeBrushOf, whose cells count
 * upwards, so that a moved or changed cell can be told by its value. Filling, mirroring and
 * turning are run on both brushes against one table of expected results. The weights are separate
 * state: they stay empty or stale until BuildWeights or a successful FromString makes them.
 */
#include "ModelTestSupport.h"
#include "zemScapeBrush.h"

#include <gtest/gtest.h>

using namespace ZEM;

namespace {

// Cell (x, y) holds p_fFirst + x + y * p_iWidth, so a 3 x 2 brush from 1 holds 1 to 6. The checks
// are EXPECT because ASSERT cannot be used in a function that returns a value.
CScapeHeightBrush ScapeBrushOf(int32_t p_iWidth, int32_t p_iHeight, float p_fFirst)
{
    CScapeHeightBrush xBrush;
    EXPECT_TRUE(xBrush.Resize(p_iWidth, p_iHeight));
    for (int32_t iY = 0; iY < p_iHeight; ++iY) {
        for (int32_t iX = 0; iX < p_iWidth; ++iX) {
            xBrush.Set(iX, iY, p_fFirst + static_cast<float>(iX + iY * p_iWidth));
        }
    }
    return xBrush;
}

}  // namespace

TEST(ScapeBrush, ScaleDataMovesEveryCellRelativeToTheBase)
{
    CScapeHeightBrush xFlat = ScapeBrushOf(3, 2, 1.0f);
    xFlat.ScaleData(0.0f, 5.0f);
    EXPECT_EQ(xFlat.GetMinimum(), 5.0f);
    EXPECT_EQ(xFlat.GetMaximum(), 5.0f);

    CScapeHeightBrush xDoubled = ScapeBrushOf(3, 2, 1.0f);
    xDoubled.ScaleData(2.0f, 0.0f);
    EXPECT_EQ(xDoubled.Get(0, 0), 2.0f);
    // The last cell held 1 + 2 + 1 * 3 = 6 and is doubled. In the first case a scale of 0 wipes
    // out the old values and leaves the 5.
    EXPECT_EQ(xDoubled.Get(2, 1), 12.0f);
}

TEST(ScapeBrush, FillRectIsHalfOpenAndClippedToTheGrid)
{
    struct CCase
    {
        const char* m_pkName;
        int32_t m_viRect[4];
        int32_t m_iFilled;
    };
    // The rectangle is left, top, right, bottom, with right and bottom excluded: {1, 1, 3, 3}
    // covers columns 1 and 2 of rows 1 and 2, which makes 4 cells.
    const CCase kvxCases[] = {
        {"empty column range", {2, 2, 2, 5}, 0},
        {"inside", {1, 1, 3, 3}, 4},
        {"reaching out on every side", {-100, -100, 100, 100}, 16},
        {"wholly outside", {10, 10, 20, 20}, 0},
        {"inverted", {3, 3, 1, 1}, 0},
    };
    for (const CCase& krCase : kvxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        CScapeHeightBrush xBrush = ScapeBrushOf(4, 4, 0.0f);
        // The helper's cells run from 0 to 15 and include a 7, which would be counted as filled,
        // so the grid is set to 0 first.
        xBrush.ScaleData(0.0f, 0.0f);
        xBrush.FillRect(krCase.m_viRect[0], krCase.m_viRect[1], krCase.m_viRect[2], krCase.m_viRect[3], 7.0f);
        int32_t iFilled = 0;
        for (int32_t iY = 0; iY < 4; ++iY) {
            for (int32_t iX = 0; iX < 4; ++iX) {
                iFilled += xBrush.Get(iX, iY) == 7.0f ? 1 : 0;
            }
        }
        EXPECT_EQ(iFilled, krCase.m_iFilled);

        CScapeMaterialBrush xMaterial(0, 4, 4);
        xMaterial.FillRect(krCase.m_viRect[0], krCase.m_viRect[1], krCase.m_viRect[2], krCase.m_viRect[3], 9);
        int32_t iMaterial = 0;
        for (int32_t i = 0; i < xMaterial.GetGrid().GetByteCount(); ++i) {
            iMaterial += xMaterial.GetGrid().GetData()[i] == 9 ? 1 : 0;
        }
        EXPECT_EQ(iMaterial, krCase.m_iFilled);
    }
}

TEST(ScapeBrush, AnEmptyGridAnswersTheSearchStarts)
{
    CScapeHeightBrush xBrush;
    // With no cell to compare, the start values come back, and the minimum is then greater than
    // the maximum. Callers must expect this from an unsized brush.
    EXPECT_EQ(xBrush.GetMinimum(), 10000000.0f);
    EXPECT_EQ(xBrush.GetMaximum(), -10000000.0f);
    CScapeHeightBrush xSome = ScapeBrushOf(2, 2, -3.0f);
    EXPECT_EQ(xSome.GetMinimum(), -3.0f);
    // The four cells are -3, -2, -1 and 0.
    EXPECT_EQ(xSome.GetMaximum(), 0.0f);
}

TEST(ScapeBrush, MaterialCellSizeFollowsTheClampedResolution)
{
    struct CCase
    {
        int32_t m_iResolution;
        float m_fCellSize;
    };
    // The resolution is clamped to 0..3 and each step halves 32: 2 gives 8, while 7 counts as 3
    // and gives 4.
    const CCase kvxCases[] = {{-1, 32.0f}, {0, 32.0f}, {1, 16.0f}, {2, 8.0f}, {3, 4.0f}, {7, 4.0f}};
    for (const CCase& krCase : kvxCases) {
        SCOPED_TRACE(krCase.m_iResolution);
        CScapeMaterialBrush xBrush(krCase.m_iResolution, 3, 2);
        EXPECT_EQ(xBrush.GetCellSize(), krCase.m_fCellSize);
        EXPECT_EQ(xBrush.GetGrid().GetWidth(), 3);
        EXPECT_EQ(xBrush.GetGrid().GetHeight(), 2);
    }
}

TEST(ScapeBrush, SizesBeyondTheLimitAreRefused)
{
    CScapeHeightBrush xBrush = ScapeBrushOf(2, 2, 1.0f);
    modeltest::CLogCapture xLog;
    EXPECT_FALSE(xBrush.Resize(4097, 1));
    EXPECT_FALSE(xBrush.Resize(1, -1));
    // The product of these sides does not fit 32 bits, so the limit has to be applied to the sides
    // and not to a 32-bit cell count.
    EXPECT_FALSE(xBrush.Resize(INT32_MAX, INT32_MAX));
    EXPECT_EQ(xBrush.GetWidth(), 2);
    EXPECT_EQ(xBrush.Get(1, 1), 4.0f);
    EXPECT_TRUE(xBrush.Resize(4096, 1));

    // A constructor cannot return false, so a refused size shows as an empty grid and a log line.
    CScapeMaterialBrush xMaterial(0, 70000, 70000);
    EXPECT_EQ(xMaterial.GetGrid().GetByteCount(), 0);
    // Three refused Resize calls and the refused constructor log one line each; the accepted 4096
    // x 1 logs none.
    EXPECT_EQ(modeltest::CLogCapture::Lines().size(), 4u);
}

// The weight grid follows the shape fields only when rebuilt: cell edits
// reach the text form at once but leave the weights.
TEST(ScapeBrush, CellEditsReachTheTextButNotTheWeights)
{
    CScapeHeightBrush xBrush = ScapeBrushOf(2, 1, 1.0f);
    EXPECT_STREQ(xBrush.ToString().c_str(), "SHB;2;1;1.000000;\n0;0;0;0.000000;\n 1.00; 2.00;\n");
    EXPECT_EQ(xBrush.GetWeights().NumEntries(), 0);
    xBrush.m_iFalloffType = 1;
    xBrush.m_fHeightValue = 2.0f;
    xBrush.BuildWeights();
    ASSERT_EQ(xBrush.GetWeights().NumEntries(), 2);
    EXPECT_EQ(xBrush.GetWeights()[1], 2.0f);
    xBrush.SetAt(1, 9.5f);
    // In the second text line the second number is the falloff type and the fourth the height
    // value. The new 3 is written there at once, while the weights keep the 2 they were built
    // with.
    xBrush.m_fHeightValue = 3.0f;
    EXPECT_STREQ(xBrush.ToString().c_str(), "SHB;2;1;1.000000;\n0;1;0;3.000000;\n 1.00; 9.50;\n");
    EXPECT_EQ(xBrush.GetWeights()[1], 2.0f);
    xBrush.BuildWeights();
    EXPECT_EQ(xBrush.GetWeights()[0], 3.0f);
    EXPECT_EQ(xBrush.GetWeights()[1], 3.0f);
    EXPECT_EQ(xBrush.GetAt(1), 9.5f);
}

TEST(ScapeBrush, TextFormsRoundTripAndRefuseOtherText)
{
    // Cells are written with two decimals, so the values 0.5 to 5.5 come back exactly; finer ones
    // would be rounded.
    CScapeHeightBrush xBrush = ScapeBrushOf(3, 2, 0.5f);
    xBrush.m_iBrushType = 1;
    xBrush.m_fFalloffWidth = 2.0f;
    xBrush.m_fScale = 0.25f;
    CScapeHeightBrush xRead;
    ASSERT_TRUE(xRead.FromString(xBrush.ToString().c_str()));
    EXPECT_STREQ(xRead.ToString().c_str(), xBrush.ToString().c_str());
    EXPECT_EQ(xRead.m_iBrushType, 1);
    EXPECT_EQ(xRead.m_fFalloffWidth, 2.0f);
    // Reading builds the weights as well, 3 * 2 = 6 of them, without a call to BuildWeights.
    EXPECT_EQ(xRead.GetWeights().NumEntries(), 6);

    // Other tags, a wrong count and an empty brush's empty text leave it.
    for (const char* pkText : {"SMB;1;1;1;0;", "SHB;2;2;1;0;0;0;0;1;", "", "SHB;"}) {
        // The second text announces 2 x 2 cells but brings one after the four shape numbers. A
        // refusal must come before the brush is resized, or the width of 3 would be lost.
        EXPECT_FALSE(xRead.FromString(pkText)) << pkText;
        EXPECT_EQ(xRead.GetWidth(), 3) << pkText;
    }
    EXPECT_STREQ(CScapeHeightBrush().ToString().c_str(), "");

    CScapeMaterialBrush xMaterial(1, 2, 2);
    xMaterial.SetAt(3, 200);
    EXPECT_STREQ(xMaterial.ToString().c_str(), "SMB;2;2;16.000000;\n0;0;\n0;200;\n");
    CScapeMaterialBrush xMaterialRead;
    ASSERT_TRUE(xMaterialRead.FromString(xMaterial.ToString().c_str()));
    EXPECT_EQ(xMaterialRead.GetCellSize(), 16.0f);
    EXPECT_EQ(xMaterialRead.GetAt(3), 200);
    EXPECT_FALSE(xMaterialRead.FromString("SHB;1;1;1;0;0;0;0;0;"));
    EXPECT_STREQ(CScapeMaterialBrush().ToString().c_str(), "");
}

TEST(ScapeBrush, MirrorAndQuarterTurnsMoveTheCells)
{
    // For a mirror m_iArg is the flag that picks top-bottom; for a turn it is the number of
    // clockwise quarter turns, where -3 comes to the same as 1.
    struct CCase
    {
        const char* m_pkName;
        bool m_bMirror;
        int32_t m_iArg;
        int32_t m_iWidth;
        float m_vfCells[6];
    };
    // Cells of a 3 x 2 brush are 0..5 in rows.
    const CCase kvxCases[] = {
        {"mirror left-right", true, 0, 3, {2, 1, 0, 5, 4, 3}}, {"mirror top-bottom", true, 1, 3, {3, 4, 5, 0, 1, 2}},
        {"one turn", false, 1, 2, {3, 0, 4, 1, 5, 2}},         {"minus three turns", false, -3, 2, {3, 0, 4, 1, 5, 2}},
        {"two turns", false, 2, 3, {5, 4, 3, 2, 1, 0}},        {"four turns", false, 4, 3, {0, 1, 2, 3, 4, 5}},
    };
    for (const CCase& krCase : kvxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        CScapeHeightBrush xBrush = ScapeBrushOf(3, 2, 0.0f);
        // Built beforehand so that the count of 6 below shows the weights are still there after
        // the cells have moved.
        xBrush.BuildWeights();
        CScapeMaterialBrush xMaterial(3, 3, 2);
        for (int32_t i = 0; i < 6; ++i) {
            xMaterial.SetAt(i, static_cast<uint8_t>(i));
        }
        if (krCase.m_bMirror) {
            xBrush.Mirror(krCase.m_iArg != 0);
            xMaterial.Mirror(krCase.m_iArg != 0);
        } else {
            // One turn makes rows 0 1 2 / 3 4 5 into a grid 2 wide and 3 high: 3 0 / 4 1 / 5 2.
            // The left column, read upwards, becomes the top row.
            xBrush.Rotate90DegreesCW(krCase.m_iArg);
            xMaterial.Rotate90DegreesCW(krCase.m_iArg);
        }
        EXPECT_EQ(xBrush.GetWidth(), krCase.m_iWidth);
        EXPECT_EQ(xBrush.GetWidth() * xBrush.GetHeight(), 6);
        EXPECT_EQ(xMaterial.GetGrid().GetWidth(), krCase.m_iWidth);
        EXPECT_EQ(xBrush.GetWeights().NumEntries(), 6);
        for (int32_t i = 0; i < 6; ++i) {
            EXPECT_EQ(xBrush.GetAt(i), krCase.m_vfCells[i]) << i;
            EXPECT_EQ(xMaterial.GetAt(i), static_cast<uint8_t>(krCase.m_vfCells[i])) << i;
        }
    }
}
