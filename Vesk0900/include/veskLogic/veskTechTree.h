#pragma once
// The game-rules tree: named text values addressed by slash paths, read
// through typed accessors that parse a value once. Trees are small values
// that share their nodes; a tree that is written copies only the nodes on the
// written paths (copy on write), everything else stays shared.
#include "yem/DynArray.h"
#include "yem/yPropDB.h"
#include "yem/yRefPtr.h"
#include "yem/yStr.h"

#include <cstdint>

class YArc;

namespace Vesk {

class CTechTreePathCache;

// Process-wide registry of normalised absolute paths ("/A/B") and their ids.
// Ids start at 1 and are never reused within a run, also not after Clear.
int32_t RegisterTechTreePath(const YStr& p_krPath);
// The stored path of an id; "<invalid>" for 0 once any id was issued; empty
// for ids that are not (or no longer) in the table.
YStr GetTechTreePath(int32_t p_iId);
// Empties the table and the look-up; the id counter goes on counting.
void ClearTechTreePaths();

// h = h * 9 + c over the bytes taken as signed, wrapping in 32 bits.
int32_t TechTreeHash(const YStr& p_krText);

class CTechTree
{
public:
    // Longest path, in components, that look-ups and writes accept; longer
    // ones come from broken data and are treated as not found.
    static constexpr int32_t kiMaxPathComponents = 32;

    class CNode;
    using CNodeRef = YRefPtr<CNode>;

    class CNode : public YRefCounted
    {
    public:
        // Marks of a typed value that has not been parsed yet.
        static constexpr int32_t kiIntNotParsed = 2147483647;
        static constexpr uint32_t kiFloatNotParsedBits = 0x80800000u;

        CNode();
        CNode(const YStr& p_krName, const YStr& p_krValue);
        ~CNode() override;
        CNode(const CNode&) = delete;
        CNode& operator=(const CNode&) = delete;

        // ---- read side (invisible nodes read as empty) ----
        YStr GetName() const;
        YStr GetValue() const;
        // Parsed on first use (atoi / atof) and kept; visibility is not asked.
        int32_t GetValueI() const;
        float GetValueF() const;
        // A number: true when GetValueI is not 0 (the word "true" is false).
        bool GetValueB() const;
        bool IsVisible() const { return m_bVisible; }
        bool IsRoot() const { return m_bIsRoot; }
        int32_t NumSubs() const;
        CNode* GetSub(const YStr& p_krName) const;
        // Null outside 0..NumChildren() - 1.
        CNode* GetSub(int32_t p_iIndex) const;
        YStr GetSubValue(int32_t p_iIndex) const;
        YStr GetSubValue(const YStr& p_krName, const YStr& p_krDefault = YStr()) const;
        int32_t GetSubValueI(const YStr& p_krName, int32_t p_iDefault = 0) const;
        float GetSubValueF(const YStr& p_krName, float p_fDefault = 0.0f) const;
        bool GetSubValueB(const YStr& p_krName, bool p_bDefault = false) const;
        // First visible child of that name (exact bytes), counted.
        CNodeRef FindChild(const YStr& p_krName) const;
        // Depth first below this node, invisible subtrees skipped.
        CNode* FindNodeRecursiveByName(const YStr& p_krName) const;
        CNode* FindNodeRecursiveByValue(const YStr& p_krValue) const;
        // "A/B/N" up to (not including) the first root ancestor; "Root" for
        // the root itself.
        YStr GetAbsPath() const;
        // The registry id of GetAbsPath, registered when new.
        int32_t GetHashValue() const;
        // Text form of the subtree.
        YStr Dump() const;
        // Nodes are never archived: logs an error and does nothing.
        void DoYArc(YArc& p_rxArc);

        // ---- raw access (stored name and value, all children) ----
        const YStr& GetRawName() const { return m_sName; }
        const YStr& GetRawValue() const { return m_sValue; }
        int32_t GetNameHash() const { return m_iNameHash; }
        CNode* GetParent() const { return m_pxParent; }
        int32_t NumChildren() const { return m_vxChildren.NumEntries(); }
        int32_t NumCopies() const { return m_vpxCopies.NumEntries(); }
        int32_t GetCachedInt() const { return m_iCachedInt; }
        uint32_t GetCachedFloatBits() const;

        // ---- write side ----
        // Sets the value and forgets the parsed numbers.
        void SetValue(const YStr& p_krValue);
        void SetVisible(bool p_bVisible) { m_bVisible = p_bVisible; }
        void ClearCachedValues();
        // Appends the child (creation order is kept) and makes this node its
        // parent; false for null, for this node and for a child that has a
        // parent already.
        bool AddChild(CNode* p_pxChild);
        // Removes the first child of that name, keeping the others' order;
        // false when there is none.
        bool RemoveChild(const YStr& p_krName);
        // This node when only one holder has it, else a fresh copy sharing
        // the children.
        CNodeRef MakeUnique();
        // Child by name, invisible ones included (a hidden child blocks its
        // name: null). p_bUnique puts a private copy in place; p_bCreate
        // appends a missing child.
        CNode* GetChildForWrite(const YStr& p_krName, bool p_bCreate, bool p_bUnique);
        // Merges a property-database subtree: adds and overwrites, or with
        // p_bReplace makes this subtree a copy of the source.
        void Merge(const CPropDB::CNode& p_krSource, bool p_bReplace);

    private:
        friend class CTechTree;

        void SetName(const YStr& p_krName);
        int32_t FindChildSlot(const YStr& p_krName, int32_t p_iHash, bool p_bVisibleOnly) const;
        void ReplaceChild(int32_t p_iSlot, const CNodeRef& p_krNode);
        CNode* AppendNewChild(const YStr& p_krName);
        void DetachChild(int32_t p_iSlot);
        // A copy of this node that still holds the child, else null: the
        // only parents a shared child may name.
        CNode* CopyHolding(const CNode* p_pkChild) const;
        void MergeAt(const CPropDB::CNode& p_krSource, bool p_bReplace, int32_t p_iDepth);
        void DumpTo(YStr& po_rsText) const;
        template <class MATCH>
        CNode* FindRecursive(MATCH p_xMatch) const;

        CNode* m_pxParent = nullptr;
        DynArray<CNodeRef> m_vxChildren;
        DynArray<CNode*> m_vpxCopies;
        mutable int32_t m_iCachedInt = kiIntNotParsed;
        mutable float m_fCachedFloat;
        bool m_bVisible = true;
        bool m_bIsRoot = false;
        YStr m_sName;
        YStr m_sValue;
        int32_t m_iNameHash = 0;
    };

    // A new root "Root".
    CTechTree();
    // Shares the root and the path cache.
    CTechTree(const CTechTree& p_krOther);
    // Takes the other's root; this tree starts a cache of its own.
    CTechTree& operator=(const CTechTree& p_krOther);
    ~CTechTree();

    // A new root "Root"; the path cache is dropped.
    void Clear();

    // ---- read side: paths split at "/" and "\", empty pieces skipped ----
    CNodeRef FindNodeRef(const YStr& p_krPath) const;
    CNode* FindNode(const YStr& p_krPath) const;
    YStr GetValueS(const YStr& p_krPath, const YStr& p_krDefault) const;
    int32_t GetValueI(const YStr& p_krPath, int32_t p_iDefault) const;
    float GetValueR(const YStr& p_krPath, float p_fDefault) const;
    bool GetValueB(const YStr& p_krPath, bool p_bDefault) const;
    int32_t NumSubs(const YStr& p_krPath) const;
    YStr GetSubRelPath(const YStr& p_krPath, int32_t p_iIndex) const;
    YStr GetSubAbsPath(const YStr& p_krPath, int32_t p_iIndex) const;
    CNode* GetRootNode() const { return m_xRoot.Get(); }

    // ---- write side ----
    // The node at the path owned by this tree alone, created when missing;
    // null when the root is invisible or the path is too long.
    CNode* GetNodeForWrite(const YStr& p_krPath);
    // False when the root is invisible; true otherwise, also when nothing
    // was there to remove.
    bool Remove(const YStr& p_krPath);
    // Writes change what cached look-ups would answer: the write operations
    // above call this; callers that write through node pointers call it too.
    void ForgetPathCache();

private:
    static bool SplitPath(const YStr& p_krPath, DynArray<YStr>& po_rvsParts);
    CNodeRef LookUp(const YStr& p_krPath) const;
    // Makes the root and the nodes along the parts owned by this tree; the
    // parent of the last part, null when a part is missing and
    // p_bCreate is false.
    CNode* WritePath(const DynArray<YStr>& p_krvsParts, int32_t p_iCount, bool p_bCreate);
    CNodeRef m_xRoot;
    mutable YRefPtr<CTechTreePathCache> m_xPathCache;
};

}  // namespace Vesk
