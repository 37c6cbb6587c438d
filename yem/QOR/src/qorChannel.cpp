#include "qor/qorChannel.h"

int32_t CQorChannel::Skip(int32_t p_iDelta)
{
    // Wraps like the 32-bit position it is instead of overflowing.
    const uint32_t iTarget = static_cast<uint32_t>(Tell()) + static_cast<uint32_t>(p_iDelta);
    return Seek(static_cast<int32_t>(iTarget));
}
