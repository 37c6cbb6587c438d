/*
 * Builds the table of names a procedure can use and emits the code that sets up its parameters and
 * local frame. Build fills it in a fixed order: own members and constants, those of the base
 * classes, parameters, then locals; each step checks new names against what is already there.
 * Parameters that cannot stay where they were passed are copied into the frame as they are added.
 * Afterwards EmitStore and EmitMemberAccess turn entries into instructions, and the types of the
 * classes whose members are accessed are collected along the way.
 */
#include "zslcVarTable.h"

#include "zsl/zslClassDesc.h"
#include "zsl/zslCompileError.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslScriptClass.h"
#include "zslcMessages.h"
#include "zslcPrefixCheck.h"
#include "zslcProcCodeEmitter.h"

namespace {

void Report(CCompileError& p_rxErrors, int32_t p_iCode, const YStr& p_krText1, int32_t p_iLine,
            const char* p_pkText2 = nullptr)
{
    p_rxErrors.Set(CCompileError::kiStageCodeGen, p_iCode, p_krText1.c_str(), p_pkText2, p_iLine);
}

}  // namespace

// Makes the table reusable for the next procedure. The class and the emitter are kept as pointers,
// so both must outlive the use of the table.
void CVarTable::Reset(const CClassDesc* p_pkClass, CProcCodeEmitter& p_rxCode)
{
    m_vxEntries.Clear();
    m_viReferencedTypes.Clear();
    m_iLocalSlots = 0;
    m_iParamEntries = 0;
    m_iNextCopySlot = 0;
    m_pkClass = p_pkClass;
    m_pxCode = &p_rxCode;
}

// Null without a class or when the class has no process; AddParam turns that into an invalid type
// error.
const CTypeMgr* CVarTable::GetTypes() const
{
    return m_pkClass != nullptr && m_pkClass->GetProcess() != nullptr ? &m_pkClass->GetProcess()->GetTypeMgr()
                                                                      : nullptr;
}

YStr CVarTable::SourceFile() const
{
    return m_pxCode != nullptr ? m_pxCode->GetSourceFileName() : YStr("<nofilename>");
}

// Compares across all kinds of entry, which is what lets a parameter clash with a member or
// constant; -1 when the name is free.
int32_t CVarTable::FindAny(const YStr& p_krName) const
{
    for (int32_t i = 0; i < m_vxEntries.NumEntries(); ++i) {
        if (m_vxEntries[i].m_sName == p_krName) {
            return i;
        }
    }
    return -1;
}

bool CVarTable::Build(const CClassDesc* p_pkClass, CNodeList* p_pxBody, const CNodeListOf<CProcParam>& p_krParams,
                      CProcCodeEmitter& p_rxCode, int32_t p_iLine, int32_t& po_riFrameSizePos,
                      CCompileError& p_rxErrors)
{
    Reset(p_pkClass, p_rxCode);
    if (p_pkClass == nullptr) {
        Report(p_rxErrors, kiMsgInternal, "procedure without class", p_iLine);
        return false;
    }
    // The class itself goes in at depth 0 before its bases, so a clash is reported while the base
    // member is being added.
    if (!AddMembers(*p_pkClass, 0, p_rxErrors, p_iLine) || !AddConstants(*p_pkClass, p_rxErrors, p_iLine)) {
        return false;
    }
    // Most distant base first, so inherited members count down the chain.
    int32_t iDepth = 0;
    // Counts the bases up to kiMaxBaseDepth. For a class C on B on A it ends at 2, and the loop
    // below adds A at depth 2, then B at depth 1.
    while (iDepth < CClassDesc::kiMaxBaseDepth && p_pkClass->GetBaseClass(iDepth + 1) != nullptr) {
        ++iDepth;
    }
    for (int32_t i = iDepth; i >= 1; --i) {
        const CClassDesc& krBase = *p_pkClass->GetBaseClass(i);
        if (!AddMembers(krBase, i, p_rxErrors, p_iLine) || !AddConstants(krBase, p_rxErrors, p_iLine)) {
            return false;
        }
    }
    int32_t iIndex = 0;
    for (const CProcParam* pkParam : p_krParams) {
        if (!AddParam(*pkParam, iIndex++, p_rxErrors)) {
            return false;
        }
    }
    if (p_pxBody != nullptr && !DeclareLocals(*p_pxBody, p_rxErrors)) {
        return false;
    }
    // Taken just before OP_PUSHN is emitted, so the caller gets the place of the frame size. Code
    // for parameter copies was already emitted by AddParam and precedes it.
    po_riFrameSizePos = p_rxCode.GetPos();
    p_rxCode.Emit(p_iLine, OP_PUSHN, m_iLocalSlots);
    EmitPlaceholders(p_iLine);
    // Overflow is tested once, after everything is emitted; it fails the build without a message
    // from here.
    return !p_rxCode.HasOverflow();
}

// Static and instance slots are counted separately and start at 0 for each class, while the base
// index runs on through all inherited members. If A has an instance member and a static one and B
// has an instance member, their slots are 0, 0 and 0 but their base indexes 0, 1 and 2.
bool CVarTable::AddMembers(const CClassDesc& p_krOwner, int32_t p_iDepth, CCompileError& p_rxErrors, int32_t p_iLine)
{
    int32_t iStatic = 0;
    int32_t iInstance = 0;
    int32_t iInherited = 0;
    // Picks up the base index where the previous base class stopped; own members at depth 0 do not
    // count.
    for (const CVarEntry& krEntry : m_vxEntries) {
        iInherited += krEntry.m_iKind == kiVarMember && krEntry.m_iBaseDepth > 0 ? 1 : 0;
    }
    for (const CClassMember& krMember : p_krOwner.m_vxMembers) {
        if (FindAny(krMember.m_sName) >= 0) {
            Report(p_rxErrors, kiMsgVariableRedefinition, krMember.m_sName, p_iLine);
            return false;
        }
        // Only the class's own members are compared with its own methods; a base is not tested
        // again here.
        if (p_iDepth == 0 && p_krOwner.m_xMethods.HasMethod(krMember.m_sName)) {
            Report(p_rxErrors, kiMsgMemberMasksFunction, krMember.m_sName, p_iLine);
            return false;
        }
        CVarEntry& rxEntry = m_vxEntries[m_vxEntries.NewEntry()];
        rxEntry.m_sName = krMember.m_sName;
        rxEntry.m_iKind = kiVarMember;
        rxEntry.m_bDeclared = true;
        rxEntry.m_bStatic = krMember.m_iStatic != 0;
        rxEntry.m_pkOwnerClass = &p_krOwner;
        rxEntry.m_xType = krMember.m_xType;
        rxEntry.m_iQualifier = krMember.m_xType.m_iQualifier;
        rxEntry.m_iSlot = rxEntry.m_bStatic ? iStatic++ : iInstance++;
        if (p_iDepth > 0) {
            rxEntry.m_iBaseIndex = iInherited++;
            rxEntry.m_iBaseDepth = p_iDepth;
        }
    }
    return true;
}

bool CVarTable::AddConstants(const CClassDesc& p_krOwner, CCompileError& p_rxErrors, int32_t p_iLine)
{
    for (int32_t i = 0; i < p_krOwner.m_vxConsts.NumEntries(); ++i) {
        const CClassConst& krConst = p_krOwner.m_vxConsts[i];
        if (FindAny(krConst.m_sName) >= 0) {
            Report(p_rxErrors, kiMsgVariableRedefinition, krConst.m_sName, p_iLine);
            return false;
        }
        CVarEntry& rxEntry = m_vxEntries[m_vxEntries.NewEntry()];
        rxEntry.m_sName = krConst.m_sName;
        rxEntry.m_iKind = kiVarConst;
        rxEntry.m_bDeclared = true;
        rxEntry.m_pkOwnerClass = &p_krOwner;
        rxEntry.m_xType = CTypePart(krConst.m_iTypeId, kiQualValue);
        // The slot is the position in the owner's constant list and not a place in memory; the
        // value itself travels in m_iExtra.
        rxEntry.m_iSlot = i;
        rxEntry.m_iExtra = krConst.m_iValue;
    }
    return true;
}

// References and plain values stay in the parameter area under their own index; pointers and other
// values get a copy in the frame. The entry is added only once all of this has succeeded, so a
// failed parameter leaves no entry behind.
bool CVarTable::AddParam(const CProcParam& p_krParam, int32_t p_iIndex, CCompileError& p_rxErrors)
{
    const int32_t iLine = p_krParam.m_iLine;
    const CTypePart& krType = p_krParam.m_xType;
    const CTypeMgr* pkTypes = GetTypes();
    if (pkTypes == nullptr || krType.m_iTypeId == kiTypeVoid || !pkTypes->IsTypeIDValid(krType.m_iTypeId)) {
        Report(p_rxErrors, kiMsgInvalidType, krType.m_sName, iLine);
        return false;
    }
    const int32_t iExisting = FindAny(p_krParam.m_sName);
    if (iExisting >= 0) {
        // Inherited members and constants count as well, and get another message than two
        // parameters of the same name.
        const bool bMemberOrConst =
            m_vxEntries[iExisting].m_iKind == kiVarMember || m_vxEntries[iExisting].m_iKind == kiVarConst;
        Report(p_rxErrors, bMemberOrConst ? kiMsgParamMasksMember : kiMsgVariableRedefinition, p_krParam.m_sName,
               iLine);
        return false;
    }
    if (krType.m_iTypeId == kiTypeProcRef && krType.GetSignaturePart() == nullptr) {
        Report(p_rxErrors, kiMsgMissingTemplate, p_krParam.m_sName, iLine, pkTypes->GetTypeName(kiTypeProcRef).c_str());
        return false;
    }
    CVarEntry xEntry;
    xEntry.m_sName = p_krParam.m_sName;
    xEntry.m_bDeclared = true;
    xEntry.m_xType = krType;
    xEntry.m_iQualifier = krType.m_iQualifier;
    const bool bPlainValue = krType.m_iQualifier == kiQualValue && IsPlainTypeId(krType.m_iTypeId);
    if (krType.m_iQualifier == kiQualReference || bPlainValue) {
        xEntry.m_iKind = kiVarParam;
        xEntry.m_iSlot = p_iIndex;
        ++m_iParamEntries;
    } else if (!CopyParamIntoFrame(p_krParam, p_iIndex, xEntry, p_rxErrors)) {
        return false;
    }
    m_vxEntries.AddEntry(xEntry);
    // Runs after the entry is in the table, and its outcome does not affect the return value.
    CheckParamPrefix(pkTypes, p_krParam.m_sName, krType, SourceFile(), iLine);
    return true;
}

// Frame slots are numbered in the order the copies are emitted, apart from the parameter index.
// For a plain value, a non-plain value and a pointer, the first stays parameter 0, while the
// others get frame slots 0 and 1 with m_iPosition 1 and 2.
bool CVarTable::CopyParamIntoFrame(const CProcParam& p_krParam, int32_t p_iIndex, CVarEntry& p_rxEntry,
                                   CCompileError& p_rxErrors)
{
    const int32_t iTypeId = p_krParam.m_xType.m_iTypeId;
    if (p_krParam.m_xType.m_iQualifier == kiQualPointer) {
        m_pxCode->EmitWord(MakeInstruction(OP_PTRCOPY, static_cast<uint32_t>(p_iIndex)));
        // The type id is a second word belonging to OP_PTRCOPY, so nothing may be emitted between
        // the two.
        m_pxCode->EmitWord(static_cast<uint32_t>(iTypeId));
    } else {
        // Types from kiFirstWrapperType on need an assignment operator to be copied. The test
        // comes before any instruction, so a refusal leaves no half-emitted copy. GetTypes() was
        // checked for null by AddParam.
        if (iTypeId >= kiFirstWrapperType) {
            const CClassDesc* pkDesc = GetTypes()->GetClassDesc(iTypeId);
            if (pkDesc == nullptr || !pkDesc->m_xMethods.HasAssignOperator(true)) {
                Report(p_rxErrors, kiMsgMissingAssign, GetTypes()->GetTypeName(iTypeId), p_krParam.m_iLine);
                return false;
            }
        }
        m_pxCode->Emit(p_krParam.m_iLine, OP_DUPI, p_iIndex);
        m_pxCode->EmitInPlaceCopy(p_krParam.m_iLine, iTypeId, false);
    }
    p_rxEntry.m_iKind = kiVarFrame;
    p_rxEntry.m_iPosition = p_iIndex;
    p_rxEntry.m_iSlot = m_iNextCopySlot++;
    return true;
}

// Emits one OP_NOP for each parameter or frame variable that is a plain value and records its
// position in the entry. Build calls it after the locals are declared, so the positions follow the
// frame setup.
void CVarTable::EmitPlaceholders(int32_t p_iLine)
{
    for (CVarEntry& rxEntry : m_vxEntries) {
        const bool bVariable = rxEntry.m_iKind == kiVarParam || rxEntry.m_iKind == kiVarFrame;
        if (bVariable && rxEntry.m_iQualifier == kiQualValue && IsPlainTypeId(rxEntry.m_xType.m_iTypeId)) {
            rxEntry.m_iPlaceholderPos = m_pxCode->GetPos();
            m_pxCode->Emit(p_iLine, OP_NOP, 0);
        }
    }
}

// Emits the store for one entry and returns false after reporting an error. The index, a static
// procedure and a constant are tested before any emission, so a refused store adds no code.
bool CVarTable::EmitStore(int32_t p_iEntry, int32_t p_iLine, bool p_bStaticProc, CCompileError& p_rxErrors)
{
    if (p_iEntry < 0 || p_iEntry >= m_vxEntries.NumEntries() || m_pxCode == nullptr) {
        Report(p_rxErrors, kiMsgInternal, "variable entry", p_iLine);
        return false;
    }
    const CVarEntry& krEntry = m_vxEntries[p_iEntry];
    switch (krEntry.m_iKind) {
    case kiVarMember:
        if (p_bStaticProc && !krEntry.m_bStatic) {
            Report(p_rxErrors, kiMsgOwnMemberFromStatic, krEntry.m_sName, p_iLine);
            return false;
        }
        EmitMemberAccess(krEntry, p_iLine);
        m_pxCode->Emit(p_iLine, OP_PSTVAL, 0);
        m_pxCode->Emit(p_iLine, OP_POP, 0);
        return true;
    case kiVarParam:
        // AddParam files only plain values and references as kiVarParam, so the other branch
        // serves references, whose instruction takes an extra word from the entry.
        if (krEntry.m_iQualifier == kiQualValue) {
            m_pxCode->Emit(p_iLine, OP_STPARAM, krEntry.m_iSlot);
        } else {
            m_pxCode->Emit(p_iLine, OP_STPARAMP, krEntry.m_iSlot);
            m_pxCode->EmitWord(static_cast<uint32_t>(krEntry.m_iExtra));
        }
        return true;
    case kiVarFrame:
        // A pointer variable is loaded first and stored through with OP_PSTVAL; other frame
        // variables are written directly into their slot.
        if (krEntry.m_iQualifier != kiQualPointer) {
            m_pxCode->Emit(p_iLine, OP_STVAR, krEntry.m_iSlot);
        } else {
            m_pxCode->Emit(p_iLine, OP_LDVAR, krEntry.m_iSlot);
            m_pxCode->Emit(p_iLine, OP_PSTVAL, 0);
            m_pxCode->Emit(p_iLine, OP_POP, 0);
        }
        return true;
    default:
        // A constant's slot is an index into the class's constants, not a
        // frame slot: storing there would overwrite a local.
        Report(p_rxErrors, kiMsgNotLvalue, krEntry.m_sName, p_iLine);
        return false;
    }
}

// Own members are addressed by slot. An inherited static member needs its slot and the owner's
// type id, since slots restart in each class. An inherited instance member is reached from the
// object by its base index, which is unique across all bases.
void CVarTable::EmitMemberAccess(const CVarEntry& p_krEntry, int32_t p_iLine)
{
    AddReferencedType(p_krEntry.m_pkOwnerClass);
    if (p_krEntry.m_iBaseDepth == 0) {
        m_pxCode->Emit(p_iLine, p_krEntry.m_bStatic ? OP_LDSTCMEMBER : OP_LDMEMBER, p_krEntry.m_iSlot);
    } else if (p_krEntry.m_bStatic) {
        m_pxCode->Emit(p_iLine, OP_LDRSMEMBERPTRB, p_krEntry.m_iSlot);
        m_pxCode->EmitWord(static_cast<uint32_t>(p_krEntry.m_pkOwnerClass->m_iTypeId));
    } else {
        m_pxCode->Emit(p_iLine, OP_PUSHTHIS, 0);
        m_pxCode->Emit(p_iLine, OP_LDRMEMBER, p_krEntry.m_iBaseIndex);
    }
}

// Ignores null and classes with a negative type id; the list stays sorted and holds each id once,
// however often its members are used.
void CVarTable::AddReferencedType(const CClassDesc* p_pkClass)
{
    if (p_pkClass != nullptr && p_pkClass->m_iTypeId >= 0) {
        InsertSortedUnique(m_viReferencedTypes, p_pkClass->m_iTypeId);
    }
}
