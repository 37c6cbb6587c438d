/*
 * Breaks a speech bubble's text into lines and returns the byte offsets where they start.
 * LayoutBubbleText walks the text and asks BubbleLineEnd for the end of one line after another;
 * that takes whole words while the caller's measure keeps them below the width, and single
 * characters when no word fits. The result holds one entry more than there are lines: it begins
 * with 0 and ends with the text's length, so line i runs from entry i to entry i + 1.
 */
#include "clnGui/clnSpeechBubbles.h"

#include <algorithm>
#include <cstring>

namespace cln {

namespace {

bool BubbleBlank(char p_cChar)
{
    // The bytes of a multi-byte UTF-8 character are all 0x80 or above, so none of them is taken
    // for a blank.
    return p_cChar == ' ' || p_cChar == '\t' || p_cChar == '\r' || p_cChar == '\n';
}

// The next word boundary: past the non-blanks, then past the blanks.
int32_t BubbleNextBoundary(const char* p_pkText, int32_t p_iLength, int32_t p_iFrom)
{
    // Blanks go with the word before them: "ab  cd" from 0 gives 4. At the text's end the result
    // equals p_iFrom, which is what stops the loop in BubbleLineEnd.
    int32_t i = p_iFrom;
    while (i < p_iLength && !BubbleBlank(p_pkText[i])) {
        ++i;
    }
    while (i < p_iLength && BubbleBlank(p_pkText[i])) {
        ++i;
    }
    return i;
}

// One UTF-8 character further.
int32_t BubbleNextChar(const char* p_pkText, int32_t p_iLength, int32_t p_iFrom)
{
    // The first byte is stepped over unchecked, so from the last character the result is p_iLength
    // and from p_iLength it is one more; the caller's bound has to catch that.
    int32_t i = p_iFrom + 1;
    while (i < p_iLength && (static_cast<uint8_t>(p_pkText[i]) & 0xC0u) == 0x80u) {
        ++i;
    }
    return i;
}

// Returns the offset just past the line, or p_iStart when not even one character fits. A piece
// exactly p_iMaxWidth wide already counts as too wide.
int32_t BubbleLineEnd(const char* p_pkText, int32_t p_iLength, int32_t p_iStart, int32_t p_iMaxWidth,
                      const FBubbleMeasure& p_krMeasure)
{
    int32_t iEnd = p_iStart;
    for (int32_t iNext = BubbleNextBoundary(p_pkText, p_iLength, p_iStart);
         iNext > iEnd && p_krMeasure(p_iStart, iNext) < p_iMaxWidth;
         iNext = BubbleNextBoundary(p_pkText, p_iLength, iNext)) {
        iEnd = iNext;
    }
    if (iEnd == p_iStart) {
        // Not even the first word fits: break between characters.
        for (int32_t iNext = BubbleNextChar(p_pkText, p_iLength, p_iStart);
             iNext <= p_iLength && p_krMeasure(p_iStart, iNext) < p_iMaxWidth;
             iNext = BubbleNextChar(p_pkText, p_iLength, iNext)) {
            iEnd = iNext;
        }
    }
    // Blanks include line feeds, so the words taken may span several; the line is cut after the
    // first. "a\n\nb" thus gives the starts 0, 2 and 3, which keeps the empty line. With nothing
    // taken the search covers no bytes and iEnd stands.
    const void* pkFeed = std::memchr(p_pkText + p_iStart, '\n', static_cast<size_t>(iEnd - p_iStart));
    return pkFeed != nullptr ? static_cast<int32_t>(static_cast<const char*>(pkFeed) - p_pkText) + 1 : iEnd;
}

}  // namespace

std::vector<int32_t> LayoutBubbleText(const YStr& p_krText, int32_t p_iMaxWidth, int32_t p_iMaxLines,
                                      const FBubbleMeasure& p_krMeasure)
{
    const char* pkText = p_krText.c_str();
    const int32_t iLength = p_krText.GetLength();
    const int32_t iMaxLines = std::max(p_iMaxLines, 1);
    std::vector<int32_t> aiStarts{0};
    // The list already holds the 0, so it may grow to iMaxLines + 1 entries: a limit of 2 allows
    // {0, a, b}.
    for (int32_t iStart = 0; iStart < iLength && static_cast<int32_t>(aiStarts.size()) <= iMaxLines;) {
        const int32_t iEnd = BubbleLineEnd(pkText, iLength, iStart, p_iMaxWidth, p_krMeasure);
        // No character fits this width; going on would only add the same offset again.
        if (iEnd == iStart) {
            break;
        }
        aiStarts.push_back(iEnd);
        iStart = iEnd;
    }
    // An empty text, or a first line that took nothing, still yields one line, from 0 to the
    // length.
    if (aiStarts.size() == 1) {
        aiStarts.push_back(iLength);
    }
    // The last line takes what did not fit.
    aiStarts.back() = iLength;
    return aiStarts;
}

}  // namespace cln
