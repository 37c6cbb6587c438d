/*
 * Turns type ids and argument lists into the texts used in signatures and messages, naming types
 * outside the built-in table through the class information when it is given.
 */
#include "zslcGenScalarCall.h"

#include "zsl/zslType.h"

#include <string>

const char* ZslcBuiltinTypeName(int32_t p_iType)
{
    // The position is the type id, so a new type must be added at the matching place.
    static const char* const s_apkNames[] = {"void",   "int",  "bool",  "real",  "char",  "bitset",
                                             "vec2",   "vec3", "vec4",  "mat2",  "mat3",  "mat4",
                                             "string", "rect", "point", "color", "array", "procref"};
    if (p_iType == kiTypeNull) {
        return "null";
    }
    if (p_iType < 0 || p_iType >= static_cast<int32_t>(sizeof(s_apkNames) / sizeof(s_apkNames[0]))) {
        return "";
    }
    return s_apkNames[p_iType];
}

YStr ZslcSignatureText(const YStr& p_krName, const std::vector<SGenArg>& p_krArgs, const IGenClassInfo* p_pkClasses)
{
    // Built in one buffer: every scalar operation of a script comes here.
    std::string sText(p_krName.c_str());
    // An int and a pointer to vec3 passed to "Foo" give "Foo@int@^vec3".
    for (const SGenArg& rkArg : p_krArgs) {
        sText += '@';
        if (rkArg.m_iQualifier == kiQualPointer) {
            sText += '^';
        }
        const char* pkBuiltin = ZslcBuiltinTypeName(rkArg.m_iType);
        if (*pkBuiltin != '\0' || p_pkClasses == nullptr) {
            sText += pkBuiltin;
        } else {
            sText += p_pkClasses->GetTypeName(rkArg.m_iType).c_str();
        }
    }
    return YStr(sText.c_str());
}
