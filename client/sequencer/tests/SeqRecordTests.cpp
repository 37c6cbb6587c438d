// The records of the elements built here: the base fields and each kind's
// own, written, read and written again byte for byte, older versions read,
// and records cut or damaged refused without a crash.
#include "SeqItemRecord.h"
#include "SeqTestSupport.h"
#include "clnSeq/clnItemBink.h"
#include "clnSeq/clnItemCut.h"
#include "clnSeq/clnItemDayTime.h"
#include "clnSeq/clnItemLight.h"
#include "clnSeq/clnItemParticle.h"
#include "clnSeq/clnItemSound.h"
#include "clnSeq/clnItemText.h"
#include "clnSeq/clnSeqFactory.h"
#include "testing/tlByteStream.h"
#include "testing/tlLogCapture.h"
#include "yem/yArc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

using namespace seqtest;

namespace {

// Checks item records from both sides: an item's written bytes are read into a new item and
// written again, and records laid down by hand with Put and BaseRecord are fed to the readers.
// ItemRead gives the archive's state afterwards, kiReading for an accepted record and kiClosed for
// a refused one. The tests that walk over the kinds share the table kaxKinds, and each test makes
// its SeqHost before any item.
void Put(std::vector<uint8_t>& p_rviBytes, const void* p_pkValue, size_t p_iSize)
{
    const uint8_t* pkBytes = static_cast<const uint8_t*>(p_pkValue);
    p_rviBytes.insert(p_rviBytes.end(), pkBytes, pkBytes + p_iSize);
}

// The width written is that of T, so callers name the type where a literal would give another one:
// Put<uint8_t>(bytes, 0) adds one byte, while a plain 0 would add an int.
template <class T>
void Put(std::vector<uint8_t>& p_rviBytes, T p_xValue)
{
    Put(p_rviBytes, &p_xValue, sizeof p_xValue);
}

// A base record: version 1, GUID 0x11.., start, length, track "Evt1".
std::vector<uint8_t> BaseRecord(float p_fStart, float p_fLength)
{
    // The fields come to 32 bytes: 4 for the version, 16 for the GUID and 4 each for start, length
    // and track. A test appends the kind's own part, which begins with its own version word.
    std::vector<uint8_t> viBytes;
    Put<uint32_t>(viBytes, 1);
    viBytes.insert(viBytes.end(), 16, 0x11);
    Put(viBytes, p_fStart);
    Put(viBytes, p_fLength);
    Put<uint32_t>(viBytes, 0x31747645);
    return viBytes;
}

struct KindCase
{
    const char* m_pkName;
    SeqGlobalKind m_eKind;
    // Sets the kind's own fields through a static_cast, which checks nothing at run time, so the
    // class cast to must be the one the factory makes for m_eKind.
    std::function<void(CSeqGlobalItem&)> m_fnFill;
};

const KindCase kaxKinds[] = {
    {"cut", SeqGlobalKind::Cut, [](CSeqGlobalItem&) {}},
    {"day time", SeqGlobalKind::DayTime,
     [](CSeqGlobalItem& p_rxItem) {
         auto& rxDay = static_cast<CItemDayTime&>(p_rxItem);
         rxDay.SetDayTime(45000.5f);
         rxDay.SetWeather(CItemDayTime::kiWeatherSnow);
         rxDay.SetIntensity(77);
     }},
    {"video", SeqGlobalKind::Bink,
     [](CSeqGlobalItem& p_rxItem) { static_cast<CItemBink&>(p_rxItem).SetFile(YStr("Intro.bik")); }},
    {"sound", SeqGlobalKind::Sound,
     [](CSeqGlobalItem& p_rxItem) {
         auto& rxSound = static_cast<CItemSound&>(p_rxItem);
         rxSound.SetLoop(true);
         rxSound.SetFile(YStr("Voices/a.wav"));
         rxSound.SetType(CItemSound::kiPositional);
         rxSound.SetVolume(140);
         rxSound.SetPosition(Vec3(1.5f, -2.0f, 3.25f));
     }},
    {"text", SeqGlobalKind::Text,
     [](CSeqGlobalItem& p_rxItem) {
         auto& rxText = static_cast<CItemText&>(p_rxItem);
         // The doubled backslash puts a backslash and the letter n into the text, not a line
         // break, so the record has to carry both characters as they are.
         rxText.SetText(YStr("Line one\\nLine two"));
         rxText.SetFont(YStr("Tahoma"), 36, 7);
         rxText.SetScrollMode(CItemText::kiRightLeft);
         rxText.SetPosition(-12, 700);
         rxText.SetAlignment(CItemText::kiRight);
     }},
    {"light", SeqGlobalKind::Light,
     [](CSeqGlobalItem& p_rxItem) {
         auto& rxLight = static_cast<CItemLight&>(p_rxItem);
         rxLight.SetType(CItemLight::kiSpot);
         rxLight.SetPos(Vec3(1.0f, 2.0f, 3.0f));
         rxLight.SetColor(CItemLight::kiAmbient, YColor(0x80112233u));
         rxLight.SetValue(CItemLight::kiOuterCone, 0.35f);
     }},
    {"particle", SeqGlobalKind::Particle,
     [](CSeqGlobalItem& p_rxItem) {
         auto& rxParticle = static_cast<CItemParticle&>(p_rxItem);
         rxParticle.SetType(YStr("Fire/Big"));
         rxParticle.SetPos(Vec3(-1.0f, 0.5f, 8.0f));
         // A quaternion of unit length, as 0.36 + 0.64 = 1.
         rxParticle.SetRot(Quat(0.0f, 0.0f, 0.6f, 0.8f));
         rxParticle.SetOwner(6);
     }},
};

TEST(SeqRecord, EveryKindRoundTripsItsRecordByteForByte)
{
    SeqHost xHost;
    for (const KindCase& krCase : kaxKinds) {
        SCOPED_TRACE(krCase.m_pkName);
        std::unique_ptr<CSeqGlobalItem> pxItem = cln::NewSeqGlobalItem(static_cast<int32_t>(krCase.m_eKind));
        ASSERT_NE(pxItem, nullptr);
        // 2.5 and 4.25 are exact in binary, so the checks after reading can compare floats for
        // equality.
        pxItem->SetStart(2.5f, false);
        pxItem->SetLength(4.25f, false);
        pxItem->SetTrackId(0x31747645);
        krCase.m_fnFill(*pxItem);
        const std::vector<uint8_t> viFirst = ItemWritten(*pxItem);

        std::unique_ptr<CSeqGlobalItem> pxRead = cln::NewSeqGlobalItem(static_cast<int32_t>(krCase.m_eKind));
        ASSERT_EQ(ItemRead(*pxRead, viFirst), YArc::kiReading);
        EXPECT_EQ(pxRead->GetGuid(), pxItem->GetGuid());
        EXPECT_EQ(pxRead->GetStart(), 2.5f);
        EXPECT_EQ(pxRead->GetLength(), 4.25f);
        EXPECT_EQ(pxRead->GetTrackId(), 0x31747645u);
        // Writing the read item again compares the fields set by m_fnFill too, without a getter
        // check for each kind.
        EXPECT_EQ(ItemWritten(*pxRead), viFirst);
    }
}

TEST(SeqRecord, ARecordCutAtEveryByteLeavesTheArchiveClosed)
{
    SeqHost xHost;
    for (const KindCase& krCase : kaxKinds) {
        SCOPED_TRACE(krCase.m_pkName);
        std::unique_ptr<CSeqGlobalItem> pxItem = cln::NewSeqGlobalItem(static_cast<int32_t>(krCase.m_eKind));
        krCase.m_fnFill(*pxItem);
        const std::vector<uint8_t> viFull = ItemWritten(*pxItem);
        // A record of n bytes gives n cuts, from the empty one to n - 1 bytes. The whole record is
        // left out because it would be accepted.
        for (size_t iCut = 0; iCut < viFull.size(); ++iCut) {
            SCOPED_TRACE(iCut);
            // A new item for each cut, so nothing taken from a shorter cut can affect the next
            // read.
            std::unique_ptr<CSeqGlobalItem> pxRead = cln::NewSeqGlobalItem(static_cast<int32_t>(krCase.m_eKind));
            const std::vector<uint8_t> viCut(viFull.begin(), viFull.begin() + static_cast<std::ptrdiff_t>(iCut));
            EXPECT_EQ(ItemRead(*pxRead, viCut), YArc::kiClosed);
        }
    }
}

TEST(SeqRecord, OlderDayTimeVersionsKeepTheDefaultsOfWhatTheyLack)
{
    SeqHost xHost;
    std::vector<uint8_t> viVersion1 = BaseRecord(1.0f, 2.0f);
    // After the base comes version 1 of the day time part, which holds the time of day alone.
    // Weather, intensity and the weather switch must therefore keep the values of a new item: 0,
    // 25 and on.
    Put<uint32_t>(viVersion1, 1);
    Put(viVersion1, 3600.0f);
    CItemDayTime xOne;
    xOne.SetWeather(2);
    xOne.SetIntensity(90);
    CItemDayTime xFresh;
    ASSERT_EQ(ItemRead(xFresh, viVersion1), YArc::kiReading);
    EXPECT_EQ(xFresh.GetDayTime(), 3600.0f);
    EXPECT_EQ(xFresh.GetWeather(), 0);
    EXPECT_EQ(xFresh.GetIntensity(), 25);
    EXPECT_TRUE(xFresh.IsWeatherOn());

    // Version 0: a word, the time of day, then three words, all but the time
    // dropped; nothing of the next record is taken.
    std::vector<uint8_t> viVersion0 = BaseRecord(1.0f, 2.0f);
    Put<uint32_t>(viVersion0, 0);
    Put<uint32_t>(viVersion0, 0xAAAAAAAA);
    Put(viVersion0, 1800.0f);
    for (int32_t i = 0; i < 3; ++i) {
        // The value 2 differs from the defaults 0 and 25, so a dropped word that ended up in the
        // weather or the intensity would show below.
        Put<uint32_t>(viVersion0, 2);
    }
    // Stands for the start of the next record. Were one word too few dropped, the read after the
    // item would give 2 instead of this value.
    Put<uint32_t>(viVersion0, 0x5A5A5A5A);
    tltest::ByteStream xStream(viVersion0);
    YArc xArc;
    // The archive is opened by hand because the test must go on reading from the same position
    // once the item is done.
    xArc.OpenRead(&xStream);
    CItemDayTime xOld;
    xOld.DoYArc(xArc);
    uint32_t iNext = 0;
    DoYArc(xArc, iNext);
    EXPECT_EQ(iNext, 0x5A5A5A5Au);
    EXPECT_EQ(xOld.GetDayTime(), 1800.0f);
    EXPECT_EQ(xOld.GetWeather(), 0);
    EXPECT_EQ(xOld.GetIntensity(), 25);
}

TEST(SeqRecord, ABaseRecordOfVersionZeroHasNoTrackId)
{
    SeqHost xHost;
    std::vector<uint8_t> viBytes;
    Put<uint32_t>(viBytes, 0);
    viBytes.insert(viBytes.end(), 16, 0x22);
    Put(viBytes, 0.5f);
    Put(viBytes, 1.5f);
    // This word follows the 28 bytes of the older base. Taken for a track ID, it would turn the 7
    // set below into 0.
    Put<uint32_t>(viBytes, 0);
    CItemCut xCut;
    xCut.SetTrackId(7);
    ASSERT_EQ(ItemRead(xCut, viBytes), YArc::kiReading);
    EXPECT_EQ(xCut.GetStart(), 0.5f);
    EXPECT_EQ(xCut.GetLength(), 1.5f);
    EXPECT_EQ(xCut.GetTrackId(), 7u);
    // The last of the 16 GUID bytes, which shows that the GUID was read to its end.
    EXPECT_EQ(xCut.GetGuid().GetBytes()[15], 0x22);
}

TEST(SeqRecord, TimesOutOfRangeRefuseTheRecordAndChangeNothing)
{
    SeqHost xHost;
    const float kfNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* m_pkName;
        float m_fStart;
        float m_fLength;
        float m_fDayTime;
    };
    // Each case spoils one value and keeps the others in range, so the refusal can only come from
    // that one. A day has 86400 seconds, which puts a start of 90000 beyond it.
    const Case kaxCases[] = {
        {"start NaN", kfNaN, 1.0f, 10.0f},
        {"start beyond a day", 90000.0f, 1.0f, 10.0f},
        {"length negative", 1.0f, -2.0f, 10.0f},
        {"length infinite", 1.0f, std::numeric_limits<float>::infinity(), 10.0f},
        {"time of day NaN", 1.0f, 1.0f, kfNaN},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        std::vector<uint8_t> viBytes = BaseRecord(krCase.m_fStart, krCase.m_fLength);
        // Version 4 follows the time of day with two 32-bit values and a byte. They are filled in
        // so that the record is complete and is not refused for being short.
        Put<uint32_t>(viBytes, 4);
        Put(viBytes, krCase.m_fDayTime);
        Put<int32_t>(viBytes, 1);
        Put<int32_t>(viBytes, 50);
        Put<uint8_t>(viBytes, 0);
        CItemDayTime xItem;
        // Neither 10 nor NaN, so a time of day taken from the refused record would be noticed.
        xItem.SetDayTime(300.0f);
        const CGuid xGuid = xItem.GetGuid();
        tltest::CLogCapture xLog;
        EXPECT_EQ(ItemRead(xItem, viBytes), YArc::kiClosed);
        EXPECT_EQ(xItem.GetDayTime(), 300.0f);
        EXPECT_EQ(xItem.GetLength(), 1.0f);
        EXPECT_EQ(xItem.GetWeather(), 0);
        EXPECT_FALSE(xLog.Texts(cln::kpkSeqChannel).empty());
        // The time of day lies behind the base fields, so GUID and start are compared only where a
        // base field is the bad one. The NaN case skips this, since NaN is not equal to 10.
        if (krCase.m_fDayTime == 10.0f) {
            EXPECT_EQ(xItem.GetGuid(), xGuid);
            EXPECT_EQ(xItem.GetStart(), 0.0f);
        }
    }
}

}  // namespace
