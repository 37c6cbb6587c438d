/*
 * Holds a script array's elements in two parallel lists: a block of 32-bit words, whose length
 * gives the count, and a holder list that may stay empty. The element word and the list's layout
 * choose the path: values kept in the block get a holder on the first GetElement, other elements
 * on insertion. Once a holder exists, its value counts and the block's words for that position are
 * stale. Inserting, removing and appending change both lists together, and removal detaches
 * elements before their destructors run. A busy count in the list makes Delete wait for the last
 * EndUse.
 */
#include "zslInstArray.h"

#include "zsl/zslArrayMethods.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslInstNativPtr.h"

#include <algorithm>
#include <cstring>

namespace {

template <class TInst>
bool CopyAs(const CClassInstance* p_pkSource, CClassInstance* p_pxTarget)
{
    // A null argument also ends in false, since dynamic_cast passes null through. Both sides must
    // be a TInst with a value, so a mismatched pair is left untouched.
    const TInst* pkSource = dynamic_cast<const TInst*>(p_pkSource);
    TInst* pxTarget = dynamic_cast<TInst*>(p_pxTarget);
    if (pkSource == nullptr || pxTarget == nullptr || pkSource->GetValue() == nullptr ||
        pxTarget->GetValue() == nullptr) {
        return false;
    }
    *pxTarget->GetValue() = *pkSource->GetValue();
    return true;
}

// Built-in values copy directly: not every value type has a script
// op_Assign, and the copy is the same.
bool CopyBuiltinValue(int32_t p_iType, const CClassInstance* p_pkSource, CClassInstance* p_pxTarget)
{
    // False means that nothing was copied, either for a type outside this list or for a failed
    // cast. CopyElement then tries the context's AssignInstance.
    switch (p_iType) {
    case kiTypeVec2:
        return CopyAs<CInstVec2>(p_pkSource, p_pxTarget);
    case kiTypeVec3:
        return CopyAs<CInstVec3>(p_pkSource, p_pxTarget);
    case kiTypeVec4:
        return CopyAs<CInstVec4>(p_pkSource, p_pxTarget);
    case kiTypeMat2:
        return CopyAs<CInstMat2>(p_pkSource, p_pxTarget);
    case kiTypeMat3:
        return CopyAs<CInstMat3>(p_pkSource, p_pxTarget);
    case kiTypeMat4:
        return CopyAs<CInstMat4>(p_pkSource, p_pxTarget);
    case kiTypeString:
        return CopyAs<CInstString>(p_pkSource, p_pxTarget);
    case kiTypeRect:
        return CopyAs<CInstRect>(p_pkSource, p_pxTarget);
    case kiTypePoint:
        return CopyAs<CInstPoint>(p_pkSource, p_pxTarget);
    case kiTypeColor:
        return CopyAs<CInstColor>(p_pkSource, p_pxTarget);
    default:
        return false;
    }
}

}  // namespace

CInstArray::CInstArray(CZSLProcess* p_pxProcess) : CClassInstance(p_pxProcess, kiTypeArray, kiInstOwnsStorage)
{
    // The word is still 0 here, so the fresh list already fits it: stride 1, no default value and
    // no holders.
    SetData(new CElemList());
}

CInstArray::CInstArray(CZSLProcess* p_pxProcess, CReferenceMode)
    : CClassInstance(p_pxProcess, kiTypeArray, kiInstReference | kiInstBorrowed)
{
}

CInstArray::~CInstArray()
{
    // No context may be left at this point (process teardown): the
    // elements go without script destructors.
    if ((m_iFlags & kiInstOwnsStorage) != 0) {
        // Only the owning constructor sets this flag, so a holder made in reference mode leaves
        // the list to the array it stands for.
        CElemList* pxList = static_cast<CElemList*>(GetData());
        for (CClassInstance* pxElement : pxList->m_vpxHolders) {
            if (pxElement != nullptr) {
                pxElement->Delete(nullptr);
            }
        }
        delete pxList;
    }
}

// The result is null only when the caller gave no context and there is no process to ask for its
// default one.
CVMContext* CInstArray::ContextOr(CVMContext* p_pxContext) const
{
    if (p_pxContext != nullptr || m_pxProcess == nullptr) {
        return p_pxContext;
    }
    return &m_pxProcess->GetDefCtx();
}

bool CInstArray::SetUpMember(CClassInstance* p_pxHolder, const CTypePart& p_krType, const CTypeMgr& p_krTypes,
                             CVMContext* p_pxContext)
{
    constexpr int32_t kiMaxInitialEntries = 0xFFFF;
    CInstArray* pxArray = dynamic_cast<CInstArray*>(p_pxHolder);
    if (pxArray == nullptr) {
        return true;
    }
    // From here on false means that no element type could be found; the array has not been touched
    // yet.
    const CTypeRefExt* pkPart = p_krType.GetElementPart();
    if (pkPart == nullptr) {
        return false;
    }
    const CTypePart& rkElem = pkPart->m_xElement;
    // The type id wins when the part carries one; the name is looked up only for kiTypeNone.
    const int32_t iType = rkElem.m_iTypeId != kiTypeNone ? rkElem.m_iTypeId : p_krTypes.FindTypeByName(rkElem.m_sName);
    // A damaged program's id would be cut to 16 bits and name another type.
    if (iType < 0 || !p_krTypes.IsTypeIDValid(iType)) {
        return false;
    }
    // The clamp turns a negative count into 0, which makes no elements, and a count of 70000 into
    // 65535.
    pxArray->SetElementType(iType, rkElem.IsPointer(), std::clamp(pkPart->m_iCount, 0, kiMaxInitialEntries),
                            p_pxContext);
    return true;
}

void CInstArray::SetElementType(int32_t p_iTypeId, bool p_bReference, int32_t p_iSize, CVMContext* p_pxContext)
{
    // The id keeps its low 16 bits and bit 31 marks references: type id 5 gives 0x00000005 by
    // value and 0x80000005 by reference.
    const uint32_t iWord = (static_cast<uint32_t>(p_iTypeId) & kiElemTypeMask) | (p_bReference ? kiElemReference : 0u);
    AdoptWord(iWord);
    // With a size of 0 only the word changes and existing elements stay. The layout must be
    // adopted before the insertion, because InsertElements picks its path from it.
    if (p_iSize > 0 && GetList() != nullptr) {
        ClearElements(p_pxContext);
        InsertElements(0, p_iSize < kiMaxEntries ? p_iSize : kiMaxEntries, p_pxContext);
    }
}

void CInstArray::CopyElementType(const CInstArray& p_krOther)
{
    AdoptWord(p_krOther.GetElementWord());
}

void CInstArray::AdoptWord(uint32_t p_iWord)
{
    // An unchanged word keeps the current layout, including a list that went over to holders
    // earlier.
    if (p_iWord == m_iElemWord) {
        return;
    }
    // Elements made for the old word keep their own kind of holder.
    HolderList();
    // HolderList judges the elements by the stored word, so the new word may only be written after
    // it has run.
    m_iElemWord = p_iWord;
    // A reference's list belongs to the array it stands for.
    CElemList* pxList = (m_iFlags & kiInstReference) == 0 ? GetList() : nullptr;
    if (pxList == nullptr) {
        return;
    }
    std::vector<uint32_t> viDefault;
    const int32_t iType = static_cast<int32_t>(p_iWord & kiElemTypeMask);
    // Only an owning array of a type above kiTypeBitset can have a fixed-size value. Plain types
    // and references go on with a size of 0 and so with stride 1.
    const CClassDesc* pkClass = (p_iWord & kiElemReference) == 0 && iType > kiTypeBitset && m_pxProcess != nullptr
                                    ? m_pxProcess->GetTypeMgr().GetClassDesc(iType)
                                    : nullptr;
    const int32_t iBytes = pkClass != nullptr ? pkClass->GetInlineValueSize() : 0;
    // The count must be read while the old stride still stands: 6 words at stride 3 are 2
    // elements, and the block then shrinks to 2 words at stride 1.
    const size_t iCount = static_cast<size_t>(pxList->NumEntries());
    // Holders made for another type stay: such a list keeps a holder per
    // element, so no value is ever read from a holder of the wrong size.
    if (iBytes > 0 && iBytes % 4 == 0 && iCount == 0) {
        viDefault.resize(static_cast<size_t>(iBytes / 4));
        pkClass->WriteDefaultValue(viDefault.data());
    }
    // The stride and the default value change together, since HoldsValues reads the default and
    // WordsAt the stride.
    pxList->m_iStride = viDefault.empty() ? 1 : static_cast<int32_t>(viDefault.size());
    pxList->m_viDefault = std::move(viDefault);
    // Every element has its holder now: the block only needs the new size.
    pxList->m_viValues.assign(iCount, 0u);
}

uint32_t CInstArray::ReferencedElementWord() const
{
    // A reference made empty and rebound later keeps its own word; the
    // array it stands for knows the elements.
    const CClassInstance* pkReferenced = GetReferenced();
    const CInstArray* pkTarget = pkReferenced != nullptr ? pkReferenced->AsArray() : nullptr;
    if (pkTarget != nullptr && pkTarget != this && !IsDangling()) {
        // The target's stored word is read directly instead of through GetElementWord, so the
        // lookup goes one step and cannot recurse.
        return pkTarget->m_iElemWord;
    }
    return m_iElemWord;
}

int32_t CInstArray::NumEntries() const
{
    const CElemList* pkList = GetList();
    return pkList != nullptr ? pkList->NumEntries() : 0;
}

CClassInstance* CInstArray::GetElement(int32_t p_iIndex) const
{
    CElemList* pxList = GetList();
    if (pxList == nullptr || p_iIndex < 0 || p_iIndex >= pxList->NumEntries()) {
        return nullptr;
    }
    // Despite the const, this may add a holder to the list. Later calls return that same holder,
    // so changes made through it last.
    CClassInstance* pxHolder = pxList->HolderAt(p_iIndex);
    if (pxHolder == nullptr && KeepsInline()) {
        // A plain type never reaches the part of NewElement that needs a context, so null will do
        // here.
        pxHolder = NewElement(nullptr);
        WritePlain(pxHolder, pxList->m_viValues[static_cast<size_t>(p_iIndex)]);
        // HolderSlots first brings the list to one entry per element; before the first holder it
        // is empty and has no slot to write to.
        pxList->HolderSlots()[static_cast<size_t>(p_iIndex)] = pxHolder;
    } else if (pxHolder == nullptr && KeepsValues()) {
        pxHolder = NewValueHolder(*pxList, p_iIndex);
        // Without a holder the slot stays null and the element goes on living in the block.
        if (pxHolder != nullptr) {
            pxList->HolderSlots()[static_cast<size_t>(p_iIndex)] = pxHolder;
        }
    }
    return pxHolder;
}

CClassInstance* CInstArray::NewValueHolder(const CElemList& p_krList, int32_t p_iIndex) const
{
    // The descriptor makes the value without running anything: a script
    // may be running on any context right now.
    CClassDesc* pxClass = m_pxProcess != nullptr ? m_pxProcess->GetTypeMgr().GetClassDesc(GetElementType()) : nullptr;
    const size_t iBytes = static_cast<size_t>(p_krList.m_iStride) * sizeof(uint32_t);
    // The descriptor's size must match the stride exactly, as the copy below writes that many
    // bytes into the new holder.
    if (pxClass == nullptr || static_cast<size_t>(pxClass->GetInlineValueSize()) != iBytes) {
        return nullptr;
    }
    CClassInstance* pxHolder = pxClass->NewInstance();
    void* pData = pxHolder != nullptr ? pxHolder->GetLiveData() : nullptr;
    // An instance without live data cannot take the value; it is deleted here because no list owns
    // it yet.
    if (pData == nullptr) {
        if (pxHolder != nullptr) {
            pxHolder->Delete(nullptr);
        }
        return nullptr;
    }
    std::memcpy(pData, p_krList.WordsAt(p_iIndex), iBytes);
    return pxHolder;
}

std::vector<CClassInstance*>* CInstArray::HolderList()
{
    CElemList* pxList = GetList();
    if (pxList == nullptr) {
        return nullptr;
    }
    // GetElement does the work and leaves holders that already exist alone. For an array that
    // keeps nothing in the block the loop ends at once.
    for (int32_t i = 0; i < pxList->NumEntries() && (KeepsInline() || KeepsValues()); ++i) {
        GetElement(i);
    }
    return &pxList->HolderSlots();
}

const void* CInstArray::HeldElementData(int32_t p_iIndex) const
{
    const CElemList* pkList = GetList();
    if (pkList == nullptr || p_iIndex < 0 || p_iIndex >= pkList->NumEntries()) {
        return nullptr;
    }
    // The holder is asked first: after GetElement has made one, writes go to it and the words in
    // the block are out of date.
    if (const CClassInstance* pkHolder = pkList->HolderAt(p_iIndex)) {
        return pkHolder->GetLiveData();
    }
    if (KeepsInline()) {
        return &pkList->m_viValues[static_cast<size_t>(p_iIndex)];
    }
    return KeepsValues() ? pkList->WordsAt(p_iIndex) : nullptr;
}

uint32_t CInstArray::PlainValue(int32_t p_iIndex) const
{
    // ElementData finds the place in force, holder or block, without making a holder. The copy
    // takes the first four bytes there, and a missing place gives 0.
    const void* pkData = ElementData(p_iIndex);
    uint32_t iValue = 0;
    if (pkData != nullptr) {
        std::memcpy(&iValue, pkData, sizeof iValue);
    }
    return iValue;
}

void CInstArray::SetPlainValue(int32_t p_iIndex, uint32_t p_iValue)
{
    // Writes where PlainValue reads, so a holder already handed out sees the new value. An index
    // outside the list changes nothing.
    void* pData = const_cast<void*>(ElementData(p_iIndex));
    if (pData != nullptr) {
        std::memcpy(pData, &p_iValue, sizeof p_iValue);
    }
}

CClassInstance* CInstArray::NewElement(CVMContext* p_pxContext) const
{
    const int32_t iType = GetElementType();
    const bool bReference = IsReferenceArray();
    // This test comes before any use of the process's type manager: plain elements have a cell of
    // their own kind and need no class descriptor.
    if (iType <= kiTypeBitset) {
        CInstNativPtr* pxPlain = bReference ? CInstNativPtr::NewReferenceMode(m_pxProcess)
                                            : CInstNativPtr::NewOwningCell(m_pxProcess, nullptr);
        if (bReference) {
            pxPlain->m_iFlags = kiInstReference | kiInstBorrowed;
        }
        pxPlain->m_iTypeId = iType;
        return pxPlain;
    }
    CClassDesc* pxClass = m_pxProcess != nullptr ? m_pxProcess->GetTypeMgr().GetClassDesc(iType) : nullptr;
    if (pxClass == nullptr) {
        return nullptr;
    }
    // A reference element starts without a value of its own, so no constructor runs and no context
    // is needed.
    if (bReference) {
        return pxClass->NewReference();
    }
    CVMContext* pxContext = ContextOr(p_pxContext);
    // With a context the instance is made through it, which may run script code. Without one the
    // descriptor makes it directly.
    return pxContext != nullptr ? pxContext->NewInstanceAndEnd(pxClass, 0) : pxClass->NewInstance();
}

void CInstArray::DeleteElement(CClassInstance* p_pxElement, CVMContext* p_pxContext) const
{
    // Positions whose type had no class hold null, so callers may pass their slot on unchecked.
    if (p_pxElement == nullptr) {
        return;
    }
    // Without a context no script destructor can run.
    // The element goes even when its destructor could not run: the array
    // owns it and nothing else would free it.
    if (IsReferenceArray() || HasPlainElements() || p_pxContext == nullptr ||
        !p_pxContext->DeleteInstance(p_pxElement)) {
        p_pxElement->Delete(p_pxContext);
    }
}

void CInstArray::InsertElements(int32_t p_iAt, int32_t p_iCount, CVMContext* p_pxContext)
{
    // A reference to such an array takes this path too, as GetList and both tests follow its
    // target.
    CElemList* pxInline = KeepsInline() || KeepsValues() ? GetList() : nullptr;
    if (pxInline != nullptr && p_iCount > 0) {
        // No constructor runs: all positions at once.
        const int32_t iAt = std::clamp(p_iAt, 0, pxInline->NumEntries());
        const size_t iStride = static_cast<size_t>(pxInline->m_iStride);
        // Positions become word offsets: inserting 2 elements at position 1 with stride 3 opens
        // words 3 to 8. The returned iterator is used from here on, since growth may have moved
        // the block.
        const auto itNew = pxInline->m_viValues.insert(pxInline->m_viValues.begin() + iAt * iStride,
                                                       static_cast<size_t>(p_iCount) * iStride, 0u);
        // Plain elements keep the zeros just inserted; only a block of fixed-size values gets its
        // default, copied once per element.
        for (size_t i = 0; i < static_cast<size_t>(p_iCount) && pxInline->HoldsValues(); ++i) {
            std::copy(pxInline->m_viDefault.begin(), pxInline->m_viDefault.end(), itNew + i * iStride);
        }
        // Null entries mark the new elements as living in the block. An empty holder list can stay
        // empty, since it already says so for every element.
        if (!pxInline->m_vpxHolders.empty()) {
            pxInline->m_vpxHolders.insert(pxInline->m_vpxHolders.begin() + iAt, static_cast<size_t>(p_iCount), nullptr);
        }
        return;
    }
    for (int32_t i = 0; i < p_iCount; ++i) {
        CClassInstance* pxNew = KeepsInline() ? nullptr : NewElement(p_pxContext);
        // A constructor may have changed the array: the list is taken anew.
        CElemList* pxList = GetList();
        if (pxList == nullptr) {
            // The list went away while the element was made, so no array took it over and it must
            // be deleted here.
            DeleteElement(pxNew, p_pxContext);
            return;
        }
        // The position is capped at the present end, because the list may have become shorter
        // while the element was made.
        const int32_t iAt = p_iAt + i <= pxList->NumEntries() ? p_iAt + i : pxList->NumEntries();
        if (pxNew != nullptr || !pxList->m_vpxHolders.empty()) {
            // The holders must be inserted before the word below. HolderSlots sizes the list to
            // the current count, so with the word already in, it would add a null entry and the
            // holder list would end up one too long.
            std::vector<CClassInstance*>& rxHolders = pxList->HolderSlots();
            rxHolders.insert(rxHolders.begin() + iAt, pxNew);
        }
        // For an element with a holder this word carries no value; it only makes the block's
        // length count the element.
        pxList->m_viValues.insert(pxList->m_viValues.begin() + iAt, 0u);
    }
}

void CInstArray::RemoveElements(int32_t p_iFirst, int32_t p_iCount, CVMContext* p_pxContext)
{
    CElemList* pxList = GetList();
    // Subtracting keeps the sum of two large arguments from overflowing. Of 5 entries, first 3
    // with count 2 passes (3 > 3 is false), while count 3 is refused (3 > 2). A range that does
    // not fit removes nothing at all.
    if (pxList == nullptr || p_iFirst < 0 || p_iCount <= 0 || p_iFirst > pxList->NumEntries() - p_iCount) {
        return;
    }
    // The positions go first: a script destructor then finds a consistent
    // array.
    // Inline elements have no holder to delete.
    std::vector<CClassInstance*> vpxGone;
    for (int32_t i = 0; i < p_iCount; ++i) {
        if (CClassInstance* pxHolder = pxList->HolderAt(p_iFirst + i)) {
            vpxGone.push_back(pxHolder);
        }
    }
    if (!pxList->m_vpxHolders.empty()) {
        pxList->m_vpxHolders.erase(pxList->m_vpxHolders.begin() + p_iFirst,
                                   pxList->m_vpxHolders.begin() + p_iFirst + p_iCount);
    }
    const size_t iStride = static_cast<size_t>(pxList->m_iStride);
    // The range is scaled to words: first 1 and count 2 at stride 3 erase words 3 to 8.
    pxList->m_viValues.erase(pxList->m_viValues.begin() + p_iFirst * iStride,
                             pxList->m_viValues.begin() + (p_iFirst + p_iCount) * iStride);
    // Only the local list is walked here, so a destructor that changes the array cannot disturb
    // the loop.
    for (CClassInstance* pxElement : vpxGone) {
        DeleteElement(pxElement, p_pxContext);
    }
}

int32_t CInstArray::AppendPlain(uint32_t p_iValue)
{
    CElemList* pxList = GetList();
    if (pxList == nullptr || !KeepsInline()) {
        return -1;
    }
    // Once holders exist the list needs an entry for the new element as well; null says that its
    // value is in the block.
    if (!pxList->m_vpxHolders.empty()) {
        pxList->m_vpxHolders.push_back(nullptr);
    }
    pxList->m_viValues.push_back(p_iValue);
    return pxList->NumEntries() - 1;
}

int32_t CInstArray::AppendValue(const CClassInstance* p_pkSource)
{
    CElemList* pxList = GetList();
    // The value kind must be the element type itself, since the copy below takes its length from
    // this array's stride and not from the source.
    if (pxList == nullptr || p_pkSource == nullptr || !KeepsValues() ||
        p_pkSource->GetValueKind() != GetElementType()) {
        return -1;
    }
    const void* pkValue = p_pkSource->GetLiveData();
    if (pkValue == nullptr) {
        return -1;
    }
    const size_t iEnd = pxList->m_viValues.size();
    // The source may be one of this array's own holders: they keep their values outside the block,
    // so pkValue stays valid when it grows.
    pxList->m_viValues.resize(iEnd + static_cast<size_t>(pxList->m_iStride));
    std::memcpy(&pxList->m_viValues[iEnd], pkValue, static_cast<size_t>(pxList->m_iStride) * sizeof(uint32_t));
    if (!pxList->m_vpxHolders.empty()) {
        pxList->m_vpxHolders.push_back(nullptr);
    }
    return pxList->NumEntries() - 1;
}

void CInstArray::DeleteUnsorted(int32_t p_iIndex, CVMContext* p_pxContext)
{
    CElemList* pxList = GetList();
    if (pxList == nullptr || p_iIndex < 0 || p_iIndex >= pxList->NumEntries()) {
        return;
    }
    // The holder is taken out before its slot is overwritten; afterwards nothing in the list would
    // lead to it.
    CClassInstance* pxGone = pxList->HolderAt(p_iIndex);
    if (!pxList->m_vpxHolders.empty()) {
        pxList->m_vpxHolders[static_cast<size_t>(p_iIndex)] = pxList->m_vpxHolders.back();
        pxList->m_vpxHolders.pop_back();
    }
    // The block still has its full length here, so this is the old last index. Deleting 1 from a,
    // b, c, d moves d over b and leaves a, d, c.
    const int32_t iLast = pxList->NumEntries() - 1;
    if (p_iIndex != iLast) {
        std::copy_n(pxList->WordsAt(iLast), pxList->m_iStride, pxList->WordsAt(p_iIndex));
    }
    pxList->m_viValues.resize(static_cast<size_t>(iLast) * static_cast<size_t>(pxList->m_iStride));
    // Comes last, so that a script destructor finds both lists already shortened.
    DeleteElement(pxGone, p_pxContext);
}

void CInstArray::Resize(int32_t p_iCount, CVMContext* p_pxContext)
{
    const int32_t iCount = NumEntries();
    if (p_iCount > iCount) {
        InsertElements(iCount, p_iCount - iCount, p_pxContext);
    } else if (p_iCount < iCount) {
        // A negative count means 0. Going from 5 elements to 2 removes positions 2 to 4, and
        // asking for -4 removes all 5.
        RemoveElements(p_iCount < 0 ? 0 : p_iCount, iCount - (p_iCount < 0 ? 0 : p_iCount), p_pxContext);
    }
}

void CInstArray::ClearElements(CVMContext* p_pxContext)
{
    // On an empty array or one without a list the count is 0, which RemoveElements turns away.
    RemoveElements(0, NumEntries(), p_pxContext);
}

uint32_t CInstArray::ReadPlain(const CClassInstance* p_pkElement)
{
    const void* pkData = p_pkElement != nullptr ? p_pkElement->GetLiveData() : nullptr;
    uint32_t iValue = 0;
    if (pkData != nullptr) {
        std::memcpy(&iValue, pkData, sizeof iValue);
    }
    return iValue;
}

void CInstArray::WritePlain(CClassInstance* p_pxElement, uint32_t p_iValue)
{
    void* pData = p_pxElement != nullptr ? p_pxElement->GetLiveData() : nullptr;
    if (pData != nullptr) {
        std::memcpy(pData, &p_iValue, sizeof p_iValue);
    }
}

bool CInstArray::StoreValue(CClassInstance* p_pxElement, VMCell p_iValue, CVMContext& p_rxContext) const
{
    if (p_pxElement == nullptr) {
        return false;
    }
    // For plain elements the cell holds the value itself and not an address, so pxValue may only
    // be used in the branches for references and class values.
    CClassInstance* pxValue = PointerFromCell<CClassInstance>(p_iValue);
    if (IsReferenceArray()) {
        if (pxValue == nullptr) {
            // Storing null empties the reference instead of rebinding it.
            p_pxElement->Reset();
        } else {
            CClassInstance::RebindReference(pxValue, p_pxElement);
        }
        return true;
    }
    if (HasPlainElements()) {
        WritePlain(p_pxElement, static_cast<uint32_t>(p_iValue));
        return true;
    }
    return CopyElement(pxValue, p_pxElement, p_rxContext);
}

bool CInstArray::CopyElement(CClassInstance* p_pxSource, CClassInstance* p_pxTarget, CVMContext& p_rxContext) const
{
    if (p_pxTarget == nullptr) {
        return false;
    }
    // References are tested before plain types because a reference array of a plain type passes
    // both tests. The plain branch would write into the value referred to instead of rebinding the
    // element.
    if (IsReferenceArray()) {
        CClassInstance::RebindReference(p_pxSource, p_pxTarget);
        return true;
    }
    if (HasPlainElements()) {
        WritePlain(p_pxTarget, ReadPlain(p_pxSource));
        return true;
    }
    return CopyBuiltinValue(GetElementType(), p_pxSource, p_pxTarget) ||
           p_rxContext.AssignInstance(p_pxSource, p_pxTarget);
}

YStr CInstArray::GetChildValueText(int32_t p_iIndex)
{
    // Arrays with other elements, and an index outside the list, get the base class's text.
    if (!KeepsInline() || p_iIndex < 0 || p_iIndex >= NumEntries()) {
        return CClassInstance::GetChildValueText(p_iIndex);
    }
    if (m_pxProcess == nullptr) {
        return YStr("<uninitialized reference>");
    }
    return m_pxProcess->GetTypeMgr().GetTypeName(GetElementType());
}

bool CInstArray::CallMethod(int32_t p_iIndex, CVMContext* p_pxContext)
{
    // The C++ constructor has already made the list, so the script constructor has nothing left to
    // do.
    if (p_iIndex == kiArrCtor) {
        return true;
    }
    // The constructor and destructor slots come before the context check, so both also work with a
    // null context; the other methods need one.
    if (p_iIndex == kiArrDtor) {
        ClearElements(p_pxContext);
        return true;
    }
    return p_pxContext != nullptr && CallArrayMethod(*this, p_iIndex, *p_pxContext);
}

void CInstArray::Delete(CVMContext* p_pxContext)
{
    // A reference gets null here and so skips the waiting: deleting it does not touch the list its
    // target owns.
    CElemList* pxList = (m_iFlags & kiInstReference) == 0 ? GetList() : nullptr;
    if (pxList != nullptr && pxList->m_iBusy > 0) {
        // A method still works on this list, so it must not be freed yet. The mark tells that
        // method of the change, and EndUse calls Delete again through the pending owner.
        pxList->m_bDisturbed = true;
        pxList->m_pxPendingOwner = this;
        EndLife();
        return;
    }
    if ((m_iFlags & kiInstReference) == 0) {
        // The elements go while a context is still at hand; the C++ destructor would delete them
        // without one.
        ClearElements(p_pxContext);
    }
    delete this;
}

void CInstArray::EndUse(CElemList& p_rxList, CVMContext& p_rxContext)
{
    // Uses nest, so an inner method that ends leaves the mark and the pending owner to the
    // outermost one.
    if (--p_rxList.m_iBusy > 0) {
        return;
    }
    p_rxList.m_bDisturbed = false;
    CInstArray* pxOwner = p_rxList.m_pxPendingOwner;
    // Cleared before the owner goes, because its deletion frees this list too; p_rxList must not
    // be touched after that call.
    p_rxList.m_pxPendingOwner = nullptr;
    if (pxOwner != nullptr) {
        pxOwner->Delete(&p_rxContext);
    }
}
