#pragma once
// What the client mode's desktop feeds the sequence editor's selected item
// window: input events and the frame notification with the debug helper.
#include <cstdint>

namespace Vesk {
class CDebugHelper;
}

namespace ZEM {

class IDesktopSeqEdItemCtrl
{
public:
    virtual ~IDesktopSeqEdItemCtrl() = default;
    virtual void OnInput(int32_t p_iEvent, int32_t p_iFlags, int32_t p_iPos, int32_t p_iX, int32_t p_iY) = 0;
    virtual void OnFrame(Vesk::CDebugHelper* p_pxDebug) = 0;
};

}  // namespace ZEM
