/*
 * Packs up to four characters into a 32-bit code, first character in the lowest byte, and unpacks
 * them again: "DXT1" gives 0x31545844.
 */
#include "yem/yFourCC.h"

namespace {

// Stops at the terminating zero: callers' texts may be shorter than four.
uint32_t CodeOfText(const char* p_pkText)
{
    uint32_t iCode = 0;
    for (int32_t i = 0; p_pkText != nullptr && i < 4 && p_pkText[i] != 0; ++i) {
        iCode |= static_cast<uint32_t>(static_cast<unsigned char>(p_pkText[i])) << (8 * i);
    }
    return iCode;
}

}  // namespace

CFourCC::CFourCC(const char* p_pkText) : m_iValue(CodeOfText(p_pkText)) {}

CFourCC::CFourCC(const YStr& p_krText) : m_iValue(CodeOfText(p_krText.c_str())) {}

CFourCC& CFourCC::operator=(uint32_t p_iValue)
{
    m_iValue = p_iValue;
    return *this;
}

CFourCC& CFourCC::operator=(const YStr& p_krText)
{
    m_iValue = CodeOfText(p_krText.c_str());
    return *this;
}

// Shorter codes come back at their own length: "AB" is 0x4241, and its zero upper bytes end the
// text early.
YStr FourCCToYStr(CFourCC p_xCode)
{
    char vcText[5];
    for (int32_t i = 0; i < 4; ++i) {
        vcText[i] = static_cast<char>((p_xCode.GetValue() >> (8 * i)) & 0xFF);
    }
    vcText[4] = 0;
    return YStr(vcText);
}
