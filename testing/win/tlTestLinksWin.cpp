// Test links on Windows; under Wine, which makes no symbolic links of its
// own, "ln -s" on the Unix side through start.exe's /unix switch.
#include "testing/tlTestLinks.h"

#include <windows.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace tltest {

namespace {

using UnixNameFn = char*(CDECL*)(LPCWSTR);

// The converter's result is a block of the process heap, so it is copied and then freed here. A
// null result becomes an empty string, which MakeTestLink takes as failure.
std::string TestLinkUnixName(UnixNameFn p_pfnUnixName, const std::filesystem::path& p_krPath)
{
    char* pcName = p_pfnUnixName(p_krPath.wstring().c_str());
    if (pcName == nullptr) {
        return std::string();
    }
    std::string sName = pcName;
    HeapFree(GetProcessHeap(), 0, pcName);
    return sName;
}

}  // namespace

bool MakeTestLink(const std::filesystem::path& p_krTarget, const std::filesystem::path& p_krLink)
{
    std::error_code xError;
    std::filesystem::create_symlink(p_krTarget, p_krLink, xError);
    // A clear error code is not enough: the path must also be a symbolic link, or the Wine route
    // below is tried.
    if (!xError && std::filesystem::is_symlink(p_krLink, xError)) {
        return true;
    }
    // Wine's kernel32 exports this function and Windows' own does not, so null means there is no
    // second way.
    const auto pfnUnixName = reinterpret_cast<UnixNameFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (pfnUnixName == nullptr) {
        return false;
    }
    const std::string sTarget = TestLinkUnixName(pfnUnixName, p_krTarget);
    const std::string sLink = TestLinkUnixName(pfnUnixName, p_krLink);
    if (sTarget.empty() || sLink.empty()) {
        return false;
    }
    const std::string sCommand = "start /wait /unix /bin/ln -s \"" + sTarget + "\" \"" + sLink + "\"";
    std::system(sCommand.c_str());
    // The command's status is not used. exists() follows links, so a link without its target
    // counts as failure.
    return std::filesystem::exists(p_krLink, xError);
}

}  // namespace tltest
