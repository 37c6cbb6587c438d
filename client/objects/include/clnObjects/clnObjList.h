#pragma once
// CObjList: a list of object handles (the script class of that name). The
// operations below look at the objects behind the handles through the
// current manager; handles that are -1 or no longer resolve are skipped
// unless said otherwise. Script references to entries are tied to the
// entry life, which ends whenever entries may move or go.
#include "clnObjects/clnClntHndl.h"
#include "yem/DynArray.h"
#include "yem/yGuid.h"
#include "yem/yStr.h"
#include "zem/zemScriptLives.h"

#include <cstdint>
#include <vector>

class CObjList
{
public:
    static constexpr int32_t kiMaxEntries = 65536;

    // Virtual so that in a derived list with a virtual interface (the
    // selection) the list stays the primary base at the object's start:
    // script wrappers of the derived class serve the list's methods
    // through the same pointer.
    CObjList() = default;
    CObjList(const CObjList&) = default;
    CObjList(CObjList&&) = default;
    CObjList& operator=(const CObjList&) = default;
    CObjList& operator=(CObjList&&) = default;
    virtual ~CObjList() = default;

    void AddEntry(CClntHndl p_xHandle)
    {
        m_xEntryLife.End();
        m_vxHandles.push_back(p_xHandle);
    }
    // Order kept; false (nothing changed) outside the list.
    bool DeleteEntry(int32_t p_iIndex);
    // The last entry moves into the gap; false outside the list.
    bool DeleteEntryUS(int32_t p_iIndex);
    // The first index of the handle, -1 when absent.
    int32_t FindEntry(CClntHndl p_xHandle) const;
    int32_t NumEntries() const { return static_cast<int32_t>(m_vxHandles.size()); }
    void Clear()
    {
        m_xEntryLife.End();
        m_vxHandles.clear();
    }
    // New entries are -1; false (list unchanged) below 0 or above the cap.
    bool Resize(int32_t p_iNewSize);
    // Null outside the list.
    CClntHndl* EntryAt(int32_t p_iIndex);
    const CClassInstance::CLifePtr& GetEntryLife() const { return m_xEntryLife.Get(); }
    // Removes the first equal handle; true when there was one.
    bool RemEntry(CClntHndl p_xHandle);
    // Appends the handle unless the list holds it.
    void Include(CClntHndl p_xHandle);
    void Exclude(CClntHndl p_xHandle) { RemEntry(p_xHandle); }
    CClntHndl& operator[](int32_t p_iIndex) { return m_vxHandles[static_cast<size_t>(p_iIndex)]; }
    const CClntHndl& operator[](int32_t p_iIndex) const { return m_vxHandles[static_cast<size_t>(p_iIndex)]; }

    // The largest radius of the live objects; 0 for none.
    float GetMaxRadius() const;
    bool HaveObjOfType(uint32_t p_dwType) const;
    // The code of the text's first four characters; 0 for an empty text.
    bool HaveObjOfType(const YStr& p_krType) const;
    // Same counts, and every handle of either occurs in the other (values,
    // dead ones included).
    bool IsEqual(const CObjList& p_krOther) const;
    // The same handles in the same order.
    bool IsEqualEx(const CObjList& p_krOther) const { return m_vxHandles == p_krOther.m_vxHandles; }
    // Per handle of the other, the first equal one here goes, order kept.
    // The list itself as the other: Exclude empties it, Include keeps it.
    void Exclude(const CObjList& p_krOther);
    void Include(const CObjList& p_krOther);
    // Drops every handle that does not resolve, order kept.
    void Validate();
    void CopyToGuidList(DynArray<CGuid>& po_rxList) const;

private:
    std::vector<CClntHndl> m_vxHandles;
    ZEM::CEntryLife m_xEntryLife;
};
