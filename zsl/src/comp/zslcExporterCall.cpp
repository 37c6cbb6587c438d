// The script exporter's calls: operators, method calls, casts, the forms
// of the built-in value types' methods and the procref call functions.
#include "zsl/zslClassDesc.h"
#include "zsl/zslType.h"
#include "zsl/zslTypeMgr.h"
#include "zslc/zslcTree.h"
#include "zslcExportScope.h"
#include "zslcExporter.h"
#include "zslcGenObject.h"
#include "zslcGenScalarCall.h"

#include <cstring>

namespace {

// Turns one call node of a script's expression tree into C++ source text. TranslateCall drives the
// work: it translates the owner (child 0) and then the arguments, lets ApplyBuiltin rewrite
// conversions and renamed methods, works out the result type and last appends the call text. The
// owner's text, mode and type id travel together, since the mode picks the joiner and the type
// decides which built-in forms apply. A call through a procedure reference goes to a helper
// function instead, whose text WriteProcRefCallFunction collects in m_vxCallFuncs, one for each
// generated name.
const char* const gs_apkExpArrayIntMethods[] = {"NumEntries",   "AddEntry",     "NewEntry",      "Include",
                                                "Exclude",      "InsertEntry",  "InsertEntries", "FindEntry",
                                                "BinarySearch", "BinaryInsert", "IncludeBinary"};

// Compares whole names, case included. CallResultType uses it to tell array methods that give an
// int from those whose result keeps the element type.
bool ExpIsArrayIntMethod(const YStr& p_krName)
{
    for (const char* pkName : gs_apkExpArrayIntMethods) {
        if (p_krName == pkName) {
            return true;
        }
    }
    return false;
}

bool ExpStartsWith(const YStr& p_krText, const char* p_pkPrefix)
{
    // A text shorter than the prefix fails at its terminator, so no length check is needed first.
    return std::strncmp(p_krText.c_str(), p_pkPrefix, std::strlen(p_pkPrefix)) == 0;
}

// A literal precision such as "2" or ".3": digits and at most one point.
bool ExpIsPlainPrecision(const YStr& p_krText)
{
    // The text is later pasted between "%" and "f" of a format, so a character that could alter
    // the conversion must be refused here. "1.2.3" fails on its second point, "-3" on the sign,
    // and an empty text on the last test.
    int32_t iPoints = 0;
    for (int32_t i = 0; i < p_krText.GetLength(); ++i) {
        const char cChar = p_krText.GetAt(i);
        if (cChar == '.') {
            ++iPoints;
        } else if (cChar < '0' || cChar > '9') {
            return false;
        }
    }
    return iPoints <= 1 && !p_krText.IsEmpty();
}

// The dotted type name of a cast's template group.
YStr ExpTemplateName(const CExprToken* p_pkGroup)
{
    // A null group gives an empty name. Tokens other than dots and names are skipped, so the
    // tokens A, dot, B give "A.B".
    YStr sName;
    for (int32_t i = 0; p_pkGroup != nullptr && i < p_pkGroup->GetChildCount(); ++i) {
        const CExprToken* pkItem = p_pkGroup->GetChild(i);
        if (pkItem->m_iType == TT_Dot) {
            sName.Append(".");
        } else if (pkItem->m_iType == TT_Var) {
            sName += pkItem->m_sText;
        }
    }
    return sName;
}

// The format must consume exactly one string. It is expanded once here, so a percent sign meant
// for the generated code is doubled: "YStr::Create(\"%%i\",%s)" with "n" gives
// YStr::Create("%i",n).
YStr ExpFormat(const char* p_pkFormat, const YStr& p_krValue)
{
    return YStr::Create(p_pkFormat, p_krValue.c_str());
}

// A built-in method of a value type (vector, matrix, string, rect, point,
// colour) returns what the runtime's method table says: a matrix times a
// vector is a vector, whose own methods then take the vector's forms. -1
// when no row matches the call.
int32_t ExpValueMethodResult(int32_t p_iType, const YStr& p_krName, const std::vector<int32_t>& p_krArgTypes)
{
    // The ids from kiTypeVec2 to kiTypeColor are taken as one unbroken run; an id outside it, such
    // as -1 for an unknown type, has no row to find.
    if (p_iType < kiTypeVec2 || p_iType > kiTypeColor) {
        return -1;
    }
    // The key is the method name followed by "@" and the type name for each argument, so overloads
    // are told apart by their argument types. An argument whose type has no built-in name ends the
    // search, as no key can be formed for it.
    YStr sSignature = p_krName;
    for (const int32_t iArg : p_krArgTypes) {
        const char* pkArg = ZslcBuiltinTypeName(iArg);
        if (*pkArg == '\0') {
            return -1;
        }
        sSignature += "@";
        sSignature += pkArg;
    }
    CObjMethod xMethod;
    return FindObjectMethod(p_iType, false, sSignature, xMethod) ? xMethod.m_iResultType : -1;
}

}  // namespace

bool CScriptExporter::TranslateArguments(const CExprToken& p_krToken, CExportScope& p_rxScope,
                                         std::vector<SArgument>& po_rvxArgs)
{
    // Child 0 is the owner, so the arguments start at child 1.
    for (int32_t i = 1; i < p_krToken.GetChildCount(); ++i) {
        // The type starts at -1 because some expressions, NULL among them, never set it. Later
        // look-ups read -1 as unknown.
        SArgument xArg{YStr(), 0, -1};
        if (!TranslateExpression(*p_krToken.GetChild(i), p_rxScope, xArg.m_sText, xArg.m_iMode, xArg.m_iTypeId)) {
            return false;
        }
        po_rvxArgs.push_back(xArg);
    }
    return true;
}

// Replaces the owner's text with a complete YStr::Create expression that already contains the
// precision. ApplyBuiltin therefore sets the skip flag, or TranslateCall would write the argument
// a second time.
bool CScriptExporter::RealToString(const CExprToken& p_krToken, const std::vector<SArgument>& p_krArgs, YStr& p_rsOwner)
{
    // Without an argument four decimals are used: owner "x" becomes YStr::Create("%.4f",x).
    if (p_krArgs.empty()) {
        p_rsOwner = ExpFormat("YStr::Create(\"%%.4f\",%s)", p_rsOwner);
        return true;
    }
    const SArgument& rkArg = p_krArgs[0];
    // The precision is a run-time value: never pasted into the format.
    if (rkArg.m_iTypeId == kiTypeInt) {
        // An int argument "n" on owner "x" gives YStr::Create("%.*f",(int)(n),x). The brackets
        // keep the cast over the whole argument when it is a compound expression.
        p_rsOwner = YStr::Create("YStr::Create(\"%%.*f\",(int)(%s),%s)", rkArg.m_sText.c_str(), p_rsOwner.c_str());
        return true;
    }
    // A string literal reaches this point as the name of its constant, because TranslateLiteral
    // has already replaced it. The name is looked up to get the text back: ".2" on owner "x" gives
    // YStr::Create("%.2f",x). A string held in a variable matches no constant and ends in the
    // failure below.
    for (const auto& rkConst : m_vxStringConsts) {
        if (rkConst.first == rkArg.m_sText && ExpIsPlainPrecision(rkConst.second)) {
            p_rsOwner = YStr::Create("YStr::Create(\"%%%sf\",%s)", rkConst.second.c_str(), p_rsOwner.c_str());
            return true;
        }
    }
    return FailAt(p_krToken.m_iLine, "unsupported real format", rkArg.m_sText);
}

// Leaves one of two results. With po_rbHandled set, the owner's text is the finished expression;
// otherwise the method name, owner or type may have changed and TranslateCall still writes an
// ordinary call. A false return means a real format that could not be translated.
bool CScriptExporter::ApplyBuiltin(const CExprToken& p_krToken, const std::vector<SArgument>& p_krArgs, YStr& p_rsOwner,
                                   int32_t& p_riTypeId, YStr& p_rsName, bool& po_rbHandled, bool& po_rbSkipArgs)
{
    // The tests below need the owner's type as it was on entry, while p_riTypeId is overwritten
    // with the result's.
    const int32_t iType = p_riTypeId;
    const bool bIntLike = iType == kiTypeInt || iType == kiTypeBitset;
    const bool bVector = iType >= kiTypeVec2 && iType <= kiTypeVec4;
    // One row is one rewrite: whether the owner's type allows it, the script method, the C++ form
    // with a single %s for the owner, and the result type. The table is built on each call because
    // the first column depends on iType.
    struct SForm
    {
        bool m_bApplies;
        const char* m_pkMethod;
        const char* m_pkForm;
        int32_t m_iResult;
    };
    // clang-format off
    const SForm axForms[] = {
        {bIntLike, "ToString", "YStr::Create(\"%%i\",%s)", kiTypeString},
        {bIntLike, "ToReal", "float(%s)", kiTypeReal},
        {iType == kiTypeReal, "ToReal", "%s", kiTypeReal},
        {bIntLike, "ToInt", "int(%s)", kiTypeInt},
        {iType == kiTypeReal, "ToInt", "YF2I(%s)", kiTypeInt},
        {bIntLike || iType == kiTypeReal, "ToBitset", "dword(%s)", kiTypeBitset},
        {iType == kiTypeChar, "ToInt", "int(%s)", kiTypeInt},
        {iType == kiTypeChar, "ToString", "YStr::Create(\"%%c\",%s)", kiTypeString},
        {iType == kiTypeString, "ToInt", "atoi(%s)", kiTypeInt},
        {iType == kiTypeString, "ToReal", "float(atof(%s))", kiTypeReal},
        {iType == kiTypeRect, "GetLeft", "%s.left", kiTypeInt},
        {iType == kiTypeRect, "GetTop", "%s.top", kiTypeInt},
        {iType == kiTypeRect, "GetRight", "%s.right", kiTypeInt},
        {iType == kiTypeRect, "GetBottom", "%s.bottom", kiTypeInt},
        {iType == kiTypePoint, "ToString", "::ZSL::ZSLCPP_YPntWrap_ToYStr(%s)", kiTypeString},
    };
    // clang-format on
    po_rbHandled = false;
    po_rbSkipArgs = false;
    // The first row that applies wins. An int owner "n" with ToReal becomes float(n) of type real;
    // a real owner "x" with ToInt becomes YF2I(x).
    for (const SForm& rkForm : axForms) {
        if (rkForm.m_bApplies && p_rsName == rkForm.m_pkMethod) {
            p_rsOwner = ExpFormat(rkForm.m_pkForm, p_rsOwner);
            p_riTypeId = rkForm.m_iResult;
            po_rbHandled = true;
            return true;
        }
    }
    if (iType == kiTypeReal && p_rsName == "ToString") {
        po_rbHandled = true;
        // The precision is already part of the owner's text.
        po_rbSkipArgs = true;
        p_riTypeId = kiTypeString;
        return RealToString(p_krToken, p_krArgs, p_rsOwner);
    }
    if (iType == kiTypeBool && p_rsName == "ToString") {
        // The two words are string constants like any script literal, so the result is a choice
        // between two constant names and not between raw literals.
        const YStr sFalse = GetStringConstantName(YStr("false"));
        const YStr sTrue = GetStringConstantName(YStr("true"));
        p_rsOwner = YStr("(") + p_rsOwner + "?" + sTrue + ":" + sFalse + ")";
        p_riTypeId = kiTypeString;
        po_rbHandled = true;
        return true;
    }
    // From here on the call stays a member call. Just the name, the owner or the result type is
    // adjusted, and po_rbHandled stays false so that the arguments are still written.
    if (iType == kiTypeString && p_rsName == "GetAt") {
        p_riTypeId = kiTypeChar;
    } else if ((bVector || iType == kiTypeRect) && p_rsName == "ToString") {
        p_rsName = "ToYStr";
        p_riTypeId = kiTypeString;
    } else if (bVector && p_rsName == "FromString") {
        p_rsName = "InitFromYStr";
    } else if (bVector && p_rsName == "CreateFromString") {
        // These are prefix tests, so longer names that begin the same way also give a real.
        // Because the type now differs from the owner's, TranslateCall skips its look-up in the
        // runtime's method table.
        p_rsName = "FromYStr";
    } else if (bVector && (ExpStartsWith(p_rsName, "Abs") || ExpStartsWith(p_rsName, "GetX") ||
                           ExpStartsWith(p_rsName, "GetY") || ExpStartsWith(p_rsName, "GetZ"))) {
        p_riTypeId = kiTypeReal;
    } else if (iType == kiTypePoint && (p_rsName == "SetX" || p_rsName == "SetY")) {
        // The setter is called on a wrapper built around the point: SetX(3) on "p" becomes
        // ::ZSL::TZSLCPP_YPntWrap(p).SetX(3) when the joiner is a point.
        p_rsOwner = ExpFormat("::ZSL::TZSLCPP_YPntWrap(%s)", p_rsOwner);
        p_riTypeId = kiTypeVoid;
    }
    return true;
}

// On entry p_riTypeId holds the owner's type, on return the result's. When no method is found both
// type and mode keep the caller's values, which lets TranslateCall see that nothing was decided.
void CScriptExporter::CallResultType(const YStr& p_krName, int32_t p_iOwnerMode, int32_t& p_riTypeId,
                                     int32_t& po_riMode, bool& po_rbTakesContext) const
{
    po_rbTakesContext = false;
    // For an array owner the type id is that of the element, as LookupClassMember stores it. A
    // method outside the int list therefore needs no change: on an array of reals NumEntries gives
    // int and other methods give real. The mode is cleared so that the result no longer counts as
    // an array.
    if ((p_iOwnerMode & kiExpVarArray) != 0) {
        if (ExpIsArrayIntMethod(p_krName)) {
            p_riTypeId = kiTypeInt;
        }
        po_riMode = 0;
        return;
    }
    const CClassDesc* pkDesc = m_pkTypes != nullptr && p_riTypeId >= 0 ? m_pkTypes->GetClassDesc(p_riTypeId) : nullptr;
    const int32_t iSlot = pkDesc != nullptr ? pkDesc->m_xMethods.FindMethod(p_krName) : -1;
    if (iSlot < 0) {
        return;
    }
    const CTypeRef& rkRet = pkDesc->m_xMethods.GetReturnType(iSlot);
    p_riTypeId = rkRet.m_iTypeId;
    po_riMode = rkRet.IsPointer() ? kiExpVarPointer : 0;
    // A returned array is described the way LookupClassMember describes an array member: the
    // element's type id plus the array flag, with the pointer flag telling about the element.
    if (rkRet.m_iTypeId == kiTypeArray && rkRet.GetElementPart() != nullptr) {
        const CTypePart& rkElem = rkRet.GetElementPart()->m_xElement;
        // An element part can still carry just a name; a negative id is then resolved through the
        // type manager.
        p_riTypeId = rkElem.m_iTypeId >= 0 ? rkElem.m_iTypeId : m_pkTypes->FindTypeByName(rkElem.m_sName);
        po_riMode = kiExpVarArray | (rkElem.IsPointer() ? kiExpVarPointer : 0);
    }
    po_rbTakesContext = pkDesc->m_xMethods.TakesContext(iSlot);
}

// Appends to po_rsOut, which may already hold a caret prefix from TranslateExpression. Nothing is
// appended before the last step that can fail, so a false return leaves the text as it was.
bool CScriptExporter::TranslateCall(const CExprToken& p_krToken, CExportScope& p_rxScope, YStr& po_rsOut,
                                    int32_t& po_riMode, int32_t& po_riTypeId)
{
    YStr sName = p_krToken.m_sText;
    YStr sSymbol;
    // A zero mask means an ordinary method call or a cast; otherwise sSymbol holds the operator's
    // C++ text.
    const uint32_t uOp = ExpStartsWith(sName, "op_") ? OperatorName(sName, sSymbol) : 0;
    // A method that is merely named "cast" has no template group and goes the ordinary way.
    const bool bCast = sName == "cast" && p_krToken.GetTemplate() != nullptr;
    int32_t iCastType = -1;
    if (bCast) {
        const YStr sTarget = ExpTemplateName(p_krToken.GetTemplate());
        iCastType = ResolveTypeName(sTarget);
        YStr sType;
        if (iCastType < 0) {
            return FailAt(p_krToken.m_iLine, "unknown type", sTarget);
        }
        if (!TypeName(iCastType, sType)) {
            return false;
        }
        sName = YStr("CZSLProcess::ms_pxCurProcess->Cast<") + sType + ">";
    }
    YStr sOwner;
    int32_t iOwnerMode = 0;
    int32_t iType = -1;
    // A call may have no owner; its text is then empty and its type stays -1.
    const CExprToken* pkOwner = p_krToken.GetChild(0);
    if (pkOwner != nullptr && !TranslateExpression(*pkOwner, p_rxScope, sOwner, iOwnerMode, iType)) {
        return false;
    }
    // Kept because ApplyBuiltin may change iType. The comparison further down shows whether a
    // result type has been found.
    const int32_t iOwnerType = iType;
    // "p" becomes "p,p=NULL": the comma operator finishes the delete before the pointer is
    // cleared. "this" cannot be assigned to and is left alone.
    if ((uOp & kuOpDelete) != 0 && sOwner != "this") {
        sOwner = sOwner + "," + sOwner + "=NULL";
    }
    std::vector<SArgument> vxArgs;
    // The arguments come before ApplyBuiltin, since RealToString chooses its form by the first
    // argument's type and text.
    if (!TranslateArguments(p_krToken, p_rxScope, vxArgs)) {
        return false;
    }
    bool bHandled = false;
    bool bSkipArgs = false;
    if (uOp == 0 && !bCast && !ApplyBuiltin(p_krToken, vxArgs, sOwner, iType, sName, bHandled, bSkipArgs)) {
        return false;
    }
    // C++ would add two chars as integers, 'a' and 'b' giving 195. Turning the left one into a
    // string first makes the operator join text.
    if (sName == "op_Add" && iType == kiTypeChar && !vxArgs.empty() && vxArgs[0].m_iTypeId == kiTypeChar) {
        sOwner = ExpFormat("YStr::Create(\"%%c\",%s)", sOwner);
        iType = kiTypeString;
    }
    YStr sArgs;
    for (size_t i = 0; i < vxArgs.size() && !bSkipArgs; ++i) {
        sArgs.Append(i > 0 ? "," : "");
        sArgs += vxArgs[i].m_sText;
    }
    int32_t iMode = 0;
    bool bContext = false;
    // For a procedure reference iType is the return type of its signature, not a type that has
    // methods.
    if ((iOwnerMode & kiExpVarMethod) != 0 && uOp == 0) {
        if (sName == "IsNull") {
            iType = kiTypeBool;
        } else if (sName == "Call") {
            // Entry 0 is the return type and the arguments follow in order. Their types are those
            // of the expressions passed in this call.
            std::vector<SSigEntry> vxSig{{iType, false}};
            for (const SArgument& rkArg : vxArgs) {
                vxSig.push_back({rkArg.m_iTypeId, (rkArg.m_iMode & kiExpVarPointer) != 0});
            }
            YStr sFunction;
            if (!WriteProcRefCallFunction(vxSig, sFunction)) {
                return false;
            }
            // With return type R and one argument x of type A, owner "cb" gives
            // CallProcRef_R__A(cb,x).
            po_rsOut += sFunction + "(" + sOwner + (vxArgs.empty() ? "" : ",") + sArgs + ")";
            po_riMode = 0;
            po_riTypeId = iType;
            return true;
        }
    }
    if (bCast) {
        po_rsOut += sName + "(CZSLProcess::ms_pxCurProcess->GetTypeFromGlobalTypeID(" + ClassWrapperName(iCastType) +
                    "::ms_iGWrpCID),CZSLProcess::GetZSLInst(" + sArgs + "))";
        po_riMode = 1;
        po_riTypeId = iCastType;
        return true;
    }
    // The script's own name is passed, not sName, because ApplyBuiltin may have replaced it with a
    // C++ name such as ToYStr.
    CallResultType(p_krToken.m_sText, iOwnerMode, iType, iMode, bContext);
    // An unchanged type means no rule has spoken yet, so the value types' method table is asked.
    // Array and method owners are left out because their iType is an element or return type. When
    // no row matches, the result keeps the owner's type.
    if (iType == iOwnerType && (iOwnerMode & (kiExpVarArray | kiExpVarMethod)) == 0 &&
        (uOp & (kuOpNew | kuOpDelete)) == 0) {
        std::vector<int32_t> viArgTypes;
        for (const SArgument& rkArg : vxArgs) {
            viArgTypes.push_back(rkArg.m_iTypeId);
        }
        const int32_t iResult = ExpValueMethodResult(iType, p_krToken.m_sText, viArgTypes);
        iType = iResult >= 0 ? iResult : iType;
    }
    // The order of the branches matters: a handled form must come before the operator and member
    // forms, as its owner text is already the whole expression. The operator forms are bracketed
    // so that nesting keeps the script tree's grouping whatever the C++ precedence.
    if ((uOp & kuOpNew) != 0) {
        po_rsOut += YStr("new ") + sOwner + "(" + sArgs + ")";
    } else if (bHandled) {
        po_rsOut += YStr("(") + sOwner + sArgs + ")";
    } else if ((uOp & kuOpUnary) != 0) {
        po_rsOut += YStr("(") + sSymbol + sOwner + ")";
    } else if ((uOp & kuOpIndex) != 0) {
        po_rsOut += YStr("(") + sOwner + "[" + sArgs + "])";
    } else if (uOp != 0) {
        po_rsOut += YStr("(") + sOwner + sSymbol + sArgs + ")";
    } else {
        // The low 16 bits of the mode select the joiner. An implicit owner has written no text, so
        // nothing may stand before the name. A plain "this" needs "->", but a dereferenced one is
        // already "(*(this))" and takes a point.
        const int32_t iJoin = iOwnerMode & 0xFFFF;
        const bool bThis = pkOwner != nullptr && pkOwner->m_iType == TT_This && pkOwner->m_iFlags == kiCaretNone;
        const char* pkJoin = bThis ? "->" : (iJoin == kiExpModeStatic ? "::" : (iJoin == kiExpModeImplicit ? "" : "."));
        // The context goes in front of the script's arguments, and its comma is written just when
        // one follows.
        const char* pkContext = bContext ? "CZSLProcess::ms_pxCurProcess->GetDefCtx()" : "";
        po_rsOut += sOwner + pkJoin + sName + "(" + pkContext + (bContext && !vxArgs.empty() ? "," : "") + sArgs + ")";
    }
    po_riMode = iMode;
    po_riTypeId = iType;
    return true;
}

// Entry 0 must be present, as it is the return type; TranslateCall always supplies it. The
// generated function pushes the arguments on the script stack, makes a virtual call and takes the
// result off again.
bool CScriptExporter::WriteProcRefCallFunction(const std::vector<SSigEntry>& p_krSignature, YStr& po_rsName)
{
    std::vector<YStr> vsTypes;
    // The name spells out the signature, so calls with equal types share one function. Return type
    // A::B with one C* parameter gives CallProcRef_A__B__Cp.
    YStr sName("CallProcRef_");
    for (size_t i = 0; i < p_krSignature.size(); ++i) {
        YStr sType;
        if (!TypeName(p_krSignature[i].m_iTypeId, sType)) {
            return false;
        }
        vsTypes.push_back(sType + (p_krSignature[i].m_bPointer ? "*" : ""));
        YStr sPart = sType;
        sPart.Replace("::", "__");
        sName = sName + (i > 0 ? "__" : "") + sPart + (p_krSignature[i].m_bPointer ? "p" : "");
    }
    // Set before the search, since the caller needs the name for a function that already exists
    // too.
    po_rsName = sName;
    for (const auto& rkFunction : m_vxCallFuncs) {
        if (rkFunction.first == sName) {
            return true;
        }
    }
    YStr sText = vsTypes[0] + " " + sName + "(CProcRef<";
    for (size_t i = 0; i < vsTypes.size(); ++i) {
        sText = sText + (i > 0 ? "," : "") + vsTypes[i];
    }
    sText.Append(">& p_rxProcRef");
    // Signature entry 1 is parameter p_0, hence the shift by one here and in the push loop.
    for (size_t i = 1; i < vsTypes.size(); ++i) {
        sText = sText + "," + vsTypes[i] + YStr::Create(" p_%i", static_cast<int>(i - 1));
    }
    sText.Append(")\n{\n\tCClassInstance* pxThis=p_rxProcRef.GetZSLInst();\n"
                 "\tCVMContext& ctx=pxThis->GetProcess()->GetDefCtx();\n");
    const SSigEntry& rkRet = p_krSignature[0];
    // The result's slot lies beneath the arguments, so it is on top again once they are popped.
    sText.Append(rkRet.m_iTypeId != kiTypeVoid ? "\tctx.m_xStack.PushDW(0);\n" : "");
    int32_t iPushes = 0;
    // Arguments are pushed last to first, leaving p_0 on top. Stopping at 1 skips the return type
    // and keeps the unsigned index from wrapping; with no parameters the loop does not run.
    for (size_t i = p_krSignature.size() - 1; i >= 1; --i) {
        const SSigEntry& rkEntry = p_krSignature[i];
        const YStr sParam = YStr::Create("p_%i", static_cast<int>(i - 1));
        // Reals come before the general scalar branch, as a (dword) cast would turn 1.5f into 1.
        if (!rkEntry.m_bPointer && rkEntry.m_iTypeId == kiTypeReal) {
            sText = sText + "\tctx.m_xStack.PushF(" + sParam + ");\n";
        } else if (!rkEntry.m_bPointer && rkEntry.m_iTypeId < kiTypeVec2) {
            sText = sText + "\tctx.m_xStack.PushDW((dword)" + sParam + ");\n";
        } else if (m_pkTypes != nullptr && m_pkTypes->IsHandledByReference(rkEntry.m_iTypeId)) {
            sText = sText + "\tctx.m_xStack.PushClassInstance(" + sParam + (rkEntry.m_bPointer ? "->" : ".") +
                    "GetZSLInst());\n";
        } else {
            // Other values are wrapped in a local instance, which lives until the generated
            // function returns and so outlasts the virtual call. Numbering by pushes keeps names
            // distinct: with two wrapped parameters p_1 uses xP0 and p_0 uses xP1. Assign gets an
            // address, so a value takes "&" and a pointer does not.
            const YStr sTemp = YStr::Create("xP%i", static_cast<int>(iPushes));
            sText = sText + "\t" + InstanceWrapperName(rkEntry.m_iTypeId) + " " + sTemp +
                    "(CZSLProcess::ms_pxCurProcess,true,true);" + sTemp + ".Assign(" + (rkEntry.m_bPointer ? "" : "&") +
                    sParam + ");" + "ctx.m_xStack.PushClassInstance(&" + sTemp + ");\n";
            if (rkEntry.m_iTypeId >= kiFirstWrapperType) {
                sText = sText + "\t" + sTemp + ".SetType(CZSLProcess::ms_pxCurProcess->GetTypeFromGlobalTypeID(" +
                        ClassWrapperName(rkEntry.m_iTypeId) + "::ms_iGWrpCID));\n";
            }
        }
        ++iPushes;
    }
    sText.Append("\tpxThis->CallVirtual(p_rxProcRef.GetVTID(),ctx);\n");
    // Just the arguments are counted, so the result's slot remains for the code below.
    if (iPushes > 0) {
        sText.Append(YStr::Create("\tctx.m_xStack.Pop(%i);\n", static_cast<int>(iPushes)).c_str());
    }
    const YStr& rkT0 = vsTypes[0];
    YStr sBare;
    TypeName(rkRet.m_iTypeId, sBare);
    // The result is read out of the popped instance before Delete is called on it, so the order of
    // the generated lines must stay. A null instance returns NULL early for a pointer result.
    if (rkRet.m_bPointer || rkRet.m_iTypeId >= kiTypeVec2) {
        const YStr sWrapper = InstanceWrapperName(rkRet.m_iTypeId);
        sText.Append("\tCClassInstance* pxRet=ctx.m_xStack.PopValue();\n");
        if (rkRet.m_bPointer) {
            sText = sText + "\tif(pxRet==NULL) {return NULL;};\n\t" + sBare + "* xRet=(" + sBare + "*)((" + sWrapper +
                    "*)pxRet)->GetCppClassPtr();\n";
        } else {
            sText = sText + "\t" + sBare + " xRet=*(" + sBare + "*)((" + sWrapper + "*)pxRet)->GetCppClassPtr();\n";
        }
        sText.Append("\tpxRet->Delete(ctx);\n\treturn xRet;\n");
    } else if (rkRet.m_iTypeId == kiTypeReal) {
        sText = sText + "\treturn (" + rkT0 + ")ctx.m_xStack.PopF();\n";
    } else if (rkRet.m_iTypeId == kiTypeBool) {
        sText.Append("\treturn ctx.m_xStack.PopDW()!=0;\n");
    } else if (rkRet.m_iTypeId != kiTypeVoid) {
        // A void function gets no return line and pops nothing, matching the slot that was not
        // pushed above.
        sText = sText + "\treturn (" + rkT0 + ")ctx.m_xStack.PopDW();\n";
    }
    sText.Append("};\n");
    m_vxCallFuncs.emplace_back(sName, sText);
    return true;
}
