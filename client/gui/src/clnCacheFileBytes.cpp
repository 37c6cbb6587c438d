/*
 * Loads a whole file into a byte vector in chunks of 64 KiB and refuses one that holds more than
 * the caller's limit.
 */
#include "clnGui/clnCacheFileBytes.h"

#include "yem/yArc.h"

#include <algorithm>

namespace cln {

bool ReadCacheFileBytes(const YStr& p_krFile, size_t p_iMaxBytes, std::vector<uint8_t>& po_rxBytes)
{
    po_rxBytes.clear();
    YArc xArc;
    if (!xArc.OpenRead(p_krFile)) {
        return false;
    }
    constexpr uint32_t kiChunk = 65536;
    // A size equal to the limit still gets another read, because that read is what exposes an
    // oversized file.
    while (po_rxBytes.size() <= p_iMaxBytes) {
        const size_t iHave = po_rxBytes.size();
        po_rxBytes.resize(iHave + kiChunk);
        const int32_t iGot = xArc.DoData(po_rxBytes.data() + iHave, kiChunk);
        po_rxBytes.resize(iHave + static_cast<size_t>(std::max(iGot, 0)));
        if (iGot < static_cast<int32_t>(kiChunk)) {
            break;
        }
    }
    xArc.Close();
    return po_rxBytes.size() <= p_iMaxBytes;
}

}  // namespace cln
