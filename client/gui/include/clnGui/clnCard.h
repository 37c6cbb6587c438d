#pragma once
// A card: the game's draggable picture tile with four state bitmaps, seven
// script callbacks and a drag of type "ZEMCARD". CProgressCard splits its
// area between two bitmaps by a progress value.
#include "wefa/wefaCallback.h"
#include "wefa/wefaStaticCtrl.h"

#include <cstdint>

namespace cln {

class CCardStack;

class CCard : public Weve::CStaticCtrl
{
public:
    static constexpr const char* kpkDragType = "ZEMCARD";
    // The window manager's per-window flag cards set.
    static constexpr uint32_t kiCardWindowFlag = 1;
    static constexpr int32_t kiFrameWidth = 3;
    // Asks the script object's OnDragWindow for the window to drag; sets
    // po_rbAsked when a script answered (null then means no drag).
    using FDragWindowQuery = Weve::CWindow* (*)(CCard& p_rxCard, bool& po_rbAsked);

    // Hidden; the typed one stays visible.
    CCard();
    explicit CCard(const YStr& p_krType);
    ~CCard() override;

    void AttachScriptObject(Weve::CWindowScriptObject* p_pxObject) override;
    // Handed on to the parent (the stack the card lies in).
    bool AcceptDropWindow(Weve::CWindow* p_pxDragged, const YPnt& p_krMouse) override;
    void DropWindow(Weve::CWindow* p_pxDragged, const YPnt& p_krMouse) override;
    void DragEnd(bool p_bAccepted, Weve::CWindow* p_pxTarget) override;
    bool OnChangePos() override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void Paint(Weve::CPaintContext& p_rxContext) override;
    YStr GetClassDescription() const override { return "CCard"; }

    virtual bool StartDrag(const YPnt& p_krPos);
    virtual Weve::CWindow* GetDragWindow() { return this; }
    virtual bool Press(const YPnt& p_krPos);
    virtual bool Release();
    virtual bool CentreCameraOnSelection();

    const YStr& GetType() const { return m_sType; }
    void SetType(const YStr& p_krType) { m_sType = p_krType; }
    bool IsSelected() const { return m_bSelected; }
    void SetSelected(bool p_bSelected);
    bool IsHovered() const { return m_bHovered; }
    bool IsPressed() const { return m_bPressed; }
    YPnt GetPressPos() const { return m_xPressPos; }
    bool IsDraggable() const { return m_bDraggable; }
    void SetDraggable(bool p_bDraggable) { m_bDraggable = p_bDraggable; }
    // The four state bitmaps by file name; an empty name clears one.
    void SetBitmaps(const YStr& p_krNormal, const YStr& p_krSelected, const YStr& p_krHovered,
                    const YStr& p_krSelectedHovered);
    // The static control's one-bitmap forms set the normal bitmap.
    void SetBitmap(const YStr& p_krFileName);
    void SetBitmap(const Weve::CBitmapPtr& p_krBitmap);
    // One state bitmap by object (native callers); p_iState is an EState.
    void SetStateBitmap(int32_t p_iState, const Weve::CBitmapPtr& p_krBitmap);
    const Weve::CBitmapPtr& GetStateBitmap(int32_t p_iState) const { return m_axBitmaps[p_iState & 3]; }

    // The stack that holds the card, resolved by handle: null once it is gone.
    CCardStack* GetStack() const;
    void SetStack(CCardStack* p_pxStack);

    static void SetDragWindowQuery(FDragWindowQuery p_fnQuery) { ms_fnDragWindowQuery = p_fnQuery; }

    enum EState : int32_t
    {
        kiNormal,
        kiSelected,
        kiHovered,
        kiSelectedHovered
    };

    Weve::CCallbackMember m_xOnClick;
    Weve::CCallbackMember m_xOnRightClick;
    Weve::CCallbackMember m_xOnDoubleClick;
    Weve::CCallbackMember m_xOnMouseMove;
    Weve::CCallbackMember m_xOnMouseEnter;
    Weve::CCallbackMember m_xOnMouseLeave;
    Weve::CCallbackMember m_xOnSetPos;

protected:
    void ChooseBitmap();
    // The callback with the modifier bits; an unset one gives false, a
    // failing one shows the script error and gives false.
    bool FireCallback(const Weve::CCallbackMember& p_krCallback, int32_t p_iModifiers);
    void PaintSelectionFrame(Weve::CPaintContext& p_rxContext) const;

private:
    void InitCard();
    bool SetHovered(bool p_bHovered);

    bool m_bPressed = false;
    YPnt m_xPressPos{0, 0};
    YStr m_sType;
    bool m_bSelected = false;
    bool m_bHovered = false;
    bool m_bDraggable = true;
    Weve::CBitmapPtr m_axBitmaps[4];
    Weve::CWindowHandle m_iStack = 0;

    static FDragWindowQuery ms_fnDragWindowQuery;
};

class CProgressCard : public CCard
{
public:
    explicit CProgressCard(bool p_bVertical = false);
    ~CProgressCard() override;

    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    void Paint(Weve::CPaintContext& p_rxContext) override;
    YStr GetClassDescription() const override { return "CProgressCard"; }

    bool GetUseProgress() const { return m_bUseProgress; }
    void SetUseProgress(bool p_bValue) { m_bUseProgress = p_bValue; }
    float GetRange() const { return m_fRange; }
    // Negative ranges are stored as 0; answers the stored range.
    float SetRange(float p_fRange);
    float GetProgress() const { return m_fProgress; }
    // Clamped to 0..range (0 while the range is 0); answers the stored progress.
    float SetProgress(float p_fProgress);
    bool GetVertical() const { return m_bVertical; }
    void SetVertical(bool p_bVertical);
    void SetProgressBitmaps(const Weve::CBitmapPtr& p_krBackground, const Weve::CBitmapPtr& p_krForeground);
    // Pixels of the foreground's extent for a progress along a side of p_iSide.
    static int32_t FilledPixels(int32_t p_iSide, float p_fRange, float p_fProgress);

private:
    bool m_bUseProgress = false;
    float m_fRange = 100.0f;
    float m_fProgress = 0.0f;
    bool m_bVertical = false;
    Weve::CBitmapPtr m_xBackground;
    Weve::CBitmapPtr m_xForeground;
};

}  // namespace cln
