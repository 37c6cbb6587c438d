/*
 * Keeps settings as a tree of nodes with a name and a text value; numbers become text on the way
 * in and are parsed on the way out. A node owns its children and points to its parent, so a change
 * climbs to the top node, whose link to the database raises the modified flag. Database calls
 * resolve paths split at either slash through WalkPath, starting at the root, while named node
 * calls search a node's own children. AppendChild, DetachChild and DeleteChildren leave the flag
 * alone, so their callers decide whether a change counts. ReplaceRoot installs a new tree and
 * links it back to the database.
 */
#include "yem/yPropDB.h"

#include "yem/yArc.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// RealText writes these words and PropRealOf reads them back. If one spelling changed, a value
// stored with the old word would fall through to atof and read as 0.
const char* const kpkNegMin = "FLT_NEG_MIN";
const char* const kpkPosMax = "FLT_POS_MAX";

// Settings files name the float extremes instead of spelling them out.
double PropRealOf(const YStr& p_krText)
{
    if (p_krText == kpkNegMin) {
        return -static_cast<double>(FLT_MAX);
    }
    if (p_krText == kpkPosMax) {
        return static_cast<double>(FLT_MAX);
    }
    // Text without a leading number gives 0 here, so an empty value reads as 0 and is not reported
    // as a failure.
    return std::atof(p_krText.c_str());
}

YStr RealText(double p_fValue)
{
    if (p_fValue == -static_cast<double>(FLT_MAX)) {
        return kpkNegMin;
    }
    if (p_fValue == static_cast<double>(FLT_MAX)) {
        return kpkPosMax;
    }
    // Negative zero compares equal too, which keeps "-0" out of the stored text.
    if (p_fValue == 0.0) {
        return "0";
    }
    // %g keeps six significant digits: 0.5 is stored as "0.5", 1234567 as "1.23457e+06".
    return YStr::Create("%g", p_fValue);
}

// Refuses what the walk would have to cut: no part of such a path is used.
bool PathWithinLimits(const char* p_pkPath)
{
    if (p_pkPath == nullptr) {
        return false;
    }
    // One more than the number of separators, empty segments included: "a/b" and "a/" both count
    // as two.
    int32_t iSegments = 1;
    for (int32_t i = 0; p_pkPath[i] != 0; ++i) {
        // Reached only while a character is left, so a path of exactly kiMaxPathChars characters
        // still passes. It also bounds the scan of a very long string.
        if (i >= CPropDB::kiMaxPathChars) {
            return false;
        }
        if (p_pkPath[i] == '/' || p_pkPath[i] == '\\') {
            ++iSegments;
        }
    }
    return iSegments <= CPropDB::kiMaxPathSegments;
}

}  // namespace

// ---- node: construction and structure ----

CPropDB::CNode::CNode(const YStr& p_krName, const YStr& p_krValue) : m_sName(p_krName), m_sValue(p_krValue) {}

CPropDB::CNode::~CNode()
{
    DeleteChildren();
}

// The new child belongs to this node. The modified flag stays as it is, which lets the text and
// archive readers build a tree without marking it changed.
CPropDB::CNode* CPropDB::CNode::AppendChild(const YStr& p_krName, const YStr& p_krValue)
{
    CNode* pxChild = new CNode(p_krName, p_krValue);
    pxChild->m_pxParent = this;
    m_vpxChildren.AddEntry(pxChild);
    return pxChild;
}

// Hands ownership to the caller, who must delete the node or attach it again. The index is not
// checked here, so it has to be valid.
CPropDB::CNode* CPropDB::CNode::DetachChild(int32_t p_iIndex)
{
    CNode* pxChild = m_vpxChildren[p_iIndex];
    m_vpxChildren.DeleteEntry(p_iIndex);
    pxChild->m_pxParent = nullptr;
    return pxChild;
}

// Builds a separate tree that the caller owns. Children are linked to the copied parent, so no
// link in the copy leads back to the source.
CPropDB::CNode* CPropDB::CNode::CloneOf(const CNode& p_krNode)
{
    CNode* pxCopy = new CNode(p_krNode.m_sName, p_krNode.m_sValue);
    for (const CNode* pkChild : p_krNode.m_vpxChildren) {
        CNode* pxChild = CloneOf(*pkChild);
        pxChild->m_pxParent = pxCopy;
        pxCopy->m_vpxChildren.AddEntry(pxChild);
    }
    return pxCopy;
}

// Counts the parents above: 0 for a top node, 1 for its children.
int32_t CPropDB::CNode::Depth() const
{
    int32_t iDepth = 0;
    for (const CNode* pkUp = m_pxParent; pkUp != nullptr; pkUp = pkUp->m_pxParent) {
        ++iDepth;
    }
    return iDepth;
}

// Climbs to the top because ReplaceRoot sets the database link on the root alone. The name and
// value tests mean that a top node must be called "Root" and have an empty value to raise the
// flag.
void CPropDB::CNode::SetModified()
{
    const CNode* pkTop = this;
    while (pkTop->m_pxParent != nullptr) {
        pkTop = pkTop->m_pxParent;
    }
    // A tree that is no database's root has no flag to set.
    if (pkTop->m_pxDB != nullptr && pkTop->m_sName == "Root" && pkTop->m_sValue.IsEmpty()) {
        pkTop->m_pxDB->m_bModified = true;
    }
}

// The segment is a piece of a longer path without its own terminator, hence the explicit length.
// Comparing lengths first keeps "ab" from matching a child named "abc".
CPropDB::CNode* CPropDB::CNode::FindSegment(const char* p_pkSegment, size_t p_iLength) const
{
    for (CNode* pxChild : m_vpxChildren) {
        const YStr& krName = pxChild->m_sName;
        if (static_cast<size_t>(krName.GetLength()) == p_iLength &&
            std::memcmp(krName.c_str(), p_pkSegment, p_iLength) == 0) {
            return pxChild;
        }
    }
    return nullptr;
}

CPropDB::CNode* CPropDB::CNode::Find(const YStr& p_krName) const
{
    const int32_t iIndex = FindChildIndex(p_krName);
    return iIndex >= 0 ? m_vpxChildren[iIndex] : nullptr;
}

// With duplicate names the first child wins; -1 means there is none.
int32_t CPropDB::CNode::FindChildIndex(const YStr& p_krName) const
{
    for (int32_t i = 0; i < m_vpxChildren.NumEntries(); ++i) {
        if (m_vpxChildren[i]->m_sName == p_krName) {
            return i;
        }
    }
    return -1;
}

CPropDB::CNode* CPropDB::CNode::GetChild(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= m_vpxChildren.NumEntries()) {
        return nullptr;
    }
    return m_vpxChildren[p_iIndex];
}

bool CPropDB::CNode::AddChild(CNode* p_pxNode)
{
    // A node with a database link is that database's root and is deleted by it, so adopting it
    // would give it two owners.
    if (p_pxNode == nullptr || p_pxNode->m_pxDB != nullptr) {
        return false;
    }
    // Adopting an ancestor would make the tree a cycle.
    for (const CNode* pkUp = this; pkUp != nullptr; pkUp = pkUp->m_pxParent) {
        if (pkUp == p_pxNode) {
            return false;
        }
    }
    CNode* pxOldParent = p_pxNode->m_pxParent;
    if (pxOldParent != nullptr) {
        // The node may come from another database, so the tree it leaves is flagged as well as the
        // one it joins.
        pxOldParent->SetModified();
        pxOldParent->DetachChild(pxOldParent->m_vpxChildren.FindEntry(p_pxNode));
    }
    p_pxNode->m_pxParent = this;
    m_vpxChildren.AddEntry(p_pxNode);
    SetModified();
    return true;
}

CPropDB::CNode* CPropDB::CNode::InsertNode(int32_t p_iIndex)
{
    // An index equal to the count is allowed and puts the node behind the last child. The new node
    // has no name yet; the caller fills it in.
    if (p_iIndex < 0 || p_iIndex > m_vpxChildren.NumEntries()) {
        return nullptr;
    }
    CNode* pxChild = new CNode();
    pxChild->m_pxParent = this;
    m_vpxChildren[m_vpxChildren.InsertEntry(p_iIndex)] = pxChild;
    SetModified();
    return pxChild;
}

bool CPropDB::CNode::DeleteChild(int32_t p_iIndex)
{
    if (p_iIndex < 0 || p_iIndex >= m_vpxChildren.NumEntries()) {
        return false;
    }
    delete DetachChild(p_iIndex);
    SetModified();
    return true;
}

bool CPropDB::CNode::DeleteChild(const YStr& p_krName)
{
    // A missing name gives -1, which the index overload refuses with false.
    return DeleteChild(FindChildIndex(p_krName));
}

// Without recursion: a tree of any depth goes without exhausting the stack.
void CPropDB::CNode::DeleteChildren()
{
    std::vector<CNode*> vpxLeft(m_vpxChildren.begin(), m_vpxChildren.end());
    m_vpxChildren.Clear();
    while (!vpxLeft.empty()) {
        CNode* pxNode = vpxLeft.back();
        vpxLeft.pop_back();
        vpxLeft.insert(vpxLeft.end(), pxNode->m_vpxChildren.begin(), pxNode->m_vpxChildren.end());
        // The grandchildren are already in the work list. Without this the node's destructor would
        // delete them too, and the loop would then touch freed nodes.
        pxNode->m_vpxChildren.Clear();
        delete pxNode;
    }
}

void CPropDB::CNode::SwapChildren(int32_t p_iA, int32_t p_iB)
{
    const int32_t iCount = m_vpxChildren.NumEntries();
    if (p_iA < 0 || p_iB < 0 || p_iA >= iCount || p_iB >= iCount) {
        return;
    }
    CNode* pxA = m_vpxChildren[p_iA];
    m_vpxChildren[p_iA] = m_vpxChildren[p_iB];
    m_vpxChildren[p_iB] = pxA;
}

bool CPropDB::CNode::NameGreater(const CNode& p_krOther) const
{
    return m_sName.Compare(p_krOther.m_sName.c_str()) > 0;
}

void CPropDB::CNode::CopyFrom(const CNode& p_krOther)
{
    if (&p_krOther == this) {
        return;
    }
    // The copy is complete before the old children go, since the other
    // node may be one of them.
    CNode* pxCopy = CloneOf(p_krOther);
    DeleteChildren();
    m_sName = pxCopy->m_sName;
    m_sValue = pxCopy->m_sValue;
    m_vpxChildren = pxCopy->m_vpxChildren;
    for (CNode* pxChild : m_vpxChildren) {
        pxChild->m_pxParent = this;
    }
    // The copied children now belong to this node, so the temporary must let go of them before it
    // is deleted.
    pxCopy->m_vpxChildren.Clear();
    delete pxCopy;
    SetModified();
}

void CPropDB::CNode::Join(const CNode& p_krOther)
{
    JoinAt(p_krOther, 0);
}

// Adds what is missing and keeps what exists: joining x=2, y=3 into x=1 leaves x=1 and appends
// y=3. Children of a matching node are merged the same way, one level down.
void CPropDB::CNode::JoinAt(const CNode& p_krOther, int32_t p_iDepth)
{
    // A node joined with part of its own subtree could otherwise keep
    // growing what it walks.
    if (p_iDepth > kiMaxDepth) {
        return;
    }
    // Goes by index and asks for the count each time, because a deeper call may append to this
    // same list when the two trees overlap.
    for (int32_t i = 0; i < p_krOther.m_vpxChildren.NumEntries(); ++i) {
        const CNode* pkTheirs = p_krOther.m_vpxChildren[i];
        CNode* pxOurs = Find(pkTheirs->m_sName);
        if (pxOurs == nullptr) {
            pxOurs = AppendChild(pkTheirs->m_sName, pkTheirs->m_sValue);
            SetModified();
        }
        pxOurs->JoinAt(*pkTheirs, p_iDepth + 1);
    }
}

// ---- node: values ----

bool CPropDB::CNode::GetValue(const YStr& p_krName, YStr& po_rsValue) const
{
    // An empty name stands for the node itself. When a named child is missing, the output keeps
    // its old content, so callers have to look at the result.
    if (p_krName.IsEmpty()) {
        po_rsValue = m_sValue;
        return true;
    }
    const CNode* pkChild = Find(p_krName);
    if (pkChild == nullptr) {
        return false;
    }
    po_rsValue = pkChild->m_sValue;
    return true;
}

bool CPropDB::CNode::GetValue(const YStr& p_krName, double& po_rfValue) const
{
    YStr sText;
    if (!GetValue(p_krName, sText)) {
        return false;
    }
    po_rfValue = PropRealOf(sText);
    return true;
}

bool CPropDB::CNode::GetValue(const YStr& p_krName, int32_t& po_riValue) const
{
    YStr sText;
    if (!GetValue(p_krName, sText)) {
        return false;
    }
    po_riValue = YTextToInt32(sText.c_str());
    return true;
}

double CPropDB::CNode::ValueR() const
{
    return std::atof(m_sValue.c_str());
}

int32_t CPropDB::CNode::ValueI() const
{
    return YTextToInt32(m_sValue.c_str());
}

YStr CPropDB::CNode::GetValueS(const YStr& p_krName)
{
    return GetValueS(p_krName, YStr());
}

// Reading can change the tree: a missing child is created with the default, so the setting shows
// up when the tree is next saved.
YStr CPropDB::CNode::GetValueS(const YStr& p_krName, const YStr& p_krDefault)
{
    YStr sValue;
    if (GetValue(p_krName, sValue)) {
        return sValue;
    }
    SetValueS(p_krName, p_krDefault);
    return p_krDefault;
}

double CPropDB::CNode::GetValueR(const YStr& p_krName, double p_fDefault)
{
    double fValue = 0.0;
    if (GetValue(p_krName, fValue)) {
        return fValue;
    }
    // This call returns the default itself, while later calls parse the text stored here.
    SetValueR(p_krName, p_fDefault);
    return p_fDefault;
}

int32_t CPropDB::CNode::GetValueI(const YStr& p_krName, int32_t p_iDefault)
{
    int32_t iValue = 0;
    if (GetValue(p_krName, iValue)) {
        return iValue;
    }
    SetValueI(p_krName, p_iDefault);
    return p_iDefault;
}

// Appends without looking for an existing child, so names can repeat. Lookups by name then reach
// the first one; the others are reached by index.
CPropDB::CNode* CPropDB::CNode::AddValue(const YStr& p_krName, const YStr& p_krValue)
{
    if (p_krName.IsEmpty()) {
        return SetValueS(p_krName, p_krValue);
    }
    CNode* pxChild = AppendChild(p_krName, p_krValue);
    SetModified();
    return pxChild;
}

CPropDB::CNode* CPropDB::CNode::AddValue(const YStr& p_krName, int32_t p_iValue)
{
    return AddValue(p_krName, YStr::Create("%i", p_iValue));
}

CPropDB::CNode* CPropDB::CNode::AddValue(const YStr& p_krName, double p_fValue)
{
    // The node's own value takes SetValueR's %f form and a new child takes RealText's form: 0.5
    // becomes "0.500000" in the first case and "0.5" in the second.
    if (p_krName.IsEmpty()) {
        return SetValueR(p_krName, p_fValue);
    }
    return AddValue(p_krName, RealText(p_fValue));
}

// Finds or creates the child, or takes this node for an empty name, and returns the node it wrote
// to. Storing an equal value leaves the modified flag alone.
CPropDB::CNode* CPropDB::CNode::SetValueS(const YStr& p_krName, const YStr& p_krValue, bool* po_pbChanged)
{
    CNode* pxNode = this;
    if (!p_krName.IsEmpty()) {
        pxNode = Find(p_krName);
        if (pxNode == nullptr) {
            pxNode = AddValue(p_krName, YStr());
        }
    }
    const bool bChanged = pxNode->m_sValue != p_krValue;
    if (bChanged) {
        pxNode->m_sValue = p_krValue;
        pxNode->SetModified();
    }
    if (po_pbChanged != nullptr) {
        *po_pbChanged = bChanged;
    }
    return pxNode;
}

CPropDB::CNode* CPropDB::CNode::SetValueR(const YStr& p_krName, double p_fValue, bool* po_pbChanged)
{
    return SetValueS(p_krName, YStr::Create("%f", p_fValue), po_pbChanged);
}

CPropDB::CNode* CPropDB::CNode::SetValueI(const YStr& p_krName, int32_t p_iValue, bool* po_pbChanged)
{
    return SetValueS(p_krName, YStr::Create("%i", p_iValue), po_pbChanged);
}

// ---- node: paths and archive ----

CPropDB::CNode* CPropDB::CNode::WalkPath(const char* p_pkPath, bool p_bCreate, bool& po_rbCreated)
{
    po_rbCreated = false;
    if (!PathWithinLimits(p_pkPath)) {
        return nullptr;
    }
    CNode* pxNode = this;
    // Counted from the top of the tree, not from the starting node, so kiMaxDepth holds wherever
    // the walk begins.
    int32_t iDepth = Depth();
    CNode* pxFirstNew = nullptr;
    const char* pkSegment = p_pkPath;
    for (;;) {
        // For "a/b" the first length is 1 and the walk moves on by 2 to "b", where the terminator
        // ends it.
        const size_t iLength = std::strcspn(pkSegment, "/\\");
        CNode* pxChild = pxNode->FindSegment(pkSegment, iLength);
        ++iDepth;
        if (pxChild == nullptr) {
            if (!p_bCreate) {
                return nullptr;
            }
            if (iDepth > kiMaxDepth) {
                // Nothing of a refused path stays.
                if (pxFirstNew != nullptr) {
                    // The first new node owns the ones made after it, so removing it from its
                    // existing parent and deleting it undoes the whole chain.
                    CNode* pxParent = pxFirstNew->m_pxParent;
                    delete pxParent->DetachChild(pxParent->m_vpxChildren.FindEntry(pxFirstNew));
                }
                po_rbCreated = false;
                YLogHook::Log("Yem.PropDB", kiLogError, "node path %s: more than %i levels, refused", p_pkPath,
                              kiMaxDepth);
                return nullptr;
            }
            pxChild = pxNode->AppendChild(YStr::OfChars(pkSegment, iLength), YStr());
            pxFirstNew = pxFirstNew != nullptr ? pxFirstNew : pxChild;
            po_rbCreated = true;
        }
        pxNode = pxChild;
        if (pkSegment[iLength] == 0) {
            return pxNode;
        }
        pkSegment += iLength + 1;
    }
}

// WalkPath only reports that it created nodes; raising the flag is left to this method and to
// FindNode.
CPropDB::CNode* CPropDB::CNode::FindPath(const char* p_pkPath, bool p_bCreate)
{
    bool bCreated = false;
    CNode* pxNode = WalkPath(p_pkPath, p_bCreate, bCreated);
    if (bCreated) {
        SetModified();
    }
    return pxNode;
}

void CPropDB::CNode::DoYArc(YArc& p_rxArc)
{
    DoYArcAt(p_rxArc, 0);
}

// Count, name and value come first, then the children in order. Reading relies on this same
// sequence, since nothing else in the archive marks where a node ends.
void CPropDB::CNode::DoYArcAt(YArc& p_rxArc, int32_t p_iDepth)
{
    int32_t iCount = m_vpxChildren.NumEntries();
    ::DoYArc(p_rxArc, iCount);
    ::DoYArc(p_rxArc, m_sName);
    ::DoYArc(p_rxArc, m_sValue);
    if (p_rxArc.Writing()) {
        for (CNode* pxChild : m_vpxChildren) {
            pxChild->DoYArcAt(p_rxArc, p_iDepth + 1);
        }
        return;
    }
    if (!p_rxArc.Reading()) {
        return;
    }
    // A node at kiMaxDepth may still be read as long as it has no children.
    if (iCount < 0 || (iCount > 0 && p_iDepth >= kiMaxDepth)) {
        p_rxArc.Drop();
        return;
    }
    // Children are made as they arrive, so a damaged count costs nothing.
    DeleteChildren();
    for (int32_t i = 0; i < iCount && p_rxArc.Reading(); ++i) {
        AppendChild(YStr(), YStr())->DoYArcAt(p_rxArc, p_iDepth + 1);
    }
}

// ---- database ----

CPropDB::CPropDB()
{
    Clear();
}

CPropDB::CPropDB(const char* p_pkPath)
{
    // Load can fail before it builds a tree, for instance when the file can't be opened, so an
    // empty root has to exist first.
    Clear();
    Load(p_pkPath);
    m_bModified = false;
}

CPropDB::CPropDB(const CPropDB& p_krOther)
{
    Clear();
    m_pxRoot->CopyFrom(*p_krOther.m_pxRoot);
    // CopyFrom may have raised the flag, but a fresh copy counts as unmodified.
    m_bModified = false;
}

CPropDB& CPropDB::operator=(const CPropDB& p_krOther)
{
    m_pxRoot->CopyFrom(*p_krOther.m_pxRoot);
    // Set directly, because SetModified tests the root's name and value, and CopyFrom has just
    // replaced both.
    m_bModified = true;
    return *this;
}

CPropDB::~CPropDB()
{
    delete m_pxRoot;
}

// Takes ownership of the new root. Node pointers into the old tree are dangling afterwards.
void CPropDB::ReplaceRoot(CNode* p_pxRoot)
{
    delete m_pxRoot;
    m_pxRoot = p_pxRoot;
    m_pxRoot->m_pxDB = this;
}

void CPropDB::Clear()
{
    ReplaceRoot(new CNode("Root"));
    m_bModified = false;
}

CPropDB::CNode* CPropDB::FindNode(const char* p_pkPath, bool p_bCreate, bool* po_pbCreated)
{
    bool bCreated = false;
    CNode* pxNode = m_pxRoot->WalkPath(p_pkPath, p_bCreate, bCreated);
    if (bCreated) {
        m_bModified = true;
    }
    if (po_pbCreated != nullptr) {
        *po_pbCreated = bCreated;
    }
    return pxNode;
}

// The default applies only when the path leads to no node; a node with an empty value returns that
// empty value. Nothing is created, unlike in GetSetValueS.
YStr CPropDB::GetValueS(const char* p_pkPath, const YStr& p_krDefault) const
{
    const CNode* pkNode = m_pxRoot->FindPath(p_pkPath, false);
    return pkNode != nullptr ? pkNode->m_sValue : p_krDefault;
}

float CPropDB::GetValueF(const char* p_pkPath, float p_fDefault) const
{
    const CNode* pkNode = m_pxRoot->FindPath(p_pkPath, false);
    return pkNode != nullptr ? static_cast<float>(pkNode->ValueR()) : p_fDefault;
}

int32_t CPropDB::GetValueI(const char* p_pkPath, int32_t p_iDefault) const
{
    const CNode* pkNode = m_pxRoot->FindPath(p_pkPath, false);
    return pkNode != nullptr ? pkNode->ValueI() : p_iDefault;
}

bool CPropDB::GetValueB(const char* p_pkPath, bool p_bDefault) const
{
    const CNode* pkNode = m_pxRoot->FindPath(p_pkPath, false);
    return pkNode != nullptr ? pkNode->ValueI() != 0 : p_bDefault;
}

// A newly created node gets the default, and FindNode has already raised the flag for it. A path
// that is refused also returns the default, but stores nothing.
YStr CPropDB::GetSetValueS(const char* p_pkPath, const YStr& p_krDefault)
{
    bool bCreated = false;
    CNode* pxNode = FindNode(p_pkPath, true, &bCreated);
    if (pxNode == nullptr) {
        return p_krDefault;
    }
    if (bCreated) {
        pxNode->m_sValue = p_krDefault;
        return p_krDefault;
    }
    return pxNode->m_sValue;
}

// With no node at "a/b" and a default of 5, both nodes are created, "5" is stored in b and parsed
// back to 5.
int32_t CPropDB::GetSetValueI(const char* p_pkPath, int32_t p_iDefault)
{
    return YTextToInt32(GetSetValueS(p_pkPath, YStr::Create("%d", p_iDefault)).c_str());
}

bool CPropDB::GetSetValueB(const char* p_pkPath, bool p_bDefault)
{
    return YTextToInt32(GetSetValueS(p_pkPath, p_bDefault ? "1" : "0").c_str()) != 0;
}

void CPropDB::SetValueS(const char* p_pkPath, const YStr& p_krValue)
{
    CNode* pxNode = FindNode(p_pkPath, true);
    if (pxNode != nullptr && pxNode->m_sValue != p_krValue) {
        pxNode->m_sValue = p_krValue;
        // New nodes are flagged by FindNode; this covers a changed value in a node that was
        // already there.
        m_bModified = true;
    }
}

void CPropDB::SetValueI(const char* p_pkPath, int32_t p_iValue)
{
    SetValueS(p_pkPath, YStr::Create("%i", p_iValue));
}

// The prefixes are matched with exact case. Load and Save use this to choose between the registry
// functions and a file.
bool CPropDB::IsRegistryName(const char* p_pkPath)
{
    return p_pkPath != nullptr && (std::strncmp(p_pkPath, "HKCU:", 5) == 0 || std::strncmp(p_pkPath, "HKLM:", 5) == 0);
}

void CPropDB::DoYArc(YArc& p_rxArc)
{
    if (p_rxArc.Reading()) {
        // The old tree goes before reading starts; the new root gets its name and value from the
        // archive.
        ReplaceRoot(new CNode());
    }
    m_pxRoot->DoYArc(p_rxArc);
}

void CPropDB::Join(const CPropDB& p_krOther)
{
    m_pxRoot->Join(*p_krOther.m_pxRoot);
}

// Constant-initialised, so that the registry put in place before main stays.
constinit CPropDB::LoadRegistryFunc CPropDB::ms_pfLoadRegistry = nullptr;
// While this is null, Save answers a registry path with an error.
constinit CPropDB::SaveRegistryFunc CPropDB::ms_pfSaveRegistry = nullptr;
// Save calls this pointer without a null test, so a replacement must be a real function.
constinit CPropDB::WriteFileFunc CPropDB::ms_pfWriteFile = &CPropDB::WriteFileInPlace;
