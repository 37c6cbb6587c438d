#pragma once
// What the game's windows read of the application and its current mode:
// the desktop's skin, player colours, the mode's slot-to-player mapping,
// composed card bitmaps, the level's player slots, the game's and the
// profile's variables and the game time. The application installs its
// host; without one every question has no answer.
#include "wefa/wefaBitmap.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>

class CPropDB;

namespace Weve {
class CVisualization;
}

namespace ZEM {
class CLevelInfo;
}

namespace cln {

class IGameUIHost
{
public:
    virtual ~IGameUIHost() = default;

    // The skin of the current mode's desktop window; null without one.
    virtual const Weve::CVisualization* GetDesktopSkin() = 0;
    // Word p_iWord (0..7) of the colour record of the colour index (-1 is
    // neutral); false without a colour table.
    virtual bool GetPlayerColor(int32_t p_iColorIndex, int32_t p_iWord, uint32_t& po_riColor) = 0;
    // The player the current mode maps the slot (0..7) to; -1 without a mode.
    virtual int32_t GetSlotPlayer(int32_t p_iSlot) = 0;
    // The card-bitmap manager's bitmap of the blend specification; null
    // when it composes none.
    virtual Weve::CBitmapPtr ComposeCard(const YStr& p_krSpec) = 0;
    // The current mode's level information; null without one.
    virtual ZEM::CLevelInfo* GetLevelInfo() { return nullptr; }
    // The property databases of the running game and of the current user
    // profile; null without them.
    virtual CPropDB* GetGamePropDB() { return nullptr; }
    virtual CPropDB* GetProfilePropDB() { return nullptr; }
    // The game time in seconds and its absolute rate.
    virtual double GetGameTime() { return 0.0; }
    virtual double GetGameTimeFactor() { return 1.0; }
    // The current mode's object selection position; false without one.
    virtual bool GetSelectionPos(Vec3&) { return false; }
    // The application camera's eye and look-at point, and their change;
    // false without a camera.
    virtual bool GetCameraLook(Vec3&, Vec3&) { return false; }
    virtual void SetCameraLook(const Vec3&, const Vec3&) {}

    // The installed host, or null.
    static IGameUIHost* Get() { return ms_pxHost; }
    static void Set(IGameUIHost* p_pxHost) { ms_pxHost = p_pxHost; }

private:
    static IGameUIHost* ms_pxHost;
};

}  // namespace cln
