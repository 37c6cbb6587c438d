// The console calls where there is no Windows console (the native build):
// settings change nothing, keys come from standard input, and commands run
// through the shell.
#ifndef _WIN32
#include "zslConsoleLib.h"

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

void ConsoleHostClear() {}
void ConsoleHostGotoXY(int32_t, int32_t) {}
void ConsoleHostSetAttribute(uint16_t) {}
void ConsoleHostSetCursor(bool, int32_t) {}
void ConsoleHostSetWrap(bool) {}

char ConsoleHostReadKey()
{
    const int iChar = std::getchar();
    return iChar == EOF ? '\0' : static_cast<char>(iChar);
}

bool ConsoleHostKeyWaiting()
{
    return false;
}

int32_t ConsoleHostRun(const char* p_pkCommand)
{
    const int iStatus = std::system(p_pkCommand);
    return iStatus != -1 && WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
}
#endif
