// The tribe view's modes, its per-frame update of rectangles, states and
// windows, slot swapping and the debug pictures of the layout.
#include "clnCardPlatform.h"
#include "clnGui/clnTribeViewLayoutMgr.h"
#include "yem/yImage.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"

#include <algorithm>
#include <utility>

namespace cln {

namespace {

// Compares widths only, with a tolerance of one pixel. For a target width of 31, widths 30 to 32
// are ITS_On, 29 is ITS_Appear and 33 is ITS_Hiding. Width 0 is ITS_Off whatever the target.
int32_t TribeState(const YRct& p_krCurrent, const YRct& p_krTarget)
{
    const int64_t iWidth = static_cast<int64_t>(p_krCurrent.right) - p_krCurrent.left;
    const int64_t iTarget = static_cast<int64_t>(p_krTarget.right) - p_krTarget.left;
    if (iWidth == 0) {
        return CTribeViewLayoutMgr::ITS_Off;
    }
    if (iWidth < iTarget - 1) {
        return CTribeViewLayoutMgr::ITS_Appear;
    }
    return iWidth > iTarget + 1 ? CTribeViewLayoutMgr::ITS_Hiding : CTribeViewLayoutMgr::ITS_On;
}

// A window destroyed while named resolves to null and is skipped.
void TribePlace(Weve::CWindow* p_pxWindow, const YRct& p_krRect, bool p_bShow)
{
    if (p_pxWindow == nullptr) {
        return;
    }
    // A window being hidden keeps its last position and size, so callers may pass an empty
    // rectangle then. A window being shown is placed first and made visible afterwards.
    if (p_bShow) {
        p_pxWindow->SetPos(p_krRect.left, p_krRect.top);
        p_pxWindow->SetSize(p_krRect.right - p_krRect.left, p_krRect.bottom - p_krRect.top);
    }
    p_pxWindow->SetVisible(p_bShow);
}

// Packs the colour with full alpha in the top byte: 240, 240, 240 becomes 0xFFF0F0F0.
void TribeFill(YImage& p_rxPicture, const YRct& p_krRect, uint8_t p_iRed, uint8_t p_iGreen, uint8_t p_iBlue)
{
    p_rxPicture.FillRect(p_krRect, 0xFF000000u | static_cast<uint32_t>(p_iRed) << 16 |
                                       static_cast<uint32_t>(p_iGreen) << 8 | p_iBlue);
}

// Takes one pixel off each side, so slots that touch show a two-pixel line of background between
// them.
YRct TribeShrunk(const YRct& p_krRect)
{
    return YRct(p_krRect.left + 1, p_krRect.top + 1, p_krRect.right - 1, p_krRect.bottom - 1);
}

}  // namespace

int32_t CTribeViewLayoutMgr::CycleIngameMode(bool p_bBackward)
{
    // kiModePointBuy takes no part in the switching: the mode stays and the result is 0.
    if (m_iMode == kiModePointBuy) {
        return 0;
    }
    // clang-format off
    static constexpr int32_t kaiForward[4]  = {kiModePointBuy, kiModeSmall, kiModeFull, kiModeCollapse};
    static constexpr int32_t kaiBackward[4] = {kiModePointBuy, kiModeFull, kiModeCollapse, kiModeSmall};
    // clang-format on
    if (m_iMode >= kiModeFull && m_iMode <= kiModeCollapse) {
        m_iMode = p_bBackward ? kaiBackward[m_iMode] : kaiForward[m_iMode];
    }
    return 4 - m_iMode;
}

// Jumps to the target in one step and tells whether that moved anything. The comparison has to
// come before the copy.
bool CTribeViewLayoutMgr::TakeTarget(YRct& p_rxCurrent, const YRct& p_krTarget)
{
    const bool bChanged = p_rxCurrent.left != p_krTarget.left || p_rxCurrent.top != p_krTarget.top ||
                          p_rxCurrent.right != p_krTarget.right || p_rxCurrent.bottom != p_krTarget.bottom;
    p_rxCurrent = p_krTarget;
    return bChanged;
}

// Moves the frame, the main icon and both sides' icons to their targets; true if at least one of
// them changed.
bool CTribeViewLayoutMgr::TakeTargets(CSlotInfo& p_rxSlot)
{
    bool bChanged = TakeTarget(p_rxSlot.m_xCurFrameRct, p_rxSlot.m_xTargetFrameRct);
    // The call stands left of the || on purpose: with bChanged first, an earlier change would
    // short-circuit the call and this rectangle would never be copied.
    bChanged = TakeTarget(p_rxSlot.m_xMain.m_xCurRct, p_rxSlot.m_xMain.m_xTargetRct) || bChanged;
    for (bool bLeft : {true, false}) {
        for (CIconInfo& rxIcon : p_rxSlot.Side(bLeft)) {
            bChanged = TakeTarget(rxIcon.m_xCurRct, rxIcon.m_xTargetRct) || bChanged;
        }
    }
    return bChanged;
}

// One frame's update: alerts count down, the layout is recalculated, the current rectangles take
// their targets, and only then are states and windows set from them. Returns whether a rectangle
// changed, which Test() uses to see when the view has settled.
bool CTribeViewLayoutMgr::Tick()
{
    for (CSlotInfo& rxSlot : m_axSlots) {
        rxSlot.DecAlertCounter();
    }
    RecalcLayout();
    bool bChanged = false;
    for (CSlotInfo& rxSlot : m_axSlots) {
        bChanged = TakeTargets(rxSlot) || bChanged;
    }
    // The previous mode catches up only in a tick that moved nothing. After a switch from
    // kiModeSmall to kiModeFull that moves rectangles, the first tick still sees kiModeSmall here
    // and ShowSlot() holds the extra icons back; the next quiet tick shows them.
    if (!bChanged) {
        m_iPrevMode = m_iMode;
    }
    // Starting at 1 keeps the view at least 1 x 1, even without slots, so DumpLayoutToPic() has a
    // size it accepts.
    int64_t iRight = 1;
    int64_t iBottom = 1;
    for (CSlotInfo& rxSlot : m_axSlots) {
        ShowSlot(rxSlot);
        iRight = std::max<int64_t>(iRight, rxSlot.m_xCurFrameRct.right);
        iBottom = std::max<int64_t>(iBottom, rxSlot.m_xCurFrameRct.bottom);
    }
    m_xCurSize = YPnt(static_cast<int32_t>(iRight), static_cast<int32_t>(iBottom));
    return bChanged;
}

// Derives the states from the current rectangles and passes them on to the windows. The slot takes
// its state from the main icon, and the slot's window is laid over the main icon's rectangle, not
// over the slot's frame.
void CTribeViewLayoutMgr::ShowSlot(CSlotInfo& p_rxSlot)
{
    CIconInfo& rxMain = p_rxSlot.m_xMain;
    const int32_t iState = TribeState(rxMain.m_xCurRct, rxMain.m_xTargetRct);
    p_rxSlot.m_iCurState = iState;
    rxMain.m_iCurState = iState;
    TribePlace(p_rxSlot.GetWindow(), rxMain.m_xCurRct, iState == ITS_On);
    TribePlace(rxMain.GetWindow(), rxMain.m_xCurRct, iState == ITS_On);
    // Extra icons need both the current and the previous mode below kiModeSmall, so they stay
    // hidden while a switch into or out of the other modes is settling.
    const bool bWithXtras = m_iMode < kiModeSmall && m_iPrevMode < kiModeSmall && iState == ITS_On;
    // While collapsed, or just coming out of it, an unused slot is switched off after all. Only
    // the slot's state and window change; the main icon keeps the state set above.
    if (!bWithXtras && (m_iMode == kiModeCollapse || m_iPrevMode == kiModeCollapse) && !p_rxSlot.m_bUsed) {
        p_rxSlot.m_iCurState = ITS_Off;
        TribePlace(p_rxSlot.GetWindow(), YRct(), false);
    }
    for (bool bLeft : {true, false}) {
        for (CIconInfo& rxIcon : p_rxSlot.Side(bLeft)) {
            // An extra icon with m_bActive set can be ITS_On while its window stays hidden, so
            // state and visibility are not the same thing here.
            rxIcon.m_iCurState = bWithXtras ? TribeState(rxIcon.m_xCurRct, rxIcon.m_xTargetRct) : ITS_Off;
            TribePlace(rxIcon.GetWindow(), rxIcon.m_xCurRct, rxIcon.m_iCurState == ITS_On && !rxIcon.m_bActive);
        }
    }
}

// Ends a transition at once: with the previous mode set equal to the current one, the next
// ShowSlot() treats the mode as settled. Windows are not moved here; that waits for the next
// Tick().
void CTribeViewLayoutMgr::SkipToTargetFrames()
{
    m_iPrevMode = m_iMode;
    RecalcLayout();
    for (CSlotInfo& rxSlot : m_axSlots) {
        TakeTargets(rxSlot);
    }
}

// Exchanges the contents of two slots while the places stay. m_bBlocked and m_iCurState are not
// exchanged. An invalid index or twice the same slot does nothing.
void CTribeViewLayoutMgr::SwapSlots(int32_t p_iSlotA, int32_t p_iSlotB, bool p_bImmediate)
{
    CSlotInfo* pxA = GetSlotInfo(p_iSlotA);
    CSlotInfo* pxB = GetSlotInfo(p_iSlotB);
    if (pxA == nullptr || pxB == nullptr || pxA == pxB) {
        return;
    }
    std::swap(pxA->m_bUsed, pxB->m_bUsed);
    std::swap(pxA->m_xCurFrameRct, pxB->m_xCurFrameRct);
    std::swap(pxA->m_xTargetFrameRct, pxB->m_xTargetFrameRct);
    std::swap(pxA->m_xMain, pxB->m_xMain);
    std::swap(pxA->m_iWindow, pxB->m_iWindow);
    std::swap(pxA->m_sName, pxB->m_sName);
    std::swap(pxA->m_xObjGuid, pxB->m_xObjGuid);
    std::swap(pxA->m_iAlertCounter, pxB->m_iAlertCounter);
    std::swap(pxA->m_axLeft, pxB->m_axLeft);
    std::swap(pxA->m_axRight, pxB->m_axRight);
    // The rectangles were exchanged along with the contents, so the layout must be recalculated
    // before the targets are taken, either here or in the next Tick().
    RecalcLayout();
    if (p_bImmediate) {
        TakeTargets(*pxA);
        TakeTargets(*pxB);
    }
}

// Draws the slots as coloured rectangles and saves them as a TGA picture. The name is resolved
// against CardTempFolder(), and one that YConfinePath() refuses writes nothing.
bool CTribeViewLayoutMgr::DumpLayoutToPic(const YStr& p_krFileName) const
{
    YStr sPath;
    if (!YConfinePath(CardTempFolder().c_str(), p_krFileName.c_str(), sPath)) {
        YLogHook::Log(YLogHook::kpkDebugger, kiLogWarn, "CTribeViewLayoutMgr::DumpLayoutToPic(%s) name refused",
                      p_krFileName.c_str());
        return false;
    }
    YImage xPicture;
    // The size comes from the last Tick(), so a picture shows the view as that tick left it. The
    // limit on each side bounds the memory for the 32-bit picture.
    if (m_xCurSize.x <= 0 || m_xCurSize.y <= 0 || m_xCurSize.x > kiMaxPictureSide || m_xCurSize.y > kiMaxPictureSide ||
        !xPicture.Create(m_xCurSize.x, m_xCurSize.y, 32)) {
        return false;
    }
    xPicture.FillRect(YRct(0, 0, m_xCurSize.x, m_xCurSize.y), 0xFFFFFFFFu);
    for (const CSlotInfo& krSlot : m_axSlots) {
        if (krSlot.m_iCurState != ITS_On) {
            // Slots that are not ITS_On get the lighter grey and no icons.
            TribeFill(xPicture, TribeShrunk(krSlot.m_xCurFrameRct), 240, 240, 240);
            continue;
        }
        TribeFill(xPicture, TribeShrunk(krSlot.m_xCurFrameRct), 224, 224, 224);
        // The main icon is orange while the alert counter runs and green otherwise; extra icons
        // that are on are drawn in blue.
        if (krSlot.m_iAlertCounter != 0) {
            TribeFill(xPicture, krSlot.m_xMain.m_xCurRct, 255, 128, 32);
        } else {
            TribeFill(xPicture, krSlot.m_xMain.m_xCurRct, 64, 224, 64);
        }
        for (bool bLeft : {true, false}) {
            for (const CIconInfo& krIcon : krSlot.Side(bLeft)) {
                if (krIcon.m_iCurState == ITS_On) {
                    TribeFill(xPicture, krIcon.m_xCurRct, 64, 64, 224);
                }
            }
        }
    }
    return xPicture.SaveTGA(sPath.c_str());
}

// A developer's look at every mode: the pictures go below the temporary
// folder, numbered; each mode runs until five ticks changed nothing.
void CTribeViewLayoutMgr::Test()
{
    static constexpr int32_t kiQuietTicks = 5;
    static constexpr int32_t kiMaxTicks = 200;
    SetModeSmall();
    RecalcLayout();
    SkipToTargetFrames();
    for (int32_t i = 0; i < 4; ++i) {
        Tick();
    }
    for (int32_t iLevel = 0; iLevel < kiNumLevels; ++iLevel) {
        const CSingleLevelLayoutInfo& krLevel = m_axLevels[iLevel];
        for (int32_t i = 0; i < krLevel.m_iSlotCount && krLevel.m_iSlotOffset + i < m_iTotalSlots; ++i) {
            CSlotInfo& rxSlot = m_axSlots[static_cast<size_t>(krLevel.m_iSlotOffset + i)];
            // Replaces the extra icons each slot had with blank ones, so running this discards
            // what was set up before. The clamp keeps a negative count from turning into a huge
            // size.
            rxSlot.m_axLeft.assign(static_cast<size_t>(std::clamp(krLevel.m_iXtraIconsLeftCnt, 0, 64)), CIconInfo());
            rxSlot.m_axRight.assign(static_cast<size_t>(std::clamp(krLevel.m_iXtraIconsRightCnt, 0, 64)), CIconInfo());
            const int32_t iRows = std::max(krLevel.m_iSlotRows, 1);
            // Sets an alert where row equals column, to show that slots are numbered down the
            // columns: with 5 rows these are slots 0, 6, 12, 18 and 24.
            rxSlot.m_iAlertCounter = i % iRows == i / iRows ? 100 : 0;
        }
    }
    int32_t iPicture = 0;
    for (int32_t iMode : {kiModeFull, kiModeSmall, kiModeCollapse}) {
        // Set directly, without skipping to the targets, so the pictures show the transition. The
        // view is left in kiModeCollapse at the end.
        m_iMode = iMode;
        int32_t iQuiet = 0;
        for (int32_t i = 0; i < kiMaxTicks && iQuiet < kiQuietTicks; ++i) {
            // The picture is taken before the tick, so the first one of a mode still shows the
            // state before the switch. Numbers run on across the modes and no picture overwrites
            // another of the same run.
            DumpLayoutToPic(YStr::Create("test/layout/p_%04d.tga", iPicture++));
            iQuiet = Tick() ? 0 : iQuiet + 1;
        }
    }
}

}  // namespace cln
