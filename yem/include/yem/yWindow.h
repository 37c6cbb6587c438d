#pragma once
// A thin wrapper of one top-level Win32 window with overridable message
// filters. (Windows)
#include "yem/yStr.h"

#include <windows.h>

#include <cstdint>

class YWindow
{
public:
    YWindow();
    // Destroys the window. Derived classes that need their destroying hook
    // call Destroy in their own destructor: here only the base class is left.
    virtual ~YWindow();
    YWindow(const YWindow&) = delete;
    YWindow& operator=(const YWindow&) = delete;

    // Handles the messages of the window. The base tracks activation and
    // turns the close box, WM_DESTROY and WM_QUIT into a close request.
    virtual LRESULT WndProc(HWND p_pxWnd, UINT p_iMsg, WPARAM p_iWParam, LPARAM p_iLParam);
    // Filters of PumpMessages: false keeps a message from translation or
    // dispatch respectively.
    virtual bool PreTranslateMessage(MSG& p_rxMsg);
    virtual bool OnMessage(MSG& p_rxMsg);
    // Registers the class (the title, or the previous class name, followed by
    // "WinClass") and creates the window. A null title keeps the previous one.
    virtual bool Create(const char* p_pkTitle, int32_t p_iX, int32_t p_iY, int32_t p_iWidth, int32_t p_iHeight);
    // Destroys the window and unregisters the class this wrapper registered.
    virtual void Destroy();
    virtual DWORD GetStyle() const;
    virtual DWORD GetExStyle() const;
    virtual int GetShowCmd() const;
    // Fills the class description that Create registers.
    virtual void SetupClass();
    virtual void OnCreated();
    virtual void OnDestroying();

    // Dispatches the window's waiting messages: one, or all with p_bAll.
    // Answers false once a close was requested.
    bool PumpMessages(bool p_bAll);
    // Waits for input or a message for this thread; false when none came in
    // time.
    static bool WaitForMessages(uint32_t p_iMilliseconds);
    // Places the window so that its client area covers p_krRect (screen
    // coordinates), without activating it or changing its z-order.
    void SetClientRect(const RECT& p_krRect);
    // Keeps the top-left corner and gives the client area this size.
    void SetClientSize(int32_t p_iWidth, int32_t p_iHeight);

    HWND GetHandle() const { return m_pxWnd; }
    ATOM GetClassAtom() const { return m_iAtom; }
    const YStr& GetTitle() const { return m_sTitle; }
    const YStr& GetWndClassName() const { return m_sClassName; }
    bool IsCloseRequested() const { return m_bCloseRequested; }
    bool IsActive() const { return m_bActive; }

    // The procedure of every class that Create registers: forwards to the
    // wrapper stored in the window's user data.
    static LRESULT CALLBACK StaticWndProc(HWND p_pxWnd, UINT p_iMsg, WPARAM p_iWParam, LPARAM p_iLParam);

protected:
    HWND m_pxWnd = nullptr;
    ATOM m_iAtom = 0;
    WNDCLASSA m_xClass = {};
    YStr m_sTitle;
    YStr m_sClassName;
    bool m_bCloseRequested = false;
    bool m_bActive = false;

private:
    void MoveClientArea(int32_t p_iLeft, int32_t p_iTop, int32_t p_iWidth, int32_t p_iHeight);
};
