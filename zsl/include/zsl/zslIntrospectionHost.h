#pragma once
// The program's one introspection host: it locks the nodes a dump visits
// while the dump text is built and unlocks them afterwards, last locked
// first. Children stay owned by their parents; the host only brackets them.
#include "yem/DynArray.h"
#include "zsl/zslIntrospection.h"

class CIntrospectionHost : public CIntrospectionNode
{
public:
    static CIntrospectionHost& Get();

    // False when already locked; otherwise locks every root. (Named apart
    // from the node operations Lock and Unlock, which the host also has.)
    bool LockTree();
    void UnlockTree();
    bool IsLocked() const { return m_bLocked; }
    // The node's child at the index, locked once until UnlockTree; null when
    // it has none.
    CIntrospectionNode* GetChild(CIntrospectionNode& p_rxNode, int32_t p_iIndex);
    int32_t NumLocked() const { return m_vpxLocked.NumEntries(); }

    // The text of a node and, through GetChild, its children: name, value
    // and one line per child with its continuation lines one tab deeper.
    // Levels below kiMaxDumpDepth are left out.
    static constexpr int32_t kiMaxDumpDepth = 32;
    YStr GetDumpText(CIntrospectionNode& p_rxNode, int32_t p_iDepth = 0);
    // The dump text with the host locked around it, into a new file; false
    // when the file cannot be created or written.
    bool DumpToFile(CIntrospectionNode& p_rxNode, const char* p_pkPath);

    // Node operations: the roots are the children.
    CIntrospectionNode* GetChild(int32_t p_iIndex) override;
    YStr GetName() const override { return YStr("CIntrospectionHost"); }
    bool HasValue() const override { return false; }
    int32_t NumChildren() const override { return m_vxRoots.NumEntries(); }
    YStr GetChildName(int32_t p_iIndex) const override;

private:
    struct CRoot
    {
        CIntrospectionNode* m_pxNode = nullptr;
        YStr m_sName;
    };
    CIntrospectionHost() = default;

    DynArray<CRoot> m_vxRoots;
    DynArray<CIntrospectionNode*> m_vpxLocked;
    bool m_bLocked = false;
};
