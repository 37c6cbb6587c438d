// The cache form by record version, and damaged caches: every cut and every
// damaged count is refused and leaves the list as it was.
#include "ClnMapInfoTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace clntest;

namespace {

void CacheStr(YArc& p_rxArc, const char* p_pkText)
{
    // DoYArc takes a variable it can also read into, so the text needs a named copy even for
    // writing.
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
    // Each record opens with its own version, so records of different versions can follow each
    // other in one file.
    CacheInt(p_rxArc, p_iVersion);
    CacheStr(p_rxArc, p_pkFile);
    // The time carries the version (1003 for version 3), which lets the reading test see that the
    // records were not mixed up.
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
    // The part that differs: version 1 ends in a number, 2 in a text, 3 and 4 in a number and a
    // text, and 5 has neither. A reader that takes the wrong branch is out of step for everything
    // behind it.
    if (p_iVersion == 1) {
        CacheInt(p_rxArc, 9);
    } else if (p_iVersion == 2) {
        CacheStr(p_rxArc, "Type2");
    } else if (p_iVersion == 3 || p_iVersion == 4) {
        CacheInt(p_rxArc, 9);
        CacheStr(p_rxArc, p_iVersion == 3 ? "Type3" : "Type4");
    }
    // From version 4 on the level information follows, with a map type of its own. Version 4 thus
    // holds two types, "Type4" and "InLevel", which must not be confused.
    if (p_iVersion >= 4) {
        ZEM::CLevelInfo xLevel;
        xLevel.GetGenericData().SetValueS("Base/MapType", "InLevel");
        xLevel.DoYArc(p_rxArc);
    }
}

// Builds a whole cache in memory: a head of four numbers, 16 bytes, then one record of each
// version from 1 to 5. p_iCount goes into the head only; the number of records does not follow it.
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
    CacheInt(xArc, p_iCount);
    for (int32_t iVersion = 1; iVersion <= 5; ++iVersion) {
        CacheRecord(xArc, iVersion, YStr::Create("v%d.zuz", iVersion).c_str());
    }
    // The archive is closed first, so that the bytes are taken from a finished one. They are
    // copied out because the channel ends with this function.
    xArc.Close();
    return MapBytes(xMem.GetData(), xMem.GetData() + xMem.GetSize());
}

// The length is passed apart from the bytes, so a cut file needs no copy. Each call opens a new
// archive and reads from the first byte.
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
    // Versions 1 and 5 give an empty type: the first has none in its record, the last has it in
    // the level information alone, which is checked below from index 3, version 4, on.
    const char* const kapkTypes[] = {"", "Type2", "Type3", "Type4", ""};
    for (int32_t i = 0; i < 5; ++i) {
        cln::CMapInfo* pxInfo = xList.GetMapInfo(i);
        EXPECT_EQ(pxInfo->GetMapType(), kapkTypes[i]) << i;
        EXPECT_EQ(pxInfo->GetLastWriteTime(), 1001u + static_cast<uint64_t>(i));
        EXPECT_EQ(pxInfo->GetGameType(), "Game");
        EXPECT_DOUBLE_EQ(pxInfo->GetPlayedTime(), 2.5);
        const YStr sLevelType = pxInfo->GetLevelInfo().GetGenericData().GetValueS("Base/MapType", YStr());
        EXPECT_EQ(sLevelType, i >= 3 ? "InLevel" : "") << i;
    }
}

// Every cut of the file, a damaged entry count (at byte 12) and a bad first
// record version (after the 16-byte head) are refused, and the list keeps
// the p_iEntries entries it holds, so the listing rebuilds.
void ExpectDamageRefused(cln::CMapInfoList& p_rxList, const MapBytes& p_krFile, int32_t p_iEntries)
{
    // Runs from the empty file to one byte short of the full length, which itself would be
    // accepted.
    for (size_t iCut = 0; iCut < p_krFile.size(); ++iCut) {
        ASSERT_FALSE(CacheRead(p_rxList, p_krFile, iCut)) << iCut;
        ASSERT_EQ(p_rxList.NumEntries(), p_iEntries);
    }
    // One too many asks for a record the file does not have; the others are far too large or
    // negative.
    for (const int32_t iCount : {p_iEntries + 1, 1000000, 0x7FFFFFFF, -1}) {
        MapBytes viDamaged = p_krFile;
        std::memcpy(viDamaged.data() + 12, &iCount, 4);
        EXPECT_FALSE(CacheRead(p_rxList, viDamaged, viDamaged.size())) << iCount;
        EXPECT_EQ(p_rxList.NumEntries(), p_iEntries);
    }
    // The valid versions are 1 to 5, so 0 and 6 are the nearest values outside and -3 is negative.
    for (const int32_t iVersion : {0, 6, -3}) {
        MapBytes viBad = p_krFile;
        std::memcpy(viBad.data() + 16, &iVersion, 4);
        EXPECT_FALSE(CacheRead(p_rxList, viBad, viBad.size())) << iVersion;
        EXPECT_EQ(p_rxList.NumEntries(), p_iEntries);
    }
    // Any count or size of any field damaged: read whole, or refused with
    // the scratch list as it was.
    for (size_t iAt = 0; iAt + 4 <= p_krFile.size(); ++iAt) {
        for (const int32_t iValue : {0x7FFFFFFF, -1, 0x10000}) {
            MapBytes viDamaged = p_krFile;
            std::memcpy(viDamaged.data() + iAt, &iValue, 4);
            // A new list for each try, because some damage is read as valid, for example in pixel
            // bytes, and would replace the entries of a shared list.
            cln::CMapInfoList xScratch;
            if (!CacheRead(xScratch, viDamaged, viDamaged.size())) {
                ASSERT_EQ(xScratch.NumEntries(), 0) << iAt;
            }
        }
    }
}

TEST(MapInfoCache, CutsDamagedCountsAndBadVersionsLeaveTheListAsItWas)
{
    const MapBytes viFile = CacheFile(5);
    cln::CMapInfoList xList;
    ASSERT_TRUE(CacheRead(xList, viFile, viFile.size()));
    ExpectDamageRefused(xList, viFile, 5);
    // A list that asks for another count refuses before any record.
    CMemChannel xMem;
    xMem.SetData(static_cast<int32_t>(viFile.size()), viFile.data());
    YArc xArc;
    xArc.OpenRead(&xMem);
    EXPECT_FALSE(xList.DoYArc(xArc, 4));
}

// The cache files of make_caches.py, unpacked as the list's reader does.
MapBytes CacheFixture(const char* p_pkName)
{
    const YStr sPath = YStr(TL_CLIENT_MAPINFO_DATA "/") + p_pkName;
    YArc xFile;
    MapBytes viBytes;
    // A missing file gives an empty result, which the tests must check themselves.
    if (!xFile.OpenRead(sPath)) {
        return viBytes;
    }
    uint8_t aiPiece[4096];
    int32_t iGot = 0;
    do {
        iGot = xFile.DoData(aiPiece, sizeof aiPiece);
        // A short piece ends the loop; for a length that is a multiple of 4096 one more read
        // returns nothing and ends it. A negative result counts as 0 here, so it adds no bytes.
        viBytes.insert(viBytes.end(), aiPiece, aiPiece + std::max(iGot, 0));
    } while (iGot == static_cast<int32_t>(sizeof aiPiece));
    xFile.Close();
    return viBytes;
}

// One record as the script writes it for its version.
void ExpectFixtureRecord(cln::CMapInfo& p_rxInfo, int32_t p_iVersion)
{
    // Puts the version into each failure message, as the same checks run for all five.
    SCOPED_TRACE(p_iVersion);
    EXPECT_EQ(p_rxInfo.GetFile(), YStr::Create("maps/v%d.zuz", p_iVersion));
    EXPECT_EQ(p_rxInfo.GetLastWriteTime(), 1000u + static_cast<uint64_t>(p_iVersion));
    EXPECT_EQ(p_rxInfo.GetMapName(), YStr::Create("Name%d", p_iVersion));
    EXPECT_EQ(p_rxInfo.GetDescription(), YStr::Create("Desc%d", p_iVersion));
    EXPECT_EQ(p_rxInfo.GetMaxPlayers(), p_iVersion + 1);
    EXPECT_EQ(p_rxInfo.GetGameType(), YStr::Create("Game%d", p_iVersion));
    EXPECT_DOUBLE_EQ(p_rxInfo.GetPlayedTime(), p_iVersion + 0.5);
    // Version 1 has no map type, 5 keeps it in the level information only.
    const char* const kapkTypes[] = {"", "Type2", "Type3", "Type4", ""};
    EXPECT_EQ(p_rxInfo.GetMapType(), kapkTypes[p_iVersion - 1]);
    YImage& rxPreview = p_rxInfo.GetPreviewBitmap();
    ASSERT_EQ(rxPreview.GetWidth(), 2);
    ASSERT_EQ(rxPreview.GetHeight(), 2);
    // Checked before the pixel access below, which would otherwise go through a null pointer.
    ASSERT_NE(rxPreview.GetPixels(), nullptr);
    // Pixel bytes are seed + 13 * index.
    EXPECT_EQ(rxPreview.GetPixels()[15], static_cast<uint8_t>(p_iVersion * 40 + 15 * 13));
    const ZEM::CLevelInfo& krLevel = p_rxInfo.GetLevelInfo();
    const YStr sLevelType = krLevel.GetGenericData().GetValueS("Base/MapType", YStr());
    // Older records have no level information, so the checks below would not hold for them.
    if (p_iVersion < 4) {
        EXPECT_EQ(sLevelType, "");
        return;
    }
    EXPECT_EQ(sLevelType, YStr::Create("InLevel%d", p_iVersion));
    EXPECT_EQ(krLevel.GetGenericData().GetValueS("Base/LevelName", YStr()), YStr::Create("Level%d", p_iVersion));
    EXPECT_EQ(krLevel.GetAttribs().GetValue("credits"), YStr::Create("%d", 1000 * p_iVersion));
    // Entry 7 of the colour map is 21 plus the version: 25 for version 4, 26 for version 5.
    EXPECT_EQ(krLevel.GetColorMap().Get(7), 7 * 3 + p_iVersion);
    ASSERT_NE(krLevel.GetPlayerSlot(1), nullptr);
    EXPECT_EQ(krLevel.GetPlayerSlot(1)->GetName(), "P1");
    EXPECT_EQ(krLevel.IsSaveGame(), p_iVersion == 5);
    EXPECT_EQ(krLevel.GetPicture().GetWidth(), 3);
}

TEST(MapInfoCache, ScriptWrittenCachesOfEveryVersionReadAndRefuseEveryDamage)
{
    for (int32_t iVersion = 1; iVersion <= 5; ++iVersion) {
        const MapBytes viFile = CacheFixture(YStr::Create("cache_v%d.bin", iVersion).c_str());
        ASSERT_FALSE(viFile.empty()) << iVersion;
        cln::CMapInfoList xList;
        ASSERT_TRUE(CacheRead(xList, viFile, viFile.size())) << iVersion;
        ASSERT_EQ(xList.NumEntries(), 1);
        EXPECT_EQ(xList.GetPreviewWidth(), 2);
        ExpectFixtureRecord(*xList.GetMapInfo(0), iVersion);
        ExpectDamageRefused(xList, viFile, 1);
        // The same check as before the damage: not just the count but the contents of the entry
        // must have outlived the refused reads.
        ExpectFixtureRecord(*xList.GetMapInfo(0), iVersion);
    }
    // All versions in one file, so a record read too long or too short would spoil the one behind
    // it. Entry i holds version i + 1.
    const MapBytes viAll = CacheFixture("cache_all.bin");
    cln::CMapInfoList xList;
    ASSERT_TRUE(CacheRead(xList, viAll, viAll.size()));
    ASSERT_EQ(xList.NumEntries(), 5);
    for (int32_t i = 0; i < 5; ++i) {
        ExpectFixtureRecord(*xList.GetMapInfo(i), i + 1);
    }
    ExpectDamageRefused(xList, viAll, 5);
}

}  // namespace
