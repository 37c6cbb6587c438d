#pragma once
// The values of script literals: the type a literal token stands for, the
// immediate word of a plain literal and the constant-pool entry of every
// other one. Code generation and class constants read literals the same way.
#include "yem/yStr.h"

#include <cstdint>

class CConstPool;

// The type id of a literal token type; kiTypeNone for other tokens.
int32_t LiteralTypeId(uint32_t p_iTokenType);
// The immediate of an int, real (its float bits), bitset or char (its code
// as a signed byte, widened) literal.
uint32_t LiteralImmediate(int32_t p_iTypeId, const YStr& p_krText);
// The index of an equal entry of the pool (added when absent) for a string,
// vector, matrix, rect, point or color literal; -1 when the text does not
// hold the type's components.
int32_t LiteralPoolIndex(CConstPool& p_rxPool, int32_t p_iTypeId, const YStr& p_krText);
