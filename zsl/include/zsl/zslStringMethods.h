#pragma once
// The script methods of the string type. Each is reached by a method index
// that the compiler takes from the built-in signature table, keyed by the
// method name and its parameter types joined with '@' ("Mid@int@int").
#include <cstdint>

class CInstString;
class CVMContext;

// One entry of the string type's method table.
struct CBuiltinMethodInfo
{
    int32_t m_iIndex;
    const char* m_pkSignature;  // "Find@string@int"
    int32_t m_iResultType;      // kiTypeVoid for none
};

// The entry of a method index; null when the string type has no such method.
const CBuiltinMethodInfo* GetStringMethodInfo(int32_t p_iIndex);
// The index of a signature; -1 when the string type has no such method.
int32_t FindStringMethod(const char* p_pkSignature);

// Runs method p_iIndex (2 and up) on the string of p_rxSelf. False for an
// index the string type lacks. A receiver without live value, an argument
// that is no string where one is due, or a stack without the arguments is
// reported as a VM error and the call ends without a result.
bool CallStringMethod(CInstString& p_rxSelf, int32_t p_iIndex, CVMContext& p_rxContext);
