// Panes and lines: defaults, colour attributes and where the line lies.
#include "ControlTestSupport.h"
#include "wefa/wefaLine.h"
#include "wefa/wefaPane.h"

using namespace Weve;
using namespace wefatest;

namespace {
// Panes and lines are checked through their attributes, the log lines these cause, and the pixels
// they leave after a redraw. Attribute tests clear the captured log first, because they count
// records. Pixel tests place the controls at known positions and probe both sides of an edge.
class PaneLine : public CControlTest
{};
}  // namespace

TEST_F(PaneLine, PaneDefaultsAndColor)
{
    CPane* pxPane = Add<CPane>();
    EXPECT_EQ(PntText(pxPane->GetSize()), "100,100");
    EXPECT_EQ(pxPane->GetColor().GetARGB(), 0xFFFFFFFFu);
    tltest::CLogCapture::Clear();
    // Three parts are accepted and alpha becomes 255, yet an error is logged: the call succeeds
    // and the colour changes all the same.
    EXPECT_TRUE(pxPane->SetAttrib("color", "0,0,255"));
    EXPECT_EQ(pxPane->GetColor().GetARGB(), 0xFF0000FFu);
    ASSERT_EQ(tltest::CLogCapture::Records().size(), 1u);
    EXPECT_EQ(tltest::CLogCapture::Records()[0].m_iLevel, kiLogError);
    EXPECT_TRUE(tltest::CLogCapture::Has("wrong color format: must be 'red,green,blue,alpha'"));
    YStr sValue;
    ASSERT_TRUE(pxPane->GetAttrib("color", sValue));
    EXPECT_STREQ(sValue.c_str(), "0,0,255,255");
    pxPane->SetPos(10, 10);
    pxPane->SetSize(20, 20);
    Redraw();
    EXPECT_EQ(Pixel(10, 10).GetARGB(), 0xFF0000FFu);
    EXPECT_EQ(Pixel(29, 29).GetARGB(), 0xFF0000FFu);
    // The right edge is exclusive: 20 pixels from x 10 end at 29, so 30 is already outside.
    EXPECT_NE(Pixel(30, 29).GetARGB(), 0xFF0000FFu);
}

TEST_F(PaneLine, LineSizeFollowsLengthAndAlignment)
{
    CLine xVertical(YPnt(0, 0), 50, CLine::AL_Vertical);
    EXPECT_EQ(PntText(xVertical.GetSize()), "1,50");
    xVertical.SetLength(0);
    EXPECT_EQ(PntText(xVertical.GetSize()), "1,0");
    CLine xOdd(YPnt(0, 0), 30, 7);  // any non-zero alignment is vertical
    EXPECT_EQ(PntText(xOdd.GetSize()), "1,30");
    // The default constructor gives a horizontal line of 100 in black, whereas the constructor
    // with arguments starts in grey 0x464646.
    CLine xScripted;
    EXPECT_EQ(PntText(xScripted.GetSize()), "100,1");
    EXPECT_EQ(xScripted.GetColor().GetARGB(), 0xFF000000u);
    EXPECT_EQ(xOdd.GetColor().GetARGB(), 0xFF464646u);
    xOdd.SetAttrib("length", "-5");  // attribute sizes are held at 0
    EXPECT_EQ(xOdd.GetLength(), 0);
    // The text is beyond 32 bits, so this shows that the value is held at the upper limit of 32767
    // and does not wrap.
    xOdd.SetAttrib("length", "99999999999");
    EXPECT_EQ(xOdd.GetLength(), 32767);
}

TEST_F(PaneLine, LineColorAttribute)
{
    CLine xLine(YPnt(0, 0), 10, CLine::AL_Horizontal);
    tltest::CLogCapture::Clear();
    xLine.SetAttrib("color", "255,0,0");
    EXPECT_EQ(xLine.GetColor().GetARGB(), 0xFFFF0000u);
    ASSERT_EQ(tltest::CLogCapture::Records().size(), 1u);
    // The line fills in the alpha just as the pane does, but logs a warning where the pane logs an
    // error.
    EXPECT_EQ(tltest::CLogCapture::Records()[0].m_iLevel, kiLogWarn);
    tltest::CLogCapture::Clear();
    // Channels keep their low 8 bits and are not clamped: 300 - 256 = 44 = 0x2C. Alpha 128 is
    // 0x80, and with four parts nothing is logged.
    xLine.SetAttrib("color", "300,0,0,128");
    EXPECT_EQ(xLine.GetColor().GetARGB(), 0x802C0000u);
    EXPECT_TRUE(tltest::CLogCapture::Records().empty());
    YStr sValue;
    ASSERT_TRUE(xLine.GetAttrib("color", sValue));
    EXPECT_STREQ(sValue.c_str(), "44,0,0,128");
}

TEST_F(PaneLine, LinePixelsLieOnTheMiddle)
{
    CLine* pxHorizontal = Add<CLine>(YPnt(10, 10), 20, CLine::AL_Horizontal);
    // Made thicker than the line itself, so that the middle can be told from an edge: 10 + 9 / 2 =
    // 14 here, and 50 + 7 / 2 = 53 for the vertical one.
    pxHorizontal->SetSize(20, 9);
    pxHorizontal->SetColor(YColor(0xFFFF0000u));
    CLine* pxVertical = Add<CLine>(YPnt(50, 10), 20, CLine::AL_Vertical);
    pxVertical->SetSize(7, 20);
    pxVertical->SetColor(YColor(0xFFFF0000u));
    Redraw();
    const auto fnRed = [this](int32_t x, int32_t y) { return Pixel(x, y).GetARGB() == 0xFFFF0000u; };
    for (int32_t i = 0; i < 20; ++i) {
        EXPECT_TRUE(fnRed(10 + i, 14)) << i;
        // The neighbours on both sides must stay clear, which proves that the line is one pixel
        // thick however large its window is.
        EXPECT_FALSE(fnRed(10 + i, 13) || fnRed(10 + i, 15)) << i;
        EXPECT_TRUE(fnRed(53, 10 + i)) << i;
        EXPECT_FALSE(fnRed(52, 10 + i) || fnRed(54, 10 + i)) << i;
    }
}
