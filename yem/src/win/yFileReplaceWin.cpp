#include "yem/yPathFuncs.h"

#include <windows.h>

bool YReplaceFile(const char* p_pkSource, const char* p_pkTarget)
{
    if (p_pkSource == nullptr || p_pkTarget == nullptr) {
        return false;
    }
    // Write-through: a settings file must not be lost to a crash right after
    // the save reported success.
    return MoveFileExA(p_pkSource, p_pkTarget, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
