/*
 * Packs batches of projectiles into a game command and reads them back. The same functions serve
 * both directions, with the archive's mode deciding, so their field order is the format. A batch
 * holds the kind count and kinds, then the projectile count and, unless that is zero, a base time
 * and the projectiles, which name their kind by index. The reader checks counts against the bytes
 * left before it makes room, and hands its arrays over only when the whole batch has been read.
 */
#include "zem/zemProjectile.h"

#include "yem/yArc.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zem/zemCmdGame.h"
#include "zemCmdGameRecords.h"
#include "zemFixPacker.h"
#include "zemPackedIntArc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ZEM {

namespace {

constexpr float kfProjStep = 0.01f;
// The largest distance from a field's minimum that can be sent.
constexpr int64_t kiProjPackMax = CPackedIntArc::kdwLimit - 1;

// Writing clamps a value the packed form cannot hold to its nearest end,
// with a log line: the packer would write nothing and shift every later
// field.
bool ProjDoInt(YArc& p_rxArc, int32_t& p_riValue, int32_t p_iMinimum, const char* p_pkName)
{
    CPackedIntArc xInts(p_rxArc);
    // The packer works with unsigned values. A minimum of -1 becomes 0xFFFFFFFF, and a value of -1
    // is the same number at distance 0; the cast after reading turns it back into -1.
    const uint32_t dwMinimum = static_cast<uint32_t>(p_iMinimum);
    if (!p_rxArc.Writing()) {
        uint32_t dwValue = 0;
        if (!xInts.DoUInt(dwValue, dwMinimum)) {
            return false;
        }
        p_riValue = static_cast<int32_t>(dwValue);
        return true;
    }
    // Taken in 64 bits because 2147483647 with a minimum of -1 gives 2147483648, too large for 32
    // bits.
    const int64_t iDiff = static_cast<int64_t>(p_riValue) - p_iMinimum;
    const int64_t iSent = std::clamp<int64_t>(iDiff, 0, kiProjPackMax);
    if (iSent != iDiff) {
        LogPrint(kpkProjectileChannel, kiLogWarn, "projectile %s %i cannot be sent, sent as %lli", p_pkName, p_riValue,
                 static_cast<long long>(iSent + p_iMinimum));
    }
    uint32_t dwValue = static_cast<uint32_t>(iSent) + dwMinimum;
    return xInts.DoUInt(dwValue, dwMinimum);
}

// Hundredths of a span, truncated in single precision and kept inside what
// the packed form holds.
int32_t ProjHundredths(double p_fSpan, const char* p_pkName)
{
    // A span of 1.239 seconds gives 123; the remainder is cut off, not rounded.
    const float fValue = std::trunc(static_cast<float>(p_fSpan) / kfProjStep);
    if (fValue >= 0.0f && fValue <= static_cast<float>(kiProjPackMax)) {
        return static_cast<int32_t>(fValue);
    }
    // Values too large get the maximum. Negative ones and NaN, which fails both comparisons above,
    // get 0.
    const int32_t iSent = fValue > 0.0f ? static_cast<int32_t>(kiProjPackMax) : 0;
    LogPrint(kpkProjectileChannel, kiLogWarn, "projectile %s %f cannot be sent, sent as %i", p_pkName,
             static_cast<double>(fValue), iSent);
    return iSent;
}

// Bytes left of p_iBytesLeft since the archive stood at p_iStartCount. Of 100 bytes, 30 used leave
// 70; 120 used give 0 where an unsigned difference would wrap.
uint32_t ProjBytesLeft(const YArc& p_krArc, int32_t p_iStartCount, uint32_t p_iBytesLeft)
{
    const uint32_t iDone = static_cast<uint32_t>(std::max(p_krArc.GetByteCount() - p_iStartCount, 0));
    return iDone < p_iBytesLeft ? p_iBytesLeft - iDone : 0;
}

// Drops the archive, so that nothing more is taken from a batch known to be wrong, and returns
// false for the caller to pass on.
bool ProjRefuse(YArc& p_rxArc, const char* p_pkWhy, uint64_t p_iValue)
{
    LogPrint(kpkProjectileChannel, kiLogError, "projectile batch refused: %s (%llu)", p_pkWhy,
             static_cast<unsigned long long>(p_iValue));
    p_rxArc.Drop();
    return false;
}

bool ProjDoKind(YArc& p_rxArc, CProjectileKind& rxSendData)
{
    // Animation and extra index have -1 as their minimum, so -1 can be sent; the two graphic-set
    // fields start at 0.
    if (!ProjDoInt(p_rxArc, rxSendData.m_iGfxBlock, 0, "graphic-set block") ||
        !ProjDoInt(p_rxArc, rxSendData.m_iGfxIndex, 0, "graphic-set index") ||
        !ProjDoInt(p_rxArc, rxSendData.m_iAnim, -1, "animation") ||
        !ProjDoInt(p_rxArc, rxSendData.m_iExtra, -1, "extra index")) {
        return false;
    }
    CFixPacker xPacker(p_rxArc, __FILE__);
    xPacker.Float(rxSendData.m_fG, -32768, 16, kfProjStep, __LINE__, "rxSendData.m_fG");
    xPacker.Float(rxSendData.m_fD, -32768, 16, kfProjStep, __LINE__, "rxSendData.m_fD");
    // Finishes the packed floats before the next field goes straight to the archive.
    xPacker.Flush();
    return p_rxArc.IsOpen();
}

bool ProjDoCount(YArc& p_rxArc, uint32_t& p_rdwCount)
{
    CPackedIntArc xInts(p_rxArc);
    return xInts.DoUInt(p_rdwCount, 0);
}

}  // namespace

bool DoProjectileKinds(YArc& p_rxArc, DynArray<CProjectileKind>& p_rvxKinds, uint32_t p_iBytesLeft)
{
    const int32_t iStartCount = p_rxArc.GetByteCount();
    uint32_t dwCount = static_cast<uint32_t>(p_rvxKinds.NumEntries());
    if (!ProjDoCount(p_rxArc, dwCount)) {
        return false;
    }
    if (p_rxArc.Reading()) {
        // Each kind takes at least kiMinBytes, so a higher count cannot be right. Checking before
        // SetArraySize keeps a damaged count from requesting a huge array, and dividing avoids the
        // overflow a product could have.
        if (dwCount > ProjBytesLeft(p_rxArc, iStartCount, p_iBytesLeft) / CProjectileKind::kiMinBytes) {
            return ProjRefuse(p_rxArc, "more kinds than bytes", dwCount);
        }
        p_rvxKinds.SetArraySize(static_cast<int32_t>(dwCount));
    }
    for (CProjectileKind& rxKind : p_rvxKinds) {
        if (!ProjDoKind(p_rxArc, rxKind)) {
            return false;
        }
    }
    return p_rxArc.IsOpen();
}

// Handles one projectile, with its times relative to p_fBase, which must be the same value on both
// sides. With base 100, start 100.5 and end 102, the offset is sent as 50 and the duration as 150.
bool DoProjectile(YArc& p_rxArc, CProjectile& p_rxProjectile, double p_fBase)
{
    ::DoYArc(p_rxArc, p_rxProjectile.m_dwShooter);
    ::DoYArc(p_rxArc, p_rxProjectile.m_dwTarget);
    for (Vec3* pvPos : {&p_rxProjectile.m_vStart, &p_rxProjectile.m_vTarget}) {
        ::DoYArc(p_rxArc, pvPos->x);
        ::DoYArc(p_rxArc, pvPos->y);
        ::DoYArc(p_rxArc, pvPos->z);
    }
    for (uint32_t& rdwWord : p_rxProjectile.m_adwWords) {
        ::DoYArc(p_rxArc, rdwWord);
    }
    int32_t iOffset = 0;
    int32_t iDuration = 0;
    if (p_rxArc.Writing()) {
        // The difference is formed in double and narrowed afterwards, so a large clock value does
        // not cost the hundredths.
        iOffset = ProjHundredths(p_rxProjectile.m_fStart - p_fBase, "start offset");
        iDuration = ProjHundredths(p_rxProjectile.m_fEnd - p_rxProjectile.m_fStart, "duration");
    }
    if (!ProjDoInt(p_rxArc, iOffset, 0, "start offset") || !ProjDoInt(p_rxArc, iDuration, 0, "duration") ||
        !ProjDoInt(p_rxArc, p_rxProjectile.m_iKind, 0, "kind index")) {
        return false;
    }
    if (p_rxArc.Reading()) {
        // The end is built on the start just restored, so what was cut off the offset moves both
        // times and leaves the duration alone.
        p_rxProjectile.m_fStart = p_fBase + static_cast<double>(static_cast<float>(iOffset) * kfProjStep);
        p_rxProjectile.m_fEnd =
            p_rxProjectile.m_fStart + static_cast<double>(static_cast<float>(iDuration) * kfProjStep);
    }
    return p_rxArc.IsOpen();
}

bool WriteProjectileBatch(YArc& p_rxArc, DynArray<CProjectileKind>& p_rvxKinds,
                          const DynArray<CProjectile>& p_kvxProjectiles)
{
    if (!p_rxArc.Writing() || !DoProjectileKinds(p_rxArc, p_rvxKinds)) {
        return false;
    }
    uint32_t dwCount = static_cast<uint32_t>(p_kvxProjectiles.NumEntries());
    if (!ProjDoCount(p_rxArc, dwCount)) {
        return false;
    }
    // An empty batch ends after its count. The reader likewise expects no base time then.
    if (dwCount == 0) {
        return p_rxArc.Writing();
    }
    // The earliest start serves as base, so no offset is negative. Starts of 12.0 and 10.5 give
    // base 10.5 and offsets 150 and 0.
    double fBase = p_kvxProjectiles[0].m_fStart;
    for (const CProjectile& krProjectile : p_kvxProjectiles) {
        fBase = std::min(fBase, krProjectile.m_fStart);
    }
    ::DoYArc(p_rxArc, fBase);
    for (const CProjectile& krProjectile : p_kvxProjectiles) {
        // DoProjectile needs an object it could also read into, so it gets a copy of the constant
        // entry.
        CProjectile xSent = krProjectile;
        DoProjectile(p_rxArc, xSent, fBase);
    }
    return p_rxArc.Writing();
}

bool ReadProjectileBatch(YArc& p_rxArc, uint32_t p_iBytesLeft, DynArray<CProjectileKind>& po_rvxKinds,
                         DynArray<CProjectile>& po_rvxProjectiles)
{
    if (!p_rxArc.Reading()) {
        return false;
    }
    // Taken before the kinds, because p_iBytesLeft counts from here and the later check must
    // subtract what they used.
    const int32_t iStartCount = p_rxArc.GetByteCount();
    // Everything is read into local arrays, so a failure at any point leaves the caller's arrays
    // as they were.
    DynArray<CProjectileKind> vxKinds;
    uint32_t dwCount = 0;
    if (!DoProjectileKinds(p_rxArc, vxKinds, p_iBytesLeft) || !ProjDoCount(p_rxArc, dwCount)) {
        LogPrint(kpkProjectileChannel, kiLogError, "projectile batch ended early, nothing taken");
        return false;
    }
    DynArray<CProjectile> vxProjectiles;
    if (dwCount > 0) {
        const uint32_t iLeft = ProjBytesLeft(p_rxArc, iStartCount, p_iBytesLeft);
        // The first test protects the second: the subtraction is unsigned and would wrap to a huge
        // number with fewer bytes left than the base time needs.
        if (iLeft < sizeof(double) || dwCount > (iLeft - sizeof(double)) / CProjectile::kiMinBytes) {
            return ProjRefuse(p_rxArc, "more projectiles than bytes", dwCount);
        }
        double fBase = 0.0;
        ::DoYArc(p_rxArc, fBase);
        // Every start and end time is built on this value, so infinity or NaN would spoil them
        // all.
        if (!std::isfinite(fBase)) {
            return ProjRefuse(p_rxArc, "base time not finite", 0);
        }
        vxProjectiles.SetArraySize(static_cast<int32_t>(dwCount));
        for (CProjectile& rxProjectile : vxProjectiles) {
            if (!DoProjectile(p_rxArc, rxProjectile, fBase)) {
                LogPrint(kpkProjectileChannel, kiLogError, "projectile batch ended early, nothing taken");
                return false;
            }
            // Whoever receives the arrays can then use m_iKind as an index into the kinds without
            // a further check.
            if (rxProjectile.m_iKind < 0 || rxProjectile.m_iKind >= vxKinds.NumEntries()) {
                return ProjRefuse(p_rxArc, "kind index outside the kind table",
                                  static_cast<uint32_t>(rxProjectile.m_iKind));
            }
        }
    }
    // Also covers a batch without projectiles, which has not passed through the loop's checks.
    if (!p_rxArc.Reading()) {
        return false;
    }
    po_rvxKinds = vxKinds;
    po_rvxProjectiles = vxProjectiles;
    return true;
}

bool BuildProjectileCmd(CEvtPointer& po_rxOut, DynArray<CProjectileKind>& p_rvxKinds,
                        const DynArray<CProjectile>& p_kvxProjectiles)
{
    return BuildSGameCmd43(po_rxOut,
                           [&](YArc& p_rxArc) { WriteProjectileBatch(p_rxArc, p_rvxKinds, p_kvxProjectiles); });
}

bool ReadProjectileCmd(const CMsgBlock& p_krBlock, DynArray<CProjectileKind>& po_rvxKinds,
                       DynArray<CProjectile>& po_rvxProjectiles)
{
    // Stays false if the callback is not run. The command counts as read only when both the outer
    // reader and the batch reader succeed.
    bool bTaken = false;
    const bool bRead = ReadSGameCmd43(p_krBlock, [&](YArc& p_rxArc) {
        bTaken = ReadProjectileBatch(p_rxArc, GetCmdBytesLeft(p_krBlock, p_rxArc), po_rvxKinds, po_rvxProjectiles);
    });
    return bRead && bTaken;
}

}  // namespace ZEM
