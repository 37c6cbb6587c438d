/*
 * Finds a built-in image by name, ignoring case, and copies it into a bitmap store; its words are
 * width, height, then 16-bit pixels.
 */
#include "wefa/wefaBitmapRegistry.h"
#include "wefaBuiltinImageData.h"

#include <cstring>

namespace Weve {

int32_t CBuiltinImageLoader::NumImages()
{
    return kiBuiltinImageCount;
}

bool CBuiltinImageLoader::Load(const YStr& p_krName, CBitmapData& po_rxStore)
{
    for (int32_t i = 0; i < kiBuiltinImageCount; ++i) {
        if (p_krName.CompareNoCase(kaxBuiltinImages[i].m_pkName) != 0) {
            continue;
        }
        const uint16_t* pkWords = kaiBuiltinImageWords + kaxBuiltinImages[i].m_iOffset;
        if (!po_rxStore.Allocate(pkWords[0], pkWords[1], "built-in image")) {
            return false;
        }
        // The pixels start after the two size words; each takes two bytes.
        std::memcpy(po_rxStore.m_pPixels, pkWords + 2, static_cast<size_t>(po_rxStore.m_iPixelCount) * 2);
        return true;
    }
    return false;
}

}  // namespace Weve
