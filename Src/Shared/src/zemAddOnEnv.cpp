/*
 * Supplies the neutral environment, which returns the caller's default for each setting, has no
 * arguments or program folder, and reaches files through the standard library. Set swaps in
 * another environment through an atomic pointer, and Get falls back to a static base object while
 * that pointer is null.
 */
#include "zem/zemAddOnEnv.h"

#include "yem/yFileOpen.h"

#include <atomic>
#include <filesystem>
#include <system_error>

namespace ZEM {

namespace {

// Initialised at compile time, so a Set made during another file's static initialisation is not
// overwritten later.
constinit std::atomic<CAddOnEnv*> s_pxEnv{nullptr};

}  // namespace

int32_t CAddOnEnv::GetSetI(const char* /*p_pkKey*/, int32_t p_iDefault)
{
    return p_iDefault;
}

int32_t CAddOnEnv::GetI(const char* /*p_pkKey*/, int32_t p_iDefault)
{
    return p_iDefault;
}

bool CAddOnEnv::GetB(const char* /*p_pkKey*/, bool p_bDefault)
{
    return p_bDefault;
}

YStr CAddOnEnv::GetS(const char* /*p_pkKey*/, const char* p_pkDefault)
{
    return YStr(p_pkDefault);
}

YStr CAddOnEnv::GetExeFolder()
{
    return YStr();
}

void CAddOnEnv::GetArgs(DynArray<YStr>& po_rxArgs)
{
    po_rxArgs.SetArraySize(0);
}

FILE* CAddOnEnv::OpenRead(const char* p_pkPath)
{
    return yfopen(p_pkPath, "rb");
}

bool CAddOnEnv::FileExists(const char* p_pkPath)
{
    std::error_code xError;
    // The error code form does not throw for file system errors; a failed query reads as "not
    // there".
    return std::filesystem::exists(std::filesystem::path(p_pkPath), xError);
}

void CAddOnEnv::ListFiles(const char* p_pkFolder, DynArray<YStr>& po_rxNames)
{
    po_rxNames.SetArraySize(0);
    std::error_code xError;
    std::filesystem::directory_iterator xIt(std::filesystem::path(p_pkFolder), xError);
    // A folder that cannot be opened sets xError and leaves the list empty.
    for (; !xError && xIt != std::filesystem::directory_iterator(); xIt.increment(xError)) {
        if (xIt->is_regular_file(xError)) {
            po_rxNames.AddEntry(YStr(xIt->path().filename().string().c_str()));
        }
    }
}

CAddOnEnv& CAddOnEnv::Get()
{
    static CAddOnEnv s_xBase;
    CAddOnEnv* pxEnv = s_pxEnv.load();
    return pxEnv != nullptr ? *pxEnv : s_xBase;
}

CAddOnEnv* CAddOnEnv::Set(CAddOnEnv* p_pxEnv)
{
    // Returns the previous environment so that a caller can put it back; neither is owned here.
    return s_pxEnv.exchange(p_pxEnv);
}

}  // namespace ZEM
