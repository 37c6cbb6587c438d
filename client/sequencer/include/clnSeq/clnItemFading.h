#pragma once
// A fading item: starts the fade filter's fade in or out with the item's
// own timing; the screen keeps what the fade reached after the item.
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqElement.h"

#include <cstdint>

class CItemFading : public CSeqGlobalItem
{
public:
    static constexpr uint32_t kiKindVersion = 0;
    static constexpr float kfDefaultLength = 5.0f;

    CItemFading();
    ~CItemFading() override = default;

    SeqGlobalKind GetKind() const override { return SeqGlobalKind::Fading; }
    // What a window of the kind shows before it holds an item.
    static const SeqItemWindowDesc& WindowDesc();
    const SeqItemWindowDesc& GetWindowDesc() const override;
    std::unique_ptr<CItemPropCtrl> NewPropCtrl(cln::ISeqItemWindow* p_pxWindow) override;

    // Over the item's length from the sequence's start plus the item's
    // start, so a seek into the item shows the fade as far as it got.
    void Start(CSequence& p_rxSequence) override;
    void SetStart(float p_fStart, bool p_bClamp) override;
    void SetLength(float p_fLength, bool p_bClamp) override;
    void DoYArc(YArc& p_rxArc) override;

    bool GetFadeOut() const { return m_iFadeOut != 0; }
    // Marks the sequence dirty.
    void SetFadeOut(bool p_bOut);

private:
    int32_t m_iFadeOut = 0;
};

// Row 2: "FadeIn" or "FadeOut".
class CItemPropCtrlFading : public CItemPropCtrl
{
public:
    CItemPropCtrlFading(cln::ISeqItemWindow* p_pxWindow, CItemFading& p_rxItem)
        : CItemPropCtrl(p_pxWindow, p_rxItem), m_rxFading(p_rxItem)
    {
    }

protected:
    int32_t NumKindRows() override { return 1; }
    PropRowDesc GetKindRow(int32_t p_iRow) override;
    bool SetKindRow(int32_t p_iRow, const YStr& p_krText) override;

private:
    CItemFading& m_rxFading;
};
