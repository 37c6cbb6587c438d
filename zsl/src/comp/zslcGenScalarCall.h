#pragma once
// The call and result records shared by the built-in code generators and
// the intrinsics: a call on a receiver that is no class (a scalar, a
// pointer) or an upper-case intrinsic name.
#include "yem/yStr.h"

#include <cstdint>
#include <functional>
#include <vector>

class CCompileError;
class CProcCodeEmitter;

// One argument or parameter: type id, qualifier (0 value, 1 pointer,
// 2 reference) and whether the pushed value is a temporary instance.
struct SGenArg
{
    int32_t m_iType = 0;
    int32_t m_iQualifier = 0;
    bool m_bTemporary = false;
};

struct SGenCall
{
    YStr m_sName;
    std::vector<SGenArg> m_vxArgs;
    int32_t m_iRecvType = 0;
    int32_t m_iRecvQualifier = 0;
    int32_t m_iRecvVar = -1;      // variable table entry, -1: no variable
    bool m_bRecvMutable = false;  // a non-const reference or pointer target
    bool m_bStatic = false;       // made through the type name ("op_New")
    bool m_bRecvTemporary = false;
    int32_t m_iLine = 0;
};

struct SGenResult
{
    int32_t m_iType = 0;
    int32_t m_iQualifier = 0;
    bool m_bTemporary = false;
    // The signature recorded for the call.
    YStr m_sSigName;
    std::vector<SGenArg> m_vxSigArgs;
    bool m_bObjectCall = false;
    bool m_bNoCleanup = false;
};

// What a pointer receiver needs to know about classes.
class IGenClassInfo
{
public:
    virtual ~IGenClassInfo() = default;
    virtual YStr GetTypeName(int32_t p_iType) const = 0;
    // True for types without a class descriptor.
    virtual bool IsPlainType(int32_t p_iType) const = 0;
    // True when p_iBase is p_iDerived or one of its bases.
    virtual bool IsBaseOf(int32_t p_iBase, int32_t p_iDerived) const = 0;
    virtual bool ExportsDestructor(int32_t p_iType) const = 0;
    // The class whose procedures are being compiled.
    virtual bool IsCompiledClass(int32_t p_iType) const = 0;
};

// The generators' surroundings. In type-only mode nothing is emitted (the
// emitter may be null); the checks still report.
struct SGenContext
{
    CProcCodeEmitter* m_pxCode = nullptr;
    CCompileError* m_pxErrors = nullptr;
    const IGenClassInfo* m_pxClasses = nullptr;
    // Emits the store into a variable entry (the variable table's store).
    std::function<bool(int32_t p_iEntry, int32_t p_iLine)> m_fnStore;
    int32_t m_iFirstExtraSlot = 0;  // the first frame slot after the variables
    bool m_bTypeOnly = false;
    // Written by the generators: the procedure uses temporaries, and the
    // number of extra frame slots it needs at least.
    bool m_bUsesTemporaries = false;
    int32_t m_iExtraSlots = 0;
};

// The text of a built-in type for signatures ("int", "vec3"); empty for
// other ids.
const char* ZslcBuiltinTypeName(int32_t p_iType);
// The signature text of the call's arguments: the name, then "@" and the
// type text of each argument, "^" before a pointer. Class types are named
// through p_pkClasses (when given).
YStr ZslcSignatureText(const YStr& p_krName, const std::vector<SGenArg>& p_krArgs, const IGenClassInfo* p_pkClasses);
