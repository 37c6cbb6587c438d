/*
 * Pins the wire format of the game command channel with a table of hand-written payloads and
 * checks that reading and building agree with it. GameGoldenRows makes one row per message, mostly
 * through TextRow, Int32Row and TimeRow, and the Expect helpers run each row's build and read
 * functions over full, shortened and lengthened payloads. Separate tests cover what a row can't
 * express: damaged flags and lengths, a length query without a target, default values and the
 * refusal of file names that aren't plain. A change to a field's order, width or default shows up
 * here as a byte mismatch.
 */
#include "CmdGoldenSupport.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdGame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ZEM;
using namespace CmdGolden;

namespace {

CEvtClass GameTag()
{
    return GetCmdChannelTag(ECmdChannel::SGameCmd);
}

// Time states of command 9 as the time manager sends them.
CTimeStateMsg TimeOnly()
{
    // The full flag stays at its default, false, so just that flag byte and the 8-byte time
    // travel. 2.0 as a little-endian double is seven zero bytes and 40, which with the flag makes
    // the 9 payload bytes of the row.
    CTimeStateMsg xState;
    xState.m_fTime = 2.0;
    return xState;
}

CTimeStateMsg FullTime()
{
    // Rate, time and start time get three different values, so swapping two of them in a builder
    // or reader changes the result. The virtual and offset fields keep their defaults, which the
    // golden bytes spell out as well.
    CTimeStateMsg xState;
    xState.m_bFull = true;
    xState.m_fRate = -1.0;
    xState.m_fTime = 2.0;
    xState.m_fGameStartTime = 1.0;
    return xState;
}

bool SameTime(const CTimeStateMsg& p_krA, const CTimeStateMsg& p_krB)
{
    // The fields after the time count only when the full flag is set, since the short form doesn't
    // carry them. Exact comparison of floating-point values works because they travel as raw bits
    // and are never recalculated.
    return p_krA.m_bFull == p_krB.m_bFull && p_krA.m_fTime == p_krB.m_fTime &&
           (!p_krA.m_bFull ||
            (p_krA.m_fRate == p_krB.m_fRate && p_krA.m_fGameStartTime == p_krB.m_fGameStartTime &&
             p_krA.m_fVirtualZeroTime == p_krB.m_fVirtualZeroTime && p_krA.m_fVirtualFactor == p_krB.m_fVirtualFactor &&
             p_krA.m_fVirtualDayLength == p_krB.m_fVirtualDayLength && p_krA.m_fDayOffset == p_krB.m_fDayOffset &&
             p_krA.m_fNightOffset == p_krB.m_fNightOffset));
}

CRow TextRow(const char* p_pkName, int16_t p_iCmd, const char* p_pkText, std::string p_sHex,
             bool (*p_pfBuild)(CEvtPointer&, const YStr&), bool (*p_pfRead)(const CMsgBlock&, YStr&))
{
    // m_iSpare is left out and stays 0, so the cut test tries every length below the full payload.
    // The closures copy the pointer p_pkText, not its characters, so the text must outlive the
    // row; string literals do.
    return {p_pkName,
            GameTag(),
            p_iCmd,
            Hex(p_sHex),
            [=](CEvtPointer& po_rxOut) { return p_pfBuild(po_rxOut, p_pkText); },
            [=](const CMsgBlock& p_krBlock) {
                YStr sRead;
                return p_pfRead(p_krBlock, sRead) && sRead == p_pkText;
            }};
}

CRow Int32Row(const char* p_pkName, int16_t p_iCmd, int32_t p_iValue, std::string p_sHex,
              bool (*p_pfBuild)(CEvtPointer&, int32_t), bool (*p_pfRead)(const CMsgBlock&, int32_t&))
{
    return {p_pkName,
            GameTag(),
            p_iCmd,
            Hex(p_sHex),
            [=](CEvtPointer& po_rxOut) { return p_pfBuild(po_rxOut, p_iValue); },
            [=](const CMsgBlock& p_krBlock) {
                // Starting at 0 makes the check meaningful just for values other than 0: a reader
                // that returned true without storing anything would pass a row whose value is 0.
                int32_t iRead = 0;
                return p_pfRead(p_krBlock, iRead) && iRead == p_iValue;
            }};
}

CRow TimeRow(const char* p_pkName, const CTimeStateMsg& p_krState, std::string p_sHex)
{
    return {p_pkName,
            GameTag(),
            9,
            Hex(p_sHex),
            [=](CEvtPointer& po_rxOut) { return BuildSGameCmd9(po_rxOut, p_krState); },
            [=](const CMsgBlock& p_krBlock) {
                CTimeStateMsg xRead;
                // Clears the default of 144.0 first. The full row expects 144.0 back, so without
                // this line a reader that skipped the field would go unnoticed.
                xRead.m_fVirtualFactor = 0.0;
                return ReadSGameCmd9(p_krBlock, xRead) && SameTime(xRead, p_krState);
            }};
}

// The trailing blank lets these strings be joined with others; Hex skips blanks. The two guids
// match GuidFrom(0) and GuidFrom(0xF0), whose last byte is 0xF0 + 15 = 0xFF, so neither wraps
// round.
const char* const kpkGuidA = "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ";
const char* const kpkGuidB = "F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF ";
const char* const kpkVec123 = "00 00 80 3F 00 00 00 40 00 00 40 40 ";

std::vector<CRow> GameGoldenRows()
{
    // Lambdas that use these two vectors capture them by copy. The rows are returned and run after
    // this function has ended, when a reference to a local would dangle.
    const Vec3 kvPos(1.0f, 2.0f, 3.0f);
    const Vec3 kvDown(0.0f, 0.0f, -1.0f);
    std::vector<CRow> vxRows = {
        TextRow("0 load level preview", 0, "ab", "02 61 62 00", &BuildSGameCmd0, &ReadSGameCmd0),
        Int32Row("5 process begins", 5, 7, "07 00 00 00", &BuildSGameCmd5, &ReadSGameCmd5),
        Int32Row("6 process ends", 6, -1, "FF FF FF FF", &BuildSGameCmd6, &ReadSGameCmd6),
        {"7 process progress", GameTag(), 7, Hex("00 00 00 3F 02 67 6F 00"),
         [](CEvtPointer& po_rxOut) { return BuildSGameCmd7(po_rxOut, 0.5f, "go"); },
         [](const CMsgBlock& p_krBlock) {
             // Outputs start with values that differ from the expected ones, here 0 against 0.5
             // and empty against "go", so returning true without storing them fails the row. Other
             // readers in the table follow the same pattern.
             float fProgress = 0.0f;
             YStr sText;
             return ReadSGameCmd7(p_krBlock, fProgress, sText) && fProgress == 0.5f && sText == "go";
         }},
        TimeRow("9 time only", TimeOnly(), "00 00 00 00 00 00 00 00 40"),
        TimeRow("9 full time state", FullTime(),
                "01 00 00 00 00 00 00 F0 BF 00 00 00 00 00 00 00 40 00 00 00 00 00 00 F0 3F 00*8 "
                "00 00 00 00 00 00 62 40 00 00 00 00 00 18 F5 40 00 00 80 3E 00 00 40 3F"),
        {"9 opaque byte block", GameTag(), 9, Hex("02 00 00 00 AA BB"),
         [](CEvtPointer& po_rxOut) {
             // This form shares command number 9 with the time state, and the payload has no field
             // that tells the two apart: it is a 32-bit length followed by that many bytes. The
             // caller has to know which reader to use.
             const uint8_t kviBytes[] = {0xAA, 0xBB};
             return BuildSGameCmd9_2(po_rxOut, kviBytes, 2);
         },
         [](const CMsgBlock& p_krBlock) {
             uint8_t viTarget[2] = {};
             uint32_t iLength = 0;
             return ReadSGameCmd9_2(p_krBlock, viTarget, 2, iLength) && iLength == 2 && viTarget[1] == 0xBB;
         }},
        {"14 acquire player slot", GameTag(), 14, Hex("02 61 69 00 01 78 00 FF FF FF FF"),
         [](CEvtPointer& po_rxOut) { return BuildSGameCmd14(po_rxOut, "ai", "x", -1); },
         [](const CMsgBlock& p_krBlock) {
             // Two short texts in a row, each with a length byte that leaves out its closing zero:
             // "ai" is 02 61 69 00 and "x" is 01 78 00. The slot therefore begins right after the
             // second zero, at payload byte 7, with no alignment.
             YStr sType;
             YStr sName;
             int32_t iSlot = 0;
             return ReadSGameCmd14(p_krBlock, sType, sName, iSlot) && sType == "ai" && sName == "x" && iSlot == -1;
         }},
        Int32Row("15 connection status", 15, -3, "FD FF FF FF", &BuildSGameCmd15, &ReadSGameCmd15),
        {"19 start game", GameTag(), 19, Hex("01"), [](CEvtPointer& po_rxOut) { return BuildSGameCmd19(po_rxOut, 1); },
         [](const CMsgBlock& p_krBlock) {
             uint8_t iRestart = 0;
             return ReadSGameCmd19(p_krBlock, iRestart) && iRestart == 1;
         }},
        {"20 chat message", GameTag(), 20, Hex("0F 00 00 00 02 68 69 00"),
         [](CEvtPointer& po_rxOut) { return BuildSGameCmd20(po_rxOut, 15, "hi"); },
         [](const CMsgBlock& p_krBlock) {
             int32_t iMask = 0;
             YStr sText;
             return ReadSGameCmd20(p_krBlock, iMask, sText) && iMask == 15 && sText == "hi";
         }},
        {"25 wall map values", GameTag(), 25, Hex("10 00 00 00 00 00 80 3F"),
         [](CEvtPointer& po_rxOut) { return BuildSGameCmd25(po_rxOut, 0x10, 0x3F800000); },
         [](const CMsgBlock& p_krBlock) {
             int32_t iFirst = 0;
             int32_t iSecond = 0;
             return ReadSGameCmd25(p_krBlock, iFirst, iSecond) && iFirst == 0x10 && iSecond == 0x3F800000;
         }},
        {"30 diplomacy", GameTag(), 30, Hex("FE 01 05 0A"),
         [](CEvtPointer& po_rxOut) { return BuildSGameCmd30(po_rxOut, -2, 1, 5, 10); },
         [](const CMsgBlock& p_krBlock) {
             // The player is signed and the other three bytes are not: -2 travels as FE and must
             // come back as -2, not 254.
             int8_t iPlayer = 0;
             uint8_t viByte[3] = {};
             return ReadSGameCmd30(p_krBlock, iPlayer, viByte[0], viByte[1], viByte[2]) && iPlayer == -2 &&
                    viByte[0] == 1 && viByte[1] == 5 && viByte[2] == 10;
         }},
        {"35 level info value", GameTag(), 35, Hex("01 02"),
         [](CEvtPointer& po_rxOut) { return BuildSGameCmd35(po_rxOut, 1, 2); },
         [](const CMsgBlock& p_krBlock) {
             uint8_t iValue = 0;
             uint8_t iTarget = 0;
             return ReadSGameCmd35(p_krBlock, iValue, iTarget) && iValue == 1 && iTarget == 2;
         }},
        TextRow("36 generic long string event", 36, "long", "04 00 00 00 6C 6F 6E 67 00", &BuildSGameCmd36,
                &ReadSGameCmd36),
        TextRow("33 sequence ended, no zero after the name", 33, "ab", "02 61 62", &BuildSGameCmd33, &ReadSGameCmd33),
        TextRow("34 sequence started", 34, "seq", "03 73 65 71", &BuildSGameCmd34, &ReadSGameCmd34),
        TextRow("34 sequence started, empty name", 34, "", "00", &BuildSGameCmd34, &ReadSGameCmd34),
        TextRow("52 AI generic string event", 52, "ai", "02 61 69 00", &BuildSGameCmd52, &ReadSGameCmd52),
        {"55 swap quests", GameTag(), 55, Hex(std::string(kpkGuidA) + kpkGuidB),
         [](CEvtPointer& po_rxOut) { return BuildSGameCmd55(po_rxOut, GuidFrom(0), GuidFrom(0xF0)); },
         [](const CMsgBlock& p_krBlock) {
             CGuid xFirst;
             CGuid xSecond;
             return ReadSGameCmd55(p_krBlock, xFirst, xSecond) && xFirst == GuidFrom(0) && xSecond == GuidFrom(0xF0);
         }},
        {"56 delete quest", GameTag(), 56, Hex(kpkGuidA),
         [](CEvtPointer& po_rxOut) { return BuildSGameCmd56(po_rxOut, GuidFrom(0)); },
         [](const CMsgBlock& p_krBlock) {
             CGuid xQuest = GuidFrom(0xF0);
             return ReadSGameCmd56(p_krBlock, xQuest) && xQuest == GuidFrom(0);
         }},
        {"1 new level", GameTag(), 1, Hex(""), [](CEvtPointer& po_rxOut) { return BuildSGameCmd1(po_rxOut); }, nullptr},
        {"11 reset object manager", GameTag(), 11, Hex(""),
         [](CEvtPointer& po_rxOut) { return BuildSGameCmd11(po_rxOut); }, nullptr},
        {"58 request statistics", GameTag(), 58, Hex(""),
         [](CEvtPointer& po_rxOut) { return BuildSGameCmd58(po_rxOut); }, nullptr},
        {"61 level camera", GameTag(), 61,
         Hex(std::string("00 00 00 00 ") + kpkVec123 + "00 00 00 00 00 00 00 00 00 00 80 BF"),
         [=](CEvtPointer& po_rxOut) { return BuildSGameCmd61(po_rxOut, 0, kvPos, kvDown); },
         [=](const CMsgBlock& p_krBlock) {
             // Begins at 1 because the row expects 0; a start of 0 would hide a reader that never
             // stored the value.
             int32_t iZero = 1;
             Vec3 vEye;
             Vec3 vLookAt;
             return ReadSGameCmd61(p_krBlock, iZero, vEye, vLookAt) && iZero == 0 && SameVec(vEye, kvPos) &&
                    SameVec(vLookAt, kvDown);
         }},
        {"72 set game speed", GameTag(), 72, Hex("03 00 00 00 00 00 00 40"),
         [](CEvtPointer& po_rxOut) { return BuildSGameCmd72(po_rxOut, 3, 2.0f); },
         [](const CMsgBlock& p_krBlock) {
             int32_t iPlayer = 0;
             float fSpeed = 0.0f;
             return ReadSGameCmd72(p_krBlock, iPlayer, fSpeed) && iPlayer == 3 && fSpeed == 2.0f;
         }},
        TextRow("74 server filter", 74, "", "00 00", &BuildSGameCmd74, &ReadSGameCmd74),
        {"80 quest window settings", GameTag(), 80,
         Hex("01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00 06 00 00 00"),
         [](CEvtPointer& po_rxOut) {
             // The initializer follows the wire order, so 1 to 6 become six consecutive 32-bit
             // values. Reordering the members of CQuestWindowMsg would change the bytes or the
             // fields checked below.
             return BuildSGameCmd80(po_rxOut, CQuestWindowMsg{1, 2, 3, 4, 5, 6});
         },
         [](const CMsgBlock& p_krBlock) {
             CQuestWindowMsg xRead;
             return ReadSGameCmd80(p_krBlock, xRead) && xRead.m_iSettings == 1 && xRead.m_iQuestScrollY == 4 &&
                    xRead.m_iDescScrollY == 6;
         }},
        {"81 map ping", GameTag(), 81, Hex(std::string("FF FF FF FF ") + kpkVec123),
         [=](CEvtPointer& po_rxOut) { return BuildSGameCmd81(po_rxOut, -1, kvPos); },
         [=](const CMsgBlock& p_krBlock) {
             // -1 travels as four FF bytes and must survive as a signed value. The position
             // follows directly as three floats.
             int32_t iPlayer = 0;
             Vec3 vPos;
             return ReadSGameCmd81(p_krBlock, iPlayer, vPos) && iPlayer == -1 && SameVec(vPos, kvPos);
         }},
        {"83 macro end", GameTag(), 83, Hex(""), [](CEvtPointer& po_rxOut) { return BuildSGameCmd83(po_rxOut); },
         nullptr},
        TextRow(
            "10 error text, general short-text form", 10, "x", "01 78 00",
            [](CEvtPointer& po_rxOut, const YStr& p_ksText) {
                // The general builder knows neither channel nor command, so both are passed here.
                // The lambda must not capture anything, because TextRow takes a plain function
                // pointer and only a lambda without captures converts to one.
                return BuildCmdShortText(po_rxOut, GameTag(), 10, p_ksText);
            },
            &ReadCmdShortText),
        Int32Row(
            "67 unpause, general int32 form", 67, 5, "05 00 00 00",
            [](CEvtPointer& po_rxOut, int32_t p_iValue) { return BuildCmdValues(po_rxOut, GameTag(), 67, p_iValue); },
            &ReadCmdInt32),
    };
    return vxRows;
}

}  // namespace

// Building compares the written bytes and reads the built block back; reading then uses a heap
// block of exactly the payload's size. Rows with a null reader have no fields and take part in the
// build step alone, where the 4 payload bytes of the smallest block must be zero. Valid messages
// must not log, so the capture spans both steps.
TEST(CmdGame, EveryCommandWritesItsGoldenBytesAndReadsThemBack)
{
    CCmdLogCapture xLog;
    const std::vector<CRow> kvxRows = GameGoldenRows();
    ExpectBuildsTheTable(kvxRows);
    ExpectReadsTheTable(kvxRows);
    EXPECT_TRUE(CCmdLogCapture::Lines().empty());
}

// Cuts run from 0 bytes to one less than the full payload. A full time state cut to 9 bytes must
// fail although 9 bytes are enough for the short form, because its flag announces 57. A short text
// that has lost just its closing zero must fail too.
TEST(CmdGame, EveryReaderDropsAPayloadCutShortAndIgnoresSpareBytes)
{
    const std::vector<CRow> kvxRows = GameGoldenRows();
    ExpectCutPayloadsAreDropped(kvxRows);
    ExpectSpareBytesAreIgnored(kvxRows);
}

TEST(CmdGame, TheTimeStateIsNineOrFiftySevenPayloadBytes)
{
    for (const CTimeStateMsg& krState : {TimeOnly(), FullTime()}) {
        CEvtPointer xBlock;
        ASSERT_TRUE(BuildSGameCmd9(xBlock, krState));
        // The sizes are 1 + 8 = 9, and 1 + 6 * 8 + 2 * 4 = 57 for the flag, six doubles and two
        // floats. Both exceed the 4-byte minimum payload, so no padding distorts the result.
        EXPECT_EQ(GetCmdPayloadSize(*xBlock),
                  krState.m_bFull ? CTimeStateMsg::kiFullBytes : CTimeStateMsg::kiTimeOnlyBytes);
    }
    // FullTime leaves these four fields unset, so its golden bytes depend on the defaults. If one
    // changes, this check names the cause where the table shows just differing bytes.
    const CTimeStateMsg kxDefaults;
    EXPECT_EQ(kxDefaults.m_fVirtualFactor, 144.0);
    EXPECT_EQ(kxDefaults.m_fVirtualDayLength, 86400.0);
    EXPECT_EQ(kxDefaults.m_fDayOffset, 0.25f);
    EXPECT_EQ(kxDefaults.m_fNightOffset, 0.75f);
}

TEST(CmdGame, DamagedFlagsAndLengthsAreDroppedWithALogLine)
{
    ExpectBadPayloadsAreDropped({
        {"time state with full flag 2", GameTag(), 9, Hex("02 00*56"),
         [](const CMsgBlock& p_krBlock) {
             // The payload has the full 57 bytes, so its size can't be the reason for the refusal;
             // the flag is. Only 0 and 1 are accepted, and any nonzero value must not pass as
             // true.
             CTimeStateMsg xState;
             return ReadSGameCmd9(p_krBlock, xState);
         }},
        {"opaque block longer than the payload", GameTag(), 9, Hex("FF FF FF FF AA BB"),
         [](const CMsgBlock& p_krBlock) {
             // The length is 4294967295 with two bytes behind it. A check that added the 4 length
             // bytes in 32 bits would wrap to 3 and accept it against a payload of 6. It must be
             // refused even when the caller asks for the length alone.
             uint32_t iLength = 0;
             return ReadSGameCmd9_2(p_krBlock, nullptr, 0, iLength);
         }},
        {"opaque block larger than the target", GameTag(), 9, Hex("03 00 00 00 AA BB CC"),
         [](const CMsgBlock& p_krBlock) {
             // Here the length fits the payload but not the target: copying 3 bytes would write
             // past the end of this array. The target's capacity is a limit of its own.
             uint8_t viTarget[2] = {};
             uint32_t iLength = 0;
             return ReadSGameCmd9_2(p_krBlock, viTarget, 2, iLength);
         }},
        {"long text longer than the payload", GameTag(), 36, Hex("00 00 00 40 61 62"),
         [](const CMsgBlock& p_krBlock) {
             // Announces 0x40000000 characters, over a billion, with two present, so the length
             // has to be checked before it is used to read text.
             YStr sText;
             return ReadSGameCmd36(p_krBlock, sText);
         }},
    });
}

// A null target with capacity 0 asks for the length and succeeds, while a real target that is too
// small is refused. A caller can thus learn the size first and then read into a buffer that fits.
TEST(CmdGame, TheOpaqueTimeBlockReportsItsLengthWithoutATarget)
{
    const uint8_t kviBytes[] = {1, 2, 3};
    CEvtPointer xBlock;
    ASSERT_TRUE(BuildSGameCmd9_2(xBlock, kviBytes, 3));
    uint32_t iLength = 0;
    ASSERT_TRUE(ReadSGameCmd9_2(*xBlock, nullptr, 0, iLength));
    EXPECT_EQ(iLength, 3u);
}

TEST(CmdGame, ServerFileNamesMustBePlainFileNames)
{
    struct CName
    {
        const char* m_pkName;
        bool m_bPlain;
    };
    // Separators of both kinds, a colon and two dots in a row are refused anywhere in the name, so
    // "a..b" fails although it leads to no other directory. "CON" is a device name on Windows, and
    // a dot at the end is refused as well.
    const CName kvxNames[] = {
        {"level01.lvl", true}, {"temp_abc.tmp", true}, {"", false},     {"../secret", false},   {"..", false},
        {"a..b", false},       {"maps/a.lvl", false},  {"a\\b", false}, {"/etc/passwd", false}, {"C:a.lvl", false},
        {"c:\\x", false},      {"a:b", false},         {"CON", false},  {"a.", false},
    };
    for (const CName& krName : kvxNames) {
        SCOPED_TRACE(krName.m_pkName);
        CCmdLogCapture xLog;
        EXPECT_EQ(IsPlainCmdFileName(krName.m_pkName), krName.m_bPlain);
        YStr sPath;
        EXPECT_EQ(MakeCmdFilePath("/tmp/zem", krName.m_pkName, sPath), krName.m_bPlain);
        // A refused name leaves the path empty, so a caller that ignored the result would not get
        // a usable path.
        EXPECT_EQ(sPath.IsEmpty(), !krName.m_bPlain);
        // The count covers both calls above: together they leave one line for a refused name and
        // none for an accepted one.
        EXPECT_EQ(CCmdLogCapture::Lines().size(), krName.m_bPlain ? 0u : 1u);
    }
    YStr sPath;
    ASSERT_TRUE(MakeCmdFilePath("/tmp/zem", "a.lvl", sPath));
    EXPECT_EQ(std::string(sPath.c_str()), "/tmp/zem/a.lvl");
}
