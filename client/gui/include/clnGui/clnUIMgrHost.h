#pragma once
// What the UI manager asks of the application: the current mode's desktop,
// the sequencer's fade level, the macro player and the minimap holder.
#include <cstdint>

namespace Weve {
class CWindow;
}

namespace cln {

class IUIMgrHost
{
public:
    virtual ~IUIMgrHost() = default;
    // The window of the current client mode's desktop; null without one.
    virtual Weve::CWindow* GetModeDesktop() = 0;
    // The sequencer fade filter's level when it exists and is active, else 0.
    virtual int32_t GetFadeLevel() = 0;
    // The macro player exists and plays.
    virtual bool IsMakroRunning() = 0;
};

}  // namespace cln
