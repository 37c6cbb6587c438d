// Where Filesystem natives may reach: names are mapped, made absolute
// against the module's own current folder and confined to the script
// roots. Wildcards are allowed only in the last component, and only where
// the caller says so.
#include "zslFilesystemLib.h"
#include "zsl/zslScriptPath.h"

#include "yem/yFileMap.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// Log channel for the refusals written by FsRefuse.
constexpr const char* kpkFsPathChannel = "Zsl.SystemLib";

// The lock guards m_sCwd, which FsSetCurrentFolder stores either empty or with a final separator.
// Empty stands for the data root.
struct CFsPathState
{
    std::mutex m_xLock;
    YStr m_sCwd;
};

CFsPathState& FsPathState()
{
    // Built on first use, which C++ makes thread-safe, so the state does not depend on the
    // initialization order of other globals.
    static CFsPathState s_xState;
    return s_xState;
}

// One code for all threads, not one per caller: the latest store wins.
std::atomic<int32_t> g_iFsLastError{0};

bool FsPathIsWild(char p_cChar)
{
    return p_cChar == '*' || p_cChar == '?';
}

YStr FsWithFinalSlash(const YStr& p_krPath)
{
    // Either kind of slash counts as final. An empty path would turn into "/", which is why
    // FsSetCurrentFolder tests for empty first.
    const int32_t iLen = p_krPath.GetLength();
    if (iLen > 0 && (p_krPath.c_str()[iLen - 1] == '/' || p_krPath.c_str()[iLen - 1] == '\\')) {
        return p_krPath;
    }
    return p_krPath + "/";
}

// The absolute form of a name: rooted names stay, relative ones go below
// the current folder.
YStr FsAbsolute(const YStr& p_krName)
{
    if (YPathRootLength(p_krName.c_str()) > 0) {
        return p_krName;
    }
    // Plain concatenation, so it relies on the current folder ending in a separator: "/data/" and
    // "maps/a.dat" give "/data/maps/a.dat".
    return FsCurrentFolder() + p_krName;
}

}  // namespace

int32_t FsLastError()
{
    return g_iFsLastError.load();
}

void FsSetLastError(int32_t p_iCode)
{
    g_iFsLastError.store(p_iCode);
}

// The result is false in every case, so callers can log, set the error code and fail in one return
// statement. A null detail is logged as empty text.
bool FsRefuse(const char* p_pkWhat, const char* p_pkDetail)
{
    YLogHook::Log(kpkFsPathChannel, kiLogWarn, "Filesystem.%s refused: %s", p_pkWhat,
                  p_pkDetail != nullptr ? p_pkDetail : "");
    FsSetLastError(kiFsErrRefused);
    return false;
}

YStr FsCurrentFolder()
{
    CFsPathState& rxState = FsPathState();
    YStr sCwd;
    {
        // Held only for the copy; the path check below runs outside the lock.
        std::lock_guard<std::mutex> xGuard(rxState.m_xLock);
        sCwd = rxState.m_sCwd;
    }
    // The roots may have moved since the folder was set.
    YStr sChecked;
    if (!sCwd.IsEmpty() && CZslScriptPaths::ResolveFolder(sCwd.c_str(), sChecked)) {
        return FsWithFinalSlash(sChecked);
    }
    // Used when no folder is set or the stored one no longer resolves. The stored value is kept,
    // so it applies again if it later becomes valid.
    return CZslScriptPaths::DataRoot();
}

void FsSetCurrentFolder(const YStr& p_krFolder)
{
    // Nothing is validated here: ChDir checks beforehand, and FsCurrentFolder checks again on each
    // read.
    CFsPathState& rxState = FsPathState();
    std::lock_guard<std::mutex> xGuard(rxState.m_xLock);
    rxState.m_sCwd = p_krFolder.IsEmpty() ? YStr() : FsWithFinalSlash(p_krFolder);
}

bool FsResolve(const YStr& p_krName, bool p_bWrite, bool p_bMap, bool p_bWildLast, YStr& po_rsPath)
{
    po_rsPath.Empty();
    if (p_krName.IsEmpty()) {
        return FsRefuse("path", "empty name");
    }
    // Mapping comes first, so the wildcard and root checks see the name that will really be used.
    const YStr sMapped = p_bMap ? YMapFileName(p_krName.c_str()) : p_krName;
    std::string sName = sMapped.c_str();
    const size_t iLastSep = sName.find_last_of("/\\");
    const size_t iLastStart = iLastSep == std::string::npos ? 0 : iLastSep + 1;
    const std::string sLast = sName.substr(iLastStart);
    bool bWild = false;
    for (size_t i = 0; i < sName.size(); ++i) {
        if (FsPathIsWild(sName[i])) {
            if (!p_bWildLast || i < iLastStart) {
                return FsRefuse("path", sMapped.c_str());
            }
            // Checked as a plain name; the wildcard comes back afterwards.
            sName[i] = '_';
            bWild = true;
        }
    }
    YStr sConfined;
    if (!CZslScriptPaths::ResolveFile(FsAbsolute(YStr(sName.c_str())).c_str(), p_bWrite, sConfined)) {
        FsSetLastError(kiFsErrRefused);
        return false;
    }
    if (bWild) {
        std::string sOut = sConfined.c_str();
        const size_t iSep = sOut.find_last_of('/');
        sOut = sOut.substr(0, iSep == std::string::npos ? 0 : iSep + 1) + sLast;
        sConfined = sOut.c_str();
    }
    po_rsPath = sConfined;
    return true;
}

bool FsResolveFolder(const YStr& p_krName, bool p_bMap, YStr& po_rsPath)
{
    po_rsPath.Empty();
    if (p_krName.IsEmpty()) {
        return FsRefuse("folder", "empty name");
    }
    const YStr sMapped = p_bMap ? YMapFileName(p_krName.c_str()) : p_krName;
    // Folder names take no wildcards at all, and the test runs before the path is resolved.
    if (std::strpbrk(sMapped.c_str(), "*?") != nullptr ||
        !CZslScriptPaths::ResolveFolder(FsAbsolute(sMapped).c_str(), po_rsPath)) {
        // Emptied again in case the resolver wrote something before failing; a refused folder
        // leaves no path behind.
        po_rsPath.Empty();
        return FsRefuse("folder", sMapped.c_str());
    }
    po_rsPath = FsWithFinalSlash(po_rsPath);
    return true;
}
