// Print and input instructions and the exception switches.
#include "zsl/zslInstValue.h"
#include "zsl/zslInstance.h"
#include "zsl/zslInterp.h"
#include "zsl/zslOpcodes.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "zslInterpOps.h"

#include <cstdarg>
#include <cstdio>

// The object is created on first use and shared by all callers. PrintText and ReadInput look at
// its members on each call, so a changed function pointer takes effect with the next print or
// read.
CInterpIO& InterpIO()
{
    static CInterpIO s_xIO;
    return s_xIO;
}

namespace zslinterp {

namespace {

void DefaultPrint(const char* p_pkText)
{
    // Flushed at once, so the text is out even if the process ends abruptly or standard output is
    // buffered.
    std::fputs(p_pkText, stdout);
    std::fflush(stdout);
}

bool DefaultReadInt(int32_t* po_piValue)
{
    int iValue = 0;
    // Anything but one converted number counts as a failure, end of input included, and the result
    // is then zero.
    const bool bRead = std::scanf("%d", &iValue) == 1;
    *po_piValue = bRead ? static_cast<int32_t>(iValue) : 0;
    return bRead;
}

void PrintText(const char* p_pkText)
{
    const CInterpIO& krIO = InterpIO();
    (krIO.m_pfnPrint != nullptr ? krIO.m_pfnPrint : DefaultPrint)(p_pkText);
}

// Only the short fixed formats of the print instructions come here.
void Print(const char* p_pkFormat, ...) YSTR_PRINTF_FORMAT(1, 2);

void Print(const char* p_pkFormat, ...)
{
    // Longer output is cut to 127 characters and the terminator. The largest float printed with %f
    // needs 39 digits, a point and six decimals, so the number formats fit.
    char acText[128];
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    std::vsnprintf(acText, sizeof acText, p_pkFormat, xArgs);
    va_end(xArgs);
    PrintText(acText);
}

template <class INST>
const typename INST::ValueType* ValueOf(CClassInstance* p_pxInstance)
{
    // The cast gives null both for a null instance and for one of another type, so the callers
    // need one test for both.
    const INST* pkValue = dynamic_cast<const INST*>(p_pxInstance);
    return pkValue != nullptr ? pkValue->GetValue() : nullptr;
}

}  // namespace

void PrintValue(CVMContext& p_rxCtx, uint32_t p_iOpcode)
{
    // The cell is popped once and read as a number or as an instance, depending on the opcode.
    // Only the cases whose opcode means an instance may follow pxValue.
    const VMCell iCell = p_rxCtx.m_xStack.PopDW();
    CClassInstance* pxValue = AsInstance(iCell);
    switch (p_iOpcode) {
    case OP_IPRINT:
        Print("%d \n", IntFromCell(iCell));
        break;
    case OP_PPRINT: {
        const void* pkData = pxValue != nullptr ? pxValue->GetData() : nullptr;
        // Only the low 32 bits are printed: on a 64-bit host 0x00007FF612345678 appears as
        // 0x12345678.
        Print("0x%.8X\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(pkData)));
        break;
    }
    case OP_CPRINT:
        Print("%c \n", static_cast<char>(IntFromCell(iCell)));
        break;
    case OP_BPRINT:
        Print("%s \n", IntFromCell(iCell) != 0 ? "true" : "false");
        break;
    case OP_RPRINT:
        Print("%f \n", static_cast<double>(FloatFromCell(iCell)));
        break;
    case OP_SPRINT: {
        const YStr* pkText = ValueOf<CInstString>(pxValue);
        // Script text bypasses Print, so it is neither cut to the buffer nor read as a format, and
        // no line end is added.
        PrintText(pkText != nullptr ? pkText->c_str() : "");
        break;
    }
    case OP_V2PRINT: {
        const Vec2* pkValue = ValueOf<CInstVec2>(pxValue);
        const Vec2 kxValue = pkValue != nullptr ? *pkValue : Vec2();
        Print("{%g, %g} \n", static_cast<double>(kxValue.x), static_cast<double>(kxValue.y));
        break;
    }
    // Every opcode not listed above prints as a three-part vector; a new print opcode needs its
    // own case.
    default: {
        const Vec3* pkValue = ValueOf<CInstVec3>(pxValue);
        const Vec3 kxValue = pkValue != nullptr ? *pkValue : Vec3();
        Print("{%g, %g, %g} \n", static_cast<double>(kxValue.x), static_cast<double>(kxValue.y),
              static_cast<double>(kxValue.z));
        break;
    }
    }
}

void ReadInput(CVMContext& p_rxCtx)
{
    const CInterpIO& krIO = InterpIO();
    int32_t iValue = 0;
    (krIO.m_pfnReadInt != nullptr ? krIO.m_pfnReadInt : DefaultReadInt)(&iValue);
    // One cell is pushed whether or not the read succeeded, which keeps the stack effect fixed.
    p_rxCtx.m_xStack.PushDW(CellFromInt(iValue));
}

void SetExceptions(CVMContext& p_rxCtx, bool p_bDisabled)
{
    if (CVMMonitor* pxMonitor = Monitor(p_rxCtx)) {
        pxMonitor->m_bExceptionsDisabled = p_bDisabled;
    }
}

int32_t LastError(CVMContext& p_rxCtx)
{
    const CVMMonitor* pkMonitor = Monitor(p_rxCtx);
    return pkMonitor != nullptr ? pkMonitor->m_iLastVMError : kiVMErrNone;
}

void ClearLastError(CVMContext& p_rxCtx)
{
    if (CVMMonitor* pxMonitor = Monitor(p_rxCtx)) {
        pxMonitor->m_iLastVMError = kiVMErrNone;
    }
}

}  // namespace zslinterp

// Gives code outside the namespace the same output path as the print instructions, including a
// printer set in InterpIO.
void InterpPrint(const char* p_pkText)
{
    zslinterp::PrintText(p_pkText);
}
