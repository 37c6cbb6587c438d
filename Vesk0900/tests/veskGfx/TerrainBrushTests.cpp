// The editor's terrain brush: weights, turns and its two text forms.
#include "veskGfx/veskTerrainBrush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using Vesk::CTerrainBrush;

namespace {

// Values j + 10 i, and bytes likewise, so every cell is told apart.
CTerrainBrush NumberedBrush(int32_t p_iW, int32_t p_iH)
{
    CTerrainBrush xBrush(p_iW, p_iH);
    for (int32_t i = 0; i < p_iH; ++i) {
        for (int32_t j = 0; j < p_iW; ++j) {
            xBrush.SetValue(j, i, static_cast<float>(j + 10 * i));
            xBrush.SetByte(j, i, static_cast<uint8_t>(j + 10 * i));
        }
    }
    return xBrush;
}

}  // namespace

TEST(TerrainBrush, RoundWeightsAndCurves)
{
    CTerrainBrush xBrush(5, 5);
    EXPECT_EQ(1, xBrush.GetShape());
    // The centre: dx = dy = 0 has a defined angle.
    EXPECT_EQ(1.0f, xBrush.GetWeight(2, 2));
    EXPECT_EQ(1.0f, xBrush.GetWeight(0, 2));
    for (const auto& krCorner : {std::pair{0, 0}, {4, 0}, {0, 4}, {4, 4}}) {
        EXPECT_EQ(0.0f, xBrush.GetWeight(krCorner.first, krCorner.second));
    }
    // A soft edge of 2 cells: 1 at the centre, falling towards the rim.
    xBrush.SetFalloff(2);
    EXPECT_EQ(1.0f, xBrush.GetWeight(2, 2));
    EXPECT_GT(xBrush.GetWeight(1, 2), 0.0f);
    EXPECT_LT(xBrush.GetWeight(1, 2), 1.0f);
    EXPECT_EQ(0.0f, xBrush.GetWeight(0, 0));
    // A 1-wide brush with a soft edge has no room for one: no division by 0.
    CTerrainBrush xThin(1, 3);
    xThin.SetFalloff(3);
    EXPECT_EQ(1.0f, xThin.GetWeight(0, 1));
    EXPECT_FALSE(std::isnan(xThin.GetWeight(0, 0)));

    // Curve 2, strength 2, on a square brush of falloff 2: a cell one in
    // from the rim has shape factor 0.5, so 0.5^4 x 2.
    CTerrainBrush xSquare(5, 5);
    xSquare.SetShape(0);
    xSquare.SetFalloff(2);
    xSquare.SetCurve(2);
    xSquare.SetStrength(2.0f);
    xSquare.BuildWeights();
    EXPECT_FLOAT_EQ(0.125f, xSquare.GetValue(1, 2));
    // clang-format off
    const float afSquare[5][5] = {
        {0, 0,    0,    0,    0},
        {0, 0.5f, 0.5f, 0.5f, 0},
        {0, 0.5f, 1,    0.5f, 0},
        {0, 0.5f, 0.5f, 0.5f, 0},
        {0, 0,    0,    0,    0},
    };
    // clang-format on
    for (int32_t i = 0; i < 5; ++i) {
        for (int32_t j = 0; j < 5; ++j) {
            EXPECT_FLOAT_EQ(afSquare[i][j], xSquare.GetWeight(j, i)) << j << "," << i;
        }
    }
    // Curve 0 and 1 at the same cell; an unknown curve leaves the values.
    const std::pair<int32_t, float> axCurves[] = {{0, 2.0f * 0.75f}, {1, 2.0f * 0.5f}, {7, 0.125f}};
    for (const auto& krCase : axCurves) {
        xSquare.SetCurve(krCase.first);
        xSquare.BuildWeights();
        EXPECT_FLOAT_EQ(krCase.second, xSquare.GetValue(1, 2)) << krCase.first;
        xSquare.SetCurve(2);
        xSquare.BuildWeights();
    }
    xSquare.SetShape(5);
    EXPECT_EQ(0.0f, xSquare.GetWeight(2, 2));
}

TEST(TerrainBrush, RotateAndMirror)
{
    const CTerrainBrush xStart = NumberedBrush(3, 2);
    CTerrainBrush xBrush = xStart;
    xBrush.Rotate(1);
    ASSERT_EQ(2, xBrush.GetWidth());
    ASSERT_EQ(3, xBrush.GetHeight());
    for (int32_t i = 0; i < 2; ++i) {
        for (int32_t j = 0; j < 3; ++j) {
            EXPECT_EQ(xStart.GetValue(j, i), xBrush.GetValue(2 - 1 - i, j));
            EXPECT_EQ(xStart.GetByte(j, i), xBrush.GetByte(2 - 1 - i, j));
        }
    }
    for (int32_t iTurns : {3, -1}) {
        CTerrainBrush xBack = xBrush;
        xBack.Rotate(iTurns);
        EXPECT_EQ(xStart.GetValues(), xBack.GetValues()) << iTurns;
        EXPECT_EQ(xStart.GetBytes(), xBack.GetBytes()) << iTurns;
    }
    xBrush.Rotate(1);
    EXPECT_EQ(xStart.GetValue(0, 0), xBrush.GetValue(2, 1));
    xBrush.Rotate(6);
    EXPECT_EQ(xStart.GetValues(), xBrush.GetValues());
    EXPECT_EQ(3, xBrush.GetWidth());

    CTerrainBrush xMirror = xStart;
    xMirror.Mirror(false);
    EXPECT_EQ(xStart.GetValue(0, 1), xMirror.GetValue(2, 1));
    EXPECT_EQ(xStart.GetByte(1, 0), xMirror.GetByte(1, 0));
    xMirror.Mirror(true);
    EXPECT_EQ(xStart.GetValue(0, 0), xMirror.GetValue(2, 1));
    EXPECT_EQ(xStart.GetByte(2, 1), xMirror.GetByte(0, 0));
}

TEST(TerrainBrush, HeightAndMaterialTextsRoundTrip)
{
    CTerrainBrush xBrush(2, 1);
    xBrush.SetFactor(0.75f);
    xBrush.SetShape(0);
    xBrush.SetCurve(2);
    xBrush.SetFalloff(3);
    xBrush.SetStrength(1.5f);
    xBrush.SetValue(0, 0, 12.25f);
    xBrush.SetValue(1, 0, 3.5f);
    const std::string sText = xBrush.ExportHeightText().c_str();
    EXPECT_EQ("SHB;2;1;0.750000;\n0;2;3;1.500000;\n12.25; 3.50;\n", sText);

    CTerrainBrush xRead(4, 4);
    ASSERT_TRUE(xRead.ImportHeightText(sText.c_str()));
    EXPECT_EQ(2, xRead.GetWidth());
    EXPECT_EQ(1, xRead.GetHeight());
    EXPECT_FLOAT_EQ(0.75f, xRead.GetFactor());
    EXPECT_EQ(0, xRead.GetShape());
    EXPECT_EQ(2, xRead.GetCurve());
    EXPECT_EQ(3, xRead.GetFalloff());
    EXPECT_FLOAT_EQ(1.5f, xRead.GetStrength());
    EXPECT_EQ(xBrush.GetValues(), xRead.GetValues());

    xBrush.SetByte(0, 0, 7);
    xBrush.SetByte(1, 0, 200);
    const std::string sMaterial = xBrush.ExportMaterialText().c_str();
    EXPECT_EQ("SMB;2;1;0.750000;\n7;200;\n", sMaterial);
    CTerrainBrush xMaterial;
    ASSERT_TRUE(xMaterial.ImportMaterialText(sMaterial.c_str()));
    EXPECT_EQ(xBrush.GetBytes(), xMaterial.GetBytes());
    EXPECT_FLOAT_EQ(0.75f, xMaterial.GetFactor());
}

TEST(TerrainBrush, DamagedTextsLeaveTheBrush)
{
    // clang-format off
    const char* apkRefused[] = {
        "SHB;2;1;0.5;\n0;2;3;1.5;\n12.25;",             // one value missing
        "SHB;2;1;0.5;\n0;2;3;1.5;\n12.25; 3.50;9;",     // one too many
        "SHB;5000;1;0.5;0;0;0;0;",                      // width beyond 4,096
        "SHB;0;1;0.5;0;0;0;0;",                         // no cells
        "SHB;4096;4096;",                               // a huge count, two numbers given
        "SHB;99999999999999999999;2;",                  // a number past every integer
        "SHB",
        "",
        "SMB;2;1;0.5;\n7;200;\n",                       // the other form's tag
    };
    // clang-format on
    for (const char* pkText : apkRefused) {
        CTerrainBrush xBrush = NumberedBrush(3, 2);
        xBrush.SetStrength(4.0f);
        EXPECT_FALSE(xBrush.ImportHeightText(pkText)) << pkText;
        EXPECT_EQ(NumberedBrush(3, 2).GetValues(), xBrush.GetValues()) << pkText;
        EXPECT_EQ(4.0f, xBrush.GetStrength());
    }
    CTerrainBrush xBrush = NumberedBrush(3, 2);
    EXPECT_FALSE(xBrush.ImportHeightText(nullptr));
    EXPECT_FALSE(xBrush.ImportMaterialText("SMB;2;1;0.5;7;"));
    EXPECT_FALSE(xBrush.ImportMaterialText("SMB;2;1;0.5;7;8;9;"));
    EXPECT_EQ(NumberedBrush(3, 2).GetBytes(), xBrush.GetBytes());
    // Signs are not read, blanks are skipped, a byte keeps its low 8 bits.
    ASSERT_TRUE(xBrush.ImportMaterialText("SMB; 2 ;1;x;-7;30 0;"));
    EXPECT_EQ(0, xBrush.GetByte(0, 0));
    EXPECT_EQ(300 & 0xFF, xBrush.GetByte(1, 0));
    EXPECT_EQ(0.0f, xBrush.GetFactor());
}
