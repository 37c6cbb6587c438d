// The debug output of CShellBase.DbgPrint where there is no debugger
// output (the native build): the standard output alone.
#ifndef _WIN32
#include "zslShellLib.h"

#include <cstdio>

void ShellHostDebugPrint(const char* p_pkText)
{
    std::fputs(p_pkText, stdout);
    std::fflush(stdout);
}
#endif
