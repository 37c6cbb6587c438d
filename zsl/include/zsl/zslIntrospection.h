#pragma once
// A node of the introspection tree that process dumps and inspectors walk:
// a name, an optional value text and numbered children.
#include "yem/yStr.h"

#include <cstdint>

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
