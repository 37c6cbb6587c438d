#pragma once
#include "yem/yPropDB.h"

#include <cstdint>

// Levels below p_pkNode along the first children.
inline int32_t DepthOf(const CPropDB::CNode* p_pkNode)
{
    int32_t iDepth = 0;
    while (p_pkNode->NumChildren() > 0) {
        p_pkNode = p_pkNode->GetChild(0);
        ++iDepth;
    }
    return iDepth;
}
