/*
 * Pins the stored bytes and the edge behaviour of small shared records: spirits, sequence info,
 * object links, change trackers and file lists. Records go out through WriteBytes, are compared
 * with hand-written hex, and come back through ReadBytes, whose result tells whether the archive
 * was still open after the read. The same DoYArc method serves both directions, so a change to its
 * field order shows up in the hex as well as in the round trip. The tracker and file list tests
 * use no archive and check lookups, copies and path clean-up directly.
 */
#include "CmdGoldenSupport.h"
#include "ModelTestSupport.h"
#include "zem/zemChangeTracker.h"
#include "zem/zemFileList.h"
#include "zem/zemMsgRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

using namespace ZEM;
using CmdGolden::Hex;
using modeltest::ReadBytes;
using modeltest::WriteBytes;

TEST(SpiritBase, AnEmptyDescriptionGivesFortyOneBytes)
{
    CSpiritBase xSpirit;
    xSpirit.m_iHandle = 3;
    xSpirit.m_vPos = Vec3(1.0f, 2.0f, 0.5f);
    xSpirit.m_iOwner = 2;
    xSpirit.m_fRadius = 4.0f;
    xSpirit.m_iStamp = 0x0102030405060708;
    xSpirit.m_iRessurectionValue = 250;
    const std::vector<uint8_t> kviBytes = WriteBytes([&](YArc& a) { xSpirit.DoYArc(a); });
    // The five bytes after the handle are the empty description: a count of 1 that includes the
    // terminating zero, then that zero. The rest adds 12 for the position, 4 for the owner, 4 for
    // the radius, 8 for the stamp and 4 for the last value, 41 with the handle.
    EXPECT_EQ(kviBytes, Hex("03 00 00 00  01 00 00 00 00  00 00 80 3F 00 00 00 40 00 00 00 3F  02 00 00 00  "
                            "00 00 80 40  08 07 06 05 04 03 02 01  FA 00 00 00"));
    EXPECT_EQ(kviBytes.size(), 41u);

    CSpiritBase xRead;
    // The old text has to be there first, otherwise a reader that skipped an empty description
    // would pass too.
    xRead.m_sDescription = "old";
    EXPECT_TRUE(ReadBytes(kviBytes, [&](YArc& a) { xRead.DoYArc(a); }));
    EXPECT_TRUE(xRead.m_sDescription.IsEmpty());
    EXPECT_EQ(xRead.m_iStamp, xSpirit.m_iStamp);
    EXPECT_EQ(xRead.m_iRessurectionValue, 250);
    EXPECT_EQ(CSpiritBase().m_iHandle, -1);
}

TEST(SequenceInfo, VersionZeroEndsAfterTheFogOfWarWords)
{
    const std::vector<uint8_t> kviVersion0 =
        Hex("00 00 00 00 02 00 00 00 'a' 00 01 01 00 00 00 00 00 01 00 00 80 3F 00 00 00 40 00 00 40 40 00 00 20 41");
    CSequenceInfo xInfo;
    // Version 0 has no bytes for these two fields, so the reader must leave the values set here
    // alone instead of resetting them.
    xInfo.m_bQuitAfterSequence = true;
    xInfo.m_sQuitReason = "kept";
    EXPECT_TRUE(ReadBytes(kviVersion0, [&](YArc& a) { xInfo.DoYArc(a); }));
    EXPECT_EQ(xInfo.m_iVersion, 0);
    EXPECT_EQ(xInfo.m_sSeqFile, "a");
    EXPECT_TRUE(xInfo.m_bDisableFOW);
    EXPECT_TRUE(xInfo.m_bSnapCameraBack);
    EXPECT_EQ(xInfo.m_vFOWPos.y, 2.0f);
    EXPECT_EQ(xInfo.m_fFOWRadius, 10.0f);
    EXPECT_TRUE(xInfo.m_bQuitAfterSequence);
    EXPECT_EQ(xInfo.m_sQuitReason, "kept");

    // Written back it is version 1 with the two trailing fields.
    const std::vector<uint8_t> kviWritten = WriteBytes([&](YArc& a) { xInfo.DoYArc(a); });
    // The extra ten bytes are one for the quit flag and nine for the reason: a four-byte count,
    // "kept" and its closing zero. The written version is 1 even though the record still holds the
    // 0 it read.
    EXPECT_EQ(kviWritten.size(), kviVersion0.size() + 1 + 9);
    EXPECT_EQ(kviWritten[0], 1);
    EXPECT_EQ(CSequenceInfo().m_fFOWRadius, -1.0f);
}

TEST(ObjLinkList, LinksTravelAsPackedNumbers)
{
    struct CCase
    {
        const char* m_pkName;
        CObjLink m_xLink;
        const char* m_pkHex;
    };
    // Numbers below 128 take one byte; 300 becomes 81 2C and 0xFFFF becomes C0 FF FF. The first
    // number is split into its upper and lower 16 bits. The second is doubled, and its low bit
    // tells whether a value follows: 3 gives 06 without one and 07 with one.
    const CCase kvxCases[] = {
        {"no value", {(2u << 16) | 9u, 3, -1}, "02 09 06"},
        {"value 5", {(2u << 16) | 9u, 3, 5}, "02 09 07 05"},
        {"wide numbers", {(300u << 16) | 0xFFFFu, 0, 200}, "81 2C C0 FF FF 01 80 C8"},
    };
    for (const CCase& krCase : kvxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        CObjLinkList xList;
        ASSERT_TRUE(xList.Add(krCase.m_xLink));
        const std::vector<uint8_t> kviBytes = WriteBytes([&](YArc& a) { xList.DoYArc(a); });
        std::vector<uint8_t> viExpected = Hex("01");
        const std::vector<uint8_t> kviLink = Hex(krCase.m_pkHex);
        viExpected.insert(viExpected.end(), kviLink.begin(), kviLink.end());
        EXPECT_EQ(kviBytes, viExpected);

        CObjLinkList xRead;
        EXPECT_TRUE(ReadBytes(kviBytes, [&](YArc& a) { xRead.DoYArc(a); }));
        ASSERT_EQ(xRead.NumLinks(), 1);
        EXPECT_EQ(xRead.GetLink(0), krCase.m_xLink);
    }
}

TEST(ObjLinkList, DamagedListsLeaveTheTargetAlone)
{
    struct CCase
    {
        const char* m_pkName;
        const char* m_pkHex;
    };
    // The first case holds all 17 links in full, so it is the count that gets refused. In the
    // second a whole link precedes the cut, so links may reach the target only after the last one
    // was read. C1 00 00 is 0x10000, one more than 16 bits hold.
    const CCase kvxCases[] = {
        {"seventeen links", "11 01 01 00 01 01 00 01 01 00 01 01 00 01 01 00 01 01 00 01 01 00 01 01 00 01 01 00 01 "
                            "01 00 01 01 00 01 01 00 01 01 00 01 01 00 01 01 00 01 01 00 01 01 00"},
        {"cut inside a link", "02 01 01 00 01 01"},
        {"cut before the value", "01 01 01 01"},
        {"slot beyond 16 bits", "01 01 C1 00 00 00"},
        {"no count", ""},
    };
    for (const CCase& krCase : kvxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        CObjLinkList xList;
        xList.Add({(4u << 16) | 4u, 4, 4});
        modeltest::CLogCapture xLog;
        EXPECT_FALSE(ReadBytes(Hex(krCase.m_pkHex), [&](YArc& a) { xList.DoYArc(a); }));
        ASSERT_EQ(xList.NumLinks(), 1);
        EXPECT_EQ(xList.GetLink(0).m_iKind, 4);
    }

    // Identical default links are accepted until the list is full, so Add does not filter
    // duplicates; the limit alone makes it return false.
    CObjLinkList xFull;
    for (int32_t i = 0; i < CObjLinkList::kiMaxLinks; ++i) {
        EXPECT_TRUE(xFull.Add({}));
    }
    EXPECT_FALSE(xFull.Add({}));
    CObjLinkList xBad;
    xBad.Add({1u, -2, -1});
    modeltest::CLogCapture xLog;
    // The negative second number cannot be packed, and the writer answers by closing the archive.
    // This has to be checked inside the callback, because WriteBytes closes the archive itself
    // afterwards.
    WriteBytes([&](YArc& a) {
        xBad.DoYArc(a);
        EXPECT_FALSE(a.IsOpen());
    });
}

TEST(ChangeTracker, ListRecordsFollowTheirKeysExactly)
{
    CChangeTrackerList xList;
    xList.Reset("gold", 100);
    xList.SetValue("gold", 120);
    EXPECT_TRUE(xList.Changed("gold"));
    EXPECT_EQ(xList.GetOrg("gold"), 100);
    EXPECT_EQ(xList.GetValue("gold"), 120);
    // Keys are case-sensitive. An unknown key reads as 0 and unchanged, and asking for it adds no
    // entry: the count below is 2 with "wood", not 3.
    EXPECT_EQ(xList.GetValue("Gold"), 0);
    EXPECT_FALSE(xList.Changed("Gold"));
    xList.Reset("gold", 120);
    EXPECT_FALSE(xList.Changed("gold"));

    xList.SetValueAndParam("wood", 5, "camp");
    EXPECT_EQ(xList.NumEntries(), 2);
    // A record first made by setting a value starts from an original of 0, so it counts as changed
    // until a Reset.
    EXPECT_EQ(xList.GetOrg("wood"), 0);
    EXPECT_EQ(xList.GetParam("wood"), "camp");
    EXPECT_TRUE(xList.GetParam("none").IsEmpty());
    EXPECT_EQ(xList.Find("wood"), 1);
    EXPECT_EQ(xList.GetByKey("wood").GetKey(), "wood");

    // Removal closes the gap, so "wood" moves from index 1 to 0 and indices held from before are
    // stale.
    xList.RemoveEntry("gold");
    EXPECT_EQ(xList.Find("wood"), 0);
    xList.Clear();
    EXPECT_EQ(xList.NumEntries(), 0);
}

TEST(ChangeTracker, RecordsOutsideTheListAreFreshEveryTime)
{
    CChangeTrackerList xList;
    xList.Reset("gold", 1);
    for (const int32_t kiIndex : {-1, 1, 1000}) {
        SCOPED_TRACE(kiIndex);
        CChangeTracker xMissing = xList.GetEntry(kiIndex);
        EXPECT_EQ(xMissing.GetValue(), 0);
        EXPECT_TRUE(xMissing.GetKey().IsEmpty());
        // Dirtying the returned record must not show in the next lookup, which would happen if the
        // misses shared one static record.
        xMissing.SetValueAndParam(77, "dirty");
    }
    CChangeTracker xAgain = xList.GetByKey("none");
    EXPECT_EQ(xAgain.GetValue(), 0);
    EXPECT_TRUE(xAgain.GetParam().IsEmpty());

    // A copy takes no key; an assigned record keeps its own.
    CChangeTracker xCopy(xList.GetEntry(0));
    // GetEntry returns by value, so xCopy is initialized from it without the copy constructor and
    // still has its key. Only the second step, xCopied, runs that constructor and loses the key.
    // For the same reason xAssigned starts out as "gold".
    EXPECT_EQ(xCopy.GetValue(), 1);
    CChangeTracker xCopied(xCopy);
    EXPECT_TRUE(xCopied.GetKey().IsEmpty());
    CChangeTracker xAssigned = xList.GetEntry(0);
    xAssigned = CChangeTracker();
    EXPECT_EQ(xAssigned.GetKey(), "gold");
}

TEST(FileList, LinesBecomeLowerCaseForwardSlashedPaths)
{
    modeltest::CTempDir xDir;
    // Covers blank lines, surrounding blanks and tabs, a doubled backslash that becomes one slash,
    // and a last line without a line end. The parent path and the drive path are refused; they
    // account for the two log lines, while blank lines stay silent.
    xDir.Write("list.txt", "\n  Sub\\\\File.ZSL \t\r\n\r\n../escape.zsl\nC:/abs.zsl\nOther/B.zsl");
    const YStr ksFolder = (xDir.Path() + "/").c_str();
    DynArray<YStr> vsList;
    vsList.AddEntry("first");
    modeltest::CLogCapture xLog;
    EXPECT_TRUE(ReadFileList(ksFolder, "list.txt", vsList));
    std::string sFolder = xDir.Path() + "/";
    // The folder part is lowered along with the file name, so the expected prefix must be lowered
    // too.
    std::transform(sFolder.begin(), sFolder.end(), sFolder.begin(), [](unsigned char c) { return std::tolower(c); });
    ASSERT_EQ(vsList.NumEntries(), 3);
    EXPECT_EQ(vsList[0], "first");
    EXPECT_EQ(std::string(vsList[1].c_str()), sFolder + "sub/file.zsl");
    EXPECT_EQ(std::string(vsList[2].c_str()), sFolder + "other/b.zsl");
    EXPECT_EQ(modeltest::CLogCapture::Lines().size(), 2u);

    // A missing file returns false and keeps the entries collected so far.
    EXPECT_FALSE(ReadFileList(ksFolder, "missing.txt", vsList));
    EXPECT_EQ(vsList.NumEntries(), 3);
}
