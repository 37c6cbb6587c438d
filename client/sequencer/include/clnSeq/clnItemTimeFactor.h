#pragma once
// A time-factor item: while the sequence is inside it the game clock runs
// at its factor (slow motion below 1, fast forward above), and with it
// everything that follows game time.
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqElement.h"

#include <cstdint>

class CItemTimeFactor : public CSeqGlobalItem
{
public:
    static constexpr uint32_t kiKindVersion = 0;
    static constexpr float kfDefaultLength = 5.0f;

    CItemTimeFactor();
    // Leaves its list.
    ~CItemTimeFactor() override = default;

    SeqGlobalKind GetKind() const override { return SeqGlobalKind::TimeFactor; }
    // What a window of the kind shows before it holds an item.
    static const SeqItemWindowDesc& WindowDesc();
    const SeqItemWindowDesc& GetWindowDesc() const override;
    std::unique_ptr<CItemPropCtrl> NewPropCtrl(cln::ISeqItemWindow* p_pxWindow) override;

    // The clock's rate becomes the factor, unchanged (the clock refuses
    // what it cannot run at); End sets it back to 1. A sequence stopped
    // inside the item leaves the clock at the item's rate.
    void Start(CSequence& p_rxSequence) override;
    void End(CSequence& p_rxSequence) override;
    // The track window re-places itself.
    void SetStart(float p_fStart, bool p_bClamp) override;
    void SetLength(float p_fLength, bool p_bClamp) override;
    void DoYArc(YArc& p_rxArc) override;

    float GetFactor() const { return m_fFactor; }
    // Marks the sequence dirty.
    void SetFactor(float p_fFactor);

private:
    float m_fFactor = 1.0f;
};

// Row 2: the factor.
class CItemPropCtrlTimeFactor : public CItemPropCtrl
{
public:
    CItemPropCtrlTimeFactor(cln::ISeqItemWindow* p_pxWindow, CItemTimeFactor& p_rxItem)
        : CItemPropCtrl(p_pxWindow, p_rxItem), m_rxTimeFactor(p_rxItem)
    {
    }

protected:
    int32_t NumKindRows() override { return 1; }
    PropRowDesc GetKindRow(int32_t p_iRow) override;
    bool SetKindRow(int32_t p_iRow, const YStr& p_krText) override;

private:
    CItemTimeFactor& m_rxTimeFactor;
};
