#pragma once
#include "yem/yStr.h"

#include <cstdint>

// 16-byte unique id: the bytes of a Windows GUID in memory order (Data1,
// Data2, Data3, Data4). All zero is the null guid.
class CGuid
{
public:
    static const int32_t kiBytes = 16;

    // Fills kiBytes bytes with a new id; false when none could be made.
    using SourceFunc = bool (*)(uint8_t* po_piBytes);

    CGuid() = default;
    CGuid(const CGuid& p_krOther) = default;
    explicit CGuid(const char* p_pkText) { FromString(p_pkText); }
    CGuid& operator=(const CGuid& p_krOther) = default;
    void Set(const CGuid& p_krOther) { *this = p_krOther; }

    // Reads the 32-letter form of ToString. Letters are not validated; a
    // shorter text leaves the remaining bytes 0.
    void FromString(const char* p_pkText);
    void FromYStr(const YStr& p_krText) { FromString(p_krText.c_str()); }

    // Makes a new unique id. On failure the guid is null and false comes back:
    // the null guid is never handed out as a fresh id. (Windows build)
    [[nodiscard]] bool Generate();
    // The platform's id source, the RPC library. (Windows build)
    static bool PlatformSource(uint8_t* po_piBytes);
    // Puts another source in place of the platform's; null restores it.
    // Returns the source used before. (Windows build)
    static SourceFunc SetSource(SourceFunc p_pfSource);

    bool IsNull() const;
    // -1, 0 or 1 by the first differing byte in memory order.
    int32_t Compare(const CGuid& p_krOther) const;
    bool operator>(const CGuid& p_krOther) const { return Compare(p_krOther) > 0; }
    bool operator==(const CGuid& p_krOther) const { return Compare(p_krOther) == 0; }
    bool operator!=(const CGuid& p_krOther) const { return Compare(p_krOther) != 0; }

    // Two letters 'a'..'p' per byte, low nibble first: 0x1F gives "pb".
    YStr ToString() const;
    // Upper-case hexadecimal, low nibble first; p_cSeparator after every
    // p_iGroup digits except the last (none when p_iGroup <= 0).
    YStr ToHexString(int32_t p_iGroup, char p_cSeparator) const;

    const uint8_t* GetBytes() const { return m_viByte; }
    void SetBytes(const uint8_t* p_pkBytes);
    // Word 0..3 of the bytes, read little-endian.
    uint32_t GetWord(int32_t p_iIndex) const;

private:
    alignas(4) uint8_t m_viByte[kiBytes] = {};
};

static_assert(sizeof(CGuid) == CGuid::kiBytes, "a guid is its 16 bytes");

// XOR of the four words; guid-keyed tables pick buckets by its low bits.
uint32_t HashVal(const CGuid& p_krGuid);
