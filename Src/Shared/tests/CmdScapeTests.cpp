/*
 * Checks the terrain and forest commands byte by byte, then checks how their dispatchers route
 * them. ScapeRows holds one row per tested command: a tag, a number, the expected payload bytes, a
 * builder lambda and, where there is something to read, a reader lambda. The first two tests hand
 * that table to the shared helpers, which run it forwards, cut short and with spare bytes. Later
 * tests feed malformed payloads to the readers, then pass built blocks to the dispatchers and
 * compare the handler calls recorded by two small receivers. Tests that check the log create a
 * CCmdLogCapture before building or dispatching.
 */
#include "CmdGoldenSupport.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdFields.h"
#include "zemCmdScape.h"
#include "zemCmdScapeHandler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

using namespace ZEM;
using namespace CmdGolden;

namespace {

// A command number does not identify a command by itself: 0, 2, 3 and 4 are used on both this
// channel and the forest one. Rows therefore carry the tag together with the number.
CEvtClass ScapeTag()
{
    return GetCmdChannelTag(ECmdChannel::SScapCmd);
}

CEvtClass ForestTag()
{
    return GetCmdChannelTag(ECmdChannel::SFrstCmd);
}

// Stand-ins for records other parts of the program serialise: one value.
template <class T>
auto ScapeRecord(T& p_rxValue)
{
    // The same callable serves both directions: given to a builder it writes the value, given to a
    // reader it fills it in. It holds a reference, so the value must outlive the Build or Read
    // call it is passed to. The type of the value sets the width on the wire, four bytes for an
    // int32_t and one for a uint8_t.
    return [&p_rxValue](YArc& p_rxArc) { DoYArc(p_rxArc, p_rxValue); };
}

// Makes a row for a command whose fields are plain numbers. Callers spell out the types in T
// because bare literals would deduce as int and clash with a uint8_t parameter of the builder. The
// values are captured by copy, so the row can be run long after this call has returned.
template <class... T>
CRow IntsRow(const char* p_pkName, CEvtClass p_xTag, int16_t p_iCmd, std::string p_sHex,
             bool (*p_pfBuild)(CEvtPointer&, T...), bool (*p_pfRead)(const CMsgBlock&, T&...), T... p_xValues)
{
    return {p_pkName,
            p_xTag,
            p_iCmd,
            Hex(p_sHex),
            [=](CEvtPointer& po_rxOut) { return p_pfBuild(po_rxOut, p_xValues...); },
            [=](const CMsgBlock& p_krBlock) {
                // The braces zero the tuple, so a nonzero field that the reader fails to fill
                // shows up as a mismatch. The comparison is reached only when the reader has
                // returned true. Floats are compared exactly, which suits values such as 1.0f that
                // have an exact binary form.
                std::tuple<T...> xRead{};
                return std::apply([&](T&... p_rxRead) { return p_pfRead(p_krBlock, p_rxRead...); }, xRead) &&
                       xRead == std::make_tuple(p_xValues...);
            }};
}

// Makes a row for a command that carries just a file name. The name is stored as a one-byte count
// without the terminator, the characters, then a zero: "a.lvl" gives 05, five letters and 00.
CRow NameRow(const char* p_pkName, int16_t p_iCmd, bool (*p_pfBuild)(CEvtPointer&, const YStr&),
             bool (*p_pfRead)(const CMsgBlock&, YStr&))
{
    return {p_pkName,
            ScapeTag(),
            p_iCmd,
            Hex("05 61 2E 6C 76 6C 00"),
            [=](CEvtPointer& po_rxOut) { return p_pfBuild(po_rxOut, "a.lvl"); },
            [=](const CMsgBlock& p_krBlock) {
                YStr sName;
                return p_pfRead(p_krBlock, sName) && sName == "a.lvl";
            }};
}

// The last of the 128 record bytes differs from the rest, so an array that is read one byte off or
// ends early cannot compare equal. The bytes spelled out in SettingsRow must follow any change
// made here.
CTerrainSettingsMsg ScapeSampleSettings()
{
    CTerrainSettingsMsg xSettings;
    xSettings.m_iSetting = 3;
    xSettings.m_sMapName = "m";
    xSettings.m_viRecords.fill(0x11);
    xSettings.m_viRecords[127] = 0x7F;
    return xSettings;
}

CRow SettingsRow(const char* p_pkName, int16_t p_iCmd, bool (*p_pfBuild)(CEvtPointer&, const CTerrainSettingsMsg&),
                 bool (*p_pfRead)(const CMsgBlock&, CTerrainSettingsMsg&))
{
    // The payload is the setting as four bytes, the name "m" as count 01, 6D and 00, then the 128
    // record bytes without a count of their own. The notation 11*127 stands for 127 repeats of the
    // byte 11.
    return {p_pkName,
            ScapeTag(),
            p_iCmd,
            Hex("03 00 00 00 01 6D 00 11*127 7F"),
            [=](CEvtPointer& po_rxOut) { return p_pfBuild(po_rxOut, ScapeSampleSettings()); },
            [=](const CMsgBlock& p_krBlock) {
                CTerrainSettingsMsg xRead;
                return p_pfRead(p_krBlock, xRead) && xRead.m_iSetting == 3 && xRead.m_sMapName == "m" &&
                       xRead.m_viRecords == ScapeSampleSettings().m_viRecords;
            }};
}

// The floats 1, 2 and 3 in little-endian order, for Vec3(1, 2, 3). The trailing space separates
// the last byte from the hex text that is appended to it.
const char* const kpkVec123 = "00 00 80 3F 00 00 00 40 00 00 40 40 ";

std::vector<CRow> ScapeRows()
{
    // Multi-byte numbers in the expected text are little-endian, so 2 is 02 00 00 00 and 1.0f is
    // 00 00 80 3F. These bytes are the wire format: changing one here means that sender and
    // receiver no longer agree with peers using the old layout.
    return {
        IntsRow<int32_t, int32_t, float>("SScapCmd 0 create map", ScapeTag(), 0, "02 00 00 00 03 00 00 00 00 00 80 3F",
                                         &BuildSScapCmd0, &ReadSScapCmd0, 2, 3, 1.0f),
        NameRow("SScapCmd 1 load terrain", 1, &BuildSScapCmd1, &ReadSScapCmd1),
        NameRow("SScapCmd 2 terrain missing", 2, &BuildSScapCmd2, &ReadSScapCmd2),
        {"SScapCmd 3 terrain data", ScapeTag(), 3, Hex("02 00 00 00 6D 00 07 00 00 00"),
         [](CEvtPointer& po_rxOut) {
             // The name here has a four-byte count that includes the terminator, so "m" is 02 00
             // 00 00 6D 00. That differs from the one-byte count without terminator in commands 1
             // and 2. The terrain record follows directly, with no length in front of it.
             int32_t iTerrain = 7;
             return BuildSScapCmd3(po_rxOut, "m", ScapeRecord(iTerrain));
         },
         [](const CMsgBlock& p_krBlock) {
             YStr sName;
             int32_t iTerrain = 0;
             return ReadSScapCmd3(p_krBlock, sName, ScapeRecord(iTerrain)) && sName == "m" && iTerrain == 7;
         }},
        {"SScapCmd 4 height brush", ScapeTag(), 4, Hex("02 00 00 00 01 00 00 00 00 00 00 3F 00 00 80 3F 00 00 00 40"),
         [](CEvtPointer& po_rxOut) {
             // No weight count is sent; the reader derives it from the dimensions. Here 2 * 1
             // gives two floats after the 12-byte header, so the number of entries added must
             // equal width times height.
             CHeightBrushMsg xBrush{2, 1, 0.5f, {}};
             xBrush.m_vfWeights.AddEntry(1.0f);
             xBrush.m_vfWeights.AddEntry(2.0f);
             return BuildSScapCmd4(po_rxOut, xBrush);
         },
         [](const CMsgBlock& p_krBlock) {
             CHeightBrushMsg xRead;
             return ReadSScapCmd4(p_krBlock, xRead) && xRead.m_iWidth == 2 && xRead.m_iHeight == 1 &&
                    xRead.m_fValue == 0.5f && xRead.m_vfWeights.NumEntries() == 2 && xRead.m_vfWeights[1] == 2.0f;
         }},
        {"SScapCmd 5 material brush", ScapeTag(), 5, Hex("09 00 00 00 01 00 00 00 02 00 00 00 AA BB"),
         [](CEvtPointer& po_rxOut) {
             // The value comes first here and the dimensions after it, whereas the height brush
             // puts its dimensions first. Weights are single bytes, so 1 * 2 gives the two bytes
             // AA and BB.
             CMaterialBrushMsg xBrush{9, 1, 2, {}};
             xBrush.m_viWeights.AddEntry(0xAA);
             xBrush.m_viWeights.AddEntry(0xBB);
             return BuildSScapCmd5(po_rxOut, xBrush);
         },
         [](const CMsgBlock& p_krBlock) {
             CMaterialBrushMsg xRead;
             return ReadSScapCmd5(p_krBlock, xRead) && xRead.m_iValue == 9 && xRead.m_iHeight == 2 &&
                    xRead.m_viWeights.NumEntries() == 2 && xRead.m_viWeights[0] == 0xAA;
         }},
        IntsRow<int32_t, int32_t, int32_t>("SScapCmd 6 apply height brush", ScapeTag(), 6,
                                           "06 00 00 00 FF FF FF FF 02 00 00 00", &BuildSScapCmd6, &ReadSScapCmd6, 6,
                                           -1, 2),
        IntsRow<int32_t, int32_t>("SScapCmd 7 apply material brush", ScapeTag(), 7, "04 00 00 00 05 00 00 00",
                                  &BuildSScapCmd7, &ReadSScapCmd7, 4, 5),
        {"SScapCmd 8 adapt terrain", ScapeTag(), 8,
         Hex(std::string("04 72 6F 63 6B 00 ") + kpkVec123 + "00 00 00 00 00 00 00 00 00 00 80 BF 01"),
         [](CEvtPointer& po_rxOut) {
             // The payload is 31 bytes: six for the name "rock" with its count and terminator,
             // twelve for each vector and one for the flag.
             return BuildSScapCmd8(po_rxOut, CAdaptTerrainMsg{"rock", Vec3(1, 2, 3), Vec3(0, 0, -1), 1});
         },
         [](const CMsgBlock& p_krBlock) {
             CAdaptTerrainMsg xRead;
             return ReadSScapCmd8(p_krBlock, xRead) && xRead.m_sBrush == "rock" &&
                    SameVec(xRead.m_vPos, Vec3(1, 2, 3)) && SameVec(xRead.m_vSecond, Vec3(0, 0, -1)) &&
                    xRead.m_iFlag == 1;
         }},
        {"SScapCmd 9 terrain ready", ScapeTag(), 9, Hex(""),
         [](CEvtPointer& po_rxOut) { return BuildSScapCmd9(po_rxOut); }, nullptr},
        IntsRow<int32_t, int32_t, int32_t, int32_t>("SScapCmd 10 resize map", ScapeTag(), 10,
                                                    "FF FF FF FF 00 00 00 00 01 00 00 00 02 00 00 00", &BuildSScapCmd10,
                                                    &ReadSScapCmd10, -1, 0, 1, 2),
        SettingsRow("SScapCmd 11 terrain settings out", 11, &BuildSScapCmd11, &ReadSScapCmd11),
        SettingsRow("SScapCmd 12 terrain settings in", 12, &BuildSScapCmd12, &ReadSScapCmd12),
        IntsRow<int32_t, int32_t, int32_t>("SScapCmd 13 raise block", ScapeTag(), 13,
                                           "01 00 00 00 02 00 00 00 03 00 00 00", &BuildSScapCmd13, &ReadSScapCmd13, 1,
                                           2, 3),
        {"SScapCmd 14 import height map", ScapeTag(), 14, Hex("05 68 2E 72 61 77 00 00 00 00 40"),
         [](CEvtPointer& po_rxOut) { return BuildSScapCmd14(po_rxOut, "h.raw", 2.0f); },
         [](const CMsgBlock& p_krBlock) {
             YStr sFile;
             float fScale = 0.0f;
             return ReadSScapCmd14(p_krBlock, sFile, fScale) && sFile == "h.raw" && fScale == 2.0f;
         }},
        {"SScapCmd 15 apply level template", ScapeTag(), 15, Hex("01 00 00 00 02 00 00 00 09"),
         [](CEvtPointer& po_rxOut) {
             uint8_t iTemplate = 9;
             return BuildSScapCmd15(po_rxOut, 1, 2, ScapeRecord(iTemplate));
         },
         [](const CMsgBlock& p_krBlock) {
             int32_t iX = 0;
             int32_t iY = 0;
             uint8_t iTemplate = 0;
             return ReadSScapCmd15(p_krBlock, iX, iY, ScapeRecord(iTemplate)) && iX == 1 && iY == 2 && iTemplate == 9;
         }},
        {"SScapCmd 16 bit map", ScapeTag(), 16, Hex("EF BE AD DE"),
         [](CEvtPointer& po_rxOut) {
             // Four different bytes make the byte order visible: 0xDEADBEEF has to appear as EF BE
             // AD DE. The payload is the record alone, with no header.
             uint32_t iBits = 0xDEADBEEF;
             return BuildSScapCmd16(po_rxOut, ScapeRecord(iBits));
         },
         [](const CMsgBlock& p_krBlock) {
             uint32_t iBits = 0;
             return ReadSScapCmd16(p_krBlock, ScapeRecord(iBits)) && iBits == 0xDEADBEEF;
         }},
        IntsRow<int32_t, int32_t>("SFrstCmd 0 forest grid size", ForestTag(), 0, "04 00 00 00 05 00 00 00",
                                  &BuildSFrstCmd0, &ReadSFrstCmd0, 4, 5),
        {"SFrstCmd 2 forest block", ForestTag(), 2, Hex("01 00 00 00 02 00 00 00 5A*31 A5"),
         [](CEvtPointer& po_rxOut) {
             // The record is 32 bytes behind two four-byte coordinates. The odd last byte proves
             // that the copy reaches index 31.
             CForestRecord xRecord;
             xRecord.fill(0x5A);
             xRecord[31] = 0xA5;
             return BuildSFrstCmd2(po_rxOut, 1, 2, xRecord);
         },
         [](const CMsgBlock& p_krBlock) {
             int32_t iColumn = 0;
             int32_t iRow = 0;
             CForestRecord xRecord = {};
             return ReadSFrstCmd2(p_krBlock, iColumn, iRow, xRecord) && iColumn == 1 && iRow == 2 &&
                    xRecord[0] == 0x5A && xRecord[31] == 0xA5;
         }},
        IntsRow<int32_t, int32_t>("SFrstCmd 3 remove forest block", ForestTag(), 3, "01 00 00 00 02 00 00 00",
                                  &BuildSFrstCmd3, &ReadSFrstCmd3, 1, 2),
        IntsRow<int32_t, int32_t, uint8_t, int32_t>("SFrstCmd 4 forest block switch", ForestTag(), 4,
                                                    "01 00 00 00 02 00 00 00 01 04 03 02 01", &BuildSFrstCmd4,
                                                    &ReadSFrstCmd4, 1, 2, 1, 0x01020304),
    };
}

// Returns true if the payload was accepted or if weights were left behind after a refusal. A bad
// payload thus has to give false on both counts, which means the brush must still be empty when
// the reader gives up.
bool ReadHeightBrush(const CMsgBlock& p_krBlock)
{
    CHeightBrushMsg xBrush;
    return ReadSScapCmd4(p_krBlock, xBrush) || xBrush.m_vfWeights.NumEntries() != 0;
}

bool ReadMaterialBrush(const CMsgBlock& p_krBlock)
{
    CMaterialBrushMsg xBrush;
    return ReadSScapCmd5(p_krBlock, xBrush) || xBrush.m_viWeights.NumEntries() != 0;
}

bool ReadLevelFile(const CMsgBlock& p_krBlock)
{
    YStr sName;
    return ReadSScapCmd1(p_krBlock, sName);
}

}  // namespace

TEST(CmdScape, EveryCommandWritesItsGoldenBytesAndReadsThemBack)
{
    CCmdLogCapture xLog;
    const std::vector<CRow> kvxRows = ScapeRows();
    ExpectBuildsTheTable(kvxRows);
    ExpectReadsTheTable(kvxRows);
    EXPECT_TRUE(CCmdLogCapture::Lines().empty());
}

TEST(CmdScape, EveryReaderDropsAPayloadCutShortAndIgnoresSpareBytes)
{
    const std::vector<CRow> kvxRows = ScapeRows();
    ExpectCutPayloadsAreDropped(kvxRows);
    ExpectSpareBytesAreIgnored(kvxRows);
}

TEST(CmdScape, DimensionsAndNamesTheBlockCannotBackAreDropped)
{
    // The brush sizes are picked to defeat a 32-bit product. 65536 * 65536 wraps to 0, which would
    // need no weights; 2^31-1 squared wraps to 1, and -1 * -1 is also 1, which the 16 bytes that
    // follow would satisfy. The 2 by 2 brush needs 16 weight bytes and has 12, and the material
    // brush claims 4096 * 4096 bytes but brings one.
    ExpectBadPayloadsAreDropped({
        {"height brush whose 32-bit product wraps to 0", ScapeTag(), 4, Hex("00 00 01 00 00 00 01 00 00 00 00 00"),
         &ReadHeightBrush},
        {"height brush of 2^31-1 squared", ScapeTag(), 4, Hex("FF FF FF 7F FF FF FF 7F 00 00 00 00 00*16"),
         &ReadHeightBrush},
        {"height brush of negative width", ScapeTag(), 4, Hex("FF FF FF FF FF FF FF FF 00 00 00 00 00*16"),
         &ReadHeightBrush},
        {"height brush one weight short", ScapeTag(), 4, Hex("02 00 00 00 02 00 00 00 00 00 00 00 00*12"),
         &ReadHeightBrush},
        {"material brush larger than its bytes", ScapeTag(), 5, Hex("00 00 00 00 00 10 00 00 00 10 00 00 AA"),
         &ReadMaterialBrush},
        {"level file climbing out", ScapeTag(), 1, Hex("09 2E 2E 2F 61 2E 6C 76 6C 00"), &ReadLevelFile},
        {"level file with a drive", ScapeTag(), 1, Hex("07 43 3A 61 2E 6C 76 6C 00"), &ReadLevelFile},
        {"level file with a backslash", ScapeTag(), 1, Hex("03 61 5C 62 00"), &ReadLevelFile},
        {"terrain data for a path", ScapeTag(), 3, Hex("04 00 00 00 61 2F 62 00 07 00 00 00"),
         [](const CMsgBlock& p_krBlock) {
             // The name is "a/b" and the record behind it is complete, so the path is the sole
             // reason to refuse. The flag shows whether the record callback ran: the name must be
             // rejected before the terrain is touched, otherwise a receiver could be changed by a
             // command that is then dropped.
             YStr sName;
             bool bTerrainRead = false;
             const bool bRead = ReadSScapCmd3(p_krBlock, sName, [&](YArc&) { bTerrainRead = true; });
             return bRead || bTerrainRead;
         }},
        {"object brush with a colon", ScapeTag(), 8, Hex("03 61 3A 62 00 00*25"),
         [](const CMsgBlock& p_krBlock) {
             // After the name "a:b" come 25 zero bytes, exactly two vectors and a flag. The
             // payload is long enough, so the refusal has to come from the colon.
             CAdaptTerrainMsg xAdapt;
             return ReadSScapCmd8(p_krBlock, xAdapt);
         }},
        {"forest grid of negative size", ForestTag(), 0, Hex("FF FF FF FF 01 00 00 00"),
         [](const CMsgBlock& p_krBlock) {
             int32_t iWidth = 0;
             int32_t iHeight = 0;
             return ReadSFrstCmd0(p_krBlock, iWidth, iHeight);
         }},
        {"forest grid beyond the block limit", ForestTag(), 0, Hex("00 00 01 00 00 10 00 00"),
         [](const CMsgBlock& p_krBlock) {
             // 65536 by 4096 is 268435456 blocks, which still fits in an int32_t. Rejecting it
             // therefore takes an explicit limit and not just an overflow or sign check.
             int32_t iWidth = 0;
             int32_t iHeight = 0;
             return ReadSFrstCmd0(p_krBlock, iWidth, iHeight);
         }},
    });
}

TEST(CmdScape, ABrushWhoseGridDoesNotMatchItsSizeIsNotBuilt)
{
    CCmdLogCapture xLog;
    // A 2 by 2 brush needs four weights and gets three. The dimensions are what the receiver sizes
    // the grid by, so the builder has to refuse, leave the block invalid and log exactly one line.
    CHeightBrushMsg xBrush{2, 2, 1.0f, {}};
    xBrush.m_vfWeights.SetArraySize(3);
    CEvtPointer xBlock;
    EXPECT_FALSE(BuildSScapCmd4(xBlock, xBrush));
    EXPECT_FALSE(xBlock.IsValid());
    EXPECT_EQ(CCmdLogCapture::Lines().size(), 1u);
}

TEST(CmdScape, TheForestSwitchTypeSitsUnalignedAtOffsetNine)
{
    CEvtPointer xBlock;
    ASSERT_TRUE(BuildSFrstCmd4(xBlock, 0, 0, 1, 0x11223344));
    int32_t iType = 0;
    // Two four-byte coordinates and the one-byte switch come first, 4 + 4 + 1 = 9. The address
    // need not be aligned for an int32_t, so the value is copied out and not read through a cast
    // pointer.
    std::memcpy(&iType, GetCmdPayload(*xBlock) + 9, sizeof iType);
    EXPECT_EQ(iType, 0x11223344);
}

namespace {

// Records what the dispatchers hand on.
class CScapeRecorder final : public IScapeCmdHandler, public IForestCmdHandler
{
public:
    std::vector<std::string> m_vsCalls;
    int32_t m_iTerrain = 0;

    void OnLoadTerrain(const YStr& p_ksLevelFile) override { Note("load ", p_ksLevelFile); }
    void SerializeTerrain(YArc& p_rxArc) override { DoYArc(p_rxArc, m_iTerrain); }
    void OnTerrainData(const YStr& p_ksLevelFile) override { Note("terrain ", p_ksLevelFile); }
    void OnAdaptTerrain(const CAdaptTerrainMsg& p_krAdapt) override { Note("adapt ", p_krAdapt.m_sBrush); }
    void OnTerrainSettings(const CTerrainSettingsMsg& p_krSettings) override
    {
        Note("settings ", p_krSettings.m_sMapName);
    }
    void SerializeBitMap(YArc& p_rxArc) override { DoYArc(p_rxArc, m_iTerrain); }
    void OnBitMap() override { Note("bitmap", ""); }
    void OnForestGridSize(int32_t p_iWidth, int32_t p_iHeight) override
    {
        Note("grid ", YStr::Create("%dx%d", p_iWidth, p_iHeight));
    }
    void OnForestBlock(int32_t p_iColumn, int32_t p_iRow, const CForestRecord&) override
    {
        Note("block ", YStr::Create("%d,%d", p_iColumn, p_iRow));
    }
    void OnRemoveForestBlock(int32_t p_iColumn, int32_t p_iRow) override
    {
        Note("remove ", YStr::Create("%d,%d", p_iColumn, p_iRow));
    }

private:
    void Note(const char* p_pkWhat, const YStr& p_ksArg)
    {
        m_vsCalls.push_back(std::string(p_pkWhat) + p_ksArg.c_str());
    }
};

}  // namespace

// The dispatcher's result tells whether the command number belongs to it, not whether the payload
// was good. One block variable is reused, with each build replacing the previous command.
TEST(CmdScape, DispatchersHandOnWholePayloadsOfTheirNumbersOnly)
{
    CCmdLogCapture xLog;
    CScapeRecorder xRecorder;
    int32_t iTerrain = 5;
    CEvtPointer xBlock;

    ASSERT_TRUE(BuildSScapCmd1(xBlock, "a.lvl"));
    EXPECT_TRUE(DispatchScapeCmd(*xBlock, xRecorder));
    ASSERT_TRUE(BuildSScapCmd3(xBlock, "b.lvl", ScapeRecord(iTerrain)));
    EXPECT_TRUE(DispatchScapeCmd(*xBlock, xRecorder));
    EXPECT_EQ(xRecorder.m_iTerrain, 5);
    // The builder accepts the path; it is the receiving side that checks names. Dispatch still
    // returns true because command 1 is handled here, but no load call may be recorded.
    ASSERT_TRUE(BuildSScapCmd1(xBlock, "../a.lvl"));
    EXPECT_TRUE(DispatchScapeCmd(*xBlock, xRecorder));
    ASSERT_TRUE(BuildSScapCmd0(xBlock, 1, 1, 0.0f));
    EXPECT_FALSE(DispatchScapeCmd(*xBlock, xRecorder));
    // Number 0 is one the forest dispatcher does handle, so the tag has to turn this block away.
    // Going by number alone would read the payload as a grid and record "grid 1x1".
    EXPECT_FALSE(DispatchForestCmd(*xBlock, xRecorder));

    // An empty grid is valid, unlike one with a negative side, and it must reach the handler as
    // 0x0.
    ASSERT_TRUE(BuildSFrstCmd0(xBlock, 0, 0));
    EXPECT_TRUE(DispatchForestCmd(*xBlock, xRecorder));
    EXPECT_FALSE(DispatchScapeCmd(*xBlock, xRecorder));
    ASSERT_TRUE(BuildSFrstCmd2(xBlock, 3, 4, CForestRecord{}));
    EXPECT_TRUE(DispatchForestCmd(*xBlock, xRecorder));
    ASSERT_TRUE(BuildSFrstCmd3(xBlock, 3, 4));
    EXPECT_TRUE(DispatchForestCmd(*xBlock, xRecorder));
    ASSERT_TRUE(BuildSFrstCmd4(xBlock, 3, 4, 1, 2));
    EXPECT_FALSE(DispatchForestCmd(*xBlock, xRecorder));

    // Six dispatches returned true, yet there are five entries: the refused "../a.lvl" is the
    // difference.
    const std::vector<std::string> kvsExpected = {"load a.lvl", "terrain b.lvl", "grid 0x0", "block 3,4", "remove 3,4"};
    EXPECT_EQ(xRecorder.m_vsCalls, kvsExpected);
    EXPECT_FALSE(xLog.Lines().empty());  // the refused "../a.lvl"
}

namespace {

// Takes every command but answers only for refused ones; a terrain of
// -1 is one the receiver refuses.
class CScapeRefusals final : public IScapeCmdHandler
{
public:
    std::vector<std::string> m_vsRefused;
    // Counts accepted level files and terrains together. Adapt, settings and bit map calls are
    // left out.
    int32_t m_iOnCalls = 0;

    void OnLoadTerrain(const YStr&) override { ++m_iOnCalls; }
    void SerializeTerrain(YArc& p_rxArc) override
    {
        int32_t iTerrain = 0;
        DoYArc(p_rxArc, iTerrain);
        if (iTerrain < 0) {
            // Dropping the archive is how a receiver rejects a record after reading it. The
            // dispatcher then has to call OnTerrainRefused in place of OnTerrainData, which the
            // "a.ter" case with -1 checks.
            p_rxArc.Drop();
        }
    }
    void OnTerrainData(const YStr&) override { ++m_iOnCalls; }
    void OnTerrainRefused(const YStr& p_ksLevelFile) override { m_vsRefused.push_back(p_ksLevelFile.c_str()); }
    void OnAdaptTerrain(const CAdaptTerrainMsg&) override {}
    void OnTerrainSettings(const CTerrainSettingsMsg&) override {}
    void SerializeBitMap(YArc&) override {}
    void OnBitMap() override {}
};

}  // namespace

TEST(CmdScape, RefusedLevelFilesAndTerrainsReachTheReceiverWithTheirName)
{
    CCmdLogCapture xLog;
    // The terrain value matters just for the terrain data cases; the load cases ignore it. A name
    // may be refused for a parent step, a subfolder, a drive, a backslash or for being a Windows
    // device name such as CON. The last two cases share the name "a.ter", so the terrain alone
    // decides between them.
    struct SRefusalCase
    {
        int16_t m_iCmd;
        const char* m_pkName;
        int32_t m_iTerrain;
        bool m_bRefused;
    };
    // clang-format off
    const SRefusalCase kaxCases[] = {
        {kiSScapLoadTerrain, "../a.zla", 0, true},
        {kiSScapLoadTerrain, "maps/a.zla", 0, true},
        {kiSScapLoadTerrain, "CON", 0, true},
        {kiSScapLoadTerrain, "a.zla", 0, false},
        {kiSScapTerrainData, "c:a.ter", 0, true},
        {kiSScapTerrainData, "b\\a.ter", 0, true},
        {kiSScapTerrainData, "a.ter", -1, true},
        {kiSScapTerrainData, "a.ter", 4, false},
    };
    // clang-format on
    for (const SRefusalCase& krCase : kaxCases) {
        // A fresh receiver per case keeps the counts separate. Exactly one outcome is allowed:
        // either the name in m_vsRefused and no accepted call, or one accepted call and no
        // refusal.
        CScapeRefusals xReceiver;
        CEvtPointer xBlock;
        int32_t iTerrain = krCase.m_iTerrain;
        ASSERT_TRUE(krCase.m_iCmd == kiSScapLoadTerrain
                        ? BuildSScapCmd1(xBlock, krCase.m_pkName)
                        : BuildSScapCmd3(xBlock, krCase.m_pkName, ScapeRecord(iTerrain)));
        EXPECT_TRUE(DispatchScapeCmd(*xBlock, xReceiver));
        const std::vector<std::string> kvsRefused =
            krCase.m_bRefused ? std::vector<std::string>{krCase.m_pkName} : std::vector<std::string>{};
        EXPECT_EQ(xReceiver.m_vsRefused, kvsRefused) << krCase.m_pkName;
        EXPECT_EQ(xReceiver.m_iOnCalls, krCase.m_bRefused ? 0 : 1) << krCase.m_pkName;
    }
    // A payload cut inside the name has no name to answer for.
    CScapeRefusals xReceiver;
    CEvtPointer xBlock;
    ASSERT_TRUE(BuildSScapCmd1(xBlock, "a.zla"));
    // Three bytes hold the count 05 and the first two of five characters. Dispatch still returns
    // true, since the number is known, but the receiver must not be given a partial name.
    const CHeapBlock xCut(xBlock->GetClass(), kiSScapLoadTerrain, PayloadOf(*xBlock), 3);
    EXPECT_TRUE(DispatchScapeCmd(xCut.Get(), xReceiver));
    EXPECT_TRUE(xReceiver.m_vsRefused.empty());
}
