/*
 * Rewrites a string into leetspeak by claiming characters group by group and then emitting the
 * result in one pass. The order of the table is its priority: a character taken by an earlier
 * group is closed to later ones, and replacements are not scanned again. The pick among
 * replacements depends only on position, pattern length and group, so the same text gives the same
 * result each time, and CTiledCanvas can measure and draw through TextFunsform with matching
 * widths.
 */
#include "wefa/weveTiledCanvas.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace Weve {

namespace {

// Groups of a pattern and its replacements, each ended by an empty entry;
// two empty entries end the table.
// clang-format off
const char* const kapkFunsformTable[] = {
    "N", "|\\|", "n", "n", "n", "",
    "you", "j00", "",
    "elite", "1337", "",
    "hacker", "h4x0r", "",
    "s ", "z ", "",
    "i", "I", "!", "1", "",
    "ea", "33", "ew", "",
    "cool", "k3w|", "",
    "oo", "00", "ew", "",
    "c", "c", "k", "",
    "w", "w", "w", "w", "\\/\\/", "",
    "o", "0", "()", "",
    "e", "3", "E", "",
    "s", "5", "s", "",
    "a", "A", "4", "",
    "l", "|", "1", "|_", "",
    "t", "7", "t", "",
    "u", "U", "",
    "g", "g", "G", "9", "",
    ""};
// clang-format on

bool FunsformMatches(const char* p_pkText, int32_t p_iLength, int32_t p_iAt, const char* p_pkPattern,
                     int32_t p_iPatternLength)
{
    if (p_iAt + p_iPatternLength > p_iLength) {
        return false;
    }
    for (int32_t i = 0; i < p_iPatternLength; ++i) {
        if (std::tolower(static_cast<unsigned char>(p_pkText[p_iAt + i])) !=
            std::tolower(static_cast<unsigned char>(p_pkPattern[i]))) {
            return false;
        }
    }
    return true;
}

// The fixed pick: a mix of the position, the pattern length and the group.
int32_t FunsformPick(int32_t p_iAt, int32_t p_iPatternLength, int32_t p_iGroup, int32_t p_iChoices)
{
    // Unsigned arithmetic lets the products wrap without undefined behaviour. An "N" at position 0
    // gives 40503, shifted right by 7 that is 316, and 316 % 4 picks choice 0.
    const uint32_t iMix = static_cast<uint32_t>(p_iAt) * 2654435761u ^
                          static_cast<uint32_t>(p_iPatternLength) * 40503u ^ static_cast<uint32_t>(p_iGroup) * 9973u;
    return static_cast<int32_t>((iMix >> 7) % static_cast<uint32_t>(p_iChoices));
}

}  // namespace

YStr TextFunsform(const YStr& p_krText)
{
    const char* pkText = p_krText.c_str();
    const int32_t iLength = p_krText.GetLength();
    // -1 unclaimed, -2 consumed, otherwise the table entry replacing it.
    std::vector<int32_t> aiClaim(static_cast<size_t>(iLength), -1);
    int32_t iEntry = 0;
    for (int32_t iGroup = 0; kapkFunsformTable[iEntry][0] != '\0'; ++iGroup) {
        const char* pkPattern = kapkFunsformTable[iEntry];
        const int32_t iPatternLength = static_cast<int32_t>(std::strlen(pkPattern));
        const int32_t iFirstChoice = iEntry + 1;
        int32_t iChoices = 0;
        while (kapkFunsformTable[iFirstChoice + iChoices][0] != '\0') {
            ++iChoices;
        }
        // A group without replacements claims nothing, which also keeps FunsformPick from dividing
        // by zero.
        for (int32_t i = 0; i < iLength && iChoices > 0; ++i) {
            // Only the first and last characters are tested, which holds while no earlier group
            // can claim just the inside of a later pattern. The min keeps the index in range near
            // the end of the text, where FunsformMatches then refuses.
            if (aiClaim[static_cast<size_t>(i)] != -1 ||
                aiClaim[static_cast<size_t>(std::min(i + iPatternLength, iLength) - 1)] != -1 ||
                !FunsformMatches(pkText, iLength, i, pkPattern, iPatternLength)) {
                continue;
            }
            aiClaim[static_cast<size_t>(i)] = iFirstChoice + FunsformPick(i, iPatternLength, iGroup, iChoices);
            for (int32_t k = 1; k < iPatternLength; ++k) {
                aiClaim[static_cast<size_t>(i + k)] = -2;
            }
        }
        // Steps over the replacements and their empty entry: group 0 has four, so the next pattern
        // is at 1 + 4 + 1 = 6.
        iEntry = iFirstChoice + iChoices + 1;
    }
    std::string sOut;
    sOut.reserve(static_cast<size_t>(iLength) * 2);
    for (int32_t i = 0; i < iLength; ++i) {
        const int32_t iClaim = aiClaim[static_cast<size_t>(i)];
        if (iClaim >= 0) {
            sOut += kapkFunsformTable[iClaim];
        } else if (iClaim == -1) {
            sOut += static_cast<char>(std::tolower(static_cast<unsigned char>(pkText[i])));
        }
    }
    return YStr(sOut.c_str());
}

}  // namespace Weve
