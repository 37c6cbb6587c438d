/*
 * Pins down the network form of an animation controller bit by bit, then the validation that
 * tidies its slots over time. Controllers are built from slot values, written to bytes through an
 * archive, compared with hand-worked bytes, and read back into controllers that already hold other
 * data, so that leftovers would show. Times travel as hundredths of a second in 16 bits relative
 * to a reference, which is why writer and reader must be given the same reference. Log captures
 * check which warnings a clamped time raises.
 */
#include "ModelTestSupport.h"
#include "yem/DynArray.h"
#include "zem/zemAnimCtrlNet.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace ZEM;
using Bytes = std::vector<uint8_t>;
using CBaseAnim = Vesk::CAnimCtrl::CBaseAnim;

namespace {

// Arguments follow the order of the wire fields up to the mode. An end of -1.0 makes an open slot,
// and together with a speed of 25 it is what the reader assumes when both fields are absent.
CBaseAnim AnimNetSlot(int32_t p_iAnim, int32_t p_iStartFrame, int32_t p_iFrames, int32_t p_iMode, double p_fEnd,
                      float p_fSpeed)
{
    CBaseAnim xSlot;
    xSlot.m_iAnimIndex = p_iAnim;
    xSlot.m_iStartFrame = p_iStartFrame;
    xSlot.m_iFrameCount = p_iFrames;
    xSlot.m_eAnimMode = p_iMode;
    xSlot.m_fEndTime = p_fEnd;
    xSlot.m_fSpeed = p_fSpeed;
    return xSlot;
}

Vesk::CAnimCtrl AnimNetCtrl(double p_fStart, const std::vector<CBaseAnim>& p_kvxSlots)
{
    Vesk::CAnimCtrl xCtrl;
    xCtrl.SetStartTime(p_fStart);
    for (const CBaseAnim& krSlot : p_kvxSlots) {
        xCtrl.GetBaseAnims().AddEntry(krSlot);
    }
    return xCtrl;
}

// The controller is taken by non-const reference because writing can move its start time to the
// clamped value. The expectation inside makes this helper fit for writes that succeed.
Bytes AnimNetWrite(Vesk::CAnimCtrl& p_rxCtrl, double p_fReference)
{
    return modeltest::WriteBytes(
        [&](YArc& p_rxArc) { EXPECT_TRUE(DoAnimCtrlNetwork(p_rxArc, p_rxCtrl, p_fReference)); });
}

// Floats are compared exactly, so slots checked after a round trip need ends and speeds that
// survive the rounding to hundredths, such as 12.5, or defaults that are not sent.
bool AnimNetSameSlot(const CBaseAnim& p_krA, const CBaseAnim& p_krB)
{
    return p_krA.m_iAnimIndex == p_krB.m_iAnimIndex && p_krA.m_iStartFrame == p_krB.m_iStartFrame &&
           p_krA.m_iFrameCount == p_krB.m_iFrameCount && p_krA.m_eAnimMode == p_krB.m_eAnimMode &&
           p_krA.m_fEndTime == p_krB.m_fEndTime && p_krA.m_fSpeed == p_krB.m_fSpeed;
}

}  // namespace

TEST(AnimCtrlNet, ControllerFormBytesAndReadBack)
{
    Vesk::CAnimCtrl xCtrl = AnimNetCtrl(97.0, {AnimNetSlot(5, 0, 20, Vesk::kiAnimLoop, -1.0, 25.0f)});
    modeltest::CLogCapture xLog;
    // The start lies 3.00 s before the reference, so 300 = 0x012C comes first, then the slot count
    // 1. The slot follows as animation 5, start frame 0 and 20 frames. The last byte 0x60 is 011 0
    // 0 000: mode 3, no speed, no end, then padding, because 25 and -1 are the defaults.
    EXPECT_EQ(AnimNetWrite(xCtrl, 100.0), (Bytes{0x01, 0x2C, 0x01, 0x05, 0x00, 0x14, 0x60}));
    EXPECT_TRUE(xLog.Lines().empty());

    // Two slots with other values are in place before reading, so a reader that appended or merged
    // instead of replacing the list would fail the count of 1 below.
    Vesk::CAnimCtrl xRead = AnimNetCtrl(1.0, {AnimNetSlot(1, 1, 1, 1, 1.0, 1.0f), AnimNetSlot(2, 2, 2, 2, 2.0, 2.0f)});
    EXPECT_TRUE(modeltest::ReadBytes(AnimNetWrite(xCtrl, 100.0),
                                     [&](YArc& p_rxArc) { EXPECT_TRUE(DoAnimCtrlNetwork(p_rxArc, xRead, 100.0)); }));
    EXPECT_DOUBLE_EQ(xRead.GetStartTime(), 100.0 - 3.00);
    ASSERT_EQ(xRead.GetBaseAnims().NumEntries(), 1);
    EXPECT_TRUE(AnimNetSameSlot(xRead.GetBaseAnims()[0], xCtrl.GetBaseAnims()[0]));
}

// Offsets the 16 bits cannot hold are clamped with a warning; the writer's
// start moves to what the reader gets.
TEST(AnimCtrlNet, StartOffsetsOutsideTheRangeAreClamped)
{
    struct SCase
    {
        double m_fStart;
        Bytes m_viHead;
        const char* m_pkWarning;
    };
    const double kfNaN = std::numeric_limits<double>::quiet_NaN();
    // The largest offset is 65535 hundredths, or 655.35 s. A start 700 s back exceeds it and
    // becomes 0xFFFF, while a start 0.5 s ahead gives -50 and becomes 0. A null warning marks
    // cases where just the end of the message is compared.
    const SCase kaxCases[] = {
        {1000.0 - 700.0, {0xFF, 0xFF}, "AnimCtrl exceeds 655 secs! client anim will be broken"},
        {1000.5, {0x00, 0x00}, "AnimCtrl diff(-50) is <0 secs! client anim will be broken (1)"},
        {kfNaN, {0x00, 0x00}, nullptr},
        // Not finite: taken as 0 like a start after the reference.
        {-std::numeric_limits<double>::infinity(), {0x00, 0x00}, nullptr},
    };
    for (const SCase& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_fStart);
        Vesk::CAnimCtrl xCtrl = AnimNetCtrl(krCase.m_fStart, {});
        modeltest::CLogCapture xLog;
        const Bytes viBytes = AnimNetWrite(xCtrl, 1000.0);
        // Two bytes of offset and one for the slot count, since the list is empty.
        ASSERT_EQ(viBytes.size(), 3u);
        EXPECT_EQ(Bytes(viBytes.begin(), viBytes.begin() + 2), krCase.m_viHead);
        const std::vector<std::string> vsLines = xLog.Texts(kpkAnimCtrlChannel);
        ASSERT_EQ(vsLines.size(), 1u);
        if (krCase.m_pkWarning != nullptr) {
            EXPECT_EQ(vsLines[0], krCase.m_pkWarning);
        } else {
            // The message includes the difference as a number, and its text for a non-finite value
            // is left open here.
            EXPECT_NE(vsLines[0].find("is <0 secs! client anim will be broken (1)"), std::string::npos);
        }
        // The offset is stored high byte first. For 0xFFFF the writer's own start must become 1000
        // - 655.35 = 344.65, so that both sides go on with the same time.
        const int32_t iSent = viBytes[0] * 256 + viBytes[1];
        EXPECT_DOUBLE_EQ(xCtrl.GetStartTime(), 1000.0 - iSent * 0.01);
    }
}

TEST(AnimCtrlNet, SlotSpeedAndEndTravelInTheBitBlock)
{
    CBaseAnim xSlot = AnimNetSlot(0, 0, 0, Vesk::kiAnimClamp, 51.5, 12.345f);
    const Bytes viBytes = modeltest::WriteBytes([&](YArc& p_rxArc) { DoBaseSlotNetwork(p_rxArc, xSlot, 50.0); });
    // After three zero bytes come 37 bits: mode 001, speed flag 1, end flag 1, speed 1234 in 16
    // bits and end 150 in 16 bits, then three padding bits. The end is 51.5 - 50.0 = 1.5 s, so
    // 150. The speed 12.345 is 1234.5 hundredths and is sent as 1234.
    EXPECT_EQ(viBytes, (Bytes{0x00, 0x00, 0x00, 0x38, 0x26, 0x90, 0x04, 0xB0}));

    CBaseAnim xRead;
    EXPECT_TRUE(modeltest::ReadBytes(viBytes, [&](YArc& p_rxArc) { DoBaseSlotNetwork(p_rxArc, xRead, 50.0); }));
    // Exact equality ties the reader to multiplying by the float 0.01f; scaling in double could
    // differ in the last bit.
    EXPECT_EQ(xRead.m_fSpeed, 1234 * 0.01f);
    EXPECT_FLOAT_EQ(xRead.m_fSpeed, 12.34f);
    EXPECT_DOUBLE_EQ(xRead.m_fEndTime, 51.5);
    EXPECT_EQ(xRead.m_eAnimMode, Vesk::kiAnimClamp);

    // Absent fields take the defaults over what the slot held.
    const Bytes viPlain = {0x03, 0x04, 0x05, 0x60};
    // Every field differs from the expected result, so a reader that skipped an absent field would
    // leave 77.0 or 7.0 behind.
    CBaseAnim xDefaults = AnimNetSlot(9, 9, 9, 0, 77.0, 7.0f);
    EXPECT_TRUE(modeltest::ReadBytes(viPlain, [&](YArc& p_rxArc) { DoBaseSlotNetwork(p_rxArc, xDefaults, 50.0); }));
    EXPECT_TRUE(AnimNetSameSlot(xDefaults, AnimNetSlot(3, 4, 5, Vesk::kiAnimLoop, -1.0, 25.0f)));
}

// Unlike the controller's start, a slot's end is clamped on the wire but the writer's slot keeps
// its own value, so the two sides differ afterwards.
TEST(AnimCtrlNet, SlotEndsOutsideTheRangeAreClampedButKept)
{
    struct SCase
    {
        double m_fEnd;
        Bytes m_viEnd;
        const char* m_pkWarning;
    };
    const SCase kaxCases[] = {
        {49.0, {0x00, 0x00}, "AnimCtrl diff is <0 secs! client anim will be broken (2)"},
        {50.0 + 700.0, {0xFF, 0xFF}, "AnimCtrl exceeds 655 secs! client anim will be broken"},
    };
    for (const SCase& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_fEnd);
        // Speed 25 is the default and is not sent, which puts the end's 16 bits directly behind
        // the five leading bits.
        CBaseAnim xSlot = AnimNetSlot(0, 0, 0, 0, krCase.m_fEnd, 25.0f);
        modeltest::CLogCapture xLog;
        const Bytes viBytes = modeltest::WriteBytes([&](YArc& p_rxArc) { DoBaseSlotNetwork(p_rxArc, xSlot, 50.0); });
        // 000 0 1, then the 16 bits of the offset.
        ASSERT_EQ(viBytes.size(), 6u);
        EXPECT_EQ(viBytes[3] & 0xF8, 0x08);
        // The offset straddles three bytes: 3 low bits of the fourth, all 8 of the fifth and 5
        // high bits of the sixth, which makes 16.
        const uint32_t iSent = ((viBytes[3] & 0x07u) << 13) | (viBytes[4] << 5) | (viBytes[5] >> 3);
        EXPECT_EQ(iSent, static_cast<uint32_t>(krCase.m_viEnd[0] << 8 | krCase.m_viEnd[1]));
        EXPECT_EQ(xLog.Texts(kpkAnimCtrlChannel), (std::vector<std::string>{krCase.m_pkWarning}));
        EXPECT_EQ(xSlot.m_fEndTime, krCase.m_fEnd);
    }
}

TEST(AnimCtrlNet, DumpTextOfOneSlot)
{
    const Vesk::CAnimCtrl xCtrl = AnimNetCtrl(2.5, {AnimNetSlot(5, 3, 20, Vesk::kiAnimLoop, -1.0, 25.0f)});
    modeltest::CLogCapture xLog;
    DumpAnimCtrl(xCtrl);
    // Header and slot line are expected as one dump text, not as two entries. The mode is printed
    // as its number, 3 for a loop.
    EXPECT_EQ(modeltest::CLogCapture::Dumps(),
              (std::vector<std::string>{"AnimCtrl Dump: Start:2.500000\n"
                                        "   BSlot 0: AMode:3 End:-1.000000 Speed:25.000000 StartF:3 FCnt:20\n"}));
}

// The reader changes the controller only when the whole form arrived.
TEST(AnimCtrlNet, TruncatedFormsLeaveTheControllerAlone)
{
    // The first slot sends both optional fields, the second neither. Its end 12.0 lies before the
    // reference 20.0 yet must come back unchanged, so slot ends cannot be relative to that
    // reference, or the end would be clamped; they fit an offset from the start, 2 s after 10.0.
    // Animation 300 needs more than one byte.
    Vesk::CAnimCtrl xSent = AnimNetCtrl(10.0, {AnimNetSlot(300, 2, 40, Vesk::kiAnimClamp, 12.0, 12.5f),
                                               AnimNetSlot(7, 0, 20, Vesk::kiAnimLoop, -1.0, 25.0f)});
    const Bytes viFull = AnimNetWrite(xSent, 20.0);
    const CBaseAnim xOld = AnimNetSlot(1, 1, 1, 1, 1.0, 1.0f);
    // Each proper prefix is tried, from empty to one byte short, so a cut inside the head, the
    // count or either slot must leave the old start and slot in place.
    for (size_t iKeep = 0; iKeep < viFull.size(); ++iKeep) {
        SCOPED_TRACE(iKeep);
        Vesk::CAnimCtrl xRead = AnimNetCtrl(-5.0, {xOld});
        const Bytes viCut(viFull.begin(), viFull.begin() + static_cast<ptrdiff_t>(iKeep));
        modeltest::ReadBytes(viCut, [&](YArc& p_rxArc) { EXPECT_FALSE(DoAnimCtrlNetwork(p_rxArc, xRead, 20.0)); });
        EXPECT_EQ(xRead.GetStartTime(), -5.0);
        ASSERT_EQ(xRead.GetBaseAnims().NumEntries(), 1);
        EXPECT_TRUE(AnimNetSameSlot(xRead.GetBaseAnims()[0], xOld));
    }
    Vesk::CAnimCtrl xRead;
    EXPECT_TRUE(
        modeltest::ReadBytes(viFull, [&](YArc& p_rxArc) { EXPECT_TRUE(DoAnimCtrlNetwork(p_rxArc, xRead, 20.0)); }));
    EXPECT_DOUBLE_EQ(xRead.GetStartTime(), 10.0);
    ASSERT_EQ(xRead.GetBaseAnims().NumEntries(), 2);
    EXPECT_TRUE(AnimNetSameSlot(xRead.GetBaseAnims()[0], xSent.GetBaseAnims()[0]));
    EXPECT_TRUE(AnimNetSameSlot(xRead.GetBaseAnims()[1], xSent.GetBaseAnims()[1]));
}

// A true result means a slot is left to play; an empty controller, or one whose last slot ended,
// gives false. Validation changes the controller in place.
TEST(AnimCtrlNet, ValidateRetiresAndSettlesSlots)
{
    Vesk::CAnimCtrl xEmpty;
    EXPECT_FALSE(ValidateAnimCtrl(xEmpty, 1.0));

    // A first slot that ended is removed; the start moves to its end.
    Vesk::CAnimCtrl xEnded =
        AnimNetCtrl(0.0, {AnimNetSlot(1, 0, 10, 1, 5.0, 25.0f), AnimNetSlot(2, 0, 100, 3, -1.0, 25.0f)});
    // Slot 1 ended at 5.0, before now = 6.0. Slot 2 then counts from 5.0 and runs 100 / 25 = 4 s,
    // so it is still playing and stays.
    EXPECT_TRUE(ValidateAnimCtrl(xEnded, 6.0));
    EXPECT_DOUBLE_EQ(xEnded.GetStartTime(), 5.0);
    ASSERT_EQ(xEnded.GetBaseAnims().NumEntries(), 1);
    EXPECT_EQ(xEnded.GetBaseAnims()[0].m_iAnimIndex, 2);

    Vesk::CAnimCtrl xAllEnded = AnimNetCtrl(0.0, {AnimNetSlot(1, 0, 10, 1, 5.0, 25.0f)});
    EXPECT_FALSE(ValidateAnimCtrl(xAllEnded, 6.0));
    // The start moves to the end of the removed slot even when no slot is left to play.
    EXPECT_DOUBLE_EQ(xAllEnded.GetStartTime(), 5.0);

    // Open slots that all played out compete: one is left.
    Vesk::CAnimCtrl xCompeting =
        AnimNetCtrl(0.0, {AnimNetSlot(1, 0, 10, 0, -1.0, 25.0f), AnimNetSlot(2, 0, 10, 0, -1.0, 25.0f)});
    modeltest::CLogCapture xLog;
    // Each slot runs 10 / 25 = 0.4 s and has no end, so at 10.0 both are long done. The first of
    // them is the one kept.
    EXPECT_TRUE(ValidateAnimCtrl(xCompeting, 10.0));
    EXPECT_EQ(xLog.Texts(kpkAnimCtrlChannel), (std::vector<std::string>{"Validate: competing base-anim-slots found!"}));
    ASSERT_EQ(xCompeting.GetBaseAnims().NumEntries(), 1);
    EXPECT_EQ(xCompeting.GetBaseAnims()[0].m_iAnimIndex, 1);
    EXPECT_DOUBLE_EQ(xCompeting.GetStartTime(), 10.0);  // a hold starts now

    struct SCase
    {
        CBaseAnim m_xSlot;
        double m_fNow;
        double m_fStart;
        int32_t m_iMode;
        int32_t m_iStartFrame;
    };
    const SCase kaxCases[] = {
        // Still playing: nothing moves.
        {AnimNetSlot(1, 0, 100, Vesk::kiAnimLoop, -1.0, 25.0f), 2.0, 0.0, Vesk::kiAnimLoop, 0},
        // A loop of 25 frames at 25 per second runs 1 s: moved by 3 runs.
        {AnimNetSlot(1, 0, 25, Vesk::kiAnimLoop, -1.0, 25.0f), 3.5, 3.0, Vesk::kiAnimLoop, 0},
        {AnimNetSlot(1, 0, 50, Vesk::kiAnimPingPong, -1.0, 25.0f), 5.0, 4.0, Vesk::kiAnimPingPong, 0},
        // A clamp slot past its run holds its last frame from now on.
        {AnimNetSlot(1, 5, 10, Vesk::kiAnimClamp, -1.0, 10.0f), 2.0, 2.0, Vesk::kiAnimFirstFrame, 14},
        // No run length (no frames): a hold, not a division by zero.
        {AnimNetSlot(1, 5, 0, Vesk::kiAnimLoop, -1.0, 25.0f), 2.0, 2.0, Vesk::kiAnimFirstFrame, 5},
        {AnimNetSlot(1, 5, 0, Vesk::kiAnimClamp, -1.0, 0.0f), 2.0, 2.0, Vesk::kiAnimFirstFrame, 5},
    };
    for (const SCase& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_fNow);
        Vesk::CAnimCtrl xCtrl = AnimNetCtrl(0.0, {krCase.m_xSlot});
        EXPECT_TRUE(ValidateAnimCtrl(xCtrl, krCase.m_fNow));
        EXPECT_DOUBLE_EQ(xCtrl.GetStartTime(), krCase.m_fStart);
        ASSERT_EQ(xCtrl.GetBaseAnims().NumEntries(), 1);
        EXPECT_EQ(xCtrl.GetBaseAnims()[0].m_eAnimMode, krCase.m_iMode);
        EXPECT_EQ(xCtrl.GetBaseAnims()[0].m_iStartFrame, krCase.m_iStartFrame);
    }
}

TEST(AnimCtrlNet, LoopModes)
{
    // The range goes past the loop modes 3 to 5 on both sides and includes a negative mode.
    for (int32_t iMode = -1; iMode <= 6; ++iMode) {
        EXPECT_EQ(IsLoopMode(iMode), iMode >= 3 && iMode <= 5) << iMode;
    }
}
