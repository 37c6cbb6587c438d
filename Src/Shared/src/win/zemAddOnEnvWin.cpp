// The program's settings, command line and files for the add-on manager.
#include "zem/zemAddOnEnv.h"

#include "yem/yCmdLine.h"
#include "yem/yConfig.h"

#include <windows.h>

namespace {

// Answers the add-on manager from the running process: settings come from the global YConfig,
// arguments and the program's folder from YCmdLine, and file checks from Win32. OpenRead is not
// overridden, so files are still opened by the base class. UsePlatformAddOnEnv installs the one
// instance.
class CProgramAddOnEnv : public ZEM::CAddOnEnv
{
public:
    int32_t GetSetI(const char* p_pkKey, int32_t p_iDefault) override
    {
        return YConfig::GetGlobal().GetSetI(p_pkKey, p_iDefault);
    }
    int32_t GetI(const char* p_pkKey, int32_t p_iDefault) override
    {
        return YConfig::GetGlobal().GetI(p_pkKey, p_iDefault);
    }
    bool GetB(const char* p_pkKey, bool p_bDefault) override { return YConfig::GetGlobal().GetB(p_pkKey, p_bDefault); }
    YStr GetS(const char* p_pkKey, const char* p_pkDefault) override
    {
        return YConfig::GetGlobal().GetS(p_pkKey, p_pkDefault);
    }

    YStr GetExeFolder() override { return YCmdLine().GetExeFolder(); }
    void GetArgs(DynArray<YStr>& po_rxArgs) override
    {
        const YCmdLine kxCmdLine;
        po_rxArgs.SetArraySize(0);
        // Argument 0 is left out; the list starts with the one after it.
        for (int32_t i = 1; i < kxCmdLine.NumArgs(); ++i) {
            po_rxArgs.AddEntry(kxCmdLine.GetArg(i));
        }
    }

    // A folder counts as existing too, since the test is just whether the path has attributes.
    bool FileExists(const char* p_pkPath) override { return GetFileAttributesA(p_pkPath) != INVALID_FILE_ATTRIBUTES; }
    void ListFiles(const char* p_pkFolder, DynArray<YStr>& po_rxNames) override
    {
        po_rxNames.SetArraySize(0);
        const YStr sSpec = YStr(p_pkFolder) + "/*";
        WIN32_FIND_DATAA xFound;
        const HANDLE hFind = FindFirstFileA(sSpec.c_str(), &xFound);
        if (hFind == INVALID_HANDLE_VALUE) {
            return;
        }
        do {
            // Subfolders are skipped, "." and ".." among them, and the names are added without
            // their folder.
            if ((xFound.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                po_rxNames.AddEntry(YStr(xFound.cFileName));
            }
        } while (FindNextFileA(hFind, &xFound) != 0);
        FindClose(hFind);
    }
};

}  // namespace

bool ZEM::UsePlatformAddOnEnv()
{
    // Static, because CAddOnEnv keeps the bare pointer after this function returns.
    static CProgramAddOnEnv s_xEnv;
    CAddOnEnv::Set(&s_xEnv);
    return true;
}
