#include "yGuid.h"

#include "yMemCopy.h"

#include <atomic>
#include <cctype>
#include <cstring>
#if !defined(_WIN32)
#include <random>
#endif

namespace {

std::atomic<CGuid::SourceFunc> g_pfSource{&CGuid::PlatformSource};

const int32_t kiTextLetters = 2 * CGuid::kiBytes;

char HexDigit(uint32_t p_iNibble)
{
    return static_cast<char>(p_iNibble < 10 ? '0' + p_iNibble : 'A' + (p_iNibble - 10));
}

}

void CGuid::FromString(const char* p_pkText)
{
    std::memset(m_viByte, 0, sizeof(m_viByte));
    const int32_t iLen = p_pkText != nullptr ? StrNLen(p_pkText, kiTextLetters) : 0;
    for (int32_t i = 0; i + 1 < iLen; i += 2) {
        const int iLow = std::tolower(static_cast<unsigned char>(p_pkText[i])) - 'a';
        const int iHigh = std::tolower(static_cast<unsigned char>(p_pkText[i + 1])) - 'a';
        m_viByte[i / 2] = static_cast<uint8_t>(iLow + 16 * iHigh);
    }
}

bool CGuid::Generate()
{
    uint8_t viNew[kiBytes] = {};
    const bool bMade = g_pfSource.load()(viNew);
    SetBytes(viNew);
    if (!bMade || IsNull()) {
        *this = CGuid();
        return false;
    }
    return true;
}

CGuid::SourceFunc CGuid::SetSource(SourceFunc p_pfSource)
{
    return g_pfSource.exchange(p_pfSource != nullptr ? p_pfSource : &CGuid::PlatformSource);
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
    char vcText[2 * kiTextLetters];
    int32_t iOut = 0;
    for (int32_t iDigit = 0; iDigit < kiTextLetters; ++iDigit) {
        const uint8_t iByte = m_viByte[iDigit / 2];
        vcText[iOut++] = HexDigit(iDigit % 2 == 0 ? iByte & 15 : iByte >> 4);
        const bool bGroupEnd = p_iGroup > 0 && (iDigit + 1) % p_iGroup == 0;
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
    const uint8_t* pkWord = m_viByte + 4 * (p_iIndex & 3);
    return pkWord[0] | (pkWord[1] << 8) | (pkWord[2] << 16) | (static_cast<uint32_t>(pkWord[3]) << 24);
}

uint32_t HashVal(const CGuid& p_krGuid)
{
    return p_krGuid.GetWord(0) ^ p_krGuid.GetWord(1) ^ p_krGuid.GetWord(2) ^ p_krGuid.GetWord(3);
}

#if !defined(_WIN32)
// Without the RPC library: a random (version 4) id from the system's entropy.
bool CGuid::PlatformSource(uint8_t* po_piBytes)
{
    try {
        std::random_device xEntropy;
        for (int32_t i = 0; i < kiBytes; i += 4) {
            const uint32_t iWord = xEntropy();
            std::memcpy(po_piBytes + i, &iWord, 4);
        }
    } catch (...) {
        return false;
    }
    po_piBytes[7] = static_cast<uint8_t>((po_piBytes[7] & 0x0F) | 0x40);  // Data3's high byte
    po_piBytes[8] = static_cast<uint8_t>((po_piBytes[8] & 0x3F) | 0x80);
    return true;
}
#endif
