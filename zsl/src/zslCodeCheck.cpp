/*
 * Judges the classes and procedures of a loaded program by inspection alone; nothing is run or
 * changed. The class side tests each script slot's base chain, inherited member count and type
 * ids, and hands back a reason string, or null for a pass, which the entry point logs. The
 * procedure side works in two passes: the first marks the words where instructions begin, the
 * second tests each marked instruction against those marks, the type manager and the constant
 * pools. Ids are looked up in the type manager, so the descriptors must be in place before either
 * side is called. Both sides stop at their first failure.
 */
#include "zslCodeCheck.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslOpcodes.h"
#include "zsl/zslProgramProcs.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslTypeMgr.h"

#include <vector>

namespace {

constexpr const char* kpkCheckChannel = "Zsl.Process";

// Two sentinels pass beside real ids, so a type part that names no type does not fail the class by
// itself.
bool IsKnownOrNone(const CTypeMgr& p_krTypes, int32_t p_iTypeId)
{
    return p_iTypeId == kiTypeNone || p_iTypeId == kiTypeNull || p_krTypes.IsTypeIDValid(p_iTypeId);
}

// Recurses into the element part and each signature entry, because a valid outer id says nothing
// about the types nested inside it. A part with neither ends the recursion after the id test.
bool CheckTypePart(const CTypeMgr& p_krTypes, const CTypePart& p_krType)
{
    if (!IsKnownOrNone(p_krTypes, p_krType.m_iTypeId)) {
        return false;
    }
    const CTypeRefExt* pkElement = p_krType.GetElementPart();
    if (pkElement != nullptr && !CheckTypePart(p_krTypes, pkElement->m_xElement)) {
        return false;
    }
    const CTypeSigPart* pkSignature = p_krType.GetSignaturePart();
    if (pkSignature != nullptr) {
        for (const CTypePart& rkEntry : pkSignature->m_vxEntries) {
            if (!CheckTypePart(p_krTypes, rkEntry)) {
                return false;
            }
        }
    }
    return true;
}

// Slots without an own entry are skipped. Return and parameter types go through the same recursive
// test as member types.
bool CheckMethodTypes(const CTypeMgr& p_krTypes, const CClassDesc& p_krClass)
{
    for (int32_t i = 0; i < p_krClass.m_xMethods.GetSlotCount(); ++i) {
        const CMethodEntry* pkEntry = p_krClass.m_xMethods.GetOwnEntry(i);
        if (pkEntry == nullptr) {
            continue;
        }
        if (!CheckTypePart(p_krTypes, pkEntry->m_xReturnType)) {
            return false;
        }
        for (const CTypeRef& rkParam : pkEntry->m_xSignature.m_vxParams) {
            if (!CheckTypePart(p_krTypes, rkParam)) {
                return false;
            }
        }
    }
    return true;
}

// Returns the reason of the first failed test, or null when the class passes. The order matters:
// the base is known to exist and the chain to be free of loops before the base's member count is
// relied on.
const char* CheckClass(const CTypeMgr& p_krTypes, const CScriptClassDesc& p_krClass)
{
    const int32_t iBase = p_krClass.m_iBaseTypeId;
    if (iBase != kiTypeNone && p_krTypes.GetClassDesc(iBase) == nullptr) {
        return "base class does not exist";
    }
    if (!p_krClass.HasSoundBaseChain()) {
        return "base classes form a loop";
    }
    // Member indices of compiled code count on the base's layout.
    const CClassDesc* pkBase = iBase != kiTypeNone ? p_krTypes.GetClassDesc(iBase) : nullptr;
    // A base with 2 inherited and 3 own members counts 5, so this class must record 5 inherited
    // members; a class without a base must record 0. Any other number would shift the index of
    // every own member.
    if (p_krClass.m_iInheritedMembers != (pkBase != nullptr ? pkBase->GetMemberCount() : 0)) {
        return "inherited member count differs from the base class";
    }
    for (const CClassMember& rkMember : p_krClass.m_vxMembers) {
        if (!CheckTypePart(p_krTypes, rkMember.m_xType)) {
            return "member of unknown type";
        }
    }
    if (!CheckMethodTypes(p_krTypes, p_krClass)) {
        return "method of unknown type";
    }
    // Each id needs a class descriptor here; being a valid type id is not enough.
    for (int32_t iTypeId : p_krClass.m_viReferencedTypes) {
        if (p_krTypes.GetClassDesc(iTypeId) == nullptr) {
            return "refers to a class that does not exist";
        }
    }
    return nullptr;
}

// Instruction starts of a procedure; false when the last one lacks words.
bool MarkInstructions(const CProcCode& p_krProc, std::vector<bool>& po_rvbStart, int32_t& po_riBad)
{
    const int32_t iWords = p_krProc.m_viCode.NumEntries();
    po_rvbStart.assign(static_cast<size_t>(iWords), false);
    for (int32_t iPos = 0; iPos < iWords;) {
        const uint32_t iOpcode = GetOpcode(p_krProc.m_viCode[iPos]);
        // The opcode is looked up before its length is used, so an unknown one ends the pass at
        // once. A three-word LCALL at word 8 of a 10-word procedure would need 11 words and is
        // reported at word 8.
        if (GetOpcodeInfo(iOpcode) == nullptr || iPos + GetInstructionLength(iOpcode) > iWords) {
            po_riBad = iPos;
            return false;
        }
        po_rvbStart[static_cast<size_t>(iPos)] = true;
        iPos += GetInstructionLength(iOpcode);
    }
    return true;
}

// An id whose descriptor is null or no script class gives 0, so every constant index into it is
// refused by the callers' >= test.
int32_t PoolSize(const CTypeMgr& p_krTypes, int32_t p_iTypeId)
{
    const auto* pkScript = dynamic_cast<const CScriptClassDesc*>(p_krTypes.GetClassDesc(p_iTypeId));
    return pkScript != nullptr ? pkScript->m_xConstPool.NumEntries() : 0;
}

// Where the instruction names a type id: in the operand or the extra word.
bool TypeIdOf(uint32_t p_iOpcode, uint32_t p_iOperand, const uint32_t* p_pkExtra, int32_t& po_riTypeId)
{
    // The extra word is read just for the second group of opcodes. On false the out parameter
    // keeps its old value, so callers must test the result before using it.
    switch (p_iOpcode) {
    case OP_CALLSTATIC:
    case OP_NEW:
    case OP_CONSTRUCT:
    case OP_CONSTRUCTPTR:
    case OP_INPCOPY:
    case OP_CAST:
    case OP_CASTV:
        po_riTypeId = static_cast<int32_t>(p_iOperand);
        return true;
    case OP_LDRCONST:
    case OP_LDRSMEMBER:
    case OP_LDVARCOMPLEX:
    case OP_PTRCOPY:
        po_riTypeId = static_cast<int32_t>(p_pkExtra[0]);
        return true;
    default:
        return false;
    }
}

// Needs the marks of the whole procedure, since a jump may lead to a later word, and relies on the
// first pass having found the extra words present. Returns null when the instruction passes.
const char* CheckInstruction(const CTypeMgr& p_krTypes, const CProcCode& p_krProc, const std::vector<bool>& p_krvbStart,
                             int32_t p_iPos)
{
    const uint32_t iWord = p_krProc.m_viCode[p_iPos];
    const uint32_t iOpcode = GetOpcode(iWord);
    const uint32_t iOperand = GetOperand(iWord);
    const uint32_t* pkExtra = p_krProc.m_viCode.GetData() + p_iPos + 1;
    // Targets are compared unsigned, so a word such as 0xFFFFFFFF lies beyond the marks and is
    // refused. A target in the middle of an instruction fails too, because just the first word is
    // marked.
    const auto IsTarget = [&](uint32_t p_iTarget) { return p_iTarget < p_krvbStart.size() && p_krvbStart[p_iTarget]; };
    if ((iOpcode >= OP_JMP && iOpcode <= OP_JLE) || iOpcode == OP_LCALL) {
        if (!IsTarget(pkExtra[0])) {
            return "jump target outside the procedure";
        }
        // The value 0xFFFFFFFF asks LCALL to return to the instruction after it, so it is exempt
        // from the target test.
        if (iOpcode == OP_LCALL && pkExtra[1] != 0xFFFFFFFFu && !IsTarget(pkExtra[1])) {
            return "return address outside the procedure";
        }
    }
    int32_t iTypeId = kiTypeNone;
    // The type id is settled before the pool test below uses it for LDRCONST.
    if (TypeIdOf(iOpcode, iOperand, pkExtra, iTypeId) && !p_krTypes.IsTypeIDValid(iTypeId)) {
        return "unknown type id";
    }
    if (iOpcode == OP_LDRCONST && static_cast<int32_t>(iOperand) >= PoolSize(p_krTypes, iTypeId)) {
        return "constant index outside the pool";
    }
    // LDCONST carries no type id; its index counts in the pool of the class the procedure belongs
    // to. With 4 constants, indices 0 to 3 pass and 4 is refused.
    if (iOpcode == OP_LDCONST && p_krProc.m_pkClass != nullptr &&
        static_cast<int32_t>(iOperand) >= PoolSize(p_krTypes, p_krProc.m_pkClass->m_iTypeId)) {
        return "constant index outside the pool";
    }
    return nullptr;
}

}  // namespace

// Slots are numbered from kiFirstScriptType without gaps allowed: an empty slot makes the cast
// yield null and fails the program just like a descriptor of another kind.
bool CheckLoadedClasses(const CTypeMgr& p_krTypes)
{
    for (int32_t i = 0; i < p_krTypes.NumScriptSlots(); ++i) {
        const auto* pkClass = dynamic_cast<const CScriptClassDesc*>(p_krTypes.GetClassDesc(kiFirstScriptType + i));
        if (pkClass == nullptr) {
            YLogHook::Log(kpkCheckChannel, kiLogError, "archive: type %d is no script class", kiFirstScriptType + i);
            return false;
        }
        if (const char* pkReason = CheckClass(p_krTypes, *pkClass)) {
            YLogHook::Log(kpkCheckChannel, kiLogError, "archive: class %s: %s", pkClass->m_sName.c_str(), pkReason);
            return false;
        }
    }
    return true;
}

// An empty procedure has nothing to mark or test and passes.
bool CheckProcCode(const CTypeMgr& p_krTypes, const CProcCode& p_krProc)
{
    std::vector<bool> vbStart;
    int32_t iBad = 0;
    const char* pkReason = nullptr;
    if (!MarkInstructions(p_krProc, vbStart, iBad)) {
        pkReason = "unknown opcode or missing extra words";
    }
    // Steps word by word and skips those that are not marked as starts, so extra words are not
    // mistaken for opcodes. The loop ends as soon as a reason is set, which leaves iBad at the
    // failing instruction for the log.
    for (int32_t iPos = 0; pkReason == nullptr && iPos < p_krProc.m_viCode.NumEntries(); ++iPos) {
        if (vbStart[static_cast<size_t>(iPos)]) {
            pkReason = CheckInstruction(p_krTypes, p_krProc, vbStart, iPos);
            iBad = iPos;
        }
    }
    if (pkReason != nullptr) {
        YLogHook::Log(kpkCheckChannel, kiLogError, "archive: procedure %d (%s) word %d: %s", p_krProc.m_iProcId,
                      p_krProc.m_sName.c_str(), iBad, pkReason);
        return false;
    }
    return true;
}
