#pragma once
// A node of the introspection tree that process dumps and inspectors walk:
// a name, an optional value text and numbered children.
#include "yem/yStr.h"

#include <cstdint>
#include <memory>
#include <vector>

class CIntrospectionNode
{
public:
    virtual CIntrospectionNode* GetChild(int32_t p_iIndex);
    virtual ~CIntrospectionNode() = default;
    virtual YStr GetName() const = 0;
    virtual bool HasValue() const = 0;
    virtual YStr GetValueText() const { return YStr(); }
    virtual int32_t NumChildren() const { return 0; }
    virtual YStr GetChildName(int32_t p_iIndex) const;
    virtual void Lock() {}
    virtual void Unlock() {}
    // The node refers to an object owned elsewhere.
    virtual bool IsPointer() const { return false; }
    // Index of the first child with that name, -1 when none has it.
    virtual int32_t FindChild(const YStr& p_krName) const;
    // The name of the child, "invalid" when there is none.
    virtual YStr GetChildValueText(int32_t p_iIndex);
};

// The child nodes a node has handed out, kept by index while it lives, so a
// dump may hold them until it ends. A copy starts empty: nodes belong to
// the object that made them.
class CZslTreeKept
{
public:
    CZslTreeKept() = default;
    CZslTreeKept(const CZslTreeKept&) {}
    CZslTreeKept& operator=(const CZslTreeKept&) { return *this; }

    // The node kept at the index; null when none is.
    CIntrospectionNode* At(int32_t p_iIndex) const;
    // Keeps the node at the index in place of the one kept there (which
    // goes); the node.
    CIntrospectionNode* Keep(int32_t p_iIndex, std::unique_ptr<CIntrospectionNode> p_pxNode);

private:
    std::vector<std::unique_ptr<CIntrospectionNode>> m_vpxNodes;
};
