#pragma once
// The frame of the client process: the one application object, which owns
// the startup data and the main window and runs the message loop with idle
// processing. (Windows)
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <windows.h>

#include <cstdint>

class YWindow;

class YApp
{
public:
    YApp();
    virtual ~YApp();
    YApp(const YApp&) = delete;
    YApp& operator=(const YApp&) = delete;

    // InitInstance, then passes of messages and OnIdle until the quit flag
    // is set, then ExitInstance; returns ExitInstance's result.
    virtual int32_t Run();
    // Extra text for the crash report.
    virtual YStr GetCrashInfo();
    // False skips the loop; ExitInstance still runs.
    virtual bool InitInstance();
    // Called once per pass. p_iPass counts the passes since a message last
    // arrived (with a main window) or all passes (without one); it wraps.
    // True asks for the next pass at once, false lets the loop wait up to
    // the idle wait.
    virtual bool OnIdle(uint32_t p_iPass);
    virtual int32_t ExitInstance();

    // The application object; null before it is built and after it is gone.
    static YApp* Get();

    void SetStartup(HINSTANCE p_pxInstance, const char* p_pkCmdLine, int32_t p_iShowCmd);
    // With p_bOwns the end of the loop deletes the window.
    void SetMainWnd(YWindow* p_pxWindow, bool p_bOwns);
    void SetIdleWait(uint32_t p_iMilliseconds) { m_iIdleWait = p_iMilliseconds; }
    // Ends the loop after the current pass and posts WM_QUIT; returns 0.
    int32_t Quit();
    // Run inside a frame that reports access violations and lets them go on
    // to outer handlers.
    int32_t SafeRun();

    YWindow* GetMainWnd() const { return m_pxMainWnd; }
    uint32_t GetIdleWait() const { return m_iIdleWait; }
    bool IsQuitting() const { return m_bQuit; }
    const YStr& GetCmdLine() const { return m_sCmdLine; }
    HINSTANCE GetInstance() const { return m_pxInstance; }
    int32_t GetStartupShowCmd() const { return m_iShowCmd; }

protected:
    // Free for derived applications; the shell neither fills nor reads it.
    DynArray<uint64_t> m_viExtra;

private:
    uint32_t WindowPass(uint32_t p_iPass);
    uint32_t ThreadPass(uint32_t p_iPass);
    void ReleaseMainWnd();

    static YApp* ms_pxApp;

    YStr m_sCmdLine;
    HINSTANCE m_pxInstance;
    int32_t m_iShowCmd = 0;
    bool m_bOwnsMainWnd = false;
    bool m_bQuit = false;
    uint32_t m_iIdleWait = 1000;
    YWindow* m_pxMainWnd = nullptr;
};
