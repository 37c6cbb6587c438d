// The script exporter's statements: each statement of a method body as
// C++ text, in the translation scopes of its blocks.
#include "zsl/zslType.h"
#include "zslc/zslcTree.h"
#include "zslcExportScope.h"
#include "zslcExporter.h"

namespace {

// A block short enough to stand on the line of its head.
constexpr int32_t kiExpShortBlock = 70;

// Drops the newlines of p_krText, and its tabs too when p_bTabs is set. Spaces stay, so words
// parted by one do not run together. With tabs dropped, "\n\t{\n\t}; break;" becomes "{}; break;".
YStr ExpStripLayout(const YStr& p_krText, bool p_bTabs)
{
    YStr sOut;
    for (int32_t i = 0; i < p_krText.GetLength(); ++i) {
        const char cChar = p_krText.GetAt(i);
        if (cChar != '\n' && (!p_bTabs || cChar != '\t')) {
            sOut += cChar;
        }
    }
    return sOut;
}

}  // namespace

// Adds the holder's expression to po_rsOut. A holder without an expression succeeds and adds
// nothing, so an empty for part or a bare return needs no case of its own. Callers count on the
// text being appended: a return may put "*" in front first, and constructor arguments gather in
// one string.
bool CScriptExporter::ExpressionText(const CExprStmt& p_krHolder, CExportScope& p_rxScope, YStr& po_rsOut)
{
    const CExprToken* pkExpr = p_krHolder.GetExpression();
    int32_t iMode = 0;
    int32_t iType = -1;
    return pkExpr == nullptr || TranslateExpression(*pkExpr, p_rxScope, po_rsOut, iMode, iType);
}

// Stops at the first statement that fails. What was written before it stays in po_rsOut, so after
// false the text is not a whole body.
bool CScriptExporter::TranslateStatements(const CNodeListOf<CParseNode>& p_krList, CExportScope& p_rxScope,
                                          YStr& po_rsOut)
{
    for (const CParseNode* pkNode : p_krList) {
        if (!TranslateStatement(*pkNode, p_rxScope, po_rsOut)) {
            return false;
        }
    }
    return true;
}

// Writes the opening brace, the body in a child scope and the indent of the closing line, but not
// the closing brace. Each caller adds its own ending: "};" for loops and blocks, "} while" for a
// repeat, a bare "}" for an if branch that an else may follow.
bool CScriptExporter::LoopBody(const CNodeListOf<CParseNode>& p_krBody, CExportScope& p_rxScope, YStr& po_rsOut)
{
    const YStr sIndent = Indent(p_rxScope.GetDepth());
    po_rsOut += sIndent + "{\n";
    if (!TranslateStatements(p_krBody, p_rxScope.OpenChild(), po_rsOut)) {
        return false;
    }
    po_rsOut += sIndent;
    return true;
}

bool CScriptExporter::TranslateStatement(const CParseNode& p_krNode, CExportScope& p_rxScope, YStr& po_rsOut)
{
    const YStr sIndent = Indent(p_rxScope.GetDepth());
    YStr sText;
    switch (p_krNode.m_iKind) {
    case NK_VarDecl:
        return TranslateVarDecl(static_cast<const CVarDecl&>(p_krNode), p_rxScope, po_rsOut);
    case NK_Expr:
        if (!ExpressionText(static_cast<const CExprStmt&>(p_krNode), p_rxScope, sText)) {
            return false;
        }
        po_rsOut += sIndent + sText + ";\n";
        return true;
    case NK_Return: {
        const CExprToken* pkValue = static_cast<const CReturnStmt&>(p_krNode).m_xValue.GetExpression();
        // The script's this is the object; a C++ reference result needs it
        // dereferenced.
        if (m_bReturnsReference && pkValue != nullptr && pkValue->m_iType == TT_This &&
            pkValue->m_iFlags == kiCaretNone) {
            sText = "*";
        }
        if (!ExpressionText(static_cast<const CReturnStmt&>(p_krNode).m_xValue, p_rxScope, sText)) {
            return false;
        }
        // Without a value sText is empty and the line reads "return ;", which C++ accepts.
        po_rsOut += sIndent + "return " + sText + ";\n";
        return true;
    }
    case NK_Break:
        po_rsOut += sIndent + "break;\n";
        return true;
    case NK_Continue:
        po_rsOut += sIndent + "continue;\n";
        return true;
    case NK_Block:
        if (!LoopBody(static_cast<const CBlockStmt&>(p_krNode).m_xBody, p_rxScope, po_rsOut)) {
            return false;
        }
        po_rsOut.Append("};\n");
        return true;
    case NK_For: {
        const auto& rkFor = static_cast<const CForStmt&>(p_krNode);
        YStr sCond;
        YStr sIter;
        // All three parts are translated before the head is written. A missing part leaves its
        // place empty, so a loop with none of them gives "for(;;)".
        if (!ExpressionText(rkFor.m_xInit, p_rxScope, sText) || !ExpressionText(rkFor.m_xCondition, p_rxScope, sCond) ||
            !ExpressionText(rkFor.m_xIteration, p_rxScope, sIter)) {
            return false;
        }
        po_rsOut += sIndent + "for(" + sText + ";" + sCond + ";" + sIter + ")\n";
        if (!LoopBody(rkFor.m_xBody, p_rxScope, po_rsOut)) {
            return false;
        }
        po_rsOut.Append("};\n");
        return true;
    }
    case NK_While: {
        const auto& rkWhile = static_cast<const CWhileStmt&>(p_krNode);
        if (!ExpressionText(rkWhile.m_xCondition, p_rxScope, sText)) {
            return false;
        }
        po_rsOut += sIndent + "while(" + sText + ")\n";
        if (!LoopBody(rkWhile.m_xBody, p_rxScope, po_rsOut)) {
            return false;
        }
        po_rsOut.Append("};\n");
        return true;
    }
    case NK_Repeat: {
        const auto& rkRepeat = static_cast<const CRepeatStmt&>(p_krNode);
        po_rsOut += sIndent + "do\n";
        // The condition is translated after the body but in the outer scope, since its text stands
        // outside the body's braces, where C++ no longer sees the body's variables.
        if (!LoopBody(rkRepeat.m_xBody, p_rxScope, po_rsOut) ||
            !ExpressionText(rkRepeat.m_xCondition, p_rxScope, sText)) {
            return false;
        }
        // The script's condition ends the loop, while that of C++ keeps it going, hence the
        // negation: the text i>5 gives "} while (!(i>5));". The inner parentheses make the ! cover
        // the whole condition.
        po_rsOut += YStr("} while (!(") + sText + "));\n\n";
        return true;
    }
    case NK_IterLoop: {
        const auto& rkLoop = static_cast<const CIterLoopStmt&>(p_krNode);
        if (!ExpressionText(rkLoop.m_xCollection, p_rxScope, sText)) {
            return false;
        }
        const YStr& rkVar = rkLoop.m_sVarName;
        // The collection's text lands in the loop's test, so the C++ evaluates it again before
        // each pass: i over xList gives "{for(int i=0;i<xList.NumEntries();i++)".
        po_rsOut += sIndent + "{for(int " + rkVar + "=0;" + rkVar + "<" + sText + ".NumEntries();" + rkVar + "++)\n" +
                    sIndent + "{\n";
        // LoopBody cannot serve here, because the loop variable must be in the child scope, as an
        // int, before the body is translated.
        CExportScope& rxBody = p_rxScope.OpenChild();
        rxBody.AddVariable(rkVar, kiTypeInt, 0);
        if (!TranslateStatements(rkLoop.m_xBody, rxBody, po_rsOut)) {
            return false;
        }
        // Closes two braces: the body's and the one opened in front of the for.
        po_rsOut += sIndent + "};};\n";
        return true;
    }
    case NK_If:
        return TranslateIf(static_cast<const CIfStmt&>(p_krNode), p_rxScope, po_rsOut);
    case NK_Switch:
        return TranslateSwitch(static_cast<const CSwitchStmt&>(p_krNode), p_rxScope, po_rsOut);
    default:
        return true;
    }
}

// Works out a declared type's id, its flags and its C++ name. For an array the id and the pointer
// flag describe the element, and only the array flag tells it from a plain variable: an array of
// CUnit pointers yields CUnit's id with both flags set.
bool CScriptExporter::LocalType(const CTypePart& p_krType, int32_t p_iLine, int32_t& po_riTypeId, int32_t& po_riFlags,
                                YStr& po_rsName)
{
    const bool bArray =
        p_krType.GetElementPart() != nullptr && (p_krType.m_iTypeId == kiTypeArray || p_krType.m_sName == "array");
    const CTypePart& rkType = bArray ? p_krType.GetElementPart()->m_xElement : p_krType;
    // A named type is looked up by its name; the id stored in the type part counts only when the
    // name is empty.
    po_riTypeId = rkType.m_sName.IsEmpty() ? rkType.m_iTypeId : ResolveTypeName(rkType.m_sName);
    if (po_riTypeId < 0) {
        return FailAt(p_iLine, "unknown type", rkType.m_sName);
    }
    po_riFlags = (rkType.IsPointer() ? kiExpVarPointer : 0) | (bArray ? kiExpVarArray : 0);
    // Arrays leave here, so an array of procrefs keeps the procref id for its element and never
    // reaches the return type step below.
    if (bArray) {
        return TypeName(kiTypeArray, po_rsName, po_riTypeId, rkType.IsPointer());
    }
    if (po_riTypeId == kiTypeProcRef) {
        const CTypeSigPart* pkSig = rkType.GetSignaturePart();
        if (!ProcRefTypeName(pkSig, po_rsName)) {
            return false;
        }
        // A procref answers Call and IsNull with its return type.
        const CTypePart* pkRet =
            pkSig != nullptr && pkSig->m_vxEntries.NumEntries() > 0 ? &pkSig->m_vxEntries[0] : nullptr;
        // The return type is the first signature entry; without a signature or entries it is void.
        po_riTypeId = pkRet == nullptr ? kiTypeVoid
                                       : (pkRet->m_iTypeId >= 0 ? pkRet->m_iTypeId : ResolveTypeName(pkRet->m_sName));
        po_riFlags |= kiExpVarMethod;
        return true;
    }
    return TypeName(po_riTypeId, po_rsName);
}

bool CScriptExporter::TranslateVarDecl(const CVarDecl& p_krDecl, CExportScope& p_rxScope, YStr& po_rsOut)
{
    int32_t iType = -1;
    int32_t iFlags = 0;
    YStr sType;
    if (!LocalType(p_krDecl.m_xType, p_krDecl.m_iLine, iType, iFlags, sType)) {
        return false;
    }
    p_rxScope.AddVariable(p_krDecl.m_sName, iType, iFlags);
    const int32_t iQualifier = p_krDecl.m_xType.m_iQualifier;
    YStr sTail;
    if (p_krDecl.m_xCtorArgs.Count() > 0) {
        // The arguments of the constructor the script calls.
        sTail.Append("(");
        for (const CExprStmt* pkArg : p_krDecl.m_xCtorArgs) {
            // The length is 1 while only the parenthesis is there, so the first argument gets no
            // comma: "(", "(1", "(1,", "(1,2".
            sTail.Append(sTail.GetLength() > 1 ? "," : "");
            if (!ExpressionText(*pkArg, p_rxScope, sTail)) {
                return false;
            }
        }
        sTail.Append(")");
    } else {
        // For an array iType holds the element type, so the array id has to be passed in its
        // place.
        const bool bArray = (iFlags & kiExpVarArray) != 0;
        sTail = DefaultInitializer(bArray ? kiTypeArray : iType, iQualifier == kiQualPointer);
    }
    po_rsOut += Indent(p_rxScope.GetDepth()) + sType + " " +
                (iQualifier == kiQualPointer ? "*" : (iQualifier == kiQualReference ? "&" : "")) + p_krDecl.m_sName +
                sTail + ";\n";
    return true;
}

// Writes the branches as one chain. Each closes with "}" alone, since a semicolon there would cut
// a following else off from its if; "};" comes only at the end of the chain.
bool CScriptExporter::TranslateIf(const CIfStmt& p_krIf, CExportScope& p_rxScope, YStr& po_rsOut)
{
    const YStr sIndent = Indent(p_rxScope.GetDepth());
    const int32_t iBranches = p_krIf.m_xBranches.Count();
    for (int32_t i = 0; i < iBranches; ++i) {
        const CIfBranch& rkBranch = *p_krIf.m_xBranches.Get(i);
        YStr sCond;
        if (!ExpressionText(rkBranch.m_xCondition, p_rxScope, sCond)) {
            return false;
        }
        YStr sHead = sIndent + (i == 0 ? "if(" : "else if(") + sCond + ")\n";
        YStr sBlock;
        if (!LoopBody(rkBranch.m_xBody, p_rxScope, sBlock)) {
            return false;
        }
        sBlock.Append("}");
        // The lengths are taken before stripping, indents and newlines included: a head of 20 and
        // a block of 50 characters fold onto one line, a block of 51 keeps its layout. The folded
        // head keeps its indent. The block gets a newline only when another branch follows, as the
        // code after the loop supplies the last one.
        if (sHead.GetLength() + sBlock.GetLength() <= kiExpShortBlock) {
            sHead = ExpStripLayout(sHead, false) + " ";
            sBlock = ExpStripLayout(sBlock, true) + (i + 1 < iBranches ? "\n" : "");
        }
        po_rsOut += sHead + sBlock;
    }
    // An else without statements is left out, and the semicolon turns the last brace into "};".
    if (p_krIf.m_xElseBody.Count() == 0) {
        po_rsOut.Append(";\n");
        return true;
    }
    po_rsOut += YStr("\n") + sIndent + "else";
    // The leading newline puts the brace on the line below else and counts towards the limit; the
    // short form has a space instead.
    YStr sBlock("\n");
    if (!LoopBody(p_krIf.m_xElseBody, p_rxScope, sBlock)) {
        return false;
    }
    sBlock.Append("};");
    if (sBlock.GetLength() <= kiExpShortBlock) {
        sBlock = YStr(" ") + ExpStripLayout(sBlock, true);
    }
    po_rsOut += sBlock + "\n";
    return true;
}

// Case values and bodies share one child scope, while the C++ gives each body braces of its own.
// Each block ends in a break, so no case runs on into the next.
bool CScriptExporter::TranslateSwitch(const CSwitchStmt& p_krSwitch, CExportScope& p_rxScope, YStr& po_rsOut)
{
    const YStr sIndent = Indent(p_rxScope.GetDepth());
    YStr sText;
    if (!ExpressionText(p_krSwitch.m_xSelector, p_rxScope, sText)) {
        return false;
    }
    po_rsOut += sIndent + "switch(" + sText + ")\n" + sIndent + "{\n";
    CExportScope& rxScope = p_rxScope.OpenChild();
    auto fnCaseBlock = [&](const CNodeListOf<CParseNode>& p_krBody, YStr& po_rsBlock) {
        po_rsBlock += YStr("\n") + sIndent + "\t{\n";
        if (!TranslateStatements(p_krBody, rxScope, po_rsBlock)) {
            return false;
        }
        po_rsBlock += sIndent + "\t}; break;";
        if (po_rsBlock.GetLength() <= kiExpShortBlock) {
            po_rsBlock = ExpStripLayout(po_rsBlock, true);
        }
        // Added after the stripping, which would take it away.
        po_rsBlock.Append("\n");
        return true;
    };
    for (const CCaseClause* pkCase : p_krSwitch.m_xCases) {
        YStr sValue;
        YStr sBlock;
        if (!ExpressionText(pkCase->m_xValue, rxScope, sValue) || !fnCaseBlock(pkCase->m_xBody, sBlock)) {
            return false;
        }
        po_rsOut += sIndent + "case(" + sValue + ") : " + sBlock;
    }
    YStr sBlock;
    // The default is written even when its body is empty: with an empty indent that gives "default
    // :{}; break;".
    if (!fnCaseBlock(p_krSwitch.m_xDefaultBody, sBlock)) {
        return false;
    }
    po_rsOut += sIndent + "default :" + sBlock + sIndent + "};\n";
    return true;
}
