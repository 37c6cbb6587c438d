/*
 * Pins the byte form of a projectile batch and how its reader treats bad input. A batch holds a
 * counted table of kinds, then a counted list of shots. If there are shots, one base time as a
 * double comes before them, and each shot stores its start and its duration as whole hundredths,
 * the start relative to that base. The writer clamps values that do not fit, while the reader
 * takes a whole batch or leaves the caller's tables as they were. The last test sends the same
 * batch through the command that carries it.
 */
#include "CmdGoldenSupport.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemProjectile.h"
#include "zemAssertLog.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace ZEM;
using namespace CmdGolden;

namespace {

CProjectileKind ProjTestKind(int32_t p_iBlock, int32_t p_iIndex, int32_t p_iAnim, int32_t p_iExtra, float p_fG,
                             float p_fD)
{
    CProjectileKind xKind;
    xKind.m_iGfxBlock = p_iBlock;
    xKind.m_iGfxIndex = p_iIndex;
    xKind.m_iAnim = p_iAnim;
    xKind.m_iExtra = p_iExtra;
    xKind.m_fG = p_fG;
    xKind.m_fD = p_fD;
    return xKind;
}

// The asymmetric values make a swapped field or byte order visible in the output. Word 1 is left
// at its default, which the expected bytes show to be zero.
CProjectile ProjTestShot(double p_fStart, double p_fEnd, int32_t p_iKind = 0)
{
    CProjectile xShot;
    xShot.m_dwShooter = 0x11223344;
    xShot.m_dwTarget = CProjectile::kdwTargetEnemy;
    xShot.m_vStart = {1.0f, 2.0f, 3.0f};
    xShot.m_vTarget = {-4.0f, 5.5f, 6.0f};
    xShot.m_adwWords[0] = 7;
    xShot.m_adwWords[2] = 0xDEADBEEF;
    xShot.m_fStart = p_fStart;
    xShot.m_fEnd = p_fEnd;
    xShot.m_iKind = p_iKind;
    return xShot;
}

// Callers passing a braced list must name T, because it cannot be deduced from braces.
template <class T>
DynArray<T> ProjTestArray(const std::vector<T>& p_kvxEntries)
{
    DynArray<T> vxArray;
    for (const T& krEntry : p_kvxEntries) {
        vxArray.AddEntry(krEntry);
    }
    return vxArray;
}

// The kinds are not const because the writer stores clamped values back into the caller's table.
Bytes ProjTestWrite(DynArray<CProjectileKind>& p_rvxKinds, const DynArray<CProjectile>& p_kvxShots)
{
    return modeltest::WriteBytes(
        [&](YArc& p_rxArc) { EXPECT_TRUE(WriteProjectileBatch(p_rxArc, p_rvxKinds, p_kvxShots)); });
}

// The reader is told the number of bytes, so it can reject a count that the data cannot hold. The
// result starts as false and changes only when the reader itself reports success.
bool ProjTestRead(const Bytes& p_kviBytes, DynArray<CProjectileKind>& po_rvxKinds, DynArray<CProjectile>& po_rvxShots)
{
    bool bTaken = false;
    modeltest::ReadBytes(p_kviBytes, [&](YArc& p_rxArc) {
        bTaken = ReadProjectileBatch(p_rxArc, static_cast<uint32_t>(p_kviBytes.size()), po_rvxKinds, po_rvxShots);
    });
    return bTaken;
}

// The fixed part of a shot, low byte first: shooter, target, three start floats, three target
// floats and three words, 44 bytes in all. The start offset, duration and kind index follow it and
// are added by each test.
const char* const kpkProjTestShotWords = "44 33 22 11 FE FF FF FF "
                                         "00 00 80 3F 00 00 00 40 00 00 40 40 "
                                         "00 00 80 C0 00 00 B0 40 00 00 C0 40 "
                                         "07 00 00 00 00 00 00 00 EF BE AD DE ";

}  // namespace

TEST(Projectile, BatchBytesAndReadBack)
{
    DynArray<CProjectileKind> vxNoKinds;
    const DynArray<CProjectile> vxNoShots;
    EXPECT_EQ(ProjTestWrite(vxNoKinds, vxNoShots), Hex("00 00"));

    DynArray<CProjectileKind> vxKinds = ProjTestArray<CProjectileKind>({ProjTestKind(2, 7, -1, -1, 1.5f, -2.0f)});
    const DynArray<CProjectile> vxShots =
        ProjTestArray<CProjectile>({ProjTestShot(10.0, 11.0), ProjTestShot(10.005, 11.0)});
    // In the kind, 02 and 07 are block and index, and the two 00 bytes are anim and extra stored
    // plus one, so that -1 fits. 1.5 is stored as 150 + 32768 = 0x8096 and -2.0 as -200 + 32768 =
    // 0x7F38, both high byte first. After the shot count come the eight bytes of the double 10.0,
    // and 64 is the first shot's 100 hundredths.
    const Bytes viBatch = ProjTestWrite(vxKinds, vxShots);
    // The second shot starts in the base's hundredth and lasts 99 whole
    // hundredths.
    EXPECT_EQ(viBatch, Hex(std::string("01 02 07 00 00 80 96 7F 38 02 00 00 00 00 00 00 24 40 ") +
                           kpkProjTestShotWords + "00 64 00 " + kpkProjTestShotWords + "00 63 00"));

    // The table starts with an entry of its own, so the count of 1 after reading shows that the
    // batch replaces old entries and does not append to them.
    DynArray<CProjectileKind> vxReadKinds = ProjTestArray<CProjectileKind>({ProjTestKind(1, 1, 1, 1, 1, 1)});
    DynArray<CProjectile> vxReadShots;
    ASSERT_TRUE(ProjTestRead(viBatch, vxReadKinds, vxReadShots));
    ASSERT_EQ(vxReadKinds.NumEntries(), 1);
    EXPECT_EQ(vxReadKinds[0].m_iGfxBlock, 2);
    EXPECT_EQ(vxReadKinds[0].m_iGfxIndex, 7);
    EXPECT_EQ(vxReadKinds[0].m_iAnim, -1);
    EXPECT_EQ(vxReadKinds[0].m_iExtra, -1);
    EXPECT_FLOAT_EQ(vxReadKinds[0].m_fG, 1.5f);
    EXPECT_FLOAT_EQ(vxReadKinds[0].m_fD, -2.0f);
    ASSERT_EQ(vxReadShots.NumEntries(), 2);
    const CProjectile& krSecond = vxReadShots[1];
    EXPECT_DOUBLE_EQ(krSecond.m_fStart, 10.0);
    EXPECT_NEAR(krSecond.m_fEnd, 10.99, 1e-6);
    EXPECT_EQ(krSecond.m_dwShooter, 0x11223344u);
    EXPECT_EQ(krSecond.m_dwTarget, CProjectile::kdwTargetEnemy);
    EXPECT_EQ(krSecond.m_vTarget.y, 5.5f);
    EXPECT_EQ(krSecond.m_adwWords[2], 0xDEADBEEFu);
    EXPECT_DOUBLE_EQ(vxReadShots[0].m_fEnd, 11.0);

    // The empty batch empties the tables.
    ASSERT_TRUE(ProjTestRead(Hex("00 00"), vxReadKinds, vxReadShots));
    EXPECT_EQ(vxReadKinds.NumEntries(), 0);
    EXPECT_EQ(vxReadShots.NumEntries(), 0);
}

TEST(Projectile, BaseIsTheEarliestStartWhateverTheOrder)
{
    DynArray<CProjectileKind> vxKinds = ProjTestArray<CProjectileKind>({ProjTestKind(0, 0, -1, -1, 0, 0)});
    // The earliest start is second in the list. Measured from 10.0 the offsets are 200, 0, 150 and
    // 25 hundredths, whereas a base taken from the first shot would make the others negative.
    const std::vector<double> kvfStarts = {12.0, 10.0, 11.5, 10.25};
    std::vector<CProjectile> vxList;
    for (double fStart : kvfStarts) {
        vxList.push_back(ProjTestShot(fStart, fStart + 1.0));
    }
    DynArray<CProjectileKind> vxReadKinds;
    DynArray<CProjectile> vxReadShots;
    modeltest::CLogCapture xLog;
    ASSERT_TRUE(ProjTestRead(ProjTestWrite(vxKinds, ProjTestArray(vxList)), vxReadKinds, vxReadShots));
    EXPECT_TRUE(xLog.Lines().empty());
    ASSERT_EQ(vxReadShots.NumEntries(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        // Truncating to whole hundredths can lose almost 0.01, and the tolerance leaves a little
        // room for rounding. The shots must also come back in the order they were written.
        EXPECT_NEAR(vxReadShots[i].m_fStart, kvfStarts[static_cast<size_t>(i)], 0.0101) << i;
        EXPECT_GE(vxReadShots[i].m_fStart, 10.0) << i;
    }
}

// Values the packed form cannot hold are reported and sent clamped; the
// batch still decodes field for field.
TEST(Projectile, UnpackableValuesAreClampedSoTheBatchDecodes)
{
    modeltest::CLogCapture xLog;
    // 400.0 would need 40000 hundredths, but a signed 16-bit value ends at 32767, hence 327.67. In
    // the second kind, block -3 becomes 0 and anim -5 becomes -1, the lowest value each can carry.
    DynArray<CProjectileKind> vxKinds = ProjTestArray<CProjectileKind>(
        {ProjTestKind(0, 0, -1, -1, 400.0f, 0.0f), ProjTestKind(-3, 1, -5, 2, 0.0f, 0.0f)});
    const double kfNaN = std::numeric_limits<double>::quiet_NaN();
    const DynArray<CProjectile> vxShots = ProjTestArray<CProjectile>({
        ProjTestShot(10.0, 9.0),           // ends before it starts
        ProjTestShot(10.0, 10.0 + 1.0e7),  // too long for the packed form
        ProjTestShot(10.0, kfNaN),         // no end
        ProjTestShot(10.0, 10.5, -1),      // no kind
    });
    const Bytes viBatch = ProjTestWrite(vxKinds, vxShots);
    EXPECT_EQ(modeltest::CLogCapture::Texts(kpkAssertChannel),
              (std::vector<std::string>{"FixPacker ERROR: rxSendData.m_fG(400.00) exceeds 16 bits (min: -32768)"}));
    // The clamped value is also written back to the sender's own table, so both sides go on with
    // the same number.
    EXPECT_FLOAT_EQ(vxKinds[0].m_fG, 327.67f);
    // Two bad fields in the second kind and one fault in each of the four shots make six. The
    // value 400.0 was reported on the assert channel instead.
    EXPECT_EQ(modeltest::CLogCapture::Texts(kpkProjectileChannel).size(), 6u);

    DynArray<CProjectileKind> vxReadKinds;
    DynArray<CProjectile> vxReadShots;
    ASSERT_TRUE(ProjTestRead(viBatch, vxReadKinds, vxReadShots));
    ASSERT_EQ(vxReadKinds.NumEntries(), 2);
    EXPECT_FLOAT_EQ(vxReadKinds[0].m_fG, 327.67f);
    EXPECT_EQ(vxReadKinds[1].m_iGfxBlock, 0);
    EXPECT_EQ(vxReadKinds[1].m_iAnim, -1);
    EXPECT_EQ(vxReadKinds[1].m_iExtra, 2);
    ASSERT_EQ(vxReadShots.NumEntries(), 4);
    EXPECT_DOUBLE_EQ(vxReadShots[0].m_fEnd, 10.0);
    // The longest duration is 536870911 hundredths, about 5.37 million, so a length of 1.0e7 is
    // cut to that. A missing or negative duration becomes 0, which makes the shot end at its
    // start.
    EXPECT_NEAR(vxReadShots[1].m_fEnd - 10.0, 536870911 * 0.01, 1.0);
    EXPECT_DOUBLE_EQ(vxReadShots[2].m_fEnd, 10.0);
    EXPECT_EQ(vxReadShots[3].m_iKind, 0);
    EXPECT_DOUBLE_EQ(vxReadShots[3].m_fEnd, 10.5);
}

TEST(Projectile, HostileBatchesChangeNothing)
{
    DynArray<CProjectileKind> vxKinds = ProjTestArray<CProjectileKind>({ProjTestKind(2, 7, -1, -1, 1.5f, -2.0f)});
    const Bytes viGood = ProjTestWrite(vxKinds, ProjTestArray<CProjectile>({ProjTestShot(10.0, 11.0)}));
    // Ends after the start offset 00 and the duration 64. The kind index is left off so that each
    // case can supply its own.
    const std::string ksShot = std::string(kpkProjTestShotWords) + "00 64 ";
    const char* const kpkKind = "02 07 00 00 80 96 7F 38 ";
    struct SCase
    {
        const char* m_pkName;
        Bytes m_viBytes;
    };
    // Each case breaks one rule of an otherwise well-formed batch. With one kind in the table only
    // index 0 is valid, so 01 is refused, and with no kinds even index 0 is. The bytes 00 00 00 00
    // 00 00 F8 7F are a NaN as a double.
    const SCase kaxCases[] = {
        {"kinds beyond the bytes", Hex("E0 FF FF FF 00")},
        {"two kinds, one there", Hex(std::string("02 ") + kpkKind + "00")},
        {"projectiles beyond the bytes", Hex(std::string("01 ") + kpkKind + "DF FF FF FF")},
        {"two projectiles, one there",
         Hex(std::string("01 ") + kpkKind + "02 00 00 00 00 00 00 24 40 " + ksShot + "00")},
        {"kind index outside the table",
         Hex(std::string("01 ") + kpkKind + "01 00 00 00 00 00 00 24 40 " + ksShot + "01")},
        {"base time not finite", Hex(std::string("01 ") + kpkKind + "01 00 00 00 00 00 00 F8 7F " + ksShot + "00")},
        {"no kinds for a projectile", Hex(std::string("00 01 00 00 00 00 00 00 24 40 ") + ksShot + "00")},
    };
    for (const SCase& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        // Both tables start with recognisable entries that must survive. Several cases fail only
        // after a good kind or shot has been read, so the reader may not fill the caller's tables
        // until the whole batch has passed.
        DynArray<CProjectileKind> vxReadKinds = ProjTestArray<CProjectileKind>({ProjTestKind(9, 9, 9, 9, 9, 9)});
        DynArray<CProjectile> vxReadShots = ProjTestArray<CProjectile>({ProjTestShot(1.0, 2.0, 5)});
        modeltest::CLogCapture xLog;
        EXPECT_FALSE(ProjTestRead(krCase.m_viBytes, vxReadKinds, vxReadShots));
        EXPECT_FALSE(modeltest::CLogCapture::Texts(kpkProjectileChannel).empty());
        ASSERT_EQ(vxReadKinds.NumEntries(), 1);
        EXPECT_EQ(vxReadKinds[0].m_iGfxBlock, 9);
        ASSERT_EQ(vxReadShots.NumEntries(), 1);
        EXPECT_EQ(vxReadShots[0].m_iKind, 5);
    }
}

// Through the command: every cut of the payload leaves the tables alone,
// in blocks of exactly the cut size so the sanitizer sees any overrun.
TEST(Projectile, CommandCutAtEveryByteChangesNothing)
{
    DynArray<CProjectileKind> vxKinds = ProjTestArray<CProjectileKind>({ProjTestKind(2, 7, -1, -1, 1.5f, -2.0f)});
    const DynArray<CProjectile> vxShots =
        ProjTestArray<CProjectile>({ProjTestShot(10.0, 11.0), ProjTestShot(10.005, 11.0)});
    CEvtPointer xBlock;
    ASSERT_TRUE(BuildProjectileCmd(xBlock, vxKinds, vxShots));
    // The cut blocks below carry the same tag and number, so they differ from the good command
    // only in the length of the payload.
    EXPECT_EQ(GetCmdNumber(*xBlock), 43);
    const Bytes viPayload = PayloadOf(*xBlock);
    const CEvtClass xTag = GetCmdChannelTag(ECmdChannel::SGameCmd);
    // The full length is left out of the loop because that payload is valid. A cut of 0 covers a
    // command with no payload at all.
    for (size_t iKeep = 0; iKeep < viPayload.size(); ++iKeep) {
        SCOPED_TRACE(iKeep);
        DynArray<CProjectileKind> vxReadKinds;
        DynArray<CProjectile> vxReadShots = ProjTestArray<CProjectile>({ProjTestShot(1.0, 2.0, 5)});
        const CHeapBlock xCut(xTag, 43, viPayload, iKeep);
        EXPECT_FALSE(ReadProjectileCmd(xCut.Get(), vxReadKinds, vxReadShots));
        EXPECT_EQ(vxReadKinds.NumEntries(), 0);
        ASSERT_EQ(vxReadShots.NumEntries(), 1);
        EXPECT_EQ(vxReadShots[0].m_iKind, 5);
    }
    // The uncut command must still be accepted, which shows that the refusals above came from the
    // missing bytes and not from the command itself.
    DynArray<CProjectileKind> vxReadKinds;
    DynArray<CProjectile> vxReadShots;
    ASSERT_TRUE(ReadProjectileCmd(*xBlock, vxReadKinds, vxReadShots));
    EXPECT_EQ(vxReadKinds.NumEntries(), 1);
    ASSERT_EQ(vxReadShots.NumEntries(), 2);
    EXPECT_NEAR(vxReadShots[1].m_fEnd, 10.99, 1e-6);
}
