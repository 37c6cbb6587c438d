// Names and members: variables of the procedure, type names, procedure
// references, and the members and constants selected with "." from an
// object or a type name.
#include "zslcCompiler.h"

#include "zsl/zslClassDesc.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslTypeMgr.h"
#include "zslcMessages.h"
#include "zslcProcCodeEmitter.h"
#include "zslcVarTable.h"

namespace {

// What a name resolves to inside a class.
struct SFoundMember
{
    const CClassDesc* m_pkOwner = nullptr;
    int32_t m_iIndex = -1;  // within the owner's own members or constants
    bool m_bConst = false;
};

SFoundMember FindMember(const CClassDesc& p_krClass, const YStr& p_krName)
{
    SFoundMember xFound;
    xFound.m_iIndex = p_krClass.FindMemberOrConst(p_krName, &xFound.m_pkOwner, &xFound.m_bConst);
    return xFound;
}

// A member loads as a reference to its holder; a pointer member stays a
// pointer.
CTypePart MemberType(const CClassMember& p_krMember)
{
    CTypePart xType = p_krMember.m_xType;
    xType.m_iQualifier = xType.m_iQualifier == kiQualPointer ? kiQualPointer : kiQualReference;
    return xType;
}

class CNameCompiler
{
public:
    CNameCompiler(CCompiler& p_rxCompiler, const CExprToken& p_krNode, bool p_bTypeOnly, SExprResult& po_rxResult)
        : m_rxC(p_rxCompiler),
          m_sName(p_krNode.m_sText),
          m_iLine(p_krNode.m_iLine),
          m_bTypeOnly(p_bTypeOnly),
          m_rxResult(po_rxResult)
    {
    }

    bool OwnName(const CParseNode* p_pkScope, bool p_bAsReference);
    bool NameInType(const SExprResult& p_krType);
    bool NameOfObject(const SExprResult& p_krObject);

private:
    bool Emit(uint32_t p_iOpcode, int32_t p_iOperand)
    {
        return m_bTypeOnly || m_rxC.Code().Emit(m_iLine, p_iOpcode, p_iOperand);
    }
    void EmitWord(uint32_t p_iWord)
    {
        if (!m_bTypeOnly) {
            m_rxC.Code().EmitWord(p_iWord);
        }
    }
    bool IsOwnClass(const CClassDesc* p_pkClass) const { return p_pkClass == m_rxC.CurrentClass(); }
    const char* ClassName(const CClassDesc& p_krClass) const { return p_krClass.m_sName.c_str(); }

    // POPV and LDRMEMBERV hand a temporary object over to the VM's
    // temporaries, which CLTMPRES releases.
    void MarkTemporaryDropped(const SExprResult& p_krObject);
    // An object that is not needed for a static member or a constant.
    void DropObject(const SExprResult& p_krObject);
    bool CheckMemberAccess(const SFoundMember& p_krFound);
    bool LoadStaticMember(const SFoundMember& p_krFound);
    bool LoadConstant(const SFoundMember& p_krFound);
    // CONSTRUCTPROCREF on the object on top of the stack (pushed first with
    // p_bPushThis).
    bool ProcRef(const CClassDesc& p_krClass, int32_t p_iSlot, bool p_bPushThis);

    CCompiler& m_rxC;
    const YStr& m_sName;
    int32_t m_iLine;
    bool m_bTypeOnly;
    SExprResult& m_rxResult;
};

bool CNameCompiler::OwnName(const CParseNode* p_pkScope, bool p_bAsReference)
{
    CVarTable& rxVars = m_rxC.Vars();
    const int32_t iEntry = rxVars.Find(m_sName, p_pkScope);
    if (iEntry >= 0) {
        const CVarEntry& krEntry = rxVars.GetEntry(iEntry);
        if (krEntry.m_iKind == kiVarConst && krEntry.m_pkOwnerClass != nullptr) {
            return m_rxC.EmitConstantLoad(*krEntry.m_pkOwnerClass, krEntry.m_iSlot, m_iLine, m_bTypeOnly, m_rxResult);
        }
        if (!rxVars.EmitLoad(iEntry, m_iLine, m_rxC.IsStaticProcedure(), p_bAsReference, m_bTypeOnly,
                             m_rxResult.m_xType, m_rxC.GetError())) {
            return false;
        }
        const bool bPlainValue = krEntry.m_iKind != kiVarMember && krEntry.m_iQualifier == kiQualValue &&
                                 IsPlainTypeId(krEntry.m_xType.m_iTypeId);
        if (p_bAsReference && bPlainValue) {
            m_rxResult.m_xType.m_iQualifier = kiQualReference;
        }
        m_rxResult.m_iVarEntry = iEntry;
        return true;
    }
    const CScriptClassDesc* pkClass = m_rxC.CurrentClass();
    if (pkClass == nullptr) {
        return m_rxC.Fail(kiMsgUndeclaredVariable, m_sName.c_str(), nullptr, m_iLine);
    }
    const int32_t iType = m_rxC.Types().FindTypeInScope(pkClass->m_sName, m_sName);
    if (iType >= 0) {
        m_rxResult.m_iKind = kiResTypeName;
        m_rxResult.m_xType = CTypePart(iType, kiQualValue);
        return true;
    }
    const int32_t iSlot = pkClass->m_xMethods.FindMethod(m_sName);
    if (iSlot >= 0) {
        return ProcRef(*pkClass, iSlot, true);
    }
    return m_rxC.Fail(kiMsgUndeclaredVariable, m_sName.c_str(), nullptr, m_iLine);
}

bool CNameCompiler::NameInType(const SExprResult& p_krType)
{
    const CTypeMgr& krTypes = m_rxC.Types();
    const YStr sTypeName = krTypes.GetTypeName(p_krType.m_xType.m_iTypeId);
    YStr sNested = sTypeName;
    sNested += ".";
    sNested += m_sName;
    const int32_t iNested = krTypes.FindTypeByName(sNested);
    if (iNested >= 0) {
        m_rxResult.m_iKind = kiResTypeName;
        m_rxResult.m_xType = CTypePart(iNested, kiQualValue);
        return true;
    }
    const CClassDesc* pkClass = krTypes.GetClassDesc(p_krType.m_xType.m_iTypeId);
    if (pkClass == nullptr) {
        return m_rxC.Fail(kiMsgMustHaveClass, sTypeName.c_str(), nullptr, m_iLine);
    }
    const SFoundMember xFound = FindMember(*pkClass, m_sName);
    if (xFound.m_iIndex < 0) {
        return m_rxC.Fail(kiMsgMemberNotFound, m_sName.c_str(), sTypeName.c_str(), m_iLine);
    }
    if (xFound.m_bConst) {
        return LoadConstant(xFound);
    }
    if (!CheckMemberAccess(xFound)) {
        return false;
    }
    if (xFound.m_pkOwner->m_vxMembers[xFound.m_iIndex].m_iStatic == 0) {
        return m_rxC.Fail(kiMsgNotStaticMember, m_sName.c_str(), nullptr, m_iLine);
    }
    return LoadStaticMember(xFound);
}

bool CNameCompiler::NameOfObject(const SExprResult& p_krObject)
{
    const CTypePart& krType = p_krObject.m_xType;
    const CClassDesc* pkClass = m_rxC.Types().GetClassDesc(krType.m_iTypeId);
    if (krType.m_iQualifier == kiQualPointer || pkClass == nullptr || IsPlainTypeId(krType.m_iTypeId)) {
        return m_rxC.Fail(kiMsgMustHaveClass, m_rxC.TypeText(krType).c_str(), nullptr, m_iLine);
    }
    const SFoundMember xFound = FindMember(*pkClass, m_sName);
    if (xFound.m_iIndex >= 0 && xFound.m_bConst) {
        DropObject(p_krObject);
        return LoadConstant(xFound);
    }
    if (xFound.m_iIndex >= 0) {
        if (!CheckMemberAccess(xFound)) {
            return false;
        }
        if (xFound.m_pkOwner->m_vxMembers[xFound.m_iIndex].m_iStatic != 0) {
            DropObject(p_krObject);
            return LoadStaticMember(xFound);
        }
        // LDRMEMBERV hands the object over to the temporaries.
        MarkTemporaryDropped(p_krObject);
        const int32_t iMember = xFound.m_pkOwner->m_iInheritedMembers + xFound.m_iIndex;
        m_rxResult.m_xType = MemberType(xFound.m_pkOwner->m_vxMembers[xFound.m_iIndex]);
        return Emit(p_krObject.m_bTemporary ? OP_LDRMEMBERV : OP_LDRMEMBER, iMember);
    }
    const int32_t iSlot = pkClass->m_xMethods.FindMethod(m_sName);
    if (iSlot < 0) {
        return m_rxC.Fail(kiMsgProcRefUse, m_sName.c_str(), nullptr, m_iLine);
    }
    return ProcRef(*pkClass, iSlot, false);
}

void CNameCompiler::MarkTemporaryDropped(const SExprResult& p_krObject)
{
    if (p_krObject.m_bTemporary && !m_bTypeOnly) {
        m_rxC.SetTemporariesPending();
    }
}

void CNameCompiler::DropObject(const SExprResult& p_krObject)
{
    MarkTemporaryDropped(p_krObject);
    Emit(p_krObject.m_bTemporary ? OP_POPV : OP_POP, 0);
}

bool CNameCompiler::CheckMemberAccess(const SFoundMember& p_krFound)
{
    const CClassMember& krMember = p_krFound.m_pkOwner->m_vxMembers[p_krFound.m_iIndex];
    if (IsOwnClass(p_krFound.m_pkOwner)) {
        return true;
    }
    if (krMember.m_iExported == 0) {
        return m_rxC.Fail(kiMsgPrivateMember, m_sName.c_str(), ClassName(*p_krFound.m_pkOwner), m_iLine);
    }
    m_rxC.RecordReferencedClass(p_krFound.m_pkOwner->m_iTypeId);
    return true;
}

bool CNameCompiler::LoadStaticMember(const SFoundMember& p_krFound)
{
    const CClassDesc& krOwner = *p_krFound.m_pkOwner;
    m_rxResult.m_xType = MemberType(krOwner.m_vxMembers[p_krFound.m_iIndex]);
    const bool bOk = Emit(OP_LDRSMEMBER, krOwner.m_iInheritedMembers + p_krFound.m_iIndex);
    EmitWord(static_cast<uint32_t>(krOwner.m_iTypeId));
    return bOk;
}

bool CNameCompiler::LoadConstant(const SFoundMember& p_krFound)
{
    return m_rxC.EmitConstantLoad(*p_krFound.m_pkOwner, p_krFound.m_iIndex, m_iLine, m_bTypeOnly, m_rxResult);
}

bool CNameCompiler::ProcRef(const CClassDesc& p_krClass, int32_t p_iSlot, bool p_bPushThis)
{
    const CMethodTable& krMethods = p_krClass.m_xMethods;
    if (krMethods.IsOverloaded(m_sName)) {
        return m_rxC.Fail(kiMsgAmbiguous, "Procref is", m_sName.c_str(), m_iLine);
    }
    const CClassDesc* pkOwner = p_krClass.GetSlotOwner(p_iSlot);
    if (!IsOwnClass(pkOwner) && !krMethods.IsExported(p_iSlot)) {
        return m_rxC.Fail(kiMsgPrivateFunction, m_sName.c_str(), ClassName(p_krClass), m_iLine);
    }
    if (m_rxC.IsStaticProcedure()) {
        return m_rxC.Fail(kiMsgProcRefStatic, m_sName.c_str(), nullptr, m_iLine);
    }
    if (!IsOwnClass(&p_krClass)) {
        m_rxC.RecordReferencedClass(p_krClass.m_iTypeId);
    }
    DynArray<CTypePart> vxParts;
    vxParts.AddEntry(krMethods.GetReturnType(p_iSlot));
    for (const CTypeRef& krParam : krMethods.GetSignature(p_iSlot).m_vxParams) {
        vxParts.AddEntry(krParam);
    }
    m_rxResult.m_iKind = kiResProcRef;
    m_rxResult.m_xType = CTypePart(kiTypeProcRef, kiQualValue);
    m_rxResult.m_xType.SetSignaturePart(vxParts);
    // A new instance that nobody owns yet.
    m_rxResult.m_bTemporary = true;
    return (!p_bPushThis || Emit(OP_PUSHTHIS, 0)) && Emit(OP_CONSTRUCTPROCREF, p_iSlot);
}

}  // namespace

bool CCompiler::CompileMemberAccess(const CExprToken* p_pkNode, const CParseNode* p_pkScope, SExprResult& po_rxResult,
                                    bool p_bTypeOnly)
{
    return CompileName(p_pkNode, p_pkScope, po_rxResult, p_bTypeOnly, false);
}

bool CCompiler::CompileName(const CExprToken* p_pkNode, const CParseNode* p_pkScope, SExprResult& po_rxResult,
                            bool p_bTypeOnly, bool p_bAsReference)
{
    po_rxResult = SExprResult();
    CNameCompiler xName(*this, *p_pkNode, p_bTypeOnly, po_rxResult);
    const CExprToken* pkOwner = p_pkNode->GetChild(0);
    if (pkOwner == nullptr || pkOwner->m_iType == TT_Own) {
        return xName.OwnName(p_pkScope, p_bAsReference);
    }
    SExprResult xObject;
    if (!CompileExpression(pkOwner, p_pkScope, xObject, p_bTypeOnly, nullptr)) {
        return false;
    }
    switch (xObject.m_iKind) {
    case kiResOwnObject:
    case kiResBaseObject:
        return xName.OwnName(p_pkScope, p_bAsReference);
    case kiResTypeName:
        return xName.NameInType(xObject);
    default:
        return xName.NameOfObject(xObject);
    }
}
