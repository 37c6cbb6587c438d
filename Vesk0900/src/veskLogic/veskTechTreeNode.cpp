// Nodes of the tech tree: named values with parsed-once numbers, shared
// between trees and copied on write.
//
// A node's parent pointer is not counted. It names either nothing or a node
// that holds this one among its children; whenever a node stops holding a
// child that names it, the child is handed to a copy of that node which still
// holds it (copies carry the same name), else its parent becomes null. So a
// parent pointer never outlives the parent.
#include "veskLogic/veskTechTree.h"
#include "veskLogic/veskTechTreeLog.h"

#include "yem/yLog.h"

#include <bit>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace Vesk {

namespace {

// atof narrowed to float; out-of-range values become infinities, as the
// hardware conversion gives them, instead of an undefined cast.
float ParseFloat(const char* p_pkText)
{
    // Text without a number gives 0. "1e39" is a valid double but beyond the float range, so it
    // becomes infinity below.
    const double fValue = std::strtod(p_pkText, nullptr);
    if (fValue > FLT_MAX) {
        return HUGE_VALF;
    }
    if (fValue < -FLT_MAX) {
        return -HUGE_VALF;
    }
    return static_cast<float>(fValue);
}

}  // namespace

// The float cache starts with a marker bit pattern that means not parsed yet; GetValueF() looks
// for exactly these bits.
CTechTree::CNode::CNode() : m_fCachedFloat(std::bit_cast<float>(kiFloatNotParsedBits)) {}

CTechTree::CNode::CNode(const YStr& p_krName, const YStr& p_krValue) : CNode()
{
    SetName(p_krName);
    m_sValue = p_krValue;
}

// Unlinks itself from its copies first, so none of them keeps a pointer to a dead node. Its own
// list of copies is still whole at that point, and CopyHolding() needs it to find a new parent for
// the children.
CTechTree::CNode::~CNode()
{
    for (CNode* pxCopy : m_vpxCopies) {
        pxCopy->m_vpxCopies.RemoveValue(this);
    }
    for (CNodeRef& rxChild : m_vxChildren) {
        if (rxChild->m_pxParent == this) {
            rxChild->m_pxParent = CopyHolding(rxChild.Get());
        }
    }
}

// Name and hash must change together: FindChildSlot() compares the hash first and would miss a
// node whose hash is out of date.
void CTechTree::CNode::SetName(const YStr& p_krName)
{
    m_sName = p_krName;
    m_iNameHash = TechTreeHash(p_krName);
}

// ---- read side ----

YStr CTechTree::CNode::GetName() const
{
    return m_bVisible ? m_sName : YStr();
}

YStr CTechTree::CNode::GetValue() const
{
    return m_bVisible ? m_sValue : YStr();
}

// Parses at the first call and keeps the result until the value is set again, so this const read
// may write to the node. Unlike GetValue(), it does not look at the visibility.
int32_t CTechTree::CNode::GetValueI() const
{
    if (m_iCachedInt == kiIntNotParsed) {
        m_iCachedInt = YTextToInt32(m_sValue.c_str());
    }
    return m_iCachedInt;
}

float CTechTree::CNode::GetValueF() const
{
    if (GetCachedFloatBits() == kiFloatNotParsedBits) {
        m_fCachedFloat = ParseFloat(m_sValue.c_str());
    }
    return m_fCachedFloat;
}

bool CTechTree::CNode::GetValueB() const
{
    return GetValueI() != 0;
}

// The bits are compared because a float compare would fail for a NaN, which is not equal even to
// itself.
uint32_t CTechTree::CNode::GetCachedFloatBits() const
{
    return std::bit_cast<uint32_t>(m_fCachedFloat);
}

// A hidden node reports no children. Hidden children of a visible node are counted, and GetSub()
// by index returns them; their GetName() and GetValue() are empty.
int32_t CTechTree::CNode::NumSubs() const
{
    return m_bVisible ? m_vxChildren.NumEntries() : 0;
}

CTechTree::CNode* CTechTree::CNode::GetSub(const YStr& p_krName) const
{
    return FindChild(p_krName).Get();
}

CTechTree::CNode* CTechTree::CNode::GetSub(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= m_vxChildren.NumEntries()) {
        return nullptr;
    }
    return m_vxChildren[p_iIndex].Get();
}

YStr CTechTree::CNode::GetSubValue(int32_t p_iIndex) const
{
    const CNode* pkChild = GetSub(p_iIndex);
    return pkChild != nullptr ? pkChild->GetValue() : YStr();
}

// The default stands in for a child that is missing or hidden. A visible child with an empty value
// gives the empty string.
YStr CTechTree::CNode::GetSubValue(const YStr& p_krName, const YStr& p_krDefault) const
{
    const CNodeRef xChild = FindChild(p_krName);
    return xChild ? xChild->GetValue() : p_krDefault;
}

int32_t CTechTree::CNode::GetSubValueI(const YStr& p_krName, int32_t p_iDefault) const
{
    const CNodeRef xChild = FindChild(p_krName);
    return xChild ? xChild->GetValueI() : p_iDefault;
}

float CTechTree::CNode::GetSubValueF(const YStr& p_krName, float p_fDefault) const
{
    const CNodeRef xChild = FindChild(p_krName);
    return xChild ? xChild->GetValueF() : p_fDefault;
}

bool CTechTree::CNode::GetSubValueB(const YStr& p_krName, bool p_bDefault) const
{
    const CNodeRef xChild = FindChild(p_krName);
    return xChild ? xChild->GetValueB() : p_bDefault;
}

// Returns the first match in child order, or -1. The hash is tested before the text to save string
// compares. The write side also asks for hidden children, so that it does not create a second one
// of the same name.
int32_t CTechTree::CNode::FindChildSlot(const YStr& p_krName, int32_t p_iHash, bool p_bVisibleOnly) const
{
    for (int32_t i = 0; i < m_vxChildren.NumEntries(); ++i) {
        const CNode& krChild = *m_vxChildren[i];
        if ((krChild.m_bVisible || !p_bVisibleOnly) && krChild.m_iNameHash == p_iHash && krChild.m_sName == p_krName) {
            return i;
        }
    }
    return -1;
}

CTechTree::CNodeRef CTechTree::CNode::FindChild(const YStr& p_krName) const
{
    if (!m_bVisible) {
        return CNodeRef();
    }
    const int32_t iSlot = FindChildSlot(p_krName, TechTreeHash(p_krName), true);
    return iSlot >= 0 ? m_vxChildren[iSlot] : CNodeRef();
}

// Searches depth first and tests a child before its own children: with A holding B, followed by C,
// the order is A, B, C. Hidden children are skipped with all below them, and the start node is not
// tested. The node found may be shared with other trees, so it is not meant for writing.
template <class MATCH>
CTechTree::CNode* CTechTree::CNode::FindRecursive(MATCH p_xMatch) const
{
    for (const CNodeRef& rkChild : m_vxChildren) {
        if (!rkChild->m_bVisible) {
            continue;
        }
        if (p_xMatch(*rkChild)) {
            return rkChild.Get();
        }
        if (CNode* pxFound = rkChild->FindRecursive(p_xMatch)) {
            return pxFound;
        }
    }
    return nullptr;
}

CTechTree::CNode* CTechTree::CNode::FindNodeRecursiveByName(const YStr& p_krName) const
{
    const int32_t iHash = TechTreeHash(p_krName);
    return FindRecursive(
        [&](const CNode& p_krNode) { return p_krNode.m_iNameHash == iHash && p_krNode.m_sName == p_krName; });
}

// Compares the text, so "1" does not find "1.0".
CTechTree::CNode* CTechTree::CNode::FindNodeRecursiveByValue(const YStr& p_krValue) const
{
    return FindRecursive([&](const CNode& p_krNode) { return p_krNode.m_sValue == p_krValue; });
}

// Joins the names up to the root and leaves the root's own name out: Tank below Units below the
// root gives "Units/Tank".
YStr CTechTree::CNode::GetAbsPath() const
{
    YStr sPath = m_sName;
    for (const CNode* pkUp = m_pxParent; pkUp != nullptr && !pkUp->m_bIsRoot; pkUp = pkUp->m_pxParent) {
        sPath = pkUp->m_sName + "/" + sPath;
    }
    return sPath;
}

int32_t CTechTree::CNode::GetHashValue() const
{
    return RegisterTechTreePath(GetAbsPath());
}

// Reads the members directly, because GetName() and GetValue() are empty for a hidden node. A
// hidden node is shown with its value, but its children are left out.
void CTechTree::CNode::DumpTo(YStr& po_rsText) const
{
    po_rsText += m_sName;
    if (!m_bVisible) {
        po_rsText.Append(" (invisible)");
    }
    if (!m_sValue.IsEmpty()) {
        po_rsText += " = '" + m_sValue + "'";
    }
    if (m_bVisible && m_vxChildren.NumEntries() > 0) {
        po_rsText.Append(" {\n");
        for (const CNodeRef& rkChild : m_vxChildren) {
            rkChild->DumpTo(po_rsText);
        }
        po_rsText += '}';
    }
    po_rsText += '\n';
}

YStr CTechTree::CNode::Dump() const
{
    YStr sText;
    DumpTo(sText);
    return sText;
}

// Logs an error and leaves both the archive and the node untouched.
void CTechTree::CNode::DoYArc(YArc&)
{
    TechTreeLog(kiLogError, "CTechTree::CNode::DoYArc() is depreciated!");
}

// ---- write side ----

void CTechTree::CNode::SetValue(const YStr& p_krValue)
{
    m_sValue = p_krValue;
    // Without this, GetValueI() and GetValueF() would go on returning the numbers of the old text.
    ClearCachedValues();
}

void CTechTree::CNode::ClearCachedValues()
{
    m_iCachedInt = kiIntNotParsed;
    m_fCachedFloat = std::bit_cast<float>(kiFloatNotParsedBits);
}

// Must be called while this node still holds the child: its own reference is then part of the
// count, so a count of 1 means there is no other holder. A higher count does not prove that a copy
// holds it, hence the search.
CTechTree::CNode* CTechTree::CNode::CopyHolding(const CNode* p_pkChild) const
{
    if (p_pkChild->GetRefCount() <= 1) {
        return nullptr;  // this node is its only holder
    }
    for (CNode* pxCopy : m_vpxCopies) {
        for (const CNodeRef& rkChild : pxCopy->m_vxChildren) {
            if (rkChild.Get() == p_pkChild) {
                return pxCopy;
            }
        }
    }
    return nullptr;
}

// Refuses null, a root, a node that already has a parent, and this node or one of its ancestors,
// which would close a loop. Names are not compared; of two children with the same name, lookups
// find the first.
bool CTechTree::CNode::AddChild(CNode* p_pxChild)
{
    if (p_pxChild == nullptr || p_pxChild->m_pxParent != nullptr || p_pxChild->m_bIsRoot) {
        return false;
    }
    for (const CNode* pkUp = this; pkUp != nullptr; pkUp = pkUp->m_pxParent) {
        if (pkUp == p_pxChild) {
            return false;
        }
    }
    p_pxChild->m_pxParent = this;
    m_vxChildren.AddEntry(CNodeRef(p_pxChild));
    return true;
}

void CTechTree::CNode::DetachChild(int32_t p_iSlot)
{
    CNode* pxChild = m_vxChildren[p_iSlot].Get();
    if (pxChild->m_pxParent == this) {
        // Settled before the entry is deleted, as that may release the last reference and destroy
        // the child.
        pxChild->m_pxParent = CopyHolding(pxChild);
    }
    m_vxChildren.DeleteEntry(p_iSlot);
}

bool CTechTree::CNode::RemoveChild(const YStr& p_krName)
{
    const int32_t iSlot = FindChildSlot(p_krName, TechTreeHash(p_krName), false);
    if (iSlot < 0) {
        return false;
    }
    DetachChild(iSlot);
    return true;
}

// The old child is handed to a copy that still holds it before the slot is overwritten, since that
// may destroy it. If the same node comes back from MakeUnique(), just its parent is set.
void CTechTree::CNode::ReplaceChild(int32_t p_iSlot, const CNodeRef& p_krNode)
{
    CNode* pxOld = m_vxChildren[p_iSlot].Get();
    if (pxOld != p_krNode.Get() && pxOld->m_pxParent == this) {
        pxOld->m_pxParent = CopyHolding(pxOld);
    }
    p_krNode->m_pxParent = this;
    m_vxChildren[p_iSlot] = p_krNode;
}

// The parent is set before the path is registered, because GetAbsPath() climbs through it. The
// caller must have checked that the name is free.
CTechTree::CNode* CTechTree::CNode::AppendNewChild(const YStr& p_krName)
{
    CNode* pxChild = new CNode(p_krName, YStr());
    pxChild->m_pxParent = this;
    m_vxChildren.AddEntry(CNodeRef(pxChild));
    RegisterTechTreePath(pxChild->GetAbsPath());
    return pxChild;
}

// Returns the node itself if nobody else holds it, else a shallow copy. The copy shares the
// children, so a write to Units/Tank copies Units and Tank while their siblings stay common to
// both trees. The parsed numbers and the visibility are not copied; GetChildForWrite() turns
// hidden nodes away before it gets here.
CTechTree::CNodeRef CTechTree::CNode::MakeUnique()
{
    if (GetRefCount() <= 1) {
        return CNodeRef(this);
    }
    CNodeRef xCopy(new CNode());
    xCopy->m_sName = m_sName;
    xCopy->m_iNameHash = m_iNameHash;
    xCopy->m_sValue = m_sValue;
    xCopy->m_bIsRoot = m_bIsRoot;
    xCopy->m_pxParent = m_pxParent;
    xCopy->m_vxChildren = m_vxChildren;
    // Linked both ways, so either node can hand children to the other and unlink itself when it is
    // destroyed.
    xCopy->m_vpxCopies.AddEntry(this);
    m_vpxCopies.AddEntry(xCopy.Get());
    return xCopy;
}

// This node must already be unshared, or the change would show in every tree that holds it; a
// write therefore works its way down from the root. Without p_bUnique the child returned may still
// be shared.
CTechTree::CNode* CTechTree::CNode::GetChildForWrite(const YStr& p_krName, bool p_bCreate, bool p_bUnique)
{
    if (!m_bVisible) {
        return nullptr;
    }
    const int32_t iSlot = FindChildSlot(p_krName, TechTreeHash(p_krName), false);
    if (iSlot >= 0) {
        if (!m_vxChildren[iSlot]->m_bVisible) {
            return nullptr;  // a hidden child blocks its name
        }
        if (p_bUnique) {
            ReplaceChild(iSlot, m_vxChildren[iSlot]->MakeUnique());
        }
        return m_vxChildren[iSlot].Get();
    }
    return p_bCreate ? AppendNewChild(p_krName) : nullptr;
}

void CTechTree::CNode::Merge(const CPropDB::CNode& p_krSource, bool p_bReplace)
{
    MergeAt(p_krSource, p_bReplace, 0);
}

// In append mode an empty source value keeps the old one and children are merged by name: merging
// "hp" without a value but with a child "max" of "20" changes just "max". In replace mode the
// source's value is taken even if empty, and all old children go first.
void CTechTree::CNode::MergeAt(const CPropDB::CNode& p_krSource, bool p_bReplace, int32_t p_iDepth)
{
    if (p_iDepth > CPropDB::kiMaxDepth) {
        TechTreeLog(kiLogError, "merge of (%s) goes deeper than %d levels", m_sName.c_str(), CPropDB::kiMaxDepth);
        return;
    }
    if (p_bReplace || !p_krSource.Value().IsEmpty()) {
        SetValue(p_krSource.Value());
    }
    if (p_bReplace) {
        while (m_vxChildren.NumEntries() > 0) {
            DetachChild(m_vxChildren.NumEntries() - 1);
        }
    }
    for (int32_t i = 0; i < p_krSource.NumChildren(); ++i) {
        const CPropDB::CNode& krChild = *p_krSource.GetChild(i);
        // Null means a hidden child has this name; that branch of the source is then skipped.
        if (CNode* pxTarget = GetChildForWrite(krChild.Name(), true, true)) {
            pxTarget->MergeAt(krChild, p_bReplace, p_iDepth + 1);
        }
    }
}

}  // namespace Vesk
