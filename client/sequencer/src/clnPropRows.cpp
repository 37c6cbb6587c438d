/*
 * Turns edits of the row controls into text and delivers them to the property view. A control's
 * OnChange or OnClick builds the text of its new value and calls PropReport, which climbs the
 * parent windows to the nearest CItemPropView; with no such ancestor the edit is dropped silently.
 * CPropPartSpin instead calls a function given by its composite owner, which reports for all its
 * parts. A spin and its reset button know each other only by window handle, so either can
 * disappear first.
 */
#include "clnPropRows.h"

#include "clnSeq/clnItemPropView.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaWindowMgr.h"

#include <algorithm>

namespace cln {

// With ',' the text "a,,b" gives "a", "" and "b", or just "a" and "b" when empty pieces are
// skipped.
std::vector<YStr> PropSplit(const YStr& p_krText, char p_cSeparator, bool p_bSkipEmpty)
{
    std::vector<YStr> vsPieces;
    int32_t iStart = 0;
    const int32_t iLength = p_krText.GetLength();
    // The bound includes iLength so that a trailing separator still yields its last empty piece:
    // "a," gives "a" and "". Empty text likewise gives one empty piece unless those are skipped.
    while (iStart <= iLength) {
        int32_t iEnd = p_krText.Find(p_cSeparator, iStart);
        if (iEnd < 0) {
            iEnd = iLength;
        }
        if (iEnd > iStart || !p_bSkipEmpty) {
            vsPieces.push_back(p_krText.Mid(iStart, iEnd - iStart));
        }
        iStart = iEnd + 1;
    }
    return vsPieces;
}

void PropReport(const Weve::CWindow& p_krCtrl, int32_t p_iRow, const YStr& p_krText)
{
    // Parts of composite rows sit deeper; the tree's depth is bounded.
    for (Weve::CWindow* pxParent = p_krCtrl.GetParentWindow(); pxParent != nullptr;
         pxParent = pxParent->GetParentWindow()) {
        if (auto* pxView = dynamic_cast<CItemPropView*>(pxParent); pxView != nullptr) {
            pxView->Report(p_iRow, p_krText);
            return;
        }
    }
}

}  // namespace cln

bool CPropEdit::OnChange()
{
    cln::PropReport(*this, m_iRow, GetText());
    return true;
}

void CPropChoice::Fill(const std::vector<YStr>& p_krvsPieces, const YStr& p_krValue)
{
    bool bSort = true;
    for (const YStr& krPiece : p_krvsPieces) {
        if (krPiece.GetLength() > 0 && krPiece.GetAt(0) == '&') {
            // A piece starting with "&" never becomes an entry, even if the option is unknown.
            // Once "&nosort" is seen, later pieces cannot turn sorting back on.
            bSort = bSort && krPiece != "&nosort";
        } else {
            AddItem(krPiece);
        }
    }
    if (bSort) {
        QSort();
    }
    SetText(p_krValue);
    // The text is read back from the edit field instead of using p_krValue, because OnChange
    // compares against what that field returns.
    Shown(GetEdit().GetText());
}

bool CPropChoice::OnChange()
{
    const YStr sText = GetEdit().GetText();
    if (sText != m_sShown) {
        // Stored before reporting, so another notification with the same text, even one arriving
        // during the report, sends nothing.
        m_sShown = sText;
        cln::PropReport(*this, m_iRow, ReportText(sText));
    }
    return true;
}

CPropSpin::CPropSpin(int32_t p_iRow, bool p_bDecimals) : m_iRow(p_iRow), m_bDecimals(p_bDecimals)
{
    SetDecimals(p_bDecimals ? 2 : 0);
}

// The button is created without a parent and only its handle is kept. Whoever lays out the row has
// to add it to a window, reaching it through GetResetButton.
CPropSpin::CPropSpin(int32_t p_iRow, bool p_bDecimals, double p_fReset) : CPropSpin(p_iRow, p_bDecimals)
{
    m_iReset = (new CPropResetButton(GetHandle(), p_fReset))->GetHandle();
}

CPropSpin::~CPropSpin()
{
    // A reset button that never joined a window goes with its spin.
    CPropResetButton* pxReset = GetResetButton();
    // Once the button has a parent it is that window's to delete; deleting it here too would free
    // it twice.
    if (pxReset != nullptr && pxReset->GetParentHandle() == 0) {
        delete pxReset;
    }
}

CPropResetButton* CPropSpin::GetResetButton() const
{
    // The static_cast holds because m_iReset is only ever set from a CPropResetButton.
    return m_iReset != 0 ? static_cast<CPropResetButton*>(Weve::CWindowMgr::Get().GetWindow(m_iReset)) : nullptr;
}

void CPropSpin::SetSize(int32_t p_iWidth, int32_t p_iHeight)
{
    // During the skin's update the width is already that of the spin part. Taking off the button's
    // share again would shrink the spin by 30 pixels on each update.
    if (m_iReset == 0 || m_bUpdating) {
        CSpinCtrlNumber::SetSize(p_iWidth, p_iHeight);
    } else {
        // A width of 100 leaves 70 for the spin and 30 for the button. A width of 10 is raised to
        // 32 first, so the spin keeps at least 2 pixels.
        CSpinCtrlNumber::SetSize(std::max(p_iWidth, kiResetWidth + 2) - kiResetWidth, p_iHeight);
    }
    PlaceReset();
}

bool CPropSpin::UpdateVisualization()
{
    m_bUpdating = true;
    const bool bResult = CSpinCtrlNumber::UpdateVisualization();
    m_bUpdating = false;
    return bResult;
}

void CPropSpin::SetPos(int32_t p_iX, int32_t p_iY)
{
    CSpinCtrlNumber::SetPos(p_iX, p_iY);
    PlaceReset();
}

void CPropSpin::SetDisabled(bool p_bDisabled)
{
    CSpinCtrlNumber::SetDisabled(p_bDisabled);
    if (CPropResetButton* pxReset = GetResetButton(); pxReset != nullptr) {
        pxReset->SetDisabled(p_bDisabled);
    }
}

// Must run after the base class has stored the new position or size, as it reads both back: a spin
// at x 10 with width 70 puts the button at x 80.
void CPropSpin::PlaceReset()
{
    CPropResetButton* pxReset = GetResetButton();
    if (pxReset != nullptr) {
        const YPnt xPos = GetStoredPos();
        pxReset->SetPos(xPos.x + GetWidth(), xPos.y);
        pxReset->SetSize(kiResetWidth, GetHeight());
    }
}

YStr CPropSpin::ValueText() const
{
    return m_bDecimals ? YStr::Create("%.2f", GetValue()) : YStr::Create("%d", GetValueInt());
}

bool CPropSpin::OnChange()
{
    cln::PropReport(*this, m_iRow, ValueText());
    return true;
}

CPropResetButton::CPropResetButton(Weve::CWindowHandle p_iSpin, double p_fValue)
    : CPropFixedButton(YPnt(0, 0), YStr("Reset")), m_iSpin(p_iSpin), m_fValue(p_fValue)
{
}

// Only sets the value. No report is sent here, so one can come only from the spin's own OnChange.
bool CPropResetButton::OnClick()
{
    auto* pxSpin = dynamic_cast<CPropSpin*>(Weve::CWindowMgr::Get().GetWindow(m_iSpin));
    if (pxSpin != nullptr) {
        pxSpin->SetValue(m_fValue);
    }
    return true;
}

CPropCheck::CPropCheck(int32_t p_iRow, const YStr& p_krLabel, const YStr& p_krState)
    : Weve::CCheckBox(YPnt(0, 0), false, p_krLabel), m_iRow(p_iRow)
{
    SetChecked(p_krState == "true" ? ST_Checked : ST_Unchecked);
}

bool CPropCheck::OnClick()
{
    // The state is advanced first so that the report carries the new one.
    NextState();
    cln::PropReport(*this, m_iRow, GetChecked() == ST_Checked ? "true" : "false");
    return true;
}

CPropTriState::CPropTriState(int32_t p_iRow, const YStr& p_krLabel, const YStr& p_krState)
    : Weve::CCheckBox(YPnt(0, 0), true, p_krLabel), m_iRow(p_iRow)
{
    SetChecked(StateOf(p_krState));
}

// StateOf and TextOf are inverse for the three known texts. Any other text becomes the third state
// and would be reported as "nochange".
int32_t CPropTriState::StateOf(const YStr& p_krText)
{
    if (p_krText == "disabled") {
        return ST_Unchecked;
    }
    return p_krText == "enabled" ? ST_Checked : ST_Third;
}

const char* CPropTriState::TextOf(int32_t p_iState)
{
    if (p_iState == ST_Unchecked) {
        return "disabled";
    }
    return p_iState == ST_Checked ? "enabled" : "nochange";
}

bool CPropTriState::OnClick()
{
    NextState();
    cln::PropReport(*this, m_iRow, TextOf(GetChecked()));
    return true;
}

CPropButton::CPropButton(int32_t p_iRow, const YStr& p_krLabel)
    : CPropFixedButton(YPnt(0, 0), p_krLabel), m_iRow(p_iRow)
{
}

// The caption doubles as the reported value, so changing a button's label also changes what the
// view receives.
bool CPropButton::OnClick()
{
    cln::PropReport(*this, m_iRow, GetCaption());
    return true;
}

CPropToggle::CPropToggle(int32_t p_iRow, const YStr& p_krLabel, const YStr& p_krState)
    : CPropFixedButton(YPnt(0, 0), p_krLabel), m_iRow(p_iRow)
{
    SetToggleButtonState(p_krState == "true");
}

// Reports the state as it stands when the click arrives; unlike the check boxes, this handler does
// not advance it.
bool CPropToggle::OnClick()
{
    cln::PropReport(*this, m_iRow, GetToggleButtonState() ? "true" : "false");
    return true;
}

void CPropSeparator::Paint(Weve::CPaintContext& p_rxContext)
{
    PaintBackground(p_rxContext);
    const int32_t iY = GetHeight() / 2;
    p_rxContext.DrawLine(YPnt(0, iY), YPnt(GetWidth(), iY), YColor(kdwLineColour));
}

CPropPartSpin::CPropPartSpin(const YPnt& p_krPos, double p_fMin, double p_fMax, double p_fStep, int32_t p_iDecimals,
                             int32_t p_iWidth, std::function<void()> p_fnOnChange)
    : Weve::CSpinCtrlNumber(p_krPos, 0.0f, 0.0f, 1.0f, 1.0f, p_iDecimals)
{
    // Replaces the limits and step handed to the base constructor with the real ones.
    SetLimits(p_fMin, p_fMax, p_fStep);
    SetSize(p_iWidth, GetHeight());
    // Set last, so a change announced by SetLimits or SetSize above finds no function and does not
    // call an owner that is still being built.
    m_fnOnChange = std::move(p_fnOnChange);
}

bool CPropPartSpin::OnChange()
{
    if (m_fnOnChange) {
        m_fnOnChange();
    }
    return true;
}
