#pragma once
// What the sequencer's items ask of the client sound manager: global and
// positional samples by name, and the handles they return. The program's
// answer is the client sound manager while it exists; without it every
// play answers -1, as with sound switched off.
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>

namespace cln {

// A sample name that begins with this character is a complete path, used
// unchanged; any other lies below the game's sound folder.
inline constexpr char kcSeqSoundFullPath = '\xA7';

class ISeqSoundMgr
{
public:
    virtual ~ISeqSoundMgr() = default;
    // Handles; -1 when nothing plays.
    virtual int32_t PlayGlobalSample(const YStr& p_krName, int32_t p_iVolume, float p_fRate, bool p_bLoop,
                                     int32_t p_iTrack, int32_t p_iPan, int32_t p_iPriority) = 0;
    virtual int32_t Play3DSample(const YStr& p_krName, const Vec3& p_krvPos, int32_t p_iVolume, float p_fRate,
                                 float p_fMin, float p_fMax, float p_fHearing, int32_t p_iTrack,
                                 const YStr& p_krTriggerType, bool p_bLoop, int32_t p_iPriority) = 0;
    // Stale handles do nothing and answer false or 0.
    virtual void StopSound(int32_t p_iHandle) = 0;
    virtual bool IsSoundValid(int32_t p_iHandle) = 0;
    virtual double GetSampleLength(int32_t p_iHandle) = 0;
};

// The installed one, else the program's over the client sound manager.
ISeqSoundMgr& SeqSoundMgr();
// Null goes back to the program's; returns the one installed before.
ISeqSoundMgr* SetSeqSoundMgr(ISeqSoundMgr* p_pxMgr);

}  // namespace cln
