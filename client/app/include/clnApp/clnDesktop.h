#pragma once
// CDesktop: the root window of a client mode's user interface. It turns the
// toolkit's mouse and keyboard messages into numbered input events for the
// input controller that scripts install, keeps the focus on a chosen child,
// hides and restores its children around cut-scenes, and gives scripts the
// background video, screenshots and movie capture.
#include "clnSeq/clnSeqDesktopItem.h"
#include "wefa/wefaPane.h"
#include "wefa/wefaWindow.h"

#include "yem/yEvtClass.h"
#include "yem/yStr.h"

#include <cstdint>
#include <vector>

class CClassInstance;

namespace Vesk {
class CDebugHelper;
}

namespace ZEM {

// The input event of the frame notification; it has no message.
constexpr int32_t kiDesktopFrameEvent = 13;
// Script methods of a controller that is a script object.
constexpr int32_t kiDesktopInputMethod = 3;
constexpr int32_t kiDesktopFrameMethod = 4;

// The input event number of a UI message id; -1 for ids without one.
int32_t DesktopInputEvent(const CEvtClass& p_krId);

// A controller of the input events: a script object (its methods 3 and 4
// are called) or a native one (its own operations).
class CDesktopInputController
{
public:
    explicit CDesktopInputController(CClassInstance* p_pxScript = nullptr) : m_pxScript(p_pxScript) {}
    virtual ~CDesktopInputController() = default;
    virtual void OnInput(int32_t p_iEvent, int32_t p_iFlags, int32_t p_iPos, int32_t p_iX, int32_t p_iY);
    virtual void OnFrame();

    CClassInstance* GetScriptInstance() const { return m_pxScript; }

private:
    CClassInstance* m_pxScript;
};

// What the desktop reaches of the application and the current mode.
class IDesktopHost
{
public:
    virtual ~IDesktopHost() = default;
    virtual bool HasMode() = 0;
    // Method p_iIndex of the script object with the int arguments (the
    // flags as a bitset) on the current mode's default context.
    virtual void CallScriptMethod(CClassInstance* p_pxInstance, int32_t p_iIndex,
                                  const std::vector<int32_t>& p_kviArgs) = 0;
    virtual Vesk::CDebugHelper* GetDebugHelper() = 0;
    // The application's single video renderer.
    virtual void SetVideoActive(bool p_bActive) = 0;
    virtual bool IsVideoActive() = 0;
    virtual void SetVideoFadeTime(double p_dSeconds) = 0;
    virtual void SwitchVideo(const char* p_pkPath, bool p_bFade) = 0;
    virtual const YStr& GetDataRoot() = 0;
    // The per-user documents folder that captures and screenshots stay in.
    virtual YStr GetDocumentsFolder() = 0;
    virtual bool StartCapture(const char* p_pkPath, int32_t p_iMode) = 0;
    virtual void StopCapture() = 0;
    virtual bool SaveScreenShot(const char* p_pkPath) = 0;
};

class CDesktop : public Weve::CPane
{
public:
    static constexpr const char* kpkLogChannel = "Zem.Client.Desktop";
    static constexpr int32_t kiCaptureMode = 2;

    explicit CDesktop(IDesktopHost& p_rxHost);
    ~CDesktop() override;

    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void DropWindow(Weve::CWindow* p_pxDragged, const YPnt& p_krMouse) override;
    void NotifyFrame();
    void KeepFocus();
    void ChildWindowsHide();
    void ChildWindowsUnhide();

    // The script methods of "CDesktop".
    void BackgroundStreamEnable(bool p_bOn) { m_rxHost.SetVideoActive(p_bOn); }
    bool BackgroundStreamIsEnabled() { return m_rxHost.IsVideoActive(); }
    void BackgroundStreamSetFadeTime(double p_dSeconds) { m_rxHost.SetVideoFadeTime(p_dSeconds); }
    // Names from scripts stay below "/Data/Base/"; others log and do nothing.
    bool BackgroundStreamSwitch(const YStr& p_ksrStream, bool p_bFade);
    // Paths from scripts stay below the documents folder.
    bool CaptureStart(const YStr& p_ksrPath);
    void CaptureStop() { m_rxHost.StopCapture(); }
    bool SaveScreenShot(const YStr& p_ksrPath);
    Weve::CWindow* GetIngameScreen() const;
    Weve::CWindowHandle GetLastFocusWnd() const { return m_iLastFocus; }
    Weve::CWindow* GetStandardActivationChild();
    Weve::CWindowHandle GetStandardActivationChildHandle() const { return m_iActivationChild; }
    void SetIngameScreen(Weve::CWindow* p_pxIngameScreen);
    void SetInputController(CDesktopInputController* p_pxInputController) { m_pxController = p_pxInputController; }
    CDesktopInputController* GetInputController() const { return m_pxController; }
    // The selected item window, kept by its handle: it may die while selected.
    // One that is no window is not kept.
    void SetSeqEdItemCtrl(IDesktopSeqEdItemCtrl* p_pxSeqEdItemCtrl);
    IDesktopSeqEdItemCtrl* GetSeqEdItemCtrl() const;
    void SetStandardActivationChild(Weve::CWindowHandle p_hWnd) { m_iActivationChild = p_hWnd; }
    void SetStandardActivationChild(Weve::CWindow* p_pxWnd);

    int32_t GetLastInputFlags() const { return m_iLastInputFlags; }
    size_t NumHiddenChildren() const { return m_axHidden.size(); }

private:
    struct SHiddenChild
    {
        Weve::CWindowHandle m_iHandle;
        bool m_bShown;
    };

    void SendInput(int32_t p_iEvent, int32_t p_iFlags, int32_t p_iPos, int32_t p_iX, int32_t p_iY);
    bool ConfineDocumentPath(const YStr& p_krPath, YStr& po_rsPath) const;

    IDesktopHost& m_rxHost;
    CDesktopInputController* m_pxController = nullptr;
    Weve::CWindowHandle m_iSeqEdItem = 0;
    Weve::CWindowHandle m_iActivationChild = 0;
    Weve::CWindowHandle m_iLastFocus = 0;
    Weve::CWindowHandle m_iIngameScreen = 0;
    int32_t m_iLastInputFlags = 0;
    std::vector<SHiddenChild> m_axHidden;
};

}  // namespace ZEM
