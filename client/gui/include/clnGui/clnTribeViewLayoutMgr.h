#pragma once
// The tribe view's layout: five levels of unit slots stacked in bands
// (level 0 at the bottom), each slot a main icon with columns of small extra
// icons beside it. Scripts describe the levels, put their windows into the
// slots and call Tick once a frame; the manager moves, sizes, shows and
// hides those windows. It owns no windows: slots name them by handle, so a
// window destroyed while named is skipped.
#include "wefa/wefaWindow.h"
#include "yem/yGuid.h"
#include "yem/yRect.h"
#include "yem/yStr.h"
#include "zem/zemScriptLives.h"
#include "zsl/zslBindCall.h"

#include <cstdint>
#include <vector>

namespace cln {

class CTribeViewLayoutMgr
{
public:
    // Icon and slot states.
    static constexpr int32_t ITS_Off = 0;
    static constexpr int32_t ITS_Appear = 1;
    static constexpr int32_t ITS_On = 2;
    static constexpr int32_t ITS_Hiding = 3;
    // Modes.
    static constexpr int32_t kiModePointBuy = 0;
    static constexpr int32_t kiModeFull = 1;
    static constexpr int32_t kiModeSmall = 2;
    static constexpr int32_t kiModeCollapse = 3;
    static constexpr int32_t kiNumLevels = 5;
    // Larger totals are refused: every slot is allocated.
    static constexpr int64_t kiMaxSlots = 4096;
    // Larger debug pictures are not made.
    static constexpr int32_t kiMaxPictureSide = 16384;

    class CSingleLevelLayoutInfo
    {
    public:
        int32_t m_iSlotOffset = 0;
        int32_t m_iSlotCount = 0;
        int32_t m_iSlotRows = 1;
        int32_t m_iSlotCols = 1;
        YPnt m_xMainIconSize{4, 4};
        YPnt m_xXtraIconSize{0, 0};
        int32_t m_iXtraIconsLeftCnt = 0;
        int32_t m_iXtraIconsRightCnt = 0;
        YRct m_xSlotMargin{1, 1, 1, 1};
        YRct m_xLevelMargin{1, 1, 1, 1};
        YRct m_xMainMargin{1, 1, 1, 1};
        YRct m_xXtraMargin{1, 1, 1, 1};
        // Script wrappers of the record die with it.
        ZEM::CRecordLife m_xScriptLife;
    };

    class CIconInfo
    {
    public:
        Weve::CWindow* GetWindow() const;
        void SetWindow(Weve::CWindow* p_pxWindow);
        Weve::CWindowHandle GetWindowHandle() const { return m_iWindow; }
        // Kept for the scripts' class; it checks nothing here.
        static void SetDbgAssert(bool p_bOn) { ms_bDbgAssert = p_bOn; }

        bool m_bUsed = false;
        bool m_bActive = true;
        int32_t m_iCurState = ITS_Off;
        YRct m_xCurRct;
        YRct m_xTargetRct;
        YStr m_sName;
        CGuid m_xObjGuid;
        // Script wrappers of the record die when it goes or moves.
        ZEM::CEntryLife m_xScriptLife;

    private:
        Weve::CWindowHandle m_iWindow = 0;
        static inline bool ms_bDbgAssert = false;
    };

    class CSlotInfo
    {
    public:
        int32_t AddXtra(bool p_bLeft, const YStr& p_krName);
        int32_t DecAlertCounter();
        int32_t FindFreeXtraSlotL() const { return FindFreeXtra(m_axLeft); }
        int32_t FindFreeXtraSlotR() const { return FindFreeXtra(m_axRight); }
        int32_t FindXtra(bool p_bLeft, const YStr& p_krName) const;
        int32_t GetAlertCounter() const { return m_iAlertCounter; }
        void SetAlertCounter(int32_t p_iValue) { m_iAlertCounter = p_iValue; }
        Weve::CWindow* GetWindow() const;
        void SetWindow(Weve::CWindow* p_pxWindow);
        Weve::CWindowHandle GetWindowHandle() const { return m_iWindow; }
        // Null outside the side's icons.
        CIconInfo* GetXtra(bool p_bLeft, int32_t p_iIndex);
        int32_t NumXtra(bool p_bLeft) const { return static_cast<int32_t>(Side(p_bLeft).size()); }
        // An index outside the side's icons does nothing.
        void RemXtra(bool p_bLeft, int32_t p_iIndex);
        std::vector<CIconInfo>& Side(bool p_bLeft) { return p_bLeft ? m_axLeft : m_axRight; }
        const std::vector<CIconInfo>& Side(bool p_bLeft) const { return p_bLeft ? m_axLeft : m_axRight; }

        bool m_bUsed = false;
        int32_t m_iCurState = ITS_Off;
        YRct m_xCurFrameRct;
        YRct m_xTargetFrameRct;
        CIconInfo m_xMain;
        YStr m_sName;
        CGuid m_xObjGuid;
        bool m_bBlocked = false;
        bool m_bBlockedPerm = false;
        // Script wrappers of the record die when it goes or moves.
        ZEM::CEntryLife m_xScriptLife;

    private:
        friend class CTribeViewLayoutMgr;
        static int32_t FindFreeXtra(const std::vector<CIconInfo>& p_krIcons);

        Weve::CWindowHandle m_iWindow = 0;
        int32_t m_iAlertCounter = 0;
        std::vector<CIconInfo> m_axLeft;
        std::vector<CIconInfo> m_axRight;
    };

    // The built-in five levels in small mode, laid out and in place.
    CTribeViewLayoutMgr();

    // ---- set-up ----
    void BeginSetup();
    // Offsets and slots from the levels' counts (negative counts as 0); a
    // total above kiMaxSlots is refused with a log line, nothing changes.
    bool EndSetup();
    // Null outside 0-4.
    CSingleLevelLayoutInfo* GetSingleLevelLayoutInfo(int32_t p_iIndex);
    void RecalcLayout();

    // ---- queries ----
    int32_t SlotCount(int32_t p_iLevel) const;
    // -1 outside 0-4.
    int32_t GetGlobalSlotOffset(int32_t p_iLevel) const;
    int32_t TotalSlotCount() const { return m_iTotalSlots; }
    int32_t FindFreeSlot(int32_t p_iLevel) const;
    int32_t NumFreeSlots(int32_t p_iLevel) const;
    int32_t SlotIndex2Level(int32_t p_iSlotIndex) const;
    // -1 for negative numbers and levels without rows.
    int32_t SlotIndex2Row(int32_t p_iSlotIndex) const;
    int32_t SlotIndex2Col(int32_t p_iSlotIndex) const;
    CSlotInfo* GetSlotInfo(int32_t p_iLevel, int32_t p_iRow, int32_t p_iCol);
    CSlotInfo* GetSlotInfo(int32_t p_iGlobalIndex);
    bool RemoveWindow(Weve::CWindow* p_pxWindow);
    static bool CompareWindows(const Weve::CWindow* p_pkA, const Weve::CWindow* p_pkB);
    int32_t SlotHitTest(const YPnt& p_krPos) const;
    int32_t SlotRectTestCount(const YRct& p_krRect) const;
    int32_t SlotRectTestGetSlot(const YRct& p_krRect, int32_t p_iIndex) const;
    int32_t SlotSubHitTest(const YPnt& p_krPos, int32_t& po_riSlotL, int32_t& po_riSlotR) const;

    // ---- modes and frames ----
    void SetModePointBuy() { m_iMode = kiModePointBuy; }
    void SetModeFull() { m_iMode = kiModeFull; }
    void SetModeSmall() { m_iMode = kiModeSmall; }
    void SetModeCollapse() { m_iMode = kiModeCollapse; }
    int32_t GetCurrentMode() const { return m_iMode; }
    int32_t GetPreviousMode() const { return m_iPrevMode; }
    int32_t CycleIngameMode(bool p_bBackward);
    // True when anything moved.
    bool Tick();
    void SkipToTargetFrames();
    // Out-of-range slots do nothing.
    void SwapSlots(int32_t p_iSlotA, int32_t p_iSlotB, bool p_bImmediate);
    // The name is confined below the configuration's temporary folder; a
    // picture that cannot be written is skipped.
    bool DumpLayoutToPic(const YStr& p_krFileName) const;
    void Test();

    YPnt m_xCurSize;

private:
    struct SLevelGeometry;
    SLevelGeometry MeasureLevel(const CSingleLevelLayoutInfo& p_krLevel) const;
    void PlaceLevel(const CSingleLevelLayoutInfo& p_krLevel, const SLevelGeometry& p_krGeo, int64_t p_iWidth,
                    int64_t p_iTop);
    void PlaceXtras(CSlotInfo& p_rxSlot, const SLevelGeometry& p_krGeo, const CSingleLevelLayoutInfo& p_krLevel,
                    int64_t p_iMainX, int64_t p_iMainY);
    int32_t AlertColumns(const CSingleLevelLayoutInfo& p_krLevel) const;
    bool IsFree(int32_t p_iSlot) const;
    const CSingleLevelLayoutInfo* Level(int32_t p_iLevel) const;
    void ShowSlot(CSlotInfo& p_rxSlot);
    static bool TakeTarget(YRct& p_rxCurrent, const YRct& p_krTarget);
    static bool TakeTargets(CSlotInfo& p_rxSlot);

    CSingleLevelLayoutInfo m_axLevels[kiNumLevels];
    std::vector<CSlotInfo> m_axSlots;
    int32_t m_iTotalSlots = 0;
    int32_t m_iPrevMode = kiModeSmall;
    int32_t m_iMode = kiModeSmall;
};

}  // namespace cln

template <>
struct CZslNativeLife<cln::CTribeViewLayoutMgr::CSingleLevelLayoutInfo>
{
    static CClassInstance::CLifePtr Of(const cln::CTribeViewLayoutMgr::CSingleLevelLayoutInfo* p_pkLevel)
    {
        return p_pkLevel->m_xScriptLife.Get();
    }
};

template <>
struct CZslNativeLife<cln::CTribeViewLayoutMgr::CIconInfo>
{
    static CClassInstance::CLifePtr Of(const cln::CTribeViewLayoutMgr::CIconInfo* p_pkIcon)
    {
        return p_pkIcon->m_xScriptLife.Get();
    }
};

template <>
struct CZslNativeLife<cln::CTribeViewLayoutMgr::CSlotInfo>
{
    static CClassInstance::CLifePtr Of(const cln::CTribeViewLayoutMgr::CSlotInfo* p_pkSlot)
    {
        return p_pkSlot->m_xScriptLife.Get();
    }
};
