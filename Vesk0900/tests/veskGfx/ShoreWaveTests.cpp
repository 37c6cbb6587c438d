// Shore waves: traced lines, the per-block strips and the cache file.
#include "ShoreFixtures.h"
#include "veskGfx/landscape/veskShoreWaveData.h"
#include "veskGfx/landscape/veskShoreWaveGrid.h"
#include "veskGfx/veskScapeShoreMap.h"

#include "qor/qorMemChannel.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "yem/yLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

using Vesk::CScapeShoreMap;
using Vesk::CTerrain;
using Vesk::SShoreBlockWaves;
using Vesk::SShoreWaveRecord;

namespace {

constexpr float kfShoreTestRadius = 6.0f;

// googletest makes a new fixture object for each test, so tests share no state through it.
// Terrains built within one test do share m_xDir: a second Build of the same file there can read
// the cache that the first one wrote.
class ShoreWaves : public ::testing::Test
{
protected:
    // Loads the fixture with its cache in the test's folder and builds the
    // wave data.
    bool Build(CTerrain& p_rxTerrain, const char* p_pkFile)
    {
        if (!shoretest::LoadShoreTerrain(p_rxTerrain, p_pkFile)) {
            return false;
        }
        // The folder has to be set before BuildWaveData, which looks for a cache there and writes
        // one after tracing.
        p_rxTerrain.GetShoreMap().SetCacheFolder(YStr(m_xDir.Path().string().c_str()));
        // The second argument is the length over which a line fades at its ends.
        // UAlongTheIslandLineRunsToItsLengthWithFadedEnds depends on its being 1.
        p_rxTerrain.GetShoreMap().BuildWaveData(kfShoreTestRadius, 1.0f);
        return p_rxTerrain.GetShoreMap().IsWaveDataBuilt();
    }

    tltest::CTempDir m_xDir{"tl_shorewaves"};
};

// Counts agree with the kinds, strips start with kind 0, every value is
// finite; the number of blocks without records.
int32_t ShoreCheckBlocks(const CScapeShoreMap& p_krMap, const char* p_pkName)
{
    int32_t iEmpty = 0;
    // Blocks are numbered row by row, so i splits into column i % width and row i / width.
    for (int32_t i = 0; i < p_krMap.GetWidth() * p_krMap.GetHeight(); ++i) {
        const SShoreBlockWaves& krWaves = *p_krMap.GetBlockWaves(i % p_krMap.GetWidth(), i / p_krMap.GetWidth());
        int32_t iVertices = 0;
        int32_t iTriangles = 0;
        for (const SShoreWaveRecord& krRecord : krWaves.m_vxRecords) {
            EXPECT_TRUE(krRecord.m_iKind >= 0 && krRecord.m_iKind <= 4) << p_pkName;
            // Kind 0 opens a strip with a land and sea pair, kinds 1 and 2 add one vertex and one
            // triangle, kinds 3 and 4 add three of both. One record of each kind gives 2+1+1+3+3 =
            // 10 vertices and 0+1+1+3+3 = 8 triangles, the numbers ShoreStrip uses.
            iVertices += krRecord.m_iKind == 0 ? 2 : (krRecord.m_iKind <= 2 ? 1 : 3);
            iTriangles += krRecord.m_iKind == 0 ? 0 : (krRecord.m_iKind <= 2 ? 1 : 3);
            const float afValues[] = {krRecord.m_vLand.x, krRecord.m_vLand.y, krRecord.m_vSea.x,
                                      krRecord.m_vSea.y,  krRecord.m_fU,      krRecord.m_fFade};
            for (float fValue : afValues) {
                EXPECT_TRUE(std::isfinite(fValue)) << p_pkName << " block " << i;
            }
        }
        EXPECT_EQ(iVertices, krWaves.m_iVertices) << p_pkName << " block " << i;
        EXPECT_EQ(iTriangles, krWaves.m_iTriangles) << p_pkName << " block " << i;
        // The other kinds build on the last land and sea pair, so a block that has records needs a
        // kind 0 in front to supply the first pair.
        if (!krWaves.m_vxRecords.empty()) {
            EXPECT_EQ(Vesk::kSW_Start, krWaves.m_vxRecords.front().m_iKind) << p_pkName;
        }
        iEmpty += krWaves.m_vxRecords.empty() ? 1 : 0;
    }
    return iEmpty;
}

// Lines whose sea points all lie inside the square.
int32_t ShoreLinesInside(const CScapeShoreMap& p_krMap, float p_fLow, float p_fHigh)
{
    int32_t iCount = 0;
    for (const Vesk::SShoreLine& krLine : p_krMap.GetShoreLines()) {
        bool bInside = true;
        for (const Vec3& krvSea : krLine.m_vvSea) {
            // Both bounds are exclusive: a point exactly on p_fLow or p_fHigh puts its line
            // outside. A line without sea points would count as inside.
            bInside = bInside && krvSea.x > p_fLow && krvSea.x < p_fHigh && krvSea.y > p_fLow && krvSea.y < p_fHigh;
        }
        iCount += bInside ? 1 : 0;
    }
    return iCount;
}

// Joins the records row by row and in their order within each block. Two maps of the same size can
// therefore be compared record by record.
std::vector<SShoreWaveRecord> ShoreAllRecords(const CScapeShoreMap& p_krMap)
{
    std::vector<SShoreWaveRecord> vxAll;
    for (int32_t iY = 0; iY < p_krMap.GetHeight(); ++iY) {
        for (int32_t iX = 0; iX < p_krMap.GetWidth(); ++iX) {
            const auto& krvxRecords = p_krMap.GetBlockWaves(iX, iY)->m_vxRecords;
            vxAll.insert(vxAll.end(), krvxRecords.begin(), krvxRecords.end());
        }
    }
    return vxAll;
}

// Gives the bytes WriteShoreWaveCache produces for the map's blocks, in memory and without
// touching the cache file. The tests use them both to compare two maps and as good data to damage.
std::vector<uint8_t> ShoreCacheBytes(const CScapeShoreMap& p_krMap)
{
    std::vector<SShoreBlockWaves> vxBlocks;
    for (int32_t i = 0; i < p_krMap.GetWidth() * p_krMap.GetHeight(); ++i) {
        vxBlocks.push_back(*p_krMap.GetBlockWaves(i % p_krMap.GetWidth(), i / p_krMap.GetWidth()));
    }
    CMemChannel xOut;
    YArc xArc;
    xArc.OpenWrite(&xOut);
    Vesk::WriteShoreWaveCache(xArc, vxBlocks);
    // The archive is closed before the channel's bytes are copied, so the copy is taken from a
    // finished write.
    xArc.Close();
    return std::vector<uint8_t>(xOut.GetData(), xOut.GetData() + xOut.GetSize());
}

// Reads cache bytes from memory. The caller must give the number of blocks, since the data starts
// directly with the first block's counts. On refusal the result is false, po_rvxOut is empty and
// po_rpkFault points to a reason.
bool ShoreReadBytes(const std::vector<uint8_t>& p_krviBytes, int32_t p_iBlocks,
                    std::vector<SShoreBlockWaves>& po_rvxOut, const char*& po_rpkFault)
{
    tltest::ByteStream xStream(p_krviBytes);
    YArc xArc;
    xArc.OpenRead(&xStream);
    return Vesk::ReadShoreWaveCache(xArc, p_iBlocks, po_rvxOut, po_rpkFault);
}

}  // namespace

TEST_F(ShoreWaves, IslandAndLargeLakeLinesStaySmallLakeLineIsDropped)
{
    CTerrain xIsland;
    ASSERT_TRUE(Build(xIsland, "shore_island.ter"));
    const CScapeShoreMap& krIsland = xIsland.GetShoreMap();
    ASSERT_EQ(1u, krIsland.GetShoreLines().size());
    EXPECT_EQ(1, ShoreLinesInside(krIsland, 10.0f, 118.0f));
    // This is the first build in the test's folder, so the lines were traced. The line counts here
    // depend on that, because a map loaded from the cache has no shore lines.
    EXPECT_FALSE(krIsland.WaveDataFromCache());

    // A lake map's land border is traced too: a rectangle of four stations
    // (which the smoothing draws together). The small lake's line is the
    // one that goes; the large lake's stays.
    CTerrain xSmall;
    ASSERT_TRUE(Build(xSmall, "shore_lake_small.ter"));
    ASSERT_EQ(1u, xSmall.GetShoreMap().GetShoreLines().size());
    EXPECT_EQ(4u, xSmall.GetShoreMap().GetShoreLines()[0].m_vvSea.size());

    CTerrain xLarge;
    ASSERT_TRUE(Build(xLarge, "shore_lake_large.ter"));
    const auto& krvxLarge = xLarge.GetShoreMap().GetShoreLines();
    // The border line comes first with its four stations, the lake second with more. The inside
    // count of 2 below therefore takes in the border as well.
    ASSERT_EQ(2u, krvxLarge.size());
    EXPECT_EQ(4u, krvxLarge[0].m_vvSea.size());
    EXPECT_GT(krvxLarge[1].m_vvSea.size(), 4u);
    EXPECT_EQ(2, ShoreLinesInside(xLarge.GetShoreMap(), 32.0f, 288.0f));

    CTerrain xEdge;
    ASSERT_TRUE(Build(xEdge, "shore_edge.ter"));
    EXPECT_TRUE(xEdge.GetShoreMap().IsWaveDataBuilt());
}

TEST_F(ShoreWaves, UAlongTheIslandLineRunsToItsLengthWithFadedEnds)
{
    CTerrain xIsland;
    ASSERT_TRUE(Build(xIsland, "shore_island.ter"));
    const std::vector<SShoreWaveRecord> vxAll = ShoreAllRecords(xIsland.GetShoreMap());
    ASSERT_FALSE(vxAll.empty());
    float fLength = 0.0f;
    bool bStart = false;
    for (const SShoreWaveRecord& krRecord : vxAll) {
        // The largest u of all records serves as the line's length. That works because the island
        // has a single line; with several lines the shorter ones would end before fLength.
        fLength = std::max(fLength, krRecord.m_fU);
        bStart = bStart || (krRecord.m_fU == 0.0f && krRecord.m_fFade == 0.0f);
    }
    EXPECT_TRUE(bStart);
    // A length above 10 also keeps the two fades of length 1 apart, so no record lies in both.
    EXPECT_GT(fLength, 10.0f);
    for (const SShoreWaveRecord& krRecord : vxAll) {
        const float fU = krRecord.m_fU;
        // Fade falls to 0 over the last unit, rises from 0 over the first and is 1 between. With a
        // length of 50, u = 0.25 gives 0.25, u = 20 gives 1 and u = 49.5 gives 0.5.
        const float fExpect = fU > fLength - 1.0f ? fLength - fU : (fU < 1.0f ? fU : 1.0f);
        EXPECT_FLOAT_EQ(fExpect, krRecord.m_fFade) << fU;
        if (fU == fLength) {
            EXPECT_NEAR(0.0f, krRecord.m_fFade, 1e-4f) << "the line's end";
        }
    }
}

TEST_F(ShoreWaves, BlockCountsFollowTheirRecordKinds)
{
    for (const char* pkFile : {"shore_island.ter", "shore_ramp.ter", "shore_edge.ter", "shore_lake_large.ter"}) {
        CTerrain xTerrain;
        ASSERT_TRUE(Build(xTerrain, pkFile));
        const CScapeShoreMap& krMap = xTerrain.GetShoreMap();
        const int32_t iEmpty = ShoreCheckBlocks(krMap, pkFile);
        // Requiring both empty and filled blocks makes sure the check has seen the two cases in
        // each file.
        EXPECT_GT(iEmpty, 0) << pkFile;
        EXPECT_LT(iEmpty, krMap.GetWidth() * krMap.GetHeight()) << pkFile;
    }
}

TEST_F(ShoreWaves, RuggedCoastsAndNoRadiusTraceToFiniteStrips)
{
    // Bumps around the sea level give many small islands, lakes, single
    // cells and diagonal touches; radius 0 puts the border's land points on
    // their own cells (cross vectors of no length).
    for (float fRadius : {0.0f, 1.5f, 6.0f, 40.0f}) {
        CTerrain xTerrain;
        // The two waves add at most 3 and 2 to 16.3, so heights stay between 11.3 and 21.3 and
        // cross the sea level many times.
        shoretest::ShapeTerrain(xTerrain, 4, 3, [](float p_fX, float p_fY) {
            return 16.3f + 3.0f * std::sin(p_fX * 0.31f) * std::cos(p_fY * 0.23f) +
                   2.0f * std::sin(p_fX * p_fY * 0.002f);
        });
        CScapeShoreMap& rxMap = xTerrain.GetShoreMap();
        // A folder that does not exist: no cache is read or written, each
        // radius is traced.
        rxMap.SetCacheFolder(YStr((m_xDir / "none").string().c_str()));
        rxMap.BuildWaveData(fRadius, 0.5f);
        ASSERT_TRUE(rxMap.IsWaveDataBuilt()) << fRadius;
        EXPECT_FALSE(rxMap.WaveDataFromCache());
        // The number of empty blocks is not fixed for this terrain, so the result is dropped and
        // just the checks inside count.
        ShoreCheckBlocks(rxMap, "rugged");
        for (const Vesk::SShoreLine& krLine : rxMap.GetShoreLines()) {
            for (const Vec3& krvLand : krLine.m_vvLand) {
                // Dividing a cross vector of no length by its length would give NaN, which would
                // show up here in the traced land points.
                EXPECT_TRUE(std::isfinite(krvLand.x) && std::isfinite(krvLand.y)) << fRadius;
            }
        }
    }
}

TEST_F(ShoreWaves, SecondLoadReadsTheCacheBitForBit)
{
    CTerrain xFirst;
    ASSERT_TRUE(Build(xFirst, "shore_island.ter"));
    const YStr sPath = xFirst.GetShoreMap().GetCachePath();
    EXPECT_NE(nullptr, std::strstr(sPath.c_str(), "ShoreWaveData"));
    EXPECT_TRUE(std::filesystem::exists(sPath.c_str()));
    CTerrain xSecond;
    ASSERT_TRUE(Build(xSecond, "shore_island.ter"));
    EXPECT_TRUE(xSecond.GetShoreMap().WaveDataFromCache());
    EXPECT_TRUE(xSecond.GetShoreMap().GetShoreLines().empty()) << "no tracing";
    const std::vector<SShoreWaveRecord> vxA = ShoreAllRecords(xFirst.GetShoreMap());
    const std::vector<SShoreWaveRecord> vxB = ShoreAllRecords(xSecond.GetShoreMap());
    // The sizes must match before memcmp, which reads vxA.size() records from both vectors.
    ASSERT_EQ(vxA.size(), vxB.size());
    // Comparing bytes also catches differences that float equality hides, such as 0 against -0.
    EXPECT_EQ(0, std::memcmp(vxA.data(), vxB.data(), vxA.size() * sizeof(SShoreWaveRecord)));
    EXPECT_EQ(ShoreCacheBytes(xFirst.GetShoreMap()), ShoreCacheBytes(xSecond.GetShoreMap()));

    // One changed sample must change the cache path, even without a new build. Otherwise an edited
    // terrain could pick up the waves of its old heights.
    xSecond.SetSampleHeight(3, 3, 15, 15, 9.0f);
    EXPECT_NE(std::string(sPath.c_str()), std::string(xSecond.GetShoreMap().GetCachePath().c_str()));
}

TEST_F(ShoreWaves, HostileCacheFilesAreRefused)
{
    CTerrain xIsland;
    ASSERT_TRUE(Build(xIsland, "shore_island.ter"));
    const CScapeShoreMap& krMap = xIsland.GetShoreMap();
    const int32_t iBlocks = krMap.GetWidth() * krMap.GetHeight();
    const std::vector<uint8_t> viGood = ShoreCacheBytes(krMap);
    // The first block with at least two records and where it starts.
    size_t iAt = 0;
    int32_t iBlock = 0;
    // The cases below damage the second record, so blocks with fewer than two are skipped. The
    // loop has no other end and relies on the island being four blocks wide and having such a
    // block.
    while (krMap.GetBlockWaves(iBlock % 4, iBlock / 4)->m_vxRecords.size() < 2) {
        // A block takes 12 bytes for its vertex, triangle and record counts, then 36 per record.
        // Three empty blocks before the chosen one give iAt = 36.
        iAt += 12 + 36 * krMap.GetBlockWaves(iBlock % 4, iBlock / 4)->m_vxRecords.size();
        ++iBlock;
    }
    // Each call starts from a new copy of the good bytes and replaces four of them, so a case
    // holds one fault.
    const auto xPut = [&](size_t p_iOffset, const void* p_pkValue) {
        std::vector<uint8_t> viBytes = viGood;
        std::memcpy(viBytes.data() + p_iOffset, p_pkValue, 4);
        return viBytes;
    };
    // Still positive as a signed count, but at 36 bytes per record it asks for about 77 GB, so the
    // reader has to refuse it before reserving memory.
    const int32_t iHuge = 0x7FFFFFF0;
    const int32_t iSeven = 7;
    // Kind 1 is valid in itself and is wrong just as the first record of a block.
    const int32_t iLand = 1;
    const float fNaN = std::nanf("");
    // The stored count is read back and raised by one, so it disagrees with the kinds whatever the
    // fixture holds.
    int32_t iMoreVertices = 0;
    std::memcpy(&iMoreVertices, viGood.data() + iAt, 4);
    ++iMoreVertices;
    struct SCase
    {
        const char* m_pkName;
        std::vector<uint8_t> m_viBytes;
        // The block count told to the reader. The last two cases leave the bytes whole and change
        // this alone.
        int32_t m_iBlocks;
    };
    // Offsets count from the chosen block: +0, +4 and +8 are its three counts, +12 its first
    // record and +12 + 36 its second. Within a record, the kind sits at +32. The first three cuts
    // at +2, +6 and +10 thus fall in the middle of a count.
    std::vector<SCase> vxCases = {
        {"cut in the vertex count", std::vector<uint8_t>(viGood.begin(), viGood.begin() + iAt + 2), iBlocks},
        {"cut in the triangle count", std::vector<uint8_t>(viGood.begin(), viGood.begin() + iAt + 6), iBlocks},
        {"cut in the record count", std::vector<uint8_t>(viGood.begin(), viGood.begin() + iAt + 10), iBlocks},
        {"cut in a record", std::vector<uint8_t>(viGood.begin(), viGood.begin() + iAt + 12 + 36 + 20), iBlocks},
        {"cut before the last block", std::vector<uint8_t>(viGood.begin(), viGood.end() - 1), iBlocks},
        {"huge record count", xPut(iAt + 8, &iHuge), iBlocks},
        {"kind 7", xPut(iAt + 12 + 36 + 32, &iSeven), iBlocks},
        {"first kind not 0", xPut(iAt + 12 + 32, &iLand), iBlocks},
        {"vertex count off the kinds", xPut(iAt, &iMoreVertices), iBlocks},
        {"NaN coordinate", xPut(iAt + 12 + 36 + 12, &fNaN), iBlocks},
        {"one block too many", viGood, iBlocks - 1},
        {"one block too few", viGood, iBlocks + 1},
    };
    for (const SCase& krCase : vxCases) {
        // The vector starts with three blocks, so finding it empty afterwards proves that the
        // reader cleared it.
        std::vector<SShoreBlockWaves> vxOut(3);
        const char* pkFault = nullptr;
        EXPECT_FALSE(ShoreReadBytes(krCase.m_viBytes, krCase.m_iBlocks, vxOut, pkFault)) << krCase.m_pkName;
        EXPECT_TRUE(vxOut.empty()) << krCase.m_pkName;
        EXPECT_NE(nullptr, pkFault) << krCase.m_pkName;
    }
    // The undamaged bytes with the right block count must pass, which shows that the refusals
    // above come from the damage.
    std::vector<SShoreBlockWaves> vxOut;
    const char* pkFault = nullptr;
    ASSERT_TRUE(ShoreReadBytes(viGood, iBlocks, vxOut, pkFault));
    EXPECT_EQ(static_cast<size_t>(iBlocks), vxOut.size());
}

TEST_F(ShoreWaves, RefusedCacheFileIsRebuiltAndRewritten)
{
    CTerrain xFirst;
    ASSERT_TRUE(Build(xFirst, "shore_island.ter"));
    const std::vector<uint8_t> viGood = ShoreCacheBytes(xFirst.GetShoreMap());
    const std::string sPath = xFirst.GetShoreMap().GetCachePath().c_str();
    {
        // A plain file reads as it is: the good data and a byte more.
        std::ofstream xOut(sPath, std::ios::binary | std::ios::trunc);
        // The stream closes at the end of this inner block, so the bytes are in the file before
        // the second Build opens it.
        xOut.write(reinterpret_cast<const char*>(viGood.data()), static_cast<std::streamsize>(viGood.size()));
        xOut.put('\x01');
    }
    // The capture has to exist before the second Build, which logs the warning.
    tltest::CLogCapture xLog;
    CTerrain xSecond;
    ASSERT_TRUE(Build(xSecond, "shore_island.ter"));
    EXPECT_FALSE(xSecond.GetShoreMap().WaveDataFromCache());
    const auto vsWarn = tltest::CLogCapture::Texts(CTerrain::kpkLogChannel);
    ASSERT_EQ(1u, vsWarn.size());
    EXPECT_NE(std::string::npos, vsWarn[0].find("data after the last block")) << vsWarn[0];
    // The rebuilt waves must equal the first ones, so nothing from the refused file has stayed in
    // the map.
    EXPECT_EQ(viGood, ShoreCacheBytes(xSecond.GetShoreMap()));
    CTerrain xThird;
    ASSERT_TRUE(Build(xThird, "shore_island.ter"));
    EXPECT_TRUE(xThird.GetShoreMap().WaveDataFromCache()) << "written anew";
}

TEST(ShoreStrip, EachKindAddsItsVerticesAndTriangles)
{
    // Land points lie at y = 0 and sea points at y = 10, so x and the across value identify a
    // vertex. Fade equals u, which lets one number predict both the along value and the shade.
    const auto xRecord = [](float p_fLandX, float p_fSeaX, float p_fU, int32_t p_iKind) {
        SShoreWaveRecord xOut;
        xOut.m_vLand = Vec3(p_fLandX, 0.0f, 16.1f);
        xOut.m_vSea = Vec3(p_fSeaX, 10.0f, 16.1f);
        xOut.m_fU = p_fU;
        xOut.m_fFade = p_fU;
        xOut.m_iKind = p_iKind;
        return xOut;
    };
    SShoreBlockWaves xWaves;
    xWaves.m_vxRecords = {xRecord(0.0f, 0.0f, 0.0f, 0), xRecord(1.0f, 0.0f, 0.1f, 1), xRecord(1.0f, 1.0f, 0.2f, 2),
                          xRecord(3.0f, 2.0f, 0.5f, 3), xRecord(4.0f, 5.0f, 1.0f, 4)};
    // The counts must match the five kinds, or BuildShoreStrip refuses the block, as the end of
    // this test shows.
    xWaves.m_iVertices = 10;
    xWaves.m_iTriangles = 8;
    std::vector<Vesk::SShoreVertex> vxVertices;
    std::vector<uint16_t> viIndices;
    ASSERT_TRUE(Vesk::BuildShoreStrip(xWaves, 0.5f, vxVertices, viIndices));
    // clang-format off
    const std::vector<uint16_t> viExpect = {0, 1, 2,   2, 1, 3,   2, 3, 4, 3, 6, 4, 4, 6, 5,   5, 6, 7, 5, 7, 8, 7, 9, 8};
    // x, across, along, shade = trunc(0.5 fade 255); the midpoints take the
    // mean u and fade of their two records.
    const float afExpect[10][4] = {{0, 0, 0, 0}, {0, 1, 0, 0}, {1, 0, 0.1f, 12}, {1, 1, 0.2f, 25}, {2, 0, 0.35f, 44},
                                   {3, 0, 0.5f, 63}, {2, 1, 0.5f, 63}, {3.5f, 1, 0.75f, 95}, {4, 0, 1, 127},
                                   {5, 1, 1, 127}};
    // clang-format on
    EXPECT_EQ(viExpect, viIndices);
    // Stops the test on a wrong size, since the loop indexes the ten rows of afExpect.
    ASSERT_EQ(10u, vxVertices.size());
    for (size_t i = 0; i < vxVertices.size(); ++i) {
        const Vesk::SShoreVertex& krV = vxVertices[i];
        // Exact comparison is fine for x, as midpoints such as (1 + 3) / 2 = 2 and (2 + 5) / 2 =
        // 3.5 have no rounding in float. The along values, such as 0.35, do round.
        EXPECT_EQ(afExpect[i][0], krV.m_fX) << i;
        EXPECT_EQ(afExpect[i][1], krV.m_fAcross) << i;
        EXPECT_FLOAT_EQ(afExpect[i][2], krV.m_fAlong) << i;
        const uint32_t iShade = static_cast<uint32_t>(afExpect[i][3]);
        // The multiplication copies the shade into the three low bytes under a full top byte: 12
        // is 0x0C and gives 0xFF0C0C0C.
        EXPECT_EQ(0xFF000000u | iShade * 0x010101u, krV.m_iColour) << i;
    }
    xWaves.m_iVertices = 9;
    EXPECT_FALSE(Vesk::BuildShoreStrip(xWaves, 0.5f, vxVertices, viIndices)) << "counts off the kinds";
}

TEST(ShoreWaveGrid, SizesFitTheFourteenBitPositionsAndTheBorderBecomesFront)
{
    Vesk::CShoreWaveGrid xGrid;
    // Fourteen bits hold 0 to 16383, so a size of 16384 is the first one refused.
    EXPECT_FALSE(xGrid.Init(16384, 1));
    EXPECT_FALSE(xGrid.Init(1, 0));
    // All land: the border is the only front, its nearest land the radius
    // inside the map; the first row keeps the corners.
    CTerrain xTerrain;
    shoretest::ShapeTerrain(xTerrain, 1, 1, [](float, float) { return 20.0f; });
    ASSERT_TRUE(xGrid.Init(32, 32));
    // The steps work on the same grid in this order: land and sea from the heights, nearest land
    // within the radius, the checkerboard clean-up, then the front.
    xGrid.FillFromHeights(xTerrain);
    xGrid.StampNearLand(3.0f);
    xGrid.CleanCheckerboard();
    xGrid.MarkFront(3.0f);
    struct SCase
    {
        int32_t m_iX, m_iY, m_iState, m_iLandX, m_iLandY;
    };
    // The low border gets land at 0 + 3 = 3 and the far one at 32 - 3 = 29, counted from the size
    // and not from the last cell, 31. Corners move along y alone, so (0, 0) gets (0, 3). The inner
    // cell (5, 5) stays in state 0.
    const SCase axCases[] = {{0, 0, 3, 0, 3},   {17, 0, 3, 17, 3},   {5, 31, 3, 5, 29}, {0, 9, 3, 3, 9},
                             {31, 9, 3, 29, 9}, {31, 31, 3, 31, 29}, {5, 5, 0, 0, 0}};
    for (const SCase& krCase : axCases) {
        EXPECT_EQ(static_cast<uint32_t>(krCase.m_iState), xGrid.GetState(krCase.m_iX, krCase.m_iY)) << krCase.m_iX;
        // The nearest land is compared for front cells alone; the zeros given for the inner cell
        // are not checked.
        if (krCase.m_iState == 3) {
            EXPECT_EQ(krCase.m_iLandX, xGrid.GetLandX(krCase.m_iX, krCase.m_iY)) << krCase.m_iX << "," << krCase.m_iY;
            EXPECT_EQ(krCase.m_iLandY, xGrid.GetLandY(krCase.m_iX, krCase.m_iY)) << krCase.m_iX << "," << krCase.m_iY;
        }
    }
    // Positions outside the range are clamped to 0 and 16383. Cut to fourteen bits instead, 20000
    // would become 20000 - 16384 = 3616, a wrong but plausible position.
    xGrid.SetLand(1, 1, 20000, -5);
    EXPECT_EQ(16383, xGrid.GetLandX(1, 1));
    EXPECT_EQ(0, xGrid.GetLandY(1, 1));
}
