/*
 * Runs the built-in methods of the script string type from one table, in which each row pairs an
 * index, a signature and a result type with the function that does the work. CallStringMethod
 * finds the row, derives the argument kinds from the signature, reads the arguments into a
 * CStringCall and runs the row's function on it. The functions set the result or raise errors
 * through the CBuiltinCall held there. Since LookUp computes a row's position from the method
 * index, the rows must stay in index order without gaps.
 */
#include "zsl/zslStringMethods.h"

#include "zsl/zslInstValue.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "zslBuiltinCall.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

// Index of the table's first row; LookUp subtracts it to get the position in the table.
constexpr int32_t kiFirstMethod = 2;
// The index under which the helper AddEntry calls the script array's method.
constexpr int32_t kiArrayAddEntry = 6;
// Sizes the kind buffer in CallStringMethod and the argument slots of CStringCall. ParamKinds
// writes without a bound, so this has to grow before a signature takes a fourth parameter.
constexpr int32_t kiMaxArgs = 3;

// One call: the receiver's text and the arguments read by kind.
struct CStringCall
{
    CStringCall(YStr& p_rsText, CInstString& p_rxSelf, CBuiltinCall& p_rxCall)
        : m_rsText(p_rsText), m_rxSelf(p_rxSelf), m_rxCall(p_rxCall)
    {
    }

    // The receiver's text and the arguments by kind, each counted from 0.
    YStr& Text() const { return m_rsText; }
    // The number counts texts only, not parameter positions: in "Insert@int@string" the text is
    // the second parameter but is read as Arg(0), and the position as Num(0).
    const YStr& ArgStr(int32_t p_iText) const { return m_asText[p_iText]; }
    const char* Arg(int32_t p_iText) const { return m_asText[p_iText].c_str(); }
    char Ch(int32_t p_iChar) const { return m_acChar[p_iChar]; }
    int32_t Num(int32_t p_iInt) const { return m_aiInt[p_iInt]; }

    // The result is a new string object in the call's process, so operators such as op_Add leave
    // the receiver as it is.
    void NewString(const YStr& p_krText) const
    {
        m_rxCall.SetInstance(new CInstString(m_rxCall.GetProcess(), p_krText));
    }
    // Gives back the receiver itself, not a copy, so an assignment's result can be worked on
    // further as the same object.
    void ReturnSelf() const { m_rxCall.SetInstance(&m_rxSelf); }
    void SetInt(int32_t p_iValue) const { m_rxCall.SetInt(p_iValue); }
    void SetBool(bool p_bValue) const { m_rxCall.SetBool(p_bValue); }
    void SetChar(char p_cValue) const { m_rxCall.SetChar(p_cValue); }
    void SetReal(float p_fValue) const { m_rxCall.SetReal(p_fValue); }

    // Refers to the receiver's own text, so a table function that writes to it changes the script
    // object at once.
    YStr& m_rsText;
    CInstString& m_rxSelf;
    CBuiltinCall& m_rxCall;
    // Texts, chars and ints have a full set of slots each, so any mix of up to three fits.
    YStr m_asText[kiMaxArgs];
    char m_acChar[kiMaxArgs] = {};
    int32_t m_aiInt[kiMaxArgs] = {};
    // Single slots, unlike the arrays above: a second bool or array parameter in one signature
    // would overwrite the first.
    bool m_bFlag = false;
    CClassInstance* m_pxArray = nullptr;
};

using StringMethodFn = void (*)(CStringCall&);

// One row of the table: what the compiler side asks for through GetStringMethodInfo, and the
// function that runs the method.
struct CStringMethod
{
    CBuiltinMethodInfo m_xInfo;
    // A plain function pointer, so the lambdas in the table can't capture anything; all they need
    // comes in through the CStringCall.
    StringMethodFn m_pfnRun;
};

// Compares without building a string from the char. For 'a' the text "a" matches, while "" and
// "aa" do not; the length test also keeps GetAt(0) off an empty text.
bool IsSingleChar(const YStr& p_krText, char p_cChar)
{
    return p_krText.GetLength() == 1 && p_krText.GetAt(0) == p_cChar;
}

// Takes the text by value, as the next two helpers do: the change is made on the copy and the
// receiver keeps its text.
YStr WithChar(YStr p_sText, char p_cChar)
{
    p_sText += p_cChar;
    return p_sText;
}

// The copying counterpart of op_SubAssign for strings, which runs the same Replace on the receiver
// itself.
YStr Without(YStr p_sText, const char* p_pkPart)
{
    p_sText.Replace(p_pkPart, "");
    return p_sText;
}

// The same for a char: "banana" without 'a' gives "bnn".
YStr WithoutChar(YStr p_sText, char p_cChar)
{
    p_sText.Remove(p_cChar);
    return p_sText;
}

float ToReal(const YStr& p_krText)
{
    // A double beyond the float range has no float value: it saturates.
    const double dValue = std::atof(p_krText.c_str());
    // Converting a double outside the float range is undefined, so it is caught before the cast:
    // "1e39" gives positive infinity and "-1e39" negative infinity.
    if (dValue > FLT_MAX) {
        return HUGE_VALF;
    }
    return dValue < -FLT_MAX ? -HUGE_VALF : static_cast<float>(dValue);
}

// Declared ahead because the table's last row takes its address.
void Split(CStringCall& p_rxCall);

// Short names that keep the table rows below on one line.
constexpr int32_t kiVoid = kiTypeVoid;
constexpr int32_t kiStr = kiTypeString;
constexpr int32_t kiInt = kiTypeInt;
constexpr int32_t kiBool = kiTypeBool;

// clang-format off
const CStringMethod kaxStringMethods[] = {
    {{2, "op_Assign@string", kiStr}, [](CStringCall& p_x) { p_x.Text() = p_x.ArgStr(0); p_x.ReturnSelf(); }},
    {{3, "op_Assign@char", kiStr}, [](CStringCall& p_x) { p_x.Text() = YStr(p_x.Ch(0)); p_x.ReturnSelf(); }},
    {{4, "op_AddAssign@string", kiStr}, [](CStringCall& p_x) { p_x.Text() += p_x.ArgStr(0); p_x.ReturnSelf(); }},
    {{5, "op_AddAssign@char", kiStr}, [](CStringCall& p_x) { p_x.Text() += p_x.Ch(0); p_x.ReturnSelf(); }},
    {{6, "op_Add@string", kiStr}, [](CStringCall& p_x) { p_x.NewString(p_x.Text() + p_x.ArgStr(0)); }},
    {{7, "op_Add@char", kiStr}, [](CStringCall& p_x) { p_x.NewString(WithChar(p_x.Text(), p_x.Ch(0))); }},
    {{8, "op_Sub@string", kiStr}, [](CStringCall& p_x) { p_x.NewString(Without(p_x.Text(), p_x.Arg(0))); }},
    {{9, "op_Sub@char", kiStr}, [](CStringCall& p_x) { p_x.NewString(WithoutChar(p_x.Text(), p_x.Ch(0))); }},
    {{10, "op_SubAssign@string", kiStr},
     [](CStringCall& p_x) { p_x.Text().Replace(p_x.Arg(0), ""); p_x.ReturnSelf(); }},
    {{11, "op_SubAssign@char", kiStr}, [](CStringCall& p_x) { p_x.Text().Remove(p_x.Ch(0)); p_x.ReturnSelf(); }},
    {{12, "op_Equal@string", kiBool}, [](CStringCall& p_x) { p_x.SetBool(p_x.Text() == p_x.ArgStr(0)); }},
    {{13, "op_Equal@char", kiBool}, [](CStringCall& p_x) { p_x.SetBool(IsSingleChar(p_x.Text(), p_x.Ch(0))); }},
    {{14, "op_NotEqual@string", kiBool}, [](CStringCall& p_x) { p_x.SetBool(p_x.Text() != p_x.ArgStr(0)); }},
    {{15, "op_NotEqual@char", kiBool}, [](CStringCall& p_x) { p_x.SetBool(!IsSingleChar(p_x.Text(), p_x.Ch(0))); }},
    {{16, "op_Less@string", kiBool}, [](CStringCall& p_x) { p_x.SetBool(p_x.Text().Compare(p_x.Arg(0)) < 0); }},
    {{17, "op_Greater@string", kiBool}, [](CStringCall& p_x) { p_x.SetBool(p_x.Text().Compare(p_x.Arg(0)) > 0); }},
    {{18, "op_LessEqual@string", kiBool}, [](CStringCall& p_x) { p_x.SetBool(p_x.Text().Compare(p_x.Arg(0)) < 1); }},
    {{19, "op_GreaterEqual@string", kiBool},
     [](CStringCall& p_x) { p_x.SetBool(p_x.Text().Compare(p_x.Arg(0)) >= 0); }},
    {{20, "Empty", kiVoid}, [](CStringCall& p_x) { p_x.Text().Empty(); }},
    {{21, "IsEmpty", kiBool}, [](CStringCall& p_x) { p_x.SetBool(p_x.Text().IsEmpty()); }},
    {{22, "GetAt@int", kiTypeChar}, [](CStringCall& p_x) { p_x.SetChar(p_x.Text().GetAt(p_x.Num(0))); }},
    {{23, "SetAt@int@char", kiVoid}, [](CStringCall& p_x) { p_x.Text().SetAt(p_x.Num(0), p_x.Ch(0)); }},
    {{24, "GetLength", kiInt}, [](CStringCall& p_x) { p_x.SetInt(p_x.Text().GetLength()); }},
    {{25, "Compare@string", kiInt}, [](CStringCall& p_x) { p_x.SetInt(p_x.Text().Compare(p_x.Arg(0))); }},
    {{26, "Compare@string@int", kiInt},
     [](CStringCall& p_x) { p_x.SetInt(p_x.Text().Compare(p_x.Arg(0), p_x.Num(0))); }},
    {{27, "CompareNoCase@string", kiInt}, [](CStringCall& p_x) { p_x.SetInt(p_x.Text().CompareNoCase(p_x.Arg(0))); }},
    {{28, "CompareNoCase@string@int", kiInt},
     [](CStringCall& p_x) { p_x.SetInt(p_x.Text().CompareNoCase(p_x.Arg(0), p_x.Num(0))); }},
    {{29, "Mid@int", kiStr}, [](CStringCall& p_x) { p_x.NewString(p_x.Text().Mid(p_x.Num(0))); }},
    {{30, "Mid@int@int", kiStr}, [](CStringCall& p_x) { p_x.NewString(p_x.Text().Mid(p_x.Num(0), p_x.Num(1))); }},
    {{31, "Left@int", kiStr}, [](CStringCall& p_x) { p_x.NewString(p_x.Text().Left(p_x.Num(0))); }},
    {{32, "Right@int", kiStr}, [](CStringCall& p_x) { p_x.NewString(p_x.Text().Right(p_x.Num(0))); }},
    {{33, "SpanIncluding@string", kiStr},
     [](CStringCall& p_x) { p_x.NewString(p_x.Text().SpanIncluding(p_x.Arg(0))); }},
    {{34, "SpanExcluding@string", kiStr},
     [](CStringCall& p_x) { p_x.NewString(p_x.Text().SpanExcluding(p_x.Arg(0))); }},
    {{35, "TrimLeft", kiVoid}, [](CStringCall& p_x) { p_x.Text().TrimLeft(); }},
    {{36, "TrimLeft@char", kiVoid}, [](CStringCall& p_x) { p_x.Text().TrimLeft(p_x.Ch(0)); }},
    {{37, "TrimLeft@string", kiVoid}, [](CStringCall& p_x) { p_x.Text().TrimLeft(p_x.Arg(0)); }},
    {{38, "TrimRight", kiVoid}, [](CStringCall& p_x) { p_x.Text().TrimRight(); }},
    {{39, "TrimRight@char", kiVoid}, [](CStringCall& p_x) { p_x.Text().TrimRight(p_x.Ch(0)); }},
    {{40, "TrimRight@string", kiVoid}, [](CStringCall& p_x) { p_x.Text().TrimRight(p_x.Arg(0)); }},
    {{41, "Find@char", kiInt}, [](CStringCall& p_x) { p_x.SetInt(p_x.Text().Find(p_x.Ch(0))); }},
    {{42, "FindRev@char", kiInt}, [](CStringCall& p_x) { p_x.SetInt(p_x.Text().FindRev(p_x.Ch(0))); }},
    {{43, "Find@char@int", kiInt}, [](CStringCall& p_x) { p_x.SetInt(p_x.Text().Find(p_x.Ch(0), p_x.Num(0))); }},
    {{44, "FindOneOf@string", kiInt}, [](CStringCall& p_x) { p_x.SetInt(p_x.Text().FindOneOf(p_x.Arg(0))); }},
    {{45, "FindOneOf@string@int", kiInt},
     [](CStringCall& p_x) { p_x.SetInt(p_x.Text().FindOneOf(p_x.Arg(0), p_x.Num(0))); }},
    {{46, "Find@string", kiInt}, [](CStringCall& p_x) { p_x.SetInt(p_x.Text().Find(p_x.Arg(0))); }},
    {{47, "Find@string@int", kiInt}, [](CStringCall& p_x) { p_x.SetInt(p_x.Text().Find(p_x.Arg(0), p_x.Num(0))); }},
    {{48, "Replace@char@char", kiInt},
     [](CStringCall& p_x) { p_x.SetInt(p_x.Text().Replace(p_x.Ch(0), p_x.Ch(1))); }},
    {{49, "Replace@string@string", kiInt},
     [](CStringCall& p_x) { p_x.SetInt(p_x.Text().Replace(p_x.Arg(0), p_x.Arg(1))); }},
    {{50, "Remove@char", kiInt}, [](CStringCall& p_x) { p_x.SetInt(p_x.Text().Remove(p_x.Ch(0))); }},
    {{51, "Insert@int@char", kiInt}, [](CStringCall& p_x) { p_x.SetInt(p_x.Text().Insert(p_x.Num(0), p_x.Ch(0))); }},
    {{52, "Insert@int@string", kiInt}, [](CStringCall& p_x) { p_x.SetInt(p_x.Text().Insert(p_x.Num(0), p_x.Arg(0))); }},
    {{53, "Delete@int", kiInt}, [](CStringCall& p_x) { p_x.SetInt(p_x.Text().Delete(p_x.Num(0))); }},
    {{54, "Delete@int@int", kiInt}, [](CStringCall& p_x) { p_x.SetInt(p_x.Text().Delete(p_x.Num(0), p_x.Num(1))); }},
    {{55, "MakeUpper", kiVoid}, [](CStringCall& p_x) { p_x.Text().MakeUpper(); }},
    {{56, "MakeLower", kiVoid}, [](CStringCall& p_x) { p_x.Text().MakeLower(); }},
    {{57, "ToInt", kiInt}, [](CStringCall& p_x) { p_x.SetInt(YTextToInt32(p_x.Text().c_str())); }},
    {{58, "ToReal", kiTypeReal}, [](CStringCall& p_x) { p_x.SetReal(ToReal(p_x.Text())); }},
    {{59, "Split@array@string@bool", kiVoid}, &Split},
};
// clang-format on

constexpr int32_t kiMethodCount = static_cast<int32_t>(sizeof kaxStringMethods / sizeof kaxStringMethods[0]);

// Index 2 is row 0 and index 59, the last, is row 57. Anything outside that range gives null, so
// callers can pass an unchecked index.
const CStringMethod* LookUp(int32_t p_iIndex)
{
    if (p_iIndex < kiFirstMethod || p_iIndex >= kiFirstMethod + kiMethodCount) {
        return nullptr;
    }
    return &kaxStringMethods[p_iIndex - kiFirstMethod];
}

// The parameter kinds of a signature: the first letter of each type name
// after the method name ('s'tring, 'c'har, 'i'nt, 'b'ool, 'a'rray).
int32_t ParamKinds(const char* p_pkSignature, char* po_pcKinds)
{
    // "Split@array@string@bool" gives 'a', 's', 'b' and 3, and "GetLength", having no '@', gives
    // 0. No terminator is written; callers go by the count.
    int32_t iCount = 0;
    for (const char* pkAt = std::strchr(p_pkSignature, '@'); pkAt != nullptr; pkAt = std::strchr(pkAt + 1, '@')) {
        po_pcKinds[iCount++] = pkAt[1];
    }
    return iCount;
}

// False when an argument due as a string is an instance of another kind.
bool ReadArgs(const char* p_pkKinds, int32_t p_iCount, CStringCall& p_rxCall)
{
    // A separate counter for each kind turns parameter positions into slot numbers. For
    // "Replace@string@string" the texts go to slots 0 and 1; for "SetAt@int@char" both values go
    // to slot 0 of their own arrays.
    int32_t aiUsed[3] = {};  // texts, chars, ints
    const CBuiltinCall& rkCall = p_rxCall.m_rxCall;
    for (int32_t iArg = 0; iArg < p_iCount; ++iArg) {
        switch (p_pkKinds[iArg]) {
        case 's':
            // The error is left to CallStringMethod, which raises it for any argument that can't
            // be read as text.
            if (!rkCall.Text(iArg, p_rxCall.m_asText[aiUsed[0]++])) {
                return false;
            }
            break;
        case 'c':
            p_rxCall.m_acChar[aiUsed[1]++] = rkCall.Char(iArg);
            break;
        case 'i':
            p_rxCall.m_aiInt[aiUsed[2]++] = rkCall.Int(iArg);
            break;
        case 'b':
            p_rxCall.m_bFlag = rkCall.Bool(iArg);
            break;
        // What remains is 'a'. The instance is taken as it comes; Split checks for null and for
        // the type.
        default:
            p_rxCall.m_pxArray = rkCall.Instance(iArg);
            break;
        }
    }
    return true;
}

// Calls the array's AddEntry with p_pxPiece as its argument; false when the
// array does not serve it or the call unwound the stack.
bool AddEntry(CClassInstance* p_pxArray, CInstString* p_pxPiece, const CBuiltinCall& p_krCall)
{
    CVMContext& rxContext = p_krCall.GetContext();
    CVMStack& rxStack = rxContext.m_xStack;
    // The height before the call is what the stack is compared with afterwards.
    const int32_t iTop = rxStack.GetTop();
    rxStack.PushDW(0);
    rxStack.PushDW(CellFromPointer(p_pxPiece));
    const bool bServed = p_pxArray->CallMethod(kiArrayAddEntry, &rxContext);
    // Two cells were pushed, so a completed call leaves the stack at iTop + 2. Any other height,
    // or an unwinding context, means the pushed cells can't be counted on, and dropping two would
    // take cells that belong to others.
    if (rxStack.GetTop() != iTop + 2 || rxContext.IsUnwinding()) {
        return false;
    }
    rxStack.Drop(2);
    // The stack is in order but the array has no such method, so the script gets an error instead
    // of silently losing the piece.
    if (!bServed) {
        p_krCall.Raise(kiVMErrPureVirtual);
    }
    return bServed;
}

// Appends the pieces to the array argument; the array is not emptied.
void Split(CStringCall& p_rxCall)
{
    CClassInstance* pxArray = p_rxCall.m_pxArray;
    // The type is compared before anything is called on the object, because the method index used
    // in AddEntry has its meaning only for the array type.
    if (pxArray == nullptr || pxArray->m_iTypeId != kiTypeArray) {
        p_rxCall.m_rxCall.Raise(kiVMErrInvalidPointer);
        return;
    }
    // All pieces are cut before the first call into the array, so the calls can't disturb the
    // splitting.
    DynArray<YStr> vsPieces;
    p_rxCall.m_rsText.Split(vsPieces, p_rxCall.Arg(0), p_rxCall.m_bFlag);
    // Each element copies the text, so one holder serves every piece.
    const std::unique_ptr<CInstString> pxPiece(new CInstString(p_rxCall.m_rxCall.GetProcess()));
    for (int32_t i = 0; i < vsPieces.NumEntries(); ++i) {
        *pxPiece->GetValue() = vsPieces[i];
        // Stops at the first failure, when an error is raised or the stack is already unwinding.
        // Pieces added before it stay in the array.
        if (!AddEntry(pxArray, pxPiece.get(), p_rxCall.m_rxCall)) {
            return;
        }
    }
}

}  // namespace

// The result points into the constant table, so it stays valid and must not be freed. An unknown
// index gives null.
const CBuiltinMethodInfo* GetStringMethodInfo(int32_t p_iIndex)
{
    const CStringMethod* pkMethod = LookUp(p_iIndex);
    return pkMethod != nullptr ? &pkMethod->m_xInfo : nullptr;
}

// Matches the whole signature with its parameter types, so "Mid@int" and "Mid@int@int" are
// different methods and plain "Mid" is not found. A null signature matches nothing and gives -1.
int32_t FindStringMethod(const char* p_pkSignature)
{
    for (const CStringMethod& rkMethod : kaxStringMethods) {
        if (p_pkSignature != nullptr && std::strcmp(rkMethod.m_xInfo.m_pkSignature, p_pkSignature) == 0) {
            return rkMethod.m_xInfo.m_iIndex;
        }
    }
    return -1;
}

// False means that the string type has no method with this index. Once the method is known the
// result is true, even if the call failed, because the error has then been reported through the
// context.
bool CallStringMethod(CInstString& p_rxSelf, int32_t p_iIndex, CVMContext& p_rxContext)
{
    const CStringMethod* pkMethod = LookUp(p_iIndex);
    if (pkMethod == nullptr) {
        return false;
    }
    // The frame depends on the number of arguments, so the signature is taken apart before the
    // CBuiltinCall is made.
    char acKinds[kiMaxArgs] = {};
    const int32_t iArgCount = ParamKinds(pkMethod->m_xInfo.m_pkSignature, acKinds);
    CBuiltinCall xCall(p_rxContext, iArgCount);
    // Comes before any argument is read, since the readers rely on the frame holding all of them.
    if (!xCall.CheckFrame()) {
        return true;
    }
    YStr* psText = p_rxSelf.GetValue();
    // CStringCall keeps a reference to the text, so a null pointer has to be turned away before it
    // is built.
    if (psText == nullptr) {
        xCall.Raise(kiVMErrInvalidPointer);
        return true;
    }
    CStringCall xStringCall(*psText, p_rxSelf, xCall);
    // Arguments are read in full before the method runs, so a bad one leaves the receiver
    // unchanged.
    if (!ReadArgs(acKinds, iArgCount, xStringCall)) {
        xCall.Raise(kiVMErrInvalidPointer);
        return true;
    }
    // Keeps the string class's size error from leaving the interpreter as a C++ exception; other
    // exception types pass through.
    try {
        pkMethod->m_pfnRun(xStringCall);
    } catch (const std::length_error&) {
        // A text beyond the string size limit: the string stays as it was.
        xCall.Raise(kiVMErrInternal);
    }
    return true;
}
