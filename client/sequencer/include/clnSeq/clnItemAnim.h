#pragma once
// An animation item plays one animation of the actor's object, or a frame
// range of it, in one of six play modes over the item's time. It acts only
// through the base animation it adds when the actor rebuilds the queue.
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqElement.h"
#include "yem/yStr.h"

#include <cstdint>
#include <vector>

class CItemAnim : public CSeqItem
{
public:
    static constexpr uint32_t kiKindVersion = 0;
    static constexpr const char* kpkChannel = "Zem.Client.CItemAnim";

    uint32_t GetTrackMask() const override { return cln::kdwSeqTrackAnim; }
    SeqItemKind GetKind() const override { return SeqItemKind::Anim; }
    // What a window of the kind shows before it holds an item.
    static const SeqItemWindowDesc& WindowDesc();
    const SeqItemWindowDesc& GetWindowDesc() const override;
    std::unique_ptr<CItemPropCtrl> NewPropCtrl(cln::ISeqItemWindow* p_pxWindow) override;
    // An object without the item's animation gives "standanim", else its
    // first animation, else none.
    void SetActor(CActor* p_pxActor, bool p_bAnnounce) override;
    void OnAttached() override;
    void ApplyToActor(double p_fSequenceStart) override;
    void DoYArc(YArc& p_rxArc) override;

    // The whole animation over frame count / 25 s; the same name again
    // changes nothing.
    void SetAnim(const YStr& p_krName);
    // These keep the item's length.
    void SetMode(int32_t p_iMode);
    void SetStartFrame(int32_t p_iFrame);
    void SetEndFrame(int32_t p_iFrame);

    const YStr& GetAnimName() const { return m_sAnim; }
    int32_t GetMode() const { return m_iMode; }
    int32_t GetStartFrameOfAnim() const { return m_iStartFrame; }
    int32_t GetEndFrameOfAnim() const { return m_iEndFrame; }
    int32_t GetAnimIndex() const { return m_iAnimIndex; }
    int32_t GetAnimFrameCount() const { return m_iAnimFrames; }

private:
    void Resolve();
    // SetAnim without the test for the same name.
    void TakeAnim(const YStr& p_krName);
    void AfterEdit();

    YStr m_sAnim{"standanim"};
    int32_t m_iMode = 1;
    int32_t m_iStartFrame = 0;
    int32_t m_iEndFrame = 0;
    int32_t m_iAnimIndex = -1;
    int32_t m_iAnimFrames = 0;
    // Until it was read or given an animation.
    bool m_bNew = true;
};

// Rows 2-5: animation, play mode, start frame, end frame.
class CItemPropCtrlAnim : public CItemPropCtrl
{
public:
    CItemPropCtrlAnim(cln::ISeqItemWindow* p_pxWindow, CItemAnim& p_rxItem)
        : CItemPropCtrl(p_pxWindow, p_rxItem), m_rxAnim(p_rxItem)
    {
    }

protected:
    int32_t NumKindRows() override { return 4; }
    PropRowDesc GetKindRow(int32_t p_iRow) override;
    bool SetKindRow(int32_t p_iRow, const YStr& p_krText) override;

private:
    CItemAnim& m_rxAnim;
};

namespace cln {

// The play mode of a row text; 0 ("Still") for any other text.
int32_t SeqAnimModeOf(const YStr& p_krText);
// Empty outside 0 to 5.
const char* SeqAnimModeName(int32_t p_iMode);
// The object's animation names, "\t" between them, and their count.
YStr SeqAnimChoices(const CActor* p_pkActor, int32_t& po_riCount);
// What an item takes when the actor's object lacks p_krName: "standanim"
// when it has that, else its first animation, else an empty name.
YStr SeqFallbackAnim(const CActor& p_krActor, const YStr& p_krName);

}  // namespace cln
