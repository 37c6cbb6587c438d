// Parsing and laying out 50 KB of markup (words, fonts, colours, links,
// tabs, paragraphs) against splitting the same text on white space into
// std::string words, measured in the same run.
#include "benchHarness.h"
#include "wefa/wefaTextFloatDoc.h"
#include "yem/yStartUp.h"

#include <string>
#include <vector>

namespace {

constexpr int kiMarkupBenchRounds = 7;
// A lower bound of 51,200 bytes: MarkupBenchText stops after the piece that reaches it.
constexpr size_t kiMarkupBenchBytes = 50 * 1024;

std::string MarkupBenchText()
{
    static const char* const kapkPieces[] = {
        "The ",  "quick ", "\\{fn1}brown\\{fn0} ", "fox ", "\\{co red}jumps\\{cp} ", "over ", "\\{su3}the\\{su0} ",
        "lazy ", "dog. ",  "\\{tb50}tabbed ",      "\\{p}"};
    std::string sText;
    for (size_t i = 0; sText.size() < kiMarkupBenchBytes; ++i) {
        // The pieces are appended whole and in turn, starting over after the last, so no markup
        // tag is ever cut in half at the end of the text.
        sText += kapkPieces[i % (sizeof(kapkPieces) / sizeof(kapkPieces[0]))];
    }
    return sText;
}

}  // namespace

int main()
{
    YStartUp();
    const std::string sText = MarkupBenchText();
    bench::Report(
        "parse+layout 50 KB markup", "split on blanks", kiMarkupBenchRounds,
        [&] {
            Weve::CTextFloatDocument xDoc;
            xDoc.Parse(sText.c_str(), true);
            for (int32_t i = 0; i < xDoc.NumItems(); ++i) {
                if (xDoc.GetItem(i).IsVisible()) {
                    Weve::CTextFloatItem& rxItem = xDoc.EditItem(i);
                    // Layout needs item sizes, which are set here without any font: 7 units per
                    // character and 13 in height, so a five-character text is 35 wide. This has to
                    // happen between Parse and Layout.
                    rxItem.m_fWidth = 7.0 * rxItem.m_sText.GetLength();
                    rxItem.m_fAscent = 10.0;
                    rxItem.m_fDescent = 3.0;
                }
            }
            xDoc.SetLayoutSize(400, 300);
            xDoc.Layout();
            bench::Keep(static_cast<long long>(xDoc.GetMaxBottom()) + xDoc.NumItems());
        },
        [&] {
            std::vector<std::string> asWords;
            size_t iStart = 0;
            // Running one step past the last character closes a final word that no blank follows;
            // the size test comes first, so that position is not read.
            for (size_t i = 0; i <= sText.size(); ++i) {
                // The cast keeps bytes above 0x7F from turning negative and counting as blanks.
                if (i == sText.size() || static_cast<unsigned char>(sText[i]) <= 0x20) {
                    // Adjacent blanks give an empty span, which is dropped.
                    if (i > iStart) {
                        asWords.emplace_back(sText, iStart, i - iStart);
                    }
                    iStart = i + 1;
                }
            }
            bench::Keep(static_cast<long long>(asWords.size()));
        });
    return 0;
}
