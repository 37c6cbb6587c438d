/*
 * Resolves a method signature on a built-in object type to its runtime number and result type.
 * FindObjectMethod resets the record, then sends static calls to the constructor look-up, strings
 * to the string table and other types to the general method table. Constructors are matched
 * against fixed rows first, then against a signature built from the type's count of reals. Nothing
 * is reported here: false just means that no method matched.
 */
#include "zslcGenObject.h"

#include "zsl/zslBuiltinMethods.h"
#include "zsl/zslStringMethods.h"

#include <cstring>

namespace {

// What a constructor yields: an instance of its type, new (temporary) or
// the one the caller made.
enum EResult : uint8_t
{
    kSelf,
    kSelfTemp
};

// A row of the constructor table.
struct CRow
{
    int32_t m_iType;
    const char* m_pkSignature;
    int32_t m_iNumber;
    // Decides the temporary flag in SetResult, and through it whether FindCtor sets the result
    // qualifier to 1.
    EResult m_eResult;
};

// Static function numbers of the constructors; the multi-real forms are
// built by FindCtor below.
// clang-format off
const CRow kaxCtorRows[] = {
    {kiTypeString, "op_New", 9, kSelf}, {kiTypeString, "op_New@string", 10, kSelf},
    {kiTypeVec2, "op_New", 0, kSelf}, {kiTypeVec2, "op_New@vec2", 2, kSelf},
    {kiTypeVec3, "op_New", 0, kSelf}, {kiTypeVec3, "op_New@vec3", 2, kSelf},
    {kiTypeVec3, "CreateFromString@string", 3, kSelfTemp},
    {kiTypeVec4, "op_New", 0, kSelf}, {kiTypeVec4, "op_New@vec4", 2, kSelf},
    {kiTypeMat2, "op_New", 0, kSelf}, {kiTypeMat2, "op_New@mat2", 2, kSelf},
    {kiTypeMat3, "op_New", 0, kSelf}, {kiTypeMat3, "op_New@mat3", 2, kSelf},
    {kiTypeMat4, "op_New", 0, kSelf}, {kiTypeMat4, "op_New@mat4", 2, kSelf},
    {kiTypeRect, "op_New", 0, kSelf}, {kiTypeRect, "op_New@int@int@int@int", 1, kSelf},
    {kiTypeRect, "op_New@point@point", 2, kSelf}, {kiTypeRect, "op_New@rect", 3, kSelf},
    {kiTypePoint, "op_New", 0, kSelf}, {kiTypePoint, "op_New@int@int", 1, kSelf},
    {kiTypeColor, "op_New", 0, kSelf}, {kiTypeColor, "op_New@color", 1, kSelf},
};
// clang-format on

const char* const kapkTypeNames[] = {"vec2", "vec3",   "vec4", "mat2",  "mat3",
                                     "mat4", "string", "rect", "point", "color"};

void SetResult(int32_t p_iType, EResult p_eResult, CObjMethod& po_rxMethod)
{
    po_rxMethod.m_iResultType = p_iType;
    po_rxMethod.m_iResultQualifier = 0;
    po_rxMethod.m_bTemp = p_eResult == kSelfTemp;
}

bool FindRow(const CRow* p_pkRows, size_t p_iCount, int32_t p_iType, const YStr& p_krSignature, CObjMethod& po_rxMethod)
{
    for (size_t i = 0; i < p_iCount; ++i) {
        // Type and whole signature must both match, because "op_New" occurs once for each of
        // several types.
        if (p_pkRows[i].m_iType == p_iType && p_krSignature == p_pkRows[i].m_pkSignature) {
            po_rxMethod.m_iNumber = p_pkRows[i].m_iNumber;
            SetResult(p_iType, p_pkRows[i].m_eResult, po_rxMethod);
            return true;
        }
    }
    return false;
}

// The number of reals that the component constructor of a vector or matrix
// takes.
int32_t NumRealsOfCtor(int32_t p_iType)
{
    // Indexed by distance from kiTypeVec2, so the order must follow the type ids: mat3 is at
    // offset 4 and takes 9 reals.
    static const int32_t kaiReals[] = {2, 3, 4, 4, 9, 16};
    return p_iType >= kiTypeVec2 && p_iType <= kiTypeMat4 ? kaiReals[p_iType - kiTypeVec2] : 0;
}

bool FindCtor(int32_t p_iType, const YStr& p_krSignature, CObjMethod& po_rxMethod)
{
    po_rxMethod.m_bStatic = true;
    if (FindRow(kaxCtorRows, sizeof(kaxCtorRows) / sizeof(kaxCtorRows[0]), p_iType, p_krSignature, po_rxMethod)) {
        // Must follow FindRow, whose SetResult clears the qualifier. CreateFromString is the row
        // that yields a temporary, and it keeps qualifier 0.
        if (!po_rxMethod.m_bTemp) {
            po_rxMethod.m_iResultQualifier = 1;
        }
        return true;
    }
    int32_t iReals = NumRealsOfCtor(p_iType);
    // For vec3 this grows to "op_New@real@real@real". The match is exact, so a vec3 built from two
    // reals is not found.
    YStr sReals("op_New");
    for (int32_t i = 0; i < iReals; ++i) {
        sReals += "@real";
    }
    // The zero test is needed because the built text is then just "op_New", which would let a type
    // without rows match a bare constructor.
    if (iReals == 0 || p_krSignature != sReals) {
        return false;
    }
    po_rxMethod.m_iNumber = 1;
    SetResult(p_iType, kSelf, po_rxMethod);
    po_rxMethod.m_iResultQualifier = 1;
    return true;
}

// The string numbers come from the runtime's method table; only whether a
// result is a new instance is the compiler's knowledge.
bool FindStringMethodOf(const YStr& p_krSignature, CObjMethod& po_rxMethod)
{
    // Answered before the runtime table is asked. The look-up succeeds although the number is -1,
    // so callers must go by the return value and not by the number.
    if (p_krSignature == "ToString") {
        po_rxMethod.m_iNumber = -1;
        SetResult(kiTypeString, kSelf, po_rxMethod);
        return true;
    }
    int32_t iNumber = FindStringMethod(p_krSignature.c_str());
    const CBuiltinMethodInfo* pkInfo = GetStringMethodInfo(iNumber);
    if (pkInfo == nullptr) {
        return false;
    }
    po_rxMethod.m_iNumber = iNumber;
    po_rxMethod.m_iResultType = pkInfo->m_iResultType;
    po_rxMethod.m_iResultQualifier = 0;
    // Both ranges include their ends: 9 gives a temporary, 10 does not. They are tied to the
    // numbering of the runtime's string table and must change with it.
    po_rxMethod.m_bTemp = (iNumber >= 6 && iNumber <= 9) || (iNumber >= 29 && iNumber <= 34);
    return true;
}

// The vector, matrix, rect, point and colour numbers and results come from
// the runtime's method tables.
bool FindTableMethod(int32_t p_iType, const YStr& p_krSignature, CObjMethod& po_rxMethod)
{
    const CBuiltinMethodSig* pkSig = FindBuiltinMethod(p_iType, p_krSignature.c_str());
    if (pkSig == nullptr) {
        return false;
    }
    po_rxMethod.m_iNumber = pkSig->m_iIndex;
    po_rxMethod.m_iResultType = pkSig->m_iResultType;
    po_rxMethod.m_iResultQualifier = 0;
    // Here the table itself says whether the result is new, so no number ranges are needed as for
    // strings.
    po_rxMethod.m_bTemp = pkSig->m_eResult == EBuiltinResult::kNew;
    return true;
}

}  // namespace

const char* ObjectTypeName(int32_t p_iType)
{
    // Gives an empty text, not null, outside the range. The names must stay in type id order:
    // string is at offset 6 from vec2.
    return p_iType >= kiTypeVec2 && p_iType <= kiTypeColor ? kapkTypeNames[p_iType - kiTypeVec2] : "";
}

bool FindObjectMethod(int32_t p_iType, bool p_bStatic, const YStr& p_krSignature, CObjMethod& po_rxMethod)
{
    // Clears what the caller's record held, so fields that a branch leaves alone have their
    // defaults.
    po_rxMethod = CObjMethod();
    if (p_bStatic) {
        return FindCtor(p_iType, p_krSignature, po_rxMethod);
    }
    if (p_iType == kiTypeString) {
        return FindStringMethodOf(p_krSignature, po_rxMethod);
    }
    return FindTableMethod(p_iType, p_krSignature, po_rxMethod);
}
