#pragma once
// A rotation-action item turns the actor on the spot by an angle. The game
// server works the turn out for the actor's class: the item sends the
// start and target rotation ("SSeqEd" 0) whenever it is attached or
// changed, and keeps the controller and path of the answer ("SSeqEd" 1).
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqElement.h"
#include "veskLogic/veskAnimCtrl.h"
#include "zem/zemVisPath.h"

#include <cstdint>

class CItemRotAct : public CSeqItem
{
public:
    static constexpr uint32_t kiKindVersion = 0;
    static constexpr uint32_t kdwAxisZ = 4;
    static constexpr float kfDefaultAngle = 1.5707964f;

    uint32_t GetTrackMask() const override { return cln::kdwSeqTrackAnim | cln::kdwSeqTrackMove; }
    SeqItemKind GetKind() const override { return SeqItemKind::RotAct; }
    // What a window of the kind shows before it holds an item.
    static const SeqItemWindowDesc& WindowDesc();
    const SeqItemWindowDesc& GetWindowDesc() const override;
    std::unique_ptr<CItemPropCtrl> NewPropCtrl(cln::ISeqItemWindow* p_pxWindow) override;
    bool GetEndPos(Vec3& po_rvPos) const override;
    bool GetEndRot(Quat& po_rxRot) const override;
    // The request to the game server; nothing without an actor.
    void OnAttached() override;
    void ApplyToActor(double p_fSequenceStart) override;
    void TakeServerMotion(const CMsgBlock& p_krBlock) override;
    void DoYArc(YArc& p_rxArc) override;

    // The answer: the controller whole, the path's rotation keys from time 0.
    void SetServerResult(const Vesk::CAnimCtrl& p_krCtrl, const ZEM::CVisualisationPath& p_krPath);
    void SetAxisFlags(uint32_t p_dwFlags);
    void SetAngle(float p_fAngle);

    uint32_t GetAxisFlags() const { return m_dwAxes; }
    float GetAngle() const { return m_fAngle; }
    // The target rotation of a start rotation.
    Quat TargetOf(const Quat& p_krxStart) const;
    const Vesk::CAnimCtrl& GetCtrl() const { return m_xCtrl; }
    const ZEM::CVisualisationPath& GetPath() const { return m_xPath; }

private:
    void MarkSequenceDirty() const;

    uint32_t m_dwAxes = kdwAxisZ;
    float m_fAngle = kfDefaultAngle;
    Vesk::CAnimCtrl m_xCtrl;
    // Evaluation keeps segment caches in the path.
    mutable ZEM::CVisualisationPath m_xPath;
};

// Row 2: the angle. The axis flags have no rows; they travel in the file.
class CItemPropCtrlRotAct : public CItemPropCtrl
{
public:
    CItemPropCtrlRotAct(cln::ISeqItemWindow* p_pxWindow, CItemRotAct& p_rxItem)
        : CItemPropCtrl(p_pxWindow, p_rxItem), m_rxRot(p_rxItem)
    {
    }

protected:
    int32_t NumKindRows() override { return 1; }
    PropRowDesc GetKindRow(int32_t p_iRow) override;
    bool SetKindRow(int32_t p_iRow, const YStr& p_krText) override;

private:
    CItemRotAct& m_rxRot;
};
