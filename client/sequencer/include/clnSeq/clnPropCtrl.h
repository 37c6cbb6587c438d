#pragma once
// The property protocol of the sequence editor: a control describes rows,
// the item property view builds one editing control per row and hands
// every edit back as text. CItemPropCtrl is the control of one item, with
// the two rows every item shows first.
#include "clnSeq/clnSeqLife.h"
#include "yem/yStr.h"

#include <cstdint>

class CSeqTrackElement;

namespace cln {
class ISeqItemWindow;
}

// The editing control a row asks for.
enum EPropRowKind : int32_t
{
    kiPropText = 0,
    kiPropInt = 1,
    kiPropReal = 2,
    kiPropCheck = 3,
    kiPropTriState = 4,
    kiPropVector = 5,
    kiPropDayTime = 6,
    kiPropSeparator = 7,
    kiPropFile = 8,
    kiPropPicture = 9,
    kiPropButton = 10,
    kiPropToggle = 11,
    kiPropColor = 12,
    kiPropLink = 13,
};

// One row; its strings are shared by reference count when copied.
struct PropRowDesc
{
    int32_t m_iKind = kiPropText;
    YStr m_sLabel;
    // The choice list, the range or the state, by kind.
    YStr m_sChoices;
    YStr m_sValue;
    bool m_bEnabled = true;
};

class CPropCtrl
{
public:
    CPropCtrl() = default;
    virtual ~CPropCtrl() = default;
    CPropCtrl(const CPropCtrl&) = delete;
    CPropCtrl& operator=(const CPropCtrl&) = delete;

    virtual int32_t GetNumProperties() = 0;
    // A row at or beyond the count is an empty, enabled text row.
    virtual PropRowDesc GetProperty(int32_t p_iRow) = 0;
    // True: the rows changed and the view asks for all of them again.
    virtual bool SetProperty(int32_t p_iRow, const YStr& p_krText) = 0;

    const cln::CSeqLife& GetLife() const { return m_xLife; }

private:
    cln::CSeqLife m_xLife;
};

class CItemPropCtrl : public CPropCtrl
{
public:
    // Row 0 the start frame, row 1 a separator; a kind's rows follow.
    static constexpr int32_t kiBaseRows = 2;

    CItemPropCtrl(cln::ISeqItemWindow* p_pxWindow, CSeqTrackElement& p_rxItem)
        : m_pxWindow(p_pxWindow), m_rxItem(p_rxItem)
    {
    }

    int32_t GetNumProperties() override { return kiBaseRows + NumKindRows(); }
    PropRowDesc GetProperty(int32_t p_iRow) override;
    bool SetProperty(int32_t p_iRow, const YStr& p_krText) override;

    cln::ISeqItemWindow* GetWindow() const { return m_pxWindow; }
    CSeqTrackElement& GetItem() const { return m_rxItem; }

protected:
    // The kind's rows, numbered from 0 (row kiBaseRows of the control).
    virtual int32_t NumKindRows() { return 0; }
    virtual PropRowDesc GetKindRow(int32_t p_iRow)
    {
        (void)p_iRow;
        return PropRowDesc();
    }
    virtual bool SetKindRow(int32_t p_iRow, const YStr& p_krText)
    {
        (void)p_iRow;
        (void)p_krText;
        return false;
    }

private:
    cln::ISeqItemWindow* m_pxWindow;
    CSeqTrackElement& m_rxItem;
};

namespace cln {

// A number a row sends: what atoi and atof read, 0 where they read nothing;
// integers saturate to the 32-bit range.
int32_t PropTextInt(const YStr& p_krText);
double PropTextReal(const YStr& p_krText);

}  // namespace cln
