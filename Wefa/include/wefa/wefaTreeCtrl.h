#pragma once
// The tree control as scripts see it: a basic tree inside a scroll window,
// items named by 32-bit ids (slot and generation), an item-data object per
// item, iteration, and the control's events raised from the basic tree's
// messages. Every id is checked: one that does not resolve does nothing.
#include "wefa/wefaBarScrollWindow.h"
#include "wefa/wefaBasicTreeCtrl.h"
#include "wefa/wefaCallback.h"
#include "yem/yHandleTable.h"

#include <memory>
#include <vector>

namespace Weve {

class CItemData;

// What a node of the control carries: its id and the script's item data.
struct STreeItemEntry
{
    int32_t m_iId = 0;
    CItemData* m_pxData = nullptr;
    // Ends when a script deletes the item data.
    CClassInstance::CLifePtr m_xDataLife;
    CTreeNode* m_pxNode = nullptr;

    void SetData(CItemData* p_pxData);
    CItemData* GetData() const;
};

class CTreeCtrl : public CWindow, public ITreeKeyOwner
{
public:
    static constexpr int32_t kiNoItem = -1;

    CTreeCtrl();
    explicit CTreeCtrl(const YPnt& p_krPos);
    ~CTreeCtrl() override;
    YStr GetClassDescription() const override { return "CTreeCtrl"; }
    void AttachScriptObject(CWindowScriptObject* p_pxObject) override;
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    bool OnResize() override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void Paint(CPaintContext& p_rxContext) override;
    bool UpdateVisualization() override;

    virtual bool OnSelect() { return true; }
    virtual bool OnExpand() { return true; }
    virtual bool OnLButtonDoubleClick() { return true; }
    virtual bool OnRButtonDown() { return true; }
    virtual void FireOnSelect();
    virtual void FireOnExpand();
    virtual void FireOnLButtonDoubleClick();
    virtual void FireOnRButtonDown();
    bool FireOnCharacterKey(int32_t p_iKey, uint8_t p_iMods) override;
    bool FireOnControlKey(int32_t p_iKey, uint8_t p_iMods) override;

    // 0 when the parent does not resolve or is too deep.
    int32_t AddItem(int32_t p_iParent, const YStr& p_krText, CItemData* p_pxData, const CBitmapPtr& p_krBitmap);
    int32_t AddItem(int32_t p_iParent, const YStr& p_krText) { return AddItem(p_iParent, p_krText, nullptr, {}); }
    void DeleteItem(int32_t p_iItem, bool p_bDeleteChildren);
    void Clear();

    YStr GetItemText(int32_t p_iItem) const;
    CBitmapPtr GetItemBitmap(int32_t p_iItem) const;
    int32_t ItemNumChildren(int32_t p_iItem) const;
    int32_t GetChildItem(int32_t p_iItem, int32_t p_iChild) const;
    int32_t GetParentItem(int32_t p_iItem) const;
    bool IsItemExpanded(int32_t p_iItem) const;
    CItemData* GetItemData(int32_t p_iItem) const;
    int32_t SubTreeSize(int32_t p_iItem) const;
    int32_t SubTreeNumLeaves(int32_t p_iItem) const;
    void SetItemText(int32_t p_iItem, const YStr& p_krText);
    void SetItemBitmap(int32_t p_iItem, const CBitmapPtr& p_krBitmap);
    void SetItemData(int32_t p_iItem, CItemData* p_pxData);
    void SetItemDisabled(int32_t p_iItem, bool p_bDisable, bool p_bRecursive);
    int32_t FindItem(int32_t p_iParent, const YStr& p_krText) const;

    int32_t GetSelectedItem() const;
    YStr GetSelectedItemAsString() const;
    void Select(int32_t p_iItem);
    int32_t Select(int32_t p_iItem, bool p_bUnselectRest);
    int32_t UnSelect(int32_t p_iItem);
    void RemoveSelection();
    int32_t GetNumberOfSelectedItems() const;
    void AllowMultiSelection(bool p_bAllow);
    bool GetAllowMultiSelection() const;
    void SetShowNumChildren(bool p_bShow);
    bool GetShowNumChildren() const;
    void SetAllowItemDragging(bool p_bAllow) { m_bAllowDragging = p_bAllow; }
    bool GetAllowItemDragging() const { return m_bAllowDragging; }
    int32_t GetLastExpandedItem() const;
    void EnsureVisible(int32_t p_iItem);

    void StartIterate();
    void StartIterateSelectedItems();
    // The next item's id, or -1 and false at the end.
    bool Iterate(int32_t& po_riItem);
    bool IterateSelectedItems(int32_t& po_riItem);

    // Carries out a node move as a drop asks for it (also for scripts' tests).
    void MoveNode(int32_t p_iSource, int32_t p_iTarget);
    // Null once a script deleted the parts.
    CBasicTreeCtrl* GetBasicTree() const;
    CScrollWindow* GetScrollWindow() const;
    // The node of a live id; 0 gives the root where p_bRootForZero.
    CTreeNode* NodeOf(int32_t p_iItem, bool p_bRootForZero) const;
    int32_t IdOf(const CTreeNode* p_pkNode) const;

    CCallbackMember m_xOnSelect;
    CCallbackMember m_xOnExpand;
    CCallbackMember m_xOnLBtnDblClick;
    CCallbackMember m_xOnMoveNode;
    CCallbackMember m_xOnPostMoveNode;
    CCallbackMember m_xOnRBtnDown;

private:
    void Build();
    // Deleting items ends both walks, so none steps onto a freed node.
    void EndWalks();
    int32_t Register(CTreeNode* p_pxNode, CItemData* p_pxData);
    void Release(CTreeNode* p_pxNode, bool p_bSubtree);
    bool CopyBelow(const CTreeNode& p_krSource, CTreeNode* p_pxTarget);
    void ScrollSelectionIntoView();
    bool AskMoveNode(int32_t p_iSource, int32_t p_iTarget);
    int32_t CallKeyQuery(const char* p_pkMethod, int32_t p_iKey, uint8_t p_iMods);

    CWindowHandle m_iTree = 0;
    CWindowHandle m_iScroll = 0;
    CTreeNodeIterator m_xSelectionWalk;
    CTreeNodeIterator m_xItemWalk;
    // Entry per slot; the id table gives each slot its generation.
    std::vector<std::unique_ptr<STreeItemEntry>> m_apxEntries;
    YHandleTable<int32_t> m_xIds;
    bool m_bAllowDragging = false;
};

}  // namespace Weve
