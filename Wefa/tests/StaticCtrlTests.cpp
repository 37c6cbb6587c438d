// Labels: change-only text, the line table, bitmap placement, colour
// attributes, the extended label's escapes, frames, layout and outline.
#include "ControlTestSupport.h"
#include "wefa/wefaStaticCtrl.h"
#include "wefaControlWrap.h"

using namespace Weve;
using namespace wefatest;

namespace {

// A pixel has 16 bits, four each for alpha, red, green and blue, so 0xFF00 reads back as
// 0xFFFF0000 and 0xF00F as 0xFF0000FF.
constexpr uint16_t kiStaticRed = 0xFF00;
constexpr uint16_t kiStaticBlue = 0xF00F;

CBitmapPtr StaticSolidBitmap(int32_t p_iWidth, int32_t p_iHeight, uint16_t p_iPixel)
{
    CBitmapPtr xBitmap(new CBitmap(p_iWidth, p_iHeight, true));
    uint16_t* pPixels = xBitmap->GetPixelsForWrite();
    // Fills the pixels as a single run of width times height, which relies on rows that follow
    // each other without gaps.
    std::fill(pPixels, pPixels + p_iWidth * p_iHeight, p_iPixel);
    return xBitmap;
}

class StaticCtrl : public CControlTest
{
protected:
    // A label that may not grow wider than the width.
    CStaticCtrl* Label(int32_t p_iWidth, bool p_bLineBreak, const char* p_pkText)
    {
        CStaticCtrl* pxLabel = Add<CStaticCtrl>();
        // The limit keeps the label from growing with its text, so the line breaks depend on the
        // given width. The height of 1000 leaves room for more lines.
        pxLabel->SetMaxSize(YPnt(p_iWidth, 1000));
        pxLabel->SetSize(p_iWidth, 20);
        pxLabel->SetTextLineBreak(p_bLineBreak);
        pxLabel->SetText(p_pkText);
        return pxLabel;
    }
    int32_t Dirty() { return m_xDevice.GetDirtyRegion().NumRects(); }
    bool IsRed(int32_t p_iX, int32_t p_iY) { return Pixel(p_iX, p_iY).GetARGB() == 0xFFFF0000u; }
};

struct SLineCase
{
    const char* m_pkText;
    bool m_bLineBreak;
    int32_t m_iWidth;
    // The start offset of each line, then the end of the last one, so n lines need n + 1 entries.
    // In "ab\ncd" the table 0, 3, 5 means bytes 0 to 2 and 3 to 4.
    std::vector<int32_t> m_aiTable;
};

}  // namespace

TEST_F(StaticCtrl, SameTextChangesNothingUnlessABitmapIsShown)
{
    CStaticCtrl* pxLabel = Label(100, false, "same");
    Mgr().Tick();
    // The label must be clean after the tick, or the next check could not tell a repaint caused by
    // SetText from an older one.
    ASSERT_EQ(Dirty(), 0);
    pxLabel->SetText("same");
    EXPECT_EQ(Dirty(), 0);
    pxLabel->SetText("other");
    EXPECT_GT(Dirty(), 0);

    pxLabel->SetBitmap(StaticSolidBitmap(4, 4, kiStaticRed));
    ASSERT_TRUE(pxLabel->GetBitmap().IsNotNull());
    // The text equals the stored one, so a plain comparison would stop here. It still has to take
    // effect, because the bitmap is shown in place of the text.
    pxLabel->SetText("other");
    EXPECT_TRUE(pxLabel->GetBitmap().IsNull());
}

TEST_F(StaticCtrl, LineTable)
{
    // Every byte is 6 pixels wide.
    const SLineCase axCases[] = {
        {"ab\n", false, 100, {0, 3, 3}},       // a closing line feed leaves an empty last line
        {"", false, 100, {0, 0}},              // one empty line
        {"ab\ncd", false, 100, {0, 3, 5}},     // the feed stays with its line
        {"aa bb cc", true, 20, {0, 3, 6, 8}},  // a word with its blank fits while narrower
        {"abcdef", true, 13, {0, 2, 4, 6}},    // no word fits: characters while narrower
        {"abc def", true, 5, {0, 0}},          // not even one character: nothing is shown
        {"a\nbb cc", true, 20, {0, 2, 5, 7}},
    };
    // At 6 pixels a byte, "aa " is 18 and fits in 20, while in the width of 13 two letters take 12
    // and a third would make 18.
    for (const SLineCase& krCase : axCases) {
        const CStaticCtrl* pxLabel = Label(krCase.m_iWidth, krCase.m_bLineBreak, krCase.m_pkText);
        EXPECT_EQ(pxLabel->GetLineTable(), krCase.m_aiTable) << '"' << krCase.m_pkText << '"';
    }
}

TEST_F(StaticCtrl, BitmapAlignmentPlacesTheBitmap)
{
    struct SCase
    {
        int32_t m_iAlign;
        // Offset from the left edge of a label 40 wide with a bitmap 10 wide: (40 - 10) / 2 = 15
        // for the centre and 40 - 10 = 30 for the right.
        int32_t m_iX;
    };
    for (const SCase& krCase :
         {SCase{CStaticCtrl::BA_Left, 0}, SCase{CStaticCtrl::BA_Center, 15}, SCase{CStaticCtrl::BA_Right, 30}}) {
        CStaticCtrl* pxLabel = Add<CStaticCtrl>(YPnt(100, 100), StaticSolidBitmap(10, 10, kiStaticRed));
        pxLabel->SetSize(40, 20);
        pxLabel->SetBitmapAlignment(krCase.m_iAlign);
        Redraw();
        const int32_t iX = 100 + krCase.m_iX;
        // Two opposite corners of the bitmap. It is centred in the height for each alignment: (20
        // - 10) / 2 = 5 gives the rows 105 to 114.
        EXPECT_TRUE(IsRed(iX, 105) && IsRed(iX + 9, 114)) << krCase.m_iAlign;
        // One pixel beyond each edge must not be red, which fixes both the place and the size of
        // the bitmap.
        EXPECT_FALSE(IsRed(iX - 1, 105) || IsRed(iX + 10, 105) || IsRed(iX, 104) || IsRed(iX, 115)) << krCase.m_iAlign;
        // The labels share one position, so the old one has to go before the next is drawn there.
        delete pxLabel;
        m_aiControls.pop_back();
    }
}

TEST_F(StaticCtrl, TileWithALargerBitmapDrawsItOnceFromTheCorner)
{
    CBitmapPtr xBitmap = StaticSolidBitmap(50, 30, kiStaticRed);
    // One blue pixel marks the bitmap's top left corner. Finding it at the label's corner shows
    // that the bitmap was neither centred nor shifted.
    xBitmap->GetPixelsForWrite()[0] = kiStaticBlue;
    CStaticCtrl* pxLabel = Add<CStaticCtrl>(YPnt(100, 100), xBitmap);
    pxLabel->SetBitmapAutoSize(false);  // else the label grows to the bitmap
    pxLabel->SetSize(40, 20);
    pxLabel->SetBitmapAlignment(CStaticCtrl::BA_Tile);
    Redraw();
    EXPECT_EQ(Pixel(100, 100).GetARGB(), 0xFF0000FFu);
    // The last pixel inside the label is (139, 119). The checks after it show that the larger
    // bitmap is cut off at the right and bottom edges.
    EXPECT_TRUE(IsRed(101, 100) && IsRed(139, 119));
    EXPECT_FALSE(IsRed(140, 100) || IsRed(100, 120));
}

TEST_F(StaticCtrl, TextColorAttribute)
{
    struct SCase
    {
        const char* m_pkValue;
        // Worked through: 300 is 0x12C and keeps 0x2C, and 128 gives the alpha 0x80. The huge
        // number is held at 0x7FFFFFFF and keeps 0xFF, the empty part is 0, and -1 keeps 0xFF.
        uint32_t m_iColor;
        // Fewer than four parts are logged as an error, yet the colour is still set and SetAttrib
        // returns true.
        bool m_bLogged;
    };
    const SCase axCases[] = {
        {"255,0,0", 0xFFFF0000u, true},             // three parts: alpha stays opaque
        {"300,0,0,128", 0x802C0000u, false},        // low 8 bits of each part
        {"99999999999,,0,-1", 0xFFFF0000u, false},  // held at the 32-bit limit first
        {"", 0xFF000000u, true},
    };
    for (const SCase& krCase : axCases) {
        tltest::CLogCapture::Clear();
        CStaticCtrl xLabel;
        CStaticCtrlEx xLabelEx;
        EXPECT_TRUE(xLabel.SetAttrib("textcolor", krCase.m_pkValue));
        EXPECT_TRUE(xLabelEx.SetAttrib("textcolor", krCase.m_pkValue));
        EXPECT_TRUE(xLabel.HasOwnTextColor());
        EXPECT_EQ(xLabel.GetTextColor().GetARGB(), krCase.m_iColor) << krCase.m_pkValue;
        EXPECT_EQ(xLabelEx.GetTextColor().GetARGB(), krCase.m_iColor) << krCase.m_pkValue;
        const std::vector<tltest::CLogLine> axLines = tltest::CLogCapture::Records();
        // Two labels parse the value, but one line is expected for a short value, not two.
        ASSERT_EQ(axLines.size(), krCase.m_bLogged ? 1u : 0u) << krCase.m_pkValue;
        if (krCase.m_bLogged) {
            EXPECT_EQ(axLines[0].m_sText, "wrong color format: must be 'red,green,blue,alpha'");
            EXPECT_EQ(axLines[0].m_sChannel, "Wefa.Controls");
            EXPECT_EQ(axLines[0].m_iLevel, kiLogError);
            EXPECT_TRUE(axLines[0].m_bHasPos);
        }
    }
}

TEST_F(StaticCtrl, AttributesReadBack)
{
    CStaticCtrl xLabel;
    YStr sValue;
    xLabel.SetAttrib("alignment", "right");
    ASSERT_TRUE(xLabel.GetAttrib("alignment", sValue));
    EXPECT_STREQ(sValue.c_str(), "right");
    xLabel.SetAttrib("alignment", "sideways");  // left as it was
    EXPECT_EQ(xLabel.GetTextAlign(), CStaticCtrl::TA_Right);
    // The colour can be read only once the label has one of its own; none has been set here.
    EXPECT_FALSE(xLabel.GetAttrib("textcolor", sValue));
    xLabel.SetAttrib("wefaalpha", "0");
    ASSERT_TRUE(xLabel.GetAttrib("wefaalpha", sValue));
    EXPECT_STREQ(sValue.c_str(), "0");
    // Keys the window knows are passed on too.
    xLabel.SetAttrib("width", "77");
    EXPECT_EQ(xLabel.GetWidth(), 77);

    CStaticCtrlEx xLabelEx;
    // Four different values, so swapped parts would show when the text is read back in the order
    // red, green, blue, alpha.
    xLabelEx.SetAttrib("textcolor", "1,2,3,4");
    xLabelEx.SetAttrib("alignment_v", "bottom");
    xLabelEx.SetAttrib("alignment_h", "left");
    ASSERT_TRUE(xLabelEx.GetAttrib("textcolor", sValue));
    EXPECT_STREQ(sValue.c_str(), "1,2,3,4");
    EXPECT_EQ(xLabelEx.GetTextAlignH(), CStaticCtrlEx::TAH_Left);
    EXPECT_EQ(xLabelEx.GetTextAlignV(), CStaticCtrlEx::TAV_Bottom);
}

TEST_F(StaticCtrl, LabelsRefuseActivation)
{
    CStaticCtrl xLabel;
    CStaticCtrlEx xLabelEx;
    for (const CEvtClass& krId : {UIMsg::sWAct, UIMsg::sWDeAct}) {
        // False from DispatchMessage is the refusal, and it is expected for activation and
        // deactivation alike.
        EXPECT_FALSE(xLabel.DispatchMessage(WefaMakeMessage(krId, 0, 0)));
        EXPECT_FALSE(xLabelEx.DispatchMessage(WefaMakeMessage(krId, 0, 0)));
    }
    // The extended label describes itself with the name CStaticCtrl, followed here by an empty
    // text.
    EXPECT_STREQ(xLabelEx.GetClassDescription().c_str(), "CStaticCtrl Label = ");
}

TEST_F(StaticCtrl, ExtendedLabelTurnsEscapesIntoLines)
{
    CStaticCtrlEx* pxLabel = Add<CStaticCtrlEx>();
    // The doubled backslashes put a real backslash and letter into the text. The label must turn
    // these pairs into a line feed and a tab itself.
    pxLabel->SetText("a\\nb\\tc");
    Mgr().Tick();
    EXPECT_EQ(pxLabel->GetLines(), (std::vector<YStr>{"a", "b\tc"}));
    // GetText returns the converted text, not the one that was passed in.
    EXPECT_STREQ(pxLabel->GetText().c_str(), "a\nb\tc");
}

TEST_F(StaticCtrl, FrameTypeNames)
{
    struct SCase
    {
        const char* m_pkName;
        int32_t m_iFrame;
        int32_t m_iBackground;
    };
    const SCase axCases[] = {
        {"custom3hovered", 16, 9}, {"Custom3Hovered", 16, 9}, {"BTNDOWN", 5, 1},
        {"ToolTip", 0, 7},         {"nonsense", 7, 0},        {"", 7, 0},
    };
    CStaticCtrlEx xLabel;
    for (const SCase& krCase : axCases) {
        // Sets another type before each case, so a name that was merely ignored would leave the
        // values of Custom2. Unknown and empty names must give 7 and 0 instead; case does not
        // matter.
        xLabel.SetFrameType("Custom2");
        xLabel.SetFrameType(krCase.m_pkName);
        EXPECT_EQ(xLabel.GetFrameElement(), krCase.m_iFrame) << krCase.m_pkName;
        EXPECT_EQ(xLabel.GetBackgroundElement(), krCase.m_iBackground) << krCase.m_pkName;
    }
}

TEST_F(StaticCtrl, AutoSizeWidthWithoutADeviceIsTheFallback)
{
    CStaticCtrlEx xLabel;
    xLabel.SetText("a long text");
    // The label has no parent and so no device to measure with; the length of the text plays no
    // part.
    EXPECT_EQ(xLabel.GetAutoSizeWidth(), 10);
    CStaticCtrlEx* pxShown = Add<CStaticCtrlEx>();
    pxShown->SetText("abcd");
    Mgr().Tick();
    EXPECT_EQ(pxShown->GetAutoSizeWidth(), 24);
    pxShown->SetText("a");
    Mgr().Tick();
    // One byte is 6 wide, yet 10 comes back, so a measured width below 10 is not returned as it
    // is. Four bytes gave 4 * 6 = 24.
    EXPECT_EQ(pxShown->GetAutoSizeWidth(), 10);
}

TEST_F(StaticCtrl, WordWrapBreaksAtTheLastFittingPosition)
{
    struct SCase
    {
        const char* m_pkText;
        // For 29 the room is 24: "aa,bb." would be 36, so the first line is "aa," with 18, and the
        // rest "bb.cc" with 30 is split again. For 1 the room is -4, where nothing fits, and the
        // text is still split at its blank.
        int32_t m_iWidth;
        std::vector<YStr> m_asLines;
    };
    // The room is the width less 5; every byte is 6 pixels wide.
    const SCase axCases[] = {
        {"aa bb cc dd", 41, {"aa bb", "cc dd"}},  // room 36: "aa bb cc" does not fit
        {"aa,bb.cc", 29, {"aa,", "bb.", "cc"}},   // '.' and ',' break too
        {"abcdefgh ij", 20, {"abcdefgh", "ij"}},  // the first head is taken even when too wide
        {"abcdefghij", 20, {"abcdefghij"}},       // no break position: the line stays whole
        {"aa bb", 100, {"aa bb"}},
        {"a b", 1, {"a", "b"}},
    };
    for (const SCase& krCase : axCases) {
        CStaticCtrlEx* pxLabel = Add<CStaticCtrlEx>();
        pxLabel->SetSize(krCase.m_iWidth, 50);
        pxLabel->SetWordWrap(true);
        pxLabel->SetText(krCase.m_pkText);
        Mgr().Tick();
        EXPECT_EQ(pxLabel->GetLines(), krCase.m_asLines) << krCase.m_pkText;
    }
}

TEST_F(StaticCtrl, OutlinePutsBlackAroundEveryGlyphPixel)
{
    CStaticCtrlEx* pxLabel = Add<CStaticCtrlEx>();
    pxLabel->SetPos(0, 0);
    pxLabel->SetSize(40, 20);
    pxLabel->SetBackgroundType(BT_Color);
    pxLabel->SetBackgroundColor(YColor(0xFF808080u));
    pxLabel->SetFont("block", 10, 5);
    pxLabel->SetTextAlign(CStaticCtrlEx::TAH_Left, CStaticCtrlEx::TAV_Top);
    pxLabel->SetTextColor(YColor(0xFFFFFFFFu));
    pxLabel->SetTextOutline(true);
    pxLabel->SetText("a");
    Mgr().Tick();
    Redraw();
    // The glyph: x 6..9 (margin 5, one pixel in), y 4..9 above the baseline at the line height 10.
    const auto fnGlyph = [](int32_t x, int32_t y) { return x >= 6 && x < 10 && y >= 4 && y < 10; };
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            // Only the four direct neighbours count. (5, 4) touches the glyph and turns black,
            // while (5, 3) touches it just by a corner and keeps the background.
            const bool bNextToGlyph = fnGlyph(x - 1, y) || fnGlyph(x + 1, y) || fnGlyph(x, y - 1) || fnGlyph(x, y + 1);
            // The background was set to 0x80 per colour but is stored in four bits, so it reads
            // back as 0x88.
            const uint32_t iExpected = fnGlyph(x, y) ? 0xFFFFFFFFu : bNextToGlyph ? 0xFF000000u : 0xFF888888u;
            EXPECT_EQ(Pixel(x, y).GetARGB(), iExpected) << x << "," << y;
        }
    }
}

namespace {

// The break character stays at the end of the head. Blanks and tabs are trimmed off afterwards,
// while '.' and ',' remain visible.
bool WrapRefIsBreak(char p_cChar)
{
    return p_cChar == '.' || p_cChar == ',' || p_cChar == '\t' || p_cChar == ' ';
}

// Cuts blanks at both ends. A text of nothing but blanks becomes empty, which has to be caught
// before substr uses the missing position.
std::string WrapRefTrim(const std::string& p_krText)
{
    const size_t iFirst = p_krText.find_first_not_of(" \t\r\n\v\f");
    if (iFirst == std::string::npos) {
        return std::string();
    }
    return p_krText.substr(iFirst, p_krText.find_last_not_of(" \t\r\n\v\f") - iFirst + 1);
}

// Word wrap as written down: every line wider than the room is split at
// the first break position, searching backwards from its second-to-last
// character, whose head fits; the earliest one when none does.
std::vector<std::string> WrapRefSplit(const std::string& p_krLine, int32_t p_iAvail, const FControlTextWidth& p_krWidth)
{
    std::vector<std::string> asLines{p_krLine};
    // The size is read again on each pass because a split inserts the tail at i + 1, where the
    // next pass looks at it.
    for (size_t i = 0; i < asLines.size(); ++i) {
        // A copy, since asLines[i] is overwritten and the insert may move the elements while the
        // old text is still needed.
        const std::string sLine = asLines[i];
        if (p_krWidth(sLine.c_str()) <= p_iAvail) {
            continue;
        }
        int32_t iFound = -1;
        // The size is made signed before 2 is taken off, so a line of no or one character starts
        // below 0 and skips the loop. Starting at the second-to-last leaves at least one character
        // for the tail.
        for (int32_t n = static_cast<int32_t>(sLine.size()) - 2; n >= 0; --n) {
            if (!WrapRefIsBreak(sLine[n])) {
                continue;
            }
            // Stored before the head is measured. If no head fits, the loop runs to the end and
            // the earliest break position remains.
            iFound = n;
            // The head is measured after trimming, so a blank at the break does not take up room.
            if (p_krWidth(WrapRefTrim(sLine.substr(0, n + 1)).c_str()) <= p_iAvail) {
                break;
            }
        }
        // Without a break position the line stays whole, however wide it is. Otherwise head and
        // tail are both shorter than the line, so the splitting comes to an end.
        if (iFound >= 0) {
            asLines[i] = WrapRefTrim(sLine.substr(0, iFound + 1));
            asLines.insert(asLines.begin() + static_cast<int64_t>(i) + 1, WrapRefTrim(sLine.substr(iFound + 1)));
        }
    }
    return asLines;
}

}  // namespace

// Compares WrapControlLine with the plain search above on 400 generated texts. The width function
// stands in for a font, so neither a device nor the fixture is needed.
TEST(StaticWrap, EqualsTheBackwardSearch)
{
    // Letters of different widths, so widths grow with the head but unevenly.
    const FControlTextWidth fnWidth = [](const YStr& p_krText) {
        int32_t iWidth = 0;
        for (const char* pk = p_krText.c_str(); *pk != 0; ++pk) {
            iWidth += *pk == 'a' ? 3 : *pk == 'b' ? 9 : 5;
        }
        return iWidth;
    };
    // Repeats weight the choice: of 11 characters, six are letters and five are break positions,
    // two of these being the blank.
    const char kacAlphabet[] = "aaabbb  ,.\t";
    // A fixed seed gives the same texts on each run, so a failing case can be repeated.
    uint32_t iSeed = 12345;
    for (int32_t iCase = 0; iCase < 400; ++iCase) {
        std::string sText;
        iSeed = iSeed * 1103515245u + 12345u;
        // Lengths run from 0 to 79, so the empty text is covered too. The upper bits are used
        // because the low bits of such a generator repeat quickly.
        const int32_t iLength = static_cast<int32_t>((iSeed >> 16) % 80);
        for (int32_t i = 0; i < iLength; ++i) {
            iSeed = iSeed * 1103515245u + 12345u;
            // The - 1 leaves out the closing zero of the array, which would cut the text short in
            // c_str.
            sText += kacAlphabet[(iSeed >> 16) % (sizeof(kacAlphabet) - 1)];
        }
        // The room runs from -5 to 54. With a negative room even an empty line counts as too wide,
        // and both sides must still return it as one line.
        const int32_t iAvail = static_cast<int32_t>(iCase % 60) - 5;
        std::vector<YStr> asOurs;
        WrapControlLine(sText.c_str(), iAvail, fnWidth, asOurs);
        std::vector<std::string> asOursText;
        for (const YStr& krLine : asOurs) {
            asOursText.push_back(krLine.c_str());
        }
        ASSERT_EQ(asOursText, WrapRefSplit(sText, iAvail, fnWidth)) << '"' << sText << "\" in " << iAvail;
    }
}
