#pragma once
// A face-expression item gives the actor's face an expression while it
// lasts. It does nothing when it runs: the actor's facial animation asks
// the actor which expression applies at a time, and the first of these
// items over that time answers.
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqElement.h"

#include <cstdint>

class CItemFaceExpr : public CSeqItem
{
public:
    static constexpr uint32_t kiKindVersion = 0;
    static constexpr int32_t kiNormal = -1;
    static constexpr float kfDefaultLength = 5.0f;

    CItemFaceExpr();

    uint32_t GetTrackMask() const override { return cln::kdwSeqTrackEvent; }
    SeqItemKind GetKind() const override { return SeqItemKind::FaceExpr; }
    // What a window of the kind shows before it holds an item.
    static const SeqItemWindowDesc& WindowDesc();
    const SeqItemWindowDesc& GetWindowDesc() const override;
    void ApplyToActor(double p_fSequenceStart) override { (void)p_fSequenceStart; }
    void DoYArc(YArc& p_rxArc) override;
    std::unique_ptr<CItemPropCtrl> NewPropCtrl(cln::ISeqItemWindow* p_pxWindow) override;

    int32_t GetExpression() const { return m_iExpression; }
    // The actor rebuilds its animations and the sequence is marked dirty.
    void SetExpression(int32_t p_iCode);

    // "Normal" for -1 and any code outside 0..8.
    static const char* NameOf(int32_t p_iCode);
    // -1 for "Normal" and any text that names no expression.
    static int32_t CodeOf(const YStr& p_krName);

private:
    int32_t m_iExpression = kiNormal;
};

class CItemPropCtrlFaceExpr : public CItemPropCtrl
{
public:
    CItemPropCtrlFaceExpr(cln::ISeqItemWindow* p_pxWindow, CItemFaceExpr& p_rxItem)
        : CItemPropCtrl(p_pxWindow, p_rxItem), m_rxFace(p_rxItem)
    {
    }

protected:
    int32_t NumKindRows() override { return 1; }
    PropRowDesc GetKindRow(int32_t p_iRow) override;
    bool SetKindRow(int32_t p_iRow, const YStr& p_krText) override;

private:
    CItemFaceExpr& m_rxFace;
};
