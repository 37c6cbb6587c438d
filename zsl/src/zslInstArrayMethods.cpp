// The script methods of the array type.
#include "zsl/zslArrayMethods.h"
#include "zsl/zslOpcodes.h"
#include "zsl/zslProgramProcs.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "zslArrayCompare.h"
#include "zslBuiltinCall.h"
#include "zslInstArray.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

using COperand = CCompareOp::COperand;

// One call: the receiver, its list, the arguments and the element type's
// comparison methods named by the words after the call.
struct CArrayCall
{
    CArrayCall(CInstArray& p_rxSelf, CBuiltinCall& p_rxCall) : m_rxSelf(p_rxSelf), m_rxCall(p_rxCall) {}

    CVMContext& Ctx() const { return m_rxCall.GetContext(); }
    int32_t Count() const { return m_rxSelf.NumEntries(); }
    CClassInstance* At(int32_t p_iIndex) const { return m_rxSelf.GetElement(p_iIndex); }

    // Whether p_iValue lies in [p_iLow, p_iHigh]; error 6 when not.
    bool InRange(int64_t p_iValue, int64_t p_iLow, int64_t p_iHigh) const
    {
        if (p_iValue >= p_iLow && p_iValue <= p_iHigh) {
            return true;
        }
        m_rxCall.Raise(kiVMErrArrayBounds);
        return false;
    }

    // Comparisons through the operator of word p_iWord. A script operator
    // may change the array; a changed count ends the method with error 6
    // before a stale position is touched.
    bool Compare(int32_t p_iWord, bool p_bOrder, const COperand& p_krA, const COperand& p_krB)
    {
        const int32_t iCount = Count();
        const CCompareOp xOp(m_rxSelf, Ctx(), m_aiMethods[p_iWord]);
        bool bOk = true;
        const bool bResult = p_bOrder ? xOp.Greater(p_krA, p_krB, bOk) : xOp.Equal(p_krA, p_krB, bOk);
        if (bOk && (Count() != iCount || Disturbed())) {
            m_rxCall.Raise(kiVMErrArrayBounds);
            bOk = false;
        }
        m_bFailed = m_bFailed || !bOk;
        return bOk && bResult;
    }
    bool Disturbed() const
    {
        const CInstArray::CElemList* pkList = m_rxSelf.GetList();
        return pkList == nullptr || pkList->m_bDisturbed;
    }
    COperand Elem(int32_t p_iIndex) const { return CCompareOp(m_rxSelf, Ctx(), -1).OfEntry(m_rxSelf, p_iIndex); }
    COperand Arg(int32_t p_iArg) const { return CCompareOp(m_rxSelf, Ctx(), -1).OfArgument(m_rxCall.Cell(p_iArg)); }

    // Appends a fresh element; its index.
    int32_t Append()
    {
        m_rxSelf.InsertElements(Count(), 1, &Ctx());
        return Count() - 1;
    }

    CInstArray& m_rxSelf;
    CBuiltinCall& m_rxCall;
    int32_t m_aiMethods[2] = {-1, -1};
    int32_t m_iEqualWord = 0;
    int32_t m_iOrderWord = 0;
    bool m_bFailed = false;
};

using ArrayFn = void (*)(CArrayCall&);

struct CArrayMethod
{
    int32_t m_iArgs;
    ArrayFn m_pfnRun;
};

// The comparison word after the call at the context's instruction pointer,
// consumed; -1 (none) when the call did not come from code that has one.
int32_t TakeCompareWord(CVMContext& p_rxContext)
{
    const CProcCode* pkProc = p_rxContext.m_pxCS;
    const int32_t iIP = p_rxContext.m_iIP;
    if (pkProc == nullptr || iIP < 0 || iIP >= pkProc->m_viCode.NumEntries()) {
        return -1;
    }
    const uint32_t iWord = pkProc->m_viCode[iIP];
    if (GetOpcode(iWord) != OP_CTPARAM) {
        return -1;
    }
    ++p_rxContext.m_iIP;
    return GetOperand(iWord) == kiOpMaxOperand ? -1 : static_cast<int32_t>(GetOperand(iWord));
}

// The int variable behind a by-reference argument; null, with error 4,
// when it has none.
void* IntRef(CArrayCall& p_rxCall, int32_t p_iArg)
{
    CClassInstance* pxBox = p_rxCall.m_rxCall.Instance(p_iArg);
    void* pData = pxBox != nullptr ? pxBox->GetLiveData() : nullptr;
    if (pData == nullptr) {
        p_rxCall.m_rxCall.Raise(kiVMErrInvalidPointer);
    }
    return pData;
}

int32_t ReadInt(const void* p_pkData)
{
    int32_t iValue = 0;
    std::memcpy(&iValue, p_pkData, sizeof iValue);
    return iValue;
}

void WriteInt(void* p_pData, int32_t p_iValue)
{
    std::memcpy(p_pData, &p_iValue, sizeof p_iValue);
}

// Index of the first element equal to argument 0; -1 none or failed.
int32_t FindValue(CArrayCall& p_rxCall)
{
    const COperand xValue = p_rxCall.Arg(0);
    for (int32_t i = 0; i < p_rxCall.Count(); ++i) {
        if (p_rxCall.Compare(p_rxCall.m_iEqualWord, false, p_rxCall.Elem(i), xValue)) {
            return i;
        }
        if (p_rxCall.m_bFailed) {
            return -1;
        }
    }
    return -1;
}

void DeleteUnsorted(CArrayCall& p_rxCall, int32_t p_iIndex)
{
    p_rxCall.m_rxSelf.DeleteUnsorted(p_iIndex, &p_rxCall.Ctx());
}

// Appends argument 0 as AddEntry does; the new index, -1 when the
// element type's assignment failed.
int32_t AddValue(CArrayCall& p_rxCall)
{
    const int32_t iPlain = p_rxCall.m_rxSelf.AppendPlain(static_cast<uint32_t>(p_rxCall.m_rxCall.Cell(0)));
    if (iPlain >= 0) {
        return iPlain;
    }
    const int32_t iValue = p_rxCall.m_rxSelf.AppendValue(p_rxCall.m_rxCall.Instance(0));
    if (iValue >= 0) {
        return iValue;
    }
    const int32_t iIndex = p_rxCall.Append();
    CClassInstance* pxNew = p_rxCall.At(iIndex);
    return p_rxCall.m_rxSelf.StoreValue(pxNew, p_rxCall.m_rxCall.Cell(0), p_rxCall.Ctx()) ? iIndex : -1;
}

void Assign(CArrayCall& p_rxCall)
{
    CInstArray& rxSelf = p_rxCall.m_rxSelf;
    CInstArray* pxOther = dynamic_cast<CInstArray*>(p_rxCall.m_rxCall.Instance(0));
    p_rxCall.m_rxCall.SetInstance(&rxSelf);
    if (pxOther != nullptr && pxOther->GetList() == rxSelf.GetList()) {
        return;
    }
    // A by-value copy is made untyped and learns its type here.
    if (pxOther != nullptr && rxSelf.GetElementWord() == 0) {
        rxSelf.CopyElementType(*pxOther);
    }
    rxSelf.Resize(0, &p_rxCall.Ctx());
    const int32_t iCount = pxOther != nullptr ? pxOther->NumEntries() : 0;
    rxSelf.InsertElements(0, iCount, &p_rxCall.Ctx());
    // Fixed-size values of the same type copy their bytes.
    const bool bValues = rxSelf.KeepsValues() && pxOther->KeepsValues() &&
                         rxSelf.GetElementType() == pxOther->GetElementType() &&
                         rxSelf.GetList()->m_iStride == pxOther->GetList()->m_iStride;
    const size_t iValueBytes = bValues ? static_cast<size_t>(rxSelf.GetList()->m_iStride) * sizeof(uint32_t) : 0;
    for (int32_t i = 0; i < iCount; ++i) {
        // Plain values copy without holders for either side's elements.
        if (rxSelf.KeepsInline()) {
            rxSelf.SetPlainValue(i, pxOther->PlainValue(i));
            continue;
        }
        void* pTarget = bValues ? const_cast<void*>(rxSelf.ElementData(i)) : nullptr;
        const void* pkSource = bValues ? pxOther->ElementData(i) : nullptr;
        if (pTarget != nullptr && pkSource != nullptr) {
            std::memcpy(pTarget, pkSource, iValueBytes);
            continue;
        }
        CClassInstance* pxSource = pxOther->GetElement(i);
        if (pxSource != nullptr) {
            rxSelf.CopyElement(pxSource, rxSelf.GetElement(i), p_rxCall.Ctx());
        }
    }
}

void SetSize(CArrayCall& p_rxCall)
{
    const int32_t iSize = p_rxCall.m_rxCall.Int(0);
    if (!p_rxCall.InRange(iSize, INT32_MIN, CInstArray::kiMaxEntries)) {
        return;
    }
    p_rxCall.m_rxSelf.Resize(iSize < 0 ? 0 : iSize, &p_rxCall.Ctx());
    p_rxCall.m_rxCall.SetInt(iSize);
}

void Index(CArrayCall& p_rxCall)
{
    const int32_t iIndex = p_rxCall.m_rxCall.Int(0);
    if (p_rxCall.InRange(iIndex, 0, p_rxCall.Count() - 1)) {
        p_rxCall.m_rxCall.SetInstance(p_rxCall.At(iIndex));
    }
}

void NumEntries(CArrayCall& p_rxCall)
{
    p_rxCall.m_rxCall.SetInt(p_rxCall.Count());
}

void AddEntry(CArrayCall& p_rxCall)
{
    const int32_t iIndex = AddValue(p_rxCall);
    if (iIndex >= 0) {
        p_rxCall.m_rxCall.SetInt(iIndex);
    }
}

void DeleteEntry(CArrayCall& p_rxCall)
{
    const int32_t iIndex = p_rxCall.m_rxCall.Int(0);
    if (p_rxCall.InRange(iIndex, 0, p_rxCall.Count() - 1)) {
        p_rxCall.m_rxSelf.RemoveElements(iIndex, 1, &p_rxCall.Ctx());
    }
}

void DeleteEntryUS(CArrayCall& p_rxCall)
{
    const int32_t iIndex = p_rxCall.m_rxCall.Int(0);
    if (p_rxCall.InRange(iIndex, 0, p_rxCall.Count() - 1)) {
        DeleteUnsorted(p_rxCall, iIndex);
    }
}

void DeleteEntries(CArrayCall& p_rxCall)
{
    const int32_t iStart = p_rxCall.m_rxCall.Int(0);
    const int32_t iCount = p_rxCall.m_rxCall.Int(1);
    // A negative count is refused like one reaching past the end.
    if (p_rxCall.InRange(iStart, 0, p_rxCall.Count() - 1) &&
        p_rxCall.InRange(static_cast<int64_t>(iStart) + iCount, iStart, p_rxCall.Count())) {
        p_rxCall.m_rxSelf.RemoveElements(iStart, iCount, &p_rxCall.Ctx());
    }
}

void RemEntry(CArrayCall& p_rxCall)
{
    const int32_t iIndex = FindValue(p_rxCall);
    if (p_rxCall.m_bFailed) {
        return;
    }
    if (iIndex >= 0) {
        p_rxCall.m_rxSelf.RemoveElements(iIndex, 1, &p_rxCall.Ctx());
    }
    p_rxCall.m_rxCall.SetBool(iIndex >= 0);
}

void NewEntry(CArrayCall& p_rxCall)
{
    p_rxCall.m_rxCall.SetInt(p_rxCall.Append());
}

void NewEntryRef(CArrayCall& p_rxCall)
{
    p_rxCall.m_rxCall.SetInstance(p_rxCall.At(p_rxCall.Append()));
}

void FindEntry(CArrayCall& p_rxCall)
{
    const int32_t iIndex = FindValue(p_rxCall);
    if (!p_rxCall.m_bFailed) {
        p_rxCall.m_rxCall.SetInt(iIndex);
    }
}

void Include(CArrayCall& p_rxCall)
{
    int32_t iIndex = FindValue(p_rxCall);
    if (p_rxCall.m_bFailed) {
        return;
    }
    if (iIndex < 0) {
        iIndex = AddValue(p_rxCall);
    }
    if (iIndex >= 0) {
        p_rxCall.m_rxCall.SetInt(iIndex);
    }
}

void Exclude(CArrayCall& p_rxCall)
{
    const int32_t iIndex = FindValue(p_rxCall);
    if (p_rxCall.m_bFailed) {
        return;
    }
    if (iIndex >= 0) {
        DeleteUnsorted(p_rxCall, iIndex);
    }
    p_rxCall.m_rxCall.SetBool(iIndex >= 0);
}

void StartIterate(CArrayCall& p_rxCall)
{
    if (void* pIter = IntRef(p_rxCall, 0)) {
        WriteInt(pIter, -1);
    }
}

// Steps the iterator of argument p_iArg; the new position, -1 at the end.
int32_t Step(CArrayCall& p_rxCall, int32_t p_iArg)
{
    void* pIter = IntRef(p_rxCall, p_iArg);
    if (pIter == nullptr) {
        return -2;
    }
    const int64_t iNext = static_cast<int64_t>(ReadInt(pIter)) + 1;
    if (iNext < 0 || iNext >= p_rxCall.Count()) {
        return -1;
    }
    WriteInt(pIter, static_cast<int32_t>(iNext));
    return static_cast<int32_t>(iNext);
}

void Iterate(CArrayCall& p_rxCall)
{
    const int32_t iAt = Step(p_rxCall, 0);
    if (iAt >= -1) {
        p_rxCall.m_rxCall.SetBool(iAt >= 0);
    }
}

// The compiler passes the element variable first, then the iterator.
void IterateElement(CArrayCall& p_rxCall)
{
    const int32_t iAt = Step(p_rxCall, 1);
    if (iAt < -1) {
        return;
    }
    CClassInstance* pxHolder = p_rxCall.m_rxCall.Instance(0);
    if (iAt >= 0 && pxHolder != nullptr) {
        CClassInstance::RebindReference(p_rxCall.At(iAt), pxHolder);
    }
    p_rxCall.m_rxCall.SetBool(iAt >= 0);
}

void PostDecr(CArrayCall& p_rxCall)
{
    const int32_t iLast = p_rxCall.Count() - 1;
    if (p_rxCall.InRange(iLast, 0, iLast)) {
        p_rxCall.m_rxSelf.RemoveElements(iLast, 1, &p_rxCall.Ctx());
        p_rxCall.m_rxCall.SetInt(iLast);
    }
}

void AddAssign(CArrayCall& p_rxCall)
{
    const int32_t iMore = p_rxCall.m_rxCall.Int(0);
    if (p_rxCall.InRange(iMore, INT32_MIN, CInstArray::kiMaxEntries - p_rxCall.Count())) {
        p_rxCall.m_rxSelf.InsertElements(p_rxCall.Count(), iMore, &p_rxCall.Ctx());
        p_rxCall.m_rxCall.SetInt(p_rxCall.Count() - 1);
    }
}

void SubAssign(CArrayCall& p_rxCall)
{
    const int32_t iLess = p_rxCall.m_rxCall.Int(0);
    if (p_rxCall.InRange(iLess, 0, p_rxCall.Count())) {
        p_rxCall.m_rxSelf.RemoveElements(p_rxCall.Count() - iLess, iLess, &p_rxCall.Ctx());
        p_rxCall.m_rxCall.SetInt(p_rxCall.Count() - 1);
    }
}

// Equal counts and pairwise equal elements; a null argument counts as an
// empty array. -1 when a comparison failed.
int32_t ArraysEqual(CArrayCall& p_rxCall)
{
    CInstArray* pxOther = dynamic_cast<CInstArray*>(p_rxCall.m_rxCall.Instance(0));
    const int32_t iCount = p_rxCall.Count();
    if ((pxOther != nullptr ? pxOther->NumEntries() : 0) != iCount) {
        return 0;
    }
    for (int32_t i = 0; i < iCount && i < pxOther->NumEntries(); ++i) {
        const COperand xOther = CCompareOp(*pxOther, p_rxCall.Ctx(), -1).OfEntry(*pxOther, i);
        if (!p_rxCall.Compare(p_rxCall.m_iEqualWord, false, p_rxCall.Elem(i), xOther)) {
            return p_rxCall.m_bFailed ? -1 : 0;
        }
    }
    return 1;
}

void Equal(CArrayCall& p_rxCall)
{
    const int32_t iEqual = ArraysEqual(p_rxCall);
    if (iEqual >= 0) {
        p_rxCall.m_rxCall.SetBool(iEqual == 1);
    }
}

void NotEqual(CArrayCall& p_rxCall)
{
    const int32_t iEqual = ArraysEqual(p_rxCall);
    if (iEqual >= 0) {
        p_rxCall.m_rxCall.SetBool(iEqual == 0);
    }
}

// The search of a sorted array for argument 0: the index of an equal
// element (-1 none), and in po_riLast the last position looked at.
int32_t Search(CArrayCall& p_rxCall, int32_t& po_riLast)
{
    const COperand xValue = p_rxCall.Arg(0);
    int32_t iLow = 0;
    int32_t iHigh = p_rxCall.Count() - 1;
    po_riLast = 0;
    while (!p_rxCall.m_bFailed && iHigh >= iLow) {
        const int32_t iMid = iLow + (iHigh - iLow) / 2;
        po_riLast = iMid;
        if (p_rxCall.Compare(p_rxCall.m_iOrderWord, true, xValue, p_rxCall.Elem(iMid))) {
            iLow = iMid + 1;
        } else {
            iHigh = iMid - 1;
        }
        if (!p_rxCall.m_bFailed && p_rxCall.Compare(p_rxCall.m_iEqualWord, false, xValue, p_rxCall.Elem(iMid))) {
            return iMid;
        }
    }
    return -1;
}

void BinarySearch(CArrayCall& p_rxCall)
{
    int32_t iLast = 0;
    const int32_t iFound = Search(p_rxCall, iLast);
    if (!p_rxCall.m_bFailed) {
        p_rxCall.m_rxCall.SetInt(iFound);
    }
}

void BinaryInsert(CArrayCall& p_rxCall)
{
    int32_t iAt = 0;
    if (p_rxCall.Count() > 0) {
        int32_t iLast = 0;
        iAt = Search(p_rxCall, iLast);
        if (iAt < 0 && !p_rxCall.m_bFailed) {
            const COperand xValue = p_rxCall.Arg(0);
            iAt = iLast;
            if (p_rxCall.Compare(p_rxCall.m_iOrderWord, true, xValue, p_rxCall.Elem(iLast))) {
                iAt = iLast + 1;
            } else if (iLast >= 1 && !p_rxCall.m_bFailed &&
                       !p_rxCall.Compare(p_rxCall.m_iOrderWord, true, xValue, p_rxCall.Elem(iLast - 1))) {
                iAt = iLast - 1;
            }
        }
    }
    if (p_rxCall.m_bFailed) {
        return;
    }
    iAt = iAt < 0 ? 0 : (iAt > p_rxCall.Count() ? p_rxCall.Count() : iAt);
    p_rxCall.m_rxSelf.InsertElements(iAt, 1, &p_rxCall.Ctx());
    if (p_rxCall.m_rxSelf.KeepsInline()) {
        p_rxCall.m_rxSelf.SetPlainValue(iAt, static_cast<uint32_t>(p_rxCall.m_rxCall.Cell(0)));
        p_rxCall.m_rxCall.SetInt(iAt);
    } else if (p_rxCall.m_rxSelf.StoreValue(p_rxCall.At(iAt), p_rxCall.m_rxCall.Cell(0), p_rxCall.Ctx())) {
        p_rxCall.m_rxCall.SetInt(iAt);
    }
}

void InsertEntry(CArrayCall& p_rxCall)
{
    const int32_t iAt = p_rxCall.m_rxCall.Int(0);
    if (p_rxCall.InRange(iAt, 0, p_rxCall.Count())) {
        p_rxCall.m_rxSelf.InsertElements(iAt, 1, &p_rxCall.Ctx());
        p_rxCall.m_rxCall.SetInt(iAt);
    }
}

// The elements as the sort sees them: holders compared by the element
// type's order, which may be a script operator. Positions are checked on
// every comparison: the operator may have changed the array.
struct CArrHolderSeq
{
    bool Failed() const { return m_rxCall.m_bFailed; }
    bool Greater(int32_t p_iA, int32_t p_iB)
    {
        CInstArray::CElemList* pxList = m_rxCall.m_rxSelf.GetList();
        if (pxList == nullptr || std::max(p_iA, p_iB) >= static_cast<int32_t>(pxList->m_vpxHolders.size())) {
            m_rxCall.m_rxCall.Raise(kiVMErrArrayBounds);
            m_rxCall.m_bFailed = true;
            return false;
        }
        const CCompareOp xOp(m_rxCall.m_rxSelf, m_rxCall.Ctx(), -1);
        return m_rxCall.Compare(m_rxCall.m_iOrderWord, true, xOp.OfElement(pxList->m_vpxHolders[p_iA]),
                                xOp.OfElement(pxList->m_vpxHolders[p_iB]));
    }
    void Swap(int32_t p_iA, int32_t p_iB)
    {
        std::vector<CClassInstance*>& rxHolders = m_rxCall.m_rxSelf.GetList()->m_vpxHolders;
        std::swap(rxHolders[p_iA], rxHolders[p_iB]);
    }

    CArrayCall& m_rxCall;
};

// Plain or vector values in the block, their holders (if any) moving with
// them. The built-in order runs no script, so the lists stay put during the
// sort.
struct CArrValueSeq
{
    bool Failed() const { return false; }
    bool Greater(int32_t p_iA, int32_t p_iB) const
    {
        bool bOk = true;
        CCompareOp::COperand xA;
        CCompareOp::COperand xB;
        xA.m_pkValue = m_rxList.WordsAt(p_iA);
        xB.m_pkValue = m_rxList.WordsAt(p_iB);
        xA.m_iPlain = *m_rxList.WordsAt(p_iA);
        xB.m_iPlain = *m_rxList.WordsAt(p_iB);
        return m_rxOp.Greater(xA, xB, bOk);
    }
    void Swap(int32_t p_iA, int32_t p_iB)
    {
        if (p_iA == p_iB) {
            return;
        }
        std::swap_ranges(m_rxList.WordsAt(p_iA), m_rxList.WordsAt(p_iA) + m_rxList.m_iStride, m_rxList.WordsAt(p_iB));
        if (!m_rxList.m_vpxHolders.empty()) {
            std::swap(m_rxList.m_vpxHolders[p_iA], m_rxList.m_vpxHolders[p_iB]);
        }
    }

    CInstArray::CElemList& m_rxList;
    const CCompareOp& m_rxOp;
};

// The positions [p_iLow, p_iHigh] sorted ascending by "greater". The
// pivot waits at the high end, the smaller part recurses and the larger
// loops, so the depth stays small on any input. Only exchanges move
// elements, and right after one both ends move on whatever the order says
// of the pair (a consistent order says the same), so even a script
// operator that contradicts itself leaves each element in once and ends.
template <class TSeq>
void QSortRange(TSeq& p_rxSeq, int32_t p_iLow, int32_t p_iHigh)
{
    while (p_iLow < p_iHigh && !p_rxSeq.Failed()) {
        if (p_iHigh == p_iLow + 1) {
            if (p_rxSeq.Greater(p_iLow, p_iHigh)) {
                p_rxSeq.Swap(p_iLow, p_iHigh);
            }
            return;
        }
        p_rxSeq.Swap(p_iLow + (p_iHigh - p_iLow) / 2, p_iHigh);
        int32_t i = p_iLow;
        int32_t j = p_iHigh;
        bool bExchanged = false;
        for (;;) {
            bool bMove = bExchanged;
            while (i < j) {
                const bool bGreater = p_rxSeq.Greater(i, p_iHigh);
                if (p_rxSeq.Failed() || (bGreater && !bMove)) {
                    break;
                }
                bMove = false;
                ++i;
            }
            // j stays on the smaller element it finds; after the exchange the
            // larger one there is not smaller than the pivot.
            bool bFound = false;
            bMove = bExchanged;
            while (i < j && !p_rxSeq.Failed()) {
                bFound = p_rxSeq.Greater(p_iHigh, j) && !bMove;
                if (bFound) {
                    break;
                }
                bMove = false;
                --j;
            }
            if (!bFound || p_rxSeq.Failed()) {
                break;
            }
            p_rxSeq.Swap(i, j);
            bExchanged = true;
        }
        if (p_rxSeq.Failed()) {
            return;
        }
        p_rxSeq.Swap(j, p_iHigh);
        if (j - p_iLow < p_iHigh - j) {
            QSortRange(p_rxSeq, p_iLow, j - 1);
            p_iLow = j + 1;
        } else {
            QSortRange(p_rxSeq, j + 1, p_iHigh);
            p_iHigh = j - 1;
        }
    }
}

// An inline array sorts its values. Ints and bitsets without holders have
// nothing that tells equal elements apart, so any sort gives the same
// result; the library's has no bad inputs.
void SortValues(CArrayCall& p_rxCall)
{
    CInstArray& rxSelf = p_rxCall.m_rxSelf;
    CInstArray::CElemList& rxList = *rxSelf.GetList();
    const int32_t iType = rxSelf.GetElementType();
    if (rxList.m_vpxHolders.empty() && iType == kiTypeInt) {
        std::sort(rxList.m_viValues.begin(), rxList.m_viValues.end(),
                  [](uint32_t p_iA, uint32_t p_iB) { return static_cast<int32_t>(p_iA) < static_cast<int32_t>(p_iB); });
        return;
    }
    if (rxList.m_vpxHolders.empty() && iType == kiTypeBitset) {
        std::sort(rxList.m_viValues.begin(), rxList.m_viValues.end());
        return;
    }
    // A held element's value lives in its holder: the block takes it for
    // the sort.
    const size_t iBytes = static_cast<size_t>(rxList.m_iStride) * sizeof(uint32_t);
    for (int32_t i = 0; i < static_cast<int32_t>(rxList.m_vpxHolders.size()); ++i) {
        const CClassInstance* pkHolder = rxList.m_vpxHolders[i];
        const void* pkHeld = pkHolder != nullptr ? pkHolder->GetLiveData() : nullptr;
        if (pkHeld != nullptr) {
            std::memcpy(rxList.WordsAt(i), pkHeld, iBytes);
        } else if (pkHolder != nullptr) {
            std::fill_n(rxList.WordsAt(i), rxList.m_iStride, 0u);
        }
    }
    const CCompareOp xOp(rxSelf, p_rxCall.Ctx(), -1);
    CArrValueSeq xSeq{rxList, xOp};
    QSortRange(xSeq, 0, rxList.NumEntries() - 1);
}

// Vectors order by length without a script: their values sort in the
// block. Other value types order through their elements.
bool SortsInBlock(const CInstArray& p_krArray)
{
    const int32_t iType = p_krArray.GetElementType();
    return p_krArray.KeepsInline() || (p_krArray.KeepsValues() && iType >= kiTypeVec2 && iType <= kiTypeVec4);
}

void QSort(CArrayCall& p_rxCall)
{
    if (SortsInBlock(p_rxCall.m_rxSelf)) {
        SortValues(p_rxCall);
        return;
    }
    // The holders are what moves.
    p_rxCall.m_rxSelf.HolderList();
    CArrHolderSeq xSeq{p_rxCall};
    QSortRange(xSeq, 0, p_rxCall.Count() - 1);
}

void DoYArc(CArrayCall& p_rxCall)
{
    CClassInstance* pxArc = p_rxCall.m_rxCall.Instance(0);
    YArc* pxArchive = static_cast<YArc*>(CClassInstance::GetNative(pxArc, &p_rxCall.Ctx()));
    if (pxArchive == nullptr) {
        p_rxCall.m_rxCall.Raise(kiVMErrInvalidPointer);
        return;
    }
    p_rxCall.m_rxSelf.Serialize(*pxArchive, pxArc, p_rxCall.m_aiMethods[0], p_rxCall.Ctx());
}

// clang-format off
const CArrayMethod kaxMethods[kiArrMethodCount] = {
    {0, nullptr}, {0, nullptr},
    {1, Assign}, {1, SetSize}, {1, Index}, {0, NumEntries}, {1, AddEntry}, {1, DeleteEntry},
    {1, DeleteEntryUS}, {0, QSort}, {2, DeleteEntries}, {1, RemEntry}, {0, NewEntry}, {0, NewEntryRef},
    {1, FindEntry}, {1, Include}, {1, Exclude}, {1, StartIterate}, {1, Iterate}, {2, IterateElement},
    {0, PostDecr}, {1, AddAssign}, {1, SubAssign}, {1, Equal}, {1, NotEqual}, {1, BinarySearch},
    {1, BinaryInsert}, {1, InsertEntry}, {1, DoYArc},
};
// clang-format on

}  // namespace

bool CallArrayMethod(CInstArray& p_rxSelf, int32_t p_iIndex, CVMContext& p_rxContext)
{
    if (p_iIndex < kiArrAssign || p_iIndex >= kiArrMethodCount) {
        return false;
    }
    const CArrayMethod& rkMethod = kaxMethods[p_iIndex];
    CBuiltinCall xCall(p_rxContext, rkMethod.m_iArgs);
    CArrayCall xArray(p_rxSelf, xCall);
    // The words belong to this call even when it ends early.
    const EArrayCompare eCompare = ArrayMethodCompare(p_iIndex);
    const int32_t iWords = eCompare == kiArrCmpNone ? 0 : (eCompare == kiArrCmpEqualOrder ? 2 : 1);
    for (int32_t i = 0; i < iWords; ++i) {
        xArray.m_aiMethods[i] = TakeCompareWord(p_rxContext);
    }
    xArray.m_iOrderWord = eCompare == kiArrCmpEqualOrder ? 1 : 0;
    if (!xCall.CheckFrame()) {
        return true;
    }
    CInstArray::CElemList* pxList = p_rxSelf.GetList();
    if (pxList == nullptr) {
        xCall.Raise(kiVMErrInvalidPointer);
        return true;
    }
    if (pxList->m_iBusy > 0 && ArrayMethodChangesEntries(p_iIndex)) {
        pxList->m_bDisturbed = true;
        xCall.Raise(kiVMErrArrayBounds);
        return true;
    }
    ++pxList->m_iBusy;
    rkMethod.m_pfnRun(xArray);
    CInstArray::EndUse(*pxList, p_rxContext);
    return true;
}
