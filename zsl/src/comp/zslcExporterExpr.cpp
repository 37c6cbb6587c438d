// The script exporter's expressions: literals, names and member accesses,
// method references, and the look-ups of names and types they need.
#include "zsl/zslClassDesc.h"
#include "zsl/zslConstParse.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslType.h"
#include "zsl/zslTypeMgr.h"
#include "zslc/zslcTree.h"
#include "zslcExportScope.h"
#include "zslcExporter.h"
#include "zslcLiteralValue.h"

namespace {

// The component list of a vector or matrix literal: its text's numbers
// joined by "f,". A whole number gets ".0": "2f" is no C++ literal.
YStr ExpVectorComponents(const YStr& p_krText)
{
    YStr sOut;
    YStr sNumber;
    // An empty number is ignored, so several blanks in a row produce no empty component. "1  2.5"
    // becomes "1.0f,2.5f".
    auto fnFlush = [&]() {
        if (sNumber.IsEmpty()) {
            return;
        }
        sOut.Append(sOut.IsEmpty() ? "" : ",");
        sOut += sNumber;
        sOut.Append(sNumber.Find('.') < 0 ? ".0f" : "f");
        sNumber.Empty();
    };
    for (int32_t i = 0; i < p_krText.GetLength(); ++i) {
        const char cChar = p_krText.GetAt(i);
        if (cChar == ' ' || cChar == '\t' || cChar == '\n' || cChar == '\r') {
            fnFlush();
        } else {
            sNumber += cChar;
        }
    }
    // The last number has no blank after it to trigger the flush.
    fnFlush();
    return sOut;
}

// "1 2 3 " as "1,2,3".
YStr ExpIntComponents(const YStr& p_krText)
{
    YStr sOut;
    bool bGap = false;
    for (int32_t i = 0; i < p_krText.GetLength(); ++i) {
        const char cChar = p_krText.GetAt(i);
        if (cChar == ' ' || cChar == '\t' || cChar == '\n' || cChar == '\r') {
            // A gap counts once something has been written, which drops leading blanks. The comma
            // waits for the next character, which drops trailing ones.
            bGap = !sOut.IsEmpty();
            continue;
        }
        if (bGap) {
            sOut += ',';
            bGap = false;
        }
        sOut += cChar;
    }
    return sOut;
}

// Each "::" and "__" read as ".".
YStr ExpDottedFromCpp(const YStr& p_krText)
{
    YStr sOut;
    for (int32_t i = 0; i < p_krText.GetLength(); ++i) {
        const char cChar = p_krText.GetAt(i);
        const char cNext = i + 1 < p_krText.GetLength() ? p_krText.GetAt(i + 1) : '\0';
        if ((cChar == ':' && cNext == ':') || (cChar == '_' && cNext == '_')) {
            sOut += '.';
            // Skips the second character of the pair, so "A::B__C" gives "A.B.C" and not doubled
            // points.
            ++i;
        } else {
            sOut += cChar;
        }
    }
    return sOut;
}

}  // namespace

// The replacement may be longer than the point: "A.B" with "::ZSL_INST_" gives "A::ZSL_INST_B".
YStr CScriptExporter::ReplaceDots(const YStr& p_krName, const char* p_pkWith)
{
    YStr sOut;
    for (int32_t i = 0; i < p_krName.GetLength(); ++i) {
        const char cChar = p_krName.GetAt(i);
        if (cChar == '.') {
            sOut.Append(p_pkWith);
        } else {
            sOut += cChar;
        }
    }
    return sOut;
}

// Stores the pointer alone, so the class must outlive its use here. With null, "this" has type -1
// and ResolveTypeName tries the plain name only.
void CScriptExporter::SetCurrentClass(const CClassDecl* p_pkClass)
{
    m_pkClass = p_pkClass;
}

// Callers return its result directly as their own failure. The message reads like "name
// (12):unknown var: foo", with the current file's name in front.
bool CScriptExporter::FailAt(int32_t p_iLine, const char* p_pkWhat, const YStr& p_krName)
{
    return Fail(YStr::Create("%s (%i):%s: %s", m_sFile.c_str(), static_cast<int>(p_iLine), p_pkWhat, p_krName.c_str()));
}

YStr CScriptExporter::InstanceWrapperName(int32_t p_iTypeId) const
{
    // Indexed by type id minus kiTypeVec2, so the ten names must stay in the order of the ids from
    // kiTypeVec2 to kiTypeColor.
    static const char* const s_apkValueWrappers[] = {"CInstVec2",  "CInstVec3", "CInstVec4",   "CInstMat2",
                                                     "CInstMat3",  "CInstMat4", "CInstString", "CInstRect",
                                                     "CInstPoint", "CInstColor"};
    if (p_iTypeId == kiTypeVoid) {
        return YStr("void");
    }
    if (p_iTypeId >= kiTypeVec2 && p_iTypeId <= kiTypeColor) {
        return YStr(s_apkValueWrappers[p_iTypeId - kiTypeVec2]);
    }
    if (p_iTypeId == kiTypeProcRef) {
        return YStr("CInstProcRef");
    }
    if (p_iTypeId < kiTypeVec2) {
        return YStr("CInstNativPtr");
    }
    const YStr sName = m_pkTypes != nullptr ? m_pkTypes->GetTypeName(p_iTypeId) : YStr();
    // Each level of a nested name gets its own prefix: "A.B" becomes "ZSL_INST_A::ZSL_INST_B".
    return YStr("ZSL_INST_") + ReplaceDots(sName, "::ZSL_INST_");
}

// Follows the same nesting as InstanceWrapperName. Without a type manager just the bare prefix
// remains.
YStr CScriptExporter::ClassWrapperName(int32_t p_iTypeId) const
{
    const YStr sName = m_pkTypes != nullptr ? m_pkTypes->GetTypeName(p_iTypeId) : YStr();
    return YStr("ZSL_CLASS_") + ReplaceDots(sName, "::ZSL_CLASS_");
}

// Overwrites po_rsName. A null signature gives "CProcRef<>"; on failure the text is left
// unfinished and must not be used.
bool CScriptExporter::ProcRefTypeName(const CTypeSigPart* p_pkSig, YStr& po_rsName)
{
    po_rsName = "CProcRef<";
    if (p_pkSig != nullptr) {
        for (int32_t i = 0; i < p_pkSig->m_vxEntries.NumEntries(); ++i) {
            const CTypePart& rkEntry = p_pkSig->m_vxEntries[i];
            // An entry without an id is resolved by name from inside the current class, so nested
            // types are found.
            const int32_t iType = rkEntry.m_iTypeId >= 0 ? rkEntry.m_iTypeId : ResolveTypeName(rkEntry.m_sName);
            YStr sType;
            if (!TypeName(iType, sType)) {
                return false;
            }
            po_rsName.Append(i > 0 ? "," : "");
            po_rsName += sType;
        }
    }
    po_rsName.Append(">");
    return true;
}

// Looks from the inside outwards, so a nested type hides an outer one of the same name. For class
// "A.B" and name "C" it tries "A.B.C", then "A.C", then plain "C". Gives -1 when there is no type
// manager.
int32_t CScriptExporter::ResolveTypeName(const YStr& p_krName) const
{
    if (m_pkTypes == nullptr) {
        return -1;
    }
    if (m_pkClass != nullptr && m_pkClass->m_pxDesc != nullptr) {
        // The class's own dotted name, then each shorter leading run of it.
        YStr sOuter = m_pkClass->m_pxDesc->m_sName;
        while (!sOuter.IsEmpty()) {
            const int32_t iFound = m_pkTypes->FindTypeByName(sOuter + "." + p_krName);
            if (iFound >= 0) {
                return iFound;
            }
            const int32_t iDot = sOuter.FindRev('.');
            // Dropping the last part shortens the name on each round; without a point it becomes
            // empty and ends the loop.
            sOuter = iDot >= 0 ? sOuter.Left(iDot) : YStr();
        }
    }
    return m_pkTypes->FindTypeByName(p_krName);
}

// Searches one class completely, members before constants before methods, and then goes on to its
// base, so the nearest class wins. A miss returns the untouched hit, which callers recognise by
// m_iFlags being -1.
CScriptExporter::SMemberHit CScriptExporter::LookupClassMember(const CClassDesc* p_pkDesc, const YStr& p_krName) const
{
    SMemberHit xHit;
    // Bounded by the number of types: a damaged chain cannot loop forever.
    for (int32_t iGuard = 0; p_pkDesc != nullptr && iGuard < 65536; ++iGuard) {
        const int32_t iMember = p_pkDesc->m_vxMembers.FindByName(p_krName);
        if (iMember >= 0) {
            const CTypePart& rkType = p_pkDesc->m_vxMembers[iMember].m_xType;
            xHit.m_iFlags = rkType.IsPointer() ? kiExpVarPointer : 0;
            xHit.m_iTypeId = rkType.m_iTypeId;
            // An array is reported by its element type plus a flag. CallResultType and
            // TranslateCall depend on this when they choose a method's result.
            if (rkType.m_iTypeId == kiTypeArray && rkType.GetElementPart() != nullptr) {
                const CTypePart& rkElem = rkType.GetElementPart()->m_xElement;
                xHit.m_iTypeId = rkElem.m_iTypeId;
                xHit.m_iFlags = kiExpVarArray | (rkElem.IsPointer() ? kiExpVarPointer : 0);
            } else if (rkType.m_iTypeId == kiTypeProcRef && rkType.GetSignaturePart() != nullptr &&
                       rkType.GetSignaturePart()->m_vxEntries.NumEntries() > 0) {
                // Entry 0 of the signature is the return type, and that is what the hit carries.
                // No slot is set, which is how TranslateMemberAccess tells a variable holding a
                // reference from a method itself.
                const CTypePart& rkRet = rkType.GetSignaturePart()->m_vxEntries[0];
                xHit.m_iTypeId = rkRet.m_iTypeId;
                xHit.m_iFlags = kiExpVarMethod | (rkRet.IsPointer() ? kiExpVarPointer : 0);
            }
            xHit.m_pkOwner = p_pkDesc;
            return xHit;
        }
        const int32_t iConst = p_pkDesc->m_vxConsts.FindByName(p_krName);
        if (iConst >= 0) {
            xHit.m_iFlags = 0;
            xHit.m_iTypeId = p_pkDesc->m_vxConsts[iConst].m_iTypeId;
            xHit.m_pkOwner = p_pkDesc;
            return xHit;
        }
        const int32_t iSlot = p_pkDesc->m_xMethods.FindMethod(p_krName);
        // A slot without an entry of its own belongs to a base class, so the search goes on there.
        // This makes m_pkOwner the class whose entry MethodReference later reads.
        if (iSlot >= 0 && p_pkDesc->m_xMethods.GetOwnEntry(iSlot) != nullptr) {
            const CTypeRef& rkRet = p_pkDesc->m_xMethods.GetOwnEntry(iSlot)->m_xReturnType;
            xHit.m_iTypeId = rkRet.m_iTypeId;
            xHit.m_iFlags = kiExpVarMethod | (rkRet.IsPointer() ? kiExpVarPointer : 0);
            xHit.m_pkOwner = p_pkDesc;
            xHit.m_iSlot = iSlot;
            return xHit;
        }
        p_pkDesc = p_pkDesc->m_iBaseTypeId >= 0 && m_pkTypes != nullptr
                       ? m_pkTypes->GetClassDesc(p_pkDesc->m_iBaseTypeId)
                       : nullptr;
    }
    return xHit;
}

// Appends to po_rsOut and recurses through sub-expressions, members and calls. Some kinds leave
// the mode or type id alone: a literal sets no mode and NULL sets no type, so callers must
// initialise both.
bool CScriptExporter::TranslateExpression(const CExprToken& p_krToken, CExportScope& p_rxScope, YStr& po_rsOut,
                                          int32_t& po_riMode, int32_t& po_riTypeId)
{
    const int32_t iCaret = p_krToken.m_iFlags;
    // The dereference opens two brackets that are closed after the operand, giving "(*(x))", so a
    // following member access applies to the result.
    po_rsOut.Append(iCaret == kiCaretRef ? "&" : (iCaret == kiCaretDeref ? "(*(" : ""));
    const int32_t iOwnType =
        m_pkClass != nullptr && m_pkClass->m_pxDesc != nullptr ? m_pkClass->m_pxDesc->m_iTypeId : -1;
    bool bOk = true;
    switch (p_krToken.m_iType) {
    case TT_Sub:
        if (p_krToken.GetChild(0) != nullptr) {
            bOk = TranslateExpression(*p_krToken.GetChild(0), p_rxScope, po_rsOut, po_riMode, po_riTypeId);
        }
        break;
    case TT_Own:
        // The implicit owner writes no text, and its mode makes the joiner empty, so a member
        // comes out as its bare name.
        po_riMode = kiExpModeImplicit;
        po_riTypeId = iOwnType;
        break;
    case TT_This:
        po_rsOut.Append("this");
        po_riMode = 1;
        po_riTypeId = iOwnType;
        break;
    case TT_Super:
        po_rsOut.Append("__super");
        // The static mode makes the next name join with "::", as in __super::Name.
        po_riMode = kiExpModeStatic;
        // Members after super are looked up in the base.
        po_riTypeId = m_pkClass != nullptr && m_pkClass->m_pxDesc != nullptr ? m_pkClass->m_pxDesc->m_iBaseTypeId : -1;
        break;
    case TT_Null:
        po_rsOut.Append("NULL");
        po_riMode = 1;
        break;
    case TT_Var:
        bOk = TranslateMemberAccess(p_krToken, p_rxScope, po_rsOut, po_riMode, po_riTypeId);
        break;
    case TT_Function:
        bOk = TranslateCall(p_krToken, p_rxScope, po_rsOut, po_riMode, po_riTypeId);
        break;
    default:
        bOk = TranslateLiteral(p_krToken, po_rsOut, po_riTypeId);
        break;
    }
    if (!bOk) {
        return false;
    }
    if (iCaret == kiCaretDeref) {
        po_rsOut.Append("))");
    }
    if (iCaret != kiCaretNone) {
        // Replaces the operand's mode entirely, including its array and method flags.
        po_riMode = 1;
    }
    return true;
}

// Sets the type id but no mode. A token kind without a branch here is reported as unsupported.
bool CScriptExporter::TranslateLiteral(const CExprToken& p_krToken, YStr& po_rsOut, int32_t& po_riTypeId)
{
    static const char* const s_apkVectors[] = {"Vec2", "Vec3", "Vec4", "Mat2", "Mat3", "Mat4"};
    const uint32_t iType = p_krToken.m_iType;
    if (iType == TT_True || iType == TT_False) {
        po_rsOut.Append(iType == TT_True ? "true" : "false");
        po_riTypeId = kiTypeBool;
    } else if (iType == TT_Int) {
        po_rsOut += p_krToken.m_sText;
        po_riTypeId = kiTypeInt;
    } else if (iType == TT_Real) {
        po_rsOut += p_krToken.m_sText;
        po_rsOut.Append("f");
        po_riTypeId = kiTypeReal;
    } else if (iType == TT_Bitset) {
        po_rsOut.Append(YStr::Create("0x%.8X", LiteralImmediate(kiTypeBitset, p_krToken.m_sText)).c_str());
        po_riTypeId = kiTypeBitset;
    } else if (iType == TT_Char) {
        // An empty text stands for character 0. The unsigned cast keeps codes above 127 from
        // turning negative.
        po_rsOut += CharLiteral(static_cast<uint8_t>(p_krToken.m_sText.IsEmpty() ? 0 : p_krToken.m_sText.GetAt(0)));
        po_riTypeId = kiTypeChar;
    } else if (iType == TT_String) {
        // The text is escaped before it is registered, and what is written is the constant's name.
        // RealToString relies on that name to find a literal precision again.
        po_rsOut += GetStringConstantName(EscapeString(p_krToken.m_sText));
        // A literal owner reaches the string methods' forms.
        po_riTypeId = kiTypeString;
    } else if (iType >= TT_Vec2 && iType <= TT_Mat4) {
        // Works because token kinds and type ids list the vectors and matrices in the same order:
        // TT_Vec3 is one past TT_Vec2 and maps to kiTypeVec2 + 1. The name table above must keep
        // that order too.
        po_riTypeId = kiTypeVec2 + static_cast<int32_t>(iType - TT_Vec2);
        po_rsOut.Append(
            YStr::Create("%s(%s)", s_apkVectors[iType - TT_Vec2], ExpVectorComponents(p_krToken.m_sText).c_str())
                .c_str());
    } else if (iType == TT_Rect || iType == TT_Point || iType == TT_Color) {
        po_riTypeId = iType == TT_Rect ? kiTypeRect : (iType == TT_Point ? kiTypePoint : kiTypeColor);
        const char* pkName = iType == TT_Rect ? "YRct" : (iType == TT_Point ? "YPnt" : "YColor");
        // The literal's blanks become commas: a rectangle "1 2 3 4" is written as YRct(1,2,3,4).
        po_rsOut.Append(YStr::Create("%s(%s)", pkName, ExpIntComponents(p_krToken.m_sText).c_str()).c_str());
    } else {
        return FailAt(p_krToken.m_iLine, "unsupported expression", YStr(ExprTokenTypeName(iType)));
    }
    return true;
}

bool CScriptExporter::TranslateMemberAccess(const CExprToken& p_krToken, CExportScope& p_rxScope, YStr& po_rsOut,
                                            int32_t& po_riMode, int32_t& po_riTypeId)
{
    const YStr& rkName = p_krToken.m_sText;
    const CExprToken* pkOwner = p_krToken.GetChild(0);
    YStr sText;
    SMemberHit xHit;
    // Without an explicit owner the scope is asked before the class, so a local name hides a
    // member.
    if (pkOwner == nullptr || pkOwner->m_iType == TT_Own) {
        int32_t iType = -1;
        int32_t iFlags = 0;
        if (p_rxScope.Find(rkName, iType, iFlags)) {
            xHit.m_iFlags = iFlags;
            xHit.m_iTypeId = iType;
        } else {
            xHit = LookupClassMember(p_rxScope.GetClassDesc(), rkName);
        }
        // Neither a variable nor a member, so the name may be a type. It then gets the static
        // mode, and what follows joins with "::".
        if (xHit.m_iFlags == -1) {
            const int32_t iTypeId = ResolveTypeName(rkName);
            YStr sType;
            if (iTypeId < 0) {
                return FailAt(p_krToken.m_iLine, "unknown var", rkName);
            }
            if (!TypeName(iTypeId, sType)) {
                return false;
            }
            po_rsOut += sType;
            po_riMode = kiExpModeStatic;
            po_riTypeId = iTypeId;
            return true;
        }
    } else {
        int32_t iOwnerMode = 0;
        int32_t iOwnerType = -1;
        if (!TranslateExpression(*pkOwner, p_rxScope, sText, iOwnerMode, iOwnerType)) {
            return false;
        }
        const int32_t iJoin = iOwnerMode & 0xFFFF;
        // The joiner rule is the one TranslateCall uses, so a change in one place must be made in
        // the other.
        sText.Append(pkOwner->m_iType == TT_This && pkOwner->m_iFlags == kiCaretNone
                         ? "->"
                         : (iJoin == kiExpModeStatic ? "::" : (iJoin == kiExpModeImplicit ? "" : ".")));
        const CClassDesc* pkDesc =
            m_pkTypes != nullptr && iOwnerType >= 0 ? m_pkTypes->GetClassDesc(iOwnerType) : nullptr;
        if (pkDesc == nullptr) {
            return FailAt(p_krToken.m_iLine, "unknown var", rkName);
        }
        xHit = LookupClassMember(pkDesc, rkName);
        if (xHit.m_iFlags == -1) {
            // A name that is no member is read as the next part of a dotted type name. The owner's
            // full type name plus this one is looked up, and NormaliseStatic then settles the
            // spelling.
            xHit.m_iFlags = kiExpModeStatic;
            xHit.m_iTypeId = m_pkTypes->FindTypeByName(m_pkTypes->GetTypeName(iOwnerType) + "." + rkName);
            sText += rkName;
            NormaliseStatic(sText, false, xHit.m_iTypeId);
            po_rsOut += sText;
            po_riMode = xHit.m_iFlags;
            po_riTypeId = xHit.m_iTypeId;
            return true;
        }
    }
    po_riTypeId = xHit.m_iTypeId;
    po_riMode = xHit.m_iFlags;
    // A method named without a call becomes a procedure reference object. A variable that holds
    // such a reference has the same flag but no slot, and is written by name.
    if ((xHit.m_iFlags & kiExpVarMethod) != 0 && xHit.m_iSlot >= 0) {
        if (!MethodReference(xHit, rkName, sText)) {
            return false;
        }
    } else {
        sText += rkName;
    }
    if (sText.Find("::") >= 0) {
        NormaliseStatic(sText, true, po_riTypeId);
    }
    po_rsOut += sText;
    return true;
}

// Rewrites the leading type name of a static access. Types below kiFirstScriptType keep "::"
// between their parts, script types are joined with "__". With A.B a script type, "A::B::c"
// becomes "A__B::c".
void CScriptExporter::NormaliseStatic(YStr& p_rsText, bool p_bMemberFound, int32_t& po_riTypeId) const
{
    if (m_pkTypes == nullptr) {
        return;
    }
    // Just the part before the first ".", "(" or "->" can be a type name; the rest is put back
    // unchanged.
    int32_t iEnd = p_rsText.GetLength();
    for (int32_t i = 0; i < p_rsText.GetLength(); ++i) {
        const char cChar = p_rsText.GetAt(i);
        if (cChar == '.' || cChar == '(' ||
            (cChar == '-' && i + 1 < p_rsText.GetLength() && p_rsText.GetAt(i + 1) == '>')) {
            iEnd = i;
            break;
        }
    }
    const YStr sRest = p_rsText.Mid(iEnd);
    YStr sDotted = ExpDottedFromCpp(p_rsText.Left(iEnd));
    int32_t iType = m_pkTypes->FindTypeByName(sDotted);
    if (iType >= 0) {
        p_rsText = ReplaceDots(sDotted, iType < kiFirstScriptType ? "::" : "__") + sRest;
        po_riTypeId = iType;
        return;
    }
    YStr sDropped;
    // Takes parts off the end until a known type remains and collects them in sDropped in their
    // original order. With no point left there is no type, and the text stays as it was.
    while (iType < 0) {
        const int32_t iDot = sDotted.FindRev('.');
        if (iDot < 0) {
            return;
        }
        sDropped = YStr("::") + sDotted.Mid(iDot + 1) + sDropped;
        sDotted = sDotted.Left(iDot);
        iType = m_pkTypes->FindTypeByName(sDotted);
    }
    // When the member was found, its type is already in po_riTypeId and must not be replaced by
    // that of the class in front.
    if (!p_bMemberFound) {
        p_rsText = ReplaceDots(sDotted, iType < kiFirstScriptType ? "::" : "__") + sDropped + sRest;
        po_riTypeId = iType;
    }
}

// Needs a hit whose m_pkOwner has an entry of its own for the slot, as LookupClassMember ensures.
// On entry po_rsOut holds the owner and its joiner, such as "o.", or nothing for the implicit
// owner.
bool CScriptExporter::MethodReference(const SMemberHit& p_krHit, const YStr& p_krName, YStr& po_rsOut)
{
    const CMethodEntry* pkEntry = p_krHit.m_pkOwner->m_xMethods.GetOwnEntry(p_krHit.m_iSlot);
    YStr sType;
    if (!PartTypeName(pkEntry->m_xReturnType, sType)) {
        return false;
    }
    YStr sText = YStr("CProcRef<") + sType + (pkEntry->m_xReturnType.IsPointer() ? "*" : "");
    // The parameter types are part of the slot's name, so overloads get different ones: method M
    // of class "A.C" with a parameter of type T gives VTI_A__C__M__T.
    YStr sSlot = YStr("VTI_") + ReplaceDots(p_krHit.m_pkOwner->m_sName, "__") + "__" + p_krName;
    const DynArray<CTypeRef>& rkParams = pkEntry->m_xSignature.m_vxParams;
    for (int32_t i = 0; i < rkParams.NumEntries(); ++i) {
        if (!PartTypeName(rkParams[i], sType)) {
            return false;
        }
        sText = sText + "," + sType + (rkParams[i].IsPointer() ? "*" : "");
        sSlot = sSlot + "__" + sType;
    }
    // For return type R the whole text becomes
    // CProcRef<R,T>(CZSLProcess::ms_pxCurProcess,o.GetZSLInst(),VTI_A__C__M__T). It is assigned
    // last because the old owner text is used inside it.
    po_rsOut = sText + ">(CZSLProcess::ms_pxCurProcess," + po_rsOut + "GetZSLInst()," + sSlot + ")";
    return true;
}
