/*
 * Gives classes their ids, finds them by id or name, and carries the whole manager through an
 * archive. The table holds plain pointers to nodes of the tree under m_pxRoot, so the two must be
 * cleared and replaced together. An archive holds the tree, then one path per class in id order,
 * then the key manager. Reading builds all three aside and puts them in place after the last one
 * has arrived, so a failed read leaves the manager as it was.
 */
#include "zem/zemObjClassMgrBase.h"

#include "yem/yArc.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

namespace ZEM {

const char* const kpkObjClassChannel = "Zem.Shared.ObjClassMgrBase";

// Class nodes by id, and ids by name in 256 buckets of the name's hash.
class CObjClassMgrBase::CClassTable
{
public:
    static constexpr int32_t kiBuckets = 256;

    struct CHashEntry
    {
        YStr m_sName;
        int32_t m_iClassID = -1;
    };

    int32_t Find(const YStr& p_krName) const
    {
        for (const CHashEntry& krEntry : m_axBuckets[BucketOf(p_krName)]) {
            // Different names can share a bucket, so the full name decides.
            if (krEntry.m_sName == p_krName) {
                return krEntry.m_iClassID;
            }
        }
        return -1;
    }

    // The next id; -1 for a name already held.
    int32_t Add(CClassNode* p_pxNode)
    {
        if (Find(p_pxNode->GetName()) >= 0) {
            return -1;
        }
        // The index in this array is the id, so ids run from 0 without gaps in the order of
        // registration.
        const int32_t iID = m_vpxNodes.AddEntry(p_pxNode);
        DynArray<CHashEntry>& rxBucket = m_axBuckets[BucketOf(p_pxNode->GetName())];
        CHashEntry& rxEntry = rxBucket[rxBucket.NewEntry()];
        rxEntry.m_sName = p_pxNode->GetName();
        rxEntry.m_iClassID = iID;
        // The id is mirrored in the class data, where ReadClassPaths sees that a node was already
        // taken.
        if (p_pxNode->GetClassData() != nullptr) {
            p_pxNode->GetClassData()->m_iClassID = iID;
        }
        return iID;
    }

    void Clear()
    {
        m_vpxNodes.Clear();
        for (DynArray<CHashEntry>& rxBucket : m_axBuckets) {
            rxBucket.Clear();
        }
    }

    DynArray<CClassNode*> m_vpxNodes;

private:
    // The mask yields 0 to 255 and must change together with kiBuckets.
    static int32_t BucketOf(const YStr& p_krName) { return static_cast<int32_t>(p_krName.Hash() & 0xFF); }

    DynArray<CHashEntry> m_axBuckets[kiBuckets];
};

CObjClassMgrBase::CObjClassMgrBase() : m_pxTable(std::make_unique<CClassTable>()) {}

// Defined here because the unique_ptr needs the complete CClassTable to destroy it.
CObjClassMgrBase::~CObjClassMgrBase() = default;

int32_t CObjClassMgrBase::NumClasses() const
{
    return m_pxTable->m_vpxNodes.NumEntries();
}

CClassNode* CObjClassMgrBase::GetClassNode(int32_t p_iClassID) const
{
    // Takes the -1 of a failed name search as well, which is how FindClassNode returns null for an
    // unknown name.
    return p_iClassID >= 0 && p_iClassID < NumClasses() ? m_pxTable->m_vpxNodes[p_iClassID] : nullptr;
}

CClassNode* CObjClassMgrBase::FindClassNode(const YStr& p_krName) const
{
    return GetClassNode(FindClassID(p_krName));
}

int32_t CObjClassMgrBase::FindClassID(const YStr& p_krName) const
{
    return m_pxTable->Find(p_krName);
}

int32_t CObjClassMgrBase::RegisterClass(CClassNode* p_pxNode)
{
    const int32_t iID = m_pxTable->Add(p_pxNode);
    if (iID < 0) {
        LogPrint(kpkObjClassChannel, kiLogError, "Class redefinition: %s", p_pxNode->GetName().c_str());
    }
    return iID;
}

void CObjClassMgrBase::ClearClasses()
{
    m_pxTable->Clear();
}

void CObjClassMgrBase::DeleteTree()
{
    // The table goes first, so it never points at freed nodes.
    ClearClasses();
    m_pxRoot.reset();
}

// ---- archive form ----

void CObjClassMgrBase::WriteClassPaths(YArc& p_rxArc)
{
    int32_t iCount = NumClasses();
    ::DoYArc(p_rxArc, iCount);
    // A class that is child 2 of a group that is child 0 of the root is written as 2, 0, -1. The
    // root, having no parent, adds no index.
    for (const CClassNode* pkNode : m_pxTable->m_vpxNodes) {
        // Child indices from the class up to the root, then the end mark.
        for (; pkNode->GetParent() != nullptr; pkNode = pkNode->GetParent()) {
            int32_t iIndex = pkNode->GetParent()->IndexOfSub(pkNode);
            ::DoYArc(p_rxArc, iIndex);
        }
        int32_t iEnd = -1;
        ::DoYArc(p_rxArc, iEnd);
    }
}

CClassNode* CObjClassMgrBase::ReadPath(YArc& p_rxArc, CClassNode& p_rxRoot)
{
    int32_t aiPath[CClassNode::kiMaxDepth];
    int32_t iLength = 0;
    for (;;) {
        int32_t iIndex = -1;
        ::DoYArc(p_rxArc, iIndex);
        // Tested before the length, so a path of exactly kiMaxDepth indices is still accepted when
        // its end mark follows. One more index rejects it before the array overflows.
        if (!p_rxArc.Reading() || iIndex == -1) {
            break;
        }
        if (iLength == CClassNode::kiMaxDepth) {
            return nullptr;
        }
        aiPath[iLength++] = iIndex;
    }
    CClassNode* pxNode = &p_rxRoot;
    // The path runs bottom-up; it is followed from the root down.
    for (int32_t i = iLength - 1; i >= 0 && pxNode != nullptr; --i) {
        // For 2, 0, -1 this takes child 0 of the root and then its child 2. A child that isn't
        // there ends the walk with null.
        pxNode = pxNode->GetSub(aiPath[i]);
    }
    return p_rxArc.Reading() ? pxNode : nullptr;
}

bool CObjClassMgrBase::ReadClassPaths(YArc& p_rxArc, CClassNode& p_rxRoot, CClassTable& po_rxTable)
{
    int32_t iCount = 0;
    ::DoYArc(p_rxArc, iCount);
    for (int32_t i = 0; i < iCount && p_rxArc.Reading(); ++i) {
        CClassNode* pxNode = ReadPath(p_rxArc, p_rxRoot);
        const CObjClassData* pkData = pxNode != nullptr ? pxNode->GetClassData() : nullptr;
        // Each class once, each name once, so that the ids stay those sent.
        if (pkData == nullptr || pkData->m_iClassID >= 0 || po_rxTable.Add(pxNode) != i) {
            LogPrint(kpkObjClassChannel, kiLogError, "class table path %d names no new class", i);
            return false;
        }
    }
    // A negative count skips the loop and is turned down here.
    return iCount >= 0 && p_rxArc.Reading();
}

void CObjClassMgrBase::DoYArc(YArc& p_rxArc)
{
    if (p_rxArc.Writing()) {
        // Without a tree an empty root is written, so the reader still finds one.
        CClassNode xEmptyRoot(CClassNode::kiGroup, "Root");
        (m_pxRoot != nullptr ? *m_pxRoot : xEmptyRoot).Write(p_rxArc);
        WriteClassPaths(p_rxArc);
        m_xKeyMgr.DoYArc(p_rxArc);
        return;
    }
    if (!p_rxArc.Reading()) {
        return;
    }
    std::unique_ptr<CClassNode> pxRoot = CClassNode::Read(p_rxArc, 0);
    auto pxTable = std::make_unique<CClassTable>();
    if (pxRoot == nullptr || !ReadClassPaths(p_rxArc, *pxRoot, *pxTable)) {
        p_rxArc.Drop();
        return;
    }
    // Read into a local first, since the archive can still fail at this point.
    CTypedFixKeyMgr xKeyMgr;
    xKeyMgr.DoYArc(p_rxArc);
    if (!p_rxArc.Reading()) {
        return;
    }
    // The old root is destroyed here, so node pointers obtained earlier must not be used after a
    // successful read.
    m_pxRoot = std::move(pxRoot);
    m_pxTable = std::move(pxTable);
    // Attribute sets point at this key manager: it is filled in place.
    m_xKeyMgr = xKeyMgr;
}

}  // namespace ZEM
