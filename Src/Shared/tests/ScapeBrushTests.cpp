#include "ModelTestSupport.h"
#include "zemScapeBrush.h"

#include <gtest/gtest.h>

using namespace ZEM;

namespace {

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
    EXPECT_EQ(xBrush.GetMinimum(), 10000000.0f);
    EXPECT_EQ(xBrush.GetMaximum(), -10000000.0f);
    CScapeHeightBrush xSome = ScapeBrushOf(2, 2, -3.0f);
    EXPECT_EQ(xSome.GetMinimum(), -3.0f);
    EXPECT_EQ(xSome.GetMaximum(), 0.0f);
}

TEST(ScapeBrush, MaterialCellSizeFollowsTheClampedResolution)
{
    struct CCase
    {
        int32_t m_iResolution;
        float m_fCellSize;
    };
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
    EXPECT_FALSE(xBrush.Resize(INT32_MAX, INT32_MAX));
    EXPECT_EQ(xBrush.GetWidth(), 2);
    EXPECT_EQ(xBrush.Get(1, 1), 4.0f);
    EXPECT_TRUE(xBrush.Resize(4096, 1));

    CScapeMaterialBrush xMaterial(0, 70000, 70000);
    EXPECT_EQ(xMaterial.GetGrid().GetByteCount(), 0);
    EXPECT_EQ(modeltest::CLogCapture::Lines().size(), 4u);
}
