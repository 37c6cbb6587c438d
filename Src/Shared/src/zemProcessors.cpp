/*
 * Sets which processors the process may use and which one it should prefer, from a pair of
 * settings chosen by role. All access to settings and system goes through CProcessorEnv.
 */
#include "zem/zemProcessors.h"

#include "zem/zemLog.h"

#include "yem/yLog.h"

namespace ZEM {

namespace {
const char* const kpkProcessorsChannel = "Zem.GameShared.BasicTypes";
}

// Returns the lowest processor present in both masks, or -1 if there is none. Enable 12 and prefer
// 6 share the value 4, which is bit 2, so the result is 2.
int32_t PreferredProcessor(uint32_t p_iEnable, uint32_t p_iPrefer)
{
    const uint32_t iBoth = p_iEnable & p_iPrefer;
    for (int32_t i = 0; i < 32; ++i) {
        if ((iBoth & (uint32_t(1) << i)) != 0) {
            return i;
        }
    }
    return -1;
}

void AssignProcessors(int32_t p_iRole, CProcessorEnv& p_rxEnv)
{
    const char* pkEnableKey = nullptr;
    const char* pkPreferKey = nullptr;
    if (p_iRole == kiProcessorRoleClient) {
        pkEnableKey = "Global/CPUAssign/ClientEnable";
        pkPreferKey = "Global/CPUAssign/ClientPrefer";
    } else if (p_iRole == kiProcessorRoleServer) {
        pkEnableKey = "Global/CPUAssign/ServerEnable";
        pkPreferKey = "Global/CPUAssign/ServerPrefer";
    } else {
        return;
    }
    // Settings hold masks as signed text: -1 is every processor, not a
    // sign-extended 64-bit mask.
    const uint32_t iEnable = static_cast<uint32_t>(p_rxEnv.ReadSetting(pkEnableKey));
    const uint32_t iPrefer = static_cast<uint32_t>(p_rxEnv.ReadSetting(pkPreferKey));
    // A zero mask would allow no processor at all, so it leaves everything as it is.
    if (iEnable == 0) {
        return;
    }
    if (!p_rxEnv.SetProcessMask(iEnable)) {
        LogPrint(kpkProcessorsChannel, kiLogWarn, "AssignProcessors: mask 0x%08X refused, processors unchanged",
                 static_cast<unsigned>(iEnable));
        return;
    }
    // Chosen only after the mask has been accepted and always from within it. Without a common bit
    // no ideal processor is set.
    const int32_t iIdeal = PreferredProcessor(iEnable, iPrefer);
    if (iIdeal >= 0) {
        p_rxEnv.SetIdealProcessor(iIdeal);
    }
}

}  // namespace ZEM
