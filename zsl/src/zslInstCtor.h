#pragma once
// The constructor variants of the built-in value types ("new vec3(...)"):
// the arguments lie on the operand stack, the first on top, and the new
// owning instance goes into the cell below them.
#include <cstdint>

class CVMContext;

// Number of arguments of a variant; -1 for a variant the type lacks.
int32_t GetBuiltinCtorArgCount(int32_t p_iTypeId, int32_t p_iVariant);

// False, with the stack unchanged, for an unknown variant, a stack without
// the arguments and the result cell, or an instance argument that is null,
// of another type or no longer alive.
bool ConstructBuiltinValue(int32_t p_iTypeId, int32_t p_iVariant, CVMContext& p_rxContext);
