#pragma once
// Script wrappers of property-database nodes, and the name and value
// strings handed out from them, are tied to one life per node. The natives
// end those lives before a subtree goes, so a wrapper a script kept reports
// VM error 4 instead of reaching a deleted node.
#include "yem/yPropDB.h"
#include "yem/yStr.h"
#include "zsl/zslBindCall.h"

#include <cstdint>

class CZslNodeLives
{
public:
    // The node's life, made on first request.
    static CClassInstance::CLifePtr Of(const CPropDB::CNode* p_pkNode);
    // Ends the lives of the node and of everything below it.
    static void EndSubtree(const CPropDB::CNode* p_pkNode);
    // Ends the lives of the nodes below it, not its own.
    static void EndBelow(const CPropDB::CNode* p_pkNode);
    // Nodes with a life on record (for tests).
    static int32_t NumTracked();
};

template <>
struct CZslNativeLife<CPropDB::CNode>
{
    static CClassInstance::CLifePtr Of(const CPropDB::CNode* p_pkNode) { return CZslNodeLives::Of(p_pkNode); }
};

// The native object of a script's CPropDB: the database, and the name it
// was loaded from as the script gave it, which Save() writes back to.
class CZslPropDB
{
public:
    CZslPropDB() = default;
    ~CZslPropDB();
    CZslPropDB(const CZslPropDB&) = delete;
    CZslPropDB& operator=(const CZslPropDB&) = delete;

    CPropDB& DB() { return m_xDB; }
    const CPropDB& DB() const { return m_xDB; }
    const YStr& GetName() const { return m_sName; }
    void SetName(const YStr& p_krName) { m_sName = p_krName; }

    // Takes over the other tree; the root node stays (and its wrappers),
    // the nodes below it go. Unmodified afterwards.
    void ReplaceTree(const CPropDB& p_krFrom);

private:
    CPropDB m_xDB;
    YStr m_sName;
};
