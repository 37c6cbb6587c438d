/*
 * Checks that a byte block splits exactly into records, each with a prefix that repeats the length
 * at the record's start.
 */
#include "net/vornFrame.h"

// A count of zero passes as valid, because the loop never runs.
bool IsValidRecordStream(const uint8_t* p_pkBytes, int32_t p_iCount)
{
    int64_t iPos = 0;
    while (iPos < p_iCount) {
        if (p_iCount - iPos < kiRecordPrefixBytes + kiMinRecordBytes) {
            return false;
        }
        const uint32_t iPrefix = YReadLE32(p_pkBytes + iPos);
        const uint32_t iLength = YReadLE32(p_pkBytes + iPos + kiRecordPrefixBytes);
        // The remaining size is compared in 64 bits, so a huge length cannot wrap around.
        if (iPrefix != iLength || iLength < static_cast<uint32_t>(kiMinRecordBytes) ||
            iLength > static_cast<uint64_t>(p_iCount - iPos - kiRecordPrefixBytes)) {
            return false;
        }
        iPos += kiRecordPrefixBytes + static_cast<int64_t>(iLength);
    }
    return true;
}
