/*
 * Checks names and ranges from a peer by plain text and integer tests, with one helper matching
 * the part that both name forms share.
 */
#include "vornWndForm.h"

#include <cstring>

namespace {

// The prefix and the guid letters; the rest of the text after them.
const char* WndFormSkipName(const char* p_pkName)
{
    const size_t iPrefix = std::strlen(kpkWndPrefix);
    if (p_pkName == nullptr || std::strncmp(p_pkName, kpkWndPrefix, iPrefix) != 0) {
        return nullptr;
    }
    const char* pkLetter = p_pkName + iPrefix;
    for (int32_t i = 0; i < kiWndGuidLetters; ++i, ++pkLetter) {
        // The closing zero lies outside 'a'..'p', so a short name stops here before the walk
        // passes its end.
        if (*pkLetter < 'a' || *pkLetter > 'p') {
            return nullptr;
        }
    }
    return pkLetter;
}

}  // namespace

bool IsWndWindowName(const char* p_pkName)
{
    const char* pkRest = WndFormSkipName(p_pkName);
    return pkRest != nullptr && *pkRest == '\0';
}

bool IsWndClassName(const char* p_pkName)
{
    const char* pkRest = WndFormSkipName(p_pkName);
    return pkRest != nullptr && std::strcmp(pkRest, kpkWndClassSuffix) == 0;
}

bool WndRangeFits(uint64_t p_iOffset, uint64_t p_iLength)
{
    // Testing the length first keeps the subtraction from wrapping; a length of 65,536 fits at
    // offset 0 alone.
    return p_iLength > 0 && p_iLength <= kiWndSharedBytes && p_iOffset <= kiWndSharedBytes - p_iLength;
}
