/*
 * Reads a text file of names, one per line, and appends each to the caller's list as a lower-case
 * path under the folder; blank lines and lines that would leave the folder are skipped, and false
 * means only that the file could not be opened.
 */
#include "zem/zemFileList.h"

#include "yem/yFileOpen.h"
#include "yem/yLog.h"
#include "yem/yPathFuncs.h"
#include "zem/zemLog.h"

#include <cstdio>
#include <cstring>

namespace ZEM {

namespace {

constexpr const char* kpkFileListChannel = "Zem.Shared.FileList";

// One whole line however long; false at the end of the file.
bool FileListReadLine(FILE* p_pxFile, YStr& po_rsLine)
{
    // A line longer than 1023 characters comes in pieces, joined until one holds the newline; a
    // last line without a newline still counts.
    char acBuffer[1024];
    po_rsLine.Empty();
    bool bAny = false;
    while (std::fgets(acBuffer, sizeof acBuffer, p_pxFile) != nullptr) {
        bAny = true;
        po_rsLine += YStr(acBuffer);
        if (std::strchr(acBuffer, '\n') != nullptr) {
            break;
        }
    }
    return bAny;
}

}  // namespace

bool ReadFileList(const YStr& p_krFolder, const YStr& p_krFile, DynArray<YStr>& po_rvsList)
{
    const YStr ksPath = p_krFolder + p_krFile;
    FILE* pxFile = yfopen(ksPath.c_str(), "r");
    if (pxFile == nullptr) {
        return false;
    }
    YStr sLine;
    while (FileListReadLine(pxFile, sLine)) {
        sLine.TrimLeft(" \r\n\t");
        sLine.TrimRight(" \r\n\t");
        if (sLine.IsEmpty()) {
            continue;
        }
        YStr sConfined;
        if (!YConfinePath(p_krFolder.c_str(), sLine.c_str(), sConfined)) {
            LogPrint(kpkFileListChannel, kiLogWarn, "%s: line '%s' leaves the folder, skipped", ksPath.c_str(),
                     sLine.c_str());
            continue;
        }
        YStr sEntry = p_krFolder + sLine;
        sEntry.Replace('\\', '/');
        // Repeated until no pair is left, since one pass may turn four slashes into two.
        while (sEntry.Replace("//", "/") > 0) {
        }
        po_rvsList.AddEntry(sEntry.ToLower());
    }
    yfclose(pxFile);
    return true;
}

}  // namespace ZEM
