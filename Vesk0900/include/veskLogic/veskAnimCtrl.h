#pragma once
// The animation controller of one animated object: a queue of base
// animations that follow each other in time, and blend tracks laid over
// them, each with a frame range, a speed, a time-to-frame mode and a weight
// curve over time.
#include "veskCore/veskKeyTrack.h"
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>

class YArc;

namespace Vesk {

// Time-to-frame modes.
constexpr int32_t kiAnimFirstFrame = 0;
constexpr int32_t kiAnimClamp = 1;
constexpr int32_t kiAnimReverse = 2;
constexpr int32_t kiAnimLoop = 3;
constexpr int32_t kiAnimReverseLoop = 4;
constexpr int32_t kiAnimPingPong = 5;

// The frame, 0..frame count - 1, shown p_fElapsed seconds into an animation
// played at p_fSpeed frames per second. Unknown modes count frames forward.
int32_t AnimMapTimeToFrame(int32_t p_iMode, float p_fElapsed, int32_t p_iFrameCount, float p_fSpeed);

// One blend track's state at a time; callers may extend it.
struct CBlendResult
{
    static constexpr uint32_t kiActive = 1;

    int32_t m_iFrame = 0;
    uint32_t m_iFlags = 0;
    float m_fWeight = 0.0f;
};

class CAnimCtrl
{
public:
    static constexpr float kfDefaultSpeed = 25.0f;
    // Weights at or below this leave a track inactive.
    static constexpr float kfMinWeight = 0.005f;

    class CBlendTrack
    {
    public:
        YStr m_sName;
        int32_t m_iID = 0;
        int32_t m_iStartFrame = 0;
        int32_t m_iEndFrame = 0;
        float m_fSpeed = kfDefaultSpeed;
        // Its first and last key times bound the track's active interval.
        CKeyTrack m_xWeightCurve;
        int32_t m_iMapMode = kiAnimClamp;

        // Name, id, frame range, speed and curve; the mode stays.
        void DoYArc(YArc& p_rxArc);
    };

    struct CBaseAnim
    {
        int32_t m_iAnimIndex = -1;  // -1: no animation
        int32_t m_eAnimMode = kiAnimFirstFrame;
        double m_fEndTime = -1.0;  // -1: open, runs until replaced
        int32_t m_iStartFrame = 0;
        int32_t m_iFrameCount = 0;
        float m_fSpeed = kfDefaultSpeed;

        bool IsOpenEnded() const { return m_fEndTime == -1.0; }
    };

    CAnimCtrl();
    virtual ~CAnimCtrl() = default;
    CAnimCtrl(const CAnimCtrl&) = default;
    CAnimCtrl& operator=(const CAnimCtrl&) = default;

    // Base animations are timed from the start time; -1 until set.
    double GetStartTime() const { return m_fStartTime; }
    void SetStartTime(double p_fTime) { m_fStartTime = p_fTime; }

    // Returns the new count.
    int32_t AddBaseAnim(int32_t p_iAnimIndex, int32_t p_iStartFrame, int32_t p_iFrameCount, int32_t p_iMode,
                        double p_fEndTime, float p_fSpeed);
    // The first entry that is open-ended or ends at p_fTime or later; -1 for
    // none.
    int32_t FindBaseAnim(double p_fTime) const;
    // The start time for entries below 1, else the end of the one before;
    // -1 for an entry beyond the queue.
    double GetBaseAnimStart(int32_t p_iEntry) const;
    // -1 outside the entry's time span and for an entry beyond the queue.
    int32_t GetBaseAnimFrame(int32_t p_iEntry, double p_fTime) const;
    // -1 for an empty queue.
    double GetLastBaseAnimEnd() const;
    bool IsEmpty() const { return m_vxBaseAnims.NumEntries() == 0; }
    void ClearBaseAnims() { m_vxBaseAnims.Clear(); }
    DynArray<CBaseAnim>& GetBaseAnims() { return m_vxBaseAnims; }
    const DynArray<CBaseAnim>& GetBaseAnims() const { return m_vxBaseAnims; }

    // Appends a default track named "Slot_" + its index, the controller's
    // serial number and the game time in milliseconds (8 hex digits each).
    int32_t AddBlendTrack(int32_t p_iID);
    // The following tracks move down.
    void RemoveBlendTrack(int32_t p_iIndex);
    void ClearBlendTracks();
    // Exchanges the blend tracks of two controllers; the rest stays.
    void SwapBlendTracks(CAnimCtrl& p_rxOther);
    int32_t FindBlendTrack(int32_t p_iID) const;
    int32_t GetBlendTrackCount() const { return m_vxBlendTracks.NumEntries(); }
    // Null for an index outside the tracks; likewise the operations below
    // do nothing, or give -1 or 0, for such an index.
    CBlendTrack* GetBlendTrack(int32_t p_iIndex);
    const CBlendTrack* GetBlendTrack(int32_t p_iIndex) const;
    int32_t GetBlendTrackID(int32_t p_iIndex) const;
    void AddBlendKey(int32_t p_iIndex, float p_fTime, float p_fWeight);
    void ResetBlendTrack(int32_t p_iIndex);
    void OffsetBlendTrack(int32_t p_iIndex, float p_fDelta);
    // First and last key time; 0 without keys.
    float GetBlendTrackStart(int32_t p_iIndex) const;
    float GetBlendTrackEnd(int32_t p_iIndex) const;
    int32_t GetBlendKeyCount(int32_t p_iIndex) const;
    float EvalBlendTrackWeight(int32_t p_iIndex, float p_fTime) const;
    // The track's state at p_fTime (relative to the start time): active
    // inside its key span when the weight exceeds kfMinWeight.
    CBlendResult EvalBlendTrack(int32_t p_iIndex, float p_fTime) const;
    // Earliest first and latest last key time of all tracks (0, 0 for
    // none), computed once after each change of keys.
    void GetBlendRange(float& po_rfStart, float& po_rfEnd);

    // One result per track, as far as the results reach; the results'
    // entries must extend CBlendResult.
    template <class TResults>
    void EvalBlendTracks(float p_fTime, TResults& po_rxResults) const
    {
        for (int32_t i = 0; i < GetBlendTrackCount() && i < po_rxResults.NumEntries(); ++i) {
            static_cast<CBlendResult&>(po_rxResults[i]) = EvalBlendTrack(i, p_fTime);
        }
    }

    // The base animation at p_fTime: its queue entry, frame and animation
    // index (-1: none, and the results are emptied), then the blend tracks.
    // False when no entry plays then or its animation is not below
    // p_iSetCount.
    template <class TResults>
    bool Evaluate(int32_t p_iSetCount, int32_t& po_riBaseAnim, TResults& po_rxResults, int32_t& po_riFrame,
                  double p_fTime, int32_t& po_riEntry) const
    {
        if (!EvaluateBase(p_iSetCount, po_riBaseAnim, po_riFrame, p_fTime, po_riEntry)) {
            return false;
        }
        if (po_riBaseAnim == -1) {
            po_rxResults.Clear();
        }
        EvalBlendTracks(static_cast<float>(p_fTime - m_fStartTime), po_rxResults);
        return true;
    }

    bool IsCompatible(const CAnimCtrl&) const { return true; }

    // Track count, then per track its form; reading fits the tracks to the
    // count (new ones with the defaults). Start time, modes and the queue
    // are not part of it.
    virtual void DoYArc(YArc& p_rxArc);

private:
    bool EvaluateBase(int32_t p_iSetCount, int32_t& po_riBaseAnim, int32_t& po_riFrame, double p_fTime,
                      int32_t& po_riEntry) const;
    void ResetRange();

    DynArray<CBlendTrack> m_vxBlendTracks;
    float m_fRangeStart;
    float m_fRangeEnd;
    double m_fStartTime = -1.0;
    DynArray<CBaseAnim> m_vxBaseAnims;
    // Tells the slot names of different controllers apart.
    uint32_t m_iSerial;
};

}  // namespace Vesk
