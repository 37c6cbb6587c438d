// The sequence file: every stored version read from a writer of old files,
// the current one byte for byte (plain and gzip), actors bound by GUID, by
// query or to new objects, and damaged or hostile files that must end in a
// refusal with a log line.
#include "SeqFakeObjs.h"
#include "SeqTestSupport.h"
#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemCut.h"
#include "clnSeq/clnItemDayTime.h"
#include "clnSeq/clnItemLink.h"
#include "clnSeq/clnItemTimeFactor.h"
#include "testing/tlByteStream.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "veskCore/veskCamParams.h"
#include "yem/yArc.h"
#include "zem/zemRegionBase.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

using namespace seqtest;

namespace {

// The members build on each other: the sequence is declared last, so it is destroyed first, while
// the host and the fake objects are still there. Tests load into a new CSequence by assigning to
// m_pxSequence; the new one is built before the old one goes, so the two exist together for a
// moment. Host and objects stay the same across that swap, which is why GUIDs from an earlier
// write can still be found.
struct FileBench
{
    SeqHost m_xHost;
    FakeObjs m_xObjs;
    std::unique_ptr<CSequence> m_pxSequence = std::make_unique<CSequence>(0.0);
};

// DoYArc serves both directions, and the way the archive was opened decides which one runs. The
// bytes are copied out while the archive is still open, so nothing here depends on a Close.
std::vector<uint8_t> WriteSeq(CSequence& p_rxSequence)
{
    tltest::ByteStream xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    p_rxSequence.DoYArc(xArc);
    // Still being in write mode is the sign that no step of the write dropped the archive.
    EXPECT_TRUE(xArc.Writing());
    return xStream.m_viBytes;
}

// True when the read took every byte and the archive stayed open.
bool ReadSeq(CSequence& p_rxSequence, std::vector<uint8_t> p_viBytes)
{
    // The size has to be taken before the vector is moved into the stream; afterwards p_viBytes no
    // longer holds the data.
    const size_t iSize = p_viBytes.size();
    tltest::ByteStream xStream(std::move(p_viBytes));
    YArc xArc;
    xArc.OpenRead(&xStream);
    p_rxSequence.DoYArc(xArc);
    // An open archive alone is not enough: a reader that skips a field at the end would stay open
    // with bytes left over. The byte count catches that.
    return xArc.Reading() && static_cast<size_t>(xArc.GetByteCount()) == iSize;
}

// Matches a part of a line, so a test can name just the piece that matters, such as "version
// (99)", and leave the rest of the wording free.
bool HasLine(const std::string& p_krText)
{
    for (const std::string& krLine : tltest::CLogCapture::Lines()) {
        if (krLine.find(p_krText) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// What the writer of old files puts into the fields that later versions
// dropped or moved.
struct OldFile
{
    // The version decides which of the fields below reach the file. The fog byte is written for 8
    // to 18 and the option word from 19 on, so no file holds both; the lip-sync mode is written
    // from 14 on.
    uint32_t m_iVersion = 21;
    uint8_t m_byFog = 0;
    uint32_t m_dwOptions = 0;
    int32_t m_iLipSyncMode = 0;
    // Writes the actor list (count included); null writes none.
    std::function<void(YArc&)> m_fnActors;
};

// The value is taken by copy so that literals can be passed to the two-way archive function. T
// also fixes the width in the file: 0u is four bytes, 1.0f four, 10.0 eight and uint8_t{0x55} one.
// Dropping a suffix or a cast therefore shifts everything behind it.
template <class T>
void Put(YArc& p_rxArc, T p_xValue)
{
    ::DoYArc(p_rxArc, p_xValue);
}

// Builds a file field by field, with a version test around what was added or dropped. The order of
// the blocks is the file layout. Version 12, for example, has the fog byte and 0x55 after the
// region and then goes straight to the actors; version 16 has the fog byte, the lip-sync mode and
// 0x66 there.
std::vector<uint8_t> WriteOld(const OldFile& p_krFile)
{
    tltest::ByteStream xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    const uint32_t iVersion = p_krFile.m_iVersion;
    Put(xArc, iVersion);
    YStr sSettings;
    ::DoYArc(xArc, sSettings);
    Put(xArc, 10.0);
    if (iVersion >= 1) {
        Put(xArc, 1.0);
        Put(xArc, 9.0);
    }
    // Present in version 2 alone. A reader that fails to step over it takes these four bytes for
    // the start of the camera track, and all later fields are off by four.
    if (iVersion == 2) {
        Put(xArc, 0xDEADBEEFu);
    }
    Put(xArc, 1u);  // camera track: version, no items
    Put(xArc, 0u);
    if (iVersion >= 3) {
        Put(xArc, 1u);
        Put(xArc, 0u);
        // The product's own class writes this record, so it has today's layout even inside an old
        // file. The same goes for the region and the camera below.
        CItemDayTime xDayTime;
        xDayTime.SetDayTime(777.0f);
        xDayTime.DoYArc(xArc);
    }
    if (iVersion >= 7) {
        ZEM::CRegionBase xRegion;
        // A name that differs from CSequence::kpkRegionName lets the test tell a region read from
        // the file from the one a sequence has without it.
        xRegion.SetName(YStr("OldRegion"));
        xRegion.DoYArc(xArc);
    }
    if (iVersion >= 8 && iVersion <= 18) {
        Put(xArc, p_krFile.m_byFog);
    }
    if (iVersion >= 11 && iVersion <= 13) {
        // A filler that is not zero, like 0x66 further down, so that a reader that forgets to skip
        // it gets a visibly wrong next field.
        Put(xArc, uint8_t{0x55});
    }
    if (iVersion >= 14) {
        Put(xArc, p_krFile.m_iLipSyncMode);
    }
    if (iVersion >= 15 && iVersion <= 18) {
        Put(xArc, uint8_t{0x66});
    }
    if (iVersion >= 17) {
        Put(xArc, 1.0f);
        Put(xArc, 2.0f);
        Put(xArc, 3.0f);
    }
    if (iVersion >= 19) {
        Put(xArc, p_krFile.m_dwOptions);
    }
    if (iVersion >= 20) {
        YStr sClass;
        ::DoYArc(xArc, sClass);
        uint8_t aiGuid[CGuid::kiBytes] = {};
        xArc.DoData(aiGuid, sizeof aiGuid);
        for (float fValue : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}) {
            Put(xArc, fValue);
        }
    }
    if (p_krFile.m_fnActors) {
        // The callback takes over the counts as well: from version 16 on it must write the actor
        // count and then the GUID count, before that the actor count alone.
        p_krFile.m_fnActors(xArc);
    } else {
        Put(xArc, 0u);
        if (iVersion >= 16) {
            Put(xArc, 0u);
        }
    }
    Put(xArc, 0u);  // cameras
    if (iVersion >= 12) {
        // From version 12 on a camera closes the file. Its result is not looked at here because
        // the check on the archive below covers a failed write.
        Vesk::CCameraParams xCamera;
        xCamera.SetValue(Vesk::CCameraParams::kiFov, 0.5);
        (void)xCamera.Serialize(xArc);
    }
    EXPECT_TRUE(xArc.Writing());
    return xStream.m_viBytes;
}

TEST(SequenceFile, EveryVersionOfTheOldWriterIsReadWhole)
{
    // Both ends are included, so raising kiVersion brings the new version into this loop, and
    // WriteOld must then know its fields.
    for (uint32_t iVersion = 0; iVersion <= CSequence::kiVersion; ++iVersion) {
        SCOPED_TRACE(iVersion);
        FileBench xBench;
        OldFile xFile;
        xFile.m_iVersion = iVersion;
        ASSERT_TRUE(ReadSeq(*xBench.m_pxSequence, WriteOld(xFile)));
        CSequence& rxSequence = *xBench.m_pxSequence;
        EXPECT_EQ(rxSequence.GetLength(), 10.0);
        if (iVersion >= 1) {
            EXPECT_EQ(rxSequence.GetMarkIn(), 1.0);
            EXPECT_EQ(rxSequence.GetMarkOut(), 9.0);
        }
        // The two outcomes tell a stored value from the default: files before version 3 have no
        // day-time record and leave 0.
        EXPECT_EQ(rxSequence.GetGlobalItems().GetDayTimeItem().GetDayTime(), iVersion >= 3 ? 777.0f : 0.0f);
        // The sequence gives out just the GUID; the region itself is looked up in the host. It
        // must exist for old files too, where it keeps the default name.
        const ZEM::CRegionBase* pkRegion = xBench.m_xHost.m_xRegions.FindRegion(rxSequence.GetRegionGuid());
        ASSERT_NE(pkRegion, nullptr);
        EXPECT_STREQ(pkRegion->GetName(), iVersion >= 7 ? "OldRegion" : CSequence::kpkRegionName);
        EXPECT_EQ(rxSequence.GetWorldPos().y, iVersion >= 17 ? 2.0f : 0.0f);
        EXPECT_EQ(rxSequence.GetSaveCamera().GetValue(Vesk::CCameraParams::kiFov),
                  iVersion >= 12 ? 0.5 : Vesk::CCameraParams().GetValue(Vesk::CCameraParams::kiFov));
    }
}

TEST(SequenceFile, OptionsComeFromTheFieldsOfTheirVersion)
{
    struct Case
    {
        uint32_t m_iVersion;
        uint8_t m_byFog;
        uint32_t m_dwOptions;
        // State set before the read. Where it is the opposite of the expected result, as in the
        // first four cases, a reader that leaves the option alone fails.
        bool m_bFogBefore;
        bool m_bFog;
        bool m_bLipSyncSounds;
    };
    const Case kaxCases[] = {
        // Version 10: the fog option is a byte, set or cleared.
        {10, 1, 0, false, true, true},
        {10, 0, 0, true, false, true},
        // Version 21: bit 1 of the option word; bit 3 as stored.
        {21, 0, CSequence::kdwOptDisableFOW, false, true, false},
        {21, 0, 0, true, false, false},
        {21, 0, CSequence::kdwOptPlayLipSyncSounds, false, false, true},
        // Version 20 plays lip-sync sounds whatever its word says.
        {20, 0, 0, false, false, true},
        {19, 0, CSequence::kdwOptDisableFOW, false, true, true},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_iVersion);
        FileBench xBench;
        CSequence& rxSequence = *xBench.m_pxSequence;
        // Must come before ReadSeq, since the point is that the file overrides it in both
        // directions.
        rxSequence.SetDisableFOW(krCase.m_bFogBefore);
        OldFile xFile;
        xFile.m_iVersion = krCase.m_iVersion;
        xFile.m_byFog = krCase.m_byFog;
        xFile.m_dwOptions = krCase.m_dwOptions;
        ASSERT_TRUE(ReadSeq(rxSequence, WriteOld(xFile)));
        EXPECT_EQ(rxSequence.GetDisableFOW(), krCase.m_bFog);
        EXPECT_EQ(rxSequence.GetPlayLipSyncSounds(), krCase.m_bLipSyncSounds);
    }
}

// A sequence with something in every record.
void FillSequence(FileBench& p_rxBench)
{
    // The ASSERT macros below need a function returning void and leave just this helper when they
    // fail; the calling test goes on.
    CSequence& rxSequence = *p_rxBench.m_pxSequence;
    FakeObjs& rxObjs = p_rxBench.m_xObjs;
    rxSequence.SetLength(12.0);
    rxSequence.SetMarkIn(1.5);
    rxSequence.SetMarkOut(11.0);
    rxSequence.SetDisableFOW(true);
    rxSequence.SetLipSyncSoundMode(0);
    rxSequence.TranslatePos(Vec3(4.0f, 5.0f, 6.0f));
    auto pxCut = std::make_unique<CItemCut>();
    pxCut->SetStart(2.0f, false);
    // The list takes ownership and pxCut is null afterwards, so the item has to be set up before
    // this call. The cut at 2.0 comes before the factor at 3.0, which is why the round trip
    // expects the factor at index 1.
    rxSequence.GetGlobalItems().Insert(std::move(pxCut));
    auto pxFactor = std::make_unique<CItemTimeFactor>();
    pxFactor->SetStart(3.0f, false);
    pxFactor->SetFactor(0.5f);
    rxSequence.GetGlobalItems().Insert(std::move(pxFactor));
    rxSequence.GetGlobalItems().GetDayTimeItem().SetDayTime(1234.0f);
    ZEM::CRegionBase* pxRegion = p_rxBench.m_xHost.m_xRegions.FindRegion(rxSequence.GetRegionGuid());
    ASSERT_NE(pxRegion, nullptr);
    pxRegion->AddSubRegion(ZEM::CSubRegion::RT_Rect, Vec3(1.0f, 2.0f, 0.0f), Vec3(3.0f, 4.0f, 0.0f));
    const CClntHndl xBase = rxObjs.Add("base", 9);
    rxObjs.Obj(xBase).m_sClass = "Tower";
    rxObjs.Obj(xBase).m_xPlace.m_vPos = Vec3(7.0f, 8.0f, 9.0f);
    rxSequence.SetBasePosObj(xBase);
    // Actors are added by GUID, so the fake object is made first, inside the argument.
    CActor* pxFirst = rxSequence.AddActor(rxObjs.GetGuid(rxObjs.Add("hero", 1)));
    CActor* pxSecond = rxSequence.AddActor(rxObjs.GetGuid(rxObjs.Add("villain", 2)));
    ASSERT_NE(pxFirst, nullptr);
    ASSERT_NE(pxSecond, nullptr);
    // Only the second actor gets a query class and only the first gets an item, so swapped or
    // mixed-up actor records show in the checks after reading.
    pxSecond->GetQuery().m_sClass = "Hero";
    auto pxLink = std::make_unique<CItemLink>();
    pxLink->SetStart(0.5f, false);
    pxLink->SetLength(1.0f, false);
    pxFirst->AddItem(std::move(pxLink));
}

// Writes the filled sequence, reads it into a new one over the same
// objects and hands back both writes.
std::pair<std::vector<uint8_t>, std::vector<uint8_t>> WriteReadWrite(FileBench& p_rxBench)
{
    FillSequence(p_rxBench);
    std::vector<uint8_t> viFirst = WriteSeq(*p_rxBench.m_pxSequence);
    // The second write must draw on what was read and nothing else, so the filled sequence is
    // replaced before reading.
    p_rxBench.m_pxSequence = std::make_unique<CSequence>(0.0);
    EXPECT_TRUE(ReadSeq(*p_rxBench.m_pxSequence, viFirst));
    // Equal writes alone would not reveal a field that is never written at all; the caller
    // therefore also checks values through the getters.
    return {viFirst, WriteSeq(*p_rxBench.m_pxSequence)};
}

TEST(SequenceFile, TheCurrentVersionRoundTripsByteForByte)
{
    FileBench xBench;
    const auto [viFirst, viSecond] = WriteReadWrite(xBench);
    EXPECT_EQ(viFirst, viSecond);
    CSequence& rxSequence = *xBench.m_pxSequence;
    EXPECT_EQ(rxSequence.GetMarkIn(), 1.5);
    EXPECT_EQ(rxSequence.GetMarkOut(), 11.0);
    EXPECT_TRUE(rxSequence.GetDisableFOW());
    EXPECT_EQ(rxSequence.GetWorldPos().z, 6.0f);
    // Two are the cut and the time factor. The day-time item was set too but is not part of this
    // count.
    ASSERT_EQ(rxSequence.GetGlobalItems().NumItems(), 2);
    EXPECT_EQ(rxSequence.GetGlobalItems().GetItem(1)->GetKind(), SeqGlobalKind::TimeFactor);
    EXPECT_EQ(static_cast<CItemTimeFactor*>(rxSequence.GetGlobalItems().GetItem(1))->GetFactor(), 0.5f);
    ASSERT_EQ(rxSequence.NumActors(), 2);
    EXPECT_EQ(rxSequence.GetActor(0)->NumItems(), 1);
    EXPECT_EQ(rxSequence.GetActor(1)->GetQuery().m_sClass, YStr("Hero"));
    EXPECT_EQ(xBench.m_xObjs.GetName(rxSequence.GetBasePosHandle()), YStr("base"));
    // Nothing was created: every object was found by its GUID.
    EXPECT_EQ(xBench.m_xObjs.Count("create Tower"), 0);
    EXPECT_EQ(rxSequence.NumCreatedObjs(), 0);
    // A second read replaces what the first gave.
    ASSERT_TRUE(ReadSeq(rxSequence, viFirst));
    // Still 2 and not 4: reading into a filled sequence must not append.
    EXPECT_EQ(rxSequence.GetGlobalItems().NumItems(), 2);
    EXPECT_EQ(rxSequence.NumActors(), 2);
    EXPECT_EQ(WriteSeq(rxSequence), viFirst);
}

TEST(SequenceFile, GzipFilesAndPlainFilesReadTheSame)
{
    tltest::CTempDir xDir("seqfile");
    const std::string sFirst = (xDir / "first.seq").string();
    const std::string sSecond = (xDir / "second.seq").string();
    const std::string sPlain = (xDir / "plain.seq").string();
    FileBench xBench;
    FillSequence(xBench);
    std::vector<uint8_t> viPlain;
    {
        YArc xArc;
        ASSERT_TRUE(xArc.OpenWrite(sFirst.c_str()));
        // A word in front of the sequence that DoYArc of the sequence knows nothing about. Whoever
        // opens the file has to write or read it first, or the sequence starts four bytes off.
        uint32_t iFileWord = 0;
        ::DoYArc(xArc, iFileWord);
        xBench.m_pxSequence->DoYArc(xArc);
        // Closing finishes the file, and it must happen before the loop opens the same path for
        // reading.
        EXPECT_EQ(xArc.Close(), 0);
        viPlain = WriteSeq(*xBench.m_pxSequence);
    }
    for (const std::string* pkPath : {&sFirst, &sPlain}) {
        // The plain file is made in the second round, with the bytes the first round was already
        // checked against. The stream's scope ends with this block, so the data is flushed and the
        // file closed before OpenRead.
        if (pkPath == &sPlain) {
            std::ofstream xOut(sPlain, std::ios::binary);
            const uint32_t iFileWord = 7;
            xOut.write(reinterpret_cast<const char*>(&iFileWord), sizeof iFileWord);
            xOut.write(reinterpret_cast<const char*>(viPlain.data()), static_cast<std::streamsize>(viPlain.size()));
        }
        SCOPED_TRACE(*pkPath);
        xBench.m_pxSequence = std::make_unique<CSequence>(0.0);
        YArc xArc;
        ASSERT_TRUE(xArc.OpenRead(pkPath->c_str()));
        uint32_t iFileWord = 0;
        ::DoYArc(xArc, iFileWord);
        xBench.m_pxSequence->DoYArc(xArc);
        EXPECT_TRUE(xArc.Reading());
        EXPECT_EQ(xBench.m_pxSequence->NumActors(), 2);
        // Writing again in memory compares the whole content, whichever of the two files it came
        // from.
        EXPECT_EQ(WriteSeq(*xBench.m_pxSequence), viPlain);
    }
    // Writes the sequence last read from the plain file. The result must match the first
    // compressed file byte for byte, so nothing that varies between writes, such as the time or
    // file name a gzip header can hold, may get in.
    YArc xArc;
    ASSERT_TRUE(xArc.OpenWrite(sSecond.c_str()));
    uint32_t iFileWord = 0;
    ::DoYArc(xArc, iFileWord);
    xBench.m_pxSequence->DoYArc(xArc);
    EXPECT_EQ(xArc.Close(), 0);
    std::ifstream xA(sFirst, std::ios::binary);
    std::ifstream xB(sSecond, std::ios::binary);
    // The extra parentheses around the first argument keep the compiler from taking this line for
    // a function declaration.
    const std::vector<char> vcA((std::istreambuf_iterator<char>(xA)), std::istreambuf_iterator<char>());
    const std::vector<char> vcB((std::istreambuf_iterator<char>(xB)), std::istreambuf_iterator<char>());
    // Two files that could not be read would also compare equal, hence this check first.
    EXPECT_FALSE(vcA.empty());
    EXPECT_EQ(vcA, vcB);
    // Compressed: the file is not the plain bytes.
    EXPECT_NE(vcA.size(), viPlain.size() + 4);
}

TEST(SequenceFile, ACutFileAlwaysEndsClosedAndKeepsWhatWasRead)
{
    FileBench xBench;
    FillSequence(xBench);
    const std::vector<uint8_t> viWhole = WriteSeq(*xBench.m_pxSequence);
    tltest::CLogCapture xLog;
    // Starts with an empty stream and never reaches the whole file. A step of 3 shares no factor
    // with 4 or 8, so the cuts wander through the fields: at 0, 3, 6 and 9 they fall on bytes 0,
    // 3, 2 and 1 of a four-byte grid.
    for (size_t iCut = 0; iCut < viWhole.size(); iCut += 3) {
        SCOPED_TRACE(iCut);
        xBench.m_pxSequence = std::make_unique<CSequence>(0.0);
        tltest::ByteStream xStream(
            std::vector<uint8_t>(viWhole.begin(), viWhole.begin() + static_cast<std::ptrdiff_t>(iCut)));
        YArc xArc;
        xArc.OpenRead(&xStream);
        xBench.m_pxSequence->DoYArc(xArc);
        EXPECT_FALSE(xArc.IsOpen());
        // A cut late in the file may leave the actors already read in place, but never more than
        // the two that were written.
        EXPECT_LE(xBench.m_pxSequence->NumActors(), 2);
    }
}

// The version-21 bytes with the u32 at the offset replaced.
std::vector<uint8_t> Patched(std::vector<uint8_t> p_viBytes, size_t p_iOffset, uint32_t p_dwValue)
{
    // Offsets such as 37 and 45 are not aligned for a u32, so the value is copied as bytes. It
    // overwrites and does not insert: the size stays the same, and offset plus four must lie
    // inside the vector.
    std::memcpy(p_viBytes.data() + p_iOffset, &p_dwValue, sizeof p_dwValue);
    return p_viBytes;
}

TEST(SequenceFile, HostileFieldsDropTheArchiveWithALogLine)
{
    FileBench xBench;
    // Offsets of the empty sequence's fields: version 0, setting file 4 (a
    // count of 1 and its zero), length 9, marks 17 and 25, camera track 33,
    // global list 41 (version, count, then the day-time record).
    const std::vector<uint8_t> viEmpty = WriteSeq(*xBench.m_pxSequence);
    struct Case
    {
        const char* m_pkWhat;
        std::vector<uint8_t> m_viBytes;
        const char* m_pkLine;
    };
    std::vector<uint8_t> viNaN = viEmpty;
    const double fNaN = std::numeric_limits<double>::quiet_NaN();
    std::memcpy(viNaN.data() + 9, &fNaN, sizeof fNaN);
    // Two steps make a list of one item: the count at 45 becomes 1, and four bytes for the kind go
    // in at 49, where the day-time record began. That record moves back by four and now stands
    // where the item's body is expected. The next two files are made the same way with kinds 3 and
    // 0.
    std::vector<uint8_t> viUnknownKind = Patched(viEmpty, 45, 1);
    viUnknownKind.insert(viUnknownKind.begin() + 49, {77, 0, 0, 0});
    std::vector<uint8_t> viOldText = Patched(viEmpty, 45, 1);
    viOldText.insert(viOldText.begin() + 49, {3, 0, 0, 0});
    std::vector<uint8_t> viCamera = Patched(viEmpty, 45, 1);
    viCamera.insert(viCamera.begin() + 49, {0, 0, 0, 0});
    // Of the two huge counts, 0x7FFFFFFF is the largest a signed 32-bit number can hold, while
    // 0xFFFFFFFF would be -1 if taken as signed.
    const Case kaxCases[] = {
        {"newer version", Patched(viEmpty, 0, 99), "version (99)"},
        {"length not a number", viNaN, "sequence length"},
        {"camera track item cut short", Patched(viEmpty, 37, 1), ""},
        {"a huge camera track", Patched(viEmpty, 37, 0x7FFFFFFF), ""},
        {"unknown global kind", viUnknownKind, "global item kind (77)"},
        {"old text record cut short", viOldText, ""},
        {"camera in the list", viCamera, "a Camera item in the global list"},
        {"huge global list", Patched(viEmpty, 45, 0xFFFFFFFF), ""},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkWhat);
        // A new capture for each case, opened before the read, so that a line from an earlier case
        // is not taken for this one's.
        tltest::CLogCapture xLog;
        xBench.m_pxSequence = std::make_unique<CSequence>(0.0);
        EXPECT_FALSE(ReadSeq(*xBench.m_pxSequence, krCase.m_viBytes));
        EXPECT_TRUE(HasLine(krCase.m_pkLine));
    }
}

TEST(SequenceFile, HugeCountsOfActorsAndGuidsStopWhereTheBytesEnd)
{
    FileBench xBench;
    for (const bool bGuidList : {false, true}) {
        OldFile xFile;
        xFile.m_fnActors = [&](YArc& p_rxArc) {
            // The first word is the actor count, the second the count of the GUID list. Either the
            // first is huge, or one actor is announced with a huge list behind it.
            Put(p_rxArc, bGuidList ? 1u : 0xFFFFFFFFu);
            Put(p_rxArc, bGuidList ? 0xFFFFFFFFu : 0u);
        };
        xBench.m_pxSequence = std::make_unique<CSequence>(0.0);
        EXPECT_FALSE(ReadSeq(*xBench.m_pxSequence, WriteOld(xFile)));
        // No actor in the second round either, although one was announced: the list comes before
        // the actor records and already fails.
        EXPECT_EQ(xBench.m_pxSequence->NumActors(), 0);
    }
}

// A version-21 actor list over two fake objects written by the product, the
// objects then taken away so that the GUIDs find nothing.
struct BindBench : FileBench
{
    BindBench()
    {
        const CClntHndl xFirst = m_xObjs.Add("first", 1);
        const CClntHndl xSecond = m_xObjs.Add("second", 2);
        m_xFirstGuid = m_xObjs.GetGuid(xFirst);
        m_xSecondGuid = m_xObjs.GetGuid(xSecond);
        // Both queries ask for the same class, so the two actors compete for the same objects when
        // their GUIDs find nothing.
        m_pxSequence->AddActor(m_xFirstGuid)->GetQuery().m_sClass = "Hero";
        m_pxSequence->AddActor(m_xSecondGuid)->GetQuery().m_sClass = "Hero";
        m_viFile = WriteSeq(*m_pxSequence);
        // From here on the actors exist just as bytes in m_viFile. The constructor leaves both
        // objects in place; each test chooses which of them to remove.
        m_pxSequence = std::make_unique<CSequence>(0.0);
    }
    void Vanish(const CGuid& p_krGuid) { m_xObjs.DeleteObj(m_xObjs.Find(p_krGuid)); }

    CGuid m_xFirstGuid;
    CGuid m_xSecondGuid;
    std::vector<uint8_t> m_viFile;
};

TEST(SequenceFile, ActorsBindByGuidFirst)
{
    BindBench xBench;
    ASSERT_TRUE(ReadSeq(*xBench.m_pxSequence, xBench.m_viFile));
    ASSERT_EQ(xBench.m_pxSequence->NumActors(), 2);
    EXPECT_EQ(xBench.m_xObjs.GetGuid(xBench.m_pxSequence->GetActor(0)->GetObjHandle()), xBench.m_xFirstGuid);
    // The fake objects record calls as text. With both GUIDs found, this query must not have been
    // made at all.
    EXPECT_EQ(xBench.m_xObjs.Count("query Hero  -2"), 0);
}

TEST(SequenceFile, AQuerySkipsListedGuidsAndObjectsOfOtherActors)
{
    // First: the first actor's query meets the object of the second actor's
    // GUID (listed, skipped) and takes "spare"; the second finds its own.
    // Second: without that object the second actor's query meets "spare",
    // used by the first actor, and a new object is made.
    for (const bool bListed : {true, false}) {
        SCOPED_TRACE(bListed);
        BindBench xBench;
        xBench.Vanish(xBench.m_xFirstGuid);
        if (!bListed) {
            xBench.Vanish(xBench.m_xSecondGuid);
        }
        // Added after the file was written, so its GUID is not in the file and a query is the one
        // way to reach it.
        const CClntHndl xSpare = xBench.m_xObjs.Add("spare", 7);
        ASSERT_TRUE(ReadSeq(*xBench.m_pxSequence, xBench.m_viFile));
        ASSERT_EQ(xBench.m_pxSequence->NumActors(), 2);
        EXPECT_EQ(xBench.m_pxSequence->GetActor(0)->GetObjHandle(), xSpare);
        const CClntHndl xSecond = xBench.m_pxSequence->GetActor(1)->GetObjHandle();
        // Holds in both rounds: an object made during the read gets the GUID stored in the file,
        // so later lookups by that GUID still work.
        EXPECT_EQ(xBench.m_xObjs.GetGuid(xSecond), xBench.m_xSecondGuid);
        EXPECT_EQ(xBench.m_xObjs.Count("new actor object second"), bListed ? 0 : 1);
        // An actor owns its object only when the read had to make it; one that was found belongs
        // to someone else.
        EXPECT_EQ(xBench.m_pxSequence->GetActor(1)->OwnsObj(), !bListed);
        EXPECT_EQ(xBench.m_xObjs.Obj(xSecond).m_dwFlags & 0x2u, bListed ? 0u : 0x2u);
    }
}

TEST(SequenceFile, ANewObjectOfAnUnknownClassOrWithoutGraphicIsLogged)
{
    struct Case
    {
        const char* m_pkClass;
        const char* m_pkLine;
    };
    const Case kaxCases[] = {
        {"NoSuchClass", "Invalid Actor class: 'NoSuchClass'"},
        {"NoGfxClass", "Actor 'first' has no GFX. GraphicSetEntry for Class: 'NoGfxClass' not found!"},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkClass);
        FileBench xBench;
        const CClntHndl xFirst = xBench.m_xObjs.Add("first", 1);
        // The object exists with this class while the sequence is written, and is deleted later so
        // that the read has to make a new one.
        xBench.m_xObjs.Obj(xFirst).m_sClass = krCase.m_pkClass;
        const CGuid xGuid = xBench.m_xObjs.GetGuid(xFirst);
        xBench.m_pxSequence->AddActor(xGuid)->GetQuery().m_sClass = krCase.m_pkClass;
        const std::vector<uint8_t> viFile = WriteSeq(*xBench.m_pxSequence);
        // The old sequence goes before the object is deleted, so no actor is left holding a handle
        // to it.
        xBench.m_pxSequence = std::make_unique<CSequence>(0.0);
        xBench.m_xObjs.DeleteObj(xFirst);
        tltest::CLogCapture xLog;
        ASSERT_TRUE(ReadSeq(*xBench.m_pxSequence, viFile));
        EXPECT_TRUE(HasLine(krCase.m_pkLine));
        // Both cases are logged but not refused: the read succeeds, and the actor is kept with an
        // object under the stored GUID.
        ASSERT_EQ(xBench.m_pxSequence->NumActors(), 1);
        EXPECT_EQ(xBench.m_xObjs.GetGuid(xBench.m_pxSequence->GetActor(0)->GetObjHandle()), xGuid);
    }
}

TEST(SequenceFile, AnOldActorWithoutObjectIsSkippedWithItsBody)
{
    FileBench xBench;
    const CClntHndl xHero = xBench.m_xObjs.Add("hero", 1);
    const CGuid xHeroGuid = xBench.m_xObjs.GetGuid(xHero);
    std::vector<uint8_t> viBody;
    {
        tltest::ByteStream xStream;
        YArc xArc;
        xArc.OpenWrite(&xStream);
        // The body comes from a real actor writing itself into its own stream, which gives the
        // byte size needed in front of it below.
        CActor* pxActor = xBench.m_pxSequence->AddActor(xHeroGuid);
        auto pxLink = std::make_unique<CItemLink>();
        pxLink->SetLength(2.0f, false);
        pxActor->AddItem(std::move(pxLink));
        pxActor->DoYArc(xArc);
        viBody = xStream.m_viBytes;
    }
    // Drops the actor used for the body, so that the count checked at the end comes from the file
    // alone.
    xBench.m_pxSequence = std::make_unique<CSequence>(0.0);
    OldFile xFile;
    xFile.m_iVersion = 5;
    xFile.m_fnActors = [&](YArc& p_rxArc) {
        // Version 5 has no GUID list, so there is no second count. Each actor is stored as GUID,
        // body size and body.
        Put(p_rxArc, 2u);
        uint8_t aiMissing[CGuid::kiBytes] = {0xAA, 0xBB};
        p_rxArc.DoData(aiMissing, sizeof aiMissing);
        // The size matches the eight bytes that follow. The reader needs it to jump over a body it
        // has no actor for.
        Put(p_rxArc, 8u);
        Put(p_rxArc, uint64_t{0x1122334455667788});
        uint8_t aiHero[CGuid::kiBytes];
        std::memcpy(aiHero, xHeroGuid.GetBytes(), sizeof aiHero);
        p_rxArc.DoData(aiHero, sizeof aiHero);
        Put(p_rxArc, static_cast<uint32_t>(viBody.size()));
        p_rxArc.DoData(viBody.data(), static_cast<uint32_t>(viBody.size()));
    };
    tltest::CLogCapture xLog;
    ASSERT_TRUE(ReadSeq(*xBench.m_pxSequence, WriteOld(xFile)));
    EXPECT_TRUE(HasLine("Actor can't be loaded -> object not found"));
    ASSERT_EQ(xBench.m_pxSequence->NumActors(), 1);
    CActor& rxActor = *xBench.m_pxSequence->GetActor(0);
    EXPECT_EQ(rxActor.GetObjHandle(), xHero);
    EXPECT_EQ(rxActor.GetName(), YStr("hero"));
    // One item shows that the read went on at the right byte: had the skip been off, the second
    // GUID and its body would not have been understood.
    EXPECT_EQ(rxActor.NumItems(), 1);
}

}  // namespace
