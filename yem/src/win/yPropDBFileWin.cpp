// The text save of CPropDB: the text goes to a new file beside the target,
// which replaces the target only once all of it is written, so that a failed
// or interrupted save leaves the settings stored before.
#include "yem/yFileMap.h"
#include "yem/yFileOpen.h"
#include "yem/yPathFuncs.h"
#include "yem/yPropDB.h"

#include <windows.h>

#include <atomic>
#include <cstdint>

namespace {

// Names left by an interrupted save, or taken by another writer, are skipped.
constexpr int32_t kiTempNameAttempts = 100;

std::atomic<uint32_t> g_iTempCounter{0};

}  // namespace

bool CPropDB::WriteFileReplacing(const char* p_pkPath, const std::string& p_krText)
{
    // No sibling name for an empty path; yfopen reports it as before.
    if (p_pkPath == nullptr || p_pkPath[0] == 0) {
        return WriteFileInPlace(p_pkPath, p_krText);
    }
    // The file yfopen would have written; the new file goes beside it.
    const YStr sTarget = YMapWriteFileName(p_pkPath);
    const unsigned long iProcess = GetCurrentProcessId();
    for (int32_t i = 0; i < kiTempNameAttempts; ++i) {
        const YStr sTemp = YStr::Create("%s.tmp%lu_%u", sTarget.c_str(), iProcess, g_iTempCounter.fetch_add(1));
        // yfopen maps the name once more; create, replace and remove
        // must all act on the file it opens.
        const YStr sTempFile = YMapWriteFileName(sTemp.c_str());
        if (!YCreateNewFile(sTempFile.c_str())) {
            // A folder that cannot take files fails every name alike.
            if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS) {
                continue;
            }
            return false;
        }
        FILE* pxFile = yfopen(sTemp.c_str(), "wb");
        bool bDone = pxFile != nullptr && WriteText(pxFile, p_krText);
        // The close flushes too: a full disk may only show here.
        bDone = pxFile != nullptr && yfclose(pxFile) == 0 && bDone;
        bDone = bDone && YReplaceFile(sTempFile.c_str(), sTarget.c_str());
        if (!bDone) {
            DeleteFileA(sTempFile.c_str());
        }
        return bDone;
    }
    return false;
}

bool CPropDB::UseFileReplace()
{
    ms_pfWriteFile = &CPropDB::WriteFileReplacing;
    return true;
}
