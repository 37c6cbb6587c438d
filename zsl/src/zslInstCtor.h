#pragma once
// The constructor variants of the built-in value types ("new vec3(...)")
// and the conversions of plain values into strings: the arguments lie on
// the operand stack, the first on top, and the new owning instance goes
// into the cell below them.
#include "yem/yStr.h"

#include <cstdint>

class CVMContext;

// Number of arguments of a variant; -1 for a variant the type lacks.
int32_t GetBuiltinCtorArgCount(int32_t p_iTypeId, int32_t p_iVariant);

// False, with nothing changed, for a variant the type lacks. An instance
// argument that is null (a null string counts as the empty text), of
// another class or without live value reports VM error 4, a stack without
// the arguments and the result cell error 8; the call then ends without a
// result. A new instance is announced to the process.
bool ConstructBuiltinValue(int32_t p_iTypeId, int32_t p_iVariant, CVMContext& p_rxContext);

// Real-to-text formats. Script values choose only numbers here, never the
// format's conversion: widths and precisions are passed as arguments.
// A real with p_iDecimals decimals (0..kiMaxFormatField).
constexpr int32_t kiMaxFormatField = 999;
bool FormatRealDecimals(float p_fValue, int32_t p_iDecimals, YStr& po_rsText);
// A real with the format "%" + p_pkSpec + "f" where the field text may only
// be [width][.[precision]], both decimal and at most kiMaxFormatField; a
// width with a leading 0 pads with zeros. False, with an empty text, for any
// other field text.
bool FormatRealWithSpec(float p_fValue, const char* p_pkSpec, YStr& po_rsText);
// "1" or "0" for each bit from bit 31 down to bit 0.
YStr FormatBitset(uint32_t p_iBits);
