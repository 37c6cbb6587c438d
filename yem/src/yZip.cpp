#include "yem/yZip.h"

#include <zlib.h>

namespace {

// Rejects what zlib would misread: negative lengths, missing buffers.
bool ValidBuffers(const void* p_pkSource, int32_t p_iSourceLen, const void* p_pkDest, int32_t p_iDestLen)
{
    if (p_iSourceLen < 0 || p_iDestLen < 0) {
        return false;
    }
    return (p_pkSource != nullptr || p_iSourceLen == 0) && (p_pkDest != nullptr || p_iDestLen == 0);
}

}  // namespace

// Constant-initialised, so that a hook set before main is never overwritten.
constinit YZip::FailureHook YZip::ms_pfFailureHook = nullptr;

YZip::FailureHook YZip::SetFailureHook(FailureHook p_pfHook)
{
    FailureHook pfOld = ms_pfFailureHook;
    ms_pfFailureHook = p_pfHook;
    return pfOld;
}

void YZip::SetLevel(int32_t p_iLevel)
{
    m_iLevel = p_iLevel < 0 ? 0 : (p_iLevel > 9 ? 9 : p_iLevel);
}

int32_t YZip::Compress(const void* p_pkSource, int32_t p_iSourceLen, void* po_pDest, int32_t& p_riDestLen) const
{
    int32_t iResult = Z_STREAM_ERROR;
    uLongf iDestLen = 0;
    if (ValidBuffers(p_pkSource, p_iSourceLen, po_pDest, p_riDestLen)) {
        iDestLen = static_cast<uLongf>(p_riDestLen);
        iResult = compress2(static_cast<Bytef*>(po_pDest), &iDestLen, static_cast<const Bytef*>(p_pkSource),
                            static_cast<uLong>(p_iSourceLen), m_iLevel);
    }
    // zlib leaves the partial size after running out of room; a caller that
    // only looks at the length must not send a cut stream.
    p_riDestLen = iResult == Z_OK ? static_cast<int32_t>(iDestLen) : 0;
    if (iResult != Z_OK && ms_pfFailureHook != nullptr) {
        ms_pfFailureHook(iResult);
    }
    return iResult;
}

int32_t YZip::Uncompress(const void* p_pkSource, int32_t p_iSourceLen, void* po_pDest, int32_t& p_riDestLen) const
{
    int32_t iResult = Z_STREAM_ERROR;
    uLongf iDestLen = 0;
    if (ValidBuffers(p_pkSource, p_iSourceLen, po_pDest, p_riDestLen)) {
        iDestLen = static_cast<uLongf>(p_riDestLen);
        iResult = uncompress(static_cast<Bytef*>(po_pDest), &iDestLen, static_cast<const Bytef*>(p_pkSource),
                             static_cast<uLong>(p_iSourceLen));
    }
    p_riDestLen = iResult == Z_OK ? static_cast<int32_t>(iDestLen) : 0;
    return iResult;
}
