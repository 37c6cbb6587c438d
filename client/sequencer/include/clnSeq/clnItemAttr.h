#pragma once
// An attribute item changes the actor's object once, when the sequence
// reaches it: chosen values of its attribute set, and the "Visible",
// "Hitable" and "Selectable" flags switched on, off or left alone.
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqElement.h"
#include "yem/yStr.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ZEM {
class CAttribs;
}

struct SeqAttrChange
{
    // The attribute set's value type (1 float, 2 bool, 3 integer, 4 string).
    int32_t m_iType = 0;
    YStr m_sKey;
    YStr m_sValue;
};

class CItemAttr : public CSeqItem
{
public:
    static constexpr uint32_t kiVersion = 1;
    static constexpr const char* kpkChannel = "Zem.Client.CItemAttr";
    static constexpr int32_t kiEnabled = 0;
    static constexpr int32_t kiDisabled = 1;
    static constexpr int32_t kiNoChange = 2;
    static constexpr int32_t kiNumFlags = 3;
    // Flag-word bits of "Hitable" and "Selectable".
    static constexpr uint32_t kdwHitable = 2;
    static constexpr uint32_t kdwSelectable = 1;

    uint32_t GetTrackMask() const override { return cln::kdwSeqTrackEvent; }
    SeqItemKind GetKind() const override { return SeqItemKind::Attr; }
    // What a window of the kind shows before it holds an item.
    static const SeqItemWindowDesc& WindowDesc();
    const SeqItemWindowDesc& GetWindowDesc() const override;
    void ApplyToActor(double p_fSequenceStart) override { (void)p_fSequenceStart; }
    void Start(CSequence& p_rxSequence) override;
    // The kind's version comes before the item's base fields.
    void DoYArc(YArc& p_rxArc) override;
    std::unique_ptr<CItemPropCtrl> NewPropCtrl(cln::ISeqItemWindow* p_pxWindow) override;

    // "Visible", "Hitable", "Selectable"; "invalid" beyond them.
    static const char* FlagName(int32_t p_iFlag);
    const std::vector<SeqAttrChange>& GetChanges() const { return m_vxChanges; }
    std::vector<SeqAttrChange>& UseChanges() { return m_vxChanges; }
    int32_t GetFlagState(int32_t p_iFlag) const { return m_aiFlags[static_cast<size_t>(p_iFlag)]; }
    void SetFlagState(int32_t p_iFlag, int32_t p_iState) { m_aiFlags[static_cast<size_t>(p_iFlag)] = p_iState; }

    // The kind's rows, numbered from 0: three flag rows, a key and a value
    // row per change, and a "select" row while keys are left to choose.
    int32_t AttrRowCount() const;
    PropRowDesc GetAttrRow(int32_t p_iRow) const;
    // True when the rows changed.
    bool SetAttrRow(int32_t p_iRow, const YStr& p_krText);

private:
    // The actor object's attribute set; null without one.
    ZEM::CAttribs* ObjAttribs() const;
    void StartFlags() const;
    PropRowDesc ValueRow(const SeqAttrChange& p_krChange) const;
    PropRowDesc SelectRow(const ZEM::CAttribs& p_krAttribs) const;
    bool Select(const YStr& p_krKey);

    std::vector<SeqAttrChange> m_vxChanges;
    std::array<int32_t, kiNumFlags> m_aiFlags{kiNoChange, kiNoChange, kiNoChange};
};

class CItemPropCtrlAttr : public CItemPropCtrl
{
public:
    CItemPropCtrlAttr(cln::ISeqItemWindow* p_pxWindow, CItemAttr& p_rxItem)
        : CItemPropCtrl(p_pxWindow, p_rxItem), m_rxAttr(p_rxItem)
    {
    }

protected:
    int32_t NumKindRows() override { return m_rxAttr.AttrRowCount(); }
    PropRowDesc GetKindRow(int32_t p_iRow) override { return m_rxAttr.GetAttrRow(p_iRow); }
    bool SetKindRow(int32_t p_iRow, const YStr& p_krText) override { return m_rxAttr.SetAttrRow(p_iRow, p_krText); }

private:
    CItemAttr& m_rxAttr;
};
