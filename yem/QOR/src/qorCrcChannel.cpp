/*
 * Folds each written block into the running CRC, storing no bytes.
 */
#include "qorCrcChannel.h"

#include "yem/yCrc32.h"

int32_t CCrcChannel::Write(const void* p_pkSource, int32_t p_iCount)
{
    if (p_iCount <= 0) {
        return 0;
    }
    m_iCrc = YCrc32(p_pkSource, p_iCount, m_iCrc);
    return p_iCount;
}
