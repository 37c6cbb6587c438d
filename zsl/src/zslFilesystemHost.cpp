// The Filesystem module's system calls where there is no Windows (the
// native build): POSIX folders and files, with the errors given as the
// Windows codes scripts know. No creation time exists here (-1).
#ifndef _WIN32
#include "zslFilesystemLib.h"

#include "yem/yPathFuncs.h"

#include <cerrno>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace {

// Carries out the module's folder, file and process calls on POSIX. Failures pass through
// FsHostFail, which turns errno or a C++ error code into a Windows code, records it with
// FsSetLastError and returns false, so that callers can end with "success or FsHostFail".
// FilesystemHostErrorText gives the texts for those codes. Starting a process stands apart: it
// reports by its return value and records no code.
int32_t FsHostCodeOf(int p_iErrno)
{
    switch (p_iErrno) {
    case ENOENT:
        return 2;
    case ENOTDIR:
        return 3;
    case EACCES:
    case EPERM:
    case EISDIR:
        return 5;
    case EEXIST:
        return 80;
    case ENOTEMPTY:
        return 145;
    // FilesystemHostErrorText has no text for this code, so scripts get an empty one.
    default:
        return 31;
    }
}

bool FsHostFail(int p_iErrno)
{
    FsSetLastError(FsHostCodeOf(p_iErrno));
    return false;
}

// A test can fail with no error set, as when a folder's path turns out to be a file; EIO stands in
// and ends up as code 31.
bool FsHostFail(const std::error_code& p_krError)
{
    return FsHostFail(p_krError.value() != 0 ? p_krError.value() : EIO);
}

}  // namespace

bool FilesystemHostEnum(const char* p_pkFolder, const char* p_pkPattern, const FsEntryFn& p_fnEntry)
{
    DIR* pxDir = opendir(p_pkFolder);
    if (pxDir == nullptr) {
        return FsHostFail(errno);
    }
    std::string sFolder = p_pkFolder;
    if (!sFolder.empty() && sFolder.back() != '/') {
        sFolder += '/';
    }
    bool bAny = false;
    for (dirent* pxEntry = readdir(pxDir); pxEntry != nullptr; pxEntry = readdir(pxDir)) {
        if (!YMatchWildcard(pxEntry->d_name, p_pkPattern)) {
            continue;
        }
        const std::string sPath = sFolder + pxEntry->d_name;
        struct stat xLink = {};
        struct stat xInfo = {};
        // The entry may have gone since readdir returned it, so it is skipped and the listing goes
        // on.
        if (lstat(sPath.c_str(), &xLink) != 0) {
            continue;
        }
        const bool bLink = S_ISLNK(xLink.st_mode);
        // A link takes its target's attributes, so a link to a folder counts as both folder and
        // link. A dangling one keeps the link's own.
        if (!bLink || stat(sPath.c_str(), &xInfo) != 0) {
            xInfo = xLink;
        }
        SZslDirEntry xEntry;
        // Points into readdir's buffer and holds only until the next entry, so a callback must
        // copy the name.
        xEntry.m_pkName = pxEntry->d_name;
        xEntry.m_bDir = S_ISDIR(xInfo.st_mode);
        // Looks at the owner's write bit only, not at what this process may do.
        xEntry.m_bReadOnly = (xInfo.st_mode & S_IWUSR) == 0;
        xEntry.m_bReparse = bLink;
        xEntry.m_iSize = static_cast<int64_t>(xInfo.st_size);
        xEntry.m_iTimeAccess = static_cast<int64_t>(xInfo.st_atime);
        xEntry.m_iTimeWrite = static_cast<int64_t>(xInfo.st_mtime);
        // Set before the callback, so an enumeration stopped by it still counts as found.
        bAny = true;
        if (!p_fnEntry(xEntry)) {
            break;
        }
    }
    closedir(pxDir);
    return bAny || FsHostFail(ENOENT);
}

bool FilesystemHostMkDir(const char* p_pkPath)
{
    std::error_code xError;
    std::filesystem::create_directories(p_pkPath, xError);
    // The folder's presence decides, since create_directories returns false for one that already
    // exists.
    return std::filesystem::is_directory(p_pkPath, xError) || FsHostFail(xError);
}

bool FilesystemHostRename(const char* p_pkOld, const char* p_pkNew)
{
    // Windows never replaces an existing target here.
    struct stat xInfo = {};
    // POSIX rename would silently replace a file. lstat makes a dangling link count as an existing
    // target too.
    if (lstat(p_pkNew, &xInfo) == 0) {
        return FsHostFail(EEXIST);
    }
    return rename(p_pkOld, p_pkNew) == 0 || FsHostFail(errno);
}

bool FilesystemHostDeleteFile(const char* p_pkPath)
{
    struct stat xInfo = {};
    // lstat does not follow links, so a link to a folder is removed as a link, while a real folder
    // gives code 5.
    if (lstat(p_pkPath, &xInfo) == 0 && S_ISDIR(xInfo.st_mode)) {
        return FsHostFail(EACCES);
    }
    return unlink(p_pkPath) == 0 || FsHostFail(errno);
}

bool FilesystemHostDeleteTree(const char* p_pkPath)
{
    struct stat xInfo = {};
    if (lstat(p_pkPath, &xInfo) != 0) {
        // A path that is already gone counts as deleted.
        return errno == ENOENT || FsHostFail(errno);
    }
    // A link to a folder is refused here as well, with code 3.
    if (!S_ISDIR(xInfo.st_mode)) {
        return FsHostFail(ENOTDIR);
    }
    // remove_all takes links away without entering them.
    std::error_code xError;
    std::filesystem::remove_all(p_pkPath, xError);
    return !xError || FsHostFail(xError);
}

bool FilesystemHostCopyFile(const char* p_pkSource, const char* p_pkTarget, bool p_bFailIfExists)
{
    std::error_code xError;
    const auto eOption =
        p_bFailIfExists ? std::filesystem::copy_options::none : std::filesystem::copy_options::overwrite_existing;
    // Tested ahead so that an existing target gives code 80.
    if (p_bFailIfExists && std::filesystem::exists(p_pkTarget, xError)) {
        return FsHostFail(EEXIST);
    }
    return std::filesystem::copy_file(p_pkSource, p_pkTarget, eOption, xError) || FsHostFail(xError);
}

YStr FilesystemHostErrorText(int32_t p_iCode)
{
    switch (p_iCode) {
    case 2:
        return "The system cannot find the file specified.";
    case 3:
        return "The system cannot find the path specified.";
    case 5:
        return "Access is denied.";
    case 80:
        return "The file exists.";
    case 145:
        return "The directory is not empty.";
    default:
        return YStr();
    }
}

// Blocks until the program ends and returns its exit code.
int32_t FilesystemHostStartProcess(const char* p_pkProgram, const std::vector<std::string>& p_krvsArgs)
{
    std::vector<char*> vpcArgv;
    vpcArgv.push_back(const_cast<char*>(p_pkProgram));
    for (const std::string& rkArg : p_krvsArgs) {
        vpcArgv.push_back(const_cast<char*>(rkArg.c_str()));
    }
    vpcArgv.push_back(nullptr);
    const pid_t iChild = fork();
    if (iChild < 0) {
        return -1;
    }
    if (iChild == 0) {
        execv(p_pkProgram, vpcArgv.data());
        // Reached only when execv failed. _exit leaves the parent's copied stream buffers
        // unflushed, which exit would write a second time.
        _exit(127);
    }
    int iStatus = 0;
    // A signal can interrupt the wait, which then has to start again.
    while (waitpid(iChild, &iStatus, 0) < 0 && errno == EINTR) {
    }
    // Exit code 3 returns 3. A program killed by a signal gives -1, and so does 127, which marks a
    // failed start.
    return WIFEXITED(iStatus) && WEXITSTATUS(iStatus) != 127 ? WEXITSTATUS(iStatus) : -1;
}

YStr FilesystemHostEditorPath()
{
    return YStr();
}
#endif
