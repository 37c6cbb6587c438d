/*
 * Verifies procedures by running them on kinds instead of values: each stack cell carries what it
 * may hold, and every instruction pops, pushes or replaces such cells. Paths that meet must agree
 * on the stack height, and their cells are combined into the kind that fits both; a position whose
 * state changed is queued and walked again until nothing changes. The kinds of parameters and
 * results come from the methods that run a procedure. Opcodes, extra words, type ids and jump
 * targets must have been checked beforehand, as they are used here without another test. The first
 * failure is logged and ends the work.
 */
#include "zslCodeVerify.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslOpcodes.h"
#include "zsl/zslProgramProcs.h"
#include "zsl/zslTypeMgr.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr const char* kpkVerifyChannel = "Zsl.Process";
// Deeper frames than any compiled procedure needs are refused, which also
// bounds the states kept per join.
constexpr int32_t kiMaxHeight = 8192;

// What a stack cell holds. Zero is a pushed 0 word: a plain 0 and a null
// instance at once. Value is a plain word of mixed int and real paths.
enum class EKind : uint8_t
{
    kZero,
    kInt,
    kReal,
    kValue,
    kInstance,
    kReference,
    kReturn,
    kUnknown
};

// The return address is part of equality, so two return words for different places do not count as
// the same cell.
struct SCell
{
    EKind m_eKind = EKind::kUnknown;
    int32_t m_iReturnTo = -1;  // the address a return word holds

    bool operator==(const SCell& p_krOther) const
    {
        return m_eKind == p_krOther.m_eKind && m_iReturnTo == p_krOther.m_iReturnTo;
    }
};

using CCells = std::vector<SCell>;

// Zero is left out although it is also a plain 0; callers that accept it have to name it
// themselves.
bool IsPlain(EKind p_eKind)
{
    return p_eKind == EKind::kInt || p_eKind == EKind::kReal || p_eKind == EKind::kValue;
}

// Zero counts as a pointer because it stands for a null instance, so a freshly pushed 0 can be
// used where an instance is expected.
bool IsPointer(EKind p_eKind)
{
    return p_eKind == EKind::kZero || p_eKind == EKind::kInstance || p_eKind == EKind::kReference;
}

// The kind both paths' cells fit: unknown when one may be an instance and
// the other not.
SCell Combine(const SCell& p_krA, const SCell& p_krB)
{
    if (p_krA == p_krB) {
        return p_krA;
    }
    const EKind eA = p_krA.m_eKind;
    const EKind eB = p_krB.m_eKind;
    // Zero gives way to the more specific kind: zero with int is int, zero with instance is
    // instance. A zero meeting a return word or an unknown cell falls through to unknown.
    if (eA == EKind::kZero && (IsPlain(eB) || IsPointer(eB))) {
        return p_krB;
    }
    if (eB == EKind::kZero && (IsPlain(eA) || IsPointer(eA))) {
        return p_krA;
    }
    // Int and real meet as value, instance and reference as instance. Kinds move in one direction,
    // for example zero, int, value, unknown, so a cell can change just a few times and the
    // repeated walks come to an end.
    if (IsPlain(eA) && IsPlain(eB)) {
        return {EKind::kValue, -1};
    }
    if (IsPointer(eA) && IsPointer(eB)) {
        return {EKind::kInstance, -1};
    }
    return {EKind::kUnknown, -1};
}

// A kind letter of the opcode table taking a cell.
bool Accepts(char p_cLetter, EKind p_eKind)
{
    // Only 'p' is strict about what it takes. 'a' takes even a return word, and every other letter
    // refuses nothing but a return word, so 'i' and 'r' do not tell int from real.
    switch (p_cLetter) {
    case 'p':
        return IsPointer(p_eKind);
    case 'a':
        return true;
    default:
        return p_eKind != EKind::kReturn;
    }
}

EKind PushedKind(char p_cLetter)
{
    switch (p_cLetter) {
    case 'i':
        return EKind::kInt;
    case 'r':
        return EKind::kReal;
    case 'p':
        return EKind::kInstance;
    case 'f':
        return EKind::kReference;
    default:
        return EKind::kZero;
    }
}

// The cell a declared parameter or result type stands for.
EKind KindOfType(const CTypeRef& p_krType)
{
    // A simple type passed by value is a plain cell. Whatever else is declared, including a simple
    // type with another qualifier, is an instance.
    if (p_krType.m_iQualifier == kiQualValue && IsSimpleTypeID(p_krType.m_iTypeId)) {
        return p_krType.m_iTypeId == kiTypeReal ? EKind::kReal : EKind::kInt;
    }
    return EKind::kInstance;
}

// Parameters from the first argument on, then the result cell of a method
// that returns a value.
std::vector<EKind> FrameOf(const CMethodEntry& p_krEntry)
{
    std::vector<EKind> veKinds;
    for (const CTypeRef& rkParam : p_krEntry.m_xSignature.m_vxParams) {
        veKinds.push_back(KindOfType(rkParam));
    }
    // The result cell directly follows the parameters: with two parameters and an int result,
    // indices 0 and 1 are the arguments and 2 is the result. For a void method index 2 does not
    // exist.
    if (p_krEntry.m_xReturnType.m_iTypeId != kiTypeVoid) {
        veKinds.push_back(KindOfType(p_krEntry.m_xReturnType));
    }
    return veKinds;
}

// The frames the methods give their procedures, by procedure number; a
// procedure that two methods run with different frames gets a mark.
struct SFrames
{
    std::vector<std::vector<EKind>> m_vveFrames;
    std::vector<bool> m_vbBound;
    std::vector<bool> m_vbMixed;
};

// Methods may share a procedure as long as their frames are equal. A procedure that no method runs
// keeps an empty frame, so any parameter access in it fails.
SFrames FindFrames(const CTypeMgr& p_krTypes, int32_t p_iProcSlots)
{
    SFrames xFrames;
    const auto iSlots = static_cast<size_t>(p_iProcSlots);
    xFrames.m_vveFrames.resize(iSlots);
    xFrames.m_vbBound.assign(iSlots, false);
    xFrames.m_vbMixed.assign(iSlots, false);
    for (int32_t i = 0; i < p_krTypes.NumScriptSlots(); ++i) {
        const CClassDesc* pkClass = p_krTypes.GetClassDesc(kiFirstScriptType + i);
        for (int32_t iSlot = 0; pkClass != nullptr && iSlot < pkClass->m_xMethods.GetSlotCount(); ++iSlot) {
            const CMethodEntry* pkEntry = pkClass->m_xMethods.GetOwnEntry(iSlot);
            if (pkEntry == nullptr || pkEntry->m_iProcId < 0 || pkEntry->m_iProcId >= p_iProcSlots) {
                continue;
            }
            const auto iProc = static_cast<size_t>(pkEntry->m_iProcId);
            std::vector<EKind> veFrame = FrameOf(*pkEntry);
            // The mark is never taken back, so a later method with a matching frame cannot hide an
            // earlier conflict.
            if (xFrames.m_vbBound[iProc] && veFrame != xFrames.m_vveFrames[iProc]) {
                xFrames.m_vbMixed[iProc] = true;
            }
            xFrames.m_vveFrames[iProc] = std::move(veFrame);
            xFrames.m_vbBound[iProc] = true;
        }
    }
    return xFrames;
}

// Where control goes after one instruction.
struct SFlow
{
    int32_t m_iTarget = -1;  // a jump's target, -1 for none
    bool m_bFalls = true;    // whether the next instruction follows
};

// Verifies one procedure, once. It holds a reference to the type manager and a bare pointer to the
// code words, so both must outlive it and stay unchanged meanwhile.
class CVerifier
{
public:
    CVerifier(const CTypeMgr& p_krTypes, const CProcCode& p_krProc, std::vector<EKind> p_veFrame)
        : m_krTypes(p_krTypes),
          m_pkCode(p_krProc.m_viCode.GetData()),
          m_iWords(p_krProc.m_viCode.NumEntries()),
          m_veFrame(std::move(p_veFrame))
    {
    }

    bool Run();
    const char* Reason() const { return m_pkReason; }
    int32_t Position() const { return m_iPos; }

private:
    // The first reason wins: a helper such as Param may already have failed when its caller fails
    // as well, and the more exact text is kept. Always returns false so that callers can return it
    // directly.
    bool Fail(const char* p_pkReason)
    {
        if (m_pkReason == nullptr) {
            m_pkReason = p_pkReason;
        }
        return false;
    }
    void MarkJoins();
    bool Merge(int32_t p_iPos, const CCells& p_krCells);
    bool Walk(int32_t p_iPos, CCells& p_rxCells);
    bool Step(int32_t p_iPos, CCells& p_rxCells, SFlow& po_rxFlow);
    bool StepByTable(const SOpcodeInfo& p_krInfo, CCells& p_rxCells);
    bool StepFrame(uint32_t p_iOpcode, uint32_t p_iOperand, CCells& p_rxCells);
    bool StepStack(uint32_t p_iOpcode, uint32_t p_iOperand, const uint32_t* p_pkExtra, CCells& p_rxCells);
    bool StepObject(uint32_t p_iOpcode, uint32_t p_iOperand, const uint32_t* p_pkExtra, CCells& p_rxCells);
    bool StepFlow(int32_t p_iPos, CCells& p_rxCells, SFlow& po_rxFlow);
    bool RunBlock(int32_t p_iBlock, int32_t p_iReturnTo, CCells& p_rxCells, SFlow& po_rxFlow);
    bool Push(CCells& p_rxCells, EKind p_eKind, int32_t p_iCount = 1);
    bool Pop(CCells& p_rxCells, char p_cLetter, SCell* po_pxCell = nullptr);
    SCell* Local(CCells& p_rxCells, uint32_t p_iLocal);
    const EKind* Param(uint32_t p_iParam);

    const CTypeMgr& m_krTypes;
    const uint32_t* m_pkCode;
    int32_t m_iWords;
    std::vector<EKind> m_veFrame;
    // These vectors are indexed by word position. States are kept just for positions that Merge
    // has reached; between joins the cells live in the walk alone.
    std::vector<bool> m_vbJoin;
    std::vector<bool> m_vbSeen;
    std::vector<bool> m_vbQueued;
    std::vector<CCells> m_vxStates;
    std::vector<int32_t> m_viWork;
    int64_t m_iBudget = 0;
    bool m_bInBlock = false;
    const char* m_pkReason = nullptr;
    int32_t m_iPos = 0;
};

// Works off a list of positions, starting at word 0 with an empty stack. Code that no path reaches
// is not walked and so not judged.
bool CVerifier::Run()
{
    const auto iWords = static_cast<size_t>(m_iWords);
    // The extra entry takes the mark of an LCALL that ends the code, whose return position equals
    // the word count; Merge then refuses it if it is reached.
    m_vbJoin.assign(iWords + 1, false);
    m_vbSeen.assign(iWords + 1, false);
    m_vbQueued.assign(iWords + 1, false);
    m_vxStates.assign(iWords + 1, CCells());
    // Blocks entered through LCALL are walked once per call; this bounds
    // the walks and the states kept, linear in the code size.
    m_iBudget = int64_t(m_iWords) * 64 + 65536;
    if (m_iWords == 0) {
        // Never run: a call of an empty procedure opens no frame.
        return true;
    }
    MarkJoins();
    if (!Merge(0, CCells())) {
        return false;
    }
    while (!m_viWork.empty()) {
        const int32_t iPos = m_viWork.back();
        m_viWork.pop_back();
        m_vbQueued[static_cast<size_t>(iPos)] = false;
        // The state is copied because the walk alters its cells, while a loop may merge back into
        // the stored state of this same position.
        CCells xCells = m_vxStates[static_cast<size_t>(iPos)];
        if (!Walk(iPos, xCells)) {
            return false;
        }
    }
    return true;
}

// Marks every position that control can reach other than by falling through. This must be complete
// before the first walk, since Walk would otherwise run straight across a join and miss the other
// path's state.
void CVerifier::MarkJoins()
{
    m_vbJoin[0] = true;
    for (int32_t iPos = 0; iPos < m_iWords; iPos += GetInstructionLength(GetOpcode(m_pkCode[iPos]))) {
        const uint32_t iOpcode = GetOpcode(m_pkCode[iPos]);
        if ((iOpcode >= OP_JMP && iOpcode <= OP_JLE) || iOpcode == OP_LCALL) {
            m_vbJoin[m_pkCode[iPos + 1]] = true;
        }
        if (iOpcode == OP_LCALL) {
            const uint32_t iReturn = m_pkCode[iPos + 2];
            m_vbJoin[iReturn == 0xFFFFFFFFu ? static_cast<size_t>(iPos) + 3 : iReturn] = true;
        }
    }
}

// Brings a path's cells into the state kept for a position and queues that position when the state
// is new or has become wider.
bool CVerifier::Merge(int32_t p_iPos, const CCells& p_krCells)
{
    const auto iPos = static_cast<size_t>(p_iPos);
    if (p_iPos >= m_iWords) {
        return Fail("runs past the end of the code");
    }
    CCells& rxState = m_vxStates[iPos];
    bool bChanged = !m_vbSeen[iPos];
    if (bChanged) {
        // The first arrival pays for the cells it stores. Later arrivals reuse the same storage
        // and cost nothing here.
        m_iBudget -= static_cast<int64_t>(p_krCells.size());
        rxState = p_krCells;
        m_vbSeen[iPos] = true;
    } else if (rxState.size() != p_krCells.size()) {
        // A local is addressed by its index from the bottom and an operand from the top, so paths
        // arriving with 3 and 4 cells could not be described by one state.
        return Fail("stack heights disagree where paths meet");
    }
    for (size_t i = 0; i < rxState.size(); ++i) {
        const SCell xJoined = Combine(rxState[i], p_krCells[i]);
        bChanged = bChanged || !(xJoined == rxState[i]);
        rxState[i] = xJoined;
    }
    // A position already waiting is not queued twice; its walk will start from the newest state
    // anyway.
    if (bChanged && !m_vbQueued[iPos]) {
        m_vbQueued[iPos] = true;
        m_viWork.push_back(p_iPos);
    }
    return m_iBudget >= 0 || Fail("too large to verify");
}

// Follows one straight run of instructions until control stops falling through or a join is met. A
// conditional jump hands its cells to the target and then goes on with the next instruction.
bool CVerifier::Walk(int32_t p_iPos, CCells& p_rxCells)
{
    for (int32_t iPos = p_iPos;;) {
        SFlow xFlow;
        m_iPos = iPos;
        if (!Step(iPos, p_rxCells, xFlow)) {
            return false;
        }
        if (xFlow.m_iTarget >= 0 && !Merge(xFlow.m_iTarget, p_rxCells)) {
            return false;
        }
        if (!xFlow.m_bFalls) {
            return true;
        }
        iPos += GetInstructionLength(GetOpcode(m_pkCode[iPos]));
        // Falling into a join goes through Merge like a jump does, so the run ends here and is
        // resumed from the combined state. Running off the end takes the same way and fails there.
        if (iPos >= m_iWords || m_vbJoin[static_cast<size_t>(iPos)]) {
            return Merge(iPos, p_rxCells);
        }
    }
}

bool CVerifier::Push(CCells& p_rxCells, EKind p_eKind, int32_t p_iCount)
{
    // Added in 64 bits so a large count cannot wrap. With 8190 cells, pushing 2 reaches the limit
    // and passes, while 3 is refused.
    if (static_cast<int64_t>(p_rxCells.size()) + p_iCount > kiMaxHeight) {
        return Fail("frame too deep");
    }
    p_rxCells.insert(p_rxCells.end(), static_cast<size_t>(p_iCount), SCell{p_eKind, -1});
    return true;
}

bool CVerifier::Pop(CCells& p_rxCells, char p_cLetter, SCell* po_pxCell)
{
    if (p_rxCells.empty()) {
        return Fail("stack underflow");
    }
    if (!Accepts(p_cLetter, p_rxCells.back().m_eKind)) {
        return Fail(p_cLetter == 'p' ? "a cell that is no instance is used as one"
                                     : "a return word is used as a value");
    }
    if (po_pxCell != nullptr) {
        *po_pxCell = p_rxCells.back();
    }
    p_rxCells.pop_back();
    return true;
}

// Locals lie at the bottom of the same vector that holds the operands, so index 0 is the first
// cell ever pushed. The pointer becomes stale once a push makes the vector grow.
SCell* CVerifier::Local(CCells& p_rxCells, uint32_t p_iLocal)
{
    if (p_iLocal >= p_rxCells.size()) {
        Fail("local variable outside the frame");
        return nullptr;
    }
    return &p_rxCells[p_iLocal];
}

const EKind* CVerifier::Param(uint32_t p_iParam)
{
    if (p_iParam >= m_veFrame.size()) {
        Fail("parameter outside the frame");
        return nullptr;
    }
    return &m_veFrame[p_iParam];
}

bool CVerifier::Step(int32_t p_iPos, CCells& p_rxCells, SFlow& po_rxFlow)
{
    const uint32_t iOpcode = GetOpcode(m_pkCode[p_iPos]);
    const uint32_t iOperand = GetOperand(m_pkCode[p_iPos]);
    const uint32_t* pkExtra = m_pkCode + p_iPos + 1;
    const SOpcodeInfo& krInfo = *GetOpcodeInfo(iOpcode);
    // A '*' marks opcodes whose effect depends on the operand or extra words. Each of the three
    // helpers returns true for opcodes it does not know, so they can be chained. Flow comes last
    // in both cases, so a jump target receives the cells as they are after the instruction's pops.
    if (krInfo.m_pkPopKinds[0] != '*') {
        return StepByTable(krInfo, p_rxCells) && StepFlow(p_iPos, p_rxCells, po_rxFlow);
    }
    return StepFrame(iOpcode, iOperand, p_rxCells) && StepStack(iOpcode, iOperand, pkExtra, p_rxCells) &&
           StepObject(iOpcode, iOperand, pkExtra, p_rxCells) && StepFlow(p_iPos, p_rxCells, po_rxFlow);
}

bool CVerifier::StepByTable(const SOpcodeInfo& p_krInfo, CCells& p_rxCells)
{
    // The first pop letter applies to the top cell, and the last push letter ends up on top.
    for (const char* pkLetter = p_krInfo.m_pkPopKinds; *pkLetter != 0; ++pkLetter) {
        if (!Pop(p_rxCells, *pkLetter)) {
            return false;
        }
    }
    for (const char* pkLetter = p_krInfo.m_pkPushKinds; *pkLetter != 0; ++pkLetter) {
        if (!Push(p_rxCells, PushedKind(*pkLetter))) {
            return false;
        }
    }
    return true;
}

// Locals and parameters by index.
bool CVerifier::StepFrame(uint32_t p_iOpcode, uint32_t p_iOperand, CCells& p_rxCells)
{
    SCell xValue;
    switch (p_iOpcode) {
    case OP_LDVAR: {
        const SCell* pkLocal = Local(p_rxCells, p_iOperand);
        if (pkLocal == nullptr) {
            return false;
        }
        // The cell is copied before the push, which may move the vector's storage. Replacing the
        // pushed zero then carries over the return address along with the kind.
        xValue = *pkLocal;
        if (!Push(p_rxCells, EKind::kZero)) {
            return false;
        }
        p_rxCells.back() = xValue;
        return true;
    }
    case OP_STVAR: {
        // The value is popped before the slot is addressed.
        if (!Pop(p_rxCells, 'a', &xValue)) {
            return false;
        }
        // With 3 cells on the stack, index 2 is refused, because the pop has left just indices 0
        // and 1.
        SCell* pxLocal = Local(p_rxCells, p_iOperand);
        if (pxLocal != nullptr) {
            *pxLocal = xValue;
        }
        return pxLocal != nullptr;
    }
    case OP_LDPARAM:
    case OP_DUPI: {
        // The declared kind is pushed, not the kind last stored. This holds because STPARAM
        // refuses cells that do not fit the declaration.
        const EKind* pkParam = Param(p_iOperand);
        return pkParam != nullptr && Push(p_rxCells, *pkParam);
    }
    case OP_STPARAM: {
        const EKind* pkParam = Param(p_iOperand);
        const bool bInstance = pkParam != nullptr && *pkParam == EKind::kInstance;
        // The letter 'i' merely rules out a return word; instances, references and unknown cells
        // are turned away by the plain test below.
        if (pkParam == nullptr || !Pop(p_rxCells, bInstance ? 'p' : 'i', &xValue)) {
            return false;
        }
        // The caller reads its argument and result cells as declared.
        const bool bPlainValue = IsPlain(xValue.m_eKind) || xValue.m_eKind == EKind::kZero;
        return bInstance || bPlainValue || Fail("a cell that is no plain value is stored into a plain parameter");
    }
    case OP_STPARAMP:
        return Fail("store through a parameter address");
    case OP_CRESIMPLEORG:
        return Local(p_rxCells, p_iOperand) != nullptr && Push(p_rxCells, EKind::kInstance);
    case OP_CRESIMPLEORGP:
        return Param(p_iOperand) != nullptr && Push(p_rxCells, EKind::kInstance);
    case OP_PTRCOPY: {
        const EKind* pkParam = Param(p_iOperand);
        if (pkParam == nullptr || *pkParam != EKind::kInstance) {
            return Fail("pointer copy of a parameter that is no instance");
        }
        return Push(p_rxCells, EKind::kReference);
    }
    case OP_VAL2P:
        return Fail("address of a stack entry counted from the bottom");
    default:
        return true;
    }
}

bool CVerifier::StepStack(uint32_t p_iOpcode, uint32_t p_iOperand, const uint32_t* p_pkExtra, CCells& p_rxCells)
{
    const auto iCount = static_cast<int32_t>(p_iOperand);
    switch (p_iOpcode) {
    case OP_PUSH:
        // A nonzero word is taken as int whatever it encodes, so it cannot pass as an instance.
        return Push(p_rxCells, p_pkExtra[0] == 0 ? EKind::kZero : EKind::kInt);
    case OP_PUSHN:
        return Push(p_rxCells, EKind::kZero, iCount);
    case OP_POPN:
    case OP_POPVN:
        for (int32_t i = 0; i < iCount; ++i) {
            if (!Pop(p_rxCells, p_iOpcode == OP_POPVN ? 'p' : 'a')) {
                return false;
            }
        }
        return true;
    case OP_DUP:
    case OP_DUPN: {
        if (p_rxCells.empty()) {
            return Fail("stack underflow");
        }
        const SCell xTop = p_rxCells.back();
        if (!Push(p_rxCells, xTop.m_eKind, p_iOpcode == OP_DUP ? 1 : iCount)) {
            return false;
        }
        // Push sets just the kind, so the new cells are filled again with the whole cell to keep a
        // return address.
        std::fill(p_rxCells.end() - (p_iOpcode == OP_DUP ? 1 : iCount), p_rxCells.end(), xTop);
        return true;
    }
    case OP_SWAP:
        if (p_rxCells.size() < 2) {
            return Fail("stack underflow");
        }
        std::swap(p_rxCells[p_rxCells.size() - 1], p_rxCells[p_rxCells.size() - 2]);
        return true;
    default:
        return true;
    }
}

// Instructions that make instances in locals or replace the top instance.
bool CVerifier::StepObject(uint32_t p_iOpcode, uint32_t p_iOperand, const uint32_t* p_pkExtra, CCells& p_rxCells)
{
    uint32_t iLocal = p_iOperand;
    EKind eAfter = EKind::kInstance;
    switch (p_iOpcode) {
    case OP_NEW: {
        // The low 16 bits count down from the top: with 5 cells, depth 1 replaces the cell at
        // index 3. The old content does not matter, as it is overwritten.
        const uint32_t iDepth = p_pkExtra[0] & 0xFFFF;
        if (iDepth >= p_rxCells.size()) {
            return Fail("new instance stored outside the frame");
        }
        p_rxCells[p_rxCells.size() - iDepth - 1] = SCell{EKind::kInstance, -1};
        return true;
    }
    case OP_ASSIGNREF:
    case OP_INPCOPY:
    case OP_CAST:
    case OP_CASTV: {
        // ASSIGNREF takes two instances and leaves one; the other three replace the top instance
        // by another.
        if ((p_iOpcode == OP_ASSIGNREF && !Pop(p_rxCells, 'p')) || !Pop(p_rxCells, 'p')) {
            return false;
        }
        return Push(p_rxCells, EKind::kInstance);
    }
    case OP_CONSTRUCT:
    case OP_CONSTRUCTPTR:
        iLocal = p_pkExtra[0];
        // A simple type, or one without a class descriptor, leaves zero in the local, so later
        // code may treat it as null but not as a new instance.
        if (p_iOpcode == OP_CONSTRUCT && (IsSimpleTypeID(static_cast<int32_t>(p_iOperand)) ||
                                          m_krTypes.GetClassDesc(static_cast<int32_t>(p_iOperand)) == nullptr)) {
            eAfter = EKind::kZero;
        }
        break;
    case OP_CONSTRUCTARRAY:
        // The local sits in bits 16 to 30 of the extra word, and the top bit is masked off: both
        // 0x00030002 and 0x80030002 name local 3.
        iLocal = (p_pkExtra[0] >> 16) & 0x7FFF;
        break;
    case OP_DESTROYVAR:
    // A destroyed local becomes zero, which still counts as a pointer, so destroying it again or
    // constructing into it passes.
    case OP_DESTROYVARSIMPLE:
        eAfter = EKind::kZero;
        break;
    case OP_LDVARCOMPLEX:
        break;
    default:
        return true;
    }
    SCell* pxLocal = Local(p_rxCells, iLocal);
    if (pxLocal == nullptr) {
        return false;
    }
    // An occupied slot keeps its value when the construction is refused;
    // the others read the slot as an instance.
    const bool bOverwrites = p_iOpcode == OP_CONSTRUCTPTR || (p_iOpcode == OP_CONSTRUCT && eAfter == EKind::kZero);
    if (!bOverwrites && !IsPointer(pxLocal->m_eKind)) {
        return Fail("a local that is no instance is used as one");
    }
    *pxLocal = SCell{eAfter, -1};
    // LDVARCOMPLEX is the one case here that also pushes; the others just change the local. The
    // push comes after the write because it may invalidate the pointer to the local.
    return p_iOpcode != OP_LDVARCOMPLEX || Push(p_rxCells, EKind::kInstance);
}

bool CVerifier::StepFlow(int32_t p_iPos, CCells& p_rxCells, SFlow& po_rxFlow)
{
    const uint32_t iOpcode = GetOpcode(m_pkCode[p_iPos]);
    const uint32_t* pkExtra = m_pkCode + p_iPos + 1;
    if (iOpcode >= OP_JMP && iOpcode <= OP_JLE) {
        po_rxFlow.m_iTarget = static_cast<int32_t>(pkExtra[0]);
        po_rxFlow.m_bFalls = iOpcode != OP_JMP;
        return true;
    }
    switch (iOpcode) {
    case OP_LCALL: {
        // LCALL is three words long, so the default return address is the position plus 3. The
        // same rule is applied in MarkJoins and the two must agree, or the return position would
        // not be marked as a join.
        const int32_t iReturn = pkExtra[1] == 0xFFFFFFFFu ? p_iPos + 3 : static_cast<int32_t>(pkExtra[1]);
        return RunBlock(static_cast<int32_t>(pkExtra[0]), iReturn, p_rxCells, po_rxFlow);
    }
    case OP_LRET: {
        SCell xReturn;
        if (!Pop(p_rxCells, 'a', &xReturn)) {
            return false;
        }
        // The target of LRET comes from the cell itself, so it has to be a return word whose
        // address is still known; one combined with another address has become unknown and fails.
        if (xReturn.m_eKind != EKind::kReturn) {
            return Fail("LRET takes a cell that is no return word");
        }
        po_rxFlow.m_iTarget = xReturn.m_iReturnTo;
        po_rxFlow.m_bFalls = false;
        return true;
    }
    case OP_RET:
    case OP_HLT:
        // The caller finds its stack as it left it.
        po_rxFlow.m_bFalls = false;
        return p_rxCells.empty() || Fail("procedure ends with cells left on the stack");
    default:
        return true;
    }
}

// A block entered through LCALL runs straight to its LRET; it is walked
// for each call, so blocks shared by calls with other return addresses
// need no merged return word.
bool CVerifier::RunBlock(int32_t p_iBlock, int32_t p_iReturnTo, CCells& p_rxCells, SFlow& po_rxFlow)
{
    // Refusing nested calls keeps this function from recursing through Step and bounds the work of
    // a single LCALL by the remaining budget.
    if (m_bInBlock) {
        return Fail("LCALL inside a block entered through LCALL");
    }
    if (!Push(p_rxCells, EKind::kReturn)) {
        return false;
    }
    // The return word goes on top of the caller's cells, so the block sees the caller's locals
    // under their usual indices and can change them.
    p_rxCells.back().m_iReturnTo = p_iReturnTo;
    const int32_t iCaller = m_iPos;
    m_bInBlock = true;
    // Joins inside the block are ignored because a block has to run straight through. Every
    // instruction costs one unit of budget, so many calls of a long block are cut off in the end.
    for (int32_t iPos = p_iBlock; iPos < m_iWords && m_iBudget-- > 0;) {
        SFlow xFlow;
        m_iPos = iPos;
        if (!Step(iPos, p_rxCells, xFlow)) {
            return false;
        }
        const bool bReturned = GetOpcode(m_pkCode[iPos]) == OP_LRET;
        // Whatever jumps, returns or halts ends the block, but just LRET ends it well. The
        // position is set back to the LCALL, so that a bad exit and a later merge failure are both
        // reported there.
        if (bReturned || xFlow.m_iTarget >= 0 || !xFlow.m_bFalls) {
            m_bInBlock = false;
            m_iPos = iCaller;
            po_rxFlow = xFlow;
            return bReturned || Fail("a block entered through LCALL leaves it by a jump");
        }
        iPos += GetInstructionLength(GetOpcode(m_pkCode[iPos]));
    }
    return Fail(m_iBudget < 0 ? "too large to verify" : "a block entered through LCALL runs past the code");
}

}  // namespace

// Frames are gathered from all script classes first, since a procedure's parameters are declared
// by the methods that run it and not by the procedure. Empty procedure slots are skipped.
bool VerifyProcedures(const CTypeMgr& p_krTypes, const CProcTable& p_krProcs)
{
    SFrames xFrames = FindFrames(p_krTypes, p_krProcs.GetSlotCount());
    for (int32_t i = 0; i < p_krProcs.GetSlotCount(); ++i) {
        const CProcCode* pkProc = p_krProcs.Get(i);
        if (pkProc == nullptr) {
            continue;
        }
        const auto iProc = static_cast<size_t>(i);
        const char* pkReason = "run by methods with different parameters";
        int32_t iPos = 0;
        // A procedure with conflicting frames is refused without a walk and reported at word 0.
        if (!xFrames.m_vbMixed[iProc]) {
            // Each slot is visited once, so its frame can be moved out instead of copied.
            CVerifier xVerifier(p_krTypes, *pkProc, std::move(xFrames.m_vveFrames[iProc]));
            pkReason = xVerifier.Run() ? nullptr : xVerifier.Reason();
            iPos = xVerifier.Position();
        }
        if (pkReason != nullptr) {
            YLogHook::Log(kpkVerifyChannel, kiLogError, "archive: procedure %d (%s) word %d: %s", pkProc->m_iProcId,
                          pkProc->m_sName.c_str(), iPos, pkReason);
            return false;
        }
    }
    return true;
}
