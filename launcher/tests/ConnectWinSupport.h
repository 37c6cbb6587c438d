#pragma once
// Windows helpers of the launcher tests: build outputs under Wine, the
// stand-in program's report, and processes with their message boxes.
#include <windows.h>
#include <shellapi.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

// Build outputs are named by their Linux paths; Wine reaches "/" as "Z:".
inline std::string BuildOutput(const char* p_pkPath)
{
    std::string sPath = p_pkPath;
    if (!sPath.empty() && sPath[0] == '/') {
        sPath = "Z:" + sPath;
    }
    for (char& rcChar : sPath) {
        rcChar = rcChar == '/' ? '\\' : rcChar;
    }
    return sPath;
}

const DWORD kiWaitMs = 30000;

// What the stand-in program wrote: its command line and folder. Empty lines
// when it did not report within the wait.
struct CProbeReport
{
    std::string m_sCommandLine;
    std::string m_sFolder;
};

inline CProbeReport WaitForProbe(const std::string& p_krPath, DWORD p_iWaitMs = kiWaitMs)
{
    const auto xEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(p_iWaitMs);
    while (GetFileAttributesA(p_krPath.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (std::chrono::steady_clock::now() > xEnd) {
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::ifstream xIn(p_krPath, std::ios::binary);
    CProbeReport xReport;
    std::getline(xIn, xReport.m_sCommandLine);
    std::getline(xIn, xReport.m_sFolder);
    return xReport;
}

// The arguments as the started program's C runtime sees them.
inline std::vector<std::string> SplitArgs(const std::string& p_krCommandLine)
{
    std::vector<std::string> vsArgs;
    const std::wstring sWide(p_krCommandLine.begin(), p_krCommandLine.end());  // the tests use ASCII
    int iCount = 0;
    LPWSTR* ppArgs = CommandLineToArgvW(sWide.c_str(), &iCount);
    for (int i = 0; ppArgs != nullptr && i < iCount; ++i) {
        const std::wstring sArg = ppArgs[i];
        vsArgs.emplace_back(sArg.begin(), sArg.end());
    }
    LocalFree(ppArgs);
    return vsArgs;
}

// A started process that is ended when the test leaves it running.
class CChildProcess
{
public:
    CChildProcess(const std::string& p_krExe, const std::string& p_krCommandLine)
    {
        STARTUPINFOA xStartup = {};
        xStartup.cb = sizeof xStartup;
        std::vector<char> vcLine(p_krCommandLine.begin(), p_krCommandLine.end());
        vcLine.push_back(0);
        m_bStarted = CreateProcessA(p_krExe.c_str(), vcLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                    &xStartup, &m_xInfo) != 0;
    }
    ~CChildProcess()
    {
        if (!m_bStarted) {
            return;
        }
        if (WaitForSingleObject(m_xInfo.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(m_xInfo.hProcess, 99);
            WaitForSingleObject(m_xInfo.hProcess, kiWaitMs);
        }
        CloseHandle(m_xInfo.hThread);
        CloseHandle(m_xInfo.hProcess);
    }
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    bool Started() const { return m_bStarted; }

    // The exit code; -1 when the process still runs after the wait.
    int64_t WaitForExit(DWORD p_iWaitMs = kiWaitMs) const
    {
        DWORD iCode = 0;
        if (WaitForSingleObject(m_xInfo.hProcess, p_iWaitMs) != WAIT_OBJECT_0 ||
            !GetExitCodeProcess(m_xInfo.hProcess, &iCode)) {
            return -1;
        }
        return iCode;
    }

    // A visible message box of the process; null when none shows within the
    // wait or the process ends first.
    HWND WaitForMessageBox(DWORD p_iWaitMs = kiWaitMs) const
    {
        const auto xEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(p_iWaitMs);
        while (std::chrono::steady_clock::now() < xEnd) {
            CSearch xSearch{m_xInfo.dwProcessId, nullptr};
            EnumWindows(&CChildProcess::Match, reinterpret_cast<LPARAM>(&xSearch));
            if (xSearch.m_xFound != nullptr) {
                return xSearch.m_xFound;
            }
            if (WaitForSingleObject(m_xInfo.hProcess, 50) == WAIT_OBJECT_0) {
                return nullptr;
            }
        }
        return nullptr;
    }

    // The box's caption and message text.
    static std::string Caption(HWND p_xBox)
    {
        char vcText[1024] = {};
        GetWindowTextA(p_xBox, vcText, sizeof vcText);
        return vcText;
    }
    static std::string Text(HWND p_xBox)
    {
        char vcText[1024] = {};
        GetDlgItemTextA(p_xBox, 0xFFFF, vcText, sizeof vcText);  // the message's static control
        return vcText;
    }
    // Presses the button as the user would.
    static void Press(HWND p_xBox, int p_iButton) { PostMessageA(p_xBox, WM_COMMAND, p_iButton, 0); }

private:
    struct CSearch
    {
        DWORD m_iProcessId;
        HWND m_xFound;
    };

    static BOOL CALLBACK Match(HWND p_xWnd, LPARAM p_iParam)
    {
        CSearch* pxSearch = reinterpret_cast<CSearch*>(p_iParam);
        DWORD iProcessId = 0;
        GetWindowThreadProcessId(p_xWnd, &iProcessId);
        char vcClass[16] = {};
        GetClassNameA(p_xWnd, vcClass, sizeof vcClass);
        if (iProcessId == pxSearch->m_iProcessId && IsWindowVisible(p_xWnd) && std::string(vcClass) == "#32770") {
            pxSearch->m_xFound = p_xWnd;
            return FALSE;
        }
        return TRUE;
    }

    PROCESS_INFORMATION m_xInfo = {};
    bool m_bStarted = false;
};
