#pragma once
// What the type pass of a call found (its result and shape), kept for the
// code pass of the same call. A call's code is compiled after a type pass
// over its operands, and that pass has already typed every call nested in
// them: without the record each nesting level would type its subtree again.
#include "zslcCompileBuiltin.h"
#include "zslcCompiler.h"

#include <unordered_map>

class CCallShapeCache
{
public:
    void Record(const CExprToken* p_pkCall, const SExprResult& p_krResult, const SCallShape& p_krShape);
    // Hands out and forgets the record of the call; false when there is none.
    bool Take(const CExprToken* p_pkCall, SExprResult& po_rxResult, SCallShape& po_rxShape);
    void Clear();

private:
    struct SEntry
    {
        SExprResult m_xResult;
        SCallShape m_xShape;
    };

    std::unordered_map<const CExprToken*, SEntry> m_xEntries;
};
