/*
 * Keeps a list of map records for a folder and moves it to and from a binary archive, so records
 * can be reused while their files are unchanged. One DoYArc pair serves both directions, which
 * makes the order of its calls the file format. After a read, IsValidFor compares the list with
 * the current files, write times and preview size. The list owns its records; lookups hand out
 * plain pointers into it, and sorting moves only the owning pointers.
 */
#include "clnApp/clnMapInfoList.h"

#include "clnAppLog.h"
#include "yem/yArc.h"
#include "yem/yCrc32.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

#include <utility>

namespace cln {

namespace {

constexpr int32_t kiMapInfoNameChars = 30;

uint64_t MapInfoTimeKey(const CMapInfo& p_krInfo)
{
    return p_krInfo.m_iLastWriteTime;
}

// Signed 64-bit order of the write times.
int32_t MapInfoCompareTime(const CMapInfo& p_krA, const CMapInfo& p_krB)
{
    // Compared rather than subtracted, as a difference of two 64-bit times would not fit the
    // 32-bit result.
    const auto iA = static_cast<int64_t>(MapInfoTimeKey(p_krA));
    const auto iB = static_cast<int64_t>(MapInfoTimeKey(p_krB));
    return iA < iB ? -1 : (iA > iB ? 1 : 0);
}

int32_t MapInfoCompareFile(const CMapInfo& p_krA, const CMapInfo& p_krB)
{
    return p_krA.m_sFile.CompareNoCase(p_krB.m_sFile.c_str());
}

using MapInfoCompare = int32_t (*)(const CMapInfo&, const CMapInfo&);
using MapInfoEntries = std::vector<std::unique_ptr<CMapInfo>>;

// Quicksort on the middle pivot that loops on the larger part, so sorted
// input needs no deep recursion. Entries are owned pointers: a swap never
// copies or frees one.
void MapInfoQuickSort(MapInfoEntries& p_rvpxEntries, int32_t p_iLow, int32_t p_iHigh, MapInfoCompare p_pfCompare,
                      int32_t p_iSign)
{
    // An empty list arrives as 0 and -1 and never enters the loop.
    while (p_iLow < p_iHigh) {
        const CMapInfo* pkPivot = p_rvpxEntries[static_cast<size_t>(p_iLow + (p_iHigh - p_iLow) / 2)].get();
        int32_t iLeft = p_iLow;
        int32_t iRight = p_iHigh;
        while (iLeft <= iRight) {
            // Both scans stop at entries equal to the pivot, so the pivot itself keeps them inside
            // the range. A sign of -1 turns the comparison round for descending order.
            while (p_iSign * p_pfCompare(*p_rvpxEntries[static_cast<size_t>(iLeft)], *pkPivot) < 0) {
                ++iLeft;
            }
            while (p_iSign * p_pfCompare(*p_rvpxEntries[static_cast<size_t>(iRight)], *pkPivot) > 0) {
                --iRight;
            }
            if (iLeft <= iRight) {
                std::swap(p_rvpxEntries[static_cast<size_t>(iLeft)], p_rvpxEntries[static_cast<size_t>(iRight)]);
                ++iLeft;
                --iRight;
            }
        }
        // Recursing into the smaller part at most halves the range each time, so the depth grows
        // with the logarithm of the count.
        if (iRight - p_iLow < p_iHigh - iLeft) {
            MapInfoQuickSort(p_rvpxEntries, p_iLow, iRight, p_pfCompare, p_iSign);
            p_iLow = iLeft;
        } else {
            MapInfoQuickSort(p_rvpxEntries, iLeft, p_iHigh, p_pfCompare, p_iSign);
            p_iHigh = iRight;
        }
    }
}

YStr MapInfoFilePart(const YStr& p_krPath)
{
    // "maps/a.lvl" gives "a.lvl"; a path without '/' is returned whole.
    const int32_t iSlash = p_krPath.FindRev('/');
    return iSlash < 0 ? p_krPath : p_krPath.Mid(iSlash + 1);
}

}  // namespace

void CMapInfo::DoYArc(YArc& p_rxArc)
{
    // Writing stamps this newest version; reading replaces it with the record's own, which then
    // decides the fields below.
    int32_t iRecordVersion = CMapInfoList::kiMaxRecordVersion;
    ::DoYArc(p_rxArc, iRecordVersion);
    if (p_rxArc.Reading() && (iRecordVersion < 1 || iRecordVersion > CMapInfoList::kiMaxRecordVersion)) {
        ZEM::LogPrint(kpkAppChannel, kiLogWarn, "Map info cache: record version %d refused", iRecordVersion);
        p_rxArc.Drop();
        return;
    }
    ::DoYArc(p_rxArc, m_sFile);
    ::DoYArc(p_rxArc, m_iLastWriteTime);
    ::DoYArc(p_rxArc, m_sMapName);
    ::DoYArc(p_rxArc, m_sDescription);
    ::DoYArc(p_rxArc, m_iMaxPlayers);
    ::DoYArc(p_rxArc, m_sGameType);
    m_xPreview.DoYArc(p_rxArc);
    ::DoYArc(p_rxArc, m_fPlayedTime);
    // Takes up the slot that versions 1, 3 and 4 have in the stream. The value is dropped, but
    // without the call all later fields would be read from the wrong place.
    int32_t iUnused = 0;
    if (iRecordVersion == 1) {
        ::DoYArc(p_rxArc, iUnused);
    } else if (iRecordVersion == 2) {
        ::DoYArc(p_rxArc, m_sMapType);
    } else if (iRecordVersion == 3 || iRecordVersion == 4) {
        ::DoYArc(p_rxArc, iUnused);
        ::DoYArc(p_rxArc, m_sMapType);
    }
    if (iRecordVersion >= 4) {
        m_xLevelInfo.DoYArc(p_rxArc);
    }
}

YStr CMapInfoList::NormaliseFolder(const YStr& p_krFolder)
{
    YStr sFolder = p_krFolder;
    sFolder.Replace('\\', '/');
    // A path of slashes alone ends up empty, which the length test allows for.
    while (sFolder.GetLength() > 0 && sFolder.GetAt(sFolder.GetLength() - 1) == '/') {
        sFolder = sFolder.Left(sFolder.GetLength() - 1);
    }
    return sFolder;
}

// Both spellings of a folder give one name: "C:\my maps\" and "C:/my maps" become "C__my_maps",
// then eight hex digits and the suffix. The checksum covers the whole text, so long folders that
// share their first 30 characters still differ.
YStr CMapInfoList::CacheName(const YStr& p_krFolder)
{
    YStr sText = NormaliseFolder(p_krFolder);
    sText.Replace('/', '_');
    sText.Replace(':', '_');
    sText.Replace(' ', '_');
    const uint32_t iCrc = YCrc32(sText.c_str(), sText.GetLength());
    return sText.Left(kiMapInfoNameChars) + YStr::Create("%.8X", iCrc) + "_mapilc.bin";
}

// A negative p_iExpectCount accepts any count. When a read returns false, the list keeps its
// former contents.
bool CMapInfoList::DoYArc(YArc& p_rxArc, int32_t p_iExpectCount)
{
    p_rxArc.SetVersion(kiArcVersion);
    if (p_rxArc.Writing()) {
        int32_t iCount = NumEntries();
        ::DoYArc(p_rxArc, m_iVersion);
        ::DoYArc(p_rxArc, m_iPreviewWidth);
        ::DoYArc(p_rxArc, m_iPreviewHeight);
        ::DoYArc(p_rxArc, iCount);
        for (const std::unique_ptr<CMapInfo>& krpxEntry : m_vpxEntries) {
            krpxEntry->DoYArc(p_rxArc);
        }
        return p_rxArc.IsOpen();
    }
    // A scratch list, taken over only when all of it arrived.
    int32_t iVersion = 0;
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    int32_t iCount = 0;
    ::DoYArc(p_rxArc, iVersion);
    ::DoYArc(p_rxArc, iWidth);
    ::DoYArc(p_rxArc, iHeight);
    ::DoYArc(p_rxArc, iCount);
    if (!p_rxArc.Reading() || iVersion != kiVersion || iCount < 0 ||
        (p_iExpectCount >= 0 && iCount != p_iExpectCount)) {
        return false;
    }
    // Records are made as they arrive: a damaged count costs no more than
    // the bytes really there.
    MapInfoEntries vpxRead;
    for (int32_t i = 0; i < iCount && p_rxArc.Reading(); ++i) {
        auto pxEntry = std::make_unique<CMapInfo>();
        pxEntry->DoYArc(p_rxArc);
        vpxRead.push_back(std::move(pxEntry));
    }
    // Also catches an archive that failed in the last record, after the loop's own test.
    if (!p_rxArc.Reading()) {
        return false;
    }
    m_iVersion = iVersion;
    m_iPreviewWidth = iWidth;
    m_iPreviewHeight = iHeight;
    m_vpxEntries = std::move(vpxRead);
    return true;
}

// Files and times are matched by position, so they must be in the order of the entries; a sort in
// between makes the check fail. A write time of 0 is never accepted, even when both sides have it.
bool CMapInfoList::IsValidFor(const DynArray<YStr>& p_krasFiles, const std::vector<uint64_t>& p_krviTimes,
                              int32_t p_iPreviewWidth, int32_t p_iPreviewHeight) const
{
    if (m_iVersion != kiVersion || NumEntries() != p_krasFiles.NumEntries() ||
        static_cast<int32_t>(p_krviTimes.size()) != p_krasFiles.NumEntries() || m_iPreviewWidth != p_iPreviewWidth ||
        m_iPreviewHeight != p_iPreviewHeight) {
        return false;
    }
    for (int32_t i = 0; i < NumEntries(); ++i) {
        const CMapInfo& krEntry = *m_vpxEntries[static_cast<size_t>(i)];
        const uint64_t iTime = p_krviTimes[static_cast<size_t>(i)];
        if (krEntry.m_sFile != p_krasFiles[i] || krEntry.m_iLastWriteTime != iTime || iTime == 0) {
            return false;
        }
    }
    return true;
}

// The list keeps ownership. A sort leaves the pointer good, a successful archive read deletes the
// record behind it.
CMapInfo* CMapInfoList::GetMapInfo(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= NumEntries()) {
        return nullptr;
    }
    return m_vpxEntries[static_cast<size_t>(p_iIndex)].get();
}

// Expects a bare file name, since the folder is cut from each entry first. With the same name in
// two folders the first entry wins.
CMapInfo* CMapInfoList::GetMapInfo(const YStr& p_krMapFile) const
{
    for (const std::unique_ptr<CMapInfo>& krpxEntry : m_vpxEntries) {
        if (MapInfoFilePart(krpxEntry->m_sFile) == p_krMapFile) {
            return krpxEntry.get();
        }
    }
    return nullptr;
}

CMapInfo* CMapInfoList::GetMapInfo_CheckSumme(const YStr& p_krLevelCheckSumme) const
{
    for (const std::unique_ptr<CMapInfo>& krpxEntry : m_vpxEntries) {
        if (krpxEntry->m_xLevelInfo.GetLevelCheckSumme() == p_krLevelCheckSumme) {
            return krpxEntry.get();
        }
    }
    return nullptr;
}

// Case is ignored, and entries that compare equal may change places.
void CMapInfoList::SortByFile(bool p_bAscending)
{
    MapInfoQuickSort(m_vpxEntries, 0, NumEntries() - 1, &MapInfoCompareFile, p_bAscending ? 1 : -1);
}

void CMapInfoList::SortByLastWriteTime(bool p_bAscending)
{
    MapInfoQuickSort(m_vpxEntries, 0, NumEntries() - 1, &MapInfoCompareTime, p_bAscending ? 1 : -1);
}

}  // namespace cln
