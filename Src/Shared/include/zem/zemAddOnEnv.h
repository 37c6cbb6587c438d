#pragma once
// What the add-on manager needs of the process and the file system: its
// settings, command line and executable folder, and the files of the data
// folder. The base class is the portable form (default settings, no
// command line); the Windows start-up (ZEM::StartUp) puts its own in place, and
// tests derive their own.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>
#include <cstdio>

namespace ZEM {

class CAddOnEnv
{
public:
    virtual ~CAddOnEnv() = default;

    // Settings; the base gives the defaults. GetSetI creates a missing key.
    virtual int32_t GetSetI(const char* p_pkKey, int32_t p_iDefault);
    virtual int32_t GetI(const char* p_pkKey, int32_t p_iDefault);
    virtual bool GetB(const char* p_pkKey, bool p_bDefault);
    virtual YStr GetS(const char* p_pkKey, const char* p_pkDefault);

    // The executable's folder and the arguments after the program's name.
    virtual YStr GetExeFolder();
    virtual void GetArgs(DynArray<YStr>& po_rxArgs);

    // Files, named as they are (no add-on mapping, which is being built or
    // is running when these are asked). OpenRead gives a file that the caller
    // closes with yfclose.
    virtual FILE* OpenRead(const char* p_pkPath);
    virtual bool FileExists(const char* p_pkPath);
    // The names (without folder) of the files in the folder, not in
    // sub-folders, in the order the listing gives them.
    virtual void ListFiles(const char* p_pkFolder, DynArray<YStr>& po_rxNames);

    // The process's environment: the one set, else a portable base.
    static CAddOnEnv& Get();
    // Returns the one set before; null restores the base.
    static CAddOnEnv* Set(CAddOnEnv* p_pxEnv);
};

#if defined(_WIN32)
// Puts the program's settings, command line and files in place.
bool UsePlatformAddOnEnv();
#endif

}  // namespace ZEM
