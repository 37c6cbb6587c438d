// The one dispatch over the opcode. The hot registers (code, IP, stack
// top, frame pointer, instruction budget) live in locals while plain
// instructions run; before an out-of-line instruction they are handed back
// to the context, and taken up again after it, since it may open or close
// frames or stop the run. Static calls of script procedures and returns to
// script callers stay in the loop: they open and close the same frames as
// the context's PushFrame and PopFrame, and leave every case that may fail
// or leave script code to the out-of-line instructions.
#include "zsl/zslInterp.h"

#include "zsl/zslArrayMethods.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslInstance.h"
#include "zsl/zslOpcodes.h"
#include "zsl/zslProcess.h"
#include "zsl/zslProgramChanges.h"
#include "zsl/zslProgramProcs.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "zslInstArray.h"
#include "zslInterpOps.h"
#include "zslScriptInst.h"
#include "zslStringBuild.h"
#include "zslVMContextFast.h"

#include <climits>

using namespace zslinterp;

namespace {

int32_t Wrap(uint32_t p_iValue)
{
    return static_cast<int32_t>(p_iValue);
}

// The comparison difference x - y, taken in 64 bits and saturated so that
// its sign stays right where the 32-bit difference would wrap.
int32_t CompareDifference(int32_t p_iX, int32_t p_iY)
{
    const int64_t iDiff = int64_t(p_iX) - int64_t(p_iY);
    if (iDiff > INT32_MAX) {
        return INT32_MAX;
    }
    return iDiff < INT32_MIN ? INT32_MIN : static_cast<int32_t>(iDiff);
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
[[gnu::always_inline]] inline bool LeavesLoop(CVMContext& p_rxCtx)
{
    if (p_rxCtx.m_xStack.TakeOverflow()) {
        p_rxCtx.RaiseStackOverflow(p_rxCtx.m_xStack.GetTop());
    }
    return p_rxCtx.m_bStop || p_rxCtx.IsUnwinding() || HasHook(p_rxCtx);
}

// The instructions a call that has run p_iCount may still run under the
// process's limit p_iLimit (CVMContext::GetInstructionBudget, here where
// the loop can inline it).
inline uint32_t Budget(int32_t p_iLimit, uint32_t p_iCount)
{
    if (p_iLimit < 0) {
        return ~0u;
    }
    return p_iCount < static_cast<uint32_t>(p_iLimit) ? static_cast<uint32_t>(p_iLimit) - p_iCount : 0u;
}

// A frame's budget, cut to what the host's bound on the entry call leaves.
inline uint32_t Grant(uint32_t p_iFrameBudget, const CVMContext& p_krCtx)
{
    const uint32_t iEntryLeft = p_krCtx.GetEntryBudget();
    return iEntryLeft < p_iFrameBudget ? iEntryLeft : p_iFrameBudget;
}

// Whether a method call on p_pkInstance may reuse the target its site found
// for an object of type p_iTypeId: a live object of that type, not a
// reference. Every other receiver takes the general path with its errors
// and skips.
inline bool IsPlainObjectOf(const CClassInstance* p_pkInstance, int32_t p_iTypeId, const CZSLProcess* p_pkProcess)
{
    return p_pkInstance != nullptr && p_pkInstance->m_iTypeId == p_iTypeId &&
           p_pkInstance->m_pxProcess == p_pkProcess &&
           (p_pkInstance->m_iFlags & (kiInstReference | kiInstInvalidated)) == 0 && p_pkInstance->GetData() != nullptr;
}

// op_Index, NumEntries and a plain value's AddEntry on a live array of
// this process, in the loop: the cell of the result, left for the general
// path (with its errors and skips) by returning false. The argument is the
// cell above the result's.
inline bool ArrayCallInLoop(CClassInstance* p_pxObject, int32_t p_iMethod, VMCell* p_pResult,
                            const CZSLProcess* p_pkProcess)
{
    if ((p_iMethod != kiArrIndex && p_iMethod != kiArrNumEntries && p_iMethod != kiArrAddEntry) ||
        p_pxObject->m_pxProcess != p_pkProcess || (p_pxObject->m_iFlags & kiInstInvalidated) != 0) {
        return false;
    }
    CInstArray* pxArray = p_pxObject->AsArray();
    const CInstArray::CElemList* pkList = pxArray != nullptr ? pxArray->GetList() : nullptr;
    if (pkList == nullptr) {
        return false;
    }
    if (p_iMethod == kiArrNumEntries) {
        *p_pResult = CellFromInt(pkList->NumEntries());
        return true;
    }
    if (p_iMethod == kiArrAddEntry) {
        const int32_t iAdded = pxArray->AppendPlain(static_cast<uint32_t>(p_pResult[1]));
        if (iAdded < 0) {
            return false;
        }
        *p_pResult = CellFromInt(iAdded);
        return true;
    }
    const int32_t iIndex = IntFromCell(p_pResult[1]);
    if (iIndex < 0 || iIndex >= pkList->NumEntries()) {
        return false;
    }
    *p_pResult = CellFromPointer(pxArray->GetElement(iIndex));
    return true;
}

// "op_Index; POP; P2VAL" on a live array of this process: the element's
// value in the result cell without a holder made for it. False leaves the
// three to their single steps.
[[gnu::always_inline]] inline bool ArrayValueInLoop(CClassInstance* p_pxObject, VMCell* p_pResult, bool p_bByte,
                                                    const CZSLProcess* p_pkProcess)
{
    if (p_pxObject->m_pxProcess != p_pkProcess || (p_pxObject->m_iFlags & kiInstInvalidated) != 0) {
        return false;
    }
    const CInstArray* pkArray = p_pxObject->AsArray();
    const void* pkData = pkArray != nullptr ? pkArray->ElementData(IntFromCell(p_pResult[1])) : nullptr;
    if (pkData == nullptr) {
        return false;
    }
    *p_pResult = ReadBoxedValue(pkData, p_bByte);
    return true;
}

// The data of the holder in p_iCell while it is live; null leaves the
// instruction to its general path, which reports the error.
inline void* InterpLiveBox(VMCell p_iCell)
{
    const CClassInstance* pkBox = AsInstance(p_iCell);
    return pkBox != nullptr ? pkBox->GetLiveData() : nullptr;
}

// The instruction words the loop fuses with the one before them.
constexpr uint32_t kiFuseInc = MakeInstruction(OP_INC, 0);
constexpr uint32_t kiFuseDec = MakeInstruction(OP_DEC, 0);
constexpr uint32_t kiFuseCompare = MakeInstruction(OP_ICMP, 0);
constexpr uint32_t kiFusePop = MakeInstruction(OP_POP, 0);
constexpr uint32_t kiFuseAdd = MakeInstruction(OP_IADD, 0);
constexpr uint32_t kiFuseSub = MakeInstruction(OP_ISUB, 0);
constexpr uint32_t kiFuseDup = MakeInstruction(OP_DUP, 0);
constexpr uint32_t kiFuseLoadBoxed = MakeInstruction(OP_P2VAL, 0);
constexpr uint32_t kiFuseSwap = MakeInstruction(OP_SWAP, 0);
constexpr uint32_t kiFusePinc = MakeInstruction(OP_PINC, 0);
constexpr uint32_t kiFusePush = MakeInstruction(OP_PUSH, 0);
constexpr uint32_t kiFuseRealCompare = MakeInstruction(OP_RCMP, 0);
constexpr uint32_t kiFusePdec = MakeInstruction(OP_PDEC, 0);
constexpr uint32_t kiFusePopTwo = MakeInstruction(OP_POPN, 2);
constexpr uint32_t kiFuseIndex = MakeInstruction(OP_CALL, kiArrIndex);
constexpr uint32_t kiFuseAddText = MakeInstruction(OP_CALL, kiStrAddAssignText);
constexpr uint32_t kiFuseDestructTemp = MakeInstruction(OP_DESTRUCTV, 0);
// A value type's "op_Assign".
constexpr int32_t kiValueAssign = 2;
constexpr uint32_t kiFuseRet = MakeInstruction(OP_RET, 0);

// Whether the conditional jump p_iOpcode jumps after "ICMP" of x (the top)
// and y: ICMP's difference has the sign of x - y, so the operands are
// compared directly. po_rbKnown false for any other opcode.
[[gnu::always_inline]] inline bool InterpJumpTaken(uint32_t p_iOpcode, int32_t p_iX, int32_t p_iY, bool& po_rbKnown)
{
    po_rbKnown = true;
    switch (p_iOpcode) {
    case OP_JL:
        return p_iX < p_iY;
    case OP_JLE:
        return p_iX <= p_iY;
    case OP_JG:
        return p_iX > p_iY;
    case OP_JGE:
        return p_iX >= p_iY;
    case OP_JE:
    case OP_JZ:
        return p_iX == p_iY;
    case OP_JNE:
    case OP_JNZ:
        return p_iX != p_iY;
    default:
        po_rbKnown = false;
        return false;
    }
}

// The stack slot "LDVAR" or "LDPARAM" in p_iWord loads with the frame at
// p_iFP (as their steps address it); ~0u for any other word.
inline uint32_t InterpLoadSlot(uint32_t p_iWord, uint32_t p_iFP)
{
    switch (GetOpcode(p_iWord)) {
    case OP_LDVAR:
        return p_iFP + GetOperand(p_iWord);
    case OP_LDPARAM:
        return p_iFP - GetOperand(p_iWord) - 1;
    default:
        return ~0u;
    }
}

// clang-format off
// The registers of the current frame: code, IP, FP and budget.
#define ZSL_ENTER()                                                                         \
    do {                                                                                    \
        const CProcCode* pkProc_ = rxCtx.m_pxCS;                                            \
        pkCode = pkProc_ != nullptr ? pkProc_->m_viCode.GetData() : nullptr;                \
        iSize = pkProc_ != nullptr ? static_cast<uint32_t>(pkProc_->m_viCode.NumEntries()) : 0u; \
        pcEnd = pkCode + iSize;                                                             \
        ZSL_JUMP(static_cast<uint32_t>(rxCtx.m_iIP));                                       \
        iFP = static_cast<uint32_t>(rxCtx.m_iFP);                                           \
        iLeft = iGranted = Grant(Budget(iLimit, rxCtx.m_iInstructionCount), rxCtx);         \
    } while (0)

// Everything: out-of-line code may have moved the stack or the frame, or
// changed the instruction limit.
#define ZSL_LOAD()                                                                          \
    do {                                                                                    \
        iLimit = rxCtx.GetProcess() != nullptr ? rxCtx.GetProcess()->m_iInstructionLimit : -1; \
        iFresh = Budget(iLimit, 0);                                                         \
        ZSL_ENTER();                                                                        \
        pBase = rxStack.GetCells();                                                         \
        pEnd = pBase + rxStack.GetCapacity();                                               \
        sp = pBase + rxStack.GetTop();                                                      \
    } while (0)

#define ZSL_SYNC()                                                                          \
    do {                                                                                    \
        rxCtx.m_iIP = static_cast<int32_t>(pc - pkCode);                                    \
        rxStack.SetTop(static_cast<int32_t>(sp - pBase));                                   \
        rxCtx.m_iInstructionCount += iGranted - iLeft;                                      \
        rxCtx.m_iEntryInstructions += iGranted - iLeft;                                     \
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
            ZSL_NEXT();                                                                          \
        }                                                                                   \
        const int32_t x = IntFromCell(sp[-1]);                                              \
        const int32_t y = IntFromCell(sp[-2]);                                              \
        --sp;                                                                               \
        sp[-1] = CellFromInt(expr);                                                         \
        ZSL_NEXT();                                                                              \
    }
#define ZSL_REAL2(expr)                                                                     \
    {                                                                                       \
        if (ZSL_DEPTH() < 2) {                                                              \
            sp = pBase;                                                                     \
            ZSL_NEXT();                                                                          \
        }                                                                                   \
        const float x = FloatFromCell(sp[-1]);                                              \
        const float y = FloatFromCell(sp[-2]);                                              \
        --sp;                                                                               \
        sp[-1] = (expr);                                                                    \
        ZSL_NEXT();                                                                              \
    }
#define ZSL_INT1(expr)                                                                      \
    {                                                                                       \
        if (sp == pBase) {                                                                  \
            ZSL_NEXT();                                                                          \
        }                                                                                   \
        const int32_t x = IntFromCell(sp[-1]);                                              \
        sp[-1] = CellFromInt(expr);                                                         \
        ZSL_NEXT();                                                                              \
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
        ZSL_NEXT();                                                                              \
    }
// The next instruction. Every instruction ends in its own copy of the
// dispatch, so the branch predictor learns which instruction follows which;
// the loop's head takes over at a code end or a used-up budget.
#define ZSL_NEXT()                                                                          \
    do {                                                                                    \
        if constexpr (kbSingle) {                                                           \
            ZSL_SYNC();                                                                     \
            return;                                                                         \
        }                                                                                   \
        if (pc >= pcEnd || iLeft == 0) {                                                    \
            goto next;                                                                      \
        }                                                                                   \
        --iLeft;                                                                            \
        iWord = *pc++;                                                                      \
        iOperand = GetOperand(iWord);                                                       \
        iN = static_cast<int32_t>(iOperand);                                                \
        goto* kapkLabels[GetOpcode(iWord) < OP_COUNT ? GetOpcode(iWord) : uint32_t(OP_INVALIDOP)]; \
    } while (0)
// A method call on the object, in the loop when its site has the
// target for the object's type and the frame opens; `take` drops the object
// from the stack first and `untake` puts it back for the general path.
#define ZSL_METHOD_CALL(object, take, untake)                                               \
    do {                                                                                    \
        CCallSiteCache::CEntry& rxSite_ = xSites.At(pc);                                    \
        if ((object) == nullptr) {                                                          \
            break;                                                                          \
        }                                                                                   \
        if (!rxSite_.Holds(pc, (object)->m_iTypeId)) {                                      \
            ZSL_SYNC();                                                                     \
            rxSite_.m_pxProc = FindMethodProc(rxCtx, (object), iN, &rxSite_.m_pxClass);     \
            rxSite_.Fill(pc, (object)->m_iTypeId);                                          \
        }                                                                                   \
        if (rxSite_.m_pxProc == nullptr ||                                                  \
            !IsPlainObjectOf((object), rxSite_.m_iTypeId, rxCtx.GetProcess())) {            \
            break;                                                                          \
        }                                                                                   \
        take;                                                                               \
        ZSL_SYNC();                                                                         \
        if (rxCtx.TryPushCallFrame(rxSite_.m_pxClass, (object), rxSite_.m_pxProc, iN)) {    \
            pkCode = pc = rxSite_.m_pxProc->m_viCode.GetData();                             \
            iSize = static_cast<uint32_t>(rxSite_.m_pxProc->m_viCode.NumEntries());         \
            pcEnd = pkCode + iSize;                                                         \
            iFP = static_cast<uint32_t>(sp - pBase);                                        \
            iLeft = iGranted = Grant(iFresh, rxCtx);                                        \
            ZSL_NEXT();                                                                     \
        }                                                                                   \
        untake;                                                                             \
        ZSL_SYNC();                                                                         \
    } while (0)
// The tail of a fused compare: the conditional jump at pc[at], its
// target word behind it, decided on "ICMP" of x and y; the compare, the loads
// and the jump count three instructions. Nothing is done, and the code
// after it runs, when the word is no conditional jump.
#define ZSL_FUSED_JUMP(at, x, y)                                                            \
    {                                                                                       \
        bool bKnown_ = false;                                                               \
        const bool bTaken_ = InterpJumpTaken(GetOpcode(pc[(at)]), (x), (y), bKnown_);      \
        if (bKnown_) {                                                                      \
            iLeft -= 3;                                                                     \
            if (bTaken_) {                                                                  \
                ZSL_JUMP(pc[(at) + 1]);                                                     \
            } else {                                                                        \
                pc += (at) + 2;                                                             \
            }                                                                               \
            ZSL_NEXT();                                                                     \
        }                                                                                   \
    }
// "<load of slot>; LDVAR m; ICMP; J<cond> t" with both slots on the
// stack: compares and jumps without touching the stack, one dispatch for
// four counted instructions. Falls through, nothing done, when the words
// differ, a slot is missing, the budget is short or the pushes would
// overflow. The compare word is looked at first: it rules out most loads.
#define ZSL_FUSED_COMPARE(slot)                                                             \
    if (!kbSingle && pcEnd - pc >= 4 && pc[1] == kiFuseCompare && GetOpcode(pc[0]) == OP_LDVAR && \
        iLeft >= 3 && pEnd - sp >= 2 && (slot) < ZSL_DEPTH() && iFP + GetOperand(pc[0]) < ZSL_DEPTH()) { \
        ZSL_FUSED_JUMP(2, IntFromCell(pBase[iFP + GetOperand(pc[0])]), IntFromCell(pBase[(slot)])) \
    }
// "PUSH k; LDPARAM n; ISUB" (or IADD) pushes parameter n minus (plus) k,
// and "PUSH k; LDPARAM n; ICMP; J<cond> t" compares parameter n with k and
// jumps without touching the stack: one dispatch for three or four counted
// instructions, as recursive calls take their arguments and test them.
// Falls through, nothing done, when the words differ, the parameter is not
// on the stack, the budget is short or the pushes would overflow.
#define ZSL_FUSED_PARAM_CONST()                                                             \
    if (!kbSingle && pcEnd - pc >= 3 && iLeft >= 2 && pEnd - sp >= 2 && iFP - GetOperand(pc[1]) - 1 < ZSL_DEPTH()) { \
        const uint32_t iParam_ = static_cast<uint32_t>(pBase[iFP - GetOperand(pc[1]) - 1]);  \
        const uint32_t iConst_ = pc[0];                                                     \
        if (pc[2] == kiFuseSub || pc[2] == kiFuseAdd) {                                     \
            *sp++ = CellFromInt(Wrap(pc[2] == kiFuseSub ? iParam_ - iConst_ : iParam_ + iConst_)); \
            pc += 3;                                                                        \
            iLeft -= 2;                                                                     \
            ZSL_NEXT();                                                                     \
        }                                                                                   \
        if (pc[2] == kiFuseCompare && pcEnd - pc >= 5 && iLeft >= 3) {                      \
            ZSL_FUSED_JUMP(3, Wrap(iParam_), Wrap(iConst_))              \
        }                                                                                   \
    }
// "LDVAR n; INC; STVAR n" (or DEC; the caller has matched that word) steps
// the local in place: one dispatch for three counted instructions. The
// loop's test right behind it ("LDVAR|LDPARAM a; LDVAR b; ICMP; J<cond>")
// runs in the same dispatch; when it does not fuse, its load is left to its
// own step.
#define ZSL_FUSED_STEP_LOCAL(slot)                                                          \
    if ((slot) < ZSL_DEPTH() && iLeft >= 2 && pcEnd - pc >= 2 && sp != pEnd &&              \
        pc[1] == MakeInstruction(OP_STVAR, iOperand)) {                                     \
        pBase[(slot)] = CellFromInt(                                                        \
            Wrap(static_cast<uint32_t>(IntFromCell(pBase[(slot)])) + (pc[0] == kiFuseInc ? 1u : ~0u))); \
        pc += 2;                                                                            \
        iLeft -= 2;                                                                         \
        if (pcEnd - pc >= 5 && iLeft >= 4 && pc[2] == kiFuseCompare && GetOpcode(pc[1]) == OP_LDVAR && \
            pEnd - sp >= 2) {                                                               \
            const uint32_t iFirst_ = InterpLoadSlot(pc[0], iFP);                            \
            const uint32_t iSecond_ = iFP + GetOperand(pc[1]);                              \
            if (iFirst_ < ZSL_DEPTH() && iSecond_ < ZSL_DEPTH()) {                          \
                ++pc;                                                                       \
                --iLeft;                                                                    \
                ZSL_FUSED_JUMP(2, IntFromCell(pBase[iSecond_]), IntFromCell(pBase[iFirst_])) \
                --pc;                                                                       \
                ++iLeft;                                                                    \
            }                                                                               \
        }                                                                                   \
        ZSL_NEXT();                                                                         \
    }
// "LDVAR n; IADD; STVAR n" adds `value` (the top, which `drop` takes off)
// to the local in place; a slot at or above the top is left to the single
// steps.
#define ZSL_FUSED_ADD_LOCAL(slot, value, drop)                                              \
    if ((slot) + 1 < ZSL_DEPTH() && iLeft >= 2 && pcEnd - pc >= 2 && sp != pEnd && pc[0] == kiFuseAdd && \
        pc[1] == MakeInstruction(OP_STVAR, GetOperand(pc[-1]))) {                           \
        const VMCell iAdded_ = (value);                                                     \
        drop;                                                                               \
        pBase[(slot)] = CellFromInt(                                                        \
            Wrap(static_cast<uint32_t>(IntFromCell(pBase[(slot)])) + static_cast<uint32_t>(IntFromCell(iAdded_)))); \
        pc += 2;                                                                            \
        iLeft -= 2;                                                                         \
        ZSL_NEXT();                                                                         \
    }
// "PUSH k; LDVAR i; LDVAR a; CALL op_Index; POP; P2VAL" reads element i of
// array a at once: one dispatch for six counted instructions. When
// "LDVAR s; IADD; STVAR s" follows (s += a[i]), the element is added to s
// in the same dispatch: nine.
#define ZSL_FUSED_ELEMENT()                                                                 \
    if (iLeft >= 5 && pcEnd - pc >= 6 && pEnd - sp >= 3 && GetOpcode(pc[2]) == OP_LDVAR && \
        pc[3] == kiFuseIndex && pc[4] == kiFusePop && GetOpcode(pc[5]) == OP_P2VAL &&       \
        (GetOperand(pc[5]) & 1) == 0 && iFP + GetOperand(pc[1]) < ZSL_DEPTH() &&            \
        iFP + GetOperand(pc[2]) < ZSL_DEPTH()) {                                            \
        CClassInstance* pxArray_ = AsInstance(pBase[iFP + GetOperand(pc[2])]);              \
        VMCell aiCells_[2] = {ZSL_XWORD(0), pBase[iFP + GetOperand(pc[1])]};                \
        if (pxArray_ != nullptr &&                                                          \
            ArrayValueInLoop(pxArray_, aiCells_, (GetOperand(pc[5]) & 2) != 0, rxCtx.GetProcess())) { \
            pc += 6;                                                                        \
            iLeft -= 5;                                                                     \
            *sp++ = aiCells_[0];                                                            \
            if (iLeft >= 3 && pcEnd - pc >= 3 && GetOpcode(pc[0]) == OP_LDVAR) {            \
                ++pc;                                                                       \
                --iLeft;                                                                    \
                ZSL_FUSED_ADD_LOCAL(iFP + GetOperand(pc[-1]), aiCells_[0], --sp)             \
                --pc;                                                                       \
                ++iLeft;                                                                    \
            }                                                                               \
            ZSL_NEXT();                                                                     \
        }                                                                                   \
    }
// A RET next ("STPARAM n; RET", a jump to the procedure's RET) runs
// without a dispatch of its own.
#define ZSL_FUSED_RET()                                                                     \
    if (!kbSingle && pc < pcEnd && *pc == kiFuseRet && iLeft != 0) {                        \
        ++pc;                                                                               \
        --iLeft;                                                                            \
        goto L_RET;                                                                         \
    }
// The caller's "POP" of the argument after the call runs with the return,
// counted on the caller's budget: one dispatch fewer.
#define ZSL_RETURN_POP()                                                                    \
    if (!kbSingle && pc < pcEnd && *pc == kiFusePop && iLeft != 0) {                        \
        ++pc;                                                                               \
        --iLeft;                                                                            \
        if (sp > pBase) {                                                                   \
            --sp;                                                                           \
        }                                                                                   \
    }
#define ZSL_CASE(name) \
    case OP_##name:    \
    L_##name
// clang-format on

// Call targets by call site: static calls, and method calls by the type of
// the object they last saw. An entry holds while the program's change count
// is the one it was filled at: any change that could free or move its class
// or procedure (a rebuild, a reload, a method slot set) ends it, wherever
// that change ran. The code is read from the procedure at each call.
class CCallSiteCache
{
public:
    struct CEntry
    {
        bool Holds(const uint32_t* p_pkSite, int32_t p_iTypeId) const
        {
            return m_pkSite == p_pkSite && m_iTypeId == p_iTypeId && m_iChanges == CProgramChanges::Get();
        }
        void Fill(const uint32_t* p_pkSite, int32_t p_iTypeId)
        {
            m_pkSite = p_pkSite;
            m_iTypeId = p_iTypeId;
            m_iChanges = CProgramChanges::Get();
        }

        const uint32_t* m_pkSite = nullptr;
        uint64_t m_iChanges = 0;
        int32_t m_iTypeId = 0;
        CClassDesc* m_pxClass = nullptr;
        CProcCode* m_pxProc = nullptr;
    };

    CEntry& At(const uint32_t* p_pkSite)
    {
        return m_axEntries[(reinterpret_cast<uintptr_t>(p_pkSite) / sizeof(uint32_t)) % kiEntries];
    }

private:
    static constexpr uintptr_t kiEntries = 16;
    CEntry m_axEntries[kiEntries];
};

template <bool kbSingle>
void Interpret(CVMContext& rxCtx)
{
    CCallSiteCache xSites;
    int32_t iLimit = -1;
    uint32_t iFresh = 0;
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
    static const void* const kapkLabels[OP_COUNT] = {
#define ZSL_OPCODE_LABEL(name, op, extra, pops, pushes, barrier, popkinds, pushkinds) &&L_##name,
        ZSL_OPCODE_TABLE(ZSL_OPCODE_LABEL)
#undef ZSL_OPCODE_LABEL
    };
    uint32_t iWord = 0;
    uint32_t iOperand = 0;
    int32_t iN = 0;
    ZSL_LOAD();
    for (;;) {
    next:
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
        iWord = *pc++;
        iOperand = GetOperand(iWord);
        iN = static_cast<int32_t>(iOperand);
        // The formatter takes the case macros for expressions.
        // clang-format off
        switch (GetOpcode(iWord)) {
        // Loads and stores.
        ZSL_CASE(LDCONST):
            ZSL_OUT(LoadConst(rxCtx, rxCtx.m_pxCC, iN));
            ZSL_NEXT();
        ZSL_CASE(LDRCONST): {
            ZSL_EXTRA(1);
            const int32_t iType = static_cast<int32_t>(ZSL_XWORD(0));
            ++pc;
            ZSL_OUT(LoadConst(rxCtx, ClassOf(rxCtx, iType), iN));
            ZSL_NEXT();
        }
        ZSL_CASE(LDVAR): {
            const uint32_t i = iFP + iOperand;
            // The fused forms that start with LDVAR, chosen by the next word
            // (the compare's load has an operand of its own).
            switch (kbSingle || pc == pcEnd ? uint32_t(OP_INVALIDOP) : pc[0]) {
            case kiFuseInc:
            case kiFuseDec:
                ZSL_FUSED_STEP_LOCAL(i)
                break;
            case kiFuseAdd:
                ZSL_FUSED_ADD_LOCAL(i, sp[-1], --sp)
                break;
            default:
                ZSL_FUSED_COMPARE(i)
                break;
            }
            ZSL_PUSH(i < ZSL_DEPTH() ? pBase[i] : 0);
            ZSL_NEXT();
        }
        ZSL_CASE(STVAR): {
            // Pop first: the slot is addressed on the stack as it is after it.
            const VMCell iValue = ZSL_POP();
            const uint32_t i = iFP + iOperand;
            if (i < ZSL_DEPTH()) {
                pBase[i] = iValue;
            }
            ZSL_NEXT();
        }
        ZSL_CASE(LDPARAM):
        ZSL_CASE(DUPI): {
            const uint32_t i = iFP - iOperand - 1;
            ZSL_FUSED_COMPARE(i)
            ZSL_PUSH(i < ZSL_DEPTH() ? pBase[i] : 0);
            ZSL_NEXT();
        }
        ZSL_CASE(STPARAM): {
            const VMCell iValue = ZSL_POP();
            const uint32_t i = iFP - iOperand - 1;
            if (i < ZSL_DEPTH()) {
                pBase[i] = iValue;
            }
            ZSL_FUSED_RET()
            ZSL_NEXT();
        }
        ZSL_CASE(STPARAMP):
            ZSL_OUT(StoreThroughParam(rxCtx, iN));
            ZSL_NEXT();
        ZSL_CASE(LDMEMBER): {
            CScriptInstance* pxThis = rxCtx.m_pxCI != nullptr ? rxCtx.m_pxCI->AsScriptInstance() : nullptr;
            if (pxThis != nullptr && iN < pxThis->GetMemberValueCount()) {
                CClassInstance* pxMember = pxThis->GetMemberValue(iN);
                // "LDMEMBER m; DUP; P2VAL; SWAP; PINC; POPN 2" (the statement
                // m++, or m-- with PDEC) steps a live member in place: one
                // dispatch for six counted instructions.
                if (!kbSingle && iLeft >= 5 && pcEnd - pc >= 5 && pEnd - sp >= 2 && pc[0] == kiFuseDup &&
                    pc[1] == kiFuseLoadBoxed && pc[2] == kiFuseSwap && (pc[3] == kiFusePinc || pc[3] == kiFusePdec) &&
                    pc[4] == kiFusePopTwo && pxMember != nullptr && pxMember->GetLiveData() != nullptr) {
                    void* pData = pxMember->GetLiveData();
                    WriteBoxedValue(pData, ReadBoxedValue(pData, false) + (pc[3] == kiFusePinc ? 1u : ~0u), false);
                    pc += 5;
                    iLeft -= 5;
                    ZSL_NEXT();
                }
                ZSL_PUSH(CellFromPointer(pxMember));
                ZSL_NEXT();
            }
            ZSL_OUT(LoadMember(rxCtx, iN));
            ZSL_NEXT();
        }
        ZSL_CASE(LDSTCMEMBER):
            ZSL_OUT(LoadStaticMember(rxCtx, iN));
            ZSL_NEXT();
        ZSL_CASE(LDRMEMBER):
        ZSL_CASE(LDRMEMBERV):
            ZSL_OUT(LoadMemberOfTop(rxCtx, iN, GetOpcode(iWord) == OP_LDRMEMBERV));
            ZSL_NEXT();
        ZSL_CASE(LDRSMEMBER): {
            ZSL_EXTRA(1);
            const int32_t iType = static_cast<int32_t>(ZSL_XWORD(0));
            ++pc;
            ZSL_OUT(PushStaticMember(rxCtx, ClassOf(rxCtx, iType), iN));
            ZSL_NEXT();
        }
        ZSL_CASE(LDRSMEMBERPTRB): {
            ZSL_EXTRA(1);
            const int32_t iSteps = static_cast<int32_t>(ZSL_XWORD(0));
            ++pc;
            CClassDesc* pxBase = rxCtx.m_pxCC != nullptr ? rxCtx.m_pxCC->GetBaseClass(iSteps) : nullptr;
            ZSL_OUT(PushStaticMember(rxCtx, pxBase, iN));
            ZSL_NEXT();
        }
        // Stack.
        ZSL_CASE(POP):
        ZSL_CASE(INVALREFS):
            if (sp > pBase) {
                --sp;
            }
            ZSL_NEXT();
        ZSL_CASE(POPV):
            ZSL_OUT(DropToTemps(rxCtx, 1));
            ZSL_NEXT();
        ZSL_CASE(PUSH): {
        push_again:
            ZSL_EXTRA(1);
            // The fused forms that start with PUSH, chosen by the word after
            // its constant.
            switch (kbSingle || pcEnd - pc < 2 ? uint32_t(OP_INVALIDOP) : GetOpcode(pc[1])) {
            case OP_LDPARAM:
                ZSL_FUSED_PARAM_CONST()
                break;
            case OP_LDVAR:
                ZSL_FUSED_ELEMENT()
                break;
            case OP_PUSH:
                // "PUSH r; PUSH k; LDPARAM n; ISUB" (a call's result cell,
                // then its argument) in the same dispatch; when the rest
                // does not fuse, the second PUSH is left to its own step.
                if (iLeft != 0 && pcEnd - pc >= 5 && GetOpcode(pc[3]) == OP_LDPARAM && sp != pEnd) {
                    *sp++ = ZSL_XWORD(0);
                    pc += 2;
                    --iLeft;
                    ZSL_FUSED_PARAM_CONST()
                    --sp;
                    pc -= 2;
                    ++iLeft;
                }
                // A run of constant pushes (a result cell, constant
                // arguments) in one dispatch: the next PUSH starts over
                // here, so its own fused forms still apply.
                if (iLeft != 0 && pc[1] == kiFusePush && sp != pEnd) {
                    *sp++ = ZSL_XWORD(0);
                    pc += 2;
                    --iLeft;
                    goto push_again;
                }
                break;
            default:
                break;
            }
            ZSL_PUSH(ZSL_XWORD(0));
            ++pc;
            ZSL_NEXT();
        }
        ZSL_CASE(PUSHN):
            if (static_cast<uint32_t>(pEnd - sp) < iOperand) {
                goto overflow;
            }
            for (uint32_t i = 0; i < iOperand; ++i) {
                *sp++ = 0;
            }
            ZSL_NEXT();
        ZSL_CASE(POPN):
            sp = iOperand >= ZSL_DEPTH() ? pBase : sp - iOperand;
            ZSL_NEXT();
        ZSL_CASE(POPVN):
            ZSL_OUT(DropToTemps(rxCtx, iN));
            ZSL_NEXT();
        ZSL_CASE(DUP):
            ZSL_PUSH(sp > pBase ? sp[-1] : 0);
            ZSL_NEXT();
        ZSL_CASE(DUPN): {
            if (static_cast<uint32_t>(pEnd - sp) < iOperand) {
                goto overflow;
            }
            const VMCell iTop = sp > pBase ? sp[-1] : 0;
            for (uint32_t i = 0; i < iOperand; ++i) {
                *sp++ = iTop;
            }
            ZSL_NEXT();
        }
        ZSL_CASE(SWAP):
            if (ZSL_DEPTH() >= 2) {
                const VMCell iTop = sp[-1];
                sp[-1] = sp[-2];
                sp[-2] = iTop;
            }
            ZSL_NEXT();
        ZSL_CASE(STKSIZE):
            ZSL_PUSH(CellFromInt(static_cast<int32_t>(ZSL_DEPTH())));
            ZSL_NEXT();
        ZSL_CASE(FRMSIZE):
            ZSL_PUSH(CellFromInt(static_cast<int32_t>(ZSL_DEPTH() - iFP)));
            ZSL_NEXT();
        // Integer arithmetic and logic.
        ZSL_CASE(IADD):
            ZSL_INT2(Wrap(uint32_t(x) + uint32_t(y)))
        ZSL_CASE(ISUB):
            ZSL_INT2(Wrap(uint32_t(x) - uint32_t(y)))
        ZSL_CASE(ICMP):
        ZSL_CASE(BCMP):
            ZSL_INT2(CompareDifference(x, y))
        ZSL_CASE(IMUL):
            ZSL_INT2(Wrap(uint32_t(x) * uint32_t(y)))
        ZSL_CASE(IDIV):
        ZSL_CASE(IREM): {
            if (ZSL_DEPTH() < 2) {
                sp = pBase;
                ZSL_NEXT();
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
            ZSL_NEXT();
        }
        ZSL_CASE(INEG):
            ZSL_INT1(Wrap(0u - uint32_t(x)))
        ZSL_CASE(INC):
            ZSL_INT1(Wrap(uint32_t(x) + 1u))
        ZSL_CASE(DEC):
            ZSL_INT1(Wrap(uint32_t(x) - 1u))
        ZSL_CASE(SHL):
            ZSL_INT2(Wrap(uint32_t(x) << (uint32_t(y) & 31)))
        ZSL_CASE(SHR):
            ZSL_INT2(Wrap(uint32_t(x) >> (uint32_t(y) & 31)))
        ZSL_CASE(AND):
            ZSL_INT2(x & y)
        ZSL_CASE(OR):
            ZSL_INT2(x | y)
        ZSL_CASE(XOR):
            ZSL_INT2(x ^ y)
        ZSL_CASE(NOT):
            ZSL_INT1(~x)
        ZSL_CASE(LAND):
            ZSL_INT2(int32_t(x != 0 && y != 0))
        ZSL_CASE(LOR):
            ZSL_INT2(int32_t(x != 0 || y != 0))
        ZSL_CASE(LNOT):
            ZSL_INT1(int32_t(x == 0))
        ZSL_CASE(TOBOOL):
            ZSL_INT1(int32_t(x != 0))
        ZSL_CASE(SETBIT): {
            // x = the bitset, then the bit number, then the new bit value.
            if (ZSL_DEPTH() < 3) {
                sp = pBase;
                ZSL_NEXT();
            }
            const uint32_t iBits = static_cast<uint32_t>(sp[-1]);
            const uint32_t iMask = 1u << (static_cast<uint32_t>(sp[-2]) & 31);
            sp -= 2;
            sp[-1] = CellFromInt(Wrap(IntFromCell(sp[-1]) != 0 ? iBits | iMask : iBits & ~iMask));
            ZSL_NEXT();
        }
        ZSL_CASE(GETBIT):
            ZSL_INT2(int32_t((uint32_t(x) >> (uint32_t(y) & 31)) & 1))
        // Reals.
        ZSL_CASE(RADD):
            ZSL_REAL2(CellFromFloat(x + y))
        ZSL_CASE(RSUB):
            ZSL_REAL2(CellFromFloat(x - y))
        ZSL_CASE(RMUL):
            ZSL_REAL2(CellFromFloat(x * y))
        ZSL_CASE(RDIV): {
            if (ZSL_DEPTH() < 2) {
                sp = pBase;
                ZSL_NEXT();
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
            ZSL_NEXT();
        }
        ZSL_CASE(RNEG):
            if (sp > pBase) {
                sp[-1] = CellFromFloat(-FloatFromCell(sp[-1]));
            }
            ZSL_NEXT();
        ZSL_CASE(I2R):
            if (sp > pBase) {
                sp[-1] = CellFromFloat(static_cast<float>(IntFromCell(sp[-1])));
            }
            ZSL_NEXT();
        ZSL_CASE(R2I):
            if (sp > pBase) {
                sp[-1] = CellFromInt(TruncateToInt(FloatFromCell(sp[-1])));
            }
            ZSL_NEXT();
        // Comparisons and jumps.
        ZSL_CASE(RCMP):
            // "RCMP; J<cond> t" jumps on the compare's result without
            // pushing it: one dispatch for two counted instructions.
            if (!kbSingle && iWord == kiFuseRealCompare && iLeft != 0 && pcEnd - pc >= 2 && ZSL_DEPTH() >= 2) {
                bool bKnown = false;
                const bool bTaken = InterpJumpTaken(
                    GetOpcode(pc[0]), CompareReal(FloatFromCell(sp[-1]), FloatFromCell(sp[-2])), 0, bKnown);
                if (bKnown) {
                    sp -= 2;
                    --iLeft;
                    if (bTaken) {
                        ZSL_JUMP(pc[1]);
                    } else {
                        pc += 2;
                    }
                    ZSL_NEXT();
                }
            }
            ZSL_REAL2(CellFromInt(CompareReal(x, y)))
        ZSL_CASE(PCMP):
            ZSL_OUT(ComparePointers(rxCtx, iOperand));
            ZSL_NEXT();
        ZSL_CASE(ISZERO):
            ZSL_INT1(int32_t(x == 0))
        ZSL_CASE(ISGZ):
            ZSL_INT1(int32_t(x > 0))
        ZSL_CASE(ISLZ):
            ZSL_INT1(int32_t(x < 0))
        ZSL_CASE(ISGEZ):
            ZSL_INT1(int32_t(x >= 0))
        ZSL_CASE(ISLEZ):
            ZSL_INT1(int32_t(x <= 0))
        ZSL_CASE(JMP):
            ZSL_EXTRA(1);
            ZSL_JUMP(ZSL_XWORD(0));
            ZSL_FUSED_RET()
            ZSL_NEXT();
        ZSL_CASE(JE):
        ZSL_CASE(JZ):
            ZSL_JUMP_IF(v == 0)
        ZSL_CASE(JNE):
        ZSL_CASE(JNZ):
            ZSL_JUMP_IF(v != 0)
        ZSL_CASE(JG):
            ZSL_JUMP_IF(v > 0)
        ZSL_CASE(JL):
            ZSL_JUMP_IF(v < 0)
        ZSL_CASE(JGE):
            ZSL_JUMP_IF(v >= 0)
        ZSL_CASE(JLE):
            ZSL_JUMP_IF(v <= 0)
        ZSL_CASE(LCALL): {
            ZSL_EXTRA(2);
            const uint32_t iTarget = ZSL_XWORD(0);
            const int32_t iReturn = static_cast<int32_t>(ZSL_XWORD(1));
            ZSL_PUSH(CellFromInt(iReturn == -1 ? static_cast<int32_t>(pc + 2 - pkCode) : iReturn));
            ZSL_JUMP(iTarget);
            ZSL_NEXT();
        }
        ZSL_CASE(LRET):
            ZSL_JUMP(static_cast<uint32_t>(IntFromCell(ZSL_POP())));
            ZSL_NEXT();
        // Calls.
        ZSL_CASE(CALL): {
            CClassInstance* pxObject = sp > pBase ? AsInstance(sp[-1]) : nullptr;
            // The result cell and op_Index's argument lie below the array.
            // "op_Index; POP; P2VAL" reads the element's value at once: one
            // dispatch for three counted instructions.
            if (pxObject != nullptr && sp - pBase >= 3 && !kbSingle && iN == kiArrIndex && iLeft >= 2 &&
                pcEnd - pc >= 2 && pc[0] == kiFusePop && GetOpcode(pc[1]) == OP_P2VAL &&
                (GetOperand(pc[1]) & 1) == 0 &&
                ArrayValueInLoop(pxObject, sp - 3, (GetOperand(pc[1]) & 2) != 0, rxCtx.GetProcess())) {
                sp -= 2;
                pc += 2;
                iLeft -= 2;
                ZSL_NEXT();
            }
            // "op_Index; POP; CALL m" with m a built-in vec method runs m on
            // the element where the array keeps it, without its holder: one
            // dispatch for three counted instructions. The element's result
            // cell and m's arguments lie below op_Index's.
            SVecElementCall xElementCall{};
            if (pxObject != nullptr && sp - pBase >= 3 && !kbSingle && iN == kiArrIndex && iLeft >= 2 &&
                pcEnd - pc >= 2 && pc[0] == kiFusePop && GetOpcode(pc[1]) == OP_CALL &&
                FindVecElementCall(pxObject, sp[-2], static_cast<int32_t>(GetOperand(pc[1])), rxCtx.GetProcess(),
                                   xElementCall)) {
                sp -= 3;
                pc += 2;
                iLeft -= 2;
                ZSL_SYNC();
                RunVecElementCall(rxCtx, xElementCall);
                if (LeavesLoop(rxCtx)) {
                    return;
                }
                pBase = rxStack.GetCells();
                pEnd = pBase + rxStack.GetCapacity();
                sp = pBase + rxStack.GetTop();
                ZSL_NEXT();
            }
            // "+=" on a live string: result cell and argument below it.
            if ((iN == kiStrAddAssignText || iN == kiStrAddAssignChar) && sp - pBase >= 3 &&
                ZslAddAssignInLoop(sp[-1], iN, sp[-2], rxCtx.GetProcess())) {
                sp[-3] = sp[-1];
                --sp;
                ZSL_NEXT();
            }
            // "v = w" of two plain vectors: result cell and argument below.
            if (iN == kiValueAssign && sp - pBase >= 3 && VecAssignInLoop(sp[-1], sp[-2], rxCtx.GetProcess())) {
                sp[-3] = sp[-1];
                --sp;
                ZSL_NEXT();
            }
            if (pxObject != nullptr && sp - pBase >= 3 &&
                ArrayCallInLoop(pxObject, iN, sp - 2 - (iN != kiArrNumEntries ? 1 : 0), rxCtx.GetProcess())) {
                --sp;
                ZSL_NEXT();
            }
            ZSL_METHOD_CALL(pxObject, --sp, ++sp);
            ZSL_OUT(CallPopped(rxCtx, iN));
            ZSL_NEXT();
        }
        ZSL_CASE(CALLV):
            ZSL_OUT(CallPoppedAndRun(rxCtx, iN));
            ZSL_NEXT();
        ZSL_CASE(CALLTHIS): {
            CClassInstance* pxObject = ThisInstance(rxCtx);
            ZSL_METHOD_CALL(pxObject, (void)0, (void)0);
            ZSL_OUT(CallThis(rxCtx, iN));
            ZSL_NEXT();
        }
        ZSL_CASE(CALLBASE):
            ZSL_OUT(CallBase(rxCtx, iN));
            ZSL_NEXT();
        ZSL_CASE(CALLSTATIC): {
            ZSL_EXTRA(1);
            const int32_t iIndex = static_cast<int32_t>(ZSL_XWORD(0));
            ++pc;
            // "<value>.ToString(); POP; LDVAR s; CALL +=; DESTRUCTV" appends
            // the text to s without the temporary string: one dispatch for
            // five counted instructions. The result cell gets s, as the
            // call leaves it. s must lie below the three cells used here.
            if (!kbSingle && iN == kiTypeString && iLeft >= 4 && pcEnd - pc >= 4 && pc[0] == kiFusePop &&
                GetOpcode(pc[1]) == OP_LDVAR && pc[2] == kiFuseAddText && pc[3] == kiFuseDestructTemp &&
                iFP + GetOperand(pc[1]) + 3 <= ZSL_DEPTH()) {
                const VMCell iText = pBase[iFP + GetOperand(pc[1])];
                YStr* psText = ZslLiveStringText(iText, rxCtx.GetProcess());
                if (psText != nullptr && ZslAppendValueText(*psText, iIndex, sp[-1])) {
                    sp[-3] = iText;
                    sp -= 2;
                    pc += 4;
                    iLeft -= 4;
                    ZSL_NEXT();
                }
            }
            CCallSiteCache::CEntry& rxSite = xSites.At(pc);
            if (!rxSite.Holds(pc, iN)) {
                ZSL_SYNC();
                rxSite.m_pxProc = FindStaticProc(rxCtx, iN, iIndex, &rxSite.m_pxClass);
                // No frame to open here (a native class, say): the site
                // keeps the class, which runs the call itself.
                if (rxSite.m_pxProc == nullptr) {
                    rxSite.m_pxClass = ClassOf(rxCtx, iN);
                }
                rxSite.Fill(pc, iN);
            }
            if (rxSite.m_pxProc != nullptr) {
                ZSL_SYNC();
                // The lean frame: never single-stepped, so a debugger sees
                // only frames the general path opens.
                if (!kbSingle && rxSite.m_pxClass == rxCtx.m_pxCC &&
                    rxCtx.TryPushLeanFrame(rxSite.m_pxProc, iIndex, static_cast<uint32_t>(pc - pkCode), iFP,
                                           static_cast<uint32_t>(sp - pBase))) {
                    pkCode = pc = rxSite.m_pxProc->m_viCode.GetData();
                    iSize = static_cast<uint32_t>(rxSite.m_pxProc->m_viCode.NumEntries());
                    pcEnd = pkCode + iSize;
                    iFP = static_cast<uint32_t>(sp - pBase);
                    iLeft = iGranted = Grant(iFresh, rxCtx);
                    ZSL_NEXT();
                }
                if (rxCtx.TryPushCallFrame(rxSite.m_pxClass, nullptr, rxSite.m_pxProc, iIndex)) {
                    // The new frame starts at the procedure's first word
                    // with FP at the stack top and a fresh budget.
                    pkCode = pc = rxSite.m_pxProc->m_viCode.GetData();
                    iSize = static_cast<uint32_t>(rxSite.m_pxProc->m_viCode.NumEntries());
                    pcEnd = pkCode + iSize;
                    iFP = static_cast<uint32_t>(sp - pBase);
                    iLeft = iGranted = Grant(iFresh, rxCtx);
                    ZSL_NEXT();
                }
            }
            if (rxSite.m_pxProc == nullptr) {
                ZSL_OUT(CallStaticOf(rxCtx, rxSite.m_pxClass, iIndex));
            } else {
                ZSL_OUT(CallStatic(rxCtx, iN, iIndex));
            }
            ZSL_NEXT();
        }
        ZSL_CASE(RET): {
            ZSL_SYNC();
            bool bSameCode = false;
            if (!kbSingle && rxCtx.TryPopLeanFrame(bSameCode)) {
                if (bSameCode) {
                    ZSL_JUMP(static_cast<uint32_t>(rxCtx.m_iIP));
                    iFP = static_cast<uint32_t>(rxCtx.m_iFP);
                    iLeft = iGranted = Grant(Budget(iLimit, rxCtx.m_iInstructionCount), rxCtx);
                } else {
                    ZSL_ENTER();
                }
                ZSL_RETURN_POP();
                ZSL_NEXT();
            }
            if (rxCtx.TryPopCallFrame()) {
                if (rxCtx.m_pxCC == nullptr) {
                    // Back on a marker frame: native code continues.
                    rxCtx.m_bStop = true;
                    return;
                }
                ZSL_ENTER();
                ZSL_RETURN_POP();
                ZSL_NEXT();
            }
            ZSL_OUT(Return(rxCtx));
            ZSL_NEXT();
        }
        ZSL_CASE(HLT):
            rxCtx.m_bStop = true;
            ZSL_SYNC();
            return;
        ZSL_CASE(NOP):
        ZSL_CASE(PVALIDATE):
            ZSL_NEXT();
        ZSL_CASE(PUSHTHIS):
            ZSL_PUSH(CellFromPointer(ThisInstance(rxCtx)));
            ZSL_NEXT();
        ZSL_CASE(CLTMPRES):
            ZSL_OUT(ReleaseTemporaries(rxCtx));
            ZSL_NEXT();
        // Objects and references.
        ZSL_CASE(LDVARCOMPLEX): {
            ZSL_EXTRA(1);
            const int32_t iType = static_cast<int32_t>(ZSL_XWORD(0));
            ++pc;
            ZSL_OUT(LoadComplexLocal(rxCtx, iN, iType));
            ZSL_NEXT();
        }
        ZSL_CASE(NEW): {
            ZSL_EXTRA(1);
            const uint32_t iSelector = ZSL_XWORD(0);
            ++pc;
            ZSL_OUT(NewIntoSlot(rxCtx, iN, iSelector));
            ZSL_NEXT();
        }
        ZSL_CASE(NEWNAT):
            ZSL_EXTRA(1);
            ++pc;
            ZSL_OUT(NewNativePointer(rxCtx, iN));
            ZSL_NEXT();
        ZSL_CASE(DEL):
            ZSL_OUT(Delete(rxCtx));
            ZSL_NEXT();
        ZSL_CASE(DESTRUCT):
        ZSL_CASE(DESTRUCTV):
            ZSL_OUT(Destruct(rxCtx));
            ZSL_NEXT();
        ZSL_CASE(CONSTRUCT):
        ZSL_CASE(CONSTRUCTPTR): {
            ZSL_EXTRA(1);
            const int32_t iLocal = static_cast<int32_t>(ZSL_XWORD(0));
            ++pc;
            if (GetOpcode(iWord) == OP_CONSTRUCT) {
                ZSL_OUT(Construct(rxCtx, iN, iLocal));
            } else {
                ZSL_OUT(ConstructPointer(rxCtx, iN, iLocal));
            }
            ZSL_NEXT();
        }
        ZSL_CASE(CONSTRUCTARRAY): {
            ZSL_EXTRA(1);
            const uint32_t iSetup = ZSL_XWORD(0);
            ++pc;
            ZSL_OUT(ConstructArray(rxCtx, iN, iSetup));
            ZSL_NEXT();
        }
        ZSL_CASE(CONSTRUCTPROCREF):
            ZSL_OUT(ConstructProcRef(rxCtx, iN));
            ZSL_NEXT();
        ZSL_CASE(DESTROYVAR):
        ZSL_CASE(DESTROYVARSIMPLE):
            ZSL_OUT(DestroyLocal(rxCtx, iN, GetOpcode(iWord) == OP_DESTROYVAR));
            ZSL_NEXT();
        ZSL_CASE(CREATEREF):
            ZSL_OUT(CreateRef(rxCtx));
            ZSL_NEXT();
        ZSL_CASE(CRESIMPLEORG):
            ZSL_OUT(PointerToLocal(rxCtx, iN));
            ZSL_NEXT();
        ZSL_CASE(CRESIMPLEORGP):
            ZSL_OUT(PointerToParam(rxCtx, iN));
            ZSL_NEXT();
        ZSL_CASE(INPCOPY): {
            ZSL_EXTRA(1);
            const uint32_t iTempSource = ZSL_XWORD(0);
            ++pc;
            ZSL_OUT(CopyArgument(rxCtx, iN, iTempSource));
            ZSL_NEXT();
        }
        ZSL_CASE(PTRCOPY): {
            ZSL_EXTRA(1);
            const int32_t iType = static_cast<int32_t>(ZSL_XWORD(0));
            ++pc;
            ZSL_OUT(CopyPointerParam(rxCtx, iN, iType));
            ZSL_NEXT();
        }
        ZSL_CASE(ASSIGNREF):
            ZSL_OUT(AssignReference(rxCtx, iOperand));
            ZSL_NEXT();
        ZSL_CASE(CAST):
        ZSL_CASE(CASTV):
            ZSL_OUT(Cast(rxCtx, iN, GetOpcode(iWord) == OP_CASTV));
            ZSL_NEXT();
        ZSL_CASE(SETINVMSG):
            ZSL_OUT(SetInvalidationMessage(rxCtx));
            ZSL_NEXT();
        // Boxed plain values.
        // A live holder is read and written here; holders that go to the
        // temporaries (flag 1) and dead ones take the general path.
        ZSL_CASE(P2VAL): {
            const void* pkData = (iOperand & 1) == 0 && sp > pBase ? InterpLiveBox(sp[-1]) : nullptr;
            if (pkData != nullptr) {
                sp[-1] = ReadBoxedValue(pkData, (iOperand & 2) != 0);
                ZSL_NEXT();
            }
            ZSL_OUT(LoadBoxed(rxCtx, iOperand));
            ZSL_NEXT();
        }
        ZSL_CASE(PSTVAL): {
            void* pData = (iOperand & 1) == 0 && ZSL_DEPTH() >= 2 ? InterpLiveBox(sp[-1]) : nullptr;
            if (pData != nullptr) {
                WriteBoxedValue(pData, static_cast<uint32_t>(sp[-2]), (iOperand & 2) != 0);
                --sp;
                ZSL_NEXT();
            }
            ZSL_OUT(StoreBoxed(rxCtx, iOperand));
            ZSL_NEXT();
        }
        ZSL_CASE(PINC):
        ZSL_CASE(PDEC): {
            const uint32_t iDelta = GetOpcode(iWord) == OP_PINC ? 1u : ~0u;
            void* pData = sp > pBase ? InterpLiveBox(sp[-1]) : nullptr;
            if (pData != nullptr) {
                WriteBoxedValue(pData, ReadBoxedValue(pData, false) + iDelta, false);
                ZSL_NEXT();
            }
            ZSL_OUT(StepBoxed(rxCtx, iDelta));
            ZSL_NEXT();
        }
        ZSL_CASE(VAL2P): {
            ZSL_EXTRA(1);
            const int32_t iEntry = static_cast<int32_t>(ZSL_XWORD(0));
            ++pc;
            ZSL_OUT(ValueToPointer(rxCtx, iN, iEntry));
            ZSL_NEXT();
        }
        // Diagnostics, input and exceptions.
        ZSL_CASE(IPRINT):
        ZSL_CASE(PPRINT):
        ZSL_CASE(CPRINT):
        ZSL_CASE(BPRINT):
        ZSL_CASE(RPRINT):
        ZSL_CASE(SPRINT):
        ZSL_CASE(V2PRINT):
        ZSL_CASE(V3PRINT):
            ZSL_OUT(PrintValue(rxCtx, GetOpcode(iWord)));
            ZSL_NEXT();
        ZSL_CASE(IINPUT):
            ZSL_OUT(ReadInput(rxCtx));
            ZSL_NEXT();
        ZSL_CASE(EXCEPTDIS):
        ZSL_CASE(EXCEPTEN):
            SetExceptions(rxCtx, GetOpcode(iWord) == OP_EXCEPTDIS);
            ZSL_NEXT();
        ZSL_CASE(EXCEPTGET):
            ZSL_PUSH(CellFromInt(LastError(rxCtx)));
            ZSL_NEXT();
        ZSL_CASE(EXCEPTCL):
            ClearLastError(rxCtx);
            ZSL_NEXT();
        ZSL_CASE(PTRREFCHECKENABLED):
            ZSL_PUSH(0);
            ZSL_NEXT();
        ZSL_CASE(INVALIDOP):
        ZSL_CASE(CTPARAM):
        default:
            // INVALIDOP, CTPARAM and words outside the table.
            ZSL_SYNC();
            Raise(rxCtx, kiVMErrIllegalOpcode);
            ZSL_NEXT();
        }
        // clang-format on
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
