#pragma once
// CObjList: a list of object handles (the script class of that name). The
// operations below look at the objects behind the handles through the
// current manager; handles that are -1 or no longer resolve are skipped
// unless said otherwise.
#include "clnObjects/clnClntHndl.h"
#include "yem/DynArray.h"
#include "yem/yGuid.h"
#include "yem/yStr.h"

#include <cstdint>
#include <vector>

class CObjList
{
public:
    void AddEntry(CClntHndl p_xHandle) { m_vxHandles.push_back(p_xHandle); }
    // Order kept.
    void DeleteEntry(int32_t p_iIndex);
    // The last entry moves into the gap.
    void DeleteEntryUS(int32_t p_iIndex);
    // The first index of the handle, -1 when absent.
    int32_t FindEntry(CClntHndl p_xHandle) const;
    int32_t NumEntries() const { return static_cast<int32_t>(m_vxHandles.size()); }
    void Clear() { m_vxHandles.clear(); }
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
    // Same counts, and every handle of the other occurs here (values, dead
    // ones included).
    bool IsEqual(const CObjList& p_krOther) const;
    // Per handle of the other, the first equal one here goes, order kept.
    void Exclude(const CObjList& p_krOther);
    void Include(const CObjList& p_krOther);
    // Drops every handle that does not resolve, order kept.
    void Validate();
    void CopyToGuidList(DynArray<CGuid>& po_rxList) const;

private:
    std::vector<CClntHndl> m_vxHandles;
};
