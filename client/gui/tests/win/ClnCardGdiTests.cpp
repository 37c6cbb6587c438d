/*
 * Checks that a composed card bitmap reaches a real window through the GDI device with its colours
 * kept. Two generated pictures go into a card folder, the card manager blends them from a
 * description string, and the result is drawn between BeginPaint and EndPaint. The window's pixels
 * are then copied back and compared with the bitmap's own 4-bit colours widened to 8 bits. The
 * copy has to be made before EndPaint, while the paint DC is still valid.
 */
#include "ClnCardTestSupport.h"
#include "testing/win/tlTestWindow.h"
#include "wefa/win/wefaGdiDevice.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <vector>

namespace {

// The window's pixels (0x00RRGGBB), copied out of its DC with BitBlt.
std::vector<uint32_t> CardGdiReadBack(HDC p_hDC, int32_t p_iWidth, int32_t p_iHeight)
{
    BITMAPINFO xInfo = {};
    xInfo.bmiHeader.biSize = sizeof(xInfo.bmiHeader);
    xInfo.bmiHeader.biWidth = p_iWidth;
    // A negative height makes the rows run from the top down, so pixel (x, y) is at y * width + x,
    // as in the card's bitmap.
    xInfo.bmiHeader.biHeight = -p_iHeight;
    xInfo.bmiHeader.biPlanes = 1;
    xInfo.bmiHeader.biBitCount = 32;
    void* pBits = nullptr;
    HDC hMemory = CreateCompatibleDC(p_hDC);
    HBITMAP hDib = CreateDIBSection(hMemory, &xInfo, DIB_RGB_COLORS, &pBits, nullptr, 0);
    HGDIOBJ hOld = SelectObject(hMemory, hDib);
    BitBlt(hMemory, 0, 0, p_iWidth, p_iHeight, p_hDC, 0, 0, SRCCOPY);
    // GDI may batch its calls; the bits must not be read before the copy is really done.
    GdiFlush();
    const uint32_t* pkBits = static_cast<const uint32_t*>(pBits);
    std::vector<uint32_t> vPixels(pkBits, pkBits + p_iWidth * p_iHeight);
    // The pixels are already copied into the vector, because deleting the bitmap frees its bits.
    // It has to be deselected before it can be deleted.
    SelectObject(hMemory, hOld);
    DeleteObject(hDib);
    DeleteDC(hMemory);
    return vPixels;
}

}  // namespace

TEST(CardGdi, ComposedCardPaintsItsWidenedColours)
{
    cardtest::CCardFolder xFolder;
    ASSERT_TRUE(xFolder.DefineImage(
        "card", 2,
        cardtest::MakeImage(64, 48,
                            [](int32_t x, int32_t y) {
                                // 63 * 4 = 252 and 47 * 5 = 235, so neither gradient runs over its
                                // byte.
                                return 0xFF000000u | static_cast<uint32_t>((x * 4) << 16 | (y * 5) << 8 | 0x90);
                            }),
        YPnt(), "card.tga"));
    ASSERT_TRUE(xFolder.DefineImage(
        "hp", 2, cardtest::MakeImage(60, 6, [](int32_t x, int32_t) { return x % 2 == 0 ? 0xFFFF0000u : 0xC0202020u; }),
        YPnt(2, 40), "hp.tga"));
    const cln::CCardBitmap xCard = xFolder.Mgr().GetBlendBitmap(YStr("2, layer card, hslicehp hp 50"));
    const Weve::CBitmapPtr xBitmap = xCard.GetBitmap();
    ASSERT_TRUE(xBitmap.IsNotNull());
    ASSERT_EQ(xBitmap->GetWidth(), 64);
    ASSERT_EQ(xBitmap->GetHeight(), 48);

    tltest::CTestWindow xWindow(64, 48);
    ShowWindow(xWindow.Get(), SW_SHOWNOACTIVATE);
    UpdateWindow(xWindow.Get());
    Weve::CGdiDevice xDevice(xWindow.Get());
    // Painting is clipped to the invalid area, and UpdateWindow may have left none.
    InvalidateRect(xWindow.Get(), nullptr, FALSE);
    ASSERT_TRUE(xDevice.BeginPaint());
    xDevice.DrawBitmap(YPnt(0, 0), *xBitmap, false);
    const std::vector<uint32_t> vPixels = CardGdiReadBack(xDevice.GetDC(), 64, 48);
    xDevice.EndPaint(true);
    Weve::CDevAbstraction::UnregisterDevice(&xDevice);

    int32_t iWrong = 0;
    for (int32_t i = 0; i < 64 * 48; ++i) {
        const uint32_t iWant = Weve::WidenPixel4444(xBitmap->GetPixels()[i]).GetARGB();
        for (int32_t iShift : {0, 8, 16}) {
            // Compares blue, green and red, leaves out the top byte, and counts a pixel once
            // however many channels differ.
            if (std::abs(static_cast<int32_t>((vPixels[i] >> iShift) & 0xFF) -
                         static_cast<int32_t>((iWant >> iShift) & 0xFF)) > 1) {
                ++iWrong;
                break;
            }
        }
    }
    EXPECT_EQ(iWrong, 0);
    // The marker column of the bar at 50 percent shows yellow.
    const uint32_t iMarker = Weve::WidenPixel4444(xBitmap->GetPixels()[42 * 64 + 2]).GetARGB();
    EXPECT_GE((iMarker >> 16) & 0xFF, 0xEEu);
    EXPECT_GE((iMarker >> 8) & 0xFF, 0xEEu);
}
