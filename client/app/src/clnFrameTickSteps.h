#pragma once
// The frame tick's steps that need no device: the rounds while no map is
// loaded, the loading progress shown, the first visible frame, the draw-call
// skip line, the full-view test and the on-screen texts.
#include "clnApp/clnGameCmdHandler.h"
#include "clnApp/clnFogSight.h"
#include "yem/yStr.h"

#include <cstdint>
#include <functional>

class CClient;

namespace cln {

// While no map is loaded (no terrain, or fewer than 64 cells) the tick
// serves the connection ten times more, and each round the mode's desktop
// keeps its focus. False when a map is loaded.
constexpr int32_t kiNoMapCells = 64;
constexpr int32_t kiNoMapRounds = 10;
bool RunNoMapRounds(CClient* p_pxMode, const std::function<void()>& p_krPump);

// The fog-of-war step of the current mode: in the game mode its local player
// views on the time manager's game time and the objects' fog bits follow; in
// the level editor the application's fog-of-war player (player 0 while it is
// -1) views on the engine clock. Nothing without a mode.
struct CFogClocks
{
    double m_fGameTime = 0.0;
    double m_fEngineTime = 0.0;
};
void UpdateModeFog(CFogSight& p_rxSight, IFogWorld& p_rxWorld, const CClient* p_pkMode, int32_t p_iFogPlayer,
                   const CFogClocks& p_krClocks, double p_fInterval, const CFogExtraSight* p_pkExtra);

// Moves the shown progress a fifth of the last report's step towards the
// target, within start..target; true when the value changed.
bool StepProgress(CGameCmdState& p_rxState);

// The view covers the screen: no forced colour clear, a terrain of more than
// one block and more than 4 cells, and the level running.
bool IsFullView(bool p_bFullColorClear, int32_t p_iScapeWidth, int32_t p_iScapeHeight, bool p_bLevelRunning);

// True on the frame that announces the first visible frame: 5 s of game
// time after the first full view with no process running.
bool StepFirstVisibleFrame(CGameCmdState& p_rxState, bool p_bFullView, double p_fGameTime);
constexpr double kfFirstVisibleFrameDelay = 5.0;

// The debugger line for the device's draw-call skip flags.
YStr FormatDrawCallSkips(uint32_t p_iFlags);

// What the on-screen display mode shows.
struct COsdValues
{
    int32_t m_iFrame = 0;
    float m_fFps = 0.0f;
    float m_fFpsAvg = 0.0f;
    float m_fFrameMs = 0.0f;
    float m_fFrameMsAvg = 0.0f;
    float m_fFpsMin = 0.0f;
    float m_fFpsMax = 0.0f;
    int32_t m_iTriangles = 0;
    float m_afEye[3] = {};
    float m_afLookAt[3] = {};
    float m_afPick[3] = {};
};
// Empty for modes other than 1 and 2: nothing is drawn.
YStr FormatOnScreenText(int32_t p_iMode, const COsdValues& p_krValues, const YStr& p_krSelectedNames);

}  // namespace cln
