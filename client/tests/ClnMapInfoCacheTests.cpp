// The cache form by record version, and damaged caches: every cut and every
// damaged count is refused and leaves the list as it was.
#include "ClnMapInfoTestSupport.h"

#include <gtest/gtest.h>

using namespace clntest;

namespace {

// Builds map info caches in memory and reads them back through the list's own archive code. The
// small writers put one value each, the record writer strings them together for one version, and
// the file writer adds the head and five records, versions 1 to 5. The reader takes a length, so
// the same bytes can be offered whole or cut short. The first test checks the values; the second
// reuses one filled list to show that a refused read keeps its five entries.
void CacheStr(YArc& p_rxArc, const char* p_pkText)
{
    YStr sText(p_pkText);
    DoYArc(p_rxArc, sText);
}

void CacheInt(YArc& p_rxArc, int32_t p_iValue)
{
    DoYArc(p_rxArc, p_iValue);
}

// One record of the given version, laid out field by field.
void CacheRecord(YArc& p_rxArc, int32_t p_iVersion, const char* p_pkFile)
{
    // The write order is the format: a field moved here shifts all bytes behind it. The tail
    // differs by version: 1 has a number, 2 a type, 3 and 4 both, 4 and 5 a level block.
    CacheInt(p_rxArc, p_iVersion);
    CacheStr(p_rxArc, p_pkFile);
    // Makes each record's time distinct: version 3 writes 1003, which the test expects at index 2.
    uint64_t iTime = 1000 + static_cast<uint64_t>(p_iVersion);
    DoYArc(p_rxArc, iTime);
    CacheStr(p_rxArc, "Name");
    CacheStr(p_rxArc, "Desc");
    CacheInt(p_rxArc, 4);
    CacheStr(p_rxArc, "Game");
    YImage xPreview;
    xPreview.Create(1, 1, 32);
    xPreview.DoYArc(p_rxArc);
    double fPlayed = 2.5;
    DoYArc(p_rxArc, fPlayed);
    if (p_iVersion == 1) {
        CacheInt(p_rxArc, 9);
    } else if (p_iVersion == 2) {
        CacheStr(p_rxArc, "Type2");
    } else if (p_iVersion == 3 || p_iVersion == 4) {
        CacheInt(p_rxArc, 9);
        CacheStr(p_rxArc, p_iVersion == 3 ? "Type3" : "Type4");
    }
    if (p_iVersion >= 4) {
        ZEM::CLevelInfo xLevel;
        xLevel.GetGenericData().SetValueS("Base/MapType", "InLevel");
        xLevel.DoYArc(p_rxArc);
    }
}

MapBytes CacheFile(int32_t p_iCount)
{
    CMemChannel xMem;
    xMem.SetData(0, nullptr);
    YArc xArc;
    xArc.OpenWrite(&xMem);
    xArc.SetVersion(cln::CMapInfoList::kiArcVersion);
    CacheInt(xArc, 5);
    CacheInt(xArc, 1);
    CacheInt(xArc, 1);
    // Only the stated count varies; five records follow whatever it says, so 6 promises one record
    // too many.
    CacheInt(xArc, p_iCount);
    for (int32_t iVersion = 1; iVersion <= 5; ++iVersion) {
        CacheRecord(xArc, iVersion, YStr::Create("v%d.zuz", iVersion).c_str());
    }
    xArc.Close();
    // Copies the bytes out, because the channel dies with this function.
    return MapBytes(xMem.GetData(), xMem.GetData() + xMem.GetSize());
}

bool CacheRead(cln::CMapInfoList& p_rxList, const MapBytes& p_krBytes, size_t p_iLength)
{
    CMemChannel xMem;
    xMem.SetData(static_cast<int32_t>(p_iLength), p_krBytes.data());
    YArc xArc;
    xArc.OpenRead(&xMem);
    return p_rxList.DoYArc(xArc);
}

TEST(MapInfoCache, RecordsOfEveryVersionReadAsLaidOut)
{
    const MapBytes viFile = CacheFile(5);
    cln::CMapInfoList xList;
    ASSERT_TRUE(CacheRead(xList, viFile, viFile.size()));
    ASSERT_EQ(xList.NumEntries(), 5);
    // Versions 1 and 5 write no type string, so their entries must come back empty.
    const char* const kapkTypes[] = {"", "Type2", "Type3", "Type4", ""};
    for (int32_t i = 0; i < 5; ++i) {
        cln::CMapInfo* pxInfo = xList.GetMapInfo(i);
        EXPECT_EQ(pxInfo->GetMapType(), kapkTypes[i]) << i;
        EXPECT_EQ(pxInfo->GetLastWriteTime(), 1001u + static_cast<uint64_t>(i));
        EXPECT_EQ(pxInfo->GetGameType(), "Game");
        EXPECT_DOUBLE_EQ(pxInfo->GetPlayedTime(), 2.5);
        // The empty default shows through for versions 1 to 3, which carry no level block.
        const YStr sLevelType = pxInfo->GetLevelInfo().GetGenericData().GetValueS("Base/MapType", YStr());
        EXPECT_EQ(sLevelType, i >= 3 ? "InLevel" : "") << i;
    }
}

TEST(MapInfoCache, CutsDamagedCountsAndBadVersionsLeaveTheListAsItWas)
{
    const MapBytes viFile = CacheFile(5);
    cln::CMapInfoList xList;
    ASSERT_TRUE(CacheRead(xList, viFile, viFile.size()));
    // Stops one byte short of the full size, since the whole file is valid.
    for (size_t iCut = 0; iCut < viFile.size(); ++iCut) {
        ASSERT_FALSE(CacheRead(xList, viFile, iCut)) << iCut;
        ASSERT_EQ(xList.NumEntries(), 5);
    }
    for (const int32_t iCount : {6, 1000000, 0x7FFFFFFF, -1}) {
        const MapBytes viDamaged = CacheFile(iCount);
        EXPECT_FALSE(CacheRead(xList, viDamaged, viDamaged.size())) << iCount;
        EXPECT_EQ(xList.NumEntries(), 5);
    }
    for (const int32_t iVersion : {0, 6, -3}) {
        // Starts from a fresh copy each time, so only the version field is wrong.
        MapBytes viBad = viFile;
        // The first record's version follows the 16-byte head.
        std::memcpy(viBad.data() + 16, &iVersion, 4);
        EXPECT_FALSE(CacheRead(xList, viBad, viBad.size())) << iVersion;
    }
    // A list that asks for another count refuses before any record.
    CMemChannel xMem;
    xMem.SetData(static_cast<int32_t>(viFile.size()), viFile.data());
    YArc xArc;
    xArc.OpenRead(&xMem);
    EXPECT_FALSE(xList.DoYArc(xArc, 4));
}

}  // namespace
