#pragma once
// A link item changes what hangs at the link points of the actor's object
// when it starts: another actor's object or a named graphic, or nothing.
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqElement.h"
#include "yem/yStr.h"

#include <cstdint>
#include <vector>

struct SeqLinkEntry
{
    static constexpr int32_t kiClear = 1;
    static constexpr int32_t kiLink = 2;

    int32_t m_iMode = kiClear;
    uint32_t m_dwCode = 0;
    // The text form of another actor's GUID, or a graphic's name.
    YStr m_sTarget;
};

class CItemLink : public CSeqItem
{
public:
    static constexpr uint32_t kiKindVersion = 0;

    uint32_t GetTrackMask() const override { return cln::kdwSeqTrackEvent; }
    SeqItemKind GetKind() const override { return SeqItemKind::Link; }
    // What a window of the kind shows before it holds an item.
    static const SeqItemWindowDesc& WindowDesc();
    const SeqItemWindowDesc& GetWindowDesc() const override;
    void ApplyToActor(double p_fSequenceStart) override { (void)p_fSequenceStart; }
    void Start(CSequence& p_rxSequence) override;
    void DoYArc(YArc& p_rxArc) override;
    // Targets that name an actor of the sequence become its GUID text.
    void ConvertTargets();

    void SetHideUnlinked(bool p_bOn) { m_bHideUnlinked = p_bOn; }
    bool GetHideUnlinked() const { return m_bHideUnlinked; }
    const std::vector<SeqLinkEntry>& GetEntries() const { return m_vxEntries; }
    std::vector<SeqLinkEntry>& UseEntries() { return m_vxEntries; }
    // "NoChange" removes the code's entry, "Clear" clears the point, any
    // other text links it.
    void SetLink(uint32_t p_dwCode, const YStr& p_krText);

    // One row per link name of the actor, numbered from 0; the item's
    // control and the actor's links control both show them.
    int32_t LinkRowCount() const;
    PropRowDesc GetLinkRow(int32_t p_iRow) const;
    // False for a row beyond the link names.
    bool SetLinkRow(int32_t p_iRow, const YStr& p_krText);
    std::unique_ptr<CItemPropCtrl> NewPropCtrl(cln::ISeqItemWindow* p_pxWindow) override;

private:
    void StartEntry(CSequence& p_rxSequence, const SeqLinkEntry& p_krEntry) const;

    bool m_bHideUnlinked = false;
    std::vector<SeqLinkEntry> m_vxEntries;
};

class CItemPropCtrlLink : public CItemPropCtrl
{
public:
    CItemPropCtrlLink(cln::ISeqItemWindow* p_pxWindow, CItemLink& p_rxItem)
        : CItemPropCtrl(p_pxWindow, p_rxItem), m_rxLink(p_rxItem)
    {
    }

protected:
    int32_t NumKindRows() override { return m_rxLink.LinkRowCount(); }
    PropRowDesc GetKindRow(int32_t p_iRow) override { return m_rxLink.GetLinkRow(p_iRow); }
    bool SetKindRow(int32_t p_iRow, const YStr& p_krText) override { return m_rxLink.SetLinkRow(p_iRow, p_krText); }

private:
    CItemLink& m_rxLink;
};
