// The debugger's view of a script's tech tree: the tree shows its root's
// children; each node shows its value (when it has one) and its children,
// named by their names. A view holds its node, so it stays sound when the
// tree changes; a child whose node was replaced gets a new view.
#include "bndEngineLogic.zslbind.h"

#include <memory>

namespace {

using CBndViewNode = Vesk::CTechTree::CNode;

class CBndTechNodeView : public CIntrospectionNode
{
public:
    explicit CBndTechNodeView(CBndViewNode* p_pxNode) : m_xNode(p_pxNode) {}

    const CBndViewNode* GetNode() const { return m_xNode.Get(); }

    YStr GetName() const override { return YStr("CTechTree::CNode"); }
    bool HasValue() const override { return !m_xNode->GetValue().IsEmpty(); }
    YStr GetValueText() const override { return m_xNode->GetValue(); }
    int32_t NumChildren() const override { return m_xNode->NumSubs(); }
    YStr GetChildName(int32_t p_iIndex) const override;
    CIntrospectionNode* GetChild(int32_t p_iIndex) override;

private:
    Vesk::CTechTree::CNodeRef m_xNode;
    CZslTreeKept m_xKept;
};

CBndViewNode* BndViewSub(const CBndViewNode* p_pkNode, int32_t p_iIndex)
{
    if (p_pkNode == nullptr || p_iIndex < 0 || p_iIndex >= p_pkNode->NumSubs()) {
        return nullptr;
    }
    return p_pkNode->GetSub(p_iIndex);
}

YStr BndViewSubName(const CBndViewNode* p_pkNode, int32_t p_iIndex)
{
    const CBndViewNode* pkSub = BndViewSub(p_pkNode, p_iIndex);
    return pkSub != nullptr ? pkSub->GetName() : YStr();
}

// The kept view of the child, or a new one when the child is another node.
CIntrospectionNode* BndViewChild(const CBndViewNode* p_pkNode, int32_t p_iIndex, CZslTreeKept& p_rxKept)
{
    CBndViewNode* pxSub = BndViewSub(p_pkNode, p_iIndex);
    if (pxSub == nullptr) {
        return nullptr;
    }
    // Only these views are ever kept here.
    const auto* pkKept = static_cast<const CBndTechNodeView*>(p_rxKept.At(p_iIndex));
    if (pkKept != nullptr && pkKept->GetNode() == pxSub) {
        return p_rxKept.At(p_iIndex);
    }
    return p_rxKept.Keep(p_iIndex, std::make_unique<CBndTechNodeView>(pxSub));
}

YStr CBndTechNodeView::GetChildName(int32_t p_iIndex) const
{
    return BndViewSubName(m_xNode.Get(), p_iIndex);
}

CIntrospectionNode* CBndTechNodeView::GetChild(int32_t p_iIndex)
{
    return BndViewChild(m_xNode.Get(), p_iIndex, m_xKept);
}

}  // namespace

int32_t ZslTreeCount_CTechTree(const Vesk::CTechTree& p_krObject)
{
    return p_krObject.GetRootNode() != nullptr ? p_krObject.GetRootNode()->NumSubs() : 0;
}

YStr ZslTreeName_CTechTree(const Vesk::CTechTree& p_krObject, int32_t p_iIndex)
{
    return BndViewSubName(p_krObject.GetRootNode(), p_iIndex);
}

CIntrospectionNode* ZslTreeChild_CTechTree(const Vesk::CTechTree& p_krObject, int32_t p_iIndex, CZslTreeKept& p_rxKept)
{
    return BndViewChild(p_krObject.GetRootNode(), p_iIndex, p_rxKept);
}
