// Calls on receivers of the built-in types, through the built-in generators.
#include "zslcCompileBuiltin.h"

#include "zsl/zslClassDesc.h"
#include "zsl/zslProgramMethods.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslTypeMgr.h"
#include "zslcGenObject.h"
#include "zslcGenScalar.h"
#include "zslcMessages.h"
#include "zslcProcCodeEmitter.h"
#include "zslcSignatures.h"

namespace {

// Compiles calls whose receiver is a built-in type or a pointer, and calls of intrinsics.
// IsBuiltinReceiver tells whether a call belongs here; CompileBuiltinCall then sends null,
// pointers and scalars to CompileGenCall and the types from kiTypeVec2 to kiTypeProcRef to
// CompileObjCall. Both translate receiver and arguments into a generator's call record, let the
// generator work, and turn its answer into an SExprResult and an SCallShape. In type-only mode the
// same path yields the result type, but no emitter is passed to the object generators and no
// scratch slots are taken back.
bool IsPointerOperator(const YStr& p_krName)
{
    static const char* const s_apkNames[] = {"op_Delete",       "op_Equal",   "op_NotEqual",
                                             "op_Less",         "op_Greater", "op_LessEqual",
                                             "op_GreaterEqual", "op_Assign",  "SetInvalidateMsg"};
    for (const char* pkName : s_apkNames) {
        if (p_krName == pkName) {
            return true;
        }
    }
    return false;
}

// The null type counts as a pointer although its type part need not say so.
bool IsPointerReceiver(const SExprResult& p_krReceiver)
{
    return p_krReceiver.m_xType.m_iTypeId == kiTypeNull || p_krReceiver.m_xType.IsPointer();
}

CTypeRef ToTypeRef(int32_t p_iType, int32_t p_iQualifier)
{
    return CTypeRef(p_iType, p_iQualifier);
}

// Written into the result's signature: a signature built apart would be
// copied in whole, its parameter list included.
void RecordSignature(const YStr& p_krName, const std::vector<SGenArg>& p_krArgs, CMethodSignature& po_rxSignature)
{
    po_rxSignature.m_sName = p_krName;
    po_rxSignature.m_vxParams.Clear();
    for (const SGenArg& rkArg : p_krArgs) {
        // Just type and qualifier are recorded; the element part of an array argument is not
        // carried over.
        po_rxSignature.m_vxParams.AddEntry(ToTypeRef(rkArg.m_iType, rkArg.m_iQualifier));
    }
}

// Entry i belongs to argument i, so the order must stay that of the argument list.
std::vector<bool> Temporaries(const std::vector<SExprResult>& p_krArgs)
{
    std::vector<bool> vbTemps;
    for (const SExprResult& rkArg : p_krArgs) {
        vbTemps.push_back(rkArg.m_bTemporary);
    }
    return vbTemps;
}

// The generators' surroundings, completed with what only the call
// compiler knows: the class questions and the store into a variable.
SGenContext MakeContext(CCompiler& p_rxCompiler, const CGenClassInfo& p_krClasses, bool p_bTypeOnly)
{
    SGenContext xCtx = p_rxCompiler.MakeGenContext(p_bTypeOnly);
    // The context keeps the address of p_krClasses, so the caller's object has to outlive it. Both
    // callers declare it as a local before the context.
    xCtx.m_pxClasses = &p_krClasses;
    // Real compilation needs an emitter, so a context that came without one gets the compiler's
    // own.
    if (!p_bTypeOnly && xCtx.m_pxCode == nullptr) {
        xCtx.m_pxCode = &p_rxCompiler.Code();
    }
    // The lambda lives on in the returned context after this function ends. It holds a pointer to
    // the compiler, which therefore has to outlive the context.
    CCompiler* pxCompiler = &p_rxCompiler;
    xCtx.m_fnStore = [pxCompiler](int32_t p_iEntry, int32_t p_iLine) {
        return pxCompiler->Vars().EmitStore(p_iEntry, p_iLine, pxCompiler->IsStaticProcedure(), pxCompiler->GetError());
    };
    return xCtx;
}

// The generators work on a context held by the caller, so the scratch slots and the pending
// temporaries they noted there have to be handed to the compiler afterwards. A type-only pass
// leaves the compiler as it was.
void TakeBack(CCompiler& p_rxCompiler, const SGenContext& p_krCtx, bool p_bTypeOnly)
{
    if (p_bTypeOnly) {
        return;
    }
    p_rxCompiler.TakeScratchSlots(p_krCtx);
    if (p_krCtx.m_bUsesTemporaries) {
        p_rxCompiler.SetTemporariesPending();
    }
}

bool CompileGenCall(CCompiler& p_rxCompiler, const YStr& p_krName, int32_t p_iLine, const SExprResult& p_krReceiver,
                    const std::vector<SExprResult>& p_krArgs, bool p_bTypeOnly, SExprResult& po_rxResult,
                    SCallShape& po_rxShape)
{
    SGenCall xCall;
    xCall.m_sName = p_krName;
    xCall.m_vxArgs = MakeGenArgs(p_krArgs);
    xCall.m_iRecvType = p_krReceiver.m_xType.m_iTypeId;
    xCall.m_iRecvQualifier = p_krReceiver.m_xType.m_iQualifier;
    xCall.m_iRecvVar = p_krReceiver.m_iVarEntry;
    xCall.m_bRecvMutable = p_krReceiver.m_xType.m_iQualifier == kiQualReference;
    // A type name as receiver means a static call: there is no object, so neither the pointer nor
    // the reference generator below applies.
    xCall.m_bStatic = p_krReceiver.m_iKind == kiResTypeName;
    xCall.m_bRecvTemporary = p_krReceiver.m_bTemporary;
    xCall.m_iLine = p_iLine;

    const CGenClassInfo xClasses(p_rxCompiler);
    SGenContext xCtx = MakeContext(p_rxCompiler, xClasses, p_bTypeOnly);
    SGenResult xResult;
    bool bOk = false;
    // Pointers are tested before references, so a pointer receiver does not reach the scalar
    // generators. Static calls fall through to the value generator whatever their qualifier.
    if (IsPointerReceiver(p_krReceiver) && !xCall.m_bStatic) {
        bOk = GenPointerCall(xCall, xResult, xCtx);
    } else if (p_krReceiver.m_xType.m_iQualifier == kiQualReference && !xCall.m_bStatic) {
        bOk = GenScalarRefCall(xCall, xResult, xCtx);
    } else {
        bOk = GenScalarValueCall(xCall, xResult, xCtx);
    }
    // On failure po_rxResult and po_rxShape stay untouched and nothing is taken back from the
    // context.
    if (!bOk) {
        return false;
    }
    TakeBack(p_rxCompiler, xCtx, p_bTypeOnly);
    po_rxResult = SExprResult();
    po_rxResult.m_xType = CTypePart(xResult.m_iType, xResult.m_iQualifier);
    po_rxResult.m_bTemporary = xResult.m_bTemporary;
    // The recorded signature is the one the generator reports, which may differ from the call as
    // written. The temporaries below follow the actual arguments.
    RecordSignature(xResult.m_sSigName, xResult.m_vxSigArgs, po_rxResult.m_xCallSignature);
    po_rxResult.m_vbArgTemporaries = Temporaries(p_krArgs);
    // The scalar and pointer instructions consume receiver and arguments;
    // only the conversions to string write into a result cell.
    po_rxShape.m_bResultSlot = xResult.m_bObjectCall && xResult.m_iType != kiTypeVoid;
    po_rxShape.m_bCleanup = false;
    return true;
}

// Builds the key by which the object generators find a method: "Set" with arguments of types A and
// B gives "Set@A@B", and without arguments just "Set". Qualifiers are left out, so a value and a
// reference of the same type give the same key.
YStr ObjectSignature(const CCompiler& p_krCompiler, const YStr& p_krName, const std::vector<SExprResult>& p_krArgs)
{
    YStr sText = p_krName;
    for (const SExprResult& rkArg : p_krArgs) {
        sText += "@";
        sText += BareTypeName(p_krCompiler, rkArg.m_xType.m_iTypeId);
    }
    return sText;
}

// The element class's comparison: the method of that name whose single
// parameter is the class (by value or reference, else by pointer).
int32_t FindComparison(const CClassDesc& p_krClass, const char* p_pkName)
{
    // By value is tried first, so a class with both forms is compared through that one; -1 means
    // it has neither.
    for (int32_t iQualifier : {kiQualValue, kiQualPointer}) {
        const CMethodSignature xWanted(p_pkName, CTypeRef(p_krClass.m_iTypeId, iQualifier));
        const int32_t iSlot = p_krClass.m_xMethods.FindBySignature(xWanted, false);
        if (iSlot >= 0) {
            return iSlot;
        }
    }
    return -1;
}

// Whether p_pkClass is the archive class or derives from it.
bool IsArchiveClass(const CClassDesc* p_pkClass)
{
    // Climbs one base at a time. The depth limit ends the loop even if the base chain never
    // reaches null, and a null class simply gives false.
    for (int32_t i = 0; p_pkClass != nullptr && i < CClassDesc::kiMaxBaseDepth; ++i) {
        if (p_pkClass->m_sName == "CArc") {
            return true;
        }
        p_pkClass = p_pkClass->GetBaseClass(1);
    }
    return false;
}

// The element class's "DoYArc" whose parameter is the archive's class or
// one of its bases (by value or reference, else by pointer).
int32_t FindArchiveMethod(const CClassDesc& p_krElem, const CClassDesc* p_pkArc)
{
    // The archive's own class is tried before its bases, so the most specific method wins. For an
    // archive class X derived from CArc the order is X by value, X by pointer, CArc by value, CArc
    // by pointer.
    for (int32_t i = 0; p_pkArc != nullptr && i < CClassDesc::kiMaxBaseDepth; ++i) {
        for (int32_t iQualifier : {kiQualValue, kiQualPointer}) {
            const CMethodSignature xWanted("DoYArc", CTypeRef(p_pkArc->m_iTypeId, iQualifier));
            const int32_t iSlot = p_krElem.m_xMethods.FindBySignature(xWanted, false);
            if (iSlot >= 0) {
                return iSlot;
            }
        }
        p_pkArc = p_pkArc->GetBaseClass(1);
    }
    return -1;
}

// The facts about a single argument that the array generator cannot see.
void DescribeArrayArgument(const CCompiler& p_krCompiler, const std::vector<SExprResult>& p_krArgs,
                           CArrayElem& p_rxElem)
{
    // With no argument or several, the fields keep their defaults, as they do below for an
    // argument type without a class descriptor.
    if (p_krArgs.size() != 1) {
        return;
    }
    const CTypeMgr& rkTypes = p_krCompiler.Types();
    const CClassDesc* pkArg = rkTypes.GetClassDesc(p_krArgs[0].m_xType.m_iTypeId);
    const CClassDesc* pkElem = rkTypes.GetClassDesc(p_rxElem.m_iType);
    if (pkArg == nullptr) {
        return;
    }
    p_rxElem.m_bArgDerived = pkElem != nullptr && IsDerivedFrom(pkArg, pkElem);
    p_rxElem.m_bArgIsArc = IsArchiveClass(pkArg);
    // The slot is looked up in the element's class, so it needs both an archive argument and an
    // element type with a descriptor.
    if (p_rxElem.m_bArgIsArc && pkElem != nullptr) {
        p_rxElem.m_iArcSlot = FindArchiveMethod(*pkElem, pkArg);
    }
}

// What an array's element is compared with: the element class's equality
// and ordering methods, or the built-in comparison of a plain type.
CArrayElem MakeArrayElem(const CCompiler& p_krCompiler, const CTypePart& p_krArray)
{
    CArrayElem xElem;
    const CTypeRefExt* pkPart = p_krArray.GetElementPart();
    // Without an element part nothing is known about the elements, and the default description is
    // returned.
    if (pkPart == nullptr) {
        return xElem;
    }
    const CTypePart& rkElem = pkPart->m_xElement;
    xElem.m_iType = rkElem.m_iTypeId;
    xElem.m_sName = BareTypeName(p_krCompiler, rkElem.m_iTypeId);
    xElem.m_bPointer = rkElem.IsPointer();
    const CClassDesc* pkDesc = p_krCompiler.Types().GetClassDesc(rkElem.m_iTypeId);
    // Type ids above kiTypeProcRef lie outside the built-in range. For these classes the two
    // operator fields hold method slots, while for plain types below they hold results of the
    // signature hash, so a reader has to look at the element type first.
    if (pkDesc != nullptr && rkElem.m_iTypeId > kiTypeProcRef) {
        xElem.m_iEqualOp = FindComparison(*pkDesc, "op_Equal");
        xElem.m_iOrderOp = FindComparison(*pkDesc, "op_Greater");
        return xElem;
    }
    xElem.m_iEqualOp = CMSignatureHash::Find(YStr("op_Equal@") + xElem.m_sName);
    xElem.m_iOrderOp = CMSignatureHash::Find(YStr("op_Greater@") + xElem.m_sName);
    return xElem;
}

// Describes a procref by its parts, return type first. Entries R, A and B give the text "R@A@B",
// with R also stored as the return type.
CProcRefSig MakeProcRefSig(const CCompiler& p_krCompiler, const CTypePart& p_krType)
{
    CProcRefSig xSig;
    xSig.m_bProcRef = p_krType.m_iTypeId == kiTypeProcRef;
    xSig.m_sTypeText = p_krCompiler.TypeText(p_krType);
    const CTypeSigPart* pkPart = p_krType.GetSignaturePart();
    // For another type, or a procref without a signature part, the type text and the procref flag
    // are all that is filled in.
    if (!xSig.m_bProcRef || pkPart == nullptr) {
        return xSig;
    }
    for (int32_t i = 0; i < pkPart->m_vxEntries.NumEntries(); ++i) {
        const CTypePart& rkEntry = pkPart->m_vxEntries[i];
        // A part the declaration left unresolved is taken by its name.
        const int32_t iType =
            rkEntry.m_iTypeId != kiTypeNone ? rkEntry.m_iTypeId : p_krCompiler.Types().FindTypeByName(rkEntry.m_sName);
        if (i == 0) {
            xSig.m_iReturnType = iType;
            xSig.m_iReturnQualifier = rkEntry.m_iQualifier;
        } else {
            xSig.m_sParts += "@";
        }
        // A type that cannot be found even by name still contributes its written name, so the text
        // keeps one part per entry.
        xSig.m_sParts += iType == kiTypeNone ? rkEntry.m_sName : BareTypeName(p_krCompiler, iType);
    }
    return xSig;
}

// An array or procref result of the receiver's own type keeps its element
// or signature part, and so does an element of an array.
CTypePart ResultType(const CTypePart& p_krReceiver, const CObjCallResult& p_krResult)
{
    CTypePart xType(p_krResult.m_iType, p_krResult.m_iQualifier);
    const CTypeRefExt* pkElem = p_krReceiver.GetElementPart();
    // Copying the whole type part is what keeps the element or signature information; the freshly
    // built xType has just an id and a qualifier.
    if (p_krResult.m_iType == p_krReceiver.m_iTypeId) {
        xType = p_krReceiver;
    } else if (p_krReceiver.m_iTypeId == kiTypeArray && pkElem != nullptr &&
               pkElem->m_xElement.m_iTypeId == p_krResult.m_iType) {
        xType = pkElem->m_xElement;
    }
    // The copied part brought along the receiver's or the element's qualifier, so the generator's
    // own is put back.
    xType.m_iQualifier = p_krResult.m_iQualifier;
    return xType;
}

bool CompileObjCall(CCompiler& p_rxCompiler, const YStr& p_krName, int32_t p_iLine, const SExprResult& p_krReceiver,
                    const std::vector<SExprResult>& p_krArgs, bool p_bTypeOnly, SExprResult& po_rxResult,
                    SCallShape& po_rxShape)
{
    CObjCall xCall;
    xCall.m_sSignature = ObjectSignature(p_rxCompiler, p_krName, p_krArgs);
    xCall.m_iReceiverType = p_krReceiver.m_xType.m_iTypeId;
    xCall.m_bStatic = p_krReceiver.m_iKind == kiResTypeName;
    xCall.m_bReceiverIsVar = p_krReceiver.m_iVarEntry >= 0;
    xCall.m_bReceiverByRef = p_krReceiver.m_xType.m_iQualifier == kiQualReference;
    xCall.m_bReceiverMutable = xCall.m_bReceiverByRef;
    xCall.m_bReceiverTemp = p_krReceiver.m_bTemporary;
    xCall.m_iLine = p_iLine;
    // Records the element type of an array argument; with several array arguments the last one
    // counts.
    for (const SExprResult& rkArg : p_krArgs) {
        const CTypeRefExt* pkElem = rkArg.m_xType.GetElementPart();
        if (rkArg.m_xType.m_iTypeId == kiTypeArray && pkElem != nullptr) {
            xCall.m_iArgElemType = pkElem->m_xElement.m_iTypeId;
        }
    }
    // A null emitter asks the generator for the result type alone. Errors are still reported
    // through the compiler's error object.
    CProcCodeEmitter* pxEmit = p_bTypeOnly ? nullptr : &p_rxCompiler.Code();
    CObjCallResult xResult;
    bool bOk = false;
    const int32_t iType = xCall.m_iReceiverType;
    if (iType == kiTypeArray) {
        CArrayElem xElem = MakeArrayElem(p_rxCompiler, p_krReceiver.m_xType);
        DescribeArrayArgument(p_rxCompiler, p_krArgs, xElem);
        bOk = GenArrayCall(xCall, xElem, xResult, pxEmit, p_rxCompiler.GetError());
        // A type-only pass emits no code, so it records no reference to the element class either.
        if (bOk && !p_bTypeOnly) {
            p_rxCompiler.RecordReferencedClass(xElem.m_iType);
        }
    } else if (iType == kiTypeProcRef) {
        const CProcRefSig xRecv = MakeProcRefSig(p_rxCompiler, p_krReceiver.m_xType);
        // A default signature, not marked as a procref, stands in when there is not exactly one
        // argument.
        const CProcRefSig xArg =
            p_krArgs.size() == 1 ? MakeProcRefSig(p_rxCompiler, p_krArgs[0].m_xType) : CProcRefSig();
        bOk = GenProcRefCall(xCall, xRecv, xArg, xResult, pxEmit, p_rxCompiler.GetError());
    } else {
        bOk = GenObjectCall(xCall, xResult, pxEmit, p_rxCompiler.GetError());
    }
    if (!bOk) {
        return false;
    }
    // The receiver is still read below, for the result type and the temporary flag, so po_rxResult
    // must not be the same object as p_krReceiver.
    po_rxResult = SExprResult();
    po_rxResult.m_xType = ResultType(p_krReceiver.m_xType, xResult);
    po_rxResult.m_bTemporary = xResult.m_bTemp;
    RecordSignature(p_krName, MakeGenArgs(p_krArgs), po_rxResult.m_xCallSignature);
    po_rxResult.m_vbArgTemporaries = Temporaries(p_krArgs);
    po_rxShape.m_bResultSlot = xResult.m_iObjectCall != 0 && xResult.m_iType != kiTypeVoid;
    po_rxShape.m_bCleanup = !xResult.m_bNoCleanup;
    // A static call has no receiver object and so leaves no temporary behind.
    if (!p_bTypeOnly && p_krReceiver.m_bTemporary && !xCall.m_bStatic) {
        p_rxCompiler.SetTemporariesPending();  // CALLV handed the receiver to the temporaries
    }
    return true;
}

}  // namespace

YStr CGenClassInfo::GetTypeName(int32_t p_iType) const
{
    return BareTypeName(m_krCompiler, p_iType);
}

// Having no class descriptor is the whole test, so an unknown id also counts as plain.
bool CGenClassInfo::IsPlainType(int32_t p_iType) const
{
    return m_krCompiler.Types().GetClassDesc(p_iType) == nullptr;
}

// A type counts as its own base, even a plain one without a descriptor. Two different types are
// related only if both have descriptors.
bool CGenClassInfo::IsBaseOf(int32_t p_iBase, int32_t p_iDerived) const
{
    if (p_iBase == p_iDerived) {
        return true;
    }
    const CClassDesc* pkBase = m_krCompiler.Types().GetClassDesc(p_iBase);
    const CClassDesc* pkDerived = m_krCompiler.Types().GetClassDesc(p_iDerived);
    return pkBase != nullptr && pkDerived != nullptr && pkBase->IsBaseOf(pkDerived);
}

bool CGenClassInfo::ExportsDestructor(int32_t p_iType) const
{
    const CClassDesc* pkDesc = m_krCompiler.Types().GetClassDesc(p_iType);
    // Slot 1 is the destructor's, one of the fixed slots below the first free one. A type without
    // a descriptor exports none.
    return pkDesc != nullptr && pkDesc->m_xMethods.IsExported(1);
}

bool CGenClassInfo::IsCompiledClass(int32_t p_iType) const
{
    const CScriptClassDesc* pkClass = m_krCompiler.CurrentClass();
    // Outside a class there is no current class, and the answer is false for any type.
    return pkClass != nullptr && pkClass->m_iTypeId == p_iType;
}

// The built-in names come first; an empty one means the id is not built in, and the type manager
// is asked. ObjectSignature and the hash lookups in MakeArrayElem build their keys from this name,
// so a changed spelling would make them miss.
YStr BareTypeName(const CCompiler& p_krCompiler, int32_t p_iType)
{
    const char* pkBuiltin = ZslcBuiltinTypeName(p_iType);
    return *pkBuiltin != '\0' ? YStr(pkBuiltin) : p_krCompiler.Types().GetTypeName(p_iType);
}

// Keeps the argument order but drops variable entries and element parts. Code that needs those,
// such as DescribeArrayArgument, reads the SExprResult list instead.
std::vector<SGenArg> MakeGenArgs(const std::vector<SExprResult>& p_krArgs)
{
    std::vector<SGenArg> vxArgs;
    for (const SExprResult& rkArg : p_krArgs) {
        vxArgs.push_back(SGenArg{rkArg.m_xType.m_iTypeId, rkArg.m_xType.m_iQualifier, rkArg.m_bTemporary});
    }
    return vxArgs;
}

bool IsBuiltinReceiver(const YStr& p_krName, const SExprResult& p_krReceiver)
{
    const int32_t iType = p_krReceiver.m_xType.m_iTypeId;
    // Relies on the built-in type ids being contiguous from kiTypeVoid to kiTypeProcRef. For these
    // the method name does not matter.
    if (iType == kiTypeNull || (iType >= kiTypeVoid && iType <= kiTypeProcRef)) {
        return true;
    }
    // A pointer to a class is handled here just for the pointer operators: op_Equal on it gives
    // true, while a method named Run gives false and is left to the class.
    return p_krReceiver.m_xType.IsPointer() && p_krReceiver.m_iKind != kiResTypeName && IsPointerOperator(p_krName);
}

bool CompileBuiltinCall(CCompiler& p_rxCompiler, const YStr& p_krName, int32_t p_iLine, const SExprResult& p_krReceiver,
                        const std::vector<SExprResult>& p_krArgs, bool p_bTypeOnly, SExprResult& po_rxResult,
                        SCallShape& po_rxShape)
{
    const int32_t iType = p_krReceiver.m_xType.m_iTypeId;
    const bool bPointer = iType == kiTypeNull || p_krReceiver.m_xType.IsPointer();
    // Has to come before the range tests: a pointer keeps the type id of what it points to, so a
    // pointer to a vector would otherwise go to the object generators.
    if (p_krReceiver.m_iKind != kiResTypeName && bPointer) {
        return CompileGenCall(p_rxCompiler, p_krName, p_iLine, p_krReceiver, p_krArgs, p_bTypeOnly, po_rxResult,
                              po_rxShape);
    }
    if (iType >= kiTypeInt && iType <= kiTypeBitset) {
        return CompileGenCall(p_rxCompiler, p_krName, p_iLine, p_krReceiver, p_krArgs, p_bTypeOnly, po_rxResult,
                              po_rxShape);
    }
    if (iType >= kiTypeVec2 && iType <= kiTypeProcRef) {
        return CompileObjCall(p_rxCompiler, p_krName, p_iLine, p_krReceiver, p_krArgs, p_bTypeOnly, po_rxResult,
                              po_rxShape);
    }
    // Reached by types outside both ranges; the qualifier merely picks the wording of the internal
    // error.
    const char* pkText =
        p_krReceiver.m_xType.m_iQualifier == kiQualReference ? "unexpected native type" : "illegal type";
    return p_rxCompiler.Fail(kiMsgInternal, pkText, "", p_iLine);
}

// Intrinsics have no receiver, so the receiver fields of the call keep their defaults and there is
// no call shape to report.
EIntrinsicResult CompileIntrinsicCall(CCompiler& p_rxCompiler, const YStr& p_krName, int32_t p_iLine,
                                      const std::vector<SExprResult>& p_krArgs, bool p_bTypeOnly,
                                      SExprResult& po_rxResult)
{
    SGenCall xCall;
    xCall.m_sName = p_krName;
    xCall.m_vxArgs = MakeGenArgs(p_krArgs);
    xCall.m_iLine = p_iLine;
    const CGenClassInfo xClasses(p_rxCompiler);
    SGenContext xCtx = MakeContext(p_rxCompiler, xClasses, p_bTypeOnly);
    SGenResult xResult;
    const EIntrinsicResult eResult = CompileIntrinsic(xCall, xResult, xCtx);
    // Any outcome other than kCompiled is passed on as it is, with po_rxResult untouched, so the
    // caller must check it before reading the result.
    if (eResult != EIntrinsicResult::kCompiled) {
        return eResult;
    }
    TakeBack(p_rxCompiler, xCtx, p_bTypeOnly);
    po_rxResult = SExprResult();
    po_rxResult.m_xType = CTypePart(xResult.m_iType, xResult.m_iQualifier);
    RecordSignature(xResult.m_sSigName, xResult.m_vxSigArgs, po_rxResult.m_xCallSignature);
    po_rxResult.m_vbArgTemporaries = Temporaries(p_krArgs);
    return eResult;
}
