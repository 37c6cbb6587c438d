/*
 * Turns method signatures into parameter types, checks a call's arguments against them and finds
 * method rows by type. BuiltinParamsOf parses the text, and ReadValues then uses the parsed types
 * to fetch each argument through CBuiltinCall before a row's function may run. Looking up a method
 * goes through GetBuiltinMethod, which picks the table that serves the type.
 */
#include "zslBuiltinRows.h"

#include "zsl/zslInstProcRef.h"
#include "zsl/zslInstValue.h"

#include <cstring>
#include <string_view>

namespace {

struct CBuiltinArgType
{
    std::string_view m_sName;
    int32_t m_iType;
};

// The parameter types the tables use; plain ones need no check.
constexpr CBuiltinArgType kaxBuiltinArgTypes[] = {
    {"vec2", kiTypeVec2},   {"vec3", kiTypeVec3},   {"vec4", kiTypeVec4},       {"mat2", kiTypeMat2},
    {"mat3", kiTypeMat3},   {"mat4", kiTypeMat4},   {"string", kiTypeString},   {"rect", kiTypeRect},
    {"point", kiTypePoint}, {"color", kiTypeColor}, {"procref", kiTypeProcRef},
};

// The type id of the parameter name from p_pkName up to the next '@'; the
// plain types give kiTypeInt.
int32_t BuiltinArgTypeOf(const char* p_pkName)
{
    const char* pkEnd = std::strchr(p_pkName, '@');
    const std::string_view sName(p_pkName,
                                 pkEnd != nullptr ? static_cast<size_t>(pkEnd - p_pkName) : std::strlen(p_pkName));
    for (const CBuiltinArgType& rkType : kaxBuiltinArgTypes) {
        if (rkType.m_sName == sName) {
            return rkType.m_iType;
        }
    }
    // Any name missing from the table ends up here and its argument goes unchecked. A new instance
    // type therefore needs both a table entry and a case in BuiltinValueOf; with the entry alone,
    // ReadValues would refuse every argument of that type.
    return kiTypeInt;
}

// The live value behind an instance of type p_iType; null for a null
// instance, another class or a dead reference.
void* BuiltinValueOf(CClassInstance* p_pxInstance, int32_t p_iType)
{
    switch (p_iType) {
    case kiTypeVec2:
        return ZslLiveValue<CInstVec2>(p_pxInstance);
    case kiTypeVec3:
        return ZslLiveValue<CInstVec3>(p_pxInstance);
    case kiTypeVec4:
        return ZslLiveValue<CInstVec4>(p_pxInstance);
    case kiTypeMat2:
        return ZslLiveValue<CInstMat2>(p_pxInstance);
    case kiTypeMat3:
        return ZslLiveValue<CInstMat3>(p_pxInstance);
    case kiTypeMat4:
        return ZslLiveValue<CInstMat4>(p_pxInstance);
    case kiTypeRect:
        return ZslLiveValue<CInstRect>(p_pxInstance);
    case kiTypePoint:
        return ZslLiveValue<CInstPoint>(p_pxInstance);
    case kiTypeColor:
        return ZslLiveValue<CInstColor>(p_pxInstance);
    case kiTypeProcRef:
        return ZslLiveValue<CInstProcRef>(p_pxInstance);
    default:
        return nullptr;
    }
}

}  // namespace

SBuiltinParams BuiltinParamsOf(const char* p_pkSignature)
{
    SBuiltinParams xParams;
    const char* pkAt = p_pkSignature != nullptr ? std::strchr(p_pkSignature, '@') : nullptr;
    // Text before the first '@' is no parameter: "Foo@vec3@string" gives count 2 with kiTypeVec3
    // and kiTypeString. Counting goes on past kiBuiltinMaxArgs, since the full number is needed to
    // locate the result cell.
    for (; pkAt != nullptr; pkAt = std::strchr(pkAt + 1, '@'), ++xParams.m_iCount) {
        if (xParams.m_iCount < kiBuiltinMaxArgs) {
            xParams.m_aiTypes[xParams.m_iCount] = BuiltinArgTypeOf(pkAt + 1);
        }
    }
    return xParams;
}

bool CBuiltinArgs::ReadValues(const SBuiltinParams& p_krParams, const CBuiltinCall& p_krCall)
{
    const int32_t iCount = p_krParams.m_iCount < kiBuiltinMaxArgs ? p_krParams.m_iCount : kiBuiltinMaxArgs;
    for (int32_t iArg = 0; iArg < iCount; ++iArg) {
        const int32_t iType = p_krParams.m_aiTypes[iArg];
        bool bGood = true;
        if (iType == kiTypeString) {
            // One m_sText serves the whole call, so a row can use one string argument at most; a
            // later one overwrites it.
            bGood = p_krCall.Text(iArg, m_sText);
        } else if (iType != kiTypeInt) {
            // This is the address of the instance's own value, not a copy, so a row writing
            // through Arg changes the argument itself.
            m_apValue[iArg] = BuiltinValueOf(p_krCall.Instance(iArg), iType);
            bGood = m_apValue[iArg] != nullptr;
        }
        if (!bGood) {
            p_krCall.Raise(kiVMErrInvalidPointer);
            return false;
        }
    }
    return true;
}

const CBuiltinMethodSig* GetBuiltinMethod(int32_t p_iType, int32_t p_iRow)
{
    // The range tests rely on the ids of each family lying side by side.
    if (p_iType >= kiTypeVec2 && p_iType <= kiTypeVec4) {
        return VecMethodRow(p_iType, p_iRow);
    }
    if (p_iType >= kiTypeMat2 && p_iType <= kiTypeMat4) {
        return MatMethodRow(p_iType, p_iRow);
    }
    if (p_iType >= kiTypeRect && p_iType <= kiTypeColor) {
        return RectMethodRow(p_iType, p_iRow);
    }
    return p_iType == kiTypeProcRef ? ProcRefMethodRow(p_iRow) : nullptr;
}

const CBuiltinMethodSig* FindBuiltinMethod(int32_t p_iType, const char* p_pkSignature)
{
    if (p_pkSignature == nullptr) {
        return nullptr;
    }
    // The loop has no bound of its own: it ends because the row functions give null past their
    // table, and that null is also the answer for an unknown signature. The whole text is
    // compared, so overloads differ by their parameters.
    for (int32_t iRow = 0;; ++iRow) {
        const CBuiltinMethodSig* pkSig = GetBuiltinMethod(p_iType, iRow);
        if (pkSig == nullptr || std::strcmp(pkSig->m_pkSignature, p_pkSignature) == 0) {
            return pkSig;
        }
    }
}
