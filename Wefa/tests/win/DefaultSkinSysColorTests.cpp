/*
 * Creates the default skin on a tiny in-memory 16-bit bitmap and checks that a selection of its
 * colours equals what Windows reports through GetSysColor.
 */
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaVisualization.h"

#include <gtest/gtest.h>

#include <vector>
#include <windows.h>

using namespace Weve;

TEST(DefaultSkinWin, ColoursAreTheSystemColours)
{
    std::vector<uint16_t> aiPixels(4, 0);
    CBitmapDevice xDevice(aiPixels.data(), 2, 2, 2);
    CDefaultVisualization xSkin(&xDevice);
    const struct
    {
        int32_t m_iColor;
        int32_t m_iSys;
    } axCases[] = {{COL_Background, COLOR_MENU},      {COL_Line, COLOR_WINDOWFRAME},
                   {COL_TextLink, COLOR_HOTLIGHT},    {COL_TitleBarRight, COLOR_GRADIENTACTIVECAPTION},
                   {COL_FrameDark, COLOR_3DDKSHADOW}, {COL_BackgroundToolTip, COLOR_INFOBK}};
    for (const auto& xCase : axCases) {
        const COLORREF iRef = GetSysColor(xCase.m_iSys);
        // A COLORREF keeps red in the lowest byte, so the channels are reordered and full alpha is
        // added: 0x00332211 becomes 0xFF112233.
        EXPECT_EQ(xSkin.GetColor(xCase.m_iColor).GetARGB(),
                  0xFF000000u | GetRValue(iRef) << 16 | GetGValue(iRef) << 8 | GetBValue(iRef))
            << xCase.m_iColor;
    }
}
