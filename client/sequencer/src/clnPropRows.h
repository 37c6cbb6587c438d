#pragma once
// The plain row controls of the item property view, one per row kind. Each
// remembers its row and reports an edit to the view it sits in; the view
// drops what arrives while it builds the rows.
#include "wefa/wefaButton.h"
#include "wefa/wefaCheckBox.h"
#include "wefa/wefaDropList.h"
#include "wefa/wefaEdit.h"
#include "wefa/wefaSpinCtrlNumber.h"
#include "wefa/wefaToggleButton.h"
#include "yem/yStr.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace cln {

// The pieces of a text between separators.
std::vector<YStr> PropSplit(const YStr& p_krText, char p_cSeparator, bool p_bSkipEmpty);
// Sends a row's edit to the property view the control sits in, at any depth.
void PropReport(const Weve::CWindow& p_krCtrl, int32_t p_iRow, const YStr& p_krText);

}  // namespace cln

// Row buttons keep the row's size whatever their caption or the skin asks.
template <class TButton>
class CPropFixedButton : public TButton
{
public:
    template <class... TArgs>
    explicit CPropFixedButton(TArgs&&... p_rrArgs) : TButton(std::forward<TArgs>(p_rrArgs)...)
    {
        this->SetBitmapAutoSize(false);
    }
    void AutoSize(bool) override {}
};

// Keeps the row's size whatever the skin's font asks, like the row buttons.
class CPropEdit : public Weve::CEdit
{
public:
    explicit CPropEdit(int32_t p_iRow) : m_iRow(p_iRow) {}
    bool OnChange() override;
    void AutoSize(bool) override {}

private:
    int32_t m_iRow;
};

class CPropChoice : public Weve::CDropList
{
public:
    explicit CPropChoice(int32_t p_iRow) : m_iRow(p_iRow) {}
    // Entries from the pieces; pieces starting with "&" are options, and
    // "&nosort" keeps the given order. Then the value text is shown.
    void Fill(const std::vector<YStr>& p_krvsPieces, const YStr& p_krValue);
    bool OnChange() override;

protected:
    virtual YStr ReportText(const YStr& p_krShown) const { return p_krShown; }
    int32_t GetRow() const { return m_iRow; }
    // The list announces its own filling later; the same text is no edit.
    void Shown(const YStr& p_krText) { m_sShown = p_krText; }

private:
    int32_t m_iRow;
    YStr m_sShown;
};

class CPropResetButton;

// An integer or decimal spin; with a reset value it keeps the last 30
// pixels of its width for the reset button beside it.
class CPropSpin : public Weve::CSpinCtrlNumber
{
public:
    static constexpr int32_t kiResetWidth = 30;

    CPropSpin(int32_t p_iRow, bool p_bDecimals);
    CPropSpin(int32_t p_iRow, bool p_bDecimals, double p_fReset);
    ~CPropSpin() override;

    // The width asked for holds the reset button too.
    void SetSize(int32_t p_iWidth, int32_t p_iHeight) override;
    bool UpdateVisualization() override;
    using Weve::CSpinCtrlNumber::SetPos;
    void SetPos(int32_t p_iX, int32_t p_iY) override;
    void SetDisabled(bool p_bDisabled) override;
    bool OnChange() override;

    // Null without a reset value.
    CPropResetButton* GetResetButton() const;
    // "%.2f" with decimals, else "%d" of the value truncated toward zero.
    YStr ValueText() const;

private:
    void PlaceReset();

    int32_t m_iRow;
    bool m_bDecimals;
    Weve::CWindowHandle m_iReset = 0;
    // The skin's update sizes the spin part again with its own width.
    bool m_bUpdating = false;
};

class CPropResetButton : public CPropFixedButton<Weve::CButton>
{
public:
    CPropResetButton(Weve::CWindowHandle p_iSpin, double p_fValue);
    bool OnClick() override;
    double GetValue() const { return m_fValue; }

private:
    Weve::CWindowHandle m_iSpin;
    double m_fValue;
};

class CPropCheck : public Weve::CCheckBox
{
public:
    // Checked when the text is "true".
    CPropCheck(int32_t p_iRow, const YStr& p_krLabel, const YStr& p_krState);
    bool OnClick() override;

private:
    int32_t m_iRow;
};

class CPropTriState : public Weve::CCheckBox
{
public:
    // "disabled" 0, "enabled" 1, anything else 2.
    CPropTriState(int32_t p_iRow, const YStr& p_krLabel, const YStr& p_krState);
    bool OnClick() override;
    static int32_t StateOf(const YStr& p_krText);
    static const char* TextOf(int32_t p_iState);

private:
    int32_t m_iRow;
};

class CPropButton : public CPropFixedButton<Weve::CButton>
{
public:
    CPropButton(int32_t p_iRow, const YStr& p_krLabel);
    bool OnClick() override;

private:
    int32_t m_iRow;
};

class CPropToggle : public CPropFixedButton<Weve::CToggleButton>
{
public:
    // Pressed when the state text is "true".
    CPropToggle(int32_t p_iRow, const YStr& p_krLabel, const YStr& p_krState);
    bool OnClick() override;

private:
    int32_t m_iRow;
};

class CPropSeparator : public Weve::CWindow
{
public:
    static constexpr uint32_t kdwLineColour = 0xFF000000;

    void Paint(Weve::CPaintContext& p_rxContext) override;
    YStr GetClassDescription() const override { return "CPropSeparator"; }
};

// A spin inside a composite row control: every change calls the owner.
class CPropPartSpin : public Weve::CSpinCtrlNumber
{
public:
    CPropPartSpin(const YPnt& p_krPos, double p_fMin, double p_fMax, double p_fStep, int32_t p_iDecimals,
                  int32_t p_iWidth, std::function<void()> p_fnOnChange);
    bool OnChange() override;

private:
    std::function<void()> m_fnOnChange;
};
