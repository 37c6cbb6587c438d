#pragma once
// The dispatch of the built-in value types' method tables: one row per
// method index; the row's signature says how many arguments the call has
// and of which types, they are read and checked before the row's function
// runs on the receiver's value.
#include "zsl/zslBuiltinMethods.h"
#include "zsl/zslVMError.h"
#include "zslBuiltinCall.h"

#include <cstddef>

constexpr int32_t kiBuiltinFirstMethod = 2;

// Short names for the rows of the tables.
constexpr EBuiltinResult kBrNone = EBuiltinResult::kNone;
constexpr EBuiltinResult kBrPlain = EBuiltinResult::kPlain;
constexpr EBuiltinResult kBrSelf = EBuiltinResult::kReceiver;
constexpr EBuiltinResult kBrNew = EBuiltinResult::kNew;
constexpr int32_t kiBuiltinMaxArgs = 4;

// A signature's parameters: their number ('@' count) and the types of the
// first kiBuiltinMaxArgs (kiTypeInt for the plain ones).
struct SBuiltinParams
{
    int32_t m_iCount = 0;
    int32_t m_aiTypes[kiBuiltinMaxArgs] = {};
};
SBuiltinParams BuiltinParamsOf(const char* p_pkSignature);

// The arguments of one call by the types the signature names.
class CBuiltinArgs
{
public:
    // False, after error 4, when an argument due as a value instance is no
    // live value of that type (a null string counts as the empty text).
    bool Read(const SBuiltinParams& p_krParams, const CBuiltinCall& p_krCall)
    {
        return p_krParams.m_iCount == 0 || ReadValues(p_krParams, p_krCall);
    }
    void* Value(int32_t p_iArg) const { return m_apValue[p_iArg]; }
    const YStr& Text() const { return m_sText; }

private:
    bool ReadValues(const SBuiltinParams& p_krParams, const CBuiltinCall& p_krCall);

    void* m_apValue[kiBuiltinMaxArgs] = {};
    YStr m_sText;
};

// One call on a receiver of class TInst: its value, the checked arguments
// and the result cell.
template <class TInst>
class CValueCall
{
public:
    using T = typename TInst::ValueType;

    // A null receiver: the value is borrowed (an array element without its
    // holder); only rows with a plain or no result run on it.
    CValueCall(CBuiltinCall& p_rxCall, const CBuiltinArgs& p_krArgs, TInst* p_pxSelf, T& p_rxValue)
        : m_rxCall(p_rxCall), m_rkArgs(p_krArgs), m_pxSelf(p_pxSelf), m_rxValue(p_rxValue)
    {
    }

    T& Self() const { return m_rxValue; }
    // An argument of the receiver's own type, or of class TArg.
    const T& Other(int32_t p_iArg) const { return *static_cast<const T*>(m_rkArgs.Value(p_iArg)); }
    template <class TArg>
    typename TArg::ValueType& Arg(int32_t p_iArg) const
    {
        return *static_cast<typename TArg::ValueType*>(m_rkArgs.Value(p_iArg));
    }
    double Real(int32_t p_iArg) const { return static_cast<double>(m_rxCall.Real(p_iArg)); }
    int32_t Int(int32_t p_iArg) const { return m_rxCall.Int(p_iArg); }
    const YStr& Text() const { return m_rkArgs.Text(); }

    void Receiver() const { m_rxCall.SetInstance(m_pxSelf); }
    void NewSelf(const T& p_krValue) const { New<TInst>(p_krValue); }
    template <class TNew>
    void New(const typename TNew::ValueType& p_krValue) const
    {
        m_rxCall.SetInstance(new TNew(m_rxCall.GetProcess(), p_krValue));
    }
    void SetReal(double p_dValue) const { m_rxCall.SetReal(static_cast<float>(p_dValue)); }
    void SetInt(int32_t p_iValue) const { m_rxCall.SetInt(p_iValue); }
    void SetBool(bool p_bValue) const { m_rxCall.SetBool(p_bValue); }
    // Writes into the operand entry of a plain argument.
    void SetArgReal(int32_t p_iArg, double p_dValue) const
    {
        m_rxCall.SetArg(p_iArg, CellFromFloat(static_cast<float>(p_dValue)));
    }
    void Raise(int32_t p_iCode) const { m_rxCall.Raise(p_iCode); }

private:
    CBuiltinCall& m_rxCall;
    const CBuiltinArgs& m_rkArgs;
    TInst* m_pxSelf;
    T& m_rxValue;
};

// m_pfnRun null: the instance class serves the index itself.
template <class TInst>
struct CBuiltinRow
{
    CBuiltinMethodSig m_xSig;
    void (*m_pfnRun)(const CValueCall<TInst>&);
};

template <class TInst, size_t N>
const CBuiltinMethodSig* BuiltinRowSig(const CBuiltinRow<TInst> (&p_rkRows)[N], int32_t p_iRow)
{
    return p_iRow >= 0 && static_cast<size_t>(p_iRow) < N ? &p_rkRows[p_iRow].m_xSig : nullptr;
}

// The parameters of row p_iRow, read from the table's signatures once:
// value methods run by the million and the text would be read every time.
// Each value class has one table; any other is read on each call into
// po_rxSpare.
template <class TInst, size_t N>
const SBuiltinParams& BuiltinRowParams(const CBuiltinRow<TInst> (&p_rkRows)[N], int32_t p_iRow,
                                       SBuiltinParams& po_rxSpare)
{
    struct SRead
    {
        const CBuiltinRow<TInst>* m_pkRows;
        SBuiltinParams m_axParams[N];
    };
    static const SRead kxRead = [&p_rkRows] {
        SRead xRead{p_rkRows, {}};
        for (size_t iRow = 0; iRow < N; ++iRow) {
            xRead.m_axParams[iRow] = BuiltinParamsOf(p_rkRows[iRow].m_xSig.m_pkSignature);
        }
        return xRead;
    }();
    if (kxRead.m_pkRows == p_rkRows) {
        return kxRead.m_axParams[p_iRow];
    }
    po_rxSpare = BuiltinParamsOf(p_rkRows[p_iRow].m_xSig.m_pkSignature);
    return po_rxSpare;
}

// Runs method p_iIndex of the table on p_rxSelf: false for an index the
// table lacks; a receiver without value, arguments that are not there or
// of the wrong kind are reported as VM errors and the call ends without a
// result.
template <class TInst, size_t N>
bool RunBuiltinRow(const CBuiltinRow<TInst> (&p_rkRows)[N], TInst& p_rxSelf, int32_t p_iIndex, CVMContext& p_rxContext)
{
    const int32_t iRow = p_iIndex - kiBuiltinFirstMethod;
    const CBuiltinMethodSig* pkSig = BuiltinRowSig(p_rkRows, iRow);
    if (pkSig == nullptr || pkSig->m_iIndex != p_iIndex || p_rkRows[iRow].m_pfnRun == nullptr) {
        return false;
    }
    SBuiltinParams xSpare;
    const SBuiltinParams& krParams = BuiltinRowParams(p_rkRows, iRow, xSpare);
    CBuiltinCall xCall(p_rxContext, krParams.m_iCount);
    if (!xCall.CheckFrame()) {
        return true;
    }
    typename TInst::ValueType* pxValue = p_rxSelf.GetValue();
    if (pxValue == nullptr) {
        xCall.Raise(kiVMErrInvalidPointer);
        return true;
    }
    CBuiltinArgs xArgs;
    if (xArgs.Read(krParams, xCall)) {
        p_rkRows[iRow].m_pfnRun(CValueCall<TInst>(xCall, xArgs, &p_rxSelf, *pxValue));
    }
    return true;
}

// Whether method p_iIndex of the table may run on a borrowed value: a row
// of its own whose result is plain or none (it never hands out its
// receiver).
template <class TInst, size_t N>
bool RunsBorrowed(const CBuiltinRow<TInst> (&p_rkRows)[N], int32_t p_iIndex)
{
    const int32_t iRow = p_iIndex - kiBuiltinFirstMethod;
    const CBuiltinMethodSig* pkSig = BuiltinRowSig(p_rkRows, iRow);
    return pkSig != nullptr && pkSig->m_iIndex == p_iIndex && p_rkRows[iRow].m_pfnRun != nullptr &&
           (pkSig->m_eResult == kBrPlain || pkSig->m_eResult == kBrNone);
}

// Runs method p_iIndex, which RunsBorrowed allows, on a value without
// holder, with the arguments and errors of RunBuiltinRow.
template <class TInst, size_t N>
void RunBorrowedRow(const CBuiltinRow<TInst> (&p_rkRows)[N], typename TInst::ValueType& p_rxValue, int32_t p_iIndex,
                    CVMContext& p_rxContext)
{
    const int32_t iRow = p_iIndex - kiBuiltinFirstMethod;
    SBuiltinParams xSpare;
    const SBuiltinParams& krParams = BuiltinRowParams(p_rkRows, iRow, xSpare);
    CBuiltinCall xCall(p_rxContext, krParams.m_iCount);
    CBuiltinArgs xArgs;
    if (xCall.CheckFrame() && xArgs.Read(krParams, xCall)) {
        p_rkRows[iRow].m_pfnRun(CValueCall<TInst>(xCall, xArgs, nullptr, p_rxValue));
    }
}

// The rows of each type's table; null past the end (vec, mat, rect, point,
// color and procref files).
const CBuiltinMethodSig* VecMethodRow(int32_t p_iType, int32_t p_iRow);
const CBuiltinMethodSig* MatMethodRow(int32_t p_iType, int32_t p_iRow);
const CBuiltinMethodSig* RectMethodRow(int32_t p_iType, int32_t p_iRow);
const CBuiltinMethodSig* ProcRefMethodRow(int32_t p_iRow);
