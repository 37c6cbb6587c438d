/*
 * Converts a GUID between its bytes and two text forms, and compares and hashes it. Both forms
 * write the low half of a byte before the high half: 0x3A is "kd" in the letter form, where 'a'
 * stands for 0 and 'p' for 15, and "A3" in the hex form.
 */
#include "yem/yGuid.h"

#include "yMemCopy.h"
#include "yem/yByteOrder.h"

#include <cctype>
#include <cstring>

namespace {

const int32_t kiTextLetters = 2 * CGuid::kiBytes;

char HexDigit(uint32_t p_iNibble)
{
    return static_cast<char>(p_iNibble < 10 ? '0' + p_iNibble : 'A' + (p_iNibble - 10));
}

}  // namespace

void CGuid::FromString(const char* p_pkText)
{
    std::memset(m_viByte, 0, sizeof(m_viByte));
    const int32_t iLen = p_pkText != nullptr ? StrNLen(p_pkText, kiTextLetters) : 0;
    // Letters are taken in pairs and in either case. A short text leaves the remaining bytes 0,
    // and an odd last letter is dropped.
    for (int32_t i = 0; i + 1 < iLen; i += 2) {
        const int iLow = std::tolower(static_cast<unsigned char>(p_pkText[i])) - 'a';
        const int iHigh = std::tolower(static_cast<unsigned char>(p_pkText[i + 1])) - 'a';
        m_viByte[i / 2] = static_cast<uint8_t>(iLow + 16 * iHigh);
    }
}

bool CGuid::IsNull() const
{
    return (GetWord(0) | GetWord(1) | GetWord(2) | GetWord(3)) == 0;
}

int32_t CGuid::Compare(const CGuid& p_krOther) const
{
    const int iOrder = std::memcmp(m_viByte, p_krOther.m_viByte, kiBytes);
    return iOrder < 0 ? -1 : (iOrder > 0 ? 1 : 0);
}

YStr CGuid::ToString() const
{
    char vcText[kiTextLetters + 1];
    for (int32_t i = 0; i < kiBytes; ++i) {
        vcText[2 * i] = static_cast<char>('a' + (m_viByte[i] & 15));
        vcText[2 * i + 1] = static_cast<char>('a' + (m_viByte[i] >> 4));
    }
    vcText[kiTextLetters] = 0;
    return YStr(vcText);
}

YStr CGuid::ToHexString(int32_t p_iGroup, char p_cSeparator) const
{
    // Exactly enough for groups of one digit: kiTextLetters digits, one separator fewer than that,
    // and the closing zero.
    char vcText[2 * kiTextLetters];
    int32_t iOut = 0;
    for (int32_t iDigit = 0; iDigit < kiTextLetters; ++iDigit) {
        const uint8_t iByte = m_viByte[iDigit / 2];
        vcText[iOut++] = HexDigit(iDigit % 2 == 0 ? iByte & 15 : iByte >> 4);
        const bool bGroupEnd = p_iGroup > 0 && (iDigit + 1) % p_iGroup == 0;
        // No separator follows the last digit, even when a group ends there.
        if (bGroupEnd && iDigit + 1 < kiTextLetters && p_cSeparator != 0) {
            vcText[iOut++] = p_cSeparator;
        }
    }
    vcText[iOut] = 0;
    return YStr(vcText);
}

void CGuid::SetBytes(const uint8_t* p_pkBytes)
{
    std::memcpy(m_viByte, p_pkBytes, kiBytes);
}

uint32_t CGuid::GetWord(int32_t p_iIndex) const
{
    // The mask wraps the index into 0 to 3, so the read stays inside the bytes.
    return YReadLE32(m_viByte + 4 * (p_iIndex & 3));
}

uint32_t HashVal(const CGuid& p_krGuid)
{
    return p_krGuid.GetWord(0) ^ p_krGuid.GetWord(1) ^ p_krGuid.GetWord(2) ^ p_krGuid.GetWord(3);
}
