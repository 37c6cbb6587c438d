/*
 * Checks the Build and Read functions of the game command records against exact bytes and in round
 * trips. Both kinds of test are driven by rows that hold a command number, a payload, a builder or
 * nullptr, and a function that reads the payload and compares the result. FixedRows spells the
 * payloads out by hand, while RoundTripRows gets them by running each builder once. The same rows
 * are then used for building, reading, cutting, damaging and padding. The remaining tests take
 * single commands to show that a failed read leaves its target alone, that bad counts and slot ids
 * are refused, and that building settles pending changes.
 */
#include "CmdGoldenSupport.h"
#include "zem/zemCmdChannels.h"
#include "zemCmdGameRecords.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace ZEM;
using CmdGolden::Bytes;
using CmdGolden::CHeapBlock;
using CmdGolden::CCmdLogCapture;
using CmdGolden::CRow;
using CmdGolden::GuidFrom;
using CmdGolden::Hex;
using CmdGolden::PayloadOf;

namespace {

// Both tables and PeerBlock use this one channel tag, so the command number alone tells the
// records apart.
CEvtClass Tag()
{
    return GetCmdChannelTag(ECmdChannel::SGameCmd);
}

// Spells a guid whose bytes count up from p_iFirst, to match GuidFrom with the same argument: 0x10
// gives "10 11 12 " and so on. The sum is an int and doesn't wrap at 256, so p_iFirst must be low
// enough for the last byte to fit two hex digits.
std::string GuidHex(uint8_t p_iFirst)
{
    std::string sHex;
    char vcByte[8];
    for (int32_t i = 0; i < CGuid::kiBytes; ++i) {
        std::snprintf(vcByte, sizeof vcByte, "%02X ", static_cast<unsigned>(p_iFirst + i));
        sHex += vcByte;
    }
    return sHex;
}

// Makes a block from raw payload bytes without going through a builder, which is how padded, cut
// or damaged payloads reach a reader.
CHeapBlock PeerBlock(int16_t p_iCmd, const Bytes& p_kviPayload)
{
    return CHeapBlock(Tag(), p_iCmd, p_kviPayload, p_kviPayload.size());
}

// Stands in for the records this library passes through: the game set-up,
// trigger descriptions, projectile batches and quests.
struct CProbeRecord
{
    int32_t m_iValue = 0;
    YStr m_sName;

    // The same function writes and reads, so the order of these two calls is the byte order that
    // kpkProbeHex spells out.
    void DoYArc(YArc& p_rxArc)
    {
        ::DoYArc(p_rxArc, m_iValue);
        ::DoYArc(p_rxArc, m_sName);
    }
    bool operator==(const CProbeRecord& p_krOther) const
    {
        return m_iValue == p_krOther.m_iValue && m_sName == p_krOther.m_sName;
    }
};

// DoYArc isn't const, because it also reads into the record, so the builders archive a copy of
// this one.
const CProbeRecord kxProbe{5, "ab"};
// The value 5 as a 32-bit word with the low byte first, then the string: its length of 3 counts
// the closing zero.
const char* const kpkProbeHex = "05 00 00 00 03 00 00 00 'ab' 00";

// Puts a space after each part, the last one too, so the hex digits of neighbouring parts can't
// run together.
std::string Join(std::initializer_list<std::string> p_kvsParts)
{
    std::string sJoined;
    for (const std::string& krPart : p_kvsParts) {
        sJoined += krPart + " ";
    }
    return sJoined;
}

// One received change of the stamped attribute form: count 1, stamp
// (counter 5, writer 3), "team" = "3".
const std::string ksTeamChangeHex = "01 00 00 00 05 00 03 00 05 00 00 00 'team' 00 02 00 00 00 '3' 00";

// The fog-of-war words as the golden rows spell them: 1, 2 and 3 as raw
// 32-bit values.
CSequenceInfo MakeSequence()
{
    CSequenceInfo xInfo;
    // Fields not set here keep their defaults, and the golden row depends on those as well:
    // version 1, empty camera data, m_bSnapActorsBack false and a radius of -1, which is 00 00 80
    // BF. Changing a default in the record breaks that row.
    xInfo.m_sSeqFile = "seq";
    xInfo.m_bDisableFOW = true;
    xInfo.m_bSnapCameraBack = true;
    xInfo.m_vFOWPos = Vec3(std::bit_cast<float>(1), std::bit_cast<float>(2), std::bit_cast<float>(3));
    xInfo.m_bQuitAfterSequence = true;
    xInfo.m_sQuitReason = "x";
    return xInfo;
}

// Compares bit patterns, not float values: == would take -0.0 for 0.0 and would reject two equal
// NaNs. The positions in these rows are chosen by their bits, so any change of a bit on the way
// must show.
bool SameWords(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return std::memcmp(&p_krvA, &p_krvB, sizeof p_krvA) == 0;
}

// The version is compared too, since the row for version 0 expects the number from the payload to
// end up in the target.
bool SameSequence(const CSequenceInfo& p_krA, const CSequenceInfo& p_krB)
{
    return p_krA.m_iVersion == p_krB.m_iVersion && p_krA.m_sSeqFile == p_krB.m_sSeqFile &&
           p_krA.m_bDisableFOW == p_krB.m_bDisableFOW && p_krA.m_sCameraData == p_krB.m_sCameraData &&
           p_krA.m_bSnapActorsBack == p_krB.m_bSnapActorsBack && p_krA.m_bSnapCameraBack == p_krB.m_bSnapCameraBack &&
           SameWords(p_krA.m_vFOWPos, p_krB.m_vFOWPos) && p_krA.m_fFOWRadius == p_krB.m_fFOWRadius &&
           p_krA.m_bQuitAfterSequence == p_krB.m_bQuitAfterSequence && p_krA.m_sQuitReason == p_krB.m_sQuitReason;
}

CSpiritBase MakeSpirit()
{
    CSpiritBase xSpirit;
    xSpirit.m_iHandle = 9;
    xSpirit.m_sDescription = "rec";
    xSpirit.m_vPos = Vec3(std::bit_cast<float>(1), std::bit_cast<float>(2), std::bit_cast<float>(3));
    xSpirit.m_iOwner = 4;
    xSpirit.m_fRadius = std::bit_cast<float>(5);
    // Each byte differs and the low one goes first, so the row shows this as 10 11 12 13 14 15 16
    // 17. A swapped half or a reversed order would be visible.
    xSpirit.m_iStamp = 0x1716151413121110;
    xSpirit.m_iRessurectionValue = -1;
    return xSpirit;
}

CNewsTickerRecord MakeNews()
{
    CNewsTickerRecord xNews;
    xNews.m_iKind = 0;
    xNews.m_iPlayer = 2;
    xNews.m_sText = "hi";
    // Entry 0 is left at its default, which the golden row spells as 10 27 00 00, that is 10000.
    // The entries set here follow it as 1, 2 and 3.
    xNews.m_viValue[1] = 1;
    xNews.m_viValue[2] = 2;
    xNews.m_viValue[3] = 3;
    return xNews;
}

CStatBlock MakeStats()
{
    CStatBlock xStats;
    CStatEntry& rxEntry = xStats.m_vxEntries[xStats.m_vxEntries.NewEntry()];
    rxEntry.m_sName = "kills";
    rxEntry.m_iValue = 7;
    // Flag 1 stays 0, so the three flags appear in the row as the bytes 01 00 01.
    rxEntry.m_viFlag[0] = 1;
    rxEntry.m_viFlag[2] = 1;
    CStatValue& rxValue = xStats.m_vxValues[xStats.m_vxValues.NewEntry()];
    rxValue.m_iPlayer = 2;
    rxValue.m_iSlot = 3;
    // Shows up as 28 00 00 00, the last word of the statistics row.
    rxValue.m_iValue = 40;
    return xStats;
}

// Rows with hand-written payloads, which pin the byte layout itself. Where the builder is nullptr
// the payload is only read back: this holds for the three received attribute changes, which carry
// a stamp from a writer, and for the sequence start of version 0.
std::vector<CRow> FixedRows()
{
    // Static, because the lambdas use it without capturing it and run after this function has
    // returned. The colour map is a plain local and is therefore captured by value.
    static const uint8_t kviRecord[] = {1, 2, 3};
    CColorMap xColors;
    // Slots 0 and 3 are set and the rest stay empty. After the selector the row holds 5, two words
    // of FF FF FF FF, then 2 and four more such words, which makes eight slots.
    xColors.Set(0, 5);
    xColors.Set(3, 2);
    return {
        {"own player record", Tag(), 4, Hex("03 00 00 00 01 02 03"),
         [](CEvtPointer& o) { return BuildSGameCmd4(o, kviRecord, 3); },
         [](const CMsgBlock& b) {
             uint32_t iLength = 0;
             uint8_t viTarget[3] = {};
             // The first call passes no target and a size of 0 and gets just the length; the
             // second call copies the record. A caller can thus size its buffer in between.
             return ReadSGameCmd4(b, nullptr, 0, iLength) && iLength == 3 &&
                    ReadSGameCmd4(b, viTarget, sizeof viTarget, iLength) && std::memcmp(viTarget, kviRecord, 3) == 0;
         }},
        {"game set-up", Tag(), 12, Hex(Join({"07 00 00 00", kpkProbeHex}).c_str()),
         [](CEvtPointer& o) {
             CProbeRecord xSetup = kxProbe;
             return BuildSGameCmd12(o, 7, [&](YArc& a) { xSetup.DoYArc(a); });
         },
         [](const CMsgBlock& b) {
             int32_t iUnused = 0;
             // Starts at 0, so the -1 expected below must have come from the archive handed to the
             // callback.
             int32_t iVersion = 0;
             CProbeRecord xSetup;
             return ReadSGameCmd12(b, iUnused,
                                   [&](YArc& a) {
                                       iVersion = a.GetVersion();
                                       xSetup.DoYArc(a);
                                   }) &&
                    iUnused == 7 && iVersion == -1 && xSetup == kxProbe;
         }},
        {"player slot changes", Tag(), 13, Hex(("02 00 00 00 01 " + ksTeamChangeHex).c_str()), nullptr,
         [](const CMsgBlock& b) {
             int32_t iSlot = 0;
             uint8_t iSelector = 0;
             CGameAttribs xSlot;
             return ReadSGameCmd13(b, iSlot, iSelector, xSlot, false) && iSlot == 2 && iSelector == 1 &&
                    xSlot.GetValue("team") == "3";
         }},
        {"level info integers", Tag(), 16,
         Hex("01 05 00 00 00 FF FF FF FF FF FF FF FF 02 00 00 00 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"),
         [xColors](CEvtPointer& o) { return BuildSGameCmd16(o, 1, xColors); },
         [xColors](const CMsgBlock& b) {
             uint8_t iSelector = 0;
             CColorMap xRead;
             return ReadSGameCmd16(b, iSelector, xRead) && iSelector == 1 && xRead == xColors;
         }},
        {"level settings changes", Tag(), 17, Hex(("00 " + ksTeamChangeHex).c_str()), nullptr,
         [](const CMsgBlock& b) {
             // Starts at 9, so the 0 expected below must have been read from the payload.
             uint8_t iSelector = 9;
             CGameAttribs xSettings;
             // With true as the last argument the received change is stored as settled, so the
             // target has nothing pending.
             return ReadSGameCmd17(b, iSelector, xSettings, true) && iSelector == 0 &&
                    xSettings.GetValue("team") == "3" && xSettings.IsUnchanged();
         }},
        {"trigger descriptions", Tag(), 22, Hex(kpkProbeHex),
         [](CEvtPointer& o) {
             CProbeRecord xTriggers = kxProbe;
             return BuildSGameCmd22(o, [&](YArc& a) { xTriggers.DoYArc(a); });
         },
         [](const CMsgBlock& b) {
             CProbeRecord xTriggers;
             return ReadSGameCmd22(b, [&](YArc& a) { xTriggers.DoYArc(a); }) && xTriggers == kxProbe;
         }},
        {"no tech-tree filters", Tag(), 23, Hex("00 00 00 00"),
         [](CEvtPointer& o) { return BuildSGameCmd23(o, Vesk::CTechTreeDef()); },
         [](const CMsgBlock& b) {
             Vesk::CTechTreeDef xDef;
             return ReadSGameCmd23(b, xDef) && xDef.GetActive().NumEntries() == 0;
         }},
        {"game attribute changes", Tag(), 24, Hex(ksTeamChangeHex.c_str()), nullptr,
         [](const CMsgBlock& b) {
             CGameAttribs xAttribs;
             // With false the received change stays pending in the target: GetChanged lists it, so
             // it would be part of the next build from this set.
             return ReadSGameCmd24(b, xAttribs, false) && xAttribs.GetValue("team") == "3" &&
                    xAttribs.GetChanged().NumEntries() == 1;
         }},
        {"sequence start", Tag(), 32,
         Hex("01 00 00 00 04 00 00 00 'seq' 00 01 01 00 00 00 00 00 01 01 00 00 00 02 00 00 00 03 00 00 00 "
             "00 00 80 BF 01 02 00 00 00 'x' 00"),
         [](CEvtPointer& o) { return BuildSGameCmd32(o, MakeSequence()); },
         [](const CMsgBlock& b) {
             CSequenceInfo xInfo;
             return ReadSGameCmd32(b, xInfo) && SameSequence(xInfo, MakeSequence());
         }},
        {"sequence start of version 0", Tag(), 32,
         Hex("00 00 00 00 04 00 00 00 'seq' 00 01 01 00 00 00 00 00 01 01 00 00 00 02 00 00 00 03 00 00 00 "
             "00 00 80 BF"),
         nullptr,
         [](const CMsgBlock& b) {
             // The last two fields stay as the target held them.
             CSequenceInfo xInfo;
             xInfo.m_bQuitAfterSequence = true;
             xInfo.m_sQuitReason = "kept";
             CSequenceInfo xExpected = MakeSequence();
             // The payload's 0 replaces the default version 1. This form ends after the radius,
             // and a reader that went on for the two quit fields would run out of bytes.
             xExpected.m_iVersion = 0;
             xExpected.m_sQuitReason = "kept";
             return ReadSGameCmd32(b, xInfo) && SameSequence(xInfo, xExpected);
         }},
        {"change player slot", Tag(), 42, Hex("02 00 00 00 06 00 00 00 'human' 00 01 00 00 00 00"),
         [](CEvtPointer& o) { return BuildSGameCmd42(o, 2, "human", ""); },
         [](const CMsgBlock& b) {
             int32_t iSlot = 0;
             YStr sType;
             // Holds text beforehand, so the check shows that an empty string in the payload
             // overwrites it.
             YStr sText = "old";
             return ReadSGameCmd42(b, iSlot, sType, sText) && iSlot == 2 && sType == "human" && sText == "";
         }},
        {"projectiles", Tag(), 43, Hex(kpkProbeHex),
         [](CEvtPointer& o) {
             CProbeRecord xBatch = kxProbe;
             return BuildSGameCmd43(o, [&](YArc& a) { xBatch.DoYArc(a); });
         },
         [](const CMsgBlock& b) {
             CProbeRecord xBatch;
             return ReadSGameCmd43(b, [&](YArc& a) { xBatch.DoYArc(a); }) && xBatch == kxProbe;
         }},
        {"point-buy result", Tag(), 45,
         Hex("01 00 00 00 06 00 00 00 'sword' 00 02 00 00 00 03 00 00 00 "
             "01 00 00 00 05 00 00 00 'gold' 00 64 00 00 00 04 00 00 00 06 00 00 00 'norse' 00"),
         [](CEvtPointer& o) {
             DynArray<CPointBuyEntry> vxEntries;
             CPointBuyEntry& rxEntry = vxEntries[vxEntries.NewEntry()];
             rxEntry.m_sName = "sword";
             rxEntry.m_viValue[0] = 2;
             rxEntry.m_viValue[1] = 3;
             DynArray<CNamedValue> vxValues;
             CNamedValue& rxValue = vxValues[vxValues.NewEntry()];
             rxValue.m_sName = "gold";
             // 100 is 64 00 00 00 in the row. The owner 4 and the tribe come after both lists.
             rxValue.m_iValue = 100;
             return BuildSGameCmd45(o, vxEntries, vxValues, 4, "norse");
         },
         [](const CMsgBlock& b) {
             DynArray<CPointBuyEntry> vxEntries;
             DynArray<CNamedValue> vxValues;
             int32_t iOwner = 0;
             YStr sTribe;
             return ReadSGameCmd45(b, vxEntries, vxValues, iOwner, sTribe) && vxEntries.NumEntries() == 1 &&
                    vxEntries[0].m_sName == "sword" && vxEntries[0].m_viValue[1] == 3 && vxValues.NumEntries() == 1 &&
                    vxValues[0].m_sName == "gold" && vxValues[0].m_iValue == 100 && iOwner == 4 && sTribe == "norse";
         }},
        // A 32-byte block whose four payload bytes are zero and unread.
        {"tech-tree node", Tag(), 46, Hex("00 00 00 00"),
         [](CEvtPointer& o) {
             Vesk::CTechTree::CNode xNode;
             return BuildSGameCmd46(o, xNode);
         },
         [](const CMsgBlock& b) {
             Vesk::CTechTree::CNode xNode;
             // Success is all that can be checked, as the payload holds nothing of the node to
             // compare.
             return ReadSGameCmd46(b, xNode);
         },
         4},
        {"selection group without vanished objects", Tag(), 50,
         Hex(Join({"01 00 00 00 02 00 00 00 02 00 00 00", GuidHex(0x10), GuidHex(0x30)}).c_str()),
         [](CEvtPointer& o) {
             DynArray<CGuid> vxGuids;
             for (uint8_t iFirst : {0x10, 0x20, 0x30}) {
                 vxGuids[vxGuids.NewEntry()] = GuidFrom(iFirst);
             }
             // The predicate drops the middle one of three guids. The row's third word is 2, so
             // the count must be that of the guids kept and not the size of the list passed in.
             return BuildSGameCmd50(o, 1, 2, vxGuids, [](const CGuid& g) { return !(g == GuidFrom(0x20)); });
         },
         [](const CMsgBlock& b) {
             int32_t iFirst = 0;
             int32_t iSecond = 0;
             DynArray<CGuid> vxGuids;
             return ReadSGameCmd50(b, iFirst, iSecond, vxGuids) && iFirst == 1 && iSecond == 2 &&
                    vxGuids.NumEntries() == 2 && vxGuids[0] == GuidFrom(0x10) && vxGuids[1] == GuidFrom(0x30);
         }},
        {"news-ticker event", Tag(), 51,
         Hex("00 00 00 00 02 00 00 00 03 00 00 00 'hi' 00 10 27 00 00 01 00 00 00 02 00 00 00 03 00 00 00 "
             "01 00 00 00 00"),
         [](CEvtPointer& o) { return BuildSGameCmd51(o, MakeNews()); },
         [](const CMsgBlock& b) {
             CNewsTickerRecord xNews;
             const CNewsTickerRecord kxExpected = MakeNews();
             return ReadSGameCmd51(b, xNews) && xNews.m_iKind == 0 && xNews.m_iPlayer == 2 && xNews.m_sText == "hi" &&
                    std::memcmp(xNews.m_viValue, kxExpected.m_viValue, sizeof xNews.m_viValue) == 0 &&
                    xNews.m_sExtra == "";
         }},
        {"quest changes", Tag(), 53, Hex(Join({GuidHex(0x40), kpkProbeHex}).c_str()),
         [](CEvtPointer& o) {
             CProbeRecord xQuest = kxProbe;
             // The bool tells the callback whether to settle its changes. The probe has none, so
             // it is ignored here.
             return BuildSGameCmd53(o, GuidFrom(0x40), [&](YArc& a, bool) { xQuest.DoYArc(a); });
         },
         [](const CMsgBlock& b) {
             CGuid xGuid;
             CGuid xHead;
             CProbeRecord xQuest;
             // The head reader returns the guid alone and needs no callback, so a receiver can
             // look up the quest first and then read the record into it.
             return ReadSGameCmd53Head(b, xHead) && ReadSGameCmd53(b, xGuid, [&](YArc& a) { xQuest.DoYArc(a); }) &&
                    xHead == GuidFrom(0x40) && xGuid == GuidFrom(0x40) && xQuest == kxProbe;
         }},
        {"statistics", Tag(), 57,
         Hex("01 00 00 00 06 00 00 00 'kills' 00 07 00 00 00 01 00 01 01 00 00 00 00 02 03 00 28 00 00 00"),
         [](CEvtPointer& o) { return BuildSGameCmd57(o, MakeStats()); },
         [](const CMsgBlock& b) {
             CStatBlock xStats;
             return ReadSGameCmd57(b, xStats) && xStats.m_vxEntries.NumEntries() == 1 &&
                    xStats.m_vxEntries[0].m_sName == "kills" && xStats.m_vxEntries[0].m_viFlag[2] == 1 &&
                    xStats.m_vxValues.NumEntries() == 1 && xStats.m_vxValues[0].m_iSlot == 3 &&
                    xStats.m_vxValues[0].m_iValue == 40;
         }},
        {"new spirit", Tag(), 59,
         Hex("09 00 00 00 04 00 00 00 'rec' 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00 "
             "10 11 12 13 14 15 16 17 FF FF FF FF"),
         [](CEvtPointer& o) { return BuildSGameCmd59(o, MakeSpirit()); },
         [](const CMsgBlock& b) {
             CSpiritBase xSpirit;
             const CSpiritBase kxExpected = MakeSpirit();
             return ReadSGameCmd59(b, xSpirit) && xSpirit.m_iHandle == 9 && xSpirit.m_sDescription == "rec" &&
                    SameWords(xSpirit.m_vPos, kxExpected.m_vPos) && xSpirit.m_iOwner == 4 &&
                    std::bit_cast<int32_t>(xSpirit.m_fRadius) == 5 && xSpirit.m_iStamp == kxExpected.m_iStamp &&
                    xSpirit.m_iRessurectionValue == -1;
         }},
        {"text list", Tag(), 64, Hex("02 00 00 00 02 00 00 00 'a' 00 01 00 00 00 00"),
         [](CEvtPointer& o) {
             DynArray<YStr> vsTexts;
             vsTexts[vsTexts.NewEntry()] = "a";
             // Adds a second text and leaves it empty. It still counts, and goes out as a length
             // of 1 followed by the closing zero.
             vsTexts.NewEntry();
             return BuildSGameCmd64(o, vsTexts);
         },
         [](const CMsgBlock& b) {
             DynArray<YStr> vsTexts;
             return ReadSGameCmd64(b, vsTexts) && vsTexts.NumEntries() == 2 && vsTexts[0] == "a" && vsTexts[1] == "";
         }},
        {"player record", Tag(), 76, Hex("05 03 00 00 00 01 02 03"),
         [](CEvtPointer& o) { return BuildSGameCmd76(o, 5, kviRecord, 3); },
         [](const CMsgBlock& b) {
             uint8_t iPlayer = 0;
             uint32_t iLength = 0;
             uint8_t viTarget[3] = {};
             // As with command 4, a call without a target gives the length. The player number is
             // already filled in by that first call.
             return ReadSGameCmd76(b, iPlayer, nullptr, 0, iLength) && iPlayer == 5 && iLength == 3 &&
                    ReadSGameCmd76(b, iPlayer, viTarget, sizeof viTarget, iLength) &&
                    std::memcmp(viTarget, kviRecord, 3) == 0;
         }},
        {"server sort key", Tag(), 77, Hex("05 00 00 00 'name' 00 01 00 00 00"),
         [](CEvtPointer& o) { return BuildSGameCmd77(o, "name", 1); },
         [](const CMsgBlock& b) {
             YStr sKey;
             int32_t iType = 0;
             return ReadSGameCmd77(b, sKey, iType) && sKey == "name" && iType == 1;
         }},
        {"save guest states", Tag(), 79, Hex(Join({GuidHex(0x50), "05 00 00 00 'node' 00 02 00 00 00 'v' 00"}).c_str()),
         [](CEvtPointer& o) { return BuildSGameCmd79(o, GuidFrom(0x50), "node", "v"); },
         [](const CMsgBlock& b) {
             CGuid xGuid;
             YStr sNode;
             YStr sValue;
             return ReadSGameCmd79(b, xGuid, sNode, sValue) && xGuid == GuidFrom(0x50) && sNode == "node" &&
                    sValue == "v";
         }},
    };
}

// New pictures hold undefined pixels; two builds must send the same bytes.
bool MakePicture(YImage& po_rxPicture)
{
    if (!po_rxPicture.Create(2, 1, 32)) {
        return false;
    }
    // Two by one pixels at 32 bits take 8 bytes. If the size in Create grows, this count must grow
    // with it, or pixels stay undefined and builds differ.
    std::memset(po_rxPicture.GetPixels(), 0x5A, 8);
    return true;
}

// Gives a value to every part that IsFilled looks at, so the literals in the two functions must
// change together. The picture is set here too, but IsFilled doesn't check it; the row for command
// 75 looks at its width itself. A failed ASSERT_TRUE ends this helper only, and the caller carries
// on.
void FillLevel(CLevelInfo& p_rxLevel)
{
    p_rxLevel.GetAttribs().SetValue("GameGUID", "{1234}");
    p_rxLevel.GetPlayerSlot(1)->SetName("Ada");
    p_rxLevel.GetColorMap().Set(2, 7);
    p_rxLevel.GetGenericData().SetValueS("Level/Name", "Fjord");
    ASSERT_TRUE(MakePicture(p_rxLevel.GetPicture()));
}

bool IsFilled(const CLevelInfo& p_krLevel)
{
    return p_krLevel.GetAttribs().GetValue("GameGUID") == "{1234}" && p_krLevel.GetPlayerSlot(1)->GetName() == "Ada" &&
           p_krLevel.GetColorMap().Get(2) == 7 && p_krLevel.GetGenericData().GetValueS("Level/Name", "") == "Fjord";
}

CWallPieceTable MakeWallTable()
{
    CWallPieceTable xTable;
    // Style 1, kind 2 and name 3 are all different, so indices swapped between writer and reader
    // would put the name in another place.
    xTable.m_vxStyle[1].m_vxKind[2].m_vsName[3] = "gate";
    xTable.m_vxStyle[1].m_vxKind[2].m_viFlag[3] = 1;
    xTable.m_vxStyle[3].m_viValue[0] = 42;
    return xTable;
}

// Runs a builder once and returns its payload. It uses EXPECT_TRUE because an ASSERT can't leave a
// function that returns a value; a builder that fails without making a block gives an empty
// payload.
Bytes Built(const std::function<bool(CEvtPointer&)>& p_fnBuild)
{
    CEvtPointer xBlock;
    EXPECT_TRUE(p_fnBuild(xBlock));
    return xBlock ? PayloadOf(*xBlock) : Bytes();
}

// Rows whose bytes the records' own forms decide: built, then read back.
std::vector<CRow> RoundTripRows()
{
    std::vector<CRow> vxRows;
    // The builder runs here to get the expected payload and is kept in the row to be run again. It
    // must therefore give the same bytes each time, which is why the lambdas below make their
    // records afresh instead of capturing them.
    const auto Add = [&](const char* p_pkName, int16_t p_iCmd, std::function<bool(CEvtPointer&)> p_fnBuild,
                         std::function<bool(const CMsgBlock&)> p_fnReadsBack) {
        vxRows.push_back({p_pkName, Tag(), p_iCmd, Built(p_fnBuild), p_fnBuild, p_fnReadsBack});
    };
    Add(
        "slot changes", 13,
        [](CEvtPointer& o) {
            // Has to be a new set on every run: building settles the pending changes, so a set
            // that was kept would write a count of 0 the second time.
            CGameAttribs xSlot;
            xSlot.SetValue("name", "Ada");
            return BuildSGameCmd13(o, 3, 1, xSlot);
        },
        [](const CMsgBlock& b) {
            CLevelInfo xLevel;
            int32_t iSlot = -1;
            // This overload takes the whole level info and picks the slot by the id in the
            // payload, here 3, where the fixed row for the same command reads into a set chosen by
            // the caller.
            return ReadSGameCmd13(b, xLevel, true, iSlot) && iSlot == 3 && xLevel.GetPlayerSlot(3)->GetName() == "Ada";
        });
    Add(
        "settings changes", 17,
        [](CEvtPointer& o) {
            CGameAttribs xSettings;
            xSettings.SetValue("GameGUID", "{1}");
            return BuildSGameCmd17(o, 1, xSettings);
        },
        [](const CMsgBlock& b) {
            uint8_t iSelector = 0;
            CGameAttribs xSettings;
            return ReadSGameCmd17(b, iSelector, xSettings, true) && iSelector == 1 &&
                   xSettings.GetValue("GameGUID") == "{1}";
        });
    Add(
        "wall-piece table", 27, [](CEvtPointer& o) { return BuildSGameCmd27(o, MakeWallTable()); },
        [](const CMsgBlock& b) {
            CWallPieceTable xTable;
            return ReadSGameCmd27(b, xTable) && xTable.m_vxStyle[1].m_vxKind[2].m_vsName[3] == "gate" &&
                   xTable.m_vxStyle[1].m_vxKind[2].m_viFlag[3] == 1 && xTable.m_vxStyle[3].m_viValue[0] == 42;
        });
    Add(
        "level info", 41,
        [](CEvtPointer& o) {
            CLevelInfo xLevel;
            FillLevel(xLevel);
            return BuildSGameCmd41(o, xLevel, false);
        },
        [](const CMsgBlock& b) {
            CLevelInfo xLevel;
            return ReadSGameCmd41(b, xLevel, false) && IsFilled(xLevel);
        });
    Add(
        "level preview image", 44,
        [](CEvtPointer& o) {
            YImage xPicture;
            return MakePicture(xPicture) && BuildSGameCmd44(o, 1, xPicture);
        },
        [](const CMsgBlock& b) {
            uint8_t iSelector = 0;
            YImage xPicture;
            // Index 7 is the last of the 8 pixel bytes, so the picture must have arrived to its
            // end.
            return ReadSGameCmd44(b, iSelector, xPicture) && iSelector == 1 && xPicture.GetWidth() == 2 &&
                   xPicture.GetPixels()[7] == 0x5A;
        });
    Add(
        "property database", 47,
        [](CEvtPointer& o) {
            CPropDB xDB;
            xDB.SetValueI("Game/Speed", 3);
            return BuildSGameCmd47(o, xDB);
        },
        [](const CMsgBlock& b) {
            CPropDB xDB;
            // The read has to replace the database and not merge into it: this entry must be gone
            // afterwards, so that GetValueI returns the fallback 0.
            xDB.SetValueI("Stale", 1);
            return ReadSGameCmd47(b, xDB) && xDB.GetValueI("Game/Speed", 0) == 3 && xDB.GetValueI("Stale", 0) == 0;
        });
    Add(
        "start game with level", 75,
        [](CEvtPointer& o) {
            CLevelInfo xLevel;
            FillLevel(xLevel);
            return BuildSGameCmd75(o, "fjord.lvl", xLevel);
        },
        [](const CMsgBlock& b) {
            YStr sFile;
            CLevelInfo xLevel;
            return ReadSGameCmd75(b, sFile, xLevel) && sFile == "fjord.lvl" && IsFilled(xLevel) &&
                   xLevel.GetPicture().GetWidth() == 2;
        });
    return vxRows;
}

}  // namespace

TEST(CmdGameRecords, FixedPayloadsWriteTheirGoldenBytesAndReadThemBack)
{
    const std::vector<CRow> kvxRows = FixedRows();
    CmdGolden::ExpectBuildsTheTable(kvxRows);
    CmdGolden::ExpectReadsTheTable(kvxRows);
}

TEST(CmdGameRecords, SerialisedRecordsReadBackWhatWasBuilt)
{
    const std::vector<CRow> kvxRows = RoundTripRows();
    // The expected bytes came from the same builders, so this shows that two builds agree, not
    // that the layout is right. A layout changed on both the writing and the reading side would
    // pass here; only the fixed rows would catch it.
    CmdGolden::ExpectBuildsTheTable(kvxRows);
    CmdGolden::ExpectReadsTheTable(kvxRows);
}

TEST(CmdGameRecords, EveryReaderDropsACutPayloadAndSurvivesDamagedBytes)
{
    CmdGolden::ExpectShortAndDamagedPayloadsAreDropped(FixedRows());
    CmdGolden::ExpectShortAndDamagedPayloadsAreDropped(RoundTripRows());
}

TEST(CmdGameRecords, SpareBytesAfterTheLastFieldAreIgnored)
{
    for (std::vector<CRow> vxRows : {FixedRows(), RoundTripRows()}) {
        for (CRow& rxRow : vxRows) {
            SCOPED_TRACE(rxRow.m_pkName);
            // Sixteen more bytes follow the last field. Readers must stop where the record ends
            // and not treat leftover bytes as an error. The outer loop copies the tables, so
            // changing the payload is fine.
            rxRow.m_viPayload.insert(rxRow.m_viPayload.end(), 16, 0xEE);
            EXPECT_TRUE(rxRow.m_fnReadsBack(PeerBlock(rxRow.m_iCmd, rxRow.m_viPayload).Get()));
        }
    }
}

TEST(CmdGameRecords, AFailedReadLeavesItsTargetAsItWas)
{
    CLevelInfo xSource;
    FillLevel(xSource);
    CEvtPointer xLevelBlock;
    ASSERT_TRUE(BuildSGameCmd41(xLevelBlock, xSource, false));
    const Bytes kviLevel = PayloadOf(*xLevelBlock);
    CLevelInfo xTarget;
    // A name other than the "Ada" in the payload, so a slot written before the read failed would
    // show.
    xTarget.GetPlayerSlot(1)->SetName("Bo");
    // Cut inside the generic data, after the slots have gone by.
    const Bytes kviCut(kviLevel.begin(), kviLevel.end() - 3);
    {
        CCmdLogCapture xLog;
        EXPECT_FALSE(ReadSGameCmd41(PeerBlock(41, kviCut).Get(), xTarget, false));
        EXPECT_FALSE(CCmdLogCapture::Lines().empty());
    }
    EXPECT_EQ(xTarget.GetPlayerSlot(1)->GetName(), "Bo");
    EXPECT_EQ(xTarget.GetColorMap().Get(2), CColorMap::kiNone);

    // A second change whose value is cut off: the first one must not land.
    const Bytes kviTwo =
        Hex("00 02 00 00 00 05 00 03 00 05 00 00 00 'team' 00 02 00 00 00 '3' 00 05 00 03 00 03 00 00 00 'hp' 00 05");
    CGameAttribs xSettings;
    xSettings.SetValue("team", "1");
    // The payload's selector is 0, so a 9 left at the end shows that even the fields read first
    // are not handed out when a later one fails.
    uint8_t iSelector = 9;
    {
        CCmdLogCapture xLog;
        // The payload announces two changes. The first is whole, team = "3"; the second stops one
        // byte into the length of its value. A reader that applied changes as it went would have
        // turned team into "3" by then.
        EXPECT_FALSE(ReadSGameCmd17(PeerBlock(17, kviTwo).Get(), iSelector, xSettings, false));
    }
    EXPECT_EQ(xSettings.GetValue("team"), "1");
    EXPECT_EQ(xSettings.NumEntries(), 1);
    EXPECT_EQ(iSelector, 9);

    CPropDB xDB;
    // A good read empties the database of old entries, as the round-trip row shows, so the
    // emptying must not take effect when the read fails.
    xDB.SetValueI("Kept", 1);
    {
        CCmdLogCapture xLog;
        EXPECT_FALSE(ReadSGameCmd47(PeerBlock(47, Hex("01 00 00")).Get(), xDB));
    }
    EXPECT_EQ(xDB.GetValueI("Kept", 0), 1);

    uint8_t viTarget[4] = {9, 9, 9, 9};
    uint32_t iLength = 77;
    {
        CCmdLogCapture xLog;
        // The record is 4 bytes long and the target has room for 3. The read is refused as a
        // whole: no part is copied and iLength keeps its 77, so a caller can't learn the needed
        // size from this failure and has to ask without a target.
        EXPECT_FALSE(ReadSGameCmd4(PeerBlock(4, Hex("04 00 00 00 01 02 03 04")).Get(), viTarget, 3, iLength));
    }
    EXPECT_EQ(iLength, 77u);
    EXPECT_EQ(viTarget[0], 9);
}

TEST(CmdGameRecords, DamagedCountsAreRefusedBeforeAnythingIsSized)
{
    struct CCase
    {
        const char* m_pkName;
        int16_t m_iCmd;
        const char* m_pkHex;
        std::function<bool(const CMsgBlock&)> m_fnRead;
    };
    const std::vector<CCase> kvxCases = {
        {"filter count beyond the payload", 23, "FF FF FF 7F 05 00 00 00 'abcd' 00",
         [](const CMsgBlock& b) {
             // FF FF FF 7F is 2147483647, the largest signed 32-bit number. It passes a check for
             // negative counts, so it has to be compared with the bytes that are left.
             Vesk::CTechTreeDef xDef;
             return ReadSGameCmd23(b, xDef);
         }},
        {"negative filter count", 23, "FF FF FF FF",
         [](const CMsgBlock& b) {
             // Read as a signed number this is -1, which a plain check against an upper limit
             // would let through.
             Vesk::CTechTreeDef xDef;
             return ReadSGameCmd23(b, xDef);
         }},
        {"text count beyond the payload", 64, "FF FF FF FF 01 00 00 00 00",
         [](const CMsgBlock& b) {
             DynArray<YStr> vsTexts;
             return ReadSGameCmd64(b, vsTexts);
         }},
        {"guid count beyond the payload", 50, "00 00 00 00 00 00 00 00 00 00 00 40",
         [](const CMsgBlock& b) {
             // The count is 0x40000000. At 16 bytes a guid that is 2^34 bytes, which comes to 0 if
             // worked out in 32 bits, so a size check done by such a multiplication would pass.
             int32_t iFirst = 0;
             int32_t iSecond = 0;
             DynArray<CGuid> vxGuids;
             return ReadSGameCmd50(b, iFirst, iSecond, vxGuids);
         }},
        {"player record longer than the payload", 76, "00 FF FF FF FF 01",
         [](const CMsgBlock& b) {
             uint8_t iPlayer = 0;
             uint32_t iLength = 0;
             // The length says 4294967295 and one byte follows. It must be refused even though no
             // target is given and nothing would be copied.
             return ReadSGameCmd76(b, iPlayer, nullptr, 0, iLength);
         }},
    };
    for (const CCase& krCase : kvxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        CCmdLogCapture xLog;
        EXPECT_FALSE(krCase.m_fnRead(PeerBlock(krCase.m_iCmd, Hex(krCase.m_pkHex)).Get()));
        EXPECT_FALSE(CCmdLogCapture::Lines().empty());
    }
}

TEST(CmdGameRecords, ChangesAreSettledByTheWritingPassOnly)
{
    CGameAttribs xSettings;
    xSettings.SetValue("GameGUID", "{1}");
    CEvtPointer xFirst;
    ASSERT_TRUE(BuildSGameCmd17(xFirst, 1, xSettings));
    // The builder changes its source: once the block is made, the change counts as sent. Code that
    // needs the same changes in two blocks can't simply build twice.
    EXPECT_TRUE(xSettings.IsUnchanged());
    uint8_t iSelector = 0;
    CGameAttribs xRead;
    ASSERT_TRUE(ReadSGameCmd17(*xFirst, iSelector, xRead, true));
    EXPECT_EQ(xRead.GetValue("GameGUID"), "{1}");

    // Nothing pending: the count alone.
    CEvtPointer xSecond;
    ASSERT_TRUE(BuildSGameCmd17(xSecond, 1, xSettings));
    // A selector of 1 and a count of 0. An empty set of changes still makes a valid block and
    // isn't a failure.
    EXPECT_EQ(PayloadOf(*xSecond), Hex("01 00 00 00 00"));

    std::vector<bool> vbPasses;
    CEvtPointer xQuest;
    ASSERT_TRUE(BuildSGameCmd53(xQuest, GuidFrom(1), [&](YArc& a, bool p_bSettle) {
        vbPasses.push_back(p_bSettle);
        int32_t iValue = 1;
        ::DoYArc(a, iValue);
    }));
    // The callback runs twice for one block, first with false and then with true. It may settle
    // its changes only when handed true; settling in the first run would leave the second with
    // nothing to write.
    EXPECT_EQ(vbPasses, (std::vector<bool>{false, true}));
}

TEST(CmdGameRecords, ASlotIdTheLevelInfoLacksIsReadIntoNothing)
{
    // One negative id and two that lie past the last slot.
    for (int32_t iSlot : {-1, 8, 1000}) {
        SCOPED_TRACE(iSlot);
        CGameAttribs xSlot;
        xSlot.SetValue("name", "Ada");
        CEvtPointer xBlock;
        // The builder sends whatever id it is given, so it is up to the reader to check it against
        // the slots of its level info.
        ASSERT_TRUE(BuildSGameCmd13(xBlock, iSlot, 0, xSlot));
        CLevelInfo xLevel;
        int32_t iRead = 42;
        CCmdLogCapture xLog;
        EXPECT_FALSE(ReadSGameCmd13(*xBlock, xLevel, false, iRead));
        EXPECT_FALSE(CCmdLogCapture::Lines().empty());
        // The id itself could be read, yet it isn't handed out, because the read as a whole
        // failed.
        EXPECT_EQ(iRead, 42);
        // A clamped or wrapped id would have put the name into some valid slot, so each of them is
        // looked at.
        for (int32_t i = 0; i < CLevelInfo::kiNumSlots; ++i) {
            EXPECT_NE(xLevel.GetPlayerSlot(i)->GetName(), "Ada");
        }
    }
}

TEST(CmdGameRecords, TheSelectorIsFoundBeforeTheTargetIsChosen)
{
    for (int16_t iCmd : {16, 17, 44}) {
        SCOPED_TRACE(iCmd);
        uint8_t iSelector = 0;
        // The payload is the selector byte and nothing else, which the full readers of these
        // commands would refuse. The caller can thus learn the selector, pick the target by it and
        // then run the full read on the same block.
        EXPECT_TRUE(ReadSGameCmdSelector(PeerBlock(iCmd, Hex("01")).Get(), iSelector));
        EXPECT_EQ(iSelector, 1);
    }
    int32_t iSlot = 0;
    uint8_t iSelector = 0;
    // Slot 6 as a 32-bit word, then selector 1. The FF behind them is no valid change list, and
    // the head reader must succeed without looking at it.
    EXPECT_TRUE(ReadSGameCmd13Head(PeerBlock(13, Hex("06 00 00 00 01 FF")).Get(), iSlot, iSelector));
    EXPECT_EQ(iSlot, 6);
    EXPECT_EQ(iSelector, 1);
}
