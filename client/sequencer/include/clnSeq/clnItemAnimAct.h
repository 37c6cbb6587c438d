#pragma once
// An animation-action item plays an action animation of the actor's
// object: a start part, a loop part repeated a chosen number of times and
// an end part, as the animation's action record divides it. Its length
// follows from these choices.
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqActorObj.h"
#include "clnSeq/clnSeqElement.h"
#include "yem/yStr.h"

#include <cstdint>

class CItemAnimAct : public CSeqItem
{
public:
    static constexpr uint32_t kiKindVersion = 0;
    static constexpr const char* kpkChannel = "Zem.Client.CItemAnimAct";
    static constexpr uint32_t kdwStartPart = 1;
    static constexpr uint32_t kdwEndPart = 2;

    uint32_t GetTrackMask() const override { return cln::kdwSeqTrackAnim; }
    SeqItemKind GetKind() const override { return SeqItemKind::AnimAct; }
    // What a window of the kind shows before it holds an item.
    static const SeqItemWindowDesc& WindowDesc();
    const SeqItemWindowDesc& GetWindowDesc() const override;
    std::unique_ptr<CItemPropCtrl> NewPropCtrl(cln::ISeqItemWindow* p_pxWindow) override;
    void SetActor(CActor* p_pxActor, bool p_bAnnounce) override;
    // The length from the parts; an unknown animation keeps the old one.
    void OnAttached() override;
    void ApplyToActor(double p_fSequenceStart) override;
    void DoYArc(YArc& p_rxArc) override;

    // The animation index, frame count and action record again. A loop end
    // not above the loop start or beyond the frame count is no loop part.
    void Resolve();
    // One loop, both parts.
    void SetAnim(const YStr& p_krName);
    void SetLoops(int32_t p_iLoops);
    void SetPart(uint32_t p_dwPart, bool p_bOn);

    const YStr& GetAnimName() const { return m_sAnim; }
    int32_t GetLoops() const { return m_iLoops; }
    uint32_t GetParts() const { return m_dwParts; }
    int32_t GetAnimIndex() const { return m_iAnimIndex; }
    bool HasLoopPart() const { return m_xPhases.m_iLoopStart != -1 && m_xPhases.m_iLoopEnd != -1; }

private:
    // Seconds of the start, loop and end parts.
    void PartTimes(float& po_rfStart, float& po_rfLoop, float& po_rfEnd) const;

    YStr m_sAnim{"standanim"};
    int32_t m_iLoops = 1;
    uint32_t m_dwParts = kdwStartPart | kdwEndPart;
    int32_t m_iAnimIndex = -1;
    cln::SeqAnimPhases m_xPhases;
    int32_t m_iAnimFrames = -1;
};

// Rows 2-3: animation and loop count; with a loop part 4-5: the parts.
class CItemPropCtrlAnimAct : public CItemPropCtrl
{
public:
    CItemPropCtrlAnimAct(cln::ISeqItemWindow* p_pxWindow, CItemAnimAct& p_rxItem)
        : CItemPropCtrl(p_pxWindow, p_rxItem), m_rxAct(p_rxItem)
    {
    }

protected:
    int32_t NumKindRows() override { return m_rxAct.HasLoopPart() ? 4 : 2; }
    PropRowDesc GetKindRow(int32_t p_iRow) override;
    bool SetKindRow(int32_t p_iRow, const YStr& p_krText) override;

private:
    CItemAnimAct& m_rxAct;
};
