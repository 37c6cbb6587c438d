#pragma once
// The adapters between the call compiler and the built-in generators: the
// calls on scalar, pointer, object, array and procref receivers, and the
// intrinsics. They turn the compiled operands into the generators' call
// records and the generators' results back into expression results.
#include "zslcCompiler.h"
#include "zslcGenScalarCall.h"
#include "zslcIntrinsics.h"

#include <vector>

// How the call compiler surrounds a call's own instructions.
struct SCallShape
{
    // PUSH 0 before the operands: the cell the call writes its result into.
    bool m_bResultSlot = false;
    // After the call: flush the variable table's temporaries and remove the
    // arguments (POP, DESTRUCTV for temporaries).
    bool m_bCleanup = false;
    // Per argument: the parameter takes a reference, so a reference to a
    // plain value is passed as it is (no P2VAL).
    std::vector<bool> m_vbKeepReference;
};

// The class questions of the pointer generator, answered by the type
// manager of the compiler's process.
class CGenClassInfo : public IGenClassInfo
{
public:
    explicit CGenClassInfo(const CCompiler& p_krCompiler) : m_krCompiler(p_krCompiler) {}
    YStr GetTypeName(int32_t p_iType) const override;
    bool IsPlainType(int32_t p_iType) const override;
    bool IsBaseOf(int32_t p_iBase, int32_t p_iDerived) const override;
    bool ExportsDestructor(int32_t p_iType) const override;
    bool IsCompiledClass(int32_t p_iType) const override;

private:
    const CCompiler& m_krCompiler;
};

// Whether a receiver goes to the built-in generators rather than to a
// class's methods: plain and built-in types, null, and the pointer
// operators on any pointer.
bool IsBuiltinReceiver(const YStr& p_krName, const SExprResult& p_krReceiver);

// The call on a built-in receiver: fills the result and the shape and,
// unless p_bTypeOnly, emits the call's own instructions. False after a
// message in the compiler's error record.
bool CompileBuiltinCall(CCompiler& p_rxCompiler, const YStr& p_krName, int32_t p_iLine, const SExprResult& p_krReceiver,
                        const std::vector<SExprResult>& p_krArgs, bool p_bTypeOnly, SExprResult& po_rxResult,
                        SCallShape& po_rxShape);

// An upper-case intrinsic of that name ("IPRINT"); kNone when there is
// none. The intrinsic's instruction consumes the arguments itself.
EIntrinsicResult CompileIntrinsicCall(CCompiler& p_rxCompiler, const YStr& p_krName, int32_t p_iLine,
                                      const std::vector<SExprResult>& p_krArgs, bool p_bTypeOnly,
                                      SExprResult& po_rxResult);

// The argument types as the built-in generators see them.
std::vector<SGenArg> MakeGenArgs(const std::vector<SExprResult>& p_krArgs);
// The bare type name used in built-in signature texts ("int", "vec3",
// "array", "null", "CUnit").
YStr BareTypeName(const CCompiler& p_krCompiler, int32_t p_iType);
