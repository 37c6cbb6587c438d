#pragma once
// The method tables of the built-in value types vec2 .. mat4, rect, point,
// color and procref. The runtime dispatches by these rows and the compiler
// takes its method numbers and result types from them, so both always agree.
// Signatures join the method name and the parameter type names with '@'
// ("Set@int@int@real"). The string type keeps its own table
// (zslStringMethods.h).
#include <cstdint>

// What a method leaves in its result cell.
enum class EBuiltinResult : uint8_t
{
    kNone,      // nothing: the cell stays as it was
    kPlain,     // one int, bool or real
    kReceiver,  // the receiver instance itself
    kNew,       // a new instance that the caller releases
};

struct CBuiltinMethodSig
{
    int32_t m_iIndex;
    const char* m_pkSignature;
    int32_t m_iResultType;  // kiTypeVoid for none
    EBuiltinResult m_eResult;
};

// The row of p_pkSignature on type p_iType; null when the type has no such
// method or no table. procref's "Call" is listed without parameters: its
// arguments are those of the procref's own signature.
const CBuiltinMethodSig* FindBuiltinMethod(int32_t p_iType, const char* p_pkSignature);
// Row p_iRow (0 the first, method index 2) of the type's table; null past
// its end or for a type without table.
const CBuiltinMethodSig* GetBuiltinMethod(int32_t p_iType, int32_t p_iRow);
