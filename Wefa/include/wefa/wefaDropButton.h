#pragma once
// Menu entries: a drop button in a menu bar opens a drop-down list of
// further drop buttons, which may open lists of their own. All open lists
// share one state (CMenuState).
#include "wefa/wefaButton.h"

#include <cstdint>
#include <vector>

namespace Weve {

class CDropButton;

class CDropButtonList : public CWindow
{
public:
    // Keeps the search and the layout walks bounded.
    static constexpr int32_t kiMaxItems = 65535;

    explicit CDropButtonList(CDropButton* p_pxOwner);
    ~CDropButtonList() override;

    bool OnDeactivate() override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void Paint(CPaintContext& p_rxContext) override;
    bool UpdateVisualization() override;
    YStr GetClassDescription() const override { return "CDropButtonList"; }
    virtual int32_t AddItem(CDropButton* p_pxButton, const CBitmapPtr& p_krBitmap);
    virtual void AddLine();

    CDropButton* GetOwner() const { return m_pxOwner; }
    int32_t NumItems() const { return m_iItemCount; }
    int32_t NumSeparators() const { return m_iSeparatorCount; }
    CDropButton* GetItem(int32_t p_iIndex) const;
    int32_t GetHighlightedIndex() const { return m_iHighlighted; }
    CDropButton* GetHighlightedItem() const;
    bool IsListShown() const { return m_bShown; }
    int32_t GetItemHeight() const { return m_iItemHeight; }
    int32_t GetSeparatorHeight() const { return m_iSeparatorHeight; }
    int32_t GetTotalWidth() const { return m_iTotalWidth; }
    int32_t GetCaptionWidth() const { return m_iCaptionWidth; }
    int32_t GetShortCutWidth() const { return m_iShortCutWidth; }
    // The owner's frame widths while it has its frame, else zeros.
    YRct GetInsets() const;

    // For the owner and the menu state.
    void SetMeasures(int32_t p_iCaption, int32_t p_iShortCut, int32_t p_iTotal, int32_t p_iItem, int32_t p_iSeparator);
    void MarkShown() { m_bShown = true; }
    // Not shown, no highlight, no longer top-level.
    void ResetClosed();
    void SetHighlight(int32_t p_iIndex, CWindowHandle p_iItem);
    void ClearHighlightedItem() { m_iHighlightedItem = 0; }
    // The height the list needs for its items and separators, insets excluded.
    int64_t ContentHeight() const;

private:
    void OnCloseTimer();
    void OnCharacter(int32_t p_iChar);
    void OnControlKeyCode(int32_t p_iKey);
    void OnLeftKey();
    void OnRightKey();
    void MoveHighlight(int32_t p_iIndex);
    int32_t FindByInitial(int32_t p_iChar) const;

    CDropButton* m_pxOwner;
    int32_t m_iItemHeight = 0;
    int32_t m_iSeparatorHeight = 0;
    int32_t m_iItemCount = 0;
    int32_t m_iSeparatorCount = 0;
    bool m_bShown = false;
    std::vector<CWindowHandle> m_aiItems;
    int32_t m_iHighlighted = -1;
    CWindowHandle m_iHighlightedItem = 0;
    int32_t m_iCaptionWidth = 0;
    int32_t m_iTotalWidth = 0;
    int32_t m_iShortCutWidth = 0;
    std::vector<int32_t> m_aiSeparators;
};

class CDropButton : public CBasicButton
{
public:
    static constexpr const char* kpkLogChannel = "Wefa.Controls";

    CDropButton();
    CDropButton(const YPnt& p_krPos, const YStr& p_krCaption);
    ~CDropButton() override;

    void AutoSize(bool p_bMayShrink) override;
    bool GetActive() const override;
    void SetText(const YStr& p_krText) override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void Paint(CPaintContext& p_rxContext) override;
    bool UpdateVisualization() override;
    YStr GetClassDescription() const override { return YStr("CDropButton ") + m_sCaption; }
    // The item's index, or -1 (with a log line) for a button that would make
    // the menu a cycle.
    virtual int32_t AddItem(CDropButton* p_pxButton, const CBitmapPtr& p_krBitmap);
    virtual int32_t AddItem(CDropButton* p_pxButton) { return AddItem(p_pxButton, CBitmapPtr()); }
    virtual void AddLine();
    virtual void ShowList();
    virtual const YStr& GetCaption() const { return m_sCaption; }
    virtual const CBitmapPtr& GetBitmap() const { return m_xBitmap; }
    virtual void SetBitmap(const CBitmapPtr& p_krBitmap);
    virtual const YStr& GetShortCutText() const { return m_sShortCut; }
    virtual void SetShortCutText(const YStr& p_krText);

    // The handling of the menu's mouse messages, also run by the list's keys.
    void HandlePress();
    void HandleRelease();
    void HandleEnter();
    void HandleLeave();

    CDropButtonList& GetList() { return m_xList; }
    const CDropButtonList& GetList() const { return m_xList; }
    CDropButtonList* GetParentList() const;
    bool IsTopLevel() const { return m_bTopLevel; }
    bool IsHighlighted() const { return m_bHighlighted; }
    int32_t GetRow() const { return m_iRow; }
    int32_t GetLinesBefore() const { return m_iLinesBefore; }
    bool HasItems() const { return m_xList.NumItems() > 0; }
    // Sets the list's column widths, item and separator heights from the skin.
    void Measure();
    void BecomeItem(CDropButtonList* p_pxList, const CBitmapPtr& p_krBitmap, int32_t p_iRow, int32_t p_iLines);

private:
    void Build();
    bool WouldCycle(const CDropButton* p_pkButton) const;
    void PlaceList(int32_t p_iWidth, int32_t p_iHeight);
    void PlaceBelowBar(YRct p_xButton, YPnt p_xDesktop, int32_t p_iWidth, int32_t p_iHeight, YPnt& po_rxPos) const;
    void PlaceBesideItem(YRct p_xItem, YPnt p_xDesktop, int32_t p_iWidth, int32_t p_iHeight, YPnt& po_rxPos) const;
    void OnHoverTimer();
    void PaintTopLevel(CPaintContext& p_rxContext, const CVisualization& p_krSkin);
    void PaintItem(CPaintContext& p_rxContext, const CVisualization& p_krSkin);

    CWindowHandle m_iParentList = 0;
    CDropButtonList m_xList;
    YStr m_sCaption{"DropButton"};
    CBitmapPtr m_xBitmap;
    int32_t m_iRow = 0;
    int32_t m_iLinesBefore = 0;
    YStr m_sShortCut;
    bool m_bHighlighted = false;
    bool m_bTopLevel = true;
};

}  // namespace Weve
