#pragma once
// A reset-cloth item throws the cloth state of the actor's object away when
// the sequence reaches it, so that flags and sails start the scene at rest.
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqElement.h"

#include <cstdint>

class CItemResetCloth : public CSeqItem
{
public:
    static constexpr uint32_t kiKindVersion = 0;
    static constexpr const char* kpkChannel = "Zem.Client.CItemResetCloth";

    uint32_t GetTrackMask() const override { return cln::kdwSeqTrackEvent; }
    SeqItemKind GetKind() const override { return SeqItemKind::ResetCloth; }
    // What a window of the kind shows before it holds an item.
    static const SeqItemWindowDesc& WindowDesc();
    const SeqItemWindowDesc& GetWindowDesc() const override;
    void ApplyToActor(double p_fSequenceStart) override { (void)p_fSequenceStart; }
    void Start(CSequence& p_rxSequence) override;
    void DoYArc(YArc& p_rxArc) override;
    std::unique_ptr<CItemPropCtrl> NewPropCtrl(cln::ISeqItemWindow* p_pxWindow) override;
};

// The two base rows; rows beyond them change nothing and answer true.
class CItemPropCtrlResetCloth : public CItemPropCtrl
{
public:
    using CItemPropCtrl::CItemPropCtrl;
    bool SetProperty(int32_t p_iRow, const YStr& p_krText) override
    {
        return p_iRow >= kiBaseRows || CItemPropCtrl::SetProperty(p_iRow, p_krText);
    }
};
