#pragma once
// A key track: (time, value) keys kept in time order with five ways of
// interpolating between them, and its archive form.
#include "yem/DynArray.h"

#include <cstdint>

class YArc;

namespace Vesk {

struct CTrackKey
{
    float m_fTime = 0.0f;
    float m_fValue = 0.0f;

    void DoYArc(YArc& p_rxArc);
};

class CKeyTrack
{
public:
    static constexpr int32_t kiLinear = 0;
    static constexpr int32_t kiCosine = 1;
    static constexpr int32_t kiCubic = 2;
    // Hermite with a zero start tangent and an end tangent kept inside the
    // neighbours' range: no overshoot.
    static constexpr int32_t kiClampedHermite = 3;
    static constexpr int32_t kiHermite = 4;

    // Appends, then restores time order; equal times keep their order.
    void AddKey(float p_fTime, float p_fValue);
    void Clear() { m_vxKeys.Clear(); }
    void OffsetTimes(float p_fDelta);
    // 0 without keys and for an unknown mode; before the first key the first
    // value, after the last key the last value.
    float Evaluate(float p_fTime) const;

    // int32 mode, int32 key count, then per key float32 time and value.
    // A damaged form drops the archive and leaves the track as it was.
    void DoYArc(YArc& p_rxArc);
    void Serialize(YArc& p_rxArc) { DoYArc(p_rxArc); }

    int32_t GetMode() const { return m_iMode; }
    void SetMode(int32_t p_iMode) { m_iMode = p_iMode; }
    int32_t GetKeyCount() const { return m_vxKeys.NumEntries(); }
    // The caller keeps p_iIndex below the key count.
    const CTrackKey& GetKey(int32_t p_iIndex) const { return m_vxKeys[p_iIndex]; }

private:
    float Interpolate(int32_t p_iBefore, int32_t p_iAfter, float p_fTime) const;
    void SortByTime();

    int32_t m_iMode = kiLinear;
    DynArray<CTrackKey> m_vxKeys;
};

}  // namespace Vesk
