#pragma once
// A walk-action item lets the actor walk along way points the author sets,
// with one of the object's walk sets at one of four speeds. The game server
// works the walk out ("SSeqEd" 2 asks, 3 answers with the walked path and
// its animations); the item then re-times its way points to the moments
// the walker passes them.
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqActorObj.h"
#include "clnSeq/clnSeqElement.h"
#include "clnSeq/clnSeqKeyEntry.h"
#include "veskLogic/veskAnimCtrl.h"
#include "zem/zemVisPath.h"

#include <cstdint>
#include <vector>

class CPropCtrl;

class CItemWalkAct : public CSeqItem
{
public:
    static constexpr uint32_t kiKindVersion = 3;
    // Bit 0: keep only the first and last position of the walk.
    static constexpr uint32_t kdwTwoPoints = 1;
    static constexpr uint32_t kdwHeightAdapt = 2;
    // Re-timing samples the walk at this step.
    static constexpr double kfSampleStep = 0.04;

    CItemWalkAct();

    uint32_t GetTrackMask() const override { return cln::kdwSeqTrackAnim | cln::kdwSeqTrackMove; }
    SeqItemKind GetKind() const override { return SeqItemKind::WalkAct; }
    // What a window of the kind shows before it holds an item.
    static const SeqItemWindowDesc& WindowDesc();
    const SeqItemWindowDesc& GetWindowDesc() const override;
    std::unique_ptr<CItemPropCtrl> NewPropCtrl(cln::ISeqItemWindow* p_pxWindow) override;
    ZEM::CVisualisationPath* GetVisPath() const override { return &m_xWayPoints; }
    bool GetEndPos(Vec3& po_rvPos) const override;
    bool GetEndRot(Quat& po_rxRot) const override;
    void Translate(const Vec3& p_krvBy) override;
    // The length from the way points, then the request to the game server.
    void OnAttached() override;
    void ApplyToActor(double p_fSequenceStart) override;
    void TakeServerMotion(const CMsgBlock& p_krBlock) override;
    void DoYArc(YArc& p_rxArc) override;

    void SetServerResult(const Vesk::CAnimCtrl& p_krCtrl, const ZEM::CVisualisationPath& p_krPath);
    void SetFlags(uint32_t p_dwFlags);
    void SetWalkSet(uint32_t p_dwCode);
    void SetSpeed(int32_t p_iSpeed);

    uint32_t GetFlags() const { return m_dwFlags; }
    uint32_t GetWalkSet() const { return m_dwWalkSet; }
    int32_t GetSpeed() const { return m_iSpeed; }
    const ZEM::CVisualisationPath& GetWalkPath() const { return m_xWalkPath; }
    const Vesk::CAnimCtrl& GetCtrl() const { return m_xCtrl; }
    // The walk sets of the actor's object; none without an actor.
    std::vector<cln::SeqWalkSet> GetWalkSets() const;

    // ---- what the track window and the ruler ask ----
    // Without walk sets nothing changes (logged). The first key of a kind
    // starts where the actor is when the item begins.
    void ObjectMoved(const Vec3& p_krvPos, int32_t p_iFrame);
    void ObjectRotated(const Quat& p_krxRot, int32_t p_iFrame);
    std::unique_ptr<CPropCtrl> NewKeyPropCtrl() override;
    void DeleteKey(const SeqKeyEntry& p_krEntry) override;
    void MoveKey(const SeqKeyEntry& p_krEntry, int32_t p_iFrame) override;
    void GetKeys(std::vector<SeqKeyEntry>& po_rvxKeys, CPropCtrl* p_pxKeyCtrl) const override;

private:
    bool HasWalkSets() const;
    void SendRequest();
    // Each position key takes the time of the walk's nearest sample.
    void Retime(const ZEM::CVisualisationPath& p_krWalk);

    mutable ZEM::CVisualisationPath m_xWayPoints;
    uint32_t m_dwFlags = kdwHeightAdapt;
    uint32_t m_dwWalkSet;
    int32_t m_iSpeed = 1;
    Vesk::CAnimCtrl m_xCtrl;
    mutable ZEM::CVisualisationPath m_xWalkPath;
};

// Rows 2-4: height adaptation, walk set, speed.
class CItemPropCtrlWalkAct : public CItemPropCtrl
{
public:
    CItemPropCtrlWalkAct(cln::ISeqItemWindow* p_pxWindow, CItemWalkAct& p_rxItem)
        : CItemPropCtrl(p_pxWindow, p_rxItem), m_rxWalk(p_rxItem)
    {
    }

protected:
    int32_t NumKindRows() override { return 3; }
    PropRowDesc GetKindRow(int32_t p_iRow) override;
    bool SetKindRow(int32_t p_iRow, const YStr& p_krText) override;

private:
    PropRowDesc SpeedRow() const;

    CItemWalkAct& m_rxWalk;
};

namespace cln {

// "Speed %d" read back; 1 when the text does not match.
int32_t SeqSpeedOf(const YStr& p_krText);

}  // namespace cln
