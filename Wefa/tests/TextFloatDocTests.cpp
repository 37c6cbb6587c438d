// The markup parser and text layout: the items a text gives, where the
// layout puts them, escaped player text and hostile markup.
#include "testing/tlLogCapture.h"
#include "wefa/wefaTextFloatDoc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Weve;

namespace {

std::string DocStr(const YStr& p_krText)
{
    return std::string(p_krText.c_str(), static_cast<size_t>(p_krText.GetLength()));
}

// Words 10 pixels a byte, 8 above and 2 below the baseline; pictures 20 x 20.
void DocMeasure(CTextFloatDocument& p_rxDoc)
{
    for (int32_t i = 0; i < p_rxDoc.NumItems(); ++i) {
        if (!p_rxDoc.GetItem(i).IsVisible()) {
            continue;
        }
        CTextFloatItem& rxItem = p_rxDoc.EditItem(i);
        const bool bPicture = rxItem.IsPicture();
        rxItem.m_fWidth = bPicture ? 20.0 : 10.0 * rxItem.m_sText.GetLength();
        rxItem.m_fAscent = bPicture ? 20.0 : 8.0;
        rxItem.m_fDescent = bPicture ? 0.0 : 2.0;
    }
}

void DocLayout(CTextFloatDocument& p_rxDoc, const char* p_pkText, int32_t p_iWidth)
{
    p_rxDoc.Parse(p_pkText, false);
    p_rxDoc.SetLayoutSize(p_iWidth, 1000);
    DocMeasure(p_rxDoc);
    p_rxDoc.Layout();
}

// The n-th item with that text (words, images by name).
const CTextFloatItem* DocFind(const CTextFloatDocument& p_krDoc, const char* p_pkText, int32_t p_iNth = 0)
{
    for (int32_t i = 0; i < p_krDoc.NumItems(); ++i) {
        if (p_krDoc.GetItem(i).IsVisible() && p_krDoc.GetItem(i).m_sText == p_pkText && p_iNth-- == 0) {
            return &p_krDoc.GetItem(i);
        }
    }
    return nullptr;
}

struct SItemCase
{
    const char* m_pkMarkup;
    // One "type:text:font" per item, joined by "|".
    const char* m_pkItems;
};

std::string DocDescribe(const CTextFloatDocument& p_krDoc)
{
    std::string sOut;
    for (int32_t i = 0; i < p_krDoc.NumItems(); ++i) {
        const CTextFloatItem& krItem = p_krDoc.GetItem(i);
        char acItem[64];
        std::snprintf(acItem, sizeof(acItem), "%s%x:%s:%d", i > 0 ? "|" : "", krItem.m_iType, krItem.m_sText.c_str(),
                      krItem.m_iType == TFT_Text ? krItem.m_iFont : int32_t(krItem.m_fX));
        sOut += acItem;
    }
    return sOut;
}

}  // namespace

TEST(TextFloatParse, MarkupGivesItsItems)
{
    // clang-format off
    const SItemCase axCases[] = {
        {"ab  cd",                 "0:ab:0|0:cd:0"},
        {"wo\\{fn1}rd",            "0:wo:0|800000::1|0:rd:1"},
        {"\\{txa b}",              "0:a b:0"},
        {"\\{ml10,mr10}",          "80000::10|100000::10"},
        {"\\{p5}",                 ""},
        {"\\{p}\\{br}",            "1::0|2::0"},
        {"a\\{}b",                 "0:a:0|0:b:0"},
        {"\\{zz9,,}x",             "0:x:0"},
        {"a\\b {c",                "0:a\\b:0|0:{c:0"},
        {"\\{co red}w\\{cp}",      "1000000: red:0|0:w:0|2000000::0"},
        {"\\{ilp.tga,irq,iir}",    "10:p.tga:-1000|20:q:-1000|40:r:0"},
        {"\\{su7,ws-3,cmhi there}", "4000000::7|400000::-3|20000000:hi there:0"},
        {"\\{tb50,tr9,ta12,ns2}",  "8000000::50|8000000::9|10000000::12|80000000::2"},
        {"\\{ab,ac,ar,al}",        "400::0|200::0|100::0|80::0"},
        {"\\{usnone}ab",           "0:ab:0"},
        {"ab\\{fn1",               "0:ab:0"},
        {"\\{fn99999999999}x",     "800000::2147483647|0:x:2147483647"},
    };
    // clang-format on
    for (const SItemCase& krCase : axCases) {
        CTextFloatDocument xDoc;
        xDoc.Parse(krCase.m_pkMarkup, false);
        EXPECT_EQ(DocDescribe(xDoc), krCase.m_pkItems) << krCase.m_pkMarkup;
    }
}

TEST(TextFloatParse, StatesLinksAndStyles)
{
    CTextFloatDocument xDoc;
    xDoc.Parse("\\{ml10,mr10,su-2}w\\{ds}\\{ml5,dsm}\\{ml0,ws9}\\{usm}", true);
    EXPECT_EQ(DocFind(xDoc, "w")->m_iLink, -2);
    CTextFloatStyle xStyle;
    ASSERT_TRUE(xDoc.GetStyle("", xStyle));
    EXPECT_EQ(xStyle.m_iMl, 10);
    // Restoring "m" brings back ml 5 and ws 4, each with a change item; the
    // auto paragraph comes last.
    EXPECT_EQ(xDoc.GetState().m_iMl, 5);
    EXPECT_EQ(xDoc.GetState().m_iWs, 4);
    const int32_t iLast = xDoc.NumItems() - 1;
    EXPECT_EQ(xDoc.GetItem(iLast).m_iType, TFT_Para);
    EXPECT_EQ(xDoc.GetItem(iLast - 2).m_iType, TFT_MarginLeft);
    EXPECT_EQ(xDoc.GetItem(iLast - 2).m_fX, 5.0);
    EXPECT_EQ(xDoc.GetItem(iLast - 1).m_iType, TFT_WordSpacing);
    // Clearing keeps the styles and resets the state.
    xDoc.Clear();
    EXPECT_EQ(xDoc.NumItems(), 0);
    EXPECT_EQ(xDoc.GetState().m_iMl, 0);
    EXPECT_TRUE(xDoc.GetStyle("m", xStyle));
}

struct SPosCase
{
    const char* m_pkMarkup;
    int32_t m_iWidth;
    const char* m_pkWord;
    int32_t m_iNth;
    double m_fX;
    double m_fY;
};

TEST(TextFloatLayout, ItemsLandWhereTheRulesPutThem)
{
    // Words are 10 pixels a byte, lines 10 high; ws is 4.
    // clang-format off
    const SPosCase axCases[] = {
        {"ab  cd",                              1000, "cd", 0,  24,  0},
        {"wo\\{fn1}rd",                         1000, "rd", 0,  24,  0},
        {"\\{txa b} cd",                        1000, "cd", 0,  34,  0},
        // A word wider than the line stands alone, first or later.
        {"aa bbbbbbbbbbbb cc",                  100,  "bbbbbbbbbbbb", 0, 0, 10},
        {"aa bbbbbbbbbbbb cc",                  100,  "cc", 0,  0,  20},
        {"bbbbbbbbbbbb cc",                     100,  "bbbbbbbbbbbb", 0, 0, 0},
        // Two paragraphs in a row: an empty line of 10 + ls + ps.
        {"\\{ls1,ps3}aa\\{p}\\{p}bb",           1000, "bb", 0,  0,  28},
        // Block: the last line stays left only when "p" follows its last word.
        {"\\{ab}aa bb cc dd\\{p}",              70,   "bb", 0,  25,  0},
        {"\\{ab}aa bb cc dd\\{p}",              70,   "cc", 0,  50,  0},
        {"\\{ab}aa bb cc dd ee\\{p}",           70,   "ee", 0,  24, 10},
        {"\\{ab}aa bb cc dd ee\\{fn0}\\{p}",    70,   "ee", 0,  50, 10},
        // One item on a block line: nothing to spread over, no division by zero.
        {"\\{ab}aaaa\\{fn0}\\{p}",              70,   "aaaa", 0, 0,  0},
        {"\\{ns1}\\{iipic}w",                   1000, "w",  0,  0,  12},
        {"\\{ar,hp5}ab.",                       100,  "ab.", 0, 75,  0},
        {"\\{ar,hp5}abc",                       100,  "abc", 0, 70,  0},
        {"\\{hp5},ab",                          100,  ",ab", 0, -5,  0},
        {"\\{ac}abcd",                          100,  "abcd", 0, 30, 0},
        {"\\{ml10,tb50}w",                      200,  "w",  0, 105,  0},
        {"\\{ta33}w",                           200,  "w",  0,  33,  0},
        {"\\{bo3}a\\{bo0}b",                    200,  "a",  0,   0,  0},
        {"\\{bo3}a\\{bo0}b",                    200,  "b",  0,  14,  3},
        // Floats take their reserves and end below their height.
        {"\\{is2}\\{ilpic}aa bb",               200,  "pic", 0,  0,  0},
        {"\\{is2}\\{ilpic}aa bb",               200,  "bb", 0,  46,  0},
        {"\\{is2}\\{ilpic}aa\\{br}bb\\{br}cc",  200,  "bb", 0,  22, 10},
        {"\\{is2}\\{ilpic}aa\\{br}bb\\{br}cc",  200,  "cc", 0,   0, 20},
        {"\\{is2}\\{irpic}aa",                  200,  "pic", 0, 180,  2},
        {"\\{is2}\\{irpic}aaaaaaaaaaaaaaaaa bb", 200, "bb", 0,   0, 10},
        {"\\{usnone}ab cd",                     1000, "cd", 0,  24,  0},
    };
    // clang-format on
    for (const SPosCase& krCase : axCases) {
        CTextFloatDocument xDoc;
        DocLayout(xDoc, krCase.m_pkMarkup, krCase.m_iWidth);
        const CTextFloatItem* pxItem = DocFind(xDoc, krCase.m_pkWord, krCase.m_iNth);
        ASSERT_NE(pxItem, nullptr) << krCase.m_pkMarkup;
        EXPECT_DOUBLE_EQ(pxItem->m_fX, krCase.m_fX) << krCase.m_pkMarkup << " " << krCase.m_pkWord;
        EXPECT_DOUBLE_EQ(pxItem->m_fY, krCase.m_fY) << krCase.m_pkMarkup << " " << krCase.m_pkWord;
    }
}

TEST(TextFloatLayout, OriginDirtyFlagAndBoundingBox)
{
    CTextFloatDocument xDoc;
    xDoc.SetOrigin(5, 7);
    DocLayout(xDoc, "ab cd\\{cp}", 1000);
    EXPECT_FALSE(xDoc.IsDirty());
    // The line ends with an invisible item: it is finished all the same.
    EXPECT_DOUBLE_EQ(DocFind(xDoc, "cd")->m_fX, 29.0);
    EXPECT_DOUBLE_EQ(DocFind(xDoc, "cd")->m_fY, 7.0);
    EXPECT_DOUBLE_EQ(xDoc.GetMinX(), 5.0);
    EXPECT_DOUBLE_EQ(xDoc.GetMaxRight(), 49.0);
    EXPECT_DOUBLE_EQ(xDoc.GetMaxBottom(), 17.0);
    xDoc.SetLayoutSize(1000, 1000);
    EXPECT_FALSE(xDoc.IsDirty());
    xDoc.SetLayoutSize(30, 1000);
    EXPECT_TRUE(xDoc.IsDirty());
    xDoc.Layout();
    EXPECT_DOUBLE_EQ(DocFind(xDoc, "cd")->m_fY, 17.0);
}

TEST(TextFloatEscape, PlayerTextShowsEveryByteAndOpensNoGroup)
{
    const char* const kapkHostile[] = {"\\{iiC:\\x.tga}", "\\{su7}",    "\\{co red}", "a\\\\{b", "x\\", "\\{",
                                       "\\{tx\\{}",       "plain words"};
    for (const char* pkLine : kapkHostile) {
        CTextFloatDocument xDoc;
        const YStr sEscaped = CTextFloatDocument::EscapeText(pkLine);
        xDoc.Parse(sEscaped.c_str(), false);
        std::string sShown;
        for (int32_t i = 0; i < xDoc.NumItems(); ++i) {
            EXPECT_EQ(xDoc.GetItem(i).m_iType, TFT_Text) << pkLine;
            EXPECT_EQ(xDoc.GetItem(i).m_iLink, 0) << pkLine;
            sShown += DocStr(xDoc.GetItem(i).m_sText);
        }
        std::string sExpected;
        for (const char* pkByte = pkLine; *pkByte != '\0'; ++pkByte) {
            if (*pkByte != ' ') {
                sExpected += *pkByte;
            }
        }
        EXPECT_EQ(sShown, sExpected) << pkLine;
    }
}

TEST(TextFloatHostile, LongUnclosedMarkupStaysBounded)
{
    tltest::CLogCapture xLog;
    std::string sText;
    const std::string sLong(10000, 'q');
    int32_t iSegments = 0;
    for (; sText.size() < (1u << 20); ++iSegments) {
        sText += "word \\{" + sLong + "," + "tx" + sLong + "} ";
    }
    sText += "tail \\{fn1,tx unclosed " + sLong;
    CTextFloatDocument xDoc;
    xDoc.Parse(sText.c_str(), true);
    int32_t iWords = 0;
    for (int32_t i = 0; i < xDoc.NumItems(); ++i) {
        const CTextFloatItem& krItem = xDoc.GetItem(i);
        EXPECT_LE(krItem.m_sText.GetLength(), CTextFloatDocument::kiMaxParamBytes);
        iWords += krItem.m_sText == "word" ? 1 : 0;
    }
    EXPECT_EQ(iWords, iSegments);
    // The unclosed group is dropped whole: no font change, "tail" and the paragraph last.
    EXPECT_EQ(xDoc.GetState().m_iFn, 0);
    EXPECT_EQ(DocStr(xDoc.GetItem(xDoc.NumItems() - 2).m_sText), "tail");
    EXPECT_TRUE(xLog.Has("Markup: a command group is not closed, dropped"));
    xDoc.SetLayoutSize(300, 1000);
    DocMeasure(xDoc);
    xDoc.Layout();
    EXPECT_FALSE(xDoc.IsDirty());
}

// Found by the markup fuzz target: a second layout read the far-off x of a
// laid-out word as a parameter value.
TEST(TextFloatHostile, ExtremeMarginsLayOutAgainWithoutOverflow)
{
    CTextFloatDocument xDoc;
    DocLayout(xDoc, "\\{o:mc1l{,mr-0111111111111111111111111111,ab}Some rd1", 200);
    xDoc.SetLayoutSize(37, 1000);
    xDoc.Layout();
    for (int32_t i = 0; i < xDoc.NumItems(); ++i) {
        EXPECT_TRUE(std::isfinite(xDoc.GetItem(i).m_fX));
    }
    EXPECT_EQ(xDoc.GetState().m_iMr, -2147483647);
}
