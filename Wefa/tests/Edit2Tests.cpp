// The scrolling text view: escapes rewritten in the window text, blank
// lines dropped, word wrap with its break rules, the content size, the
// alignment with indent, and the lines in opaque black.
#include "ControlTestSupport.h"
#include "wefa/wefaBmpFont.h"
#include "wefa/wefaEdit2.h"

#include <string>

using namespace Weve;
using namespace wefatest;

namespace {

class Edit2 : public CControlTest
{
protected:
    // Characters are 6 pixels wide: a window of width w wraps above w - 5.
    CEdit2* View(const char* p_pkText, bool p_bMultiline, int32_t p_iWidth)
    {
        CEdit2* pxView = Add<CEdit2>(YPnt(10, 10), YStr(p_pkText));
        pxView->SetSize(p_iWidth, 100);
        pxView->SetMultiline(p_bMultiline);
        Mgr().Tick();
        return pxView;
    }
    static std::vector<std::string> Lines(const CEdit2* p_pkView)
    {
        std::vector<std::string> asLines;
        for (const YStr& krLine : p_pkView->GetLines()) {
            asLines.push_back(krLine.c_str());
        }
        return asLines;
    }
};

using VS = std::vector<std::string>;

}  // namespace

TEST_F(Edit2, LinesFromTheText)
{
    // clang-format off
    const struct { const char* m_pkText; bool m_bMulti; int32_t m_iWidth; VS m_asLines; } axCases[] = {
        {"a\\nb", false, 100, {"a", "b"}},
        {"one\n\ntwo\n", false, 100, {"one", "two"}},
        {"tab\\tstop", false, 100, {"tab\tstop"}},
        // 6 * 11 = 66 > 65 - 5: broken after the last blank that leaves a fitting head.
        {"aaa bbb ccc", true, 65, {"aaa bbb", "ccc"}},
        {"aaa bbb ccc", false, 65, {"aaa bbb ccc"}},
        {"aaaa,bbbb.cc", true, 50, {"aaaa,", "bbbb.cc"}},
        // A break in the last two positions is never taken.
        {"abcdefghij k", true, 40, {"abcdefghij k"}},
        {"abcdefghi k", true, 40, {"abcdefghi k"}},
        {"abcdefgh ijk", true, 40, {"abcdefgh", "ijk"}},
        {"averyveryverylongword", true, 40, {"averyveryverylongword"}},
    };
    // clang-format on
    for (const auto& krCase : axCases) {
        SCOPED_TRACE(krCase.m_pkText);
        CEdit2* pxView = View(krCase.m_pkText, krCase.m_bMulti, krCase.m_iWidth);
        EXPECT_EQ(Lines(pxView), krCase.m_asLines);
    }
}

TEST_F(Edit2, TheWindowTextKeepsTheReplacedEscapes)
{
    CEdit2* pxView = View("a\\nb", false, 100);
    EXPECT_STREQ(pxView->GetText().c_str(), "a\nb");
}

TEST_F(Edit2, AWideLineWidensTheContent)
{
    CEdit2* pxView = View("0123456789012345678901234567890123456789", false, 100);
    EXPECT_EQ(pxView->GetTrueClientSize().x, 240);
    // One line of the skin's font.
    const auto* pxFont = static_cast<const CBmpFont*>(pxView->GetFontObject());
    ASSERT_NE(pxFont, nullptr);
    EXPECT_EQ(pxView->GetTrueClientSize().y, pxFont->GetCellHeight());
    pxView->SetMultiline(true);
    Mgr().Tick();
    EXPECT_EQ(pxView->GetTrueClientSize().x, 240);  // no break character: whole
}

TEST_F(Edit2, AlignedLinesAreOpaqueBlack)
{
    CEdit2* pxView = View("abc", false, 120);
    pxView->SetScrollType(SB_Horz, ST_NEVER);
    pxView->SetScrollType(SB_Vert, ST_NEVER);
    pxView->SetTextAlign(CEdit2::TA_Center);
    pxView->SetTextIndent(10);
    Redraw();
    // Centred: x = (120 - 18) / 2 = 51, plus the indent; the glyph block starts one pixel in.
    const YPnt xAbs = pxView->GetAbsPos();
    const YPnt xOffset = pxView->GetClientOffset();
    const int32_t iX = xAbs.x + xOffset.x + 51 + 10 + 1;
    const int32_t iY = xAbs.y + xOffset.y + 10 - 1;
    EXPECT_EQ(Pixel(iX, iY).GetARGB(), 0xFF000000u);
    EXPECT_NE(Pixel(iX - 2, iY).GetARGB(), 0xFF000000u);
    EXPECT_NE(Pixel(iX - 10, iY).GetARGB(), 0xFF000000u);
}

TEST_F(Edit2, AHugeLineIsWrappedInBoundedWork)
{
    std::string sText;
    for (int32_t i = 0; i < 20000; ++i) {
        sText += "word ";
    }
    CEdit2* pxView = View(sText.c_str(), true, 100);
    // 95 pixels hold "word word word" (14 characters, 84 pixels) and no more.
    EXPECT_EQ(pxView->GetLines().size(), 20000u / 3 + 1);
    EXPECT_STREQ(pxView->GetLines()[0].c_str(), "word word word");
}
