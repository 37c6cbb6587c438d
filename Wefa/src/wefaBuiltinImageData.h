#pragma once
// The built-in image table the build generates (tools/wefabuiltin.py).
#include <cstdint>

namespace Weve {

struct SBuiltinImageEntry
{
    const char* m_pkName;
    // Index of the image's width word in kaiBuiltinImageWords.
    int32_t m_iOffset;
};

extern const uint16_t kaiBuiltinImageWords[];
extern const SBuiltinImageEntry kaxBuiltinImages[];
extern const int32_t kiBuiltinImageCount;

}  // namespace Weve
