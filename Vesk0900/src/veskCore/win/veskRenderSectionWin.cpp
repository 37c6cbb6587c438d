/*
 * Builds a render section from a device's frame statistics, or from null without a device.
 */
#include "veskCore/veskRenderSection.h"

#include "veskCore/win/veskDirectGraphicsDevice.h"

namespace Vesk {

CRenderSection::CRenderSection(const char* p_pkName, CDXGDevice* p_pxDevice)
    : CRenderSection(p_pkName, p_pxDevice != nullptr ? &p_pxDevice->GetFrameStats() : nullptr)
{
}

}  // namespace Vesk
