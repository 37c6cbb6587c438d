/*
 * Works out the small decisions of a client frame from the values handed in: whose sight drives
 * the fog, whether a map is loaded, how far the progress bar moves and when the first visible
 * frame is announced. StepProgress and StepFirstVisibleFrame keep their state between frames in
 * CGameCmdState, which the server command handlers also write. The other functions keep nothing
 * from one call to the next.
 */
#include "clnFrameTickSteps.h"
#include "clnApp/clnClientMode.h"

namespace cln {

void UpdateModeFog(CFogSight& p_rxSight, IFogWorld& p_rxWorld, const CClient* p_pkMode, int32_t p_iFogPlayer,
                   const CFogClocks& p_krClocks, double p_fInterval, const CFogExtraSight* p_pkExtra)
{
    if (p_pkMode == nullptr) {
        return;
    }
    if (p_pkMode->GetModeKind() == CClient::kiKindGame) {
        p_rxSight.Update(p_rxWorld, p_krClocks.m_fGameTime, p_fInterval, p_pkMode->GetLocalPlayerID(), true, p_pkExtra);
        return;
    }
    const int32_t iViewer = p_iFogPlayer != -1 ? p_iFogPlayer : 0;
    p_rxSight.Update(p_rxWorld, p_krClocks.m_fEngineTime, p_fInterval, iViewer, false, p_pkExtra);
}

bool RunNoMapRounds(CClient* p_pxMode, const std::function<void()>& p_krPump)
{
    // A missing mode or terrain counts as 0 cells and takes the no-map path. The product is formed
    // in 64 bits because two large sides could overflow 32. A terrain of 8 by 8 has 64 cells and
    // counts as loaded; one of 7 by 9 has 63 and does not.
    const IScapeMgr* pkScape = p_pxMode != nullptr ? p_pxMode->GetScapeMgr() : nullptr;
    const int64_t iCells = pkScape != nullptr ? static_cast<int64_t>(pkScape->GetWidth()) * pkScape->GetHeight() : 0;
    if (iCells >= kiNoMapCells) {
        return false;
    }
    for (int32_t i = 0; i < kiNoMapRounds; ++i) {
        p_krPump();
        if (p_pxMode != nullptr) {
            p_pxMode->KeepDesktopFocus();
        }
    }
    return true;
}

bool StepProgress(CGameCmdState& p_rxState)
{
    // Exact comparison works because the clamp below ends on the target value itself, not on a sum
    // close to it.
    if (p_rxState.m_fProgressShown == p_rxState.m_fProgressTarget) {
        return false;
    }
    const float fOld = p_rxState.m_fProgressShown;
    const float fStart = p_rxState.m_fProgressStart;
    const float fTarget = p_rxState.m_fProgressTarget;
    // The step is a fifth of the whole range, not of the distance left: from 0.2 to 0.7 the bar
    // shows 0.3, then 0.4, and so on. A value above the target starts again from 0 and is then
    // lifted to the lower bound. With start 1.0 and target 0.5, a shown 1.0 becomes 0, then -0.1,
    // and the clamp puts it at 0.5 in one call.
    float fShown = fOld > fTarget ? 0.0f : fOld;
    fShown += (fTarget - fStart) * 0.2f;
    // A target below the start reverses the range.
    const float fLow = fStart < fTarget ? fStart : fTarget;
    const float fHigh = fStart < fTarget ? fTarget : fStart;
    fShown = fShown < fLow ? fLow : (fShown > fHigh ? fHigh : fShown);
    p_rxState.m_fProgressShown = fShown;
    return fShown != fOld;
}

bool IsFullView(bool p_bFullColorClear, int32_t p_iScapeWidth, int32_t p_iScapeHeight, bool p_bLevelRunning)
{
    const int64_t iCells = static_cast<int64_t>(p_iScapeWidth) * p_iScapeHeight;
    // The width is tested apart from the cells: 2 by 2 fails with 4 cells, 1 by 9 fails on its
    // width, and 2 by 3 passes.
    return !p_bFullColorClear && iCells > 4 && p_bLevelRunning && p_iScapeWidth > 1;
}

bool StepFirstVisibleFrame(CGameCmdState& p_rxState, bool p_bFullView, double p_fGameTime)
{
    if (!p_bFullView || p_rxState.m_iProcessMask != 0 || p_rxState.m_bFirstVisibleFrame) {
        return false;
    }
    // A negative time means that no full view has been recorded yet. The first qualifying frame
    // only stores its time; if that is 12.0, a frame at 17.0 still returns false and one at 17.5
    // returns true. The stored time survives a lost view, and OnProcessEnd sets it back to -1 for
    // the next level.
    if (p_rxState.m_fFirstVisibleFrameTime < 0.0) {
        p_rxState.m_fFirstVisibleFrameTime = p_fGameTime;
        return false;
    }
    if (p_fGameTime - p_rxState.m_fFirstVisibleFrameTime <= kfFirstVisibleFrameDelay) {
        return false;
    }
    p_rxState.m_bFirstVisibleFrame = true;
    return true;
}

YStr FormatDrawCallSkips(uint32_t p_iFlags)
{
    YStr sLine("DXDevice Skips ");
    if (p_iFlags == 0) {
        return sLine + YStr("nothing.");
    }
    const struct
    {
        uint32_t m_iBit;
        // The table's order, not the bits' order, fixes the text: flags 3 give "Clear Draw ". A
        // flag without an entry here adds nothing.
        const char* m_pkName;
    } kaxSkipNames[] = {{2u, "Clear "}, {1u, "Draw "}, {4u, "RenderStates "}, {8u, "SetTexture "}};
    for (const auto& krName : kaxSkipNames) {
        if ((p_iFlags & krName.m_iBit) != 0) {
            sLine += YStr(krName.m_pkName);
        }
    }
    return sLine;
}

YStr FormatOnScreenText(int32_t p_iMode, const COsdValues& p_krValues, const YStr& p_krSelectedNames)
{
    const COsdValues& v = p_krValues;
    if (p_iMode == 1) {
        return YStr::Create("%6.2f %6.2f\n%6.2f %6.2f %6.2f", static_cast<double>(v.m_fFrameMs),
                            static_cast<double>(v.m_fFrameMsAvg), static_cast<double>(v.m_afPick[0]),
                            static_cast<double>(v.m_afPick[1]), static_cast<double>(v.m_afPick[2]));
    }
    if (p_iMode != 2) {
        return YStr();
    }
    // Values pair with the conversions by position, so a field added to the text needs its
    // argument at the same place.
    YStr sText = YStr::Create(
        "%010d %6.2f/%6.2f FPS (%6.1f ms/%6.1f ms)\n FPS min %6.2f  max %6.2f   %8d Tris\n   Eye: %6.2f %6.2f "
        "%6.2f\nLookat: %6.2f %6.2f %6.2f\n  Pick: %6.2f %6.2f %6.2f",
        static_cast<int>(v.m_iFrame), static_cast<double>(v.m_fFps), static_cast<double>(v.m_fFpsAvg),
        static_cast<double>(v.m_fFrameMs), static_cast<double>(v.m_fFrameMsAvg), static_cast<double>(v.m_fFpsMin),
        static_cast<double>(v.m_fFpsMax), static_cast<int>(v.m_iTriangles), static_cast<double>(v.m_afEye[0]),
        static_cast<double>(v.m_afEye[1]), static_cast<double>(v.m_afEye[2]), static_cast<double>(v.m_afLookAt[0]),
        static_cast<double>(v.m_afLookAt[1]), static_cast<double>(v.m_afLookAt[2]), static_cast<double>(v.m_afPick[0]),
        static_cast<double>(v.m_afPick[1]), static_cast<double>(v.m_afPick[2]));
    // The names follow the last pick value directly; no line break is put between them.
    return sText + p_krSelectedNames;
}

}  // namespace cln
