/*
 * Reads declared types by recursive descent, taking tokens from the shared cursor and filling a
 * CTypePart. ReadDeclType picks the path: array keywords go to ReadArrayType, template arguments
 * to ReadArgumentName, other uses to ReadTypeName. ReadTypeName hands a "<" group to
 * ReadTemplateArgs, which calls ReadDeclType again for its arguments. A false return ends the
 * whole read: consumed tokens are not put back and the outputs may be partly filled.
 */
#include "zslcParseType.h"

#include "zsl/zslConstParse.h"
#include "zslcMessages.h"
#include "zslcParseCursor.h"

namespace {

const char* const kpkRefCaretHint = ". Perhaps, use keyword: 'ref' for reference parameter";
const char* const kpkArrayCaretHint = ". Perhaps, use keyword 'ref' for a reference of an array as parameter";

// Signs and points are refused as well as letters, so "-1" and "1.5" fail; the length test at the
// end refuses empty text.
bool IsDigits(const YStr& p_krText)
{
    for (int32_t i = 0; i < p_krText.GetLength(); ++i) {
        if (p_krText.GetAt(i) < '0' || p_krText.GetAt(i) > '9') {
            return false;
        }
    }
    return p_krText.GetLength() > 0;
}

// After "[": the size, then "]".
bool ReadArraySize(CParseCursor& p_rxCursor, int32_t& po_riSize)
{
    const CScriptToken& xSize = p_rxCursor.Next();
    if (xSize.m_iKind != kiTokNumber) {
        return p_rxCursor.Fail(kiMsgExpected, "number", "", xSize.m_iLine);
    }
    if (!IsDigits(xSize.m_sText)) {
        return p_rxCursor.Fail(kiMsgExpected, "int value", "", xSize.m_iLine);
    }
    po_riSize = ParseIntConstant(xSize.m_sText.c_str());
    // The text holds only digits here, so a negative value can only come out of the conversion
    // itself.
    if (po_riSize < 0) {
        const YStr sText = YStr::Create("array size negative (%d)", po_riSize);
        return p_rxCursor.Fail(kiMsgPlain, sText.c_str(), "", xSize.m_iLine);
    }
    const CScriptToken& xClose = p_rxCursor.Next();
    if (xClose.m_iKind != kiTokCloseBracket) {
        return p_rxCursor.Fail(kiMsgExpected, "]", "", xClose.m_iLine);
    }
    return true;
}

// A leading caret makes a pointer; one anywhere else is refused with the
// hint of the place (variables give none).
bool TakeCaret(CParseCursor& p_rxCursor, YStr& p_rsName, int32_t& po_riQualifier, const char* p_pkHint, int32_t p_iLine)
{
    // "^Foo" becomes "Foo" with the pointer qualifier. "^^Foo" loses one caret and fails on the
    // second, and a lone "^" is left in place so that the search below refuses it.
    if (p_rsName.GetLength() > 1 && p_rsName.GetAt(0) == '^') {
        p_rsName.Delete(0);
        po_riQualifier = kiQualPointer;
    }
    if (p_rsName.Find('^') >= 0) {
        return p_rxCursor.Fail(kiMsgUnexpectedSymbol, "^", p_pkHint, p_iLine);
    }
    return true;
}

const char* CaretHint(ETypeUse p_eUse, bool p_bArray)
{
    if (p_eUse == ETypeUse::kiVariable) {
        return "";
    }
    return p_bArray ? kpkArrayCaretHint : kpkRefCaretHint;
}

// Starts behind the "<", which the caller has consumed, and on success consumes the closing ">"
// too.
bool ReadTemplateArgs(CParseCursor& p_rxCursor, DynArray<CTypePart>& po_rvxArgs, int32_t p_iLine)
{
    // An array argument's element type can carry its own list, which leads back here through
    // ReadArrayType and ReadTypeName, so the input sets the recursion depth. The guard is held
    // until this call returns.
    const CNestingGuard xGuard(p_rxCursor, p_iLine);
    if (!xGuard.IsEntered()) {
        return false;
    }
    // Only a list that is empty from the start may close here; after a comma another argument is
    // required.
    if (p_rxCursor.Peek().IsText(">")) {
        p_rxCursor.Next();
        return true;
    }
    for (;;) {
        const bool bRef = p_rxCursor.Peek().m_iCode == kiKwRef;
        if (bRef) {
            p_rxCursor.Next();
        }
        CTypePart xArg;
        if (!ReadDeclType(p_rxCursor, ETypeUse::kiTemplateArg, bRef, xArg)) {
            return false;
        }
        po_rvxArgs.AddEntry(xArg);
        const CScriptToken& xToken = p_rxCursor.Next();
        if (xToken.m_iKind == kiTokOp && xToken.IsText(">")) {
            return true;
        }
        if (xToken.m_iKind != kiTokComma) {
            return p_rxCursor.Fail(kiMsgExpected, ">", "", xToken.m_iLine);
        }
    }
}

bool ReadArrayType(CParseCursor& p_rxCursor, ETypeUse p_eUse, bool p_bRef, bool p_bPtrArray, CTypePart& po_rxType,
                   int32_t p_iLine)
{
    // Both would claim the array's single qualifier, so "ref" before "^array" is refused.
    if (p_bPtrArray && p_bRef) {
        return p_rxCursor.Fail(kiMsgUnexpectedSymbol, "^", kpkArrayCaretHint, p_iLine);
    }
    // Without brackets the size stays 0, the same as for "array[0]".
    int32_t iSize = 0;
    if (!p_bPtrArray && p_rxCursor.Peek().m_iKind == kiTokOpenBracket) {
        p_rxCursor.Next();
        if (!ReadArraySize(p_rxCursor, iSize)) {
            return false;
        }
    }
    CTypePart xElement;
    DynArray<CTypePart> vxArgs;
    bool bHasArgs = false;
    // The caret read here belongs to the element: "ref array[4] ^Foo" gives an array by reference
    // of size 4 whose element "Foo" is a pointer.
    if (!ReadTypeName(p_rxCursor, xElement.m_sName, &vxArgs, &bHasArgs, nullptr, p_eUse == ETypeUse::kiReturn) ||
        !TakeCaret(p_rxCursor, xElement.m_sName, xElement.m_iQualifier, CaretHint(p_eUse, true), p_iLine)) {
        return false;
    }
    // For a variable the arguments belong to the element, for a parameter to the array part itself
    // (below). For the other uses they are parsed but not stored.
    if (bHasArgs && p_eUse == ETypeUse::kiVariable) {
        xElement.SetSignaturePart(vxArgs);
    }
    po_rxType.m_sName = "array";
    po_rxType.m_iQualifier = p_bPtrArray ? kiQualPointer : (p_bRef ? kiQualReference : kiQualValue);
    po_rxType.SetElementPart(iSize, xElement);
    if (bHasArgs && p_eUse == ETypeUse::kiParam) {
        po_rxType.SetSignaturePart(vxArgs);
    }
    return true;
}

// A template argument's type is the text of one identifier token.
bool ReadArgumentName(CParseCursor& p_rxCursor, bool p_bRef, CTypePart& po_rxType)
{
    const CScriptToken& xToken = p_rxCursor.Next();
    if (xToken.m_iKind != kiTokIdent) {
        return p_rxCursor.Fail(kiMsgIdentExpected, "", "", xToken.m_iLine);
    }
    po_rxType.m_sName = xToken.m_sText;
    const bool bCaret = xToken.m_sText.Find('^') >= 0;
    // Must come before TakeCaret, which would overwrite the reference qualifier set by
    // ReadDeclType with the pointer one.
    if (bCaret && p_bRef) {
        return p_rxCursor.Fail(kiMsgUnexpectedSymbol, "^", kpkRefCaretHint, xToken.m_iLine);
    }
    return TakeCaret(p_rxCursor, po_rxType.m_sName, po_rxType.m_iQualifier, kpkRefCaretHint, xToken.m_iLine);
}

// Whether the "<" after a return type opens template arguments: otherwise
// it begins the name of an operator procedure ("proc bool <(", "<=", "<<").
bool OpensTemplate(CParseCursor& p_rxCursor)
{
    // Peeks from a local position, so the cursor stays before the "<": the first peek gives the
    // "<" itself, the second the token that decides.
    int32_t iPos = p_rxCursor.GetPos();
    CScriptToken xToken;
    p_rxCursor.GetLexer().PeekToken(xToken, iPos, true);
    p_rxCursor.GetLexer().PeekToken(xToken, iPos, true);
    const int32_t iCode = xToken.m_iCode;
    return (xToken.m_iKind == kiTokIdent &&
            (!ZslcIsKeyword(iCode) || iCode == kiKwRef || iCode == kiKwArray || iCode == kiKwPtrArray)) ||
           (xToken.m_iKind == kiTokOp && xToken.IsText(">"));
}

}  // namespace

bool ReadTypeName(CParseCursor& p_rxCursor, YStr& po_rsName, DynArray<CTypePart>* po_pvxArgs, bool* po_pbHasArgs,
                  const YStr* p_pkFirst, bool p_bOperatorMayFollow)
{
    if (p_pkFirst != nullptr) {
        po_rsName = *p_pkFirst;
    } else if (!p_rxCursor.ExpectIdentifier(po_rsName)) {
        return false;
    }
    // The dot is appended only once a name has followed it, so "A." fails with "A" in po_rsName.
    for (CScriptToken xDot = p_rxCursor.Peek(); xDot.m_iKind == kiTokDot && xDot.IsText(".");
         xDot = p_rxCursor.Peek()) {
        p_rxCursor.Next();
        YStr sPart;
        if (!p_rxCursor.ExpectIdentifier(sPart)) {
            return false;
        }
        po_rsName += '.';
        po_rsName += sPart;
    }
    const CScriptToken& xOpen = p_rxCursor.Peek();
    // Leaving a "<" unread still counts as success. *po_pbHasArgs is not written on this path, so
    // the caller must set it to false beforehand.
    if (xOpen.m_iKind != kiTokOp || !xOpen.IsText("<") || (p_bOperatorMayFollow && !OpensTemplate(p_rxCursor))) {
        return true;
    }
    p_rxCursor.Next();
    if (po_pbHasArgs != nullptr) {
        *po_pbHasArgs = true;
    }
    // Even unwanted arguments must be parsed, to bring the cursor past the ">".
    DynArray<CTypePart> vxDropped;
    return ReadTemplateArgs(p_rxCursor, po_pvxArgs != nullptr ? *po_pvxArgs : vxDropped, xOpen.m_iLine);
}

bool ReadDeclType(CParseCursor& p_rxCursor, ETypeUse p_eUse, bool p_bRef, CTypePart& po_rxType)
{
    const CScriptToken& xFirst = p_rxCursor.Peek();
    if (xFirst.m_iCode == kiKwArray || xFirst.m_iCode == kiKwPtrArray) {
        p_rxCursor.Next();
        return ReadArrayType(p_rxCursor, p_eUse, p_bRef, xFirst.m_iCode == kiKwPtrArray, po_rxType, xFirst.m_iLine);
    }
    // With neither "ref" nor a caret the qualifier keeps the value po_rxType came in with.
    if (p_bRef) {
        po_rxType.m_iQualifier = kiQualReference;
    }
    if (p_eUse == ETypeUse::kiTemplateArg) {
        return ReadArgumentName(p_rxCursor, p_bRef, po_rxType);
    }
    DynArray<CTypePart> vxArgs;
    bool bHasArgs = false;
    if (!ReadTypeName(p_rxCursor, po_rxType.m_sName, &vxArgs, &bHasArgs, nullptr, p_eUse == ETypeUse::kiReturn)) {
        return false;
    }
    if (p_bRef && po_rxType.m_sName.Find('^') >= 0) {
        return p_rxCursor.Fail(kiMsgUnexpectedSymbol, "^", kpkRefCaretHint, xFirst.m_iLine);
    }
    if (!TakeCaret(p_rxCursor, po_rxType.m_sName, po_rxType.m_iQualifier, CaretHint(p_eUse, false), xFirst.m_iLine)) {
        return false;
    }
    // Tests the flag and not the number of arguments, so "Foo<>" gets an empty signature part
    // while "Foo" gets none.
    if (bHasArgs) {
        po_rxType.SetSignaturePart(vxArgs);
    }
    return true;
}
