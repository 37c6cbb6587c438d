/*
 * Reads numbers from script text: single integer constants whose last letter picks the base, and
 * lists of integers or floats. The list scanners fill the caller's array up to its size and return
 * how many values they stored, stopping at the first text that is no number.
 */
#include "zsl/zslConstParse.h"

#include "yem/yStr.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kiMaxBinaryDigits = 32;

// Walks from the last digit to the left, bit 0 first: "0101b" sets bits 0 and 2 and gives 5. Any
// character other than '1' counts as 0.
int32_t ParseBinary(const char* p_pkText, int32_t p_iLength)
{
    uint32_t iValue = 0;
    // p_iLength - 1 is the 'b'; index 0 is never read.
    for (int32_t i = 0, iPos = p_iLength - 2; i < kiMaxBinaryDigits && iPos >= 1; ++i, --iPos) {
        if (p_pkText[iPos] == '1') {
            iValue |= 1u << i;
        }
    }
    return static_cast<int32_t>(iValue);
}

int32_t HexDigit(char p_cChar)
{
    if (p_cChar >= '0' && p_cChar <= '9') {
        return p_cChar - '0';
    }
    if (p_cChar >= 'A' && p_cChar <= 'F') {
        return p_cChar - 'A' + 10;
    }
    return -1;
}

int32_t ParseHex(const char* p_pkText)
{
    auto Upper = [](char p_cChar) { return static_cast<char>(std::toupper(static_cast<unsigned char>(p_cChar))); };
    const char* pkChar = p_pkText;
    if (Upper(*pkChar) == '0') {
        ++pkChar;
    }
    if (Upper(*pkChar) == 'X') {
        ++pkChar;
    }
    uint32_t iValue = 0;
    // Stops at the first character that is no hex digit, normally the closing 'h': "0FFh" gives
    // 255. Beyond eight digits the highest ones are shifted out.
    for (int32_t iDigit = HexDigit(Upper(*pkChar)); iDigit >= 0; iDigit = HexDigit(Upper(*++pkChar))) {
        iValue = (iValue << 4) | static_cast<uint32_t>(iDigit);
    }
    return static_cast<int32_t>(iValue);
}

}  // namespace

int32_t ParseIntConstant(const char* p_pkText)
{
    if (p_pkText == nullptr) {
        return 0;
    }
    const int32_t iLength = static_cast<int32_t>(std::strlen(p_pkText));
    // The suffix letters are matched in lower case only.
    if (iLength > 0 && p_pkText[iLength - 1] == 'b') {
        return ParseBinary(p_pkText, iLength);
    }
    if (iLength > 0 && p_pkText[iLength - 1] == 'h') {
        return ParseHex(p_pkText);
    }
    return YTextToInt32(p_pkText);
}

int32_t ScanIntList(const char* p_pkText, int32_t* po_piValues, int32_t p_iMax)
{
    if (p_pkText == nullptr) {
        return 0;
    }
    int32_t iCount = 0;
    const char* pkPos = p_pkText;
    while (iCount < p_iMax) {
        char* pcEnd = nullptr;
        // strtoll sets errno only on failure, so an old ERANGE would end the list too early.
        errno = 0;
        const long long iValue = std::strtoll(pkPos, &pcEnd, 10);
        // A value outside 32 bits ends the list and is not stored: "5 3000000000 7" gives one
        // value.
        if (pcEnd == pkPos || errno == ERANGE || iValue > INT32_MAX || iValue < INT32_MIN) {
            break;
        }
        po_piValues[iCount++] = static_cast<int32_t>(iValue);
        pkPos = pcEnd;
    }
    return iCount;
}

int32_t ScanFloatList(const char* p_pkText, float* po_pfValues, int32_t p_iMax)
{
    if (p_pkText == nullptr) {
        return 0;
    }
    int32_t iCount = 0;
    const char* pkPos = p_pkText;
    while (iCount < p_iMax) {
        char* pcEnd = nullptr;
        const float fValue = std::strtof(pkPos, &pcEnd);
        if (pcEnd == pkPos) {
            break;
        }
        po_pfValues[iCount++] = fValue;
        pkPos = pcEnd;
    }
    return iCount;
}
