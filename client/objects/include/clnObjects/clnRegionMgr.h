#pragma once
// CRegionMgrClient: the client's copy of the map's regions and of the tree of
// named nodes that groups them for the editor and the scripts. The server's
// "SRegions" commands fill it; what changes here (editor, scripts) is marked
// and sent back once per frame by Flush.
#include "clnObjects/clnEvtInterface.h"
#include "yem/DynArray.h"
#include "yem/yGuid.h"
#include "yem/yMsgBlock.h"
#include "yem/yStr.h"
#include "zem/zemRegionBase.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ZEM {
struct CRegionTreeMsgNode;
}

namespace cln {

class IObjDebugDraw;

// What the region manager needs of its mode.
class IRegionMgrHost
{
public:
    virtual bool SendToServer(const CEvtPointer& p_krMsg) = 0;
    // Null while no script instance is bound.
    virtual IEvtInterface* GetEvtInterface() const = 0;

protected:
    ~IRegionMgrHost() = default;
};

}  // namespace cln

class CRegionMgrClient
{
public:
    using TNode = ZEM::CRegionBase::TNodeData;

    // Every live node's serial, shared with the references: a reference
    // whose node was freed (or whose manager is gone) resolves to none, even
    // when a later node takes the same address.
    struct TNodeTable
    {
        std::unordered_map<const TNode*, uint64_t> m_mapSerials;
        uint64_t m_iNextSerial = 1;
    };

    // A reference to a node of the tree; it does not keep the node alive.
    class CNode
    {
    public:
        CNode() = default;

        // The first child with exactly that name.
        CNode FindChild(const YStr& p_ksrName) const;
        // None outside 0 .. NumChildren() - 1.
        CNode GetChild(int32_t p_iIdx) const;
        // Null once the node is freed.
        TNode* GetData() const;
        // "/Root/A" for a child A of the root.
        YStr GetFullPath() const;
        CNode GetParent() const;
        bool IsValid() const { return GetData() != nullptr; }
        int32_t NumChildren() const;
        // Children by name, then the node's regions by their names; names
        // compare by the locale's collation.
        void SortChildren(bool p_bAscending, bool p_bRecursive);

    private:
        friend class CRegionMgrClient;
        CNode(CRegionMgrClient& p_rxMgr, TNode* p_pxNode);

        CRegionMgrClient* m_pxMgr = nullptr;
        TNode* m_pxNode = nullptr;
        uint64_t m_iSerial = 0;
        std::weak_ptr<const TNodeTable> m_pxTable;
    };

    explicit CRegionMgrClient(cln::IRegionMgrHost& p_rxHost);
    CRegionMgrClient(const CRegionMgrClient&) = delete;
    CRegionMgrClient& operator=(const CRegionMgrClient&) = delete;
    ~CRegionMgrClient();

    // ---- the script methods ----
    CNode CreateNewNode(const CNode& p_krxParent, const YStr& p_ksrName);
    CGuid CreateRegion();
    CGuid CreateRegion(const CNode& p_krxParent);
    CGuid CreateRegion(const YStr& p_ksrName);
    // The root is not removed.
    void DeleteNode(const CNode& p_krxNode);
    // Queued for the next Flush; the node that groups it lets go of it.
    void DeleteRegion(const CGuid& p_kxrGUID);
    CNode FindNodeByGuid(const CGuid& p_krxGuid);
    // Only paths that start with "/" and the root's name find anything.
    CNode FindNodeByPath(const YStr& p_krsPath);
    int32_t FindRegion(const CGuid& p_krxGUID) const;
    int32_t FindRegion(const YStr& p_ksrName) const;
    CNode GetHierarchyRoot() { return CNode(*this, m_pxRoot.get()); }
    YStr GetNodeName(const CNode& p_xNode) const;
    ZEM::CRegionBase* GetRegion(int32_t p_iIndex) const;
    ZEM::CRegionBase* GetRegion(const CGuid& p_krxGUID) const;
    ZEM::CRegionBase* GetRegion(const YStr& p_ksrName) const;
    bool GetRenderAllRegions() const { return m_bRenderAll; }
    void InvalidateNode(const CNode& p_xNode, bool p_bSubtree);
    // Refused when the new parent is the node itself or lies below it.
    void MoveNode(const CNode& p_xNode, const CNode& p_xNewParent);
    int32_t NumRegions() const { return static_cast<int32_t>(m_vpxRegions.size()); }
    void RenameNode(const CNode& p_xNode, const YStr& p_ksrNewName);
    void SetRenderAllRegions(bool p_bEnable);
    ZEM::CRegionBase* op_Index(int32_t p_iIdx) const { return GetRegion(p_iIdx); }

    // ---- the client's own operations ----
    // "SRegions" 0-3 from the server; false when the payload is refused.
    bool HandleServerCmd(int16_t p_iCommand, const CMsgBlock& p_krBlock);
    void UpdateRegion(const ZEM::CRegionBase& p_krRegion);
    // The server's deletion: the event, then the region goes; -1 when it
    // was unknown.
    int32_t DeleteServerRegion(const CGuid& p_krxGUID);
    void Clear();
    // The server's tree replaces the hierarchy; the tree event waits until
    // every region it names is here.
    void SetTree(const ZEM::CRegionTreeMsgNode& p_krRoot);
    // Once per frame: the tree event, then changed regions, deletions,
    // changed subtrees and changed nodes go to the server.
    void Flush();
    // Every region whose rendering flag is set draws itself.
    void Render(ZEM::IRegionDebrisSink& p_rxDebris, ZEM::IRegionStencilSink& p_rxStencil) const;
    // Each region's name in white at each of its sub-regions that passes
    // the view test.
    void DrawNames(cln::IObjDebugDraw& p_rxDraw) const;
    // The sub-regions of the first region of that name; false without one.
    bool GetRegionAreas(const YStr& p_krName, std::vector<ZEM::CSubRegion>& po_rvxAreas) const;
    const DynArray<CGuid>& GetMusicRegions() const { return m_axMusicRegions; }

private:
    TNode* NewChild(TNode& p_rxParent, const YStr& p_krName, const CGuid& p_krGuid);
    void AddToTable(const TNode* p_pkNode);
    // Frees the node and its subtree; each freed node leaves the changed
    // lists. The node must already be unlinked.
    void FreeSubtree(TNode* p_pxNode);
    void Unlink(TNode& p_rxNode);
    void CopyBelow(const TNode& p_krFrom, TNode& p_rxParent);
    void MarkNode(TNode* p_pxNode);
    void MarkSubtree(TNode* p_pxNode);
    void ReadTreeInto(const ZEM::CRegionTreeMsgNode& p_krFrom, TNode& p_rxTo);
    CGuid AddNewRegion(const YStr& p_krName);
    bool IsNameTaken(const YStr& p_krName) const { return FindRegion(p_krName) >= 0; }
    void RemoveRegionAt(int32_t p_iIdx);
    void Send(const CEvtPointer& p_krMsg);
    void FlushTreeEvent();
    void FlushTree();
    void SortNode(TNode& p_rxNode, bool p_bAscending, bool p_bRecursive);

    cln::IRegionMgrHost& m_rxHost;
    std::shared_ptr<TNodeTable> m_pxNodes = std::make_shared<TNodeTable>();
    DynArray<CGuid> m_axMusicRegions;
    bool m_bRenderAll = false;
    std::vector<std::unique_ptr<ZEM::CRegionBase>> m_vpxRegions;
    DynArray<CGuid> m_axPendingDeletions;
    std::unique_ptr<TNode> m_pxRoot;
    DynArray<TNode*> m_apxChangedNodes;
    DynArray<TNode*> m_apxChangedSubtrees;
    bool m_bWaitingForRegions = false;
    int32_t m_iExpectedRegions = -1;
};
