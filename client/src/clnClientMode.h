#pragma once
// CClient: the least of the client mode base that the application's mode
// switch and render hooks need. The game and level-editor modes derive from
// it; until they exist only test modes do.
#include "yem/yStr.h"

#include <cstdint>

class CClient
{
public:
    static constexpr int32_t kiKindLevelEditor = 0;
    static constexpr int32_t kiKindGame = 1;
    static constexpr int32_t kiKindBase = -1;

    virtual ~CClient() = default;

    virtual bool Init() = 0;
    virtual void Shutdown() = 0;
    virtual int32_t GetModeKind() const { return kiKindBase; }

    // The local player's id, negative while none; its slot of the level,
    // -1 when absent (set by the server's command 15).
    virtual int32_t GetLocalPlayerID() const { return -1; }
    int32_t GetLocalPlayerSlot() const { return m_iLocalPlayerSlot; }
    void SetLocalPlayerSlot(int32_t p_iSlot) { m_iLocalPlayerSlot = p_iSlot; }
    // A chat line for this client.
    virtual void NotifyChatMsg(const YStr& p_krText) { (void)p_krText; }

    // The five drawing points of the render hooks, empty by default.
    virtual void RenderSceneOverlay() {}
    virtual void RenderObjects() {}
    virtual void RenderJobs() {}
    virtual void RenderFormPreview() {}
    virtual void RenderDragBox() {}

private:
    int32_t m_iLocalPlayerSlot = -1;
};
