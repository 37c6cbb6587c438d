#pragma once
// The script array: a list of element instances of one element type, or
// of references to values held elsewhere. The array owns the list and
// every element in it; indexing hands out the element itself so that
// assignments through an index change it in place.
//
// Plain value elements (an owning array of void to bitset) live as 32-bit
// values in one block until something takes the element itself: only then
// does it get a holder of its own, which from then on keeps the value and
// moves with the element. Holders never point into the block, so a block
// move leaves every reference a script holds valid. Elements of the
// fixed-size value types (vectors, matrices, rect, point, colour) live the
// same way, each a run of 32-bit words as long as its descriptor says.
//
// Element-type word: bits 0-15 the element type id, bit 31 a reference
// array. Methods follow the built-in call convention (zslBuiltinCall.h);
// their numbers are in zslArrayMethods.h.
#include "yem/DynArray.h"
#include "zsl/zslInstance.h"

#include <cstdint>
#include <vector>

class CTypeMgr;
class CTypePart;
class YArc;

class CInstArray : public CClassInstance
{
public:
    // One value per element; the holder list is empty until the first
    // holder is made, then it has one entry per element. A null holder of
    // an inline array stands for the value in m_viValues; of any other
    // array for an element whose type had no class. The lists double as
    // they grow: appending one at a time stays cheap on heaps that copy on
    // every reallocation.
    struct CElemList
    {
        std::vector<CClassInstance*> m_vpxHolders;
        // m_iStride words per element.
        std::vector<uint32_t> m_viValues;
        int32_t m_iStride = 1;
        // The default value of a fixed-size value type (m_iStride words);
        // empty when the block holds no such values.
        std::vector<uint32_t> m_viDefault;
        int32_t NumEntries() const
        {
            return static_cast<int32_t>(m_iStride == 1 ? m_viValues.size()
                                                       : m_viValues.size() / static_cast<size_t>(m_iStride));
        }
        bool HoldsValues() const { return !m_viDefault.empty(); }
        // The words of element p_iIndex in the block; p_iIndex must be in
        // the list.
        uint32_t* WordsAt(int32_t p_iIndex) { return &m_viValues[static_cast<size_t>(p_iIndex) * m_iStride]; }
        const uint32_t* WordsAt(int32_t p_iIndex) const
        {
            return &m_viValues[static_cast<size_t>(p_iIndex) * m_iStride];
        }
        // Null for an element without holder; p_iIndex must be in the list.
        CClassInstance* HolderAt(int32_t p_iIndex) const
        {
            return m_vpxHolders.empty() ? nullptr : m_vpxHolders[static_cast<size_t>(p_iIndex)];
        }
        // The holder list, one entry per element.
        std::vector<CClassInstance*>& HolderSlots()
        {
            m_vpxHolders.resize(static_cast<size_t>(NumEntries()), nullptr);
            return m_vpxHolders;
        }

        // Array methods running on the list: script code they run (an
        // element's operator, constructor or destructor) may not add or
        // remove entries, and deleting the owner waits until they end.
        int32_t m_iBusy = 0;
        // Something tried: the running methods end with an error.
        bool m_bDisturbed = false;
        CInstArray* m_pxPendingOwner = nullptr;
    };

    static constexpr uint32_t kiElemReference = 0x80000000u;
    static constexpr uint32_t kiElemTypeMask = 0xFFFFu;
    // More entries than a script may ask for at once: beyond it a resize
    // is an array-bounds error rather than an exhausted heap.
    static constexpr int32_t kiMaxEntries = 1 << 24;

    // Owning, empty, element type 0.
    explicit CInstArray(CZSLProcess* p_pxProcess);
    // No list until it is rebound to an array.
    CInstArray(CZSLProcess* p_pxProcess, CReferenceMode);
    // Frees what is left without script destructors (no context here).
    ~CInstArray() override;

    // Stores the element-type word; a size above 0 makes that many fresh
    // elements (replacing any there were). A null context falls back to
    // the process's default one.
    void SetElementType(int32_t p_iTypeId, bool p_bReference, int32_t p_iSize, CVMContext* p_pxContext);
    // A member or static member of array type takes its element type and
    // initial size (at most 0xFFFF, what a local array may ask for) from
    // the member's element part. Other holders pass; false for an array
    // whose element type is unknown (it stays empty, element type 0).
    static bool SetUpMember(CClassInstance* p_pxHolder, const CTypePart& p_krType, const CTypeMgr& p_krTypes,
                            CVMContext* p_pxContext);
    // Takes the other array's element-type word (a reference's target's).
    void CopyElementType(const CInstArray& p_krOther);
    // The word in force: a reference follows its target array.
    uint32_t GetElementWord() const
    {
        return (m_iFlags & kiInstReference) == 0 ? m_iElemWord : ReferencedElementWord();
    }
    int32_t GetElementType() const { return static_cast<int32_t>(GetElementWord() & kiElemTypeMask); }
    bool IsReferenceArray() const { return (GetElementWord() & kiElemReference) != 0; }
    // Plain element types (void to bitset) keep a 4-byte cell per element.
    bool HasPlainElements() const { return GetElementType() <= kiTypeBitset; }
    // Plain values of an owning array: kept in the value block.
    bool KeepsInline() const { return HasPlainElements() && !IsReferenceArray(); }
    // Fixed-size values of an owning array: kept in the block, m_iStride
    // words each.
    bool KeepsValues() const
    {
        const CElemList* pkList = GetList();
        return pkList != nullptr && pkList->HoldsValues() && !IsReferenceArray();
    }

    // The list; null for an empty or dead reference.
    CElemList* GetList() const { return static_cast<CElemList*>(GetLiveData()); }
    int32_t NumEntries() const;
    // Element p_iIndex; null outside the list. An inline element gets its
    // holder here.
    CClassInstance* GetElement(int32_t p_iIndex) const;
    // Every inline element gets its holder; the holder list, one entry per
    // element, null without a list.
    std::vector<CClassInstance*>* HolderList();
    // Where element p_iIndex keeps its value, without making a holder; null
    // outside the list, for a dead holder and for a missing element.
    // Inline for a value in the block: the interpreter reads array elements
    // through it.
    const void* ElementData(int32_t p_iIndex) const
    {
        const CElemList* pkList = GetList();
        if (pkList != nullptr && pkList->m_vpxHolders.empty() &&
            static_cast<uint32_t>(p_iIndex) < pkList->m_viValues.size() && KeepsInline()) {
            return &pkList->m_viValues[static_cast<size_t>(p_iIndex)];
        }
        return HeldElementData(p_iIndex);
    }
    // Where a fixed-size value element of p_iBytes keeps its value, for a
    // built-in call on it that makes no holder (the holder's value when it
    // has one); null for any other array or element.
    void* BorrowValue(int32_t p_iIndex, size_t p_iBytes) const
    {
        const CElemList* pkList = GetList();
        if (!KeepsValues() || static_cast<size_t>(pkList->m_iStride) * sizeof(uint32_t) != p_iBytes) {
            return nullptr;
        }
        // Before any holder is made every element is in the block (the
        // block holds whole elements: no division for the count).
        if (pkList->m_vpxHolders.empty()) {
            const uint64_t iWord = uint64_t{static_cast<uint32_t>(p_iIndex)} * static_cast<uint32_t>(pkList->m_iStride);
            return iWord < pkList->m_viValues.size() ? const_cast<uint32_t*>(&pkList->m_viValues[iWord]) : nullptr;
        }
        return const_cast<void*>(HeldElementData(p_iIndex));
    }
    // A plain element's 32-bit value (0 outside the list) and its store.
    uint32_t PlainValue(int32_t p_iIndex) const;
    void SetPlainValue(int32_t p_iIndex, uint32_t p_iValue);
    // Removes element p_iIndex, the last one taking its place.
    void DeleteUnsorted(int32_t p_iIndex, CVMContext* p_pxContext);

    // Element lifecycle on the positions [p_iFirst, p_iFirst + p_iCount).
    // A fresh element for the array's element type; null when the type has
    // no class to make one.
    CClassInstance* NewElement(CVMContext* p_pxContext) const;
    void DeleteElement(CClassInstance* p_pxElement, CVMContext* p_pxContext) const;
    // Inserts p_iCount fresh elements at p_iAt (0 to count).
    void InsertElements(int32_t p_iAt, int32_t p_iCount, CVMContext* p_pxContext);
    // Deletes the elements and removes their positions, keeping the order.
    void RemoveElements(int32_t p_iFirst, int32_t p_iCount, CVMContext* p_pxContext);
    // AddEntry of a value array with plain elements, without a context (no
    // constructor runs for them): the new index; -1, nothing added, for any
    // other array.
    int32_t AppendPlain(uint32_t p_iValue);
    // AddEntry of an array that keeps fixed-size values, of a live value of
    // the element type: the new index; -1, nothing added, for anything else.
    int32_t AppendValue(const CClassInstance* p_pkSource);
    // Grows or shrinks to p_iCount elements.
    void Resize(int32_t p_iCount, CVMContext* p_pxContext);
    // A plain element's 32-bit value (0 without cell) and its store.
    static uint32_t ReadPlain(const CClassInstance* p_pkElement);
    static void WritePlain(CClassInstance* p_pxElement, uint32_t p_iValue);
    // Stores the argument cell p_iValue into p_pxElement as AddEntry does;
    // false when the element type's assignment could not run.
    bool StoreValue(CClassInstance* p_pxElement, VMCell p_iValue, CVMContext& p_rxContext) const;
    // p_pxTarget takes element p_pxSource of an array of the same type:
    // rebound, its 32-bit value, or assigned (built-in values directly,
    // others through the element type's op_Assign).
    bool CopyElement(CClassInstance* p_pxSource, CClassInstance* p_pxTarget, CVMContext& p_rxContext) const;

    // Reads or writes the count and the elements; p_iArcMethod is the
    // element type's DoYArc method (-1 none), p_pxArcInstance the script
    // holder of the archive handed to it. False when the archive failed or
    // held damaged data.
    bool Serialize(YArc& p_rxArc, CClassInstance* p_pxArcInstance, int32_t p_iArcMethod, CVMContext& p_rxContext);

    // Instance slots.
    bool CallMethod(int32_t p_iIndex, CVMContext* p_pxContext) override;
    // Runs the destructor (deletes the elements) unless this is a
    // reference, then deletes the holder. While an array method runs on the
    // list the owner only dies (references dangle) and goes when it ends.
    void Delete(CVMContext* p_pxContext) override;
    // Closes one method's use of the list; the last one deletes an owner
    // deleted meanwhile.
    static void EndUse(CElemList& p_rxList, CVMContext& p_rxContext);
    CClassInstance* Clone() const override { return new CInstArray(*this); }
    CClassInstance* GetBasePart() const override { return nullptr; }
    // Element p_iIndex; null outside the list.
    CClassInstance* GetMemberHolder(int32_t p_iIndex, CZSLProcess*) override { return GetElement(p_iIndex); }
    bool IsNativeInstance() const override { return true; }
    const CInstArray* AsArray() const override { return this; }
    CInstArray* AsArray() override { return this; }
    bool CarriesNativeObject() const override { return true; }
    int32_t NumChildren() const override { return NumEntries(); }
    YStr GetChildName(int32_t p_iIndex) const override { return YStr::Create("[%i]", p_iIndex); }
    // An inline element's type name, without a holder made for it.
    YStr GetChildValueText(int32_t p_iIndex) override;

private:
    CInstArray(const CInstArray& p_krSource) : CClassInstance(p_krSource), m_iElemWord(p_krSource.m_iElemWord) {}
    CVMContext* ContextOr(CVMContext* p_pxContext) const;
    // Takes the element-type word; an owning list of another layout gives
    // every element its holder first, then takes the new layout.
    void AdoptWord(uint32_t p_iWord);
    // A holder for element p_iIndex of a value block, holding its value.
    CClassInstance* NewValueHolder(const CElemList& p_krList, int32_t p_iIndex) const;
    // Vectors and matrices read and write their archive form where they
    // live; false for the value types whose elements do it themselves.
    bool SerializeValue(YArc& p_rxArc, int32_t p_iIndex);
    uint32_t ReferencedElementWord() const;
    const void* HeldElementData(int32_t p_iIndex) const;
    // Deletes every element and empties the list.
    void ClearElements(CVMContext* p_pxContext);
    bool SerializeElement(YArc& p_rxArc, CClassInstance* p_pxElement, CClassInstance* p_pxArcInstance,
                          int32_t p_iArcMethod, CVMContext& p_rxContext);

    uint32_t m_iElemWord = 0;
};

// The array method p_iIndex (2 and up) on p_rxSelf; false for an index the
// array lacks. Index errors are VM error 6, after which the call ends
// without a result.
bool CallArrayMethod(CInstArray& p_rxSelf, int32_t p_iIndex, CVMContext& p_rxContext);
