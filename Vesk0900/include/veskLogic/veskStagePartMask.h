#pragma once
// The change of an object's look between two construction stages: parts
// only the new stage shows rise out of the ground, parts only the old one
// shows sink into it, parts neither shows are hidden. The caller drives
// rise and sink; Apply gives each part its vertical offset.
#include "yem/yVec.h"

#include <cfloat>
#include <cstdint>
#include <vector>

namespace Vesk {

// The parts of an object description, as far as the masks read them.
class IStageParts
{
public:
    virtual ~IStageParts() = default;
    virtual int32_t NumParts() const = 0;
    virtual uint32_t GetPartFlags(int32_t p_iPart) const = 0;
    // The part's world box (origin and size); false for a part without
    // geometry.
    virtual bool GetPartWorldBox(int32_t p_iPart, Vec3& po_rvOrigin, Vec3& po_rvSize) const = 0;
};

struct SStageTransitionDesc
{
    uint32_t m_iGroupMask = 0;
    uint32_t m_iOldExcluded = 0;
    uint32_t m_iOldRequired = 0;
    uint32_t m_iNewExcluded = 0;
    uint32_t m_iNewRequired = 0;
    uint32_t m_iRiseBits = 0;
    uint32_t m_iSinkBits = 0;
    // Parts that leave without sink bits are hidden rather than kept.
    bool m_bHideLeaving = false;
};

class CStagePartMask
{
public:
    // A part at this offset is not drawn.
    static constexpr float kfHidden = -FLT_MAX;

    struct STransition
    {
        // One value per part: +top for rising, -top for sinking, kfHidden;
        // empty when the transition changes nothing.
        std::vector<float> m_vfValues;
        int32_t m_iNumParts = 0;
        float m_fRise = 0.0f;  // 0..1
        float m_fSink = 0.0f;  // 0..1
    };

    explicit CStagePartMask(const IStageParts* p_pkParts) : m_pkParts(p_pkParts) {}

    // Appends a transition; returns its index.
    int32_t AddTransition(const SStageTransitionDesc& p_krDesc);
    // One offset per part (the array is sized to the part count).
    void Apply(std::vector<Vec3>& po_rvxOffsets) const;

    // Null outside the transitions.
    STransition* GetTransition(int32_t p_iIndex);
    int32_t NumTransitions() const { return static_cast<int32_t>(m_vxTransitions.size()); }
    uint32_t GetCombinedExcluded() const { return m_iCombinedExcluded; }
    uint32_t GetCombinedRequired() const { return m_iCombinedRequired; }

    double m_fStartTime = 0.0;

private:
    enum class EPartMove
    {
        Unchanged,
        Rising,
        Sinking,
        Hidden
    };

    static EPartMove Classify(const SStageTransitionDesc& p_krDesc, uint32_t p_iFlags);
    float TopOf(int32_t p_iPart) const;
    float PartOffset(int32_t p_iPart) const;

    const IStageParts* m_pkParts;
    uint32_t m_iCombinedExcluded = 0xFFFFFFFFu;
    uint32_t m_iCombinedRequired = 0xFFFFFFFFu;
    std::vector<STransition> m_vxTransitions;
};

}  // namespace Vesk
