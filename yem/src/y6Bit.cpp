/*
 * Turns binary data into printable text and back, three bytes to four characters of six bits each.
 * The first group holds the byte length instead of data, so a decoder knows the size before it
 * reads on. Encode6Bit breaks lines at 72 characters, counting that first group, and Decode6Bit
 * steps over the breaks between groups. PutGroup and GetGroup must agree on the alphabet and on
 * the bit order.
 */
#include "yem/y6Bit.h"

#include <array>

namespace {

const char kcAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_";
static_assert(sizeof(kcAlphabet) == 65, "64 characters");

const int32_t kiGroupChars = 4;
const int32_t kiGroupBytes = 3;
const int32_t kiLineChars = 72;

// Value of each character; -1 outside the code.
const std::array<int8_t, 256> kviValue = [] {
    std::array<int8_t, 256> viValue{};
    viValue.fill(-1);
    for (int32_t i = 0; i < 64; ++i) {
        viValue[static_cast<uint8_t>(kcAlphabet[i])] = static_cast<int8_t>(i);
    }
    return viValue;
}();

void PutGroup(char* po_pcText, uint32_t p_iValue)
{
    // The lowest six bits come first: 64 gives "0100", as its digits are 0, 1, 0, 0.
    for (int32_t i = 0; i < kiGroupChars; ++i) {
        po_pcText[i] = kcAlphabet[(p_iValue >> (6 * i)) & 63];
    }
}

// Reads a group at p_rpkText and moves past it; -1, without reading past a
// terminator, when the four characters are not all of the code.
int32_t GetGroup(const char*& p_rpkText)
{
    // Four digits fill 24 bits, so a valid group is never negative and -1 can only mean failure.
    int32_t iValue = 0;
    for (int32_t i = 0; i < kiGroupChars; ++i) {
        const int32_t iDigit = kviValue[static_cast<uint8_t>(p_rpkText[i])];
        if (iDigit < 0) {
            return -1;
        }
        iValue |= iDigit << (6 * i);
    }
    p_rpkText += kiGroupChars;
    return iValue;
}

// Line ends after a group: up to two control characters, never the
// terminator.
void SkipLineEnd(const char*& p_rpkText)
{
    for (int32_t i = 0; i < 2 && *p_rpkText > 0 && *p_rpkText < 32; ++i) {
        ++p_rpkText;
    }
}

}  // namespace

YStr Encode6Bit(const void* p_pkData, int32_t p_iLength)
{
    if (p_iLength < 0 || p_iLength > ki6BitMaxLength || (p_pkData == nullptr && p_iLength > 0)) {
        return YStr();
    }
    const uint8_t* pkData = static_cast<const uint8_t*>(p_pkData);
    // One extra group carries the length: 51 bytes need 1 + 17 groups, 72 characters, and with the
    // line end 73.
    const int32_t iGroups = 1 + (p_iLength + kiGroupBytes - 1) / kiGroupBytes;
    const int32_t iChars = iGroups * kiGroupChars + iGroups * kiGroupChars / kiLineChars;
    YStr sText;
    char* pcOut = sText.GetBuffer(iChars);
    PutGroup(pcOut, static_cast<uint32_t>(p_iLength));
    int32_t iLine = kiGroupChars;
    int32_t iOut = kiGroupChars;
    for (int32_t i = 0; i < p_iLength; i += kiGroupBytes) {
        uint32_t iValue = pkData[i];
        iValue |= i + 1 < p_iLength ? uint32_t(pkData[i + 1]) << 8 : 0;
        iValue |= i + 2 < p_iLength ? uint32_t(pkData[i + 2]) << 16 : 0;
        PutGroup(pcOut + iOut, iValue);
        iOut += kiGroupChars;
        iLine += kiGroupChars;
        if (iLine == kiLineChars) {
            pcOut[iOut++] = '\n';
            iLine = 0;
        }
    }
    pcOut[iOut] = 0;
    return sText;
}

int32_t Decode6BitHeader(const char* p_pkText)
{
    if (p_pkText == nullptr) {
        return -1;
    }
    // The pointer is this function's own copy, so the caller's stays at the header.
    return GetGroup(p_pkText);
}

int32_t Decode6Bit(const char* p_pkText, void* po_pDest, int32_t p_iCapacity)
{
    const int32_t iLength = Decode6BitHeader(p_pkText);
    // Checked before the first write; a bad group further on still returns -1, with the earlier
    // groups already in the destination.
    if (iLength < 0 || p_iCapacity < iLength || (po_pDest == nullptr && iLength > 0)) {
        return -1;
    }
    uint8_t* pDest = static_cast<uint8_t*>(po_pDest);
    const char* pkAt = p_pkText + kiGroupChars;
    for (int32_t i = 0; i < iLength; i += kiGroupBytes) {
        const int32_t iValue = GetGroup(pkAt);
        if (iValue < 0) {
            return -1;
        }
        // The last group's padding is not stored: the destination only
        // needs the data length.
        for (int32_t k = 0; k < kiGroupBytes && i + k < iLength; ++k) {
            pDest[i + k] = static_cast<uint8_t>(iValue >> (8 * k));
        }
        SkipLineEnd(pkAt);
    }
    return iLength;
}
