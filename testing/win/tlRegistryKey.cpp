#include "testing/win/tlRegistryKey.h"

#include <windows.h>

namespace tltest {

void RemoveTestKey(const char* p_pkKey)
{
    RegDeleteTreeA(HKEY_CURRENT_USER, p_pkKey);
    RegDeleteKeyA(HKEY_CURRENT_USER, p_pkKey);
    // Stays while other tests keep keys of their own there.
    RegDeleteKeyA(HKEY_CURRENT_USER, kpkTestRoot);
}

}  // namespace tltest
