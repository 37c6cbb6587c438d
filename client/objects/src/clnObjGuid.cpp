/*
 * Makes GUIDs for new client objects, from the system on Windows and from a counter elsewhere; a
 * failure is logged and answered with a default GUID.
 */
#include "clnObjects/clnObjGuid.h"

#include "clnObjects/clnObjLog.h"
#include "zem/zemLog.h"

#include <cstring>

namespace cln {

bool MakeNewGuid(CGuid& po_rxGuid)
{
#if defined(_WIN32)
    return po_rxGuid.Generate();
#else
    static uint32_t s_iNext = 0;
    uint8_t aiBytes[CGuid::kiBytes] = {0x4F, 0x42, 0x4A};
    // Counting up first makes the first GUID end in 1. The counter fills bytes 12 to 15, so these
    // GUIDs differ only within one run of the process.
    ++s_iNext;
    std::memcpy(aiBytes + 12, &s_iNext, sizeof s_iNext);
    po_rxGuid.SetBytes(aiBytes);
    return true;
#endif
}

CGuid NewObjGuid()
{
    CGuid xGuid;
    if (!MakeNewGuid(xGuid)) {
        ZEM::LogPrint(kpkObjMgrChannel, kiLogError, "no GUID for a new client object");
        return CGuid();
    }
    return xGuid;
}

}  // namespace cln
