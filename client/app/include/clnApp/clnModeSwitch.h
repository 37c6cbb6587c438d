#pragma once
// The client mode switch, in two phases: a request sets a flag and returns;
// the next frame tick calls again and performs the switch. There is never
// more than one mode object: the old one is shut down and deleted before the
// new one is made, and a failed Init leaves no mode.
#include "clnApp/clnClientMode.h"
#include "clnApp/clnRenderHooks.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace cln {

// The mode-specific parts of a switch. A null factory means the mode does
// not exist in this program: the switch then ends as a failed Init.
struct CModeStartKind
{
    int32_t m_iKind;
    const char* m_pkFailText;  // "Game::Init() failed"
    std::function<std::unique_ptr<CClient>()> m_fnCreate;
    // Run after a successful Init (overlay, filter, trace).
    std::function<void(CClient&)> m_fnStarted;
};

class CModeSwitch
{
public:
    explicit CModeSwitch(CRenderHooks& p_rxHooks) : m_rxHooks(p_rxHooks) {}
    ~CModeSwitch();

    // Without the flag: sets it and returns. With it: performs the switch.
    void StartGameMode(const CModeStartKind& p_krKind) { Start(m_bGameRequested, p_krKind); }
    void StartLevelEditor(const CModeStartKind& p_krKind) { Start(m_bEditorRequested, p_krKind); }

    void RequestGameMode() { m_bGameRequested = true; }
    void RequestLevelEditor() { m_bEditorRequested = true; }
    bool IsGameModeRequested() const { return m_bGameRequested; }
    bool IsLevelEditorRequested() const { return m_bEditorRequested; }

    CClient* GetMode() const { return m_pxMode.get(); }
    // Shuts the current mode down and deletes it (shutdown of the program).
    void EndMode();
    // Run after a mode was shut down and deleted (the application's
    // per-game state goes with it).
    void SetEndHook(std::function<void()> p_fnHook) { m_fnEnded = std::move(p_fnHook); }

private:
    void Start(bool& p_rbRequested, const CModeStartKind& p_krKind);

    CRenderHooks& m_rxHooks;
    std::function<void()> m_fnEnded;
    std::unique_ptr<CClient> m_pxMode;
    bool m_bGameRequested = false;
    bool m_bEditorRequested = false;
};

}  // namespace cln
