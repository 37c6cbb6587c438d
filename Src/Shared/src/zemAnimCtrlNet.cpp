/*
 * Sends a Vesk::CAnimCtrl through an archive in compact form, prints it as text and tidies it as
 * time passes. DoAnimCtrlNetwork serves both directions: it packs the controller start as an
 * offset back from a reference time, then hands the slots one by one to DoBaseSlotNetwork, which
 * packs end times as offsets from that start. Times travel as hundredths of a second, so writer
 * and reader have to work from the same rounded start. ValidateAnimCtrl is separate from the
 * transfer: it drops finished slots and, once nothing plays any more, rebases or freezes the first
 * slot.
 */
#include "zem/zemAnimCtrlNet.h"

#include "yem/DynArray.h"
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "yem/yStr.h"
#include "zem/zemLog.h"
#include "zemFixPacker.h"
#include "zemPackedIntArc.h"

#include <cmath>
#include <cstdint>

namespace ZEM {

namespace {

// The largest offset a 16-bit field holds, in hundredths: 65535 stands for 655.35 seconds.
constexpr int32_t kiAnimNetMaxDiff = 65535;
constexpr float kfAnimNetStep = 0.01f;

// Hundredths in single precision, rounded to nearest; kept inside int32 so
// the warnings can print them. NaN gives 0.
int32_t AnimNetHundredths(double p_fSeconds)
{
    const float fValue = std::nearbyint(static_cast<float>(p_fSeconds) / kfAnimNetStep);
    if (!(fValue == fValue)) {
        return 0;
    }
    // 2147483520 is the largest float below 2^31. Casting a float of 2^31 or more to int32 is
    // undefined, so the upper end saturates here.
    if (fValue >= 2147483520.0f) {
        return INT32_MAX;
    }
    return fValue <= -2147483648.0f ? INT32_MIN : static_cast<int32_t>(fValue);
}

// Limits an offset to the range of its 16-bit field: above 65535 it becomes 65535, below 0 it
// becomes 0, both with a warning. p_iWhich only picks the text for the negative case, 1 for the
// controller start and otherwise a slot end.
int32_t AnimNetClampDiff(int32_t p_iDiff, int32_t p_iWhich)
{
    if (p_iDiff > kiAnimNetMaxDiff) {
        LogPrint(kpkAnimCtrlChannel, kiLogWarn, "AnimCtrl exceeds 655 secs! client anim will be broken");
        return kiAnimNetMaxDiff;
    }
    if (p_iDiff >= 0) {
        return p_iDiff;
    }
    if (p_iWhich == 1) {
        LogPrint(kpkAnimCtrlChannel, kiLogWarn, "AnimCtrl diff(%i) is <0 secs! client anim will be broken (1)",
                 p_iDiff);
    } else {
        LogPrint(kpkAnimCtrlChannel, kiLogWarn, "AnimCtrl diff is <0 secs! client anim will be broken (2)");
    }
    return 0;
}

// A slot number that cannot be byte-packed above 0 goes as 0, so the slot
// stays decodable.
bool AnimNetDoCount(CPackedIntArc& p_rxInts, YArc& p_rxArc, int32_t& p_riValue, const char* p_pkName)
{
    uint32_t dwValue = 0;
    if (p_rxArc.Writing()) {
        if (p_riValue >= 0 && static_cast<uint32_t>(p_riValue) < CPackedIntArc::kdwLimit) {
            dwValue = static_cast<uint32_t>(p_riValue);
        } else {
            LogPrint(kpkAnimCtrlChannel, kiLogWarn, "AnimCtrl %s %i cannot be sent, sent as 0", p_pkName, p_riValue);
        }
        return p_rxInts.DoUInt(dwValue, 0);
    }
    // When reading, p_riValue is assigned only after success, so a failed read leaves the old
    // number in place.
    if (!p_rxInts.DoUInt(dwValue, 0)) {
        return false;
    }
    p_riValue = static_cast<int32_t>(dwValue);
    return true;
}

bool AnimNetEndValid(double p_fEnd)
{
    return p_fEnd != -1.0 && std::isfinite(p_fEnd);
}

// Writes or reads a slot end relative to the controller start. With a start of 10.0 and an end of
// 12.5 the writer sends 250, and the reader rebuilds 10.0 + 250 * 0.01. An end before the start
// goes as 0 and arrives equal to the start.
void AnimNetDoEnd(CFixPacker& p_rxPacker, Vesk::CAnimCtrl::CBaseAnim& p_rxSlot, double p_fCtrlStart)
{
    int32_t iDiff = 0;
    if (p_rxPacker.Writing()) {
        iDiff = AnimNetClampDiff(AnimNetHundredths(p_rxSlot.m_fEndTime - p_fCtrlStart), 2);
    }
    p_rxPacker.Int(iDiff, 16, 0, __LINE__, "iDiff");
    if (!p_rxPacker.Writing()) {
        p_rxSlot.m_fEndTime = p_fCtrlStart + iDiff * 0.01;
    }
}

// The length of one run: the time the time-to-frame mapping takes over the
// frames at the slot's speed. 0 when either is 0 or less.
float AnimNetRunLength(const Vesk::CAnimCtrl::CBaseAnim& p_krSlot)
{
    // The negated comparison makes a NaN speed count as no length too.
    if (p_krSlot.m_iFrameCount <= 0 || !(p_krSlot.m_fSpeed > 0.0f)) {
        return 0.0f;
    }
    return static_cast<float>(p_krSlot.m_iFrameCount) / p_krSlot.m_fSpeed;
}

// A slot with an end time counts as playing, since ValidateAnimCtrl removes expired ones from the
// front. An open-ended slot plays until it reaches its last frame: with 30 frames from frame 0 at
// speed 15 it is at frame 28.5 after 1.9 seconds and still plays, but at 2 seconds it does not.
bool AnimNetStillPlays(const Vesk::CAnimCtrl::CBaseAnim& p_krSlot, double p_fStart, double p_fNow)
{
    if (!p_krSlot.IsOpenEnded()) {
        return true;
    }
    const float fFrame =
        static_cast<float>(p_krSlot.m_iStartFrame) + static_cast<float>(p_fNow - p_fStart) * p_krSlot.m_fSpeed;
    return fFrame < static_cast<float>(p_krSlot.m_iFrameCount - 1);
}

// Brings the first slot into a steady state so that its elapsed time does not grow without limit.
// A first-frame slot just restarts now, a looping one drops its completed runs, and a finished one
// is frozen on the frame it reached.
void AnimNetSettleFirst(Vesk::CAnimCtrl& p_rxCtrl, double p_fNow)
{
    Vesk::CAnimCtrl::CBaseAnim& rxSlot = p_rxCtrl.GetBaseAnims()[0];
    if (rxSlot.m_eAnimMode == Vesk::kiAnimFirstFrame) {
        p_rxCtrl.SetStartTime(p_fNow);
        return;
    }
    const float fElapsed = static_cast<float>(p_fNow - p_rxCtrl.GetStartTime());
    const float fRun = AnimNetRunLength(rxSlot);
    // Still inside the first run, so there is nothing to drop or freeze yet.
    if (fRun > 0.0f && !(fElapsed > fRun)) {
        return;
    }
    if (fRun > 0.0f && IsLoopMode(rxSlot.m_eAnimMode)) {
        // Only whole runs are skipped. With a run of 2 seconds and 5 elapsed, trunc(2.5) gives 2
        // runs, the start moves on by 4 seconds and 1 second stays elapsed.
        const float fRuns = std::trunc(fElapsed / fRun);
        p_rxCtrl.SetStartTime(p_rxCtrl.GetStartTime() + static_cast<double>(fRuns * fRun));
        return;
    }
    // Without a run length the slot cannot loop or end: it holds its frame.
    rxSlot.m_iStartFrame +=
        Vesk::AnimMapTimeToFrame(rxSlot.m_eAnimMode, fElapsed, rxSlot.m_iFrameCount, rxSlot.m_fSpeed);
    // Changed after the mapping above, which still needs the old mode to find the frame reached.
    rxSlot.m_eAnimMode = Vesk::kiAnimFirstFrame;
    p_rxCtrl.SetStartTime(p_fNow);
}

}  // namespace

bool IsLoopMode(int32_t p_iMode)
{
    return p_iMode == Vesk::kiAnimLoop || p_iMode == Vesk::kiAnimReverseLoop || p_iMode == Vesk::kiAnimPingPong;
}

// Transfers one slot in either direction; the field order is the format. Speed and end time are
// sent only if their flag is set, which keeps a default slot short. Returns whether the archive is
// still open.
bool DoBaseSlotNetwork(YArc& p_rxArc, Vesk::CAnimCtrl::CBaseAnim& p_rxSlot, double p_fCtrlStart)
{
    CPackedIntArc xInts(p_rxArc);
    if (!AnimNetDoCount(xInts, p_rxArc, p_rxSlot.m_iAnimIndex, "animation") ||
        !AnimNetDoCount(xInts, p_rxArc, p_rxSlot.m_iStartFrame, "start frame") ||
        !AnimNetDoCount(xInts, p_rxArc, p_rxSlot.m_iFrameCount, "frame count")) {
        return false;
    }
    CFixPacker xPacker(p_rxArc, __FILE__);
    xPacker.Int(p_rxSlot.m_eAnimMode, 3, 0, __LINE__, "(int&)p_rxBAS.m_eAnimMode");
    // These two values matter to the writer; a reader has them replaced by the flags it reads
    // next.
    bool bSpeed = p_rxSlot.m_fSpeed != Vesk::CAnimCtrl::kfDefaultSpeed;
    bool bTime = AnimNetEndValid(p_rxSlot.m_fEndTime);
    xPacker.Bool(bSpeed, __LINE__, "bSpeed");
    xPacker.Bool(bTime, __LINE__, "bTime");
    // A reader starts from the defaults, because a field whose flag is off does not arrive.
    if (!xPacker.Writing()) {
        p_rxSlot.m_fSpeed = Vesk::CAnimCtrl::kfDefaultSpeed;
        p_rxSlot.m_fEndTime = -1.0;
    }
    if (bSpeed) {
        xPacker.Float(p_rxSlot.m_fSpeed, 0, 16, kfAnimNetStep, __LINE__, "p_rxBAS.m_fSpeed");
    }
    if (bTime) {
        // The writer's own end stays; only the sent offset is clamped.
        Vesk::CAnimCtrl::CBaseAnim xEnd = p_rxSlot;
        AnimNetDoEnd(xPacker, xEnd, p_fCtrlStart);
        if (!xPacker.Writing()) {
            p_rxSlot.m_fEndTime = xEnd.m_fEndTime;
        }
    }
    xPacker.Flush();
    return p_rxArc.IsOpen();
}

bool DoAnimCtrlNetwork(YArc& p_rxArc, Vesk::CAnimCtrl& p_rxCtrl, double p_fReference)
{
    const bool bWriting = p_rxArc.Writing();
    if (!bWriting && !p_rxArc.Reading()) {
        return false;
    }
    CFixPacker xPacker(p_rxArc, __FILE__);
    int32_t iDiff = 0;
    int32_t iC = 0;
    // The offset counts backwards: a reference of 100.0 and a start of 97.5 give 250.
    if (bWriting) {
        // A start or reference that is not finite goes as 0, like one after
        // the reference: converting it to an integer is undefined.
        const double fOffset = -(p_rxCtrl.GetStartTime() - p_fReference);
        iDiff = AnimNetClampDiff(std::isfinite(fOffset) ? AnimNetHundredths(fOffset) : INT32_MIN, 1);
        iC = p_rxCtrl.GetBaseAnims().NumEntries();
    }
    xPacker.Int(iDiff, 16, 0, __LINE__, "iDiff");
    // Rebuilt from the rounded, clamped offset on both sides. The writer adopts this start as
    // well, so its slot ends are measured from the same point the reader adds them to.
    const double fStart = p_fReference - iDiff * 0.01;
    xPacker.Int(iC, 8, 0, __LINE__, "iC");
    // The slots open packers of their own on the same archive, so the pending header bits have to
    // be out first.
    xPacker.Flush();
    if (bWriting) {
        p_rxCtrl.SetStartTime(fStart);
        for (int32_t i = 0; i < iC; ++i) {
            DoBaseSlotNetwork(p_rxArc, p_rxCtrl.GetBaseAnims()[i], fStart);
        }
        return p_rxArc.Writing();
    }
    // Slots are read into a local array and the controller is touched only once the whole form has
    // arrived, so a broken transfer cannot leave it half updated.
    DynArray<Vesk::CAnimCtrl::CBaseAnim> vxSlots;
    vxSlots.SetArraySize(p_rxArc.Reading() ? iC : 0);
    for (int32_t i = 0; i < vxSlots.NumEntries(); ++i) {
        if (!DoBaseSlotNetwork(p_rxArc, vxSlots[i], fStart)) {
            break;
        }
    }
    if (!p_rxArc.Reading()) {
        LogPrint(kpkAnimCtrlChannel, kiLogError, "AnimCtrl: network form ended early, controller kept");
        return false;
    }
    p_rxCtrl.SetStartTime(fStart);
    p_rxCtrl.GetBaseAnims() = vxSlots;
    return true;
}

void DumpAnimCtrl(const Vesk::CAnimCtrl& p_krCtrl)
{
    YStr sText;
    sText.Format("AnimCtrl Dump: Start:%f\n", p_krCtrl.GetStartTime());
    const DynArray<Vesk::CAnimCtrl::CBaseAnim>& kvxSlots = p_krCtrl.GetBaseAnims();
    for (int32_t i = 0; i < kvxSlots.NumEntries(); ++i) {
        const Vesk::CAnimCtrl::CBaseAnim& krSlot = kvxSlots[i];
        YStr sLine;
        sLine.Format("   BSlot %i: AMode:%i End:%f Speed:%f StartF:%i FCnt:%i\n", i, krSlot.m_eAnimMode,
                     krSlot.m_fEndTime, static_cast<double>(krSlot.m_fSpeed), krSlot.m_iStartFrame,
                     krSlot.m_iFrameCount);
        sText += sLine;
    }
    DumpPrint("%s", sText.c_str());
}

// Advances the controller to p_fNow and returns false once no slot is left. After the leading
// expired slots are gone, one slot that still plays is enough to leave the rest alone.
bool ValidateAnimCtrl(Vesk::CAnimCtrl& p_rxCtrl, double p_fNow)
{
    DynArray<Vesk::CAnimCtrl::CBaseAnim>& rvxSlots = p_rxCtrl.GetBaseAnims();
    // A finished slot passes its end on as the start of the next one: if slot 0 ended at 12 and
    // now is 13, the next slot has already played for 1 second. The end has to be read before the
    // entry is deleted.
    while (rvxSlots.NumEntries() > 0 && !rvxSlots[0].IsOpenEnded() && rvxSlots[0].m_fEndTime < p_fNow) {
        p_rxCtrl.SetStartTime(rvxSlots[0].m_fEndTime);
        rvxSlots.DeleteEntry(0);
    }
    if (rvxSlots.NumEntries() == 0) {
        return false;
    }
    for (const Vesk::CAnimCtrl::CBaseAnim& krSlot : rvxSlots) {
        if (AnimNetStillPlays(krSlot, p_rxCtrl.GetStartTime(), p_fNow)) {
            return true;
        }
    }
    // Getting here means that the remaining slots are open-ended and have run out, so nothing
    // would ever move on to the later ones; the first is kept.
    if (rvxSlots.NumEntries() > 1) {
        LogPrint(kpkAnimCtrlChannel, kiLogWarn, "Validate: competing base-anim-slots found!");
        rvxSlots.SetArraySize(1);
    }
    AnimNetSettleFirst(p_rxCtrl, p_fNow);
    return true;
}

}  // namespace ZEM
