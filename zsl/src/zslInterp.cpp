// The one dispatch over the opcode. The hot registers (code, IP, stack
// top, frame pointer, instruction budget) live in locals while plain
// instructions run; before an out-of-line instruction they are handed back
// to the context, and taken up again after it, since it may open or close
// frames or stop the run.
#include "zslInterp.h"

#include "zslClassDesc.h"
#include "zslInterpOps.h"
#include "zslOpcodes.h"
#include "zslProcess.h"
#include "zslProgramProcs.h"
#include "zslVMContext.h"
#include "zslVMError.h"

#include <climits>

using namespace zslinterp;

namespace {

int32_t Wrap(uint32_t p_iValue)
{
    return static_cast<int32_t>(p_iValue);
}

// Truncation toward zero; NaN and values outside int give INT_MIN, as the
// x86 conversion does, instead of undefined behaviour.
int32_t TruncateToInt(float p_fValue)
{
    const double fValue = p_fValue;
    if (!(fValue >= -2147483648.0 && fValue < 2147483648.0)) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(fValue);
}

int32_t CompareReal(float p_fX, float p_fY)
{
    if (p_fX > p_fY) {
        return 1;
    }
    return p_fX == p_fY ? 0 : -1;
}

inline bool HasHook(CVMContext& p_rxCtx)
{
    return p_rxCtx.GetProcess() != nullptr && p_rxCtx.GetProcess()->GetMonitor().GetDebugHook() != nullptr;
}

// Whether the loop must hand control back to Run after an out-of-line
// instruction.
inline bool LeavesLoop(CVMContext& p_rxCtx)
{
    if (p_rxCtx.m_xStack.TakeOverflow()) {
        p_rxCtx.RaiseStackOverflow(p_rxCtx.m_xStack.GetTop());
    }
    return p_rxCtx.m_bStop || p_rxCtx.IsUnwinding() || HasHook(p_rxCtx);
}

// The instructions the current call may still run (CVMContext::
// GetInstructionBudget, here where the loop can inline it).
inline uint32_t Budget(const CVMContext& p_krCtx)
{
    const int32_t iLimit = p_krCtx.GetProcess() != nullptr ? p_krCtx.GetProcess()->m_iInstructionLimit : -1;
    if (iLimit < 0) {
        return ~0u;
    }
    const uint32_t iCount = p_krCtx.m_iInstructionCount;
    return iCount < static_cast<uint32_t>(iLimit) ? static_cast<uint32_t>(iLimit) - iCount : 0u;
}

// clang-format off
#define ZSL_LOAD()                                                                          \
    do {                                                                                    \
        const CProcCode* pkProc_ = rxCtx.m_pxCS;                                            \
        pkCode = pkProc_ != nullptr ? pkProc_->m_viCode.GetData() : nullptr;                \
        iSize = pkProc_ != nullptr ? static_cast<uint32_t>(pkProc_->m_viCode.NumEntries()) : 0u; \
        pcEnd = pkCode + iSize;                                                             \
        ZSL_JUMP(static_cast<uint32_t>(rxCtx.m_iIP));                                       \
        pBase = rxStack.GetCells();                                                         \
        pEnd = pBase + rxStack.GetCapacity();                                               \
        sp = pBase + rxStack.GetTop();                                                      \
        iFP = static_cast<uint32_t>(rxCtx.m_iFP);                                           \
        iLeft = iGranted = Budget(rxCtx);                                                   \
    } while (0)

#define ZSL_SYNC()                                                                          \
    do {                                                                                    \
        rxCtx.m_iIP = static_cast<int32_t>(pc - pkCode);                                    \
        rxStack.SetTop(static_cast<int32_t>(sp - pBase));                                   \
        rxCtx.m_iInstructionCount += iGranted - iLeft;                                      \
        iGranted = iLeft;                                                                   \
    } while (0)

// An out-of-line instruction.
#define ZSL_OUT(call)                                                                       \
    do {                                                                                    \
        ZSL_SYNC();                                                                         \
        call;                                                                               \
        if (kbSingle || LeavesLoop(rxCtx)) {                                                \
            return;                                                                         \
        }                                                                                   \
        ZSL_LOAD();                                                                         \
    } while (0)

#define ZSL_DEPTH() static_cast<uint32_t>(sp - pBase)
#define ZSL_PUSH(value)                                                                     \
    do {                                                                                    \
        const VMCell iPushed_ = (value);                                                    \
        if (sp == pEnd) {                                                                   \
            goto overflow;                                                                  \
        }                                                                                   \
        *sp++ = iPushed_;                                                                   \
    } while (0)
#define ZSL_POP() (sp > pBase ? *--sp : VMCell(0))
#define ZSL_EXTRA(count)                                                                    \
    if (pcEnd - pc < (count)) {                                                             \
        goto bad_extra;                                                                     \
    }
#define ZSL_XWORD(index) pc[index]
// A target outside the code lands on its end, where the next step refuses
// it; no word outside the code is ever read.
#define ZSL_JUMP(target)                                                                    \
    do {                                                                                    \
        const uint32_t iTarget_ = (target);                                                 \
        pc = iTarget_ < iSize ? pkCode + iTarget_ : pcEnd;                                  \
    } while (0)
// Operators find the left operand x on top and the right operand y below;
// the result replaces y. A stack too short for them ends up empty.
#define ZSL_INT2(expr)                                                                      \
    {                                                                                       \
        if (ZSL_DEPTH() < 2) {                                                              \
            sp = pBase;                                                                     \
            break;                                                                          \
        }                                                                                   \
        const int32_t x = IntFromCell(sp[-1]);                                              \
        const int32_t y = IntFromCell(sp[-2]);                                              \
        --sp;                                                                               \
        sp[-1] = CellFromInt(expr);                                                         \
        break;                                                                              \
    }
#define ZSL_REAL2(expr)                                                                     \
    {                                                                                       \
        if (ZSL_DEPTH() < 2) {                                                              \
            sp = pBase;                                                                     \
            break;                                                                          \
        }                                                                                   \
        const float x = FloatFromCell(sp[-1]);                                              \
        const float y = FloatFromCell(sp[-2]);                                              \
        --sp;                                                                               \
        sp[-1] = (expr);                                                                    \
        break;                                                                              \
    }
#define ZSL_INT1(expr)                                                                      \
    {                                                                                       \
        if (sp == pBase) {                                                                  \
            break;                                                                          \
        }                                                                                   \
        const int32_t x = IntFromCell(sp[-1]);                                              \
        sp[-1] = CellFromInt(expr);                                                         \
        break;                                                                              \
    }
#define ZSL_JUMP_IF(cond)                                                                   \
    {                                                                                       \
        ZSL_EXTRA(1);                                                                       \
        const int32_t v = IntFromCell(ZSL_POP());                                           \
        if (cond) {                                                                         \
            ZSL_JUMP(ZSL_XWORD(0));                                                         \
        } else {                                                                            \
            ++pc;                                                                           \
        }                                                                                   \
        break;                                                                              \
    }
// clang-format on

template <bool kbSingle>
void Interpret(CVMContext& rxCtx)
{
    CVMStack& rxStack = rxCtx.m_xStack;
    const uint32_t* pkCode = nullptr;
    uint32_t iSize = 0;
    const uint32_t* pc = nullptr;
    const uint32_t* pcEnd = nullptr;
    VMCell* pBase = nullptr;
    VMCell* pEnd = nullptr;
    VMCell* sp = nullptr;
    uint32_t iFP = 0;
    uint32_t iLeft = 0;
    uint32_t iGranted = 0;
    ZSL_LOAD();
    for (;;) {
        if (pc >= pcEnd) {
            ZSL_SYNC();
            RaiseAndUnwind(rxCtx, kiVMErrIllegalOpcode);
            return;
        }
        if (iLeft == 0) {
            ZSL_SYNC();
            if (rxCtx.GetInstructionBudget() == 0) {
                rxCtx.CountInstruction();
                return;
            }
            iLeft = iGranted = rxCtx.GetInstructionBudget();
        }
        --iLeft;
        const uint32_t iWord = *pc++;
        const uint32_t iOperand = GetOperand(iWord);
        const int32_t iN = static_cast<int32_t>(iOperand);
        switch (GetOpcode(iWord)) {
        // Loads and stores.
        case OP_LDCONST:
            ZSL_OUT(LoadConst(rxCtx, rxCtx.m_pxCC, iN));
            break;
        case OP_LDRCONST: {
            ZSL_EXTRA(1);
            const int32_t iType = static_cast<int32_t>(ZSL_XWORD(0));
            ++pc;
            ZSL_OUT(LoadConst(rxCtx, ClassOf(rxCtx, iType), iN));
            break;
        }
        case OP_LDVAR: {
            const uint32_t i = iFP + iOperand;
            ZSL_PUSH(i < ZSL_DEPTH() ? pBase[i] : 0);
            break;
        }
        case OP_STVAR: {
            // Pop first: the slot is addressed on the stack as it is after it.
            const VMCell iValue = ZSL_POP();
            const uint32_t i = iFP + iOperand;
            if (i < ZSL_DEPTH()) {
                pBase[i] = iValue;
            }
            break;
        }
        case OP_LDPARAM:
        case OP_DUPI: {
            const uint32_t i = iFP - iOperand - 1;
            ZSL_PUSH(i < ZSL_DEPTH() ? pBase[i] : 0);
            break;
        }
        case OP_STPARAM: {
            const VMCell iValue = ZSL_POP();
            const uint32_t i = iFP - iOperand - 1;
            if (i < ZSL_DEPTH()) {
                pBase[i] = iValue;
            }
            break;
        }
        case OP_STPARAMP:
            ZSL_OUT(StoreThroughParam(rxCtx, iN));
            break;
        case OP_LDMEMBER:
            ZSL_OUT(LoadMember(rxCtx, iN));
            break;
        case OP_LDSTCMEMBER:
            ZSL_OUT(LoadStaticMember(rxCtx, iN));
            break;
        case OP_LDRMEMBER:
        case OP_LDRMEMBERV:
            ZSL_OUT(LoadMemberOfTop(rxCtx, iN, GetOpcode(iWord) == OP_LDRMEMBERV));
            break;
        case OP_LDRSMEMBER: {
            ZSL_EXTRA(1);
            const int32_t iType = static_cast<int32_t>(ZSL_XWORD(0));
            ++pc;
            ZSL_OUT(PushStaticMember(rxCtx, ClassOf(rxCtx, iType), iN));
            break;
        }
        case OP_LDRSMEMBERPTRB: {
            ZSL_EXTRA(1);
            const int32_t iSteps = static_cast<int32_t>(ZSL_XWORD(0));
            ++pc;
            CClassDesc* pxBase = rxCtx.m_pxCC != nullptr ? rxCtx.m_pxCC->GetBaseClass(iSteps) : nullptr;
            ZSL_OUT(PushStaticMember(rxCtx, pxBase, iN));
            break;
        }
        // Stack.
        case OP_POP:
        case OP_INVALREFS:
            if (sp > pBase) {
                --sp;
            }
            break;
        case OP_POPV:
            ZSL_OUT(DropToTemps(rxCtx, 1));
            break;
        case OP_PUSH:
            ZSL_EXTRA(1);
            ZSL_PUSH(ZSL_XWORD(0));
            ++pc;
            break;
        case OP_PUSHN:
            if (static_cast<uint32_t>(pEnd - sp) < iOperand) {
                goto overflow;
            }
            for (uint32_t i = 0; i < iOperand; ++i) {
                *sp++ = 0;
            }
            break;
        case OP_POPN:
            sp = iOperand >= ZSL_DEPTH() ? pBase : sp - iOperand;
            break;
        case OP_POPVN:
            ZSL_OUT(DropToTemps(rxCtx, iN));
            break;
        case OP_DUP:
            ZSL_PUSH(sp > pBase ? sp[-1] : 0);
            break;
        case OP_DUPN: {
            if (static_cast<uint32_t>(pEnd - sp) < iOperand) {
                goto overflow;
            }
            const VMCell iTop = sp > pBase ? sp[-1] : 0;
            for (uint32_t i = 0; i < iOperand; ++i) {
                *sp++ = iTop;
            }
            break;
        }
        case OP_SWAP:
            if (ZSL_DEPTH() >= 2) {
                const VMCell iTop = sp[-1];
                sp[-1] = sp[-2];
                sp[-2] = iTop;
            }
            break;
        case OP_STKSIZE:
            ZSL_PUSH(CellFromInt(static_cast<int32_t>(ZSL_DEPTH())));
            break;
        case OP_FRMSIZE:
            ZSL_PUSH(CellFromInt(static_cast<int32_t>(ZSL_DEPTH() - iFP)));
            break;
        // Integer arithmetic and logic.
        case OP_IADD:
            ZSL_INT2(Wrap(uint32_t(x) + uint32_t(y)))
        case OP_ISUB:
        case OP_ICMP:
        case OP_BCMP:
            ZSL_INT2(Wrap(uint32_t(x) - uint32_t(y)))
        case OP_IMUL:
            ZSL_INT2(Wrap(uint32_t(x) * uint32_t(y)))
        case OP_IDIV:
        case OP_IREM: {
            if (ZSL_DEPTH() < 2) {
                sp = pBase;
                break;
            }
            const int32_t x = IntFromCell(sp[-1]);
            const int32_t y = IntFromCell(sp[-2]);
            const bool bRemainder = GetOpcode(iWord) == OP_IREM;
            int32_t iResult = 0;
            if (y == 0) {
                ZSL_SYNC();
                Raise(rxCtx, kiVMErrDivByZero);
            } else if (y == -1) {
                // INT_MIN / -1 wraps instead of trapping.
                iResult = bRemainder ? 0 : Wrap(0u - uint32_t(x));
            } else {
                iResult = bRemainder ? x % y : x / y;
            }
            --sp;
            sp[-1] = CellFromInt(iResult);
            break;
        }
        case OP_INEG:
            ZSL_INT1(Wrap(0u - uint32_t(x)))
        case OP_INC:
            ZSL_INT1(Wrap(uint32_t(x) + 1u))
        case OP_DEC:
            ZSL_INT1(Wrap(uint32_t(x) - 1u))
        case OP_SHL:
            ZSL_INT2(Wrap(uint32_t(x) << (uint32_t(y) & 31)))
        case OP_SHR:
            ZSL_INT2(Wrap(uint32_t(x) >> (uint32_t(y) & 31)))
        case OP_AND:
            ZSL_INT2(x & y)
        case OP_OR:
            ZSL_INT2(x | y)
        case OP_XOR:
            ZSL_INT2(x ^ y)
        case OP_NOT:
            ZSL_INT1(~x)
        case OP_LAND:
            ZSL_INT2(int32_t(x != 0 && y != 0))
        case OP_LOR:
            ZSL_INT2(int32_t(x != 0 || y != 0))
        case OP_LNOT:
            ZSL_INT1(int32_t(x == 0))
        case OP_TOBOOL:
            ZSL_INT1(int32_t(x != 0))
        case OP_SETBIT: {
            // x = the bitset, then the bit number, then the new bit value.
            if (ZSL_DEPTH() < 3) {
                sp = pBase;
                break;
            }
            const uint32_t iBits = static_cast<uint32_t>(sp[-1]);
            const uint32_t iMask = 1u << (static_cast<uint32_t>(sp[-2]) & 31);
            sp -= 2;
            sp[-1] = CellFromInt(Wrap(IntFromCell(sp[-1]) != 0 ? iBits | iMask : iBits & ~iMask));
            break;
        }
        case OP_GETBIT:
            ZSL_INT2(int32_t((uint32_t(x) >> (uint32_t(y) & 31)) & 1))
        // Reals.
        case OP_RADD:
            ZSL_REAL2(CellFromFloat(x + y))
        case OP_RSUB:
            ZSL_REAL2(CellFromFloat(x - y))
        case OP_RMUL:
            ZSL_REAL2(CellFromFloat(x * y))
        case OP_RDIV: {
            if (ZSL_DEPTH() < 2) {
                sp = pBase;
                break;
            }
            const float x = FloatFromCell(sp[-1]);
            const float y = FloatFromCell(sp[-2]);
            VMCell iResult = 0;
            if (y == 0.0f) {
                ZSL_SYNC();
                Raise(rxCtx, kiVMErrDivByZero);
            } else {
                iResult = CellFromFloat(x / y);
            }
            --sp;
            sp[-1] = iResult;
            break;
        }
        case OP_RNEG:
            if (sp > pBase) {
                sp[-1] = CellFromFloat(-FloatFromCell(sp[-1]));
            }
            break;
        case OP_I2R:
            if (sp > pBase) {
                sp[-1] = CellFromFloat(static_cast<float>(IntFromCell(sp[-1])));
            }
            break;
        case OP_R2I:
            if (sp > pBase) {
                sp[-1] = CellFromInt(TruncateToInt(FloatFromCell(sp[-1])));
            }
            break;
        // Comparisons and jumps.
        case OP_RCMP:
            ZSL_REAL2(CellFromInt(CompareReal(x, y)))
        case OP_PCMP:
            ZSL_OUT(ComparePointers(rxCtx, iOperand));
            break;
        case OP_ISZERO:
            ZSL_INT1(int32_t(x == 0))
        case OP_ISGZ:
            ZSL_INT1(int32_t(x > 0))
        case OP_ISLZ:
            ZSL_INT1(int32_t(x < 0))
        case OP_ISGEZ:
            ZSL_INT1(int32_t(x >= 0))
        case OP_ISLEZ:
            ZSL_INT1(int32_t(x <= 0))
        case OP_JMP:
            ZSL_EXTRA(1);
            ZSL_JUMP(ZSL_XWORD(0));
            break;
        case OP_JE:
        case OP_JZ:
            ZSL_JUMP_IF(v == 0)
        case OP_JNE:
        case OP_JNZ:
            ZSL_JUMP_IF(v != 0)
        case OP_JG:
            ZSL_JUMP_IF(v > 0)
        case OP_JL:
            ZSL_JUMP_IF(v < 0)
        case OP_JGE:
            ZSL_JUMP_IF(v >= 0)
        case OP_JLE:
            ZSL_JUMP_IF(v <= 0)
        case OP_LCALL: {
            ZSL_EXTRA(2);
            const uint32_t iTarget = ZSL_XWORD(0);
            const int32_t iReturn = static_cast<int32_t>(ZSL_XWORD(1));
            ZSL_PUSH(CellFromInt(iReturn == -1 ? static_cast<int32_t>(pc + 2 - pkCode) : iReturn));
            ZSL_JUMP(iTarget);
            break;
        }
        case OP_LRET:
            ZSL_JUMP(static_cast<uint32_t>(IntFromCell(ZSL_POP())));
            break;
        // Calls.
        case OP_CALL:
            ZSL_OUT(CallPopped(rxCtx, iN));
            break;
        case OP_CALLV:
            ZSL_OUT(CallPoppedAndRun(rxCtx, iN));
            break;
        case OP_CALLTHIS:
            ZSL_OUT(CallThis(rxCtx, iN));
            break;
        case OP_CALLBASE:
            ZSL_OUT(CallBase(rxCtx, iN));
            break;
        case OP_CALLSTATIC: {
            ZSL_EXTRA(1);
            const int32_t iIndex = static_cast<int32_t>(ZSL_XWORD(0));
            ++pc;
            ZSL_OUT(CallStatic(rxCtx, iN, iIndex));
            break;
        }
        case OP_RET:
            ZSL_OUT(Return(rxCtx));
            break;
        case OP_HLT:
            rxCtx.m_bStop = true;
            ZSL_SYNC();
            return;
        case OP_NOP:
        case OP_PVALIDATE:
            break;
        case OP_PUSHTHIS:
            ZSL_PUSH(CellFromPointer(ThisInstance(rxCtx)));
            break;
        case OP_CLTMPRES:
            ZSL_OUT(ReleaseTemporaries(rxCtx));
            break;
        // Objects and references.
        case OP_LDVARCOMPLEX: {
            ZSL_EXTRA(1);
            const int32_t iType = static_cast<int32_t>(ZSL_XWORD(0));
            ++pc;
            ZSL_OUT(LoadComplexLocal(rxCtx, iN, iType));
            break;
        }
        case OP_NEW: {
            ZSL_EXTRA(1);
            const uint32_t iSelector = ZSL_XWORD(0);
            ++pc;
            ZSL_OUT(NewIntoSlot(rxCtx, iN, iSelector));
            break;
        }
        case OP_NEWNAT:
            ZSL_EXTRA(1);
            ++pc;
            ZSL_OUT(NewNativePointer(rxCtx, iN));
            break;
        case OP_DEL:
            ZSL_OUT(Delete(rxCtx));
            break;
        case OP_DESTRUCT:
        case OP_DESTRUCTV:
            ZSL_OUT(Destruct(rxCtx));
            break;
        case OP_CONSTRUCT:
        case OP_CONSTRUCTPTR: {
            ZSL_EXTRA(1);
            const int32_t iLocal = static_cast<int32_t>(ZSL_XWORD(0));
            ++pc;
            if (GetOpcode(iWord) == OP_CONSTRUCT) {
                ZSL_OUT(Construct(rxCtx, iN, iLocal));
            } else {
                ZSL_OUT(ConstructPointer(rxCtx, iN, iLocal));
            }
            break;
        }
        case OP_CONSTRUCTARRAY: {
            ZSL_EXTRA(1);
            const uint32_t iSetup = ZSL_XWORD(0);
            ++pc;
            ZSL_OUT(ConstructArray(rxCtx, iN, iSetup));
            break;
        }
        case OP_CONSTRUCTPROCREF:
            ZSL_OUT(ConstructProcRef(rxCtx, iN));
            break;
        case OP_DESTROYVAR:
        case OP_DESTROYVARSIMPLE:
            ZSL_OUT(DestroyLocal(rxCtx, iN, GetOpcode(iWord) == OP_DESTROYVAR));
            break;
        case OP_CREATEREF:
            ZSL_OUT(CreateRef(rxCtx));
            break;
        case OP_CRESIMPLEORG:
            ZSL_OUT(PointerToLocal(rxCtx, iN));
            break;
        case OP_CRESIMPLEORGP:
            ZSL_OUT(PointerToParam(rxCtx, iN));
            break;
        case OP_INPCOPY: {
            ZSL_EXTRA(1);
            const uint32_t iTempSource = ZSL_XWORD(0);
            ++pc;
            ZSL_OUT(CopyArgument(rxCtx, iN, iTempSource));
            break;
        }
        case OP_PTRCOPY: {
            ZSL_EXTRA(1);
            const int32_t iType = static_cast<int32_t>(ZSL_XWORD(0));
            ++pc;
            ZSL_OUT(CopyPointerParam(rxCtx, iN, iType));
            break;
        }
        case OP_ASSIGNREF:
            ZSL_OUT(AssignReference(rxCtx, iOperand));
            break;
        case OP_CAST:
        case OP_CASTV:
            ZSL_OUT(Cast(rxCtx, iN, GetOpcode(iWord) == OP_CASTV));
            break;
        case OP_SETINVMSG:
            ZSL_OUT(SetInvalidationMessage(rxCtx));
            break;
        // Boxed plain values.
        case OP_P2VAL:
            ZSL_OUT(LoadBoxed(rxCtx, iOperand));
            break;
        case OP_PSTVAL:
            ZSL_OUT(StoreBoxed(rxCtx, iOperand));
            break;
        case OP_PINC:
        case OP_PDEC:
            ZSL_OUT(StepBoxed(rxCtx, GetOpcode(iWord) == OP_PINC ? 1u : ~0u));
            break;
        case OP_VAL2P: {
            ZSL_EXTRA(1);
            const int32_t iEntry = static_cast<int32_t>(ZSL_XWORD(0));
            ++pc;
            ZSL_OUT(ValueToPointer(rxCtx, iN, iEntry));
            break;
        }
        // Diagnostics, input and exceptions.
        case OP_IPRINT:
        case OP_PPRINT:
        case OP_CPRINT:
        case OP_BPRINT:
        case OP_RPRINT:
        case OP_SPRINT:
        case OP_V2PRINT:
        case OP_V3PRINT:
            ZSL_OUT(PrintValue(rxCtx, GetOpcode(iWord)));
            break;
        case OP_IINPUT:
            ZSL_OUT(ReadInput(rxCtx));
            break;
        case OP_EXCEPTDIS:
        case OP_EXCEPTEN:
            SetExceptions(rxCtx, GetOpcode(iWord) == OP_EXCEPTDIS);
            break;
        case OP_EXCEPTGET:
            ZSL_PUSH(CellFromInt(LastError(rxCtx)));
            break;
        case OP_EXCEPTCL:
            ClearLastError(rxCtx);
            break;
        case OP_PTRREFCHECKENABLED:
            ZSL_PUSH(0);
            break;
        default:
            // INVALIDOP, CTPARAM and words outside the table.
            ZSL_SYNC();
            Raise(rxCtx, kiVMErrIllegalOpcode);
            break;
        }
        if constexpr (kbSingle) {
            ZSL_SYNC();
            return;
        }
    }
overflow:
    ZSL_SYNC();
    rxCtx.RaiseStackOverflow(static_cast<int32_t>(sp - pBase));
    return;
bad_extra:
    // The instruction's extra words lie beyond the code.
    --pc;
    ZSL_SYNC();
    RaiseAndUnwind(rxCtx, kiVMErrIllegalOpcode);
}

}  // namespace

void CVMContext::Step()
{
    const int32_t iSize = m_pxCS != nullptr ? m_pxCS->m_viCode.NumEntries() : 0;
    CVMMonitor* pxMonitor = Monitor(*this);
    if (m_iIP >= 0 && m_iIP < iSize && pxMonitor != nullptr && pxMonitor->GetDebugHook() != nullptr &&
        !pxMonitor->GetDebugHook()->OnStep(*this)) {
        return;
    }
    ::Interpret<true>(*this);
}

void CVMContext::Interpret()
{
    ::Interpret<false>(*this);
}
