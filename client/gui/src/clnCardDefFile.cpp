/*
 * Fills the blend-source tables from a text definition file, or from a cache file that carries the
 * same full path and write time. A load confines the name to the base path, takes the file's time,
 * tries the cache and only then parses line by line; a complete parse writes the cache for the
 * next load. The picture named by a "file" line stays current for the "source" lines after it, so
 * line order matters. The first line that fails ends the load.
 */
#include "clnGui/clnCardBitmapMgr.h"

#include "clnCardLog.h"
#include "clnCardPlatform.h"
#include "yem/yFileMap.h"
#include "yem/yFileOpen.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"
#include "yem/ySaturate.h"

#include <algorithm>
#include <climits>

namespace cln {

namespace {

// One read takes at most this many characters; a longer line reads as
// several.
constexpr int32_t kiDefLineChars = 511;
// The command word, a name, a number, the rectangle's left, top, width and height, and a point's x
// and y.
constexpr int32_t kiSourceWords = 9;

int32_t DefNumber(const YStr& p_krWord)
{
    return YTextToInt32(p_krWord.c_str());
}

// x + width, held at the int32 limits, so a huge size fails the bounds test.
int32_t DefEdge(const YStr& p_krStart, const YStr& p_krSize)
{
    // Summed in 64 bits because two int32 values can overflow: 2000000000 + 2000000000 is
    // 4000000000 here and is then held at 2147483647.
    const int64_t iSum = static_cast<int64_t>(DefNumber(p_krStart)) + DefNumber(p_krSize);
    return YSaturateInt32(iSum);
}

}  // namespace

bool CCardBitmapMgr::LoadBlendSourcesFromDefFile(const YStr& p_krFileName)
{
    // Cleared before the first exit, so a failed load can't leave the flag set from an earlier
    // one.
    m_bLastFromCache = false;
    YStr sFullPath;
    if (!YConfinePath(m_sBasePath.c_str(), p_krFileName.c_str(), sFullPath)) {
        YLogHook::Log(kpkCardChannel, kiLogWarn, "definition file name '%s' refused: it leaves %s",
                      p_krFileName.c_str(), m_sBasePath.c_str());
        return false;
    }
    // The time is taken before the file is read: a change made during the parse leaves a newer
    // time on disk than in the cache, and the next load parses again.
    uint64_t iTime = 0;
    if (!CardFileWriteTime(YMapFileName(sFullPath.c_str()).c_str(), iTime)) {
        return false;
    }
    if (TakeCache(sFullPath, iTime)) {
        m_bLastFromCache = true;
        return true;
    }
    FILE* pxFile = yfopen(sFullPath.c_str(), "r");
    if (pxFile == nullptr) {
        YLogHook::Log(kpkCardChannel, kiLogWarn, "can't open %s", sFullPath.c_str());
        return false;
    }
    // WriteCache takes its path and time from these members. Emptying the picture name keeps one
    // from an earlier load away from "source" lines that come before the first "file" line.
    m_sDefPath = sFullPath;
    m_iDefTime = iTime;
    m_sCurrentPic.Empty();
    const bool bRead = ReadDefLines(pxFile, p_krFileName);
    yfclose(pxFile);
    m_vxSourcePics.clear();
    // Only a complete read is cached, so a half-read file can't come back later as a cache hit.
    if (bRead) {
        WriteCache();
    }
    return bRead;
}

bool CCardBitmapMgr::ReadDefLines(FILE* p_pxFile, const YStr& p_krFileName)
{
    char acLine[kiDefLineChars + 1];
    int32_t iLine = 0;
    DynArray<YStr> vsWords;
    while (std::fgets(acLine, sizeof acLine, p_pxFile) != nullptr) {
        ++iLine;
        YStr sLine(acLine);
        sLine.TrimLeft();
        sLine.TrimRight();
        if (sLine.IsEmpty() || sLine.GetAt(0) == '#') {
            continue;
        }
        sLine.Split(vsWords, " \t", true);
        YStr sError;
        if (!ReadDefLine(vsWords, sError)) {
            YLogHook::Log(kpkCardChannel, kiLogWarn, "Error in file %s, line %d: %s", p_krFileName.c_str(), iLine,
                          sError.c_str());
            return false;
        }
    }
    return true;
}

bool CCardBitmapMgr::ReadDefLine(const DynArray<YStr>& p_krWords, YStr& po_rsError)
{
    const int32_t iWords = p_krWords.NumEntries();
    if (iWords < 2) {
        return false;
    }
    if (p_krWords[0] == "file") {
        m_sCurrentPic = p_krWords[1];
        return true;
    }
    if (p_krWords[0] != "source") {
        po_rsError = YStr("unknown command ") + p_krWords[0];
        return false;
    }
    if (iWords != kiSourceWords) {
        // Both counts leave out the command word: a line of six words reports 8 expected, 5 got.
        po_rsError.Format("insufficient arguments (expected %d, got %d)", kiSourceWords - 1, iWords - 1);
        return false;
    }
    const YStr& krName = p_krWords[1];
    AllocBlendSource(krName);
    // The file gives a size where YRct takes edges: 10 20 30 40 becomes the rectangle (10, 20, 40,
    // 60).
    const YRct xRect(DefNumber(p_krWords[3]), DefNumber(p_krWords[4]), DefEdge(p_krWords[3], p_krWords[5]),
                     DefEdge(p_krWords[4], p_krWords[6]));
    return DefineBlendSource(krName, DefNumber(p_krWords[2]), m_sCurrentPic, xRect,
                             YPnt(DefNumber(p_krWords[7]), DefNumber(p_krWords[8])));
}

bool CCardBitmapMgr::TakeCache(const YStr& p_krFullPath, uint64_t p_iTime)
{
    std::vector<uint8_t> vxBytes;
    if (!ReadCardCacheBytes(GetCachePath(), vxBytes)) {
        return false;
    }
    // Read into a separate set and moved in only after every test has passed, so a damaged or
    // stale cache leaves the current tables as they were.
    auto pxFresh = std::make_unique<SCardTables>();
    YStr sPath;
    uint64_t iTime = 0;
    // ReadCardCache must run first, as it fills the path and time compared after it. The times
    // must be equal, so a definition file put back with an older time misses too.
    if (!ReadCardCache(vxBytes.data(), vxBytes.size(), sPath, iTime, *pxFresh) ||
        sPath.Compare(p_krFullPath.c_str()) != 0 || iTime != p_iTime) {
        return false;
    }
    m_pxTables = std::move(pxFresh);
    m_sDefPath = p_krFullPath;
    m_iDefTime = p_iTime;
    return true;
}

void CCardBitmapMgr::WriteCache() const
{
    const YStr sCache = GetCachePath();
    // A failed write costs only a warning; the tables in memory are complete and the load still
    // succeeds.
    if (!WriteCardCacheFile(sCache, m_sDefPath, m_iDefTime, *m_pxTables)) {
        YLogHook::Log(kpkCardChannel, kiLogWarn, "%s not written", sCache.c_str());
    }
}

}  // namespace cln
