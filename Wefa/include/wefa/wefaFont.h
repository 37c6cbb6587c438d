#pragma once
// The font a device makes: the UI only holds its pointer. Every font the
// toolkit makes is of kind "BMP".
#include "yem/yStr.h"

#include <cstdint>

namespace Weve {

class CFont
{
public:
    virtual int32_t GetKerning(uint32_t p_iFirst, uint32_t p_iSecond) const = 0;
    virtual YStr GetDescription() const = 0;
    // Four characters packed first-in-low-byte ("BMP" and a zero byte).
    virtual uint32_t GetKind() const = 0;
    virtual ~CFont() = default;
};

constexpr uint32_t kiFontKindBmp = 'B' | ('M' << 8) | ('P' << 16);
constexpr uint32_t kiFontKindNone = 'N' | ('O' << 8) | ('N' << 16) | (static_cast<uint32_t>('E') << 24);

}  // namespace Weve
