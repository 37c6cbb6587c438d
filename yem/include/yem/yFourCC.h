#pragma once
#include "yem/yStr.h"

#include <cstdint>

// Four-character code: the first character in the low byte, so 'abcd' is
// stored as the bytes 0x61 0x62 0x63 0x64 from the lowest up.
class CFourCC
{
public:
    CFourCC() = default;
    CFourCC(uint32_t p_iValue) : m_iValue(p_iValue) {}
    // Up to four characters; a text that ends earlier leaves the high bytes 0.
    explicit CFourCC(const char* p_pkText);
    explicit CFourCC(const YStr& p_krText);

    CFourCC& operator=(uint32_t p_iValue);
    CFourCC& operator=(const YStr& p_krText);

    uint32_t GetValue() const { return m_iValue; }

    bool operator==(const CFourCC& p_krOther) const = default;

private:
    uint32_t m_iValue = 0;
};

static_assert(sizeof(CFourCC) == 4, "a four-character code is one 32-bit word");

// The code of a four-letter literal, in the same order, at compile time:
// for case labels and constants.
constexpr uint32_t FourCCCode(const char (&p_kacText)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(p_kacText[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(p_kacText[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(p_kacText[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(p_kacText[3])) << 24;
}

// The characters of the code, low byte first, up to the first zero byte.
YStr FourCCToYStr(CFourCC p_xCode);
