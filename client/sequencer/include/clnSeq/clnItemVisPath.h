#pragma once
// A visualisation-path item moves and turns the actor along keys the
// author sets at frames of the item. Its first keys always sit where the
// actor is when the item begins, so the path continues the movement
// before it.
#include "clnSeq/clnSeqElement.h"
#include "clnSeq/clnSeqKeyEntry.h"
#include "zem/zemVisPath.h"

#include <cstdint>
#include <vector>

class CPropCtrl;

class CItemVisPath : public CSeqItem
{
public:
    static constexpr uint32_t kiKindVersion = 1;

    uint32_t GetTrackMask() const override { return cln::kdwSeqTrackMove; }
    SeqItemKind GetKind() const override { return SeqItemKind::VisPath; }
    // What a window of the kind shows before it holds an item.
    static const SeqItemWindowDesc& WindowDesc();
    const SeqItemWindowDesc& GetWindowDesc() const override;
    ZEM::CVisualisationPath* GetVisPath() const override { return &m_xPath; }
    bool GetEndPos(Vec3& po_rvPos) const override;
    bool GetEndRot(Quat& po_rxRot) const override;
    void Translate(const Vec3& p_krvBy) override;
    // The first keys take the actor's place at the item's start; the
    // length becomes the last key's time.
    void OnAttached() override;
    void ApplyToActor(double p_fSequenceStart) override;
    // Version 0 holds the path in its network form.
    void DoYArc(YArc& p_rxArc) override;

    // ---- what the track window and the ruler ask ----
    // A key from a world object at an editor frame (of the sequence).
    void ObjectMoved(const Vec3& p_krvPos, int32_t p_iFrame);
    void ObjectRotated(const Quat& p_krxRot, int32_t p_iFrame);
    std::unique_ptr<CPropCtrl> NewKeyPropCtrl() override;
    void DeleteKey(const SeqKeyEntry& p_krEntry) override;
    void MoveKey(const SeqKeyEntry& p_krEntry, int32_t p_iFrame) override;
    void GetKeys(std::vector<SeqKeyEntry>& po_rvxKeys, CPropCtrl* p_pxKeyCtrl) const override;

private:
    // Evaluation keeps segment caches in the path.
    mutable ZEM::CVisualisationPath m_xPath;
};

namespace cln {

// The path's archive form for kind versions from 1, else its network form
// with the mode's terrain heights and the time base 0.
void SeqDoYArcItemPath(YArc& p_rxArc, uint32_t p_iVersion, ZEM::CVisualisationPath& p_rxPath);
// A sequence frame as an offset into the item; -1 before the item.
int32_t SeqItemFrameOffset(const CSeqItem& p_krItem, int32_t p_iFrame);

}  // namespace cln
