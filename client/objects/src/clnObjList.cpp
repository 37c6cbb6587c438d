/*
 * Keeps an ordered list of client object handles and edits, searches and filters it. An entry may
 * outlive its object, because handles are stored and not pointers: code that needs the object
 * resolves the handle anew and skips it when that gives null, and Validate drops such entries. The
 * set-like operations rest on FindEntry, a linear search by handle. Deleting, resizing and
 * validating call End on m_xEntryLife before the storage changes.
 */
#include "clnObjects/clnObjList.h"

#include "clnObjects/clnObj.h"
#include "yem/yFourCC.h"

#include <algorithm>

bool CObjList::DeleteEntry(int32_t p_iIndex)
{
    if (p_iIndex < 0 || p_iIndex >= NumEntries()) {
        return false;
    }
    m_xEntryLife.End();
    m_vxHandles.erase(m_vxHandles.begin() + p_iIndex);
    return true;
}

// Gives up the order for speed: the last entry is copied into the hole and the tail is popped.
// Deleting index 1 of {a, b, c, d} leaves {a, d, c}.
bool CObjList::DeleteEntryUS(int32_t p_iIndex)
{
    if (p_iIndex < 0 || p_iIndex >= NumEntries()) {
        return false;
    }
    m_xEntryLife.End();
    m_vxHandles[static_cast<size_t>(p_iIndex)] = m_vxHandles.back();
    m_vxHandles.pop_back();
    return true;
}

// A size outside 0 to kiMaxEntries leaves the list as it was. Growing appends default handles,
// shrinking cuts from the end.
bool CObjList::Resize(int32_t p_iNewSize)
{
    if (p_iNewSize < 0 || p_iNewSize > kiMaxEntries) {
        return false;
    }
    m_xEntryLife.End();
    m_vxHandles.resize(static_cast<size_t>(p_iNewSize));
    return true;
}

// The pointer leads into the vector's own storage, so it goes stale once entries are added, erased
// or resized.
CClntHndl* CObjList::EntryAt(int32_t p_iIndex)
{
    return p_iIndex >= 0 && p_iIndex < NumEntries() ? &m_vxHandles[static_cast<size_t>(p_iIndex)] : nullptr;
}

int32_t CObjList::FindEntry(CClntHndl p_xHandle) const
{
    const auto xAt = std::find(m_vxHandles.begin(), m_vxHandles.end(), p_xHandle);
    return xAt != m_vxHandles.end() ? static_cast<int32_t>(xAt - m_vxHandles.begin()) : -1;
}

bool CObjList::RemEntry(CClntHndl p_xHandle)
{
    const int32_t iAt = FindEntry(p_xHandle);
    // A miss is -1, which the range check in DeleteEntry rejects. Of several equal entries just
    // the first goes.
    DeleteEntry(iAt);
    return iAt >= 0;
}

void CObjList::Include(CClntHndl p_xHandle)
{
    if (FindEntry(p_xHandle) < 0) {
        AddEntry(p_xHandle);
    }
}

float CObjList::GetMaxRadius() const
{
    float fMax = 0.0f;
    for (CClntHndl xHandle : m_vxHandles) {
        if (const CObj* pkObj = xHandle.GetObj()) {
            fMax = std::max(fMax, pkObj->GetRadius());
        }
    }
    return fMax;
}

bool CObjList::HaveObjOfType(uint32_t p_dwType) const
{
    return std::any_of(m_vxHandles.begin(), m_vxHandles.end(), [p_dwType](CClntHndl p_xHandle) {
        const CObj* pkObj = p_xHandle.GetObj();
        return pkObj != nullptr && pkObj->GetType() == p_dwType;
    });
}

bool CObjList::HaveObjOfType(const YStr& p_krType) const
{
    return HaveObjOfType(CFourCC(p_krType).GetValue());
}

bool CObjList::IsEqual(const CObjList& p_krOther) const
{
    if (NumEntries() != p_krOther.NumEntries()) {
        return false;
    }
    const auto xIn = [](const CObjList& p_krList) {
        return [&p_krList](CClntHndl p_xHandle) { return p_krList.FindEntry(p_xHandle) >= 0; };
    };
    // Order does not matter. Both directions are needed because of duplicates: all of {a, a, b} is
    // found in {a, b, c}, but c is not found in the first.
    return std::all_of(p_krOther.m_vxHandles.begin(), p_krOther.m_vxHandles.end(), xIn(*this)) &&
           std::all_of(m_vxHandles.begin(), m_vxHandles.end(), xIn(p_krOther));
}

void CObjList::Exclude(const CObjList& p_krOther)
{
    // Each entry of the list itself takes one equal entry away: all go.
    if (&p_krOther == this) {
        Clear();
        return;
    }
    for (CClntHndl xHandle : p_krOther.m_vxHandles) {
        if (m_vxHandles.empty()) {
            return;
        }
        RemEntry(xHandle);
    }
}

void CObjList::Include(const CObjList& p_krOther)
{
    // Appending while walking the same entries would read moved storage.
    if (&p_krOther == this) {
        return;
    }
    for (CClntHndl xHandle : p_krOther.m_vxHandles) {
        Include(xHandle);
    }
}

void CObjList::Validate()
{
    m_xEntryLife.End();
    // Keeps the order of the remaining entries.
    m_vxHandles.erase(std::remove_if(m_vxHandles.begin(), m_vxHandles.end(),
                                     [](CClntHndl p_xHandle) { return p_xHandle.GetObj() == nullptr; }),
                      m_vxHandles.end());
}

void CObjList::CopyToGuidList(DynArray<CGuid>& po_rxList) const
{
    po_rxList.Clear();
    for (CClntHndl xHandle : m_vxHandles) {
        if (const CObj* pkObj = xHandle.GetObj()) {
            po_rxList.AddEntry(pkObj->GetGuid());
        }
    }
}
