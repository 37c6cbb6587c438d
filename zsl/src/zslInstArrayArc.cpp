// The archive form of an array: the count as an int32, then each element.
#include "zslInstArray.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslProcess.h"
#include "zsl/zslVMContext.h"
#include "yem/yArc.h"
#include "yem/yLog.h"

#include <cstring>

namespace {

// Elements that moved no bytes while reading: beyond this many past the
// old size the count is taken for damaged data, since nothing in the
// archive then stands for the elements it would make.
constexpr int32_t kiMaxEmptyReads = 4096;

// The same loop serves both directions: each float is passed by reference, so the archive either
// stores it or overwrites it.
void DoFloats(YArc& p_rxArc, float* p_pfValues, int32_t p_iCount)
{
    for (int32_t i = 0; i < p_iCount; ++i) {
        DoYArc(p_rxArc, p_pfValues[i]);
    }
}

// A null element, or one of another class, fails the cast and gives null; the callers in DoBuiltin
// then move no bytes for it.
template <class TInst>
typename TInst::ValueType* ValueOf(CClassInstance* p_pxElement)
{
    TInst* pxTyped = dynamic_cast<TInst*>(p_pxElement);
    return pxTyped != nullptr ? pxTyped->GetValue() : nullptr;
}

// A plain element's archive form: 4 bytes, 1 for bool and char, none for
// void. False for a type that is not plain.
bool DoPlainWord(YArc& p_rxArc, int32_t p_iType, uint32_t& p_riValue)
{
    switch (p_iType) {
    case kiTypeInt:
    case kiTypeReal:
    case kiTypeBitset:
        DoYArc(p_rxArc, p_riValue);
        return true;
    case kiTypeBool:
    // Only the low byte travels and the word comes back zero-extended: 0x141 goes through as 0x41
    // and is 0x41 afterwards.
    case kiTypeChar: {
        uint8_t iValue = static_cast<uint8_t>(p_riValue);
        DoYArc(p_rxArc, iValue);
        p_riValue = iValue;
        return true;
    }
    default:
        return p_iType <= kiTypeBitset;
    }
}

bool DoBuiltin(YArc& p_rxArc, int32_t p_iType, CClassInstance* p_pxElement)
{
    switch (p_iType) {
    case kiTypeInt:
    case kiTypeReal:
    case kiTypeBitset:
    case kiTypeBool:
    case kiTypeChar: {
        // The value is taken out of the element, passed through the archive and put back, so
        // reading and writing need no separate branches.
        uint32_t iValue = CInstArray::ReadPlain(p_pxElement);
        DoPlainWord(p_rxArc, p_iType, iValue);
        CInstArray::WritePlain(p_pxElement, iValue);
        return true;
    }
    case kiTypeVec2:
        if (Vec2* pxValue = ValueOf<CInstVec2>(p_pxElement)) {
            DoFloats(p_rxArc, &pxValue->x, 1);
            DoFloats(p_rxArc, &pxValue->y, 1);
        }
        return true;
    case kiTypeVec3:
        if (Vec3* pxValue = ValueOf<CInstVec3>(p_pxElement)) {
            float afValues[3] = {pxValue->x, pxValue->y, pxValue->z};
            DoFloats(p_rxArc, afValues, 3);
            *pxValue = Vec3(afValues[0], afValues[1], afValues[2]);
        }
        return true;
    case kiTypeVec4:
        if (Vec4* pxValue = ValueOf<CInstVec4>(p_pxElement)) {
            float afValues[4] = {pxValue->x, pxValue->y, pxValue->z, pxValue->w};
            DoFloats(p_rxArc, afValues, 4);
            *pxValue = Vec4(afValues[0], afValues[1], afValues[2], afValues[3]);
        }
        return true;
    case kiTypeString:
        if (YStr* pxValue = ValueOf<CInstString>(p_pxElement)) {
            DoYArc(p_rxArc, *pxValue);
        }
        return true;
    default:
        // Matrices have no archive form; void has nothing to store.
        return p_iType <= kiTypeString;
    }
}

}  // namespace

// Handles an element whose floats lie in the array's own block, without asking for its holder.
// True means the element is dealt with, even if no bytes moved; false sends Serialize on to
// SerializeElement.
bool CInstArray::SerializeValue(YArc& p_rxArc, int32_t p_iIndex)
{
    int32_t iFloats = 0;
    switch (GetElementType()) {
    case kiTypeVec2:
        iFloats = 2;
        break;
    case kiTypeVec3:
        iFloats = 3;
        break;
    case kiTypeVec4:
        iFloats = 4;
        break;
    case kiTypeMat2:
    case kiTypeMat3:
    case kiTypeMat4:
        // Matrices have no archive form.
        return true;
    default:
        return false;
    }
    void* pData = const_cast<void*>(ElementData(p_iIndex));
    if (pData == nullptr) {
        return true;
    }
    // The floats pass through a local copy because the block is untyped storage. A three-part
    // vector copies 12 bytes out and 12 back.
    float afValues[4] = {};
    std::memcpy(afValues, pData, static_cast<size_t>(iFloats) * sizeof(float));
    DoFloats(p_rxArc, afValues, iFloats);
    std::memcpy(pData, afValues, static_cast<size_t>(iFloats) * sizeof(float));
    return true;
}

bool CInstArray::SerializeElement(YArc& p_rxArc, CClassInstance* p_pxElement, CClassInstance* p_pxArcInstance,
                                  int32_t p_iArcMethod, CVMContext& p_rxContext)
{
    // Elements of a reference array are left out, so such an array contributes just its count. For
    // other arrays DoBuiltin does its work inside this test, and a false from it leaves the
    // element to its class's archive method.
    if (IsReferenceArray() || DoBuiltin(p_rxArc, GetElementType(), p_pxElement)) {
        return true;
    }
    // Without an archive method or an element there is nothing to call; this counts as success and
    // moves no bytes.
    if (p_iArcMethod < 0 || p_pxElement == nullptr) {
        return true;
    }
    CVMStack& rxStack = p_rxContext.m_xStack;
    // The height is kept so that each way out below can drop the words pushed for the call.
    const int32_t iTop = rxStack.GetTop();
    rxStack.PushDW(0);
    rxStack.PushDW(CellFromPointer(p_pxArcInstance));
    if (!p_rxContext.PushMarkerFrame()) {
        rxStack.SetTop(iTop);
        return false;
    }
    const bool bServed = p_pxElement->CallMethod(p_iArcMethod, &p_rxContext);
    // Run is needed only when the call left code pending. A call that was not served skips it and
    // still fails through bServed in the result.
    const bool bRan = !bServed || !p_rxContext.HasPendingCode() || p_rxContext.Run();
    p_rxContext.PopFrame(false);
    // The top is only ever lowered here; if the call already took its words off, the stack is left
    // alone.
    if (rxStack.GetTop() > iTop) {
        rxStack.SetTop(iTop);
    }
    return bServed && bRan;
}

bool CInstArray::Serialize(YArc& p_rxArc, CClassInstance* p_pxArcInstance, int32_t p_iArcMethod,
                           CVMContext& p_rxContext)
{
    const bool bReading = p_rxArc.Reading();
    const int32_t iOldCount = NumEntries();
    // Writing stores this starting value; reading replaces it with the archive's count.
    int32_t iCount = iOldCount;
    DoYArc(p_rxArc, iCount);
    if (!p_rxArc.IsOpen()) {
        return false;
    }
    if (bReading && (iCount < 0 || iCount > kiMaxEntries)) {
        if (m_pxProcess != nullptr) {
            m_pxProcess->Log("Zsl", kiLogError, "Array archive holds a bad count: %i", iCount);
        }
        p_rxArc.Drop();
        return false;
    }
    // Surplus elements go before the loop, and the remaining ones are read over in place: with 5
    // elements and a count of 3, two are removed and three refilled.
    if (bReading && iCount < iOldCount) {
        Resize(iCount, &p_rxContext);
    }
    // Growth follows the data: each new element is made when it is read.
    int32_t iEmpty = 0;
    for (int32_t i = 0; i < iCount && p_rxArc.IsOpen(); ++i) {
        if (i >= NumEntries()) {
            InsertElements(i, 1, &p_rxContext);
        }
        const int32_t iBytesBefore = p_rxArc.GetByteCount();
        if (KeepsInline()) {
            uint32_t iValue = PlainValue(i);
            DoPlainWord(p_rxArc, GetElementType(), iValue);
            SetPlainValue(i, iValue);
        } else if (KeepsValues() && SerializeValue(p_rxArc, i)) {
            // Written or read where the value lives.
        } else if (!SerializeElement(p_rxArc, GetElement(i), p_pxArcInstance, p_iArcMethod, p_rxContext)) {
            return false;
        }
        // Only new elements that moved no bytes are counted, in total and not in a row. With an
        // old size of 10 and nothing but empty reads, the 4097th new element, index 4106, trips
        // the limit.
        if (bReading && i >= iOldCount && p_rxArc.GetByteCount() == iBytesBefore && ++iEmpty > kiMaxEmptyReads) {
            if (m_pxProcess != nullptr) {
                m_pxProcess->Log("Zsl", kiLogError, "Array archive count %i exceeds its data", iCount);
            }
            p_rxArc.Drop();
        }
    }
    if (bReading && !p_rxArc.IsOpen() && NumEntries() > iOldCount) {
        // Elements made for data that was not there are not kept.
        Resize(iOldCount, &p_rxContext);
    }
    return p_rxArc.IsOpen();
}
