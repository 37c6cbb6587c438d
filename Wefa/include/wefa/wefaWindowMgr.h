#pragma once
// The process-wide owner of the UI windows: handle table, devices and
// desktops, focus, capture, modal stack, timers, message queues and the
// per-frame tick.
#include "wefa/wefaScriptLife.h"
#include "wefa/wefaUIPlatform.h"
#include "wefa/wefaWindow.h"
#include "wefa/wefaWindowScript.h"
#include "yem/yMsgBlock.h"
#include "yem/yPropDB.h"
#include "yem/yRectList.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslInstProcRef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <vector>

namespace Weve {

class CDevAbstraction;
class CMenuState;
class CPaintContext;

class CWindowMgr
{
public:
    static constexpr const char* kpkLogChannel = "Wefa.WindowMgr";
    static constexpr const char* kpkSettingsFile = "Wefa_UISettings.txt";
    // Slot indexes are 16 bits; one slot value stays unused so a handle is never -1.
    static constexpr int32_t kiMaxWindows = 65535;
    static constexpr uint32_t kiRecordEnterLeave = 0x1;
    static constexpr uint32_t kiRecordIndirectActivation = 0x2;

    using FScriptErrorHook = std::function<void(const YStr& p_krText)>;

    static CWindowMgr& Get();
    static void ShutStatic();
    static bool Exists();
    // Inside a message dispatch or the tick: the manager must not go now.
    bool IsBusy() const { return m_bInTick || !m_apxCurrentMessages.empty(); }
    // The platform used by the next Get that makes the manager; the caller keeps ownership.
    static void SetNextPlatform(CUIPlatform* p_pxPlatform);

    CWindowMgr(const CWindowMgr&) = delete;
    CWindowMgr& operator=(const CWindowMgr&) = delete;

    // Handles.
    CWindowHandle RegisterWindow(CWindow* p_pxWindow);
    void UnregisterWindow(CWindow* p_pxWindow);
    CWindow* GetWindow(CWindowHandle p_iHandle) const;
    void SetWindowFlags(CWindowHandle p_iHandle, uint32_t p_iBits, bool p_bOn);
    uint32_t GetWindowFlags(CWindowHandle p_iHandle) const;
    int32_t NumLiveWindows() const { return m_iLiveWindows; }
    CDevAbstraction* GetWindowDevice(CWindowHandle p_iHandle) const;
    void SetWindowDevice(CWindowHandle p_iHandle, CDevAbstraction* p_pxDevice);

    // Devices and desktops.
    void AddDevice(CDevAbstraction* p_pxDevice, int32_t p_iLeft, int32_t p_iTop, int32_t p_iRight, int32_t p_iBottom,
                   CWindow* p_pxDesktop);
    void RemoveDevice(CDevAbstraction* p_pxDevice);
    // Null leaves the device without a desktop: input, painting and
    // top-level windows then find no window there.
    void SetDesktop(CWindow* p_pxDesktop, int32_t p_iDevice);
    CWindow* GetDesktop(int32_t p_iDevice) const;
    // Whether some device holds the window as its desktop.
    bool IsDesktop(const CWindow* p_pkWindow) const;
    CWindow* GetHoveredDesktop() const;
    int32_t NumDevices() const { return static_cast<int32_t>(m_axDevices.size()); }
    CWindow* GetWindowFromPoint(const YPnt& p_krPos) const;
    void AddTopLevelWindow(CWindowHandle p_iHandle);
    void RemoveTopLevelWindow(CWindowHandle p_iHandle);
    // Moves a top-level window to the desktop of the device its absolute position lies in.
    void MoveTopLevelToDevice(CWindow* p_pxWindow, const YPnt& p_krAbs);
    void MoveSubtreeToDevice(CWindow* p_pxWindow, CDevAbstraction* p_pxDevice);

    // Focus, modal stack, capture.
    void BringWindowToTop(CWindowHandle p_iHandle, bool p_bActivate);
    void SetModal(CWindow* p_pxWindow);
    void ReleaseModal(CWindow* p_pxWindow);
    CWindow* GetModalWindow() const;
    void SetCapture(CWindow* p_pxWindow) { AddCapture(p_pxWindow, false); }
    void SetCaptureAutoRelease(CWindow* p_pxWindow) { AddCapture(p_pxWindow, true); }
    void ReleaseCapture(CWindow* p_pxWindow);
    int32_t NumCaptureEntries() const { return static_cast<int32_t>(m_axCapture.size()); }
    // The window of the last capture entry, null without capture.
    CWindow* GetCaptureWindow() const
    {
        return m_axCapture.empty() ? nullptr : GetWindow(m_axCapture.back().m_iWindow);
    }
    CWindow* GetFocusWindow() const { return GetWindow(m_iFocus); }
    CWindow* GetHoveredWindow() const { return GetWindow(m_iHovered); }

    // Timers.
    int32_t SetTimer(CWindowHandle p_iWindow, int64_t p_iIntervalMs, bool p_bRepeating);
    void UnsetTimer(int32_t p_iTimer);
    void ResetTimer(int32_t p_iTimer, int64_t p_iIntervalMs, bool p_bRepeating);
    int32_t NumTimers() const { return m_iLiveTimers; }

    // Messages.
    void PostMessage(const CEvtPointer& p_krMsg, CWindowHandle p_iHandle);
    void SendMessage(const CEvtPointer& p_krMsg, CWindowHandle p_iHandle);
    CEvtPointer GetCurrentMessage() const;
    void InvalidateWindow(CWindowHandle p_iHandle);
    void InvalidateWindow(CWindowHandle p_iHandle, const YRct& p_krRect);
    void QueueContentUpdate(CWindowHandle p_iHandle) { m_aiContentUpdates.push_back(p_iHandle); }
    void DeleteWindowDelayed(CWindow* p_pxWindow);
    void RegisterPaintNotify(CWindow* p_pxWindow);
    void UnregisterPaintNotify(CWindow* p_pxWindow);
    void Tick();
    // Repaints the dirty region of every device that has a desktop.
    void Redraw();
    // Paints the window and its subtree for a region in device coordinates.
    void PaintWindowTree(const CPaintContext& p_krContext, CWindow* p_pxWindow, YRectList& p_rxRegion);
    // The whole device becomes dirty (the host window after it was uncovered).
    void InvalidateDevice(CDevAbstraction* p_pxDevice);

    // Pointer and keys.
    YPnt ScreenToWindow(CWindowHandle p_iHandle, const YPnt& p_krPos) const;
    void SetMousePos(int32_t p_iX, int32_t p_iY);
    void SetMousePosNoMMove(int32_t p_iX, int32_t p_iY);
    YPnt GetMousePos() const { return m_xMousePos; }
    YPnt GetLastMouseButtonDownPos() const { return m_xLastButtonDown; }
    uint8_t GetModifiers() const { return m_pxPlatform->GetModifiers(); }
    // Applies the pointer shape of the window under the stored pointer position.
    void RefreshCursor();

    // Input from a host window: a Windows message with the host's origin.
    void HandleInput(uintptr_t p_iHost, uint32_t p_iMessage, uintptr_t p_iWParam, intptr_t p_iLParam,
                     int32_t p_iOriginX, int32_t p_iOriginY);
    CWindowHandle FindMessageTarget(const CEvtPointer& p_krMsg);
    void UpdateHover(CWindow* p_pxWindow);
    void UpdateToolTip();
    // The toolkit's key code of a virtual key, 0 when it has none.
    static int32_t KeyCodeOf(uint32_t p_iVirtualKey);
    using FToolTipCallback = std::function<bool(const YStr& p_krTitle, const YStr& p_krText)>;
    // Asked before a tooltip is shown or kept; unset answers true.
    void SetToolTipCallback(FToolTipCallback p_fnCallback) { m_fnOnToolTip = std::move(p_fnCallback); }
    // The scripts' tooltip callback (bool, title, text), asked when no
    // native callback is set.
    CProcRef& ToolTipProc() { return m_xOnToolTip; }
    CWindow* GetToolTipWindow() const { return GetWindow(m_iToolTip); }

    // Settings.
    void EnableFocusShortcuts(bool p_bOn) { m_bFocusShortcuts = p_bOn; }
    bool FocusShortcutsEnabled() const { return m_bFocusShortcuts; }
    void SetShowTooltip(bool p_bOn) { m_bShowTooltips = p_bOn; }
    void SetToolTipDelay(int32_t p_iMs) { m_iTooltipDelay = p_iMs; }
    void SetResourcePath(const YStr& p_krPath) { m_sResourcePath = NormaliseFolder(p_krPath); }
    const YStr& GetResourcePath() const { return m_sResourcePath; }
    void SetUIDataPath(const YStr& p_krPath) { m_sUIDataPath = NormaliseFolder(p_krPath); }
    const YStr& GetUIDataPath() const { return m_sUIDataPath; }
    CFourCC GetDefaultVisualization() const { return m_xDefaultVisualization; }
    CPropDB::CNode* GetWindowSettings(const YStr& p_krName, bool p_bCreate);
    bool SaveSettings();
    static YStr NormaliseFolder(const YStr& p_krPath);
    // Autoscale patterns of the bitmap registry, as scripts add them: the
    // relative factors are whole numbers.
    void AddAutoscalePatternAbs(const YStr& p_krPattern, int32_t p_iWidth, int32_t p_iHeight);
    void AddAutoscalePatternRel(const YStr& p_krPattern, int32_t p_iFactorX, int32_t p_iFactorY);

    // Platform services.
    bool SetClipboardText(const YStr& p_krText) { return m_pxPlatform->SetClipboardText(p_krText); }
    YStr GetClipboardText() { return m_pxPlatform->GetClipboardText(); }
    uint64_t GetTimeMs() const { return m_pxPlatform->GetTimeMs(); }
    CUIPlatform& GetPlatform() const { return *m_pxPlatform; }

    // Scripts.
    void SetScriptSystem(CWindowScriptSystem* p_pxSystem) { m_pxScriptSystem = p_pxSystem; }
    CWindowScriptSystem* GetScriptSystem() const { return m_pxScriptSystem; }
    bool ScriptSystemRunning() const { return m_pxScriptSystem != nullptr && m_pxScriptSystem->IsRunning(); }
    // Reports a failed script call through the hook (the program shows a box; by default a log line).
    void ShowScriptError();
    void SetScriptErrorHook(FScriptErrorHook p_fnHook) { m_fnScriptError = std::move(p_fnHook); }
    // The program's hook: a "ZSL Error" message box.
    void InstallScriptErrorBox();

    // Dump.
    YStr DumpText() const;
    bool Dump(const YStr& p_krPath) const;
    bool Dump() const { return Dump("wefadump.txt"); }

    // The drop-down menus' shared state, made on first use.
    CMenuState& GetMenuState();
    // The result of the latest click in any message box (0 before the first).
    int32_t GetMessageBoxResult() const { return m_iMessageBoxResult; }
    void SetMessageBoxResult(int32_t p_iResult) { m_iMessageBoxResult = p_iResult; }

    void Reset();
    // Script wrappers of the manager die with it.
    const CClassInstance::CLifePtr& GetScriptLife() const { return m_xScriptLife.Get(); }

private:
    // Script wrappers never own the manager (no constructor), but their
    // class must be able to name its deletion.
    friend void ::ZslDestroyNative<CWindowMgr>(CWindowMgr*);

    struct SWindowRecord
    {
        CWindow* m_pxWindow = nullptr;
        CDevAbstraction* m_pxDevice = nullptr;
        uint32_t m_iFlags = 0;
    };
    struct SDeviceRecord
    {
        CDevAbstraction* m_pxDevice = nullptr;
        YRct m_xArea;
        CWindowHandle m_iDesktop = 0;
        bool m_bOwnsDesktop = false;
    };
    struct SCaptureEntry
    {
        CWindowHandle m_iWindow = 0;
        bool m_bAutoRelease = false;
    };
    struct STimer
    {
        CWindowHandle m_iWindow = 0;
        int32_t m_iId = -1;
        uint64_t m_iDue = 0;
        int64_t m_iInterval = -1;
        int32_t m_iHeapPos = 0;
    };
    // Slot/generation table shared by window handles and timer ids.
    class CHandleSlots
    {
    public:
        uint32_t Issue(int32_t p_iSlot);
        void Free(int32_t p_iSlot);
        bool Resolves(uint32_t p_iHandle) const;
        static int32_t SlotOf(uint32_t p_iHandle) { return static_cast<int32_t>(p_iHandle & 0xFFFFu); }
        int32_t NumSlots() const { return static_cast<int32_t>(m_aiGenerations.size()); }
        void Clear() { m_aiGenerations.clear(); }

    private:
        std::vector<uint16_t> m_aiGenerations;
        std::vector<uint8_t> m_abLive;
    };

    explicit CWindowMgr(CUIPlatform* p_pxPlatform);
    ~CWindowMgr();

    void LoadSettings();
    void AddCapture(CWindow* p_pxWindow, bool p_bAutoRelease);
    void RemoveFromModalStack(CWindowHandle p_iHandle);
    void PassFocusFrom(CWindow* p_pxWindow);
    void PostActivation(CWindowHandle p_iOld, CWindowHandle p_iNew);
    void RaiseInParent(CWindow* p_pxWindow);
    int32_t DeviceIndexAt(const YPnt& p_krPos) const;
    int32_t DeviceIndexOf(CDevAbstraction* p_pxDevice) const;
    void InstallDesktop(SDeviceRecord& p_rxRecord, CWindow* p_pxDesktop);
    void LeaveDesktop(CWindow* p_pxOld);
    void DeliverCaptured(const CEvtPointer& p_krMsg);
    void Deliver(const CEvtPointer& p_krMsg, CWindowHandle p_iHandle);
    void FireDueTimers();
    void DrainQueues();
    void DrainQueue(CWindowHandle p_iHandle);
    void RunContentUpdates();
    void RunDeletions();
    void NotifyPaint(bool p_bPost);
    void SendInput(CEvtClass p_xId, int32_t p_iWordA, int32_t p_iWordB);
    void TranslateKeyDown(uint32_t p_iKey, uint8_t p_iMods);
    void TranslateButtonDown(uintptr_t p_iHost, uint32_t p_iMessage, int32_t p_iPos, uint8_t p_iMods);
    void TranslateButtonUp(uint32_t p_iMessage, int32_t p_iPos, uint8_t p_iMods);
    void ApplyPointerShape(const CWindow* p_pkWindow);
    CWindow* FindEnterLeaveTarget(CWindow* p_pxWindow) const;
    bool AskToolTip(const YStr& p_krTitle, const YStr& p_krText);
    void HideToolTip(uint64_t p_iNow);
    void ShowToolTipFor(CWindow* p_pxSource, uint64_t p_iNow);
    void PlaceToolTip(CWindow* p_pxSource);
    void RedrawDevice(const SDeviceRecord& p_krRecord);
    void HeapSwap(int32_t p_iA, int32_t p_iB);
    void HeapUp(int32_t p_iPos);
    void HeapDown(int32_t p_iPos);
    void HeapRemove(int32_t p_iPos);
    void FreeTimer(STimer* p_pxTimer);
    STimer* ResolveTimer(int32_t p_iTimer) const;
    void DumpTree(YStr& po_rsOut, const CWindow* p_pkWindow, int32_t p_iIndent) const;

    std::unique_ptr<CUIPlatform> m_pxOwnedPlatform;
    CUIPlatform* m_pxPlatform = nullptr;
    std::vector<CWindowHandle> m_aiContentUpdates;
    CPropDB m_xSettings;
    YStr m_sSettingsPath;
    std::vector<SDeviceRecord> m_axDevices;
    std::vector<SWindowRecord> m_axRecords;
    CHandleSlots m_xWindowSlots;
    // Free record slots, lowest first.
    std::priority_queue<int32_t, std::vector<int32_t>, std::greater<int32_t>> m_aiFreeRecords;
    int32_t m_iLiveWindows = 0;
    std::vector<CWindowHandle> m_aiDeletions;
    CWindowHandle m_iFocus = 0;
    CWindowHandle m_iHovered = 0;
    YPnt m_xMousePos;
    YPnt m_xLastButtonDown;
    // The deliverer holds each message's reference while it is on this stack.
    std::vector<const CEvtPointer*> m_apxCurrentMessages;
    bool m_bFocusShortcuts = false;
    bool m_bShowTooltips = true;
    uint64_t m_iLastLeftClick = 0;
    YPnt m_xLastLeftClickPos;
    uint8_t m_iButtons = 0;
    FToolTipCallback m_fnOnToolTip;
    CProcRef m_xOnToolTip;
    bool m_bInTick = false;
    CWindowHandle m_iToolTip = 0;
    CWindowHandle m_iToolTipOwner = 0;
    static constexpr uint64_t kiTimeUnset = UINT64_MAX;
    uint64_t m_iToolTipShowTime = kiTimeUnset;
    uint64_t m_iToolTipHideTime = kiTimeUnset;
    int32_t m_iTooltipDelay = 1000;
    std::vector<SCaptureEntry> m_axCapture;
    std::vector<CWindowHandle> m_aiModal;
    CFourCC m_xDefaultVisualization{"PRAC"};
    YStr m_sResourcePath{"./"};
    YStr m_sUIDataPath;
    // Position 0 is unused: the root sits at 1.
    std::vector<STimer*> m_apxHeap{nullptr};
    std::vector<std::unique_ptr<STimer>> m_apxTimerSlots;
    CHandleSlots m_xTimerSlots;
    std::vector<int32_t> m_aiFreeTimerSlots;
    int32_t m_iLiveTimers = 0;
    CWindowScriptSystem* m_pxScriptSystem = nullptr;
    FScriptErrorHook m_fnScriptError;
    std::vector<CWindowHandle> m_aiPaintNotify;
    std::vector<CWindowHandle> m_aiPending;
    std::unique_ptr<CMenuState> m_pxMenuState;
    int32_t m_iMessageBoxResult = 0;
    CScriptLife m_xScriptLife;

    static CWindowMgr* ms_pxInstance;
    static CUIPlatform* ms_pxNextPlatform;
};

}  // namespace Weve

template <>
struct CZslNativeLife<Weve::CWindowMgr>
{
    static CClassInstance::CLifePtr Of(const Weve::CWindowMgr* p_pkMgr) { return p_pkMgr->GetScriptLife(); }
};
