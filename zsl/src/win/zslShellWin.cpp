// CShellBase.DbgPrint on Windows: the debugger output and the standard
// output, the text unchanged.
#include "zslShellLib.h"

#include "yem/yPlatform.h"

void ShellHostDebugPrint(const char* p_pkText)
{
    DebugPrintf("%s", p_pkText);
}
