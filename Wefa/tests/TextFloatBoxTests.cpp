// The formatted text window: colours, images, links, hit tests and
// relayout on resize, measured and drawn through a recording device.
#include "TextFloatTestSupport.h"
#include "testing/tlLogCapture.h"
#include "wefa/wefaTextFloatBox.h"

using namespace Weve;
using namespace wefatest;

namespace {

class TextFloatBox : public CTextBoxTest
{
protected:
    // Font 0 and the colour "red" are defined before the markup that refers to them is appended.
    // The Relayout at the end lets tests read item positions without painting first.
    CTextFloatBox* MakeBox(const char* p_pkMarkup, int32_t p_iWidth = 200)
    {
        CTextFloatBox* pxBox = MakeOnDesktop<CTextFloatBox>(p_iWidth, 200);
        pxBox->DefineFont(0, "Face", 12, false, false);
        pxBox->DefColor("red", YColor(0xFFFF0000u));
        pxBox->AppendFromNativeString(p_pkMarkup, false);
        pxBox->Relayout();
        return pxBox;
    }
    // Gives the first visible item whose text matches exactly, or null; an image matches by its
    // file name. The pointer refers to an item held by the document, so don't keep it across a
    // change of the text.
    static const CTextFloatItem* Item(CTextFloatBox* p_pxBox, const char* p_pkText)
    {
        CTextFloatDocument& rxDoc = p_pxBox->GetDocument();
        for (int32_t i = 0; i < rxDoc.NumItems(); ++i) {
            if (rxDoc.GetItem(i).IsVisible() && rxDoc.GetItem(i).m_sText == p_pkText) {
                return &rxDoc.GetItem(i);
            }
        }
        return nullptr;
    }
};

}  // namespace

TEST_F(TextFloatBox, ColourItemsPushAndPopTheTextColour)
{
    CTextFloatBox* pxBox = MakeBox("\\{co red}word\\{cp}after \\{cp}\\{cp}last");
    const uint32_t iText = pxBox->GetTextColor().GetARGB();
    PaintAlone(pxBox);
    ASSERT_NE(m_xDevice.Drawn("word"), nullptr);
    EXPECT_EQ(m_xDevice.Drawn("word")->m_iColor, 0xFFFF0000u);
    EXPECT_EQ(m_xDevice.Drawn("after")->m_iColor, iText);
    // Pops without a push change nothing, and a paint leaves no colour behind.
    EXPECT_EQ(m_xDevice.Drawn("last")->m_iColor, iText);
    // Clear drops the text but not the defined colours: "red" works below without a new DefColor.
    // The push in the new text is never popped, so this also checks that a paint doesn't alter the
    // box's own text colour.
    pxBox->Clear();
    pxBox->AppendFromNativeString("\\{co red}open", false);
    PaintAlone(pxBox);
    EXPECT_EQ(m_xDevice.Drawn("open")->m_iColor, 0xFFFF0000u);
    EXPECT_EQ(pxBox->GetTextColor().GetARGB(), iText);
}

TEST_F(TextFloatBox, WordsAreMeasuredAndDrawnOnTheirBaseline)
{
    CTextFloatBox* pxBox = MakeBox("ab cdef");
    const CTextFloatItem* pxItem = Item(pxBox, "cdef");
    ASSERT_NE(pxItem, nullptr);
    // Four bytes at 6 pixels make 24. The x of 16 is the 12 pixels of "ab" plus a word space of 4,
    // and the client height of 13 is one more than the 12 high line.
    EXPECT_DOUBLE_EQ(pxItem->m_fWidth, 24.0);
    EXPECT_DOUBLE_EQ(pxItem->m_fAscent, 10.0);
    EXPECT_DOUBLE_EQ(pxItem->m_fX, 16.0);
    EXPECT_EQ(PntText(pxBox->GetTrueClientSize()), "200,13");
    PaintAlone(pxBox);
    const YPnt xAbs = pxBox->GetAbsPos();
    EXPECT_EQ(m_xDevice.Drawn("cdef")->m_iX, xAbs.x + 16);
    // Text is drawn at its baseline, so y is the line's top plus the ascent of 10.
    EXPECT_EQ(m_xDevice.Drawn("cdef")->m_iY, xAbs.y + 10);
}

TEST_F(TextFloatBox, UnloadableAndRefusedImagesTakeOneEmptyEntryEach)
{
    // The capture must exist before MakeBox, or the refusals logged while the box is built would
    // be missed.
    tltest::CLogCapture xLog;
    CTextFloatBox* pxBox = MakeBox("\\{iinosuch.tga} w \\{iinosuch.tga} \\{iiC:\\x.tga} \\{ii../../x.tga}");
    // The repeated nosuch.tga shares entry 0 and the two refused names take one each, which makes
    // three. Painting must not add more.
    EXPECT_EQ(pxBox->NumImages(), 3);
    EXPECT_EQ(pxBox->GetImageIndex("nosuch.tga"), 0);
    EXPECT_DOUBLE_EQ(Item(pxBox, "nosuch.tga")->m_fWidth, 0.0);
    EXPECT_DOUBLE_EQ(Item(pxBox, "nosuch.tga")->m_fAscent, 0.0);
    EXPECT_TRUE(xLog.Has("Formatted text: image name 'C:\\x.tga' refused"));
    EXPECT_TRUE(xLog.Has("Formatted text: image name '../../x.tga' refused"));
    PaintAlone(pxBox);
    EXPECT_EQ(pxBox->NumImages(), 3);
}

TEST_F(TextFloatBox, LinksUseTheLinkAndHighlightColours)
{
    CTextFloatBox* pxBox = MakeBox("\\{su7}link\\{su0} plain \\{su8}other");
    PaintAlone(pxBox);
    EXPECT_EQ(m_xDevice.Drawn("link")->m_iColor, pxBox->GetLinkColor().GetARGB());
    EXPECT_EQ(m_xDevice.Drawn("plain")->m_iColor, pxBox->GetTextColor().GetARGB());
    // Only link 7 changes colour. Link 8 keeps the link colour, and no new layout is asked for
    // between the two paints.
    pxBox->SetHighlightLink(7);
    PaintAlone(pxBox);
    EXPECT_EQ(m_xDevice.Drawn("link")->m_iColor, pxBox->GetHighlightColor().GetARGB());
    EXPECT_EQ(m_xDevice.Drawn("other")->m_iColor, pxBox->GetLinkColor().GetARGB());
    EXPECT_EQ(m_xDevice.Drawn("plain")->m_iColor, pxBox->GetTextColor().GetARGB());
}

// Left and top edges count as inside, right and bottom edges don't, and the tolerance widens the
// box on all sides under the same rule. At x = 14 with tolerance 2, "ab" ends just before 14 and
// "cd" begins at 14, so item 1 is hit.
TEST_F(TextFloatBox, HitTestFindsItemsWithinTheTolerance)
{
    CTextFloatBox* pxBox = MakeBox("ab cd");
    // "ab" covers 0..12, "cd" 16..28, both 0..10 high.
    // clang-format off
    const struct { int32_t m_iX; int32_t m_iY; int32_t m_iTolerance; int32_t m_iItem; } axCases[] = {
        {5, 5, 0, 0}, {14, 5, 0, -1}, {14, 5, 2, 1}, {16, 5, 0, 1}, {28, 5, 0, -1},
        {5, 10, 0, -1}, {5, 11, 2, 0}, {5, -2, 2, 0}, {5, -3, 2, -1}, {14, 5, -5, -1},
    };
    // clang-format on
    for (const auto& krCase : axCases) {
        EXPECT_EQ(pxBox->HitTest(YPnt(krCase.m_iX, krCase.m_iY), krCase.m_iTolerance), krCase.m_iItem)
            << krCase.m_iX << "," << krCase.m_iY << " t" << krCase.m_iTolerance;
    }
}

TEST_F(TextFloatBox, ANarrowerWindowBreaksTheLinesAnew)
{
    CTextFloatBox* pxBox = MakeBox("aaaa bbbb cccc");
    EXPECT_DOUBLE_EQ(Item(pxBox, "cccc")->m_fY, 0.0);
    EXPECT_FALSE(pxBox->IsLayoutDirty());
    // Resizing only marks the layout as dirty; the paint below redoes it. Two words need 24 + 4 +
    // 24 = 52 pixels, more than 50, so each word gets its own line and the height is 3 * 12 + 1 =
    // 37.
    pxBox->SetSize(50, 200);
    EXPECT_TRUE(pxBox->IsLayoutDirty());
    PaintAlone(pxBox);
    EXPECT_FALSE(pxBox->IsLayoutDirty());
    EXPECT_DOUBLE_EQ(Item(pxBox, "bbbb")->m_fY, 12.0);
    EXPECT_DOUBLE_EQ(Item(pxBox, "cccc")->m_fY, 24.0);
    EXPECT_EQ(PntText(pxBox->GetTrueClientSize()), "50,37");
}

TEST_F(TextFloatBox, ContentTallerThanTheWindowLaysOutBesideTheBar)
{
    std::string sText;
    for (int32_t i = 0; i < 40; ++i) {
        sText += "word\\{br}";
    }
    CTextFloatBox* pxBox = MakeBox(sText.c_str(), 100);
    EXPECT_TRUE(pxBox->HasScrollBar(SB_Vert));
    // Forty lines of 12 need 480 pixels in a window 200 high, so the vertical bar appears and
    // takes 15 of the 100 pixels from the layout width.
    EXPECT_EQ(pxBox->GetDocument().GetLayoutWidth(), 85);
}
