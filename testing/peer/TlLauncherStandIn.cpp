// tl_standin: takes the launcher's place in tests. It appends its command
// line to "<own path>.cmdline.txt" and, when "<own path>.then.txt" exists,
// waits the milliseconds on its first line and starts the command line on
// its second, as a launcher would start its servers.
#include <windows.h>

#include <fstream>
#include <string>

int main()
{
    char vcPath[MAX_PATH + 1] = {};
    const DWORD iLength = GetModuleFileNameA(nullptr, vcPath, MAX_PATH);
    if (iLength == 0 || iLength >= MAX_PATH) {
        return 1;
    }
    const std::string sSelf(vcPath, iLength);
    {
        std::ofstream xOut(sSelf + ".cmdline.txt", std::ios::app);
        xOut << GetCommandLineA() << std::endl;
    }
    std::ifstream xThen(sSelf + ".then.txt");
    std::string sDelay;
    std::string sCommand;
    if (!std::getline(xThen, sDelay) || !std::getline(xThen, sCommand)) {
        return 0;
    }
    Sleep(static_cast<DWORD>(std::stoul(sDelay)));
    STARTUPINFOA xStartup{};
    xStartup.cb = sizeof(xStartup);
    PROCESS_INFORMATION xProcess{};
    if (!CreateProcessA(nullptr, sCommand.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &xStartup, &xProcess)) {
        return 1;
    }
    CloseHandle(xProcess.hThread);
    CloseHandle(xProcess.hProcess);
    return 0;
}
