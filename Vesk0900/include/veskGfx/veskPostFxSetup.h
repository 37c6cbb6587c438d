#pragma once
// What the application gives for its post effects: the fog-of-war look
// that picks the fog filters of the first chain.
#include <cstdint>
#include <vector>

namespace Vesk {

struct SPostFxSetup
{
    bool m_bFogVisible = true;
    int32_t m_iRendererType = 1;
    // 0x00RRGGBB.
    uint32_t m_iFogColour = 0;
    // One alpha per fog layer, the first 255.
    std::vector<int32_t> m_viLayerAlphas;
};

}  // namespace Vesk
