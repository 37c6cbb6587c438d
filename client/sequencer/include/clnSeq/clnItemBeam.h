#pragma once
// A beam item makes the actor's object jump to a position and rotation at
// its start; a new one starts where the object already stands.
#include "clnSeq/clnSeqElement.h"
#include "clnSeq/clnSeqKeyEntry.h"

#include <cstdint>
#include <vector>

class CItemBeam : public CSeqItem
{
public:
    static constexpr uint32_t kiKindVersion = 0;

    CItemBeam() = default;
    CItemBeam(const Vec3& p_krvPos, const Quat& p_krxRot) : m_vPos(p_krvPos), m_xRot(p_krxRot) {}

    uint32_t GetTrackMask() const override { return cln::kdwSeqTrackMove; }
    SeqItemKind GetKind() const override { return SeqItemKind::Beam; }
    // What a window of the kind shows before it holds an item.
    static const SeqItemWindowDesc& WindowDesc();
    const SeqItemWindowDesc& GetWindowDesc() const override;
    bool GetEndPos(Vec3& po_rvPos) const override;
    bool GetEndRot(Quat& po_rxRot) const override;
    void Translate(const Vec3& p_krvBy) override;
    // A target at the origin or the identity takes what the object has
    // before the item; the actor then rebuilds its animations.
    void OnAttached() override;
    // A path that holds the object at the target from the item's start.
    void ApplyToActor(double p_fSequenceStart) override;
    void DoYArc(YArc& p_rxArc) override;

    const Vec3& GetPos() const { return m_vPos; }
    const Quat& GetRot() const { return m_xRot; }
    void SetPos(const Vec3& p_krvPos) { m_vPos = p_krvPos; }
    void SetRot(const Quat& p_krxRot) { m_xRot = p_krxRot; }
    // The ruler's two keys: position (track 0), then rotation (track 1).
    std::vector<SeqKeyEntry> GetKeyEntries() const;

private:
    Vec3 m_vPos{0.0f, 0.0f, 0.0f};
    Quat m_xRot;
};
