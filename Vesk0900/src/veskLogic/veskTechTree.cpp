// Tree values: a counted root and a per-tree cache of whole-path look-ups.
#include "veskLogic/veskTechTree.h"
#include "veskLogic/veskTechTreeLog.h"

#include "yem/yLog.h"

namespace Vesk {

// Whole-path results, negative ones included; one entry per slot.
class CTechTreePathCache : public YRefCounted
{
public:
    // Has to stay a power of two, because SlotOf uses kiSlots - 1 as a bit mask.
    static constexpr int32_t kiSlots = 256;

    struct CSlot
    {
        // The full path is kept because different paths can fall into one slot; the later one
        // replaces the earlier.
        YStr m_sPath;
        CTechTree::CNodeRef m_xNode;
    };

    // The mask also makes a negative hash a valid index: -1 gives slot 255.
    CSlot& SlotOf(int32_t p_iHash) { return m_axSlots[p_iHash & (kiSlots - 1)]; }

private:
    CSlot m_axSlots[kiSlots];
};

CTechTree::CTechTree()
{
    Clear();
}

// Sharing the cache is right here because both trees have the same root. A later write to either
// one drops only that tree's reference to it.
CTechTree::CTechTree(const CTechTree& p_krOther) : m_xRoot(p_krOther.m_xRoot), m_xPathCache(p_krOther.m_xPathCache) {}

CTechTree& CTechTree::operator=(const CTechTree& p_krOther)
{
    m_xRoot = p_krOther.m_xRoot;
    // The old cache describes the old root; the next look-up starts a new one.
    m_xPathCache.Release();
    return *this;
}

CTechTree::~CTechTree()
{
    m_xPathCache.Release();
    m_xRoot.Release();
}

void CTechTree::Clear()
{
    CNodeRef xRoot(new CNode("Root", YStr()));
    xRoot->m_bIsRoot = true;
    m_xRoot = xRoot;
    m_xPathCache.Release();
}

void CTechTree::ForgetPathCache()
{
    m_xPathCache.Release();
}

bool CTechTree::SplitPath(const YStr& p_krPath, DynArray<YStr>& po_rvsParts)
{
    p_krPath.Split(po_rvsParts, "\\/", true);
    return po_rvsParts.NumEntries() <= kiMaxPathComponents;
}

// ---- read side ----

CTechTree::CNodeRef CTechTree::LookUp(const YStr& p_krPath) const
{
    DynArray<YStr> vsParts;
    if (!SplitPath(p_krPath, vsParts)) {
        return CNodeRef();
    }
    CNodeRef xNode = m_xRoot;
    // The walk stops with a null reference at the first part not found; with no parts at all the
    // result is the root.
    for (int32_t i = 0; i < vsParts.NumEntries() && xNode; ++i) {
        xNode = xNode->FindChild(vsParts[i]);
    }
    return xNode;
}

CTechTree::CNodeRef CTechTree::FindNodeRef(const YStr& p_krPath) const
{
    if (p_krPath.IsEmpty()) {
        return m_xRoot;
    }
    // An invisible root hides everything below it, while the empty path above still returns the
    // root itself.
    if (!m_xRoot->IsVisible()) {
        return CNodeRef();
    }
    if (!m_xPathCache) {
        m_xPathCache = new CTechTreePathCache();
    }
    CTechTreePathCache::CSlot& rxSlot = m_xPathCache->SlotOf(TechTreeHash(p_krPath));
    // The hash only picks the slot, so the path itself has to be compared.
    if (rxSlot.m_sPath == p_krPath) {
        return rxSlot.m_xNode;
    }
    CNodeRef xNode = LookUp(p_krPath);
    // A null result is stored as well. A write that kept the cache would therefore leave a new
    // node unseen under a path that was missed before.
    rxSlot.m_sPath = p_krPath;
    rxSlot.m_xNode = xNode;
    return xNode;
}

CTechTree::CNode* CTechTree::FindNode(const YStr& p_krPath) const
{
    // The tree (or its cache) keeps the node alive after the reference goes.
    return FindNodeRef(p_krPath).Get();
}

// The default stands in only for a missing node; a node that exists answers with its own value.
// The other getters follow the same rule.
YStr CTechTree::GetValueS(const YStr& p_krPath, const YStr& p_krDefault) const
{
    const CNode* pkNode = FindNode(p_krPath);
    return pkNode != nullptr ? pkNode->GetValue() : p_krDefault;
}

int32_t CTechTree::GetValueI(const YStr& p_krPath, int32_t p_iDefault) const
{
    const CNode* pkNode = FindNode(p_krPath);
    return pkNode != nullptr ? pkNode->GetValueI() : p_iDefault;
}

float CTechTree::GetValueR(const YStr& p_krPath, float p_fDefault) const
{
    const CNode* pkNode = FindNode(p_krPath);
    return pkNode != nullptr ? pkNode->GetValueF() : p_fDefault;
}

bool CTechTree::GetValueB(const YStr& p_krPath, bool p_bDefault) const
{
    const CNode* pkNode = FindNode(p_krPath);
    return pkNode != nullptr ? pkNode->GetValueB() : p_bDefault;
}

int32_t CTechTree::NumSubs(const YStr& p_krPath) const
{
    const CNode* pkNode = FindNode(p_krPath);
    return pkNode != nullptr ? pkNode->NumSubs() : 0;
}

YStr CTechTree::GetSubRelPath(const YStr& p_krPath, int32_t p_iIndex) const
{
    const CNode* pkNode = FindNode(p_krPath);
    const CNode* pkChild = pkNode != nullptr ? pkNode->GetSub(p_iIndex) : nullptr;
    return pkChild != nullptr ? pkChild->GetName() : YStr();
}

YStr CTechTree::GetSubAbsPath(const YStr& p_krPath, int32_t p_iIndex) const
{
    // Without such a child the result is still the parent's path with a slash behind it.
    return p_krPath + "/" + GetSubRelPath(p_krPath, p_iIndex);
}

// ---- write side ----

CTechTree::CNode* CTechTree::WritePath(const DynArray<YStr>& p_krvsParts, int32_t p_iCount, bool p_bCreate)
{
    // Nodes on the path may be replaced below, and a kept cache would go on returning the old
    // ones.
    ForgetPathCache();
    // Copies of this tree share its nodes, so MakeUnique is applied to each node from the root
    // down before anything is changed.
    m_xRoot = m_xRoot->MakeUnique();
    CNode* pxNode = m_xRoot.Get();
    for (int32_t i = 0; i < p_iCount; ++i) {
        const YStr& krName = p_krvsParts[i];
        const int32_t iSlot = pxNode->FindChildSlot(krName, TechTreeHash(krName), true);
        if (iSlot >= 0) {
            // MakeUnique may hand back a different node, so it is put into the parent's slot and
            // the pointer is read from there again.
            pxNode->ReplaceChild(iSlot, pxNode->m_vxChildren[iSlot]->MakeUnique());
            pxNode = pxNode->m_vxChildren[iSlot].Get();
        } else if (p_bCreate) {
            pxNode = pxNode->AppendNewChild(krName);
        } else {
            return nullptr;
        }
    }
    return pxNode;
}

CTechTree::CNode* CTechTree::GetNodeForWrite(const YStr& p_krPath)
{
    if (!m_xRoot->IsVisible()) {
        return nullptr;
    }
    DynArray<YStr> vsParts;
    if (!SplitPath(p_krPath, vsParts)) {
        TechTreeLog(kiLogError, "path (%s) has more than %d parts", p_krPath.c_str(), kiMaxPathComponents);
        return nullptr;
    }
    // Missing parts are created on the way; with no parts the root itself is returned.
    return WritePath(vsParts, vsParts.NumEntries(), true);
}

bool CTechTree::Remove(const YStr& p_krPath)
{
    if (!m_xRoot->IsVisible()) {
        return false;
    }
    DynArray<YStr> vsParts;
    // Looking first means that a missing path costs neither the cache nor any node copies.
    if (!SplitPath(p_krPath, vsParts) || vsParts.NumEntries() == 0 || !LookUp(p_krPath)) {
        return true;  // nothing there to remove
    }
    // For a/b/c this is 2: WritePath walks the parts a and b, and c is then detached from b.
    const int32_t iLast = vsParts.NumEntries() - 1;
    CNode* pxParent = WritePath(vsParts, iLast, false);
    const int32_t iSlot = pxParent->FindChildSlot(vsParts[iLast], TechTreeHash(vsParts[iLast]), true);
    pxParent->DetachChild(iSlot);
    return true;
}

}  // namespace Vesk
