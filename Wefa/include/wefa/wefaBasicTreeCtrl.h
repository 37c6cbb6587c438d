/*
 * Declares a tree window that keeps its nodes, current item and selection in a CTreeRows and adds
 * expanding, dragging and key handling around it. Mouse handlers, layout and notifications are
 * virtual, so a derived tree can replace them singly. Drag state lives beside the rows as raw node
 * pointers, a timer id and a label handle, and must be kept in step with them when nodes go.
 */
#pragma once
// The tree of items itself: rows sized to their content, mouse selection,
// keyboard navigation after the owner's key queries, and dragging one item
// onto another. The tree control around it keeps ids and raises events from
// the UI messages this tree sends its parent.
#include "wefa/wefaTreeNode.h"
#include "wefa/wefaWindow.h"

namespace Weve {

// The window that made the tree and hears about keys first.
class ITreeKeyOwner
{
public:
    virtual bool FireOnCharacterKey(int32_t p_iKey, uint8_t p_iMods) = 0;
    virtual bool FireOnControlKey(int32_t p_iKey, uint8_t p_iMods) = 0;

protected:
    // Protected and not virtual: nobody can delete an owner through this interface, so its
    // lifetime stays with whoever holds the full type.
    ~ITreeKeyOwner() = default;
};

class CBasicTreeCtrl : public CWindow
{
public:
    static constexpr int32_t kiDragDelayMs = 250;

    explicit CBasicTreeCtrl(CWindow* p_pxOwner);
    ~CBasicTreeCtrl() override;
    YStr GetClassDescription() const override { return "CBasicTreeCtrl"; }
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void Paint(CPaintContext& p_rxContext) override;
    bool OnCharacterKey(int32_t p_iKey, uint8_t p_iMods) override;
    bool OnControlKey(int32_t p_iKey, uint8_t p_iMods) override;
    bool UpdateVisualization() override;

    // This default and the next do nothing but return true; they are there to be overridden.
    virtual bool OnItemSelected() { return true; }
    virtual bool OnItemExpanded() { return true; }
    virtual void OnLButtonDown(const YPnt& p_krAbs, uint8_t p_iMods);
    virtual void OnRButtonDown(const YPnt& p_krAbs, uint8_t p_iMods);
    virtual void OnLButtonDblClk(const YPnt& p_krAbs, uint8_t p_iMods);
    virtual void OnLButtonUp(const YPnt& p_krAbs, uint8_t p_iMods);
    virtual void OnMouseMove(const YPnt& p_krAbs);
    virtual void RecalcLayout();
    virtual void SetExpanded(CTreeNode* p_pxNode, bool p_bExpanded);
    virtual void NotifySelect();
    virtual void NotifyExpand();

    // Items. Null (with a log line) under a parent too deep.
    CTreeNode* AddItem(CTreeNode* p_pxParent, const YStr& p_krText, const CBitmapPtr& p_krBitmap);
    void DeleteItem(CTreeNode* p_pxNode, bool p_bWithChildren);
    void Clear();
    CTreeNode* FindItem(CTreeNode* p_pxStart, const YStr& p_krText) const;
    void ExpandPath(CTreeNode* p_pxNode);
    void SetItemBitmap(CTreeNode* p_pxNode, const CBitmapPtr& p_krBitmap);
    void SetItemDisabled(CTreeNode* p_pxNode, bool p_bDisabled, bool p_bRecursive);
    void SetItemText(CTreeNode* p_pxNode, const YStr& p_krText);
    YRct GetCurrentItemRect() const;
    void SetMultiSelect(bool p_bOn);
    // Needs both ends of the move. With a dragged node and a label but no drop item, IsDragging is
    // true while this is false.
    bool HasPendingMove() const { return m_pxDragged != nullptr && m_pxDropItem != nullptr; }
    void ClearPendingMove();

    // Selection.
    void Select(CTreeNode* p_pxNode);
    // The flag has no default, so a call with one argument picks the overload above and gets no
    // result back.
    int32_t Select(CTreeNode* p_pxNode, bool p_bUnselectRest);
    int32_t UnSelect(CTreeNode* p_pxNode);
    int32_t RemoveSelection();

    CTreeNode* GetRoot() const { return m_xRows.GetRoot(); }
    CTreeNode* GetCurrentItem() const { return m_xRows.GetCurrent(); }
    CTreeNode* GetLastExpanded() const { return m_pxLastExpanded; }
    CTreeNode* GetDraggedItem() const { return m_pxDragged; }
    CTreeNode* GetDropItem() const { return m_pxDropItem; }
    int32_t GetSelCount() const { return m_xRows.GetSelCount(); }
    bool GetMultiSelect() const { return m_xRows.m_bMultiSelect; }
    bool GetShowNumChildren() const { return m_xRows.m_bShowLeafCounts; }
    void SetShowNumChildren(bool p_bOn);
    bool IsInTree(const CTreeNode* p_pkNode) const { return m_xRows.IsInTree(p_pkNode); }
    // Goes by the label window alone, not by m_pxDragged.
    bool IsDragging() const { return m_iDragLabel != 0; }
    CWindow* GetDragLabel() const;

private:
    bool LooksDisabled() const;
    STreeHit HitAt(const YPnt& p_krAbs) const;
    void ToggleExpanded(CTreeNode* p_pxNode);
    void Send(const CEvtClass& p_krId);
    void CancelDragTimer();
    void OnDragTimer();
    void SetHighlight(CTreeNode* p_pxNode);
    void EndDrag(const YPnt& p_krAbs);
    void SelectByInitial(int32_t p_iChar);
    bool OnNavigationKey(int32_t p_iKey);
    void ForgetNode(const CTreeNode* p_pkNode, bool p_bSubtree);

    // Single source for root, current item, selection count and the two display flags; the getters
    // above forward to it, so there is no second copy to update.
    CTreeRows m_xRows;
    CTreeNode* m_pxLastExpanded = nullptr;
    bool m_bPressed = false;
    int32_t m_iFontHeight = 0;
    int32_t m_iMinRowHeight = 0;
    // Starts at -1, whereas the window handles below start at 0; the two empty values are not
    // interchangeable.
    int32_t m_iDragTimer = -1;
    // This pointer, the next two and m_pxLastExpanded refer to nodes without keeping them alive.
    // Code that deletes a node must clear each one that names it or, when a subtree goes, a node
    // below it.
    CTreeNode* m_pxDragged = nullptr;
    CTreeNode* m_pxDropItem = nullptr;
    CTreeNode* m_pxHighlighted = nullptr;
    CWindowHandle m_iDragLabel = 0;
    CWindowHandle m_iOwner = 0;
};

}  // namespace Weve
