/*
 * Describes sound events as weighted lists of sounds, moves them through an archive and picks one
 * sound for a random number. Received sounds pass the weight and file name tests before they join
 * an event. The total weight is derived from the accepted sounds, and PickSoundFor relies on it
 * matching them.
 */
#include "zem/zemSoundEvent.h"

#include "yem/yArc.h"
#include "yem/yLog.h"
#include "yem/yPathFuncs.h"
#include "zem/zemLog.h"

namespace ZEM {

namespace {

constexpr const char* kpkSoundEventChannel = "SoundEventMgr";

// Fails the sound received from p_pkWhere; true when it may stay.
bool SoundEvtDefAcceptable(const CSoundDef& p_krSound, const char* p_pkWhere)
{
    // With weights of at least 1, the running sum in PickSoundFor rises at each step, so each
    // sound owns a share of the range.
    if (p_krSound.m_iRandomWeight < 1) {
        LogPrint(kpkSoundEventChannel, kiLogWarn, "randomweight %d below 1: '%s' in %s", p_krSound.m_iRandomWeight,
                 p_krSound.m_sFile.c_str(), p_pkWhere);
        return false;
    }
    return SoundFileNameOk(p_krSound.m_sFile, p_pkWhere);
}

}  // namespace

bool SoundFileNameOk(const YStr& p_krFile, const char* p_pkWhere)
{
    YStr sConfined;
    // No file name is acceptable, and testing this first means GetAt(0) has a character to read.
    if (p_krFile.IsEmpty()) {
        return true;
    }
    if (p_krFile.GetAt(0) == kcSoundCompletePathMark) {
        LogPrint(kpkSoundEventChannel, kiLogWarn, "Sound file name claims a complete path: '%s' in %s",
                 p_krFile.c_str() + 1, p_pkWhere);
        return false;
    }
    if (!YConfinePath("", p_krFile.c_str(), sConfined)) {
        LogPrint(kpkSoundEventChannel, kiLogWarn, "Sound file name leaves the sound folder: '%s' in %s",
                 p_krFile.c_str(), p_pkWhere);
        return false;
    }
    return true;
}

// The order of these calls is the stored format, shared by writing and reading, so a field moved
// or added here changes both sides.
void CSoundDef::DoYArc(YArc& p_rxArc)
{
    ::DoYArc(p_rxArc, m_sFile);
    ::DoYArc(p_rxArc, m_iVolume);
    ::DoYArc(p_rxArc, m_fPitch);
    ::DoYArc(p_rxArc, m_dwFlags);
    ::DoYArc(p_rxArc, m_fPanning);
    ::DoYArc(p_rxArc, m_fMinFadeDist);
    ::DoYArc(p_rxArc, m_fMaxFadeDist);
    ::DoYArc(p_rxArc, m_fMaxHearingDist);
    ::DoYArc(p_rxArc, m_iRandomWeight);
    ::DoYArc(p_rxArc, m_sType);
}

void CSoundEvent::UpdateTotalWeight()
{
    int64_t iTotal = 0;
    for (const CSoundDef& krSound : m_axSounds) {
        iTotal += krSound.m_iRandomWeight;
    }
    // Summed in 64 bits and capped: two weights of 2000000000 give 2147483647 instead of
    // overflowing.
    m_iTotalWeight = iTotal > INT32_MAX ? INT32_MAX : static_cast<int32_t>(iTotal);
}

void CSoundEvent::DoYArc(YArc& p_rxArc)
{
    if (p_rxArc.Writing()) {
        int32_t iCount = m_axSounds.NumEntries();
        ::DoYArc(p_rxArc, m_iTotalWeight);
        ::DoYArc(p_rxArc, m_sName);
        ::DoYArc(p_rxArc, m_bGlobal);
        ::DoYArc(p_rxArc, m_bSequential);
        ::DoYArc(p_rxArc, iCount);
        for (CSoundDef& rxSound : m_axSounds) {
            rxSound.DoYArc(p_rxArc);
        }
        return;
    }
    CSoundEvent xRead;
    int32_t iCount = 0;
    ::DoYArc(p_rxArc, xRead.m_iTotalWeight);
    ::DoYArc(p_rxArc, xRead.m_sName);
    ::DoYArc(p_rxArc, xRead.m_bGlobal);
    ::DoYArc(p_rxArc, xRead.m_bSequential);
    ::DoYArc(p_rxArc, iCount);
    if (iCount < 0) {
        LogPrint(kpkSoundEventChannel, kiLogWarn, "sound event '%s' with %d sounds refused", xRead.m_sName.c_str(),
                 iCount);
        p_rxArc.Drop();
        return;
    }
    // One sound at a time: a damaged count costs only what really arrives.
    for (int32_t i = 0; i < iCount && p_rxArc.IsOpen(); ++i) {
        CSoundDef xSound;
        xSound.DoYArc(p_rxArc);
        // A refused sound is left out while the event itself stays, possibly with no sounds at
        // all.
        if (p_rxArc.IsOpen() && SoundEvtDefAcceptable(xSound, "the server's event table")) {
            xRead.m_axSounds.AddEntry(xSound);
        }
    }
    if (!p_rxArc.IsOpen()) {
        return;
    }
    // CSoundEventMgr compares against lower-case names, so a received name must be stored that
    // way.
    xRead.m_sName = xRead.m_sName.ToLower();
    xRead.UpdateTotalWeight();
    *this = xRead;
}

int32_t PickSoundFor(const CSoundEvent& p_krEvent, uint32_t p_dwRandom)
{
    const int32_t kiCount = p_krEvent.m_axSounds.NumEntries();
    if (kiCount <= 1) {
        // Gives -1 for an event without sounds and 0 for a single one.
        return kiCount - 1;
    }
    // As weights are at least 1, a total equal to the count means they are all 1, and a plain
    // modulo is enough.
    if (p_krEvent.m_iTotalWeight == kiCount || p_krEvent.m_iTotalWeight < 1) {
        return static_cast<int32_t>(p_dwRandom % static_cast<uint32_t>(kiCount));
    }
    const uint32_t kdwTarget = p_dwRandom % static_cast<uint32_t>(p_krEvent.m_iTotalWeight);
    int64_t iSum = 0;
    for (int32_t i = 0; i < kiCount; ++i) {
        iSum += p_krEvent.m_axSounds[i].m_iRandomWeight;
        // For weights 1, 3, 2 the total is 6. A random number of 10 gives target 4, the sums run
        // 1, 4, 6, and the first above 4 selects index 2.
        if (iSum > static_cast<int64_t>(kdwTarget)) {
            return i;
        }
    }
    // Reached only if the total is larger than the real sum, as when the list changed without
    // UpdateTotalWeight.
    return kiCount - 1;
}

}  // namespace ZEM
