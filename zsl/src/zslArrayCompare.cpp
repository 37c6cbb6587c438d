/*
 * Compares array elements with each other or with a script argument, for equality or for order.
 * The constructor picks one of four ways from the element type: plain 32-bit values, built-in
 * value types, an operator method of the element class, or identity. Callers turn elements and
 * arguments into operands with OfElement, OfEntry and OfArgument, then pass two of them to Equal
 * or Greater. Both must come from the same CCompareOp, since its kind decides which operand field
 * is filled. A failed operator call is reported through po_rbOk, not through the result.
 */
#include "zslArrayCompare.h"

#include "zsl/zslInstValue.h"
#include "zsl/zslProcess.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "zslInstArray.h"

#include <cstring>

namespace {

// Reads the same 32 bits as a float without breaking aliasing rules; 0x3F800000 gives 1.0.
float AsFloat(uint32_t p_iBits)
{
    float fValue = 0.0f;
    std::memcpy(&fValue, &p_iBits, sizeof fValue);
    return fValue;
}

template <class TInst>
const typename TInst::ValueType* ValueOf(const CClassInstance* p_pkInst)
{
    // A null instance or one of another class gives null here, which the callers treat as having
    // no value.
    const TInst* pkTyped = dynamic_cast<const TInst*>(p_pkInst);
    return pkTyped != nullptr ? pkTyped->GetValue() : nullptr;
}

// Vectors are ordered by length. The square root is left out because it would not change the
// order: (3, 4) gives 25 and (1, 2) gives 5, so the first is greater.
float LengthSq(const Vec2& p_krV)
{
    return p_krV.x * p_krV.x + p_krV.y * p_krV.y;
}

float LengthSq(const Vec3& p_krV)
{
    return p_krV.x * p_krV.x + p_krV.y * p_krV.y + p_krV.z * p_krV.z;
}

float LengthSq(const Vec4& p_krV)
{
    return p_krV.x * p_krV.x + p_krV.y * p_krV.y + p_krV.z * p_krV.z + p_krV.w * p_krV.w;
}

// Vectors are equal field by field with exact float comparison: 0 equals -0, and a NaN equals
// nothing. Two vectors of the same length, such as (3, 4) and (0, 5), are neither equal nor
// greater than each other.
bool Same(const Vec2& p_krA, const Vec2& p_krB)
{
    return p_krA.x == p_krB.x && p_krA.y == p_krB.y;
}

bool Same(const Vec3& p_krA, const Vec3& p_krB)
{
    return p_krA.x == p_krB.x && p_krA.y == p_krB.y && p_krA.z == p_krB.z;
}

bool Same(const Vec4& p_krA, const Vec4& p_krB)
{
    return p_krA.x == p_krB.x && p_krA.y == p_krB.y && p_krA.z == p_krB.z && p_krA.w == p_krB.w;
}

// Rect, point and colour are equal as their op_Equal says: every field.
bool Same(const YRct& p_krA, const YRct& p_krB)
{
    return p_krA == p_krB;
}

bool Same(const YPnt& p_krA, const YPnt& p_krB)
{
    return p_krA.x == p_krB.x && p_krA.y == p_krB.y;
}

bool Same(const YColor& p_krA, const YColor& p_krB)
{
    return p_krA == p_krB;
}

// Matrices are equal as their op_Equal says: the same bytes.
template <class TMat>
bool CmpSameMatrix(const TMat& p_krA, const TMat& p_krB)
{
    // Comparing bytes differs from comparing floats: 0 and -0 are unequal here, while two NaNs
    // with the same bits are equal.
    return std::memcmp(p_krA.m, p_krB.m, sizeof p_krA.m) == 0;
}

bool Same(const ZslMat2& p_krA, const ZslMat2& p_krB)
{
    return CmpSameMatrix(p_krA, p_krB);
}

bool Same(const ZslMat3& p_krA, const ZslMat3& p_krB)
{
    return CmpSameMatrix(p_krA, p_krB);
}

bool Same(const Mat4& p_krA, const Mat4& p_krB)
{
    return CmpSameMatrix(p_krA, p_krB);
}

const void* DataOf(const CClassInstance* p_pkInst)
{
    // Null gives null, so two empty references have the same identity.
    return p_pkInst != nullptr ? p_pkInst->GetLiveData() : nullptr;
}

// A null string counts as the empty text.
const char* TextOf(const CClassInstance* p_pkInst)
{
    const YStr* pkText = ValueOf<CInstString>(p_pkInst);
    return pkText != nullptr ? pkText->c_str() : "";
}

// An operand's data: where its value lives.
const void* DataOf(const CCompareOp::COperand& p_krOperand)
{
    // A pointer straight to the value takes precedence; the instance is asked only without one.
    return p_krOperand.m_pkValue != nullptr ? p_krOperand.m_pkValue : DataOf(p_krOperand.m_pxInst);
}

// A value operand's value, copied out of wherever it lives; false without
// one.
template <class TInst>
bool CmpValueOf(const CCompareOp::COperand& p_krOperand, typename TInst::ValueType& po_rxValue)
{
    const auto* pkValue =
        p_krOperand.m_pkValue != nullptr ? p_krOperand.m_pkValue : ValueOf<TInst>(p_krOperand.m_pxInst);
    if (pkValue == nullptr) {
        return false;
    }
    // The value is reached through an untyped pointer, and copying its bytes works whatever the
    // alignment of that storage.
    std::memcpy(&po_rxValue, pkValue, sizeof po_rxValue);
    return true;
}

// Values compare when both sides hold one, else identities.
template <class TInst>
bool CmpValueEqual(const CCompareOp::COperand& p_krA, const CCompareOp::COperand& p_krB)
{
    typename TInst::ValueType xA;
    typename TInst::ValueType xB;
    // With a value missing, data addresses decide: two operands without data are equal, and one
    // with data differs from one without.
    return CmpValueOf<TInst>(p_krA, xA) && CmpValueOf<TInst>(p_krB, xB) ? Same(xA, xB) : DataOf(p_krA) == DataOf(p_krB);
}

// The value types with an equality and no order. The compiler names their
// op_Equal by its signature id, which is no method row of theirs: the
// array applies their equality itself.
bool CmpIsUnorderedValue(int32_t p_iType)
{
    // The range test relies on the matrix type ids lying next to each other, from kiTypeMat2 to
    // kiTypeMat4.
    return (p_iType >= kiTypeMat2 && p_iType <= kiTypeMat4) || p_iType == kiTypeRect || p_iType == kiTypePoint ||
           p_iType == kiTypeColor;
}

template <class TInst>
bool VecGreater(const CCompareOp::COperand& p_krA, const CCompareOp::COperand& p_krB)
{
    typename TInst::ValueType xA;
    typename TInst::ValueType xB;
    if (!CmpValueOf<TInst>(p_krA, xA) || !CmpValueOf<TInst>(p_krB, xB)) {
        // If either side has no value, the data addresses give the order instead of the lengths.
        return DataOf(p_krA) > DataOf(p_krB);
    }
    return LengthSq(xA) > LengthSq(xB);
}

}  // namespace

// Picks the kind, with kIdentity as the start value. The order of the tests counts: a reference
// array compares identities whatever its element type, and the <= tests rely on how the type ids
// are numbered. A class type without an operator, given as a negative p_iMethod, also stays with
// identity.
CCompareOp::CCompareOp(const CInstArray& p_krArray, CVMContext& p_rxContext, int32_t p_iMethod)
    : m_iWord(p_krArray.GetElementWord()), m_rxContext(p_rxContext), m_iMethod(p_iMethod), m_eKind(kIdentity)
{
    const int32_t iType = p_krArray.GetElementType();
    if (p_krArray.IsReferenceArray()) {
        m_iWord = kiIdentity;
    } else if (iType <= kiTypeBitset) {
        m_eKind = kPlain;
    } else if (iType <= kiTypeVec4 || iType == kiTypeString || CmpIsUnorderedValue(iType)) {
        m_eKind = kBuiltin;
    } else if (p_iMethod >= 0) {
        m_eKind = kMethod;
    }
}

CCompareOp::COperand CCompareOp::OfElement(CClassInstance* p_pxElement) const
{
    COperand xOperand;
    xOperand.m_pxInst = p_pxElement;
    // For plain elements the bits are read now, so the comparison itself does not have to go back
    // to the instance.
    if (m_eKind == kPlain) {
        xOperand.m_iPlain = CInstArray::ReadPlain(p_pxElement);
    }
    return xOperand;
}

// Makes an operand from an array position in the cheapest way its storage allows. An array that
// keeps values gives the address of the value, other non-plain ones give the element instance, and
// plain ones give the bits.
CCompareOp::COperand CCompareOp::OfEntry(CInstArray& p_rxArray, int32_t p_iIndex) const
{
    if (m_eKind == kBuiltin && p_rxArray.KeepsValues()) {
        COperand xOperand;
        // This is an address and not a copy, so the operand should be used before the array
        // changes.
        xOperand.m_pkValue = p_rxArray.ElementData(p_iIndex);
        return xOperand;
    }
    if (m_eKind != kPlain) {
        return OfElement(p_rxArray.GetElement(p_iIndex));
    }
    COperand xOperand;
    xOperand.m_iPlain = p_rxArray.PlainValue(p_iIndex);
    return xOperand;
}

// Reads a script argument by the same kind as the elements: plain types take the low 32 bits of
// the cell, and the others take it as an instance pointer.
CCompareOp::COperand CCompareOp::OfArgument(VMCell p_iCell) const
{
    COperand xOperand;
    if (m_eKind == kPlain) {
        xOperand.m_iPlain = static_cast<uint32_t>(p_iCell);
    } else {
        xOperand.m_pxInst = PointerFromCell<CClassInstance>(p_iCell);
    }
    return xOperand;
}

// po_rbOk starts as true and can turn false only in the operator call; when it is false, the
// result says nothing about equality.
bool CCompareOp::Equal(const COperand& p_krA, const COperand& p_krB, bool& po_rbOk) const
{
    po_rbOk = true;
    switch (m_eKind) {
    case kPlain:
    case kBuiltin:
        return BuiltinEqual(p_krA, p_krB);
    case kMethod:
        return CallOperator(p_krA, p_krB, po_rbOk);
    default:
        // Live data is compared rather than the instance pointers, so two instances that lead to
        // the same data count as equal.
        return DataOf(p_krA.m_pxInst) == DataOf(p_krB.m_pxInst);
    }
}

// For classes this calls the same m_iMethod as Equal does. One CCompareOp therefore serves one
// operator, and the caller must have built it with the method that fits the question.
bool CCompareOp::Greater(const COperand& p_krA, const COperand& p_krB, bool& po_rbOk) const
{
    po_rbOk = true;
    switch (m_eKind) {
    case kPlain:
    case kBuiltin:
        // Matrices, rects, points and colours have equality but no order, so asking for one is
        // reported as a missing operator and fails through po_rbOk.
        if (CmpIsUnorderedValue(static_cast<int32_t>(m_iWord & CInstArray::kiElemTypeMask))) {
            ReportNoOperator();
            po_rbOk = false;
            return false;
        }
        return BuiltinGreater(p_krA, p_krB);
    case kMethod:
        return CallOperator(p_krA, p_krB, po_rbOk);
    default:
        return DataOf(p_krA.m_pxInst) > DataOf(p_krB.m_pxInst);
    }
}

// The element type in the masked word selects the comparison. Plain types use the bits in
// m_iPlain; value types and strings use the value or the instance.
bool CCompareOp::BuiltinEqual(const COperand& p_krA, const COperand& p_krB) const
{
    const uint32_t iA = p_krA.m_iPlain;
    const uint32_t iB = p_krB.m_iPlain;
    switch (m_iWord & CInstArray::kiElemTypeMask) {
    case kiTypeBool:
    case kiTypeChar:
        // Only the low byte belongs to the value; 0x101 and 0x001 are equal here.
        return (iA & 0xFF) == (iB & 0xFF);
    case kiTypeReal:
        return AsFloat(iA) == AsFloat(iB);
    case kiTypeVec2:
        return CmpValueEqual<CInstVec2>(p_krA, p_krB);
    case kiTypeVec3:
        return CmpValueEqual<CInstVec3>(p_krA, p_krB);
    case kiTypeVec4:
        return CmpValueEqual<CInstVec4>(p_krA, p_krB);
    case kiTypeMat2:
        return CmpValueEqual<CInstMat2>(p_krA, p_krB);
    case kiTypeMat3:
        return CmpValueEqual<CInstMat3>(p_krA, p_krB);
    case kiTypeMat4:
        return CmpValueEqual<CInstMat4>(p_krA, p_krB);
    case kiTypeString:
        // Because of TextOf, a null string equals an empty one.
        return YStr(TextOf(p_krA.m_pxInst)).Compare(TextOf(p_krB.m_pxInst)) == 0;
    case kiTypeRect:
        return CmpValueEqual<CInstRect>(p_krA, p_krB);
    case kiTypePoint:
        return CmpValueEqual<CInstPoint>(p_krA, p_krB);
    case kiTypeColor:
        return CmpValueEqual<CInstColor>(p_krA, p_krB);
    default:
        // Whole 32-bit values, where the sign makes no difference to equality.
        return iA == iB;
    }
}

bool CCompareOp::BuiltinGreater(const COperand& p_krA, const COperand& p_krB) const
{
    const uint32_t iA = p_krA.m_iPlain;
    const uint32_t iB = p_krB.m_iPlain;
    switch (m_iWord & CInstArray::kiElemTypeMask) {
    case kiTypeBool:
        return (iA & 0xFF) > (iB & 0xFF);
    case kiTypeChar:
        // Characters are ordered as signed bytes: 0x80 is -128 and comes before 0x7F, which is
        // 127.
        return static_cast<int8_t>(iA & 0xFF) > static_cast<int8_t>(iB & 0xFF);
    case kiTypeReal:
        return AsFloat(iA) > AsFloat(iB);
    case kiTypeBitset:
        // Bitsets are ordered unsigned, so 0x80000000 is greater than 1; the signed default below
        // would say the opposite.
        return iA > iB;
    case kiTypeVec2:
        return VecGreater<CInstVec2>(p_krA, p_krB);
    case kiTypeVec3:
        return VecGreater<CInstVec3>(p_krA, p_krB);
    case kiTypeVec4:
        return VecGreater<CInstVec4>(p_krA, p_krB);
    case kiTypeString:
        return YStr(TextOf(p_krA.m_pxInst)).Compare(TextOf(p_krB.m_pxInst)) > 0;
    default:
        return static_cast<int32_t>(iA) > static_cast<int32_t>(iB);
    }
}

// The operator runs with p_krA as receiver and p_krB as its argument on a
// frame of its own; a result other than 0 means true.
bool CCompareOp::CallOperator(const COperand& p_krA, const COperand& p_krB, bool& po_rbOk) const
{
    CVMStack& rxStack = m_rxContext.m_xStack;
    // The height before the call is kept to restore the stack after a failure and to check it
    // after a success.
    const int32_t iTop = rxStack.GetTop();
    // This cell lies under the argument and is the one read as the result at the end.
    rxStack.PushDW(CellFromInt(-1));
    rxStack.PushDW(CellFromPointer(p_krB.m_pxInst));
    // Without a frame there is nothing to pop, so it is enough to take the two cells off again.
    if (!m_rxContext.PushMarkerFrame()) {
        rxStack.SetTop(iTop);
        po_rbOk = false;
        return false;
    }
    // A null receiver counts as not served and ends in the same error as a class without the
    // method.
    const bool bServed = p_krA.m_pxInst != nullptr && p_krA.m_pxInst->CallMethod(m_iMethod, &m_rxContext);
    bool bRan = true;
    // When the call leaves code pending in the context, that code is run to its end here, before
    // the result is read.
    if (bServed && m_rxContext.HasPendingCode()) {
        bRan = m_rxContext.Run();
    }
    m_rxContext.PopFrame(false);
    if (!bServed) {
        ReportNoOperator();
    }
    // An unwound run has cut the stack back already.
    if (!bServed || !bRan || m_rxContext.IsUnwinding() || rxStack.GetTop() != iTop + 2) {
        // The stack is only ever cut down to iTop; after unwinding it may already be lower, and
        // raising it would bring dead cells back.
        if (rxStack.GetTop() > iTop) {
            rxStack.SetTop(iTop);
        }
        po_rbOk = false;
        return false;
    }
    // Drops the argument and then pops the result. With iTop 10 the stack stands at 12 after the
    // call, at 11 after the drop and at 10 again after the pop.
    rxStack.Drop(1);
    return rxStack.PopDW() != 0;
}

void CCompareOp::ReportNoOperator() const
{
    // While the context is already unwinding, no second error is put on top of the first. Without
    // a process there is no monitor to report to.
    if (!m_rxContext.IsUnwinding() && m_rxContext.GetProcess() != nullptr) {
        ReportVMError(&m_rxContext.GetProcess()->GetMonitor(), &m_rxContext, kiVMErrPureVirtual, true);
    }
}
