// TLConnect: opens the connect files on its command line and, when the user
// agrees, starts the game's launcher program with "-autoconnect".
#include "ConnectHostWin.h"
#include "ConnectLauncher.h"
#include "yem/yCmdLine.h"
#include "yem/yStartUp.h"

#include <windows.h>
#include <objbase.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    YStartUp();
    // ShellExecute may hand the start to shell extensions, which need COM.
    const HRESULT iCom = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    {
        const YCmdLine xCmdLine;
        CConnectHostWin xHost;
        CConnectLauncher xLauncher(xHost);
        xLauncher.Run(xCmdLine, xCmdLine.GetExeFolder());
    }
    if (SUCCEEDED(iCom)) {
        CoUninitialize();
    }
    return 0;
}
