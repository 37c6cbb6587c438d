/*
 * Gives the sequencer one replaceable access point for sounds. SeqSoundMgr answers the manager set
 * through SetSeqSoundMgr, or, when none is set, a built-in forwarder that checks before each call
 * that the client sound manager exists.
 */
#include "clnSeq/clnSeqSound.h"

#include "clnSound/clnSoundMgrCln.h"

namespace {

// Forwards to the client sound manager while it exists; never makes one.
class CSeqClientSound final : public cln::ISeqSoundMgr
{
public:
    int32_t PlayGlobalSample(const YStr& p_krName, int32_t p_iVolume, float p_fRate, bool p_bLoop, int32_t p_iTrack,
                             int32_t p_iPan, int32_t p_iPriority) override
    {
        if (!cln::CSoundMgrCln::Exists()) {
            // Without a manager both play calls answer -1 as the handle.
            return -1;
        }
        return cln::CSoundMgrCln::Get().PlayGlobalSample(p_krName, p_iVolume, p_fRate, p_bLoop, p_iTrack, p_iPan,
                                                         p_iPriority);
    }
    int32_t Play3DSample(const YStr& p_krName, const Vec3& p_krvPos, int32_t p_iVolume, float p_fRate, float p_fMin,
                         float p_fMax, float p_fHearing, int32_t p_iTrack, const YStr& p_krTriggerType, bool p_bLoop,
                         int32_t p_iPriority) override
    {
        if (!cln::CSoundMgrCln::Exists()) {
            return -1;
        }
        return cln::CSoundMgrCln::Get().Play3DSample(p_krName, p_krvPos, p_iVolume, p_fRate, p_fMin, p_fMax, p_fHearing,
                                                     p_iTrack, p_krTriggerType, p_bLoop, p_iPriority);
    }
    void StopSound(int32_t p_iHandle) override
    {
        if (cln::CSoundMgrCln::Exists()) {
            cln::CSoundMgrCln::Get().StopSound(p_iHandle);
        }
    }
    bool IsSoundValid(int32_t p_iHandle) override
    {
        return cln::CSoundMgrCln::Exists() && cln::CSoundMgrCln::Get().IsSoundValid(p_iHandle);
    }
    double GetSampleLength(int32_t p_iHandle) override
    {
        // Without a manager the length is 0.0, so a missing manager looks like an empty sample.
        return cln::CSoundMgrCln::Exists() ? cln::CSoundMgrCln::Get().GetSampleLength(p_iHandle) : 0.0;
    }
};

// Not owned: nothing here deletes it, so whoever sets it must keep it alive until it is replaced.
cln::ISeqSoundMgr* g_pxSeqSoundMgr = nullptr;

}  // namespace

namespace cln {

// A reference kept across SetSeqSoundMgr still means the earlier manager, so fetch it again after
// a change.
ISeqSoundMgr& SeqSoundMgr()
{
    static CSeqClientSound s_xProgram;
    return g_pxSeqSoundMgr != nullptr ? *g_pxSeqSoundMgr : s_xProgram;
}

// Returns the earlier pointer so that the caller can put it back later; null brings the built-in
// forwarder back.
ISeqSoundMgr* SetSeqSoundMgr(ISeqSoundMgr* p_pxMgr)
{
    ISeqSoundMgr* pxOld = g_pxSeqSoundMgr;
    g_pxSeqSoundMgr = p_pxMgr;
    return pxOld;
}

}  // namespace cln
