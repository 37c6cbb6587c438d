#pragma once
// A wide-screen item: moves the letterbox bars in or out over the item's
// length; the bars stay where the movement ended.
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqElement.h"

#include <cstdint>

class CItemWideScreen : public CSeqGlobalItem
{
public:
    static constexpr uint32_t kiKindVersion = 0;
    static constexpr float kfDefaultLength = 4.0f;
    static constexpr int32_t kiBarsIn = 0;
    static constexpr int32_t kiBarsOut = 1;

    CItemWideScreen();
    ~CItemWideScreen() override = default;

    SeqGlobalKind GetKind() const override { return SeqGlobalKind::WideScreen; }
    // What a window of the kind shows before it holds an item.
    static const SeqItemWindowDesc& WindowDesc();
    const SeqItemWindowDesc& GetWindowDesc() const override;
    std::unique_ptr<CItemPropCtrl> NewPropCtrl(cln::ISeqItemWindow* p_pxWindow) override;

    // From the sequence's start plus the item's start; other types do
    // nothing.
    void Start(CSequence& p_rxSequence) override;
    void SetStart(float p_fStart, bool p_bClamp) override;
    void SetLength(float p_fLength, bool p_bClamp) override;
    void DoYArc(YArc& p_rxArc) override;

    int32_t GetType() const { return m_iType; }
    // Marks the sequence dirty.
    void SetType(int32_t p_iType);

private:
    int32_t m_iType = kiBarsIn;
};

// Row 2: "16:9 In" or "16:9 Out".
class CItemPropCtrlWideScreen : public CItemPropCtrl
{
public:
    CItemPropCtrlWideScreen(cln::ISeqItemWindow* p_pxWindow, CItemWideScreen& p_rxItem)
        : CItemPropCtrl(p_pxWindow, p_rxItem), m_rxWideScreen(p_rxItem)
    {
    }

protected:
    int32_t NumKindRows() override { return 1; }
    PropRowDesc GetKindRow(int32_t p_iRow) override;
    bool SetKindRow(int32_t p_iRow, const YStr& p_krText) override;

private:
    CItemWideScreen& m_rxWideScreen;
};
