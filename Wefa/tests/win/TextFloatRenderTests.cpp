// A formatted text painted with a real font into a bitmap: the coloured
// word's pixels lie inside its item rectangle and nowhere else.
#include "../WindowTestSupport.h"
#include "wefa/wefaBitmap.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaTextFloatBox.h"

using namespace Weve;
using namespace wefatest;

namespace {

class TextFloatRender : public CWindowTest
{};

// Reads a pixel of four bits per channel, with red in bits 8 to 11, green in 4 to 7 and blue in 0
// to 3; the top four bits are ignored. The limits let slightly blended edges pass: 0xFF00 is red,
// while white, 0xFFFF, fails on green and blue.
bool RenderIsRed(uint16_t p_iPixel)
{
    const int32_t iRed = (p_iPixel >> 8) & 0xF;
    const int32_t iGreen = (p_iPixel >> 4) & 0xF;
    const int32_t iBlue = p_iPixel & 0xF;
    return iRed >= 10 && iGreen <= 5 && iBlue <= 5;
}

}  // namespace

TEST_F(TextFloatRender, TheRedWordStaysInsideItsItem)
{
    constexpr int32_t kiW = 240;
    constexpr int32_t kiH = 60;
    CBitmap xBitmap(kiW, kiH, true);
    CBitmapDevice xDevice(xBitmap);
    CRecWindow* pxDesktop = Make<CRecWindow>("desk");
    Mgr().AddDevice(&xDevice, 0, 0, kiW, kiH, pxDesktop);
    CTextFloatBox* pxBox = Make<CTextFloatBox>();
    pxDesktop->AddChild(pxBox);
    pxBox->SetSize(kiW, kiH);
    pxBox->SetBackgroundColor(YColor(0xFFFFFFFFu));
    pxBox->SetBackgroundType(BT_Color);
    pxBox->DefineFont(0, "Tahoma", 16, false, false);
    pxBox->DefColor("red", YColor(0xFFFF0000u));
    // The font and the colour name are defined before the text that uses them. Only the word
    // between the two colour commands is red.
    pxBox->AppendFromNativeString("plain \\{co red}MWM\\{cp} after", false);

    CPaintContext xContext(&xDevice);
    const YPnt xAbs = pxBox->GetAbsPos();
    const YPnt xOffset = pxBox->GetClientOffset();
    xContext.SetClip(YRct(0, 0, kiW, kiH));
    // The same sum of position and client offset is used below to turn the item's place into
    // bitmap pixels.
    xContext.SetOrigin(xAbs.x + xOffset.x, xAbs.y + xOffset.y);
    xDevice.BeginPaint();
    pxBox->Paint(xContext);
    xDevice.EndPaint(true);

    const CTextFloatDocument& krDoc = pxBox->GetDocument();
    const CTextFloatItem* pxWord = nullptr;
    for (int32_t i = 0; i < krDoc.NumItems(); ++i) {
        // The search runs through all items and keeps the last match; it stays null if no item
        // holds exactly this word.
        pxWord = krDoc.GetItem(i).m_sText == "MWM" ? &krDoc.GetItem(i) : pxWord;
    }
    ASSERT_NE(pxWord, nullptr);
    ASSERT_GT(pxWord->m_fWidth, 0.0);
    // The rectangle gets a pixel of margin for the cut-off fractions and for smoothed edges. With
    // no offset, an item at 40.6 with width 50.3 gives left 39 and right 91, so pixels 39 to 90
    // count as inside.
    const int32_t iLeft = xAbs.x + xOffset.x + static_cast<int32_t>(pxWord->m_fX) - 1;
    const int32_t iTop = xAbs.y + xOffset.y + static_cast<int32_t>(pxWord->m_fY) - 1;
    const int32_t iRight = iLeft + static_cast<int32_t>(pxWord->m_fWidth) + 2;
    const int32_t iBottom = iTop + static_cast<int32_t>(pxWord->m_fAscent + pxWord->m_fDescent) + 2;
    int32_t iInside = 0;
    int32_t iOutside = 0;
    const uint16_t* pkPixels = xBitmap.GetPixels();
    for (int32_t y = 0; y < kiH; ++y) {
        for (int32_t x = 0; x < kiW; ++x) {
            if (!RenderIsRed(pkPixels[y * kiW + x])) {
                continue;
            }
            const bool bInside = x >= iLeft && x < iRight && y >= iTop && y < iBottom;
            (bInside ? iInside : iOutside) += 1;
        }
    }
    // Without this lower limit the test would also pass if nothing red had been painted.
    EXPECT_GT(iInside, 20);
    EXPECT_EQ(iOutside, 0);
    // The box releases its fonts through the device: it goes first.
    delete pxBox;
    // The device is a local variable, so the manager has to let go of it before the function ends.
    Mgr().RemoveDevice(&xDevice);
}
