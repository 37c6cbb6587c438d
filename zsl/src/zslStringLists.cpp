/*
 * Keeps texts, plain or paired with a key, as separately allocated strings behind shared pointers.
 * Assignment between lists makes new strings, while ValueOf and the entry accessors hand out the
 * shared pointer itself. Searches run from the front and return the first match or -1. The methods
 * that take an index or count don't check it, so callers have to do that first.
 */
#include "zslBaseLibValues.h"

namespace {

// One allocation for each entry: when the vector grows or closes a gap, pointers move and the text
// keeps its address.
CZslStrEntry StrListNewEntry(const YStr& p_krText)
{
    return std::make_shared<YStr>(p_krText);
}

}  // namespace

CZslStringArray& CZslStringArray::operator=(const CZslStringArray& p_krOther)
{
    if (this != &p_krOther) {
        // The copy is completed before the swap, so if an allocation throws, the target still has
        // its old entries.
        std::vector<CZslStrEntry> vpxCopy;
        vpxCopy.reserve(p_krOther.m_vpxEntries.size());
        for (const CZslStrEntry& krEntry : p_krOther.m_vpxEntries) {
            vpxCopy.push_back(StrListNewEntry(*krEntry));
        }
        m_vpxEntries.swap(vpxCopy);
    }
    return *this;
}

int32_t CZslStringArray::AddEntry(const YStr& p_krText)
{
    m_vpxEntries.push_back(StrListNewEntry(p_krText));
    return NumEntries() - 1;
}

int32_t CZslStringArray::FindEntry(const YStr& p_krText) const
{
    for (int32_t i = 0; i < NumEntries(); ++i) {
        if (*EntryAt(i) == p_krText) {
            return i;
        }
    }
    return -1;
}

// Closes the gap and keeps the order; the index must be valid.
void CZslStringArray::DeleteEntry(int32_t p_iIndex)
{
    m_vpxEntries.erase(m_vpxEntries.begin() + p_iIndex);
}

// Fills the gap with the last entry instead of shifting: deleting index 1 of a, b, c, d gives a,
// d, c. For the last index the entry is assigned to itself and then popped. The list must not be
// empty.
void CZslStringArray::DeleteEntryUS(int32_t p_iIndex)
{
    m_vpxEntries[static_cast<size_t>(p_iIndex)] = m_vpxEntries.back();
    m_vpxEntries.pop_back();
}

// The count must not be negative, as the cast would turn it into a huge size.
void CZslStringArray::SetCount(int32_t p_iCount)
{
    const size_t iOld = m_vpxEntries.size();
    m_vpxEntries.resize(static_cast<size_t>(p_iCount));
    // resize fills the new places with null pointers, but the rest of the class dereferences
    // entries without a test, so each gets an empty string of its own.
    for (size_t i = iOld; i < m_vpxEntries.size(); ++i) {
        m_vpxEntries[i] = StrListNewEntry(YStr());
    }
}

void CZslStringArray::CopyTo(DynArray<YStr>& po_rxTexts) const
{
    po_rxTexts.Clear();
    for (const CZslStrEntry& krEntry : m_vpxEntries) {
        po_rxTexts.AddEntry(*krEntry);
    }
}

void CZslStringArray::CopyFrom(const DynArray<YStr>& p_krTexts)
{
    m_vpxEntries.clear();
    for (const YStr& krText : p_krTexts) {
        AddEntry(krText);
    }
}

CNamedValueList& CNamedValueList::operator=(const CNamedValueList& p_krOther)
{
    if (this != &p_krOther) {
        // Built aside and swapped in, as in the string array, with a new string for each value.
        std::vector<SEntry> vxCopy;
        vxCopy.reserve(p_krOther.m_vxEntries.size());
        for (const SEntry& krEntry : p_krOther.m_vxEntries) {
            vxCopy.push_back({krEntry.m_sKey, StrListNewEntry(*krEntry.m_pxValue)});
        }
        m_vxEntries.swap(vxCopy);
    }
    return *this;
}

int32_t CNamedValueList::AddValue(const YStr& p_krKey, const YStr& p_krValue)
{
    m_vxEntries.push_back({p_krKey, StrListNewEntry(p_krValue)});
    return NumValues() - 1;
}

// Writes into the existing string instead of replacing the pointer, so whoever shares that entry
// sees the new value.
int32_t CNamedValueList::AddUniqueValue(const YStr& p_krKey, const YStr& p_krValue)
{
    const int32_t iFound = FindValue(p_krKey);
    if (iFound < 0) {
        return AddValue(p_krKey, p_krValue);
    }
    *ValueAt(iFound) = p_krValue;
    return iFound;
}

int32_t CNamedValueList::FindValue(const YStr& p_krKey) const
{
    for (int32_t i = 0; i < NumValues(); ++i) {
        if (KeyAt(i) == p_krKey) {
            return i;
        }
    }
    return -1;
}

void CNamedValueList::DeleteValue(int32_t p_iIndex)
{
    m_vxEntries.erase(m_vxEntries.begin() + p_iIndex);
}

// Adds the key with an empty value when it is missing, so there is an entry to return in any case.
// The reference points into the list and holds until the list next changes.
const CZslStrEntry& CNamedValueList::ValueOf(const YStr& p_krKey)
{
    int32_t iFound = FindValue(p_krKey);
    if (iFound < 0) {
        iFound = AddValue(p_krKey, YStr());
    }
    return ValueAt(iFound);
}
