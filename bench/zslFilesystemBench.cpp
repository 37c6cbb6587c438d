// Filesystem.CFileList.ReadListEx over 10,000 files in 100 folders against a
// direct walk of the same tree with the system's own enumeration
// (FindFirstFile on Windows, readdir elsewhere), keeping the same facts.
#include "benchHarness.h"
#include "zslFilesystemLib.h"
#include "zsl/zslScriptPath.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace {

// One entry as the walk keeps it. Both versions of FsBenchWalk fill it from a braced list in
// member order, so the order name, folder flag, size, write time must stay in step with them.
struct SFsBenchRecord
{
    std::string m_sName;
    bool m_bDir = false;
    int64_t m_iSize = 0;
    // The unit depends on the platform: 100-nanosecond ticks from FILETIME on Windows, whole
    // seconds from st_mtime elsewhere.
    int64_t m_iWrite = 0;
};

#ifdef _WIN32
// Appends to po_rvxOut without clearing it, so the recursion gathers the whole tree in one list.
// The folder must end in a separator, because the pattern and the entry names are joined straight
// onto it.
void FsBenchWalk(const std::string& p_krFolder, std::vector<SFsBenchRecord>& po_rvxOut)
{
    WIN32_FIND_DATAA xData = {};
    HANDLE hFind = FindFirstFileA((p_krFolder + "*").c_str(), &xData);
    if (hFind == INVALID_HANDLE_VALUE) {
        return;
    }
    std::vector<std::string> vsSub;
    // FindFirstFileA has already filled xData with the first entry, so the body runs before the
    // first FindNextFileA. A continue still reaches that call in the loop condition.
    do {
        const std::string sName = xData.cFileName;
        // Following "." would walk the same folder without end, and ".." would climb out of the
        // tree.
        if (sName == "." || sName == "..") {
            continue;
        }
        const bool bDir = (xData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // The two 32-bit halves form one number: high 1 and low 5 give 4294967296 + 5 =
        // 4294967301.
        const int64_t iWrite =
            (static_cast<int64_t>(xData.ftLastWriteTime.dwHighDateTime) << 32) | xData.ftLastWriteTime.dwLowDateTime;
        po_rvxOut.push_back({sName, bDir, static_cast<int64_t>(xData.nFileSizeLow), iWrite});
        if (bDir) {
            vsSub.push_back(p_krFolder + sName + "/");
        }
    } while (FindNextFileA(hFind, &xData));
    // The handle is closed before going deeper, so one search is open at a time, however deep the
    // tree.
    FindClose(hFind);
    for (const std::string& rkSub : vsSub) {
        FsBenchWalk(rkSub, po_rvxOut);
    }
}
#else
void FsBenchWalk(const std::string& p_krFolder, std::vector<SFsBenchRecord>& po_rvxOut)
{
    DIR* pxDir = opendir(p_krFolder.c_str());
    if (pxDir == nullptr) {
        return;
    }
    std::vector<std::string> vsSub;
    for (dirent* pxEntry = readdir(pxDir); pxEntry != nullptr; pxEntry = readdir(pxDir)) {
        const std::string sName = pxEntry->d_name;
        if (sName == "." || sName == "..") {
            continue;
        }
        struct stat xInfo = {};
        // The entry supplies just the name here, so each one costs a stat for its kind, size and
        // time. An entry whose stat fails is left out of the count.
        if (stat((p_krFolder + sName).c_str(), &xInfo) != 0) {
            continue;
        }
        const bool bDir = S_ISDIR(xInfo.st_mode);
        po_rvxOut.push_back({sName, bDir, static_cast<int64_t>(xInfo.st_size), static_cast<int64_t>(xInfo.st_mtime)});
        if (bDir) {
            vsSub.push_back(p_krFolder + sName + "/");
        }
    }
    closedir(pxDir);
    for (const std::string& rkSub : vsSub) {
        FsBenchWalk(rkSub, po_rvxOut);
    }
}
#endif

}  // namespace

int main()
{
    std::random_device xRandom;
    const std::filesystem::path xRoot =
        std::filesystem::temp_directory_path() / ("zslfsbench" + std::to_string(xRandom()));
    for (int iFolder = 0; iFolder < 100; ++iFolder) {
        const std::filesystem::path xFolder = xRoot / ("folder" + std::to_string(iFolder));
        std::filesystem::create_directories(xFolder);
        for (int iFile = 0; iFile < 100; ++iFile) {
            // The temporary stream closes at the end of the statement, so each file is written out
            // before the timing starts.
            std::ofstream(xFolder / ("file" + std::to_string(iFile) + ".dat")) << iFile;
        }
    }
    // The slash at the end is required by FsBenchWalk, which appends names directly.
    const std::string sRoot = xRoot.generic_string() + "/";
    CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, sRoot.c_str());
    int64_t iOurs = 0;
    int64_t iRef = 0;
    bench::Report(
        "ReadListEx 10000 files", "direct walk", 5,
        [&] {
            CZslFileList xList;
            iOurs = FsReadListEx(xList, sRoot.c_str(), "*", false, kiFsListRecurse);
        },
        [&] {
            std::vector<SFsBenchRecord> vxOut;
            FsBenchWalk(sRoot, vxOut);
            // Folders count as records too: 100 folders and 10,000 files make 10,100.
            iRef = static_cast<int64_t>(vxOut.size());
        });
    std::printf("records: ours %lld, walk %lld\n", static_cast<long long>(iOurs), static_cast<long long>(iRef));
    // With an error code, a failed clean-up does not throw and leaves the exit code to the
    // comparison of the counts.
    std::error_code xError;
    std::filesystem::remove_all(xRoot, xError);
    return iOurs == iRef ? 0 : 1;
}
