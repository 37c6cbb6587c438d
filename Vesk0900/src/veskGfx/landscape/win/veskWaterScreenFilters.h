#pragma once
// What the water renderer needs of the screen-effects module ("FXPOSTFX"):
// a copy of the back buffer taken before the water is drawn, and the water
// reflection filter's image. The module offers this face; the water finds
// it by the module's id.
#include "yem/yEvtClass.h"

namespace Vesk {

class CDXGBaseTexture;

class IWaterScreenFilters
{
public:
    static CEvtClass ModuleID() { return CEvtClass("FXPOSTFX"); }

    virtual ~IWaterScreenFilters() = default;
    // Captures the current back buffer; the capture filter's texture, null
    // when there is none.
    virtual CDXGBaseTexture* CaptureBackBuffer() = 0;
    // Finds or creates the reflection filter ('WRFL') and holds it; false
    // when it cannot be had.
    virtual bool HoldReflectionFilter() = 0;
    virtual void ReleaseReflectionFilter() = 0;
    // The held filter's current texture; null without one.
    virtual CDXGBaseTexture* GetReflectionTexture() = 0;
};

}  // namespace Vesk
