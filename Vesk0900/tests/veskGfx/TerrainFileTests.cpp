// The terrain stream against the files of testing/fixtures/make_terrain.py,
// the change events and the checksum.
#include "veskGfx/veskTerrain.h"

#include "testing/tlByteStream.h"
#include "testing/tlLogCapture.h"
#include "yem/yArc.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Vesk::CTerrain;

namespace {

std::string TerrainFixture(const char* p_pkName)
{
    return std::string(TL_VESK_TERRAIN_DATA) + "/" + p_pkName;
}

// Reads the whole fixture in binary mode, so no byte is translated on the way. A file that cannot
// be opened gives an empty vector, not an error.
std::vector<uint8_t> TerrainBytes(const char* p_pkName)
{
    std::ifstream xIn(TerrainFixture(p_pkName), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(xIn), std::istreambuf_iterator<char>());
}

// Loads from memory: OpenRead puts the archive in read mode, and the same Serialize that writes a
// map then reads one. The result is Serialize's own verdict on the stream.
bool ReadTerrain(CTerrain& p_rxTerrain, const char* p_pkName)
{
    tltest::ByteStream xStream(TerrainBytes(p_pkName));
    YArc xArc;
    xArc.OpenRead(&xStream);
    return p_rxTerrain.Serialize(xArc);
}

// The generator's sample i, bit 15 included.
uint16_t GeneratorSample(int32_t p_iIndex)
{
    // The remainder stays in 0 to 0x7FFE, so it can never reach bit 15, which the second term sets
    // on each eleventh sample. Sample 1 is 37, sample 11 is 407 with bit 15, 0x8197, and sample
    // 886 has wrapped round to 15.
    return static_cast<uint16_t>(((p_iIndex * 37) % 0x7FFF) | (p_iIndex % 11 == 0 ? 0x8000 : 0));
}

// Keeps the received events in order of arrival, so that a test can check their number, tag and
// contents later. The tests declare it after the terrain, so it is destroyed first and has to be
// unsubscribed before the test ends.
class CTerrainEventLog : public CEvtSink
{
public:
    bool OnPush(const CEvtPointer& p_krEvent) override
    {
        m_vxEvents.push_back(p_krEvent);
        return true;
    }
    std::vector<CEvtPointer> m_vxEvents;
};

}  // namespace

// A full round trip. The 64 x 96 map has a sample each 2 units, hence 32 x 48 = 1536 samples. The
// load must also send one event, classify the shore and rebuild the normals, and writing must then
// give back the fixture's bytes.
TEST(TerrainFile, GeneratorStreamReadsAndWritesBackByteEqual)
{
    CTerrain xTerrain;
    CTerrainEventLog xLog;
    xTerrain.GetEventSource().Subscribe(&xLog);
    ASSERT_TRUE(ReadTerrain(xTerrain, "good.ter"));
    EXPECT_EQ(64, xTerrain.GetWidth());
    EXPECT_EQ(96, xTerrain.GetHeight());
    EXPECT_EQ(3, xTerrain.GetSettingIndex());
    EXPECT_STREQ("A", xTerrain.GetMapName().c_str());
    ASSERT_EQ(1536u, xTerrain.GetSamples().size());
    for (int32_t i = 0; i < 1536; ++i) {
        ASSERT_EQ(GeneratorSample(i), xTerrain.GetSamples()[i]) << i;
    }
    // Sample 0 is 0x8000, so its height is 0; without the mask it would read as 256.
    EXPECT_FLOAT_EQ(static_cast<float>(GeneratorSample(0) & 0x7FFF) / 128.0f, xTerrain.GetHeight(0.0f, 0.0f, false))
        << "bit 15 is ignored";
    EXPECT_EQ(5, xTerrain.GetCellClass(4.0f, 0.0f, false)) << "cell byte 5, class 5";
    ASSERT_EQ(1u, xLog.m_vxEvents.size());
    EXPECT_TRUE(xLog.m_vxEvents[0]->HasTag(CTerrain::EvtMapLoaded()));
    EXPECT_EQ(2, xTerrain.GetShoreMap().GetWidth()) << "classified after the load";
    EXPECT_LT(xTerrain.GetNormal(10, 10).z, 1.0f) << "normals rebuilt from the samples";

    tltest::ByteStream xOut;
    YArc xArc;
    xArc.OpenWrite(&xOut);
    ASSERT_TRUE(xTerrain.Serialize(xArc));
    // The samples take 2 x 1536 = 3072 bytes and the 16 x 24 cells 384, which leaves 41 for
    // everything else.
    EXPECT_EQ(3497u, xOut.m_viBytes.size());
    // Equal bytes also show that bit 15 survives the round trip, although height queries ignore
    // it.
    EXPECT_EQ(TerrainBytes("good.ter"), xOut.m_viBytes);
    xTerrain.GetEventSource().Unsubscribe(&xLog);
}

TEST(TerrainFile, VersionSevenAndGzReadTheSame)
{
    CTerrain xPlain;
    ASSERT_TRUE(ReadTerrain(xPlain, "good.ter"));
    CTerrain xV7;
    ASSERT_TRUE(ReadTerrain(xV7, "good_v7.ter"));
    EXPECT_EQ(xPlain.GetSamples(), xV7.GetSamples());
    EXPECT_EQ(xPlain.GetCellBytes(), xV7.GetCellBytes());

    CTerrain xGz;
    YArc xIn;
    // This overload takes a file name, so unlike ReadTerrain it goes through the archive's own
    // file and gzip handling.
    ASSERT_TRUE(xIn.OpenRead(TerrainFixture("good.ter.gz").c_str()));
    ASSERT_TRUE(xGz.Serialize(xIn));
    xIn.Close();
    EXPECT_EQ(xPlain.GetSamples(), xGz.GetSamples());

    const std::string sTemp = (std::filesystem::temp_directory_path() / "vesk_terrain_rt.ter.gz").string();
    YArc xOut;
    ASSERT_TRUE(xOut.OpenWrite(sTemp.c_str()));
    ASSERT_TRUE(xGz.Serialize(xOut));
    // The writer is closed before the file is opened again, so that nothing is still waiting in a
    // buffer when it is read back.
    xOut.Close();
    CTerrain xBack;
    ASSERT_TRUE(xIn.OpenRead(sTemp.c_str()));
    ASSERT_TRUE(xBack.Serialize(xIn));
    xIn.Close();
    std::filesystem::remove(sTemp);
    EXPECT_EQ(xPlain.GetSamples(), xBack.GetSamples());
    EXPECT_EQ(xPlain.GetCellBytes(), xBack.GetCellBytes());
    EXPECT_STREQ("A", xBack.GetMapName().c_str());
}

TEST(TerrainFile, DamagedStreamsKeepTheOldMapAndSendNothing)
{
    const char* const apkFiles[] = {
        "cut_version.ter", "cut_dims.ter",         "cut_sealevel.ter",   "cut_namelen.ter",
        "cut_name.ter",    "cut_samplecount.ter",  "cut_samples.ter",    "cut_cellcount.ter",
        "cut_cells.ter",   "samples_disagree.ter", "cells_disagree.ter", "units_disagree.ter",
        "width0.ter",      "width129.ter",         "huge_count.ter",     "name_minus1.ter",
    };
    for (const char* pkFile : apkFiles) {
        CTerrain xTerrain;
        // The old map differs from the 64 x 96 one of the good stream in size, name and heights,
        // so a load that overwrote just a part of it would show in one of the checks below.
        ASSERT_TRUE(xTerrain.InitMap(32, 64, 5.0f));
        xTerrain.SetMapName("old");
        (void)xTerrain.GetTile(0, 0, 0, 0);
        CTerrainEventLog xLog;
        xTerrain.GetEventSource().Subscribe(&xLog);
        // Event log and capture start after the set-up, so they see what the failed load does and
        // nothing from InitMap.
        tltest::CLogCapture xCapture;
        EXPECT_FALSE(ReadTerrain(xTerrain, pkFile)) << pkFile;
        EXPECT_EQ(1u, tltest::CLogCapture::Texts(CTerrain::kpkLogChannel).size()) << pkFile;
        EXPECT_TRUE(xLog.m_vxEvents.empty()) << pkFile;
        EXPECT_EQ(32, xTerrain.GetWidth()) << pkFile;
        EXPECT_EQ(2, xTerrain.GetHeightBlocks()) << pkFile;
        EXPECT_STREQ("old", xTerrain.GetMapName().c_str()) << pkFile;
        // One by two blocks of 256 samples.
        EXPECT_EQ(512u, xTerrain.GetSamples().size()) << pkFile;
        EXPECT_FLOAT_EQ(5.0f, xTerrain.GetHeight(3.0f, 3.0f, false)) << pkFile;
        EXPECT_EQ(0xC000, xTerrain.GetTile(0, 0, 0, 0)) << pkFile;
        // InitMap alone does not classify the shore, so a width other than 0 would mean that the
        // failed load had got as far as classifying.
        EXPECT_EQ(0, xTerrain.GetShoreMap().GetWidth()) << pkFile;
        xTerrain.GetEventSource().Unsubscribe(&xLog);
    }
}

// The event block is 32 bytes plus 16 for each rectangle, so two rectangles make 64. The
// granularity lies at byte 28, just before the rectangles.
TEST(TerrainEvents, RectChangeBlockForm)
{
    YRectList xEmpty;
    CEvtPointer xEvent = CTerrain::MakeRectChangedEvent(xEmpty);
    ASSERT_TRUE(xEvent.IsValid());
    EXPECT_EQ(32u, xEvent->m_iSize);
    EXPECT_TRUE(xEvent->HasTag(CTerrain::EvtRectChanged()));
    int32_t iGranularity = 0;
    std::memcpy(&iGranularity, reinterpret_cast<const uint8_t*>(xEvent.Get()) + 28, 4);
    EXPECT_EQ(1, iGranularity);

    YRectList xList;
    xList.SetGranularity(4);
    xList.AddRect(1, 2, 3, 4);
    xList.AddRect(-8, 0, 8, 16);
    xEvent = CTerrain::MakeRectChangedEvent(xList);
    EXPECT_EQ(64u, xEvent->m_iSize);
    YRectList xRead;
    // Three stale rectangles, more than the event holds, prove that reading replaces the list
    // instead of adding to it.
    xRead.AddRect(0, 0, 100, 100);
    xRead.AddRect(0, 0, 100, 100);
    xRead.AddRect(0, 0, 100, 100);
    // The result is the size of the rectangles read, 2 x 16 bytes, and -1 for a refused block.
    EXPECT_EQ(32, CTerrain::ReadRectChange(xEvent, xRead));
    ASSERT_EQ(2, xRead.NumRects());
    EXPECT_EQ(4, xRead.GetGranularity());
    YRct xRect;
    // Pop takes the rectangle added last and leaves one in the list, which the refused reads below
    // must not touch.
    EXPECT_TRUE(xRead.Pop(xRect));
    EXPECT_EQ(YRct(-8, 0, 8, 16), xRect);

    // A count that the block's size cannot hold is refused, the list kept.
    CEvtPointer xBad(AllocMessage(CTerrain::EvtRectChanged(), 40, 0));
    // A block of 40 bytes has 8 left after the fixed part, too few for one rectangle of 16.
    xBad->SetInt(0, 1);
    EXPECT_EQ(-1, CTerrain::ReadRectChange(xBad, xRead));
    xBad->SetInt(0, -3);
    EXPECT_EQ(-1, CTerrain::ReadRectChange(xBad, xRead));
    EXPECT_EQ(1, xRead.NumRects());
}

TEST(TerrainEvents, EditsOfAFrameAreAnnouncedOnce)
{
    CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(64, 64, 1.0f));
    CTerrainEventLog xLog;
    xTerrain.GetEventSource().Subscribe(&xLog);
    Vesk::CUpdateContext xCtx;
    // InitMap itself leaves nothing to announce at the end of the frame.
    xTerrain.OnEndFrame(xCtx);
    EXPECT_TRUE(xLog.m_vxEvents.empty()) << "a frame without edits sends nothing";

    uint8_t aiGrid[4] = {3, 3, 3, 3};
    xTerrain.SetCellClasses(8.0f, 8.0f, aiGrid, 2, 2);   // (4, 4, 12, 12)
    xTerrain.SetCellClasses(16.0f, 8.0f, aiGrid, 2, 2);  // (12, 4, 20, 12)
    // Sample (3, 3) lies at world (6, 6), inside the first rectangle, and is the west neighbour of
    // the normal checked at (8, 6).
    xTerrain.SetSampleHeight(0, 0, 3, 3, 30.0f);
    (void)xTerrain.GetBlockMaxHeight(0, 0);
    xTerrain.OnEndFrame(xCtx);
    ASSERT_EQ(1u, xLog.m_vxEvents.size());
    YRectList xRead;
    // The two edits share the edge x = 12 and the same rows, so they arrive merged as one
    // rectangle of 16 bytes.
    EXPECT_EQ(16, CTerrain::ReadRectChange(xLog.m_vxEvents[0], xRead));
    YRct xRect;
    ASSERT_TRUE(xRead.Pop(xRect));
    EXPECT_EQ(YRct(4, 4, 20, 12), xRect);
    EXPECT_EQ(0, xTerrain.GetDirtyRects().NumRects());
    EXPECT_FLOAT_EQ(30.0f, xTerrain.GetBlockMaxHeight(0, 0)) << "bounds reset by the announcement";
    EXPECT_LT(xTerrain.GetNormal(8, 6).z, 1.0f) << "normals of the rectangle recomputed";
    // The first announcement emptied the dirty list, so a second frame end has nothing to send.
    xTerrain.OnEndFrame(xCtx);
    EXPECT_EQ(1u, xLog.m_vxEvents.size());

    // Closing is announced at once, without waiting for OnEndFrame.
    xTerrain.Clear();
    ASSERT_EQ(2u, xLog.m_vxEvents.size());
    EXPECT_TRUE(xLog.m_vxEvents[1]->HasTag(CTerrain::EvtMapClosed()));
    EXPECT_EQ(xLog.m_vxEvents[1].Get(), CTerrain::MakeMapClosedEvent().Get()) << "one shared block";
    EXPECT_FALSE(xTerrain.HasMap());
    EXPECT_FLOAT_EQ(2.0f, xTerrain.GetHeight(3.0f, 3.0f, false));
    xTerrain.GetEventSource().Unsubscribe(&xLog);
}

// The checksum covers the two bytes of each sample and is printed as eight upper-case hex digits,
// padded with zeros. Height 0 stores zero samples, so the expected value does not depend on byte
// order.
TEST(TerrainEvents, ChecksumOfAZeroMapIsZlibCrc)
{
    CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(64, 96, 0.0f));
    const std::vector<uint8_t> viZeros(2 * 1536, 0);
    char acExpected[16];
    std::snprintf(acExpected, sizeof acExpected, "%.8X",
                  static_cast<unsigned>(crc32(0L, viZeros.data(), static_cast<uInt>(viZeros.size()))));
    EXPECT_STREQ(acExpected, xTerrain.GetHeightChecksum().c_str());
    EXPECT_EQ(8, xTerrain.GetHeightChecksum().GetLength());
}
