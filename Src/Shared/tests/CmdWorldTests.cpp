/*
 * Fixes the byte layout of the region, fog, SSeqEd, SUnTT, sound and atmosphere commands and
 * checks how their readers treat bad input. WorldRows pairs the bytes of each command with a
 * lambda that builds it and, where there is a payload, one that reads it back; the golden, cut,
 * spare-byte and dispatch tests all run over that table. Its order counts, because the dispatch
 * test compares the receiver's calls in the same sequence. Counts, sizes and names that must be
 * refused have a table of their own, and region trees get separate tests for depth and for reading
 * over old content.
 */
#include "CmdGoldenSupport.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdFields.h"
#include "zem/zemCmdWorld.h"
#include "zemCmdWorldHandler.h"
#include "veskGfx/veskFOWMap.h"
#include "veskGfx/veskFOWUpdate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace ZEM;
using namespace CmdGolden;

namespace {

CEvtClass WorldTagOf(ECmdChannel p_eChannel)
{
    return GetCmdChannelTag(p_eChannel);
}

// Stand-ins for records other parts of the program serialise: one value.
template <class T>
auto Record(T& p_rxValue)
{
    // Holds a reference, so the value has to outlive the build or read call it is passed to. The
    // same lambda serves both directions: the archive decides whether the value is written or
    // filled.
    return [&p_rxValue](YArc& p_rxArc) { DoYArc(p_rxArc, p_rxValue); };
}

// GuidFrom(0) as it stands in a payload: sixteen bytes counting up from 0. The space at the end
// lets further hex be joined on directly.
const char* const kpkGuidA = "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ";
// The double 2.0 in little-endian order, the start time the result rows send.
const char* const kpkTwoSeconds = "00 00 00 00 00 00 00 40 ";

// Root "r" listing region B, with one unnamed child listing nothing.
CRegionTreeMsgNode SampleTree()
{
    CRegionTreeMsgNode xRoot;
    xRoot.m_sName = "r";
    xRoot.m_xGuid = GuidFrom(0);
    // Counts from F0 to FF, so the region's bytes cannot be confused with the node's own guid of
    // 00 to 0F in the golden hex.
    xRoot.m_vxRegions.AddEntry(GuidFrom(0xF0));
    // A default child is still sent in full: an empty name as count 1 and a zero byte, sixteen
    // zero bytes of guid, and two zero counts.
    xRoot.m_vxChildren.emplace_back();
    return xRoot;
}

// Compares the whole tree by recursion, with regions and children in order. The sizes are compared
// first, which keeps the indexing below inside both lists.
bool SameNode(const CRegionTreeMsgNode& p_krA, const CRegionTreeMsgNode& p_krB)
{
    if (p_krA.m_sName != p_krB.m_sName || p_krA.m_xGuid != p_krB.m_xGuid ||
        p_krA.m_vxRegions.NumEntries() != p_krB.m_vxRegions.NumEntries() ||
        p_krA.m_vxChildren.size() != p_krB.m_vxChildren.size()) {
        return false;
    }
    for (int32_t i = 0; i < p_krA.m_vxRegions.NumEntries(); ++i) {
        if (p_krA.m_vxRegions[i] != p_krB.m_vxRegions[i]) {
            return false;
        }
    }
    for (size_t i = 0; i < p_krA.m_vxChildren.size(); ++i) {
        if (!SameNode(p_krA.m_vxChildren[i], p_krB.m_vxChildren[i])) {
            return false;
        }
    }
    return true;
}

// A map of the given sizes and layers whose layers hold the bytes.
struct CFowFixture
{
    // The layer's storage is padded by rows: 5 x 2 cells give 16 bytes and 4 x 1 cells give 8,
    // which is why the expected layers are longer than the cells alone need.
    CFowFixture(int32_t p_iLayers, int32_t p_iWidth, int32_t p_iHeight)
    {
        m_xMap.Resize(p_iLayers, p_iWidth, p_iHeight);
    }

    // The update record of the layer named in the flags' top byte.
    bool Build(CEvtPointer& po_rxOut, int32_t p_iFlags, const std::vector<YRct>& p_krRects)
    {
        // Each update created here is released on the single way out, so the build result is kept
        // in a variable and not returned at once.
        Vesk::CFOWUpdate* pxUpdate = m_xMap.CreateUpdate();
        pxUpdate->SetFlags(p_iFlags);
        for (const YRct& krRect : p_krRects) {
            pxUpdate->Rects().AddRect(krRect.left, krRect.top, krRect.right, krRect.bottom);
        }
        const bool bBuilt = BuildSFOW0(po_rxOut, *pxUpdate);
        pxUpdate->Release();
        return bBuilt;
    }

    // Reads the record through an update made by this map, so the cells it carries end up in the
    // map's layer. Callers look at Layer(0) afterwards, not at the update.
    bool Read(const CMsgBlock& p_krBlock)
    {
        Vesk::CFOWUpdate* pxUpdate = m_xMap.CreateUpdate();
        const bool bRead = ReadSFOW0(p_krBlock, *pxUpdate);
        pxUpdate->Release();
        return bRead;
    }

    // The index has to be below the layer count given to the constructor, as the layer pointer is
    // used without a test. The reference gives direct write access to the bytes.
    Bytes& Layer(int32_t p_iIndex) { return m_xMap.GetLayer(p_iIndex)->Data(); }

    Vesk::CFOWMap m_xMap;
};

// The record of a p_iFlags update with the rectangles from a map of three
// layers of 5 x 2 cells (rows of 8 bytes) whose bytes count up from 1 in
// layer 0, 0x11 in layer 1, 0x21 in layer 2; the reader's map of 4 x 1
// cells must then hold p_sLayer in layer 0.
CRow FowRow(const char* p_pkName, int32_t p_iFlags, std::vector<YRct> p_vxRects, std::string p_sHex,
            std::string p_sLayer)
{
    // The lambdas copy the flags, rectangles and expected bytes, since they run long after this
    // function has returned.
    return {p_pkName,
            WorldTagOf(ECmdChannel::SFOW),
            0,
            Hex(p_sHex),
            [=](CEvtPointer& po_rxOut) {
                // A new sender for each build, so the row gives the same bytes however often a
                // test builds it.
                CFowFixture xFrom(3, 5, 2);
                for (int32_t iLayer = 0; iLayer < 3; ++iLayer) {
                    for (size_t i = 0; i < xFrom.Layer(iLayer).size(); ++i) {
                        // Gives each byte of the three layers its own value. Layer 2 starts at 2 *
                        // 0x10 + 0 + 1 = 0x21 and ends at 0x30 with i = 15, so the golden bytes
                        // show which layer and offset they came from.
                        xFrom.Layer(iLayer)[i] = static_cast<uint8_t>(iLayer * 0x10 + i + 1);
                    }
                }
                return xFrom.Build(po_rxOut, p_iFlags, p_vxRects);
            },
            [=](const CMsgBlock& p_krBlock) {
                // The reader is smaller than the sender and has one layer, so a whole-grid record
                // has to resize it to 5 x 2. Layer 2 of the sender is expected in the reader's
                // layer 0. The record without cells carries only the sizes and must leave 16 zero
                // bytes. The rectangles do not resize: they put 01 and 02 into the existing 8
                // bytes.
                CFowFixture xTo(1, 4, 1);
                return xTo.Read(p_krBlock) && xTo.Layer(0) == Hex(p_sLayer);
            }};
}

// Commands 1 and 3 share one layout, guid, start time and two records, so one helper makes both
// rows. Any number other than 1 picks the functions of command 3.
CRow ItemResultRow(const char* p_pkName, int16_t p_iCmd, std::string p_sHex)
{
    using BuildFunc = bool (*)(CEvtPointer&, const CGuid&, double, CCmdFields, CCmdFields);
    using ReadFunc = bool (*)(const CMsgBlock&, CGuid&, double&, CCmdFields, CCmdFields);
    const BuildFunc pfBuild = p_iCmd == 1 ? &BuildSSeqEd1 : &BuildSSeqEd3;
    const ReadFunc pfRead = p_iCmd == 1 ? &ReadSSeqEd1 : &ReadSSeqEd3;
    return {p_pkName,
            WorldTagOf(ECmdChannel::SSeqEd),
            p_iCmd,
            Hex(p_sHex),
            [=](CEvtPointer& po_rxOut) {
                // The two records differ, so writing or reading them in the wrong order changes
                // the result.
                uint8_t iFirst = 1;
                uint8_t iSecond = 2;
                return pfBuild(po_rxOut, GuidFrom(0), 2.0, Record(iFirst), Record(iSecond));
            },
            [=](const CMsgBlock& p_krBlock) {
                // Starts from values unlike the expected ones, so a reader that returned true
                // without filling a field would be caught.
                CGuid xItem;
                double fStart = 0.0;
                uint8_t iFirst = 0;
                uint8_t iSecond = 0;
                return pfRead(p_krBlock, xItem, fStart, Record(iFirst), Record(iSecond)) && xItem == GuidFrom(0) &&
                       fStart == 2.0 && iFirst == 1 && iSecond == 2;
            }};
}

// Commands 10 and 11 also share a layout: the name with a four-byte count, then the flags. "r" is
// sent as count 2, 72 00, because this count includes the closing zero. Any number other than 10
// picks command 11.
CRow RegionBitsRow(const char* p_pkName, int16_t p_iCmd, std::string p_sHex)
{
    using BuildFunc = bool (*)(CEvtPointer&, const YStr&, int32_t);
    using ReadFunc = bool (*)(const CMsgBlock&, YStr&, int32_t&);
    const BuildFunc pfBuild = p_iCmd == 10 ? &BuildSUnTT10 : &BuildSUnTT11;
    const ReadFunc pfRead = p_iCmd == 10 ? &ReadSUnTT10 : &ReadSUnTT11;
    return {p_pkName,
            WorldTagOf(ECmdChannel::SUnTT),
            p_iCmd,
            Hex(p_sHex),
            [=](CEvtPointer& po_rxOut) { return pfBuild(po_rxOut, "r", 6); },
            [=](const CMsgBlock& p_krBlock) {
                YStr sRegion;
                int32_t iBits = 0;
                return pfRead(p_krBlock, sRegion, iBits) && sRegion == "r" && iBits == 6;
            }};
}

// A sound event as its owner writes it: id, name, two bytes, no variants.
void DoSoundEventStub(YArc& p_rxArc, int32_t& p_riId)
{
    // Serves both directions, like Record. With an empty name an event takes 4 + 5 + 2 + 4 = 15
    // bytes, which is what follows the count in the golden sound row. Only the id gets back to the
    // caller; the other fields are read to move the archive on.
    YStr sName;
    uint8_t viByte[2] = {1, 2};
    uint32_t iVariants = 0;
    DoYArc(p_rxArc, p_riId);
    DoYArc(p_rxArc, sName);
    DoYArc(DoYArc(p_rxArc, viByte[0]), viByte[1]);
    DoYArc(p_rxArc, iVariants);
}

// Each row gives a name, tag, number, payload bytes, builder and reader. Commands with an empty
// payload have a null reader, as there is nothing to read back. A row added here for a command
// with a receiver also needs its note in the list the dispatch test expects, at the same place.
std::vector<CRow> WorldRows()
{
    return {
        {"SRegions 0 clear regions", WorldTagOf(ECmdChannel::SRegions), 0, Hex(""),
         [](CEvtPointer& po_rxOut) { return BuildSRegions0(po_rxOut); }, nullptr},
        {"SRegions 1 region", WorldTagOf(ECmdChannel::SRegions), 1, Hex("48 00 00 00"),
         [](CEvtPointer& po_rxOut) {
             // 0x48 is 72, the number that turns up again as "region 72" in the dispatch test.
             int32_t iFlags = 0x48;
             return BuildSRegions1(po_rxOut, Record(iFlags));
         },
         [](const CMsgBlock& p_krBlock) {
             int32_t iFlags = 0;
             return ReadSRegions1(p_krBlock, Record(iFlags)) && iFlags == 0x48;
         }},
        {"SRegions 2 delete region", WorldTagOf(ECmdChannel::SRegions), 2, Hex(kpkGuidA),
         [](CEvtPointer& po_rxOut) { return BuildSRegions2(po_rxOut, GuidFrom(0)); },
         [](const CMsgBlock& p_krBlock) {
             CGuid xRegion;
             return ReadSRegions2(p_krBlock, xRegion) && xRegion == GuidFrom(0);
         }},
        {"SRegions 3 region tree", WorldTagOf(ECmdChannel::SRegions), 3,
         Hex(std::string("02 00 00 00 72 00 ") + kpkGuidA +
             "01 00 00 00 F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF 01 00 00 00 "
             "01 00 00 00 00 00*16 00 00 00 00 00 00 00 00"),
         [](CEvtPointer& po_rxOut) { return BuildSRegions3(po_rxOut, SampleTree()); },
         [](const CMsgBlock& p_krBlock) {
             // The bytes run depth first: name, guid, region count and regions, child count, and
             // then each child in the same form.
             CRegionTreeMsgNode xRead;
             return ReadSRegions3(p_krBlock, xRead) && SameNode(xRead, SampleTree());
         }},
        {"SRegions 4 region-tree node", WorldTagOf(ECmdChannel::SRegions), 4,
         Hex(std::string("02 00 00 00 72 00 ") + kpkGuidA +
             "01 00 00 00 F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF"),
         [](CEvtPointer& po_rxOut) { return BuildSRegions4(po_rxOut, SampleTree()); },
         [](const CMsgBlock& p_krBlock) {
             CRegionTreeMsgNode xRead;
             // Command 4 sends a single node and stops after its regions, without even a child
             // count. The child of the sample tree must therefore be missing after reading.
             CRegionTreeMsgNode xNodeOnly = SampleTree();
             xNodeOnly.m_vxChildren.clear();
             return ReadSRegions4(p_krBlock, xRead) && SameNode(xRead, xNodeOnly);
         }},
        FowRow("SFOW 0 whole grid on layer 2", 0x02000001, {},
               "01 00 00 02 05 00 00 00 02 00 00 00 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F 30",
               "21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F 30"),
        // (1,0,2,1) moves the byte of cells 0-3; (0,0,4,1) moves it and the
        // byte holding cell 4.
        FowRow("SFOW 0 rectangles", 0, {YRct(1, 0, 2, 1), YRct(0, 0, 4, 1)},
               "00 00 00 00 02 00 00 00 01 00 00 00 00 00 00 00 02 00 00 00 01 00 00 00 01 "
               "00 00 00 00 00 00 00 00 04 00 00 00 01 00 00 00 01 02",
               "01 02 00 00 00 00 00 00"),
        FowRow("SFOW 0 whole grid without cells", 0x03, {}, "03 00 00 00 05 00 00 00 02 00 00 00", "00*16"),
        {"SFOW 1 fog grid size", WorldTagOf(ECmdChannel::SFOW), 1, Hex("03 00 00 00 02 00 00 00"),
         [](CEvtPointer& po_rxOut) { return BuildSFOW1(po_rxOut, 3, 2); },
         [](const CMsgBlock& p_krBlock) {
             int32_t iWidth = 0;
             int32_t iHeight = 0;
             return ReadSFOW1(p_krBlock, iWidth, iHeight) && iWidth == 3 && iHeight == 2;
         }},
        {"SSeqEd 0 actor transform", WorldTagOf(ECmdChannel::SSeqEd), 0,
         Hex(std::string("01 61 00 ") + kpkGuidA + "00 00 80 3F 00 00 00 40 00 00 40 40 00 00 80 3F 00*12 00 00 80 3F"),
         [](CEvtPointer& po_rxOut) {
             // The actor's name uses the short form, a one-byte length of 1 that leaves out the
             // closing zero; the item path below sends the same name with a four-byte count of 2
             // that includes it. The default rotation is written as three zeros and 1.0.
             return BuildSSeqEd0(po_rxOut, CSeqEdActorMsg{"a", GuidFrom(0), Vec4(1, 2, 3, 1), Quat()});
         },
         [](const CMsgBlock& p_krBlock) {
             CSeqEdActorMsg xRead;
             return ReadSSeqEd0(p_krBlock, xRead) && xRead.m_sActor == "a" && xRead.m_xItem == GuidFrom(0) &&
                    xRead.m_vPos.z == 3.0f && xRead.m_vPos.w == 1.0f && xRead.m_xRot.x == 0.0f &&
                    xRead.m_xRot.w == 1.0f;
         }},
        ItemResultRow("SSeqEd 1 walk result", 1, std::string(kpkGuidA) + kpkTwoSeconds + "01 02"),
        {"SSeqEd 2 item path", WorldTagOf(ECmdChannel::SSeqEd), 2,
         Hex(std::string("02 00 00 00 61 00 ") + kpkGuidA + "01 02 03 00 00 00 FF FF FF FF 07"),
         [](CEvtPointer& po_rxOut) {
             // The path record comes last, behind the two single bytes and the two four-byte
             // values, and shows up as the final 07.
             uint8_t iPath = 7;
             return BuildSSeqEd2(po_rxOut, CSeqEdItemPathMsg{"a", GuidFrom(0), {1, 2}, {3, -1}}, Record(iPath));
         },
         [](const CMsgBlock& p_krBlock) {
             CSeqEdItemPathMsg xRead;
             uint8_t iPath = 0;
             // The -1 checks that the second value keeps its sign on the way through.
             return ReadSSeqEd2(p_krBlock, xRead, Record(iPath)) && xRead.m_sActor == "a" && xRead.m_viFlag[1] == 2 &&
                    xRead.m_viValue[0] == 3 && xRead.m_viValue[1] == -1 && iPath == 7;
         }},
        ItemResultRow("SSeqEd 3 item result", 3, std::string(kpkGuidA) + kpkTwoSeconds + "01 02"),
        {"SUnTT 3 selection changed", WorldTagOf(ECmdChannel::SUnTT), 3,
         Hex("02 00 00 00 05 00 00 00 FF FF FF FF 01 00 01 00 01"),
         [](CEvtPointer& po_rxOut) {
             CTutorialSelectionMsg xSelection;
             // Sent as a count of 2 followed by the ids 5 and -1, four bytes each.
             xSelection.m_viIds.AddEntry(5);
             xSelection.m_viIds.AddEntry(-1);
             // Only the first, third and fifth of the five flag bytes are set, so the pattern 01
             // 00 01 00 01 shows a flag that has moved to its neighbour's place.
             xSelection.m_bDragBox = xSelection.m_bCtrl = xSelection.m_bAlt = true;
             return BuildSUnTT3(po_rxOut, xSelection);
         },
         [](const CMsgBlock& p_krBlock) {
             CTutorialSelectionMsg xRead;
             return ReadSUnTT3(p_krBlock, xRead) && xRead.m_viIds.NumEntries() == 2 && xRead.m_viIds[1] == -1 &&
                    xRead.m_bDragBox && !xRead.m_bPyramid && xRead.m_bCtrl && !xRead.m_bShift && xRead.m_bAlt;
         }},
        {"SUnTT 8 add feedback frame, general short-text form", WorldTagOf(ECmdChannel::SUnTT), 8, Hex("01 66 00"),
         [](CEvtPointer& po_rxOut) { return BuildCmdShortText(po_rxOut, WorldTagOf(ECmdChannel::SUnTT), 8, "f"); },
         [](const CMsgBlock& p_krBlock) {
             YStr sName;
             return ReadCmdShortText(p_krBlock, sName) && sName == "f";
         }},
        RegionBitsRow("SUnTT 10 set region flags", 10, "02 00 00 00 72 00 06 00 00 00"),
        RegionBitsRow("SUnTT 11 clear region flags", 11, "02 00 00 00 72 00 06 00 00 00"),
        {"SSound 0 sound-event table", WorldTagOf(ECmdChannel::SSound), 0,
         Hex("01 00 00 00 07 00 00 00 01 00 00 00 00 01 02 00 00 00 00"),
         [](CEvtPointer& po_rxOut) {
             // The builder writes the count of 1 itself and calls this lambda for the event; the
             // index is not needed.
             return BuildSSound0(po_rxOut, 1, [](YArc& p_rxArc, uint32_t) {
                 int32_t iId = 7;
                 DoSoundEventStub(p_rxArc, iId);
             });
         },
         [](const CMsgBlock& p_krBlock) {
             uint32_t iCount = 0;
             int32_t iId = 0;
             return ReadSSound0(p_krBlock, iCount, [&](YArc& p_rxArc, uint32_t) { DoSoundEventStub(p_rxArc, iId); }) &&
                    iCount == 1 && iId == 7;
         }},
        {"SAtmo 0 stop atmosphere", WorldTagOf(ECmdChannel::SAtmo), 0, Hex(""),
         [](CEvtPointer& po_rxOut) { return BuildSAtmo0(po_rxOut); }, nullptr},
        {"SAtmo 1 atmosphere template", WorldTagOf(ECmdChannel::SAtmo), 1, Hex("04 77 69 6E 64 00"),
         [](CEvtPointer& po_rxOut) { return BuildSAtmo1(po_rxOut, "wind"); },
         [](const CMsgBlock& p_krBlock) {
             YStr sTemplate;
             return ReadSAtmo1(p_krBlock, sTemplate) && sTemplate == "wind";
         }},
    };
}

}  // namespace

TEST(CmdWorld, EveryCommandWritesItsGoldenBytesAndReadsThemBack)
{
    // Covers building and reading alike: a well-formed command must not log anything in either
    // direction.
    CCmdLogCapture xLog;
    const std::vector<CRow> kvxRows = WorldRows();
    ExpectBuildsTheTable(kvxRows);
    ExpectReadsTheTable(kvxRows);
    EXPECT_TRUE(CCmdLogCapture::Lines().empty());
}

TEST(CmdWorld, EveryReaderDropsAPayloadCutShortAndIgnoresSpareBytes)
{
    const std::vector<CRow> kvxRows = WorldRows();
    // Both helpers work from the golden bytes: a shortened payload has to be refused, while extra
    // bytes after a whole one must not disturb the reader.
    ExpectCutPayloadsAreDropped(kvxRows);
    ExpectSpareBytesAreIgnored(kvxRows);
}

namespace {

// For the table of bad payloads, where true means that the payload was taken and the test fails.
bool ReadTree(const CMsgBlock& p_krBlock)
{
    CRegionTreeMsgNode xRoot;
    return ReadSRegions3(p_krBlock, xRoot);
}

// True when a 4 x 1 map took the record or changed.
bool ReadFowIntoSmallGrid(const CMsgBlock& p_krBlock)
{
    CFowFixture xTo(1, 4, 1);
    // A mark in the first byte, so that even an update that writes zeros would be noticed.
    xTo.Layer(0)[0] = 0x1B;
    const bool bRead = xTo.Read(p_krBlock);
    // Refusing is not enough: the layer's bytes and the width must also be as before. A reader
    // that resized or wrote first and checked afterwards would fail here.
    return bRead || xTo.Layer(0) != Hex("1B 00*7") || xTo.m_xMap.GetWidth() != 4;
}

// A chain of p_iLevels nodes below the root.
CRegionTreeMsgNode Chain(int32_t p_iLevels)
{
    CRegionTreeMsgNode xRoot;
    // Points into the vector of the node above. It stays valid because each vector gets exactly
    // one element and never has to move it.
    CRegionTreeMsgNode* pxNode = &xRoot;
    for (int32_t i = 0; i < p_iLevels; ++i) {
        pxNode->m_vxChildren.emplace_back();
        pxNode = &pxNode->m_vxChildren.back();
    }
    return xRoot;
}

}  // namespace

TEST(CmdWorld, CountsDimensionsAndNamesTheBlockCannotBackAreDropped)
{
    // Each row claims more than its bytes can back, or sends a size or name that must be refused.
    // Some counts would also wrap in 32-bit arithmetic: 2^28 regions of 16 bytes and 2^30 ids of 4
    // bytes both come to 2^32, which is 0. The fog rectangle has a right edge of 5 on a grid 4
    // wide, while the golden row with 4 is accepted.
    ExpectBadPayloadsAreDropped({
        {"tree node claiming 2^32-1 children", WorldTagOf(ECmdChannel::SRegions), 3,
         Hex(std::string("01 00 00 00 00 ") + kpkGuidA + "00 00 00 00 FF FF FF FF 01 00 00 00 00"), &ReadTree},
        {"tree node listing 2^28 regions", WorldTagOf(ECmdChannel::SRegions), 3,
         Hex(std::string("01 00 00 00 00 ") + kpkGuidA + "00 00 00 10 00*16"), &ReadTree},
        {"fog update of 2^31-1 squared cells", WorldTagOf(ECmdChannel::SFOW), 0,
         Hex("01 00 00 00 FF FF FF 7F FF FF FF 7F 00*8"), &ReadFowIntoSmallGrid},
        {"fog update of 2^31-1 rectangles", WorldTagOf(ECmdChannel::SFOW), 0, Hex("00 00 00 00 FF FF FF 7F 00*8"),
         &ReadFowIntoSmallGrid},
        {"fog rectangle past the grid", WorldTagOf(ECmdChannel::SFOW), 0,
         Hex("00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 05 00 00 00 01 00 00 00 00*8"), &ReadFowIntoSmallGrid},
        {"fog update of negative size", WorldTagOf(ECmdChannel::SFOW), 0,
         Hex("01 00 00 00 FF FF FF FF 01 00 00 00 00*8"), &ReadFowIntoSmallGrid},
        {"fog grid beyond the cell limit", WorldTagOf(ECmdChannel::SFOW), 1, Hex("00 00 01 00 00 10 00 00"),
         [](const CMsgBlock& p_krBlock) {
             // The sizes are 65536 and 4096, or 2^28 cells. Both are positive and fit their
             // fields, so only a check of their product can refuse them.
             int32_t iWidth = 0;
             int32_t iHeight = 0;
             return ReadSFOW1(p_krBlock, iWidth, iHeight);
         }},
        {"selection of 2^30 ids", WorldTagOf(ECmdChannel::SUnTT), 3, Hex("00 00 00 40 05 00 00 00 00*5"),
         [](const CMsgBlock& p_krBlock) {
             CTutorialSelectionMsg xSelection;
             // The list must be empty as well, so the count has to be checked before room is made
             // or an id is added.
             return ReadSUnTT3(p_krBlock, xSelection) || xSelection.m_viIds.NumEntries() != 0;
         }},
        {"sound table of more events than bytes", WorldTagOf(ECmdChannel::SSound), 0, Hex("02 00 00 00 00*15"),
         [](const CMsgBlock& p_krBlock) {
             uint32_t iCount = 0;
             // Counts the calls for single events and must stay 0. Two events are claimed but only
             // 15 bytes follow, the size of one event in the golden row, so the count has to be
             // refused before the first event is read.
             int32_t iEntries = 0;
             const bool bRead = ReadSSound0(p_krBlock, iCount, [&](YArc&, uint32_t) { ++iEntries; });
             return bRead || iEntries != 0;
         }},
        {"atmosphere template with a path", WorldTagOf(ECmdChannel::SAtmo), 1, Hex("06 2E 2E 2F 65 74 63 00"),
         [](const CMsgBlock& p_krBlock) {
             YStr sTemplate;
             return ReadSAtmo1(p_krBlock, sTemplate);
         }},
        {"atmosphere template with a drive", WorldTagOf(ECmdChannel::SAtmo), 1, Hex("04 44 3A 5C 78 00"),
         [](const CMsgBlock& p_krBlock) {
             YStr sTemplate;
             return ReadSAtmo1(p_krBlock, sTemplate);
         }},
    });
}

TEST(CmdWorld, RegionTreesDeeperThanTheLimitAreRefused)
{
    CCmdLogCapture xLog;
    // Tests the edge exactly: the limit is accepted and one more is refused. 5000 checks that a
    // far deeper chain is refused too. The levels count nodes below the root, so a chain at the
    // limit has kiMaxDepth + 1 nodes.
    for (int32_t iLevels : {CRegionTreeMsgNode::kiMaxDepth, CRegionTreeMsgNode::kiMaxDepth + 1, 5000}) {
        SCOPED_TRACE(iLevels);
        CEvtPointer xBlock;
        // The builder does not enforce the limit; a tree that is too deep must still be written so
        // that the reader has something to refuse.
        ASSERT_TRUE(BuildSRegions3(xBlock, Chain(iLevels)));
        CRegionTreeMsgNode xRead;
        EXPECT_EQ(ReadSRegions3(*xBlock, xRead), iLevels <= CRegionTreeMsgNode::kiMaxDepth);
    }
}

// Reads into a tree that already has content. The result must equal the sent tree, not a mixture
// of old and new.
TEST(CmdWorld, AReceivedTreeDropsTheChildrenBeyondItsCount)
{
    CRegionTreeMsgNode xLocal = SampleTree();
    // Three children where the payload brings one: the two extra have to go, and the name "old"
    // set on the first must be replaced by the empty one that was sent.
    xLocal.m_vxChildren.resize(3);
    xLocal.m_vxChildren[0].m_sName = "old";
    CEvtPointer xBlock;
    ASSERT_TRUE(BuildSRegions3(xBlock, SampleTree()));
    ASSERT_TRUE(ReadSRegions3(*xBlock, xLocal));
    EXPECT_TRUE(SameNode(xLocal, SampleTree()));
}

namespace {

// Records what the dispatchers hand on.
class CWorldRecorder final : public IRegionCmdHandler,
                             public IFowCmdHandler,
                             public ISeqEdCmdHandler,
                             public ITutorialCmdHandler,
                             public ISoundCmdHandler,
                             public IAtmoCmdHandler
{
public:
    // Unlike a bare list of method names, these notes carry values from the payload, which shows
    // that the fields arrived and not just that a method was called.
    std::vector<std::string> m_vsCalls;

    void OnClearRegions() override { Note("clear"); }
    // Stores the value for OnRegion, which has no argument and can only report what this call
    // read. The dispatcher must therefore serialise first and notify afterwards.
    void SerializeRegion(YArc& p_rxArc) override { DoYArc(p_rxArc, m_iPending); }
    void OnRegion() override { Note("region " + std::to_string(m_iPending)); }
    void OnDeleteRegion(const CGuid&) override { Note("delete"); }
    void OnRegionTree(const CRegionTreeMsgNode& p_krRoot) override
    {
        Note(std::string("tree ") + p_krRoot.m_sName.c_str());
    }
    // The same map serves all fog commands of a test, so the first whole-grid update changes the
    // size that the later ones meet.
    Vesk::CFOWMap* GetFogMap() override { return &m_xFog.m_xMap; }
    void OnFogUpdate(const Vesk::CFOWUpdate& p_krUpdate) override
    {
        // A whole-grid update arrives with one rectangle, hence "fog 1" for the rows that add
        // none, and "fog 2" for the row that adds two.
        Note("fog " + std::to_string(p_krUpdate.Rects().NumRects()));
    }
    void OnFogGridSize(int32_t p_iWidth, int32_t) override { Note("fog grid " + std::to_string(p_iWidth)); }
    void SerializeVisPath(YArc& p_rxArc) override { DoYArc(p_rxArc, m_iSeqRecord); }
    // Keeps the start time, which OnWalkResult then reports in place of its own argument. "walk
    // 2.000000" thus shows that the time was already read when this record was handled.
    void SerializeAnimState(YArc& p_rxArc, double p_fStartTime) override
    {
        DoYArc(p_rxArc, m_iSeqRecord);
        m_fStart = p_fStartTime;
    }
    void OnWalkResult(const CGuid&, double) override { Note("walk " + std::to_string(m_fStart)); }
    void OnItemResult(const CGuid&, double) override { Note("item"); }
    void OnStartTutorialSender() override { Note("tutorial"); }
    void OnAddFeedbackFrame(const YStr& p_ksDefinition) override { Note(std::string("add ") + p_ksDefinition.c_str()); }
    void OnRemoveFeedbackFrame(const YStr&) override { Note("remove"); }
    void OnSetRegionFlags(const YStr&, int32_t p_iBits) override { Note("set " + std::to_string(p_iBits)); }
    void OnClearRegionFlags(const YStr&, int32_t p_iBits) override { Note("unset " + std::to_string(p_iBits)); }
    // Noted separately because it comes before the events are read, so it can appear without the
    // closing "sounds" note.
    void BeginSoundEventTable() override { Note("sounds begin"); }
    void SerializeSoundEvent(YArc& p_rxArc, uint32_t) override { DoSoundEventStub(p_rxArc, m_iPending); }
    void OnSoundEventTable(uint32_t p_iCount) override { Note("sounds " + std::to_string(p_iCount)); }
    void OnStopAtmosphere() override { Note("stop"); }
    void OnAtmosphereTemplate(const YStr& p_ksTemplate) override { Note(std::string("atmo ") + p_ksTemplate.c_str()); }

private:
    void Note(const std::string& p_ksCall) { m_vsCalls.push_back(p_ksCall); }

    CFowFixture m_xFog{1, 4, 1};
    // Filled by both SerializeRegion and SerializeSoundEvent; only the region note reports it.
    int32_t m_iPending = 0;
    // One byte, the size of each record the SSeqEd result rows send; a wider type would read past
    // it.
    uint8_t m_iSeqRecord = 0;
    double m_fStart = 0.0;
};

// Each dispatcher in turn; true when one took the block.
bool DispatchAny(const CMsgBlock& p_krBlock, CWorldRecorder& p_rxRecorder)
{
    // Stops at the first dispatcher that takes the block. The order does not matter as long as
    // each one refuses tags other than its own.
    return DispatchRegionCmd(p_krBlock, p_rxRecorder) || DispatchFowCmd(p_krBlock, p_rxRecorder) ||
           DispatchSeqEdCmd(p_krBlock, p_rxRecorder) || DispatchTutorialCmd(p_krBlock, p_rxRecorder) ||
           DispatchSoundCmd(p_krBlock, p_rxRecorder) || DispatchAtmoCmd(p_krBlock, p_rxRecorder);
}

}  // namespace

// Sends every golden row through the dispatchers and compares the complete list of calls, then
// sends blocks that must not come through as finished commands.
TEST(CmdWorld, DispatchersHandOnWholePayloadsOfTheirNumbersOnly)
{
    CCmdLogCapture xLog;
    CWorldRecorder xRecorder;
    for (const CRow& krRow : WorldRows()) {
        SCOPED_TRACE(krRow.m_pkName);
        CEvtPointer xBlock;
        ASSERT_TRUE(krRow.m_fnBuild(xBlock));
        // The result is ignored because the table also holds numbers without a receiver, such as
        // SRegions 4 and SSeqEd 0. They are checked by leaving no entry in the list.
        DispatchAny(*xBlock, xRecorder);
    }
    // In the order of WorldRows. The sound row gives two entries, and the rows for SRegions 4,
    // SSeqEd 0, SSeqEd 2 and SUnTT 3 give none.
    const std::vector<std::string> kvsExpected = {
        "clear", "region 72", "delete", "tree r",  "fog 1",        "fog 2",    "fog 1", "fog grid 3", "walk 2.000000",
        "item",  "add f",     "set 6",  "unset 6", "sounds begin", "sounds 1", "stop",  "atmo wind"};
    EXPECT_EQ(xRecorder.m_vsCalls, kvsExpected);
    EXPECT_TRUE(xLog.Lines().empty());

    // Outgoing numbers, refused names and broken payloads reach no receiver.
    xRecorder.m_vsCalls.clear();
    CEvtPointer xBlock;
    ASSERT_TRUE(BuildSRegions4(xBlock, SampleTree()));
    EXPECT_FALSE(DispatchAny(*xBlock, xRecorder));
    // The builder accepts the name and the reader refuses it. The dispatcher still returns true:
    // that means the number was its own, not that the receiver was told.
    ASSERT_TRUE(BuildSAtmo1(xBlock, "../wind"));
    EXPECT_TRUE(DispatchAtmoCmd(*xBlock, xRecorder));
    // Claims one event but writes only four bytes, enough for the id and nothing after it, so
    // reading breaks off inside the event.
    ASSERT_TRUE(BuildSSound0(xBlock, 1, [](YArc& p_rxArc, uint32_t) {
        uint32_t iHalf = 0;
        DoYArc(p_rxArc, iHalf);
    }));
    EXPECT_TRUE(DispatchSoundCmd(*xBlock, xRecorder));
    // The table was begun but never completed. A receiver therefore has to treat a sound table as
    // whole only when OnSoundEventTable is called, since BeginSoundEventTable may be all it gets.
    EXPECT_EQ(xRecorder.m_vsCalls, std::vector<std::string>({"sounds begin"}));
}
