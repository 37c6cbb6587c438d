#pragma once
// The object info overlay's application side: its drawing on the scene
// pass's debris renderer, and the answers of the current mode (selection,
// terrain front, cut-scene, local player, colour slots) and of the overlay
// key. The view's answers (camera, terrain height, projection, back buffer,
// tick count) come from the subclass over the device.
#include "clnObjects/clnObjInfoOverlay.h"

#include <functional>

class CClient;

namespace Vesk {
class IDebrisScene;
}

namespace cln {

class CInfoOverlayDrawApp : public IInfoOverlayDraw
{
public:
    explicit CInfoOverlayDrawApp(Vesk::IDebrisScene& p_rxScene) : m_rxScene(p_rxScene) {}

    // Starts the frame's overlay: a fresh job stream and circle queue, then
    // the queued ground marks.
    void DrawQueuedMarks() override;
    void QueueSelectionCircle(const Vec3& p_krvCentre, float p_fSize, int32_t p_iColor) override;
    // Hover rings are drawn at once, not merged.
    void QueueHoverCircle(const Vec3& p_krvCentre, float p_fSize, int32_t p_iColor) override;
    void DrawCircles() override;
    void DrawQuad(const SOverlayQuad& p_krQuad) override;
    void FlushJobs() override;

private:
    Vesk::IDebrisScene& m_rxScene;
};

class CInfoOverlayModeHost : public IInfoOverlayHost
{
public:
    static constexpr int32_t kiOverlayKey = 0x90;

    // p_fnMode: the current mode, null while none.
    explicit CInfoOverlayModeHost(std::function<CClient*()> p_fnMode) : m_fnMode(std::move(p_fnMode)) {}

    // Through the key sensors' table of this frame.
    bool IsOverlayKeyDown() override;
    // The game mode's selection; empty in any other mode.
    void GetSelection(CObjList& po_rxSelection) override;
    bool HasScapeMgr() override;
    bool IsSequencePlaying() override;
    // -1 without a mode.
    int32_t GetLocalPlayer() override;
    // The mode's colour slot of the player; the player's own index without a
    // mode.
    int32_t GetColorSlot(int32_t p_iPlayer) override;

private:
    std::function<CClient*()> m_fnMode;
};

}  // namespace cln
