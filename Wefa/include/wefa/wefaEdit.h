/*
 * Puts a window around a CEditText held by value. Limit, cursor and text getters read straight
 * from that model, so the control keeps no second copy that could drift from it. What the control
 * adds is the view: a table of line starts, the scroll position, the caret's timer and blink
 * state, and the mode flags. Code outside can read the model but not change it, so edits have to
 * go through the control's methods. Subclasses such as CDropListEdit hook in through the virtual
 * handlers.
 */
#pragma once
// The text entry field, single- or multi-line: caret, mouse and keyboard
// selection, word wrap, clipboard commands, a limit, read-only and
// file-name-safe modes and a bitmap before the text. The text, cursor and
// selection live in the model; the control lays out, paints and notifies.
#include "wefa/wefaBitmap.h"
#include "wefa/wefaCallback.h"
#include "wefa/wefaEditText.h"
#include "wefa/wefaWindow.h"

#include <cstdint>
#include <vector>

namespace Weve {

class CVisualization;

class CEdit : public CWindow
{
public:
    // The model on its own starts with a limit of 255, so this value counts only once it has been
    // passed on to the model.
    static constexpr int32_t kiDefaultLimit = 16383;
    static constexpr int32_t kiCaretBlinkMs = 500;
    static constexpr int32_t kiTextMargin = 5;
    // The script class's slots the callback members bind to.
    static constexpr int32_t kiSlotOnChange = 140;
    static constexpr int32_t kiSlotOnUpdate = 141;

    CEdit();
    CEdit(const YPnt& p_krPos, const YStr& p_krText, bool p_bMultiLine);
    ~CEdit() override;

    void AttachScriptObject(CWindowScriptObject* p_pxObject) override;
    void AutoSize(bool p_bMayShrink) override;
    void SetText(const YStr& p_krText) override;
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    bool SetDefaultAccTable() override;
    bool SetDefaultCmdTable() override;
    using CWindow::SetCmd;
    // Overriding one overload would hide the base's other SetCmd functions; the using-declaration
    // above keeps them callable on a CEdit.
    bool SetCmd(const YStr& p_krCommand, FCommandHandler p_fnHandler) override;
    bool OnActivate() override;
    bool OnDeactivate() override;
    bool OnResize() override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void Paint(CPaintContext& p_rxContext) override;
    bool OnCharacterKey(int32_t p_iKey, uint8_t p_iMods) override;
    bool OnControlKey(int32_t p_iKey, uint8_t p_iMods) override;
    bool UpdateVisualization() override;
    YStr GetClassDescription() const override { return YStr("CEdit Content = ") + GetText(); }

    virtual bool PasteText();
    virtual bool CutText();
    virtual bool CopyText();
    // The default hooks do nothing and answer true, so a subclass overrides only those it needs.
    virtual bool OnChange() { return true; }
    virtual bool OnUpdate() { return true; }
    virtual bool FireOnChange();
    virtual bool OnLButtonDown(const YPnt& p_krPos);
    virtual bool OnLButtonUp();
    virtual bool OnLButtonDblClk();
    virtual bool OnMouseMove(const YPnt& p_krPos);
    virtual void OnTextChanged();
    virtual void OnContentChanged();
    virtual bool FireOnUpdate();

    void InsertTextAtCursor(const YStr& p_krText);
    void SetReadOnly(bool p_bOn) { m_bReadOnly = p_bOn; }
    bool GetReadOnly() const { return m_bReadOnly; }
    // Only sets the flag. Text already in the field is neither checked nor altered: "a:b" is still
    // there after switching the mode on.
    void SetFileSysSafe(bool p_bOn) { m_bFileSysSafe = p_bOn; }
    bool GetFileSysSafe() const { return m_bFileSysSafe; }
    void SetHideNonPrintables(bool p_bOn);
    bool GetHideNonPrintables() const { return m_bHideNonPrintables; }
    void SetForceFixedFont(bool p_bOn);
    bool GetForceFixedFont() const;
    void SetTextLimit(int32_t p_iLimit);
    int32_t GetTextLimit() const { return m_xModel.GetLimit(); }
    void SetCursorIndex(int32_t p_iPos);
    int32_t GetCursorIndex() const { return m_xModel.GetCursor(); }
    void SetSelection(int32_t p_iStart, int32_t p_iLength);
    void SetMultiLine(bool p_bOn);
    bool GetMultiLine() const { return m_bMultiLine; }
    void SetWordWrap(bool p_bOn);
    bool GetWordWrap() const { return m_bWordWrap; }
    void SetBitmap(const CBitmapPtr& p_krBitmap);
    // Const on purpose of the interface: a change made directly in the model would leave the line
    // table and the painted text behind.
    const CEditText& GetModel() const { return m_xModel; }
    // Refers to the live table, so copy it if the values must outlast the next rebuild.
    const std::vector<int32_t>& GetLineStarts() const { return m_aiLines; }
    int32_t GetScrollX() const { return m_iScrollX; }
    int32_t GetFirstVisibleLine() const { return m_iFirstLine; }
    bool IsCaretShown() const { return m_bCaretShown; }

    // No ':' and no '\\': what the platform's file-specification test asks.
    static bool IsFileSpec(const YStr& p_krText);

    // The script members, in their order.
    CCallbackMember m_xOnUpdate;
    // The slot numbers run the other way round: OnChange is 140 and OnUpdate 141.
    CCallbackMember m_xOnChange;

private:
    void Init(const YStr& p_krText);
    CVisualization* GetSkin() const;
    YRct InnerRect() const;
    int32_t Measure(const YStr& p_krText) const;
    void RebuildLines();
    int32_t LineOf(int32_t p_iIndex) const;
    int32_t LineEndShown(int32_t p_iLine) const;
    void PlaceCursorAt(const YPnt& p_krPos, bool p_bExtend);
    void RestartCaret();
    void ScrollToCaret(int32_t& po_riCaretX);
    void PaintLine(CPaintContext& p_rxContext, CVisualization& p_rxSkin, int32_t p_iLine, int32_t p_iX, int32_t p_iY);
    // Takes a whole model, which lets a caller make the edit on a copy while m_xModel still holds
    // the old state for comparison.
    bool ApplyChange(const CEditText& p_krChanged);
    bool MoveLine(bool p_bUp, bool p_bExtend);
    // Takes a CEditText method without arguments that answers whether the text changed; NewLine,
    // Delete and Backspace fit this signature.
    bool ChangeKey(bool (CEditText::*p_fnChange)());
    void CmdChangeWordWrap();
    // These wrappers drop the bool result and call the virtual methods, so a subclass's own
    // PasteText, CopyText or CutText is the one that runs.
    void CmdPasteText() { PasteText(); }
    void CmdCopyText() { CopyText(); }
    void CmdCutText() { CutText(); }

    CEditText m_xModel;
    CBitmapPtr m_xBitmap;
    bool m_bReadOnly = false;
    bool m_bHideNonPrintables = true;
    // Independent of m_bMultiLine, which starts off, so a true value here does not mean that the
    // field has several lines.
    bool m_bWordWrap = true;
    bool m_bMultiLine = false;
    int32_t m_iFont = 0;
    bool m_bSelecting = false;
    int32_t m_iLineHeight = 0;
    int32_t m_iBaseline = 0;
    bool m_bChanged = false;
    int32_t m_iCaretTimer = -1;
    bool m_bCaretShown = true;
    int32_t m_iScrollX = 0;
    int32_t m_iTextWidth = 0;
    int32_t m_iFirstLine = 0;
    int32_t m_iVisibleLines = 1;
    bool m_bPartialLine = false;
    bool m_bFileSysSafe = false;
    // The braces give two entries, both 0, so the table is not empty before the first
    // RebuildLines; with parentheses, (0, 0) would mean no entries at all.
    std::vector<int32_t> m_aiLines{0, 0};
};

}  // namespace Weve
