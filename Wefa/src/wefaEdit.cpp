/*
 * Holds the state of a text edit control: its text, options, clipboard commands, caret timer and
 * events. Insertions and cuts are tried on a copy of the text model that ApplyChange accepts or
 * refuses, while SetText writes the model itself. Both end in OnTextChanged, which passes the text
 * to CWindow, rebuilds the lines and fires the change event. A flag cleared on activation records
 * changes, so that deactivation fires the update event only if there was one.
 */
#include "wefa/wefaEdit.h"

#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "wefaControlAttrib.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace Weve {

namespace {
constexpr int32_t kiEditCursorIBeam = 9;

const char* EditBoolText(bool p_bOn)
{
    return p_bOn ? "1" : "0";
}
}  // namespace

CEdit::CEdit()
{
    Init(YStr());
}

CEdit::CEdit(const YPnt& p_krPos, const YStr& p_krText, bool p_bMultiLine)
{
    SetPos(p_krPos);
    m_bMultiLine = p_bMultiLine;
    Init(p_krText);
}

// Sets the limit before the text, so the model applies it to the first text too, and CWindow gets
// what the model kept. OnTextChanged is left out, so building the control fires no change event.
void CEdit::Init(const YStr& p_krText)
{
    m_iFont = FONT_TextBox;
    m_xModel.SetLimit(kiDefaultLimit);
    m_xModel.SetText(p_krText);
    CWindow::SetText(m_xModel.GetText());
    SetCursor(kiEditCursorIBeam);
    SetFrame(true);
    SetSize(100, 25);
    SetDefaultAccTable();
    SetDefaultCmdTable();
    SetTabStop(true);
}

CEdit::~CEdit()
{
    // A negative id means that no timer is running; OnDeactivate sets it back to that.
    if (m_iCaretTimer >= 0) {
        UnsetTimer(m_iCaretTimer);
    }
}

void CEdit::AttachScriptObject(CWindowScriptObject* p_pxObject)
{
    CWindow::AttachScriptObject(p_pxObject);
    m_xOnChange.BindSlot(p_pxObject, kiSlotOnChange);
    m_xOnUpdate.BindSlot(p_pxObject, kiSlotOnUpdate);
}

// Null as long as the control has no device, so callers have to test the result.
CVisualization* CEdit::GetSkin() const
{
    CDevAbstraction* pxDevice = GetDevice();
    return pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr;
}

// A colon or a backslash rules the text out: "map.txt" passes, "c:map.txt" does not.
bool CEdit::IsFileSpec(const YStr& p_krText)
{
    return p_krText.Find(':') < 0 && p_krText.Find('\\') < 0;
}

// Not stopped by the read-only flag, which holds back only insertion and cutting; a read-only
// field such as the drop list's is filled this way. Equal text returns early and fires nothing,
// which ends the loop when a change handler sets the same text again.
void CEdit::SetText(const YStr& p_krText)
{
    if (p_krText == m_xModel.GetText()) {
        return;
    }
    if (m_bFileSysSafe && !IsFileSpec(p_krText)) {
        return;
    }
    m_xModel.SetText(p_krText);
    OnTextChanged();
    InvalidateWindow();
}

// Every change of the text goes through here: a file-name-safe edit keeps
// only changes whose text is still a plain file name.
bool CEdit::ApplyChange(const CEditText& p_krChanged)
{
    if (m_bFileSysSafe && !IsFileSpec(p_krChanged.GetText())) {
        return false;
    }
    m_xModel = p_krChanged;
    OnTextChanged();
    InvalidateWindow();
    return true;
}

void CEdit::InsertTextAtCursor(const YStr& p_krText)
{
    if (m_bReadOnly) {
        return;
    }
    // Worked out on a copy, so a refused change leaves text, cursor and selection as they were.
    CEditText xChanged = m_xModel;
    if (xChanged.InsertText(p_krText)) {
        ApplyChange(xChanged);
    }
}

bool CEdit::PasteText()
{
    InsertTextAtCursor(CWindowMgr::Get().GetClipboardText());
    return true;
}

bool CEdit::CutText()
{
    if (m_bReadOnly) {
        return true;
    }
    CEditText xChanged = m_xModel;
    const YStr sSelected = xChanged.GetSelectedText();
    // The steps depend on their order: the selected text is read before Delete removes it, and the
    // clipboard is overwritten only once the change has been accepted.
    if (xChanged.HasSelection() && xChanged.Delete() && ApplyChange(xChanged)) {
        CWindowMgr::Get().SetClipboardText(sSelected);
    }
    return true;
}

bool CEdit::CopyText()
{
    if (m_xModel.HasSelection()) {
        CWindowMgr::Get().SetClipboardText(m_xModel.GetSelectedText());
    }
    return true;
}

// The event comes last, so a handler already finds the new text in CWindow and the lines rebuilt.
void CEdit::OnTextChanged()
{
    CWindow::SetText(m_xModel.GetText());
    m_bChanged = true;
    RebuildLines();
    FireOnChange();
}

// For changes other than text, such as the picture: the lines stay, but the change counts for the
// update event.
void CEdit::OnContentChanged()
{
    m_bChanged = true;
    FireOnChange();
}

bool CEdit::FireOnChange()
{
    return FireControlEvent(*this, UIMsg::sEditChn, m_xOnChange, [this] { return OnChange(); });
}

bool CEdit::FireOnUpdate()
{
    return FireControlEvent(*this, UIMsg::sEditUpd, m_xOnUpdate, [this] { return OnUpdate(); });
}

void CEdit::SetHideNonPrintables(bool p_bOn)
{
    m_bHideNonPrintables = p_bOn;
    InvalidateWindow();
}

void CEdit::SetForceFixedFont(bool p_bOn)
{
    m_iFont = p_bOn ? FONT_Fixed : FONT_TextBox;
    UpdateVisualization();
}

bool CEdit::GetForceFixedFont() const
{
    return m_iFont == FONT_Fixed;
}

// Lowering the limit can shorten the text, for example from 5 characters to 3, and only then is a
// change reported. A limit that leaves the length alone fires nothing.
void CEdit::SetTextLimit(int32_t p_iLimit)
{
    const int32_t iLength = m_xModel.GetLength();
    m_xModel.SetLimit(p_iLimit);
    if (m_xModel.GetLength() != iLength) {
        OnTextChanged();
        InvalidateWindow();
    }
}

void CEdit::SetCursorIndex(int32_t p_iPos)
{
    m_xModel.SetCursor(p_iPos);
    InvalidateWindow();
}

void CEdit::SetSelection(int32_t p_iStart, int32_t p_iLength)
{
    m_xModel.SetSelection(p_iStart, p_iLength);
    InvalidateWindow();
}

void CEdit::SetMultiLine(bool p_bOn)
{
    m_bMultiLine = p_bOn;
    // The cursor goes back to the start before the lines are rebuilt for the other mode.
    m_xModel.SetCursor(0);
    RebuildLines();
    UpdateVisualization();
}

void CEdit::SetWordWrap(bool p_bOn)
{
    if (m_bWordWrap == p_bOn) {
        return;
    }
    m_bWordWrap = p_bOn;
    // Both scroll positions refer to the old line breaks, so they start again from the beginning.
    m_iScrollX = 0;
    m_iFirstLine = 0;
    RebuildLines();
    InvalidateWindow();
}

void CEdit::CmdChangeWordWrap()
{
    SetWordWrap(!m_bWordWrap);
}

void CEdit::SetBitmap(const CBitmapPtr& p_krBitmap)
{
    // Compares the pictures by pointer. A drop list sets the picture with each selection, and
    // without this test the same one would be reported as a change every time.
    if (m_xBitmap.Get() == p_krBitmap.Get()) {
        return;
    }
    m_xBitmap = p_krBitmap;
    OnContentChanged();
    InvalidateWindow();
}

bool CEdit::SetDefaultAccTable()
{
    // The last word of each entry is a command name and must match one registered in
    // SetDefaultCmdTable.
    AddAccelerator("X, CONTROL, CutText");
    AddAccelerator("C,CONTROL, CopyText");
    AddAccelerator("V,CONTROL, PasteText");
    return true;
}

bool CEdit::SetDefaultCmdTable()
{
    const struct
    {
        const char* m_pkName;
        void (CEdit::*m_fnHandler)();
    } kaxCommands[] = {{"ChangeWordWrap", &CEdit::CmdChangeWordWrap},
                       {"PasteText", &CEdit::CmdPasteText},
                       {"CopyText", &CEdit::CmdCopyText},
                       {"CutText", &CEdit::CmdCutText}};
    for (const auto& krCommand : kaxCommands) {
        // The cast handler may only be called on a CEdit, which holds because it is registered on
        // this object. A command that cannot be added is logged, and the others are still tried.
        if (!SetCmd(krCommand.m_pkName, static_cast<FCommandHandler>(krCommand.m_fnHandler))) {
            YLogHook::Log(kpkControlsLogChannel, kiLogError, "CEdit::SetCmd:Couldnt add Command: '%s'.",
                          krCommand.m_pkName);
        }
    }
    return true;
}

bool CEdit::SetCmd(const YStr& p_krCommand, FCommandHandler p_fnHandler)
{
    if (p_krCommand.IsEmpty()) {
        YLogHook::Log(kpkControlsLogChannel, kiLogError, "CEdit::SetCmd: empty command cannot have a function.");
        return false;
    }
    return CWindow::SetCmd(p_krCommand, p_fnHandler);
}

bool CEdit::OnActivate()
{
    // Activation may come again while the timer runs; the test keeps a second one from being
    // started and its id lost.
    if (m_iCaretTimer < 0) {
        m_iCaretTimer = SetTimer(kiCaretBlinkMs, true);
    }
    // Changes made before activation do not count towards the update event.
    m_bChanged = false;
    m_bCaretShown = true;
    InvalidateWindow();
    return true;
}

// Stops the caret, drops the selection and fires the update event if anything changed since
// activation. In a drop list that event also closes an open pop-up.
bool CEdit::OnDeactivate()
{
    m_bCaretShown = false;
    if (m_iCaretTimer >= 0) {
        UnsetTimer(m_iCaretTimer);
        m_iCaretTimer = -1;
    }
    InvalidateWindow();
    m_xModel.SetSelection(0, 0);
    if (m_bChanged) {
        // Cleared before the handler runs, so a deactivation nested inside it does not fire the
        // event again.
        m_bChanged = false;
        FireOnUpdate();
    }
    return true;
}

// Shows the caret at once and starts the blink period afresh, so it stays visible for a full
// period.
void CEdit::RestartCaret()
{
    m_bCaretShown = true;
    if (m_iCaretTimer >= 0) {
        ResetTimer(m_iCaretTimer, kiCaretBlinkMs, true);
    }
}

// Values pass through the setters, so their checks and events apply here too. Keys not known here
// go to CWindow.
bool CEdit::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    // clang-format off
    if      (p_krKey == "text")              { SetText(p_krValue); }
    else if (p_krKey == "readonly")          { SetReadOnly(ControlAttribBool(p_krValue)); }
    else if (p_krKey == "multiline")         { SetMultiLine(ControlAttribBool(p_krValue)); }
    else if (p_krKey == "hidenonprintables") { SetHideNonPrintables(ControlAttribBool(p_krValue)); }
    else if (p_krKey == "textlimit")         { SetTextLimit(YTextToInt32(p_krValue.c_str())); }
    else if (p_krKey == "filesyssafe")       { SetFileSysSafe(ControlAttribBool(p_krValue)); }
    else                                     { return CWindow::SetAttrib(p_krKey, p_krValue); }
    // clang-format on
    return true;
}

// Flags come back as "1" or "0" and the limit as decimal text.
bool CEdit::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    // clang-format off
    if      (p_krKey == "text")              { po_rsValue = m_xModel.GetText(); }
    else if (p_krKey == "readonly")          { po_rsValue = EditBoolText(m_bReadOnly); }
    else if (p_krKey == "multiline")         { po_rsValue = EditBoolText(m_bMultiLine); }
    else if (p_krKey == "hidenonprintables") { po_rsValue = EditBoolText(m_bHideNonPrintables); }
    else if (p_krKey == "textlimit")         { po_rsValue = YStr::Create("%d", m_xModel.GetLimit()); }
    else                                     { return CWindow::GetAttrib(p_krKey, po_rsValue); }
    // clang-format on
    return true;
}

}  // namespace Weve
