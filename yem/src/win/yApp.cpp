/*
 * Drives the program's main loop. Run initialises, repeats one kind of pass until the quit flag is
 * set, then cleans up; SafeRun does the same under the crash reporter. With a main window a pass
 * pumps that window's messages, without one the thread's whole queue.
 */
#include "yem/yApp.h"

#include "yCrashReport.h"
#include "yem/yWindow.h"

YApp* YApp::ms_pxApp = nullptr;

YApp::YApp() : m_pxInstance(GetModuleHandleA(nullptr))
{
    ms_pxApp = this;
}

YApp::~YApp()
{
    // A stray second object must not unset the one that is registered.
    if (ms_pxApp == this) {
        ms_pxApp = nullptr;
    }
}

YApp* YApp::Get()
{
    return ms_pxApp;
}

YStr YApp::GetCrashInfo()
{
    return YStr();
}

bool YApp::InitInstance()
{
    return true;
}

bool YApp::OnIdle(uint32_t)
{
    return false;
}

int32_t YApp::ExitInstance()
{
    return 0;
}

void YApp::SetStartup(HINSTANCE p_pxInstance, const char* p_pkCmdLine, int32_t p_iShowCmd)
{
    m_pxInstance = p_pxInstance;
    m_sCmdLine = p_pkCmdLine;
    m_iShowCmd = p_iShowCmd;
}

void YApp::SetMainWnd(YWindow* p_pxWindow, bool p_bOwns)
{
    m_pxMainWnd = p_pxWindow;
    m_bOwnsMainWnd = p_bOwns;
}

int32_t YApp::Quit()
{
    m_bQuit = true;
    PostQuitMessage(0);
    return 0;
}

int32_t YApp::Run()
{
    // A Quit during InitInstance skips the loop, but ExitInstance still runs, even after a failed
    // start, and while the main window is still set.
    if (InitInstance() && !m_bQuit) {
        uint32_t iPass = 0;
        while (!m_bQuit) {
            iPass = m_pxMainWnd != nullptr ? WindowPass(iPass) : ThreadPass(iPass);
        }
    }
    const int32_t iResult = ExitInstance();
    ReleaseMainWnd();
    return iResult;
}

uint32_t YApp::WindowPass(uint32_t p_iPass)
{
    if (!m_pxMainWnd->PumpMessages(true)) {
        Quit();
        return p_iPass;
    }
    if (OnIdle(p_iPass)) {
        return p_iPass + 1;
    }
    // Input restarts the idle count at 0; a timeout continues it, so passes 0, 1, 2 mean growing
    // quiet time.
    return YWindow::WaitForMessages(m_iIdleWait) ? 0 : p_iPass + 1;
}

uint32_t YApp::ThreadPass(uint32_t p_iPass)
{
    MSG xMsg;
    while (PeekMessageA(&xMsg, nullptr, 0, 0, PM_REMOVE)) {
        // WM_QUIT is dropped here, since the loop ends by m_bQuit alone.
        if (xMsg.message != WM_QUIT) {
            TranslateMessage(&xMsg);
            DispatchMessageA(&xMsg);
        }
    }
    if (!OnIdle(p_iPass)) {
        Sleep(m_iIdleWait);
    }
    return p_iPass + 1;
}

void YApp::ReleaseMainWnd()
{
    if (m_bOwnsMainWnd) {
        delete m_pxMainWnd;
    }
    m_pxMainWnd = nullptr;
    m_bOwnsMainWnd = false;
}

namespace {

// Plain function with a void pointer, the form CallWithCrashReport is given.
int32_t RunApp(void* p_pApp)
{
    return static_cast<YApp*>(p_pApp)->Run();
}

}  // namespace

int32_t YApp::SafeRun()
{
    return CallWithCrashReport(&RunApp, this);
}
