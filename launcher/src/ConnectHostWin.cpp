/*
 * Puts each request of the launcher to Windows through the ANSI calls and reduces the answer to
 * the plain bool or number that CConnectHost promises. Nothing is kept from one call to the next,
 * so the order of calls is up to the caller.
 */
#include "ConnectHostWin.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdint>

static_assert(kiConnectBoxOk == MB_OK && kiConnectBoxYesNo == MB_YESNO);
static_assert(kiConnectBoxIconError == MB_ICONERROR && kiConnectBoxIconQuestion == MB_ICONQUESTION);
static_assert(kiConnectAnswerYes == IDYES);

namespace {

// Full access, as the game's own processes open it.
const DWORD kiMutexAccess = 0x1F0001;

}  // namespace

int32_t CConnectHostWin::ShowMessage(const YStr& p_krText, const YStr& p_krCaption, uint32_t p_iStyle)
{
    return MessageBoxA(nullptr, p_krText.c_str(), p_krCaption.c_str(), p_iStyle);
}

bool CConnectHostWin::MutexExists(const char* p_pkName)
{
    HANDLE xMutex = OpenMutexA(kiMutexAccess, FALSE, p_pkName);
    if (xMutex == nullptr) {
        return false;
    }
    // A handle left open here would keep the mutex alive after the game closed its own, and later
    // checks would still find it.
    CloseHandle(xMutex);
    return true;
}

bool CConnectHostWin::SetCurrentFolder(const YStr& p_krFolder)
{
    return SetCurrentDirectoryA(p_krFolder.c_str()) != 0;
}

bool CConnectHostWin::StartProgram(const YStr& p_krFile, const YStr& p_krParams, const YStr& p_krFolder)
{
    // Values above 32 mean success.
    const HINSTANCE xResult =
        ShellExecuteA(nullptr, nullptr, p_krFile.c_str(), p_krParams.c_str(), p_krFolder.c_str(), SW_SHOWNORMAL);
    return reinterpret_cast<intptr_t>(xResult) > 32;
}

void CConnectHostWin::Log(const YStr& p_krLine)
{
    OutputDebugStringA((p_krLine + "\n").c_str());
}
