#pragma once
// The statement parser: reads the statement lists of procedure bodies and of
// the nested constructs (if, loops, switch, blocks) into statement nodes.
#include "zslc/zslcToken.h"
#include "zslc/zslcTree.h"

#include <cstdint>

class CParseCursor;

// An end code that accepts any of "endif", "elseif", "else".
constexpr int32_t kiEndAnyIfPart = kiKwIfEndMask;

// Appends one node per statement to the list (each with p_pxParent as parent
// and the line of its first token) until the next token's keyword code is
// p_iEndCode, which is consumed when p_bConsume is set. On failure the
// statement that failed is not in the list; the ones before it are.
bool ParseStatements(CNodeList& p_rxList, CParseNode* p_pxParent, CParseCursor& p_rxCursor, int32_t p_iEndCode,
                     bool p_bConsume);
