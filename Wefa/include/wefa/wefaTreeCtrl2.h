/*
 * Wraps one CTreeRows member in a scroll window: the rows object holds the root, the current item,
 * the selection and the display flags, and the getters here read straight from it. CTreeRows only
 * answers whether something changed. Notifying scripts and redrawing are therefore left to this
 * class. Items are passed as bare node pointers instead of checked ids, so a pointer is good only
 * while its node is in the tree.
 */
#pragma once
// The second tree control: a tree of nodes it owns, laid out as indented
// rows on a scroll view, with mouse selection (single or multiple) and
// events through script procedure references. No keys, no dragging.
#include "wefa/wefaCallback.h"
#include "wefa/wefaScrollWindow.h"
#include "wefa/wefaTreeNode.h"

namespace Weve {

class CItemData;

class CTreeCtrl2 : public CScrollWindow2
{
public:
    using CNode = CTreeNode;

    CTreeCtrl2();
    ~CTreeCtrl2() override;
    YStr GetClassDescription() const override { return "CTreeCtrl2"; }
    void AttachScriptObject(CWindowScriptObject* p_pxObject) override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void Paint(CPaintContext& p_rxContext) override;
    bool UpdateVisualization() override;

    // Removal has an order to keep: CTreeRows::ForgetRemoved settles the current item and the
    // selection count from the node, so it has to run while the node still exists.
    virtual void DeleteItem(CNode* p_pxNode);
    virtual bool OnSelect() { return true; }
    virtual bool OnExpand() { return true; }
    virtual bool OnLButtonDoubleClick() { return true; }
    virtual bool OnRButtonDown() { return true; }
    virtual void RecalcLayout();
    virtual void OnLButtonDown(const YPnt& p_krAbs, uint8_t p_iMods);
    virtual void SetExpanded(CNode* p_pxNode, bool p_bExpanded);
    virtual void FireOnSelect();
    virtual void FireOnExpand();
    virtual void FireOnLButtonDoubleClick();
    virtual void FireOnRButtonDown();

    // Null (with a log line) under a parent that is not this tree's or too deep.
    CNode* AddItem(CNode* p_pxParent, const YStr& p_krText, CItemData* p_pxData, const CBitmapPtr& p_krBitmap);
    CNode* AddItem(CNode* p_pxParent, const YStr& p_krText) { return AddItem(p_pxParent, p_krText, nullptr, {}); }
    void Select(CNode* p_pxNode);
    int32_t Select(CNode* p_pxNode, bool p_bUnselectRest);
    int32_t UnSelect(CNode* p_pxNode);
    void EnsureVisible(CNode* p_pxNode);
    void AllowMultiSelection(bool p_bAllow);
    void SetDrawLines(bool p_bOn);
    void SetShowNumChildren(bool p_bOn);

    CNode* GetRoot() const { return m_xRows.GetRoot(); }
    CNode* GetCurrentItem() const { return m_xRows.GetCurrent(); }
    CNode* GetLastExpanded() const { return m_pxLastExpanded; }
    // A kept count, not a walk over the nodes, so every change of a node's selected flag has to go
    // through CTreeRows to keep it right.
    int32_t GetSelCount() const { return m_xRows.GetSelCount(); }
    bool GetAllowMultiSelection() const { return m_xRows.m_bMultiSelect; }
    bool GetDrawLines() const { return m_xRows.m_bDrawLines; }
    bool GetShowNumChildren() const { return m_xRows.m_bShowLeafCounts; }
    bool IsInTree(const CNode* p_pkNode) const { return m_xRows.IsInTree(p_pkNode); }
    // Static because the node itself carries the data, as an untyped pointer beside a life that
    // ends when a script deletes the data.
    static CItemData* GetItemData(const CNode* p_pkNode);
    static YStr GetItemText(const CNode* p_pkNode);
    int32_t GetRowHeight() const { return m_iRowHeight; }

    CCallbackMember m_xOnSelect;
    CCallbackMember m_xOnLBtnDblClick;
    CCallbackMember m_xOnRButtonDown;

private:
    bool LooksDisabled() const;
    YPnt ContentPoint(const YPnt& p_krAbs) const;
    void OnRightPress(const YPnt& p_krAbs);
    void OnDoubleClick(const YPnt& p_krAbs);
    void ToggleExpanded(CNode* p_pxNode);

    // Held by value and not copyable, which makes the control not copyable either.
    CTreeRows m_xRows;
    int32_t m_iFontHeight = 0;
    int32_t m_iRowHeight = 0;
    // Borrowed from the tree. Nothing resets a bare pointer when its node is freed, so code that
    // removes nodes has to clear it.
    CNode* m_pxLastExpanded = nullptr;
};

}  // namespace Weve
