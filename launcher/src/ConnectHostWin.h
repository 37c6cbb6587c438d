#pragma once
// The connect launcher's system calls on Windows: MessageBoxA, OpenMutexA,
// SetCurrentDirectoryA and ShellExecuteA, and the debugger output for log
// lines.
#include "ConnectLauncher.h"

class CConnectHostWin : public CConnectHost
{
public:
    int32_t ShowMessage(const YStr& p_krText, const YStr& p_krCaption, uint32_t p_iStyle) override;
    bool MutexExists(const char* p_pkName) override;
    bool SetCurrentFolder(const YStr& p_krFolder) override;
    bool StartProgram(const YStr& p_krFile, const YStr& p_krParams, const YStr& p_krFolder) override;
    void Log(const YStr& p_krLine) override;
};
