#pragma once
// Which tech-tree filters are switched on for one player or object, on top of
// an optional parent definition, and what was switched since, so that the
// owner hears of each change and the change can travel.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>

class YArc;

namespace Vesk {

// The owner of a definition: told after every change of its filter lists.
class CTechTreeListener
{
public:
    virtual ~CTechTreeListener() = default;
    virtual void OnTechTreeDefChanged() = 0;
};

class CTechTreeDef
{
public:
    // Filter changes for the game interface: one record per filter.
    class TFilterChangeDesc
    {
    public:
        class TFilter
        {
        public:
            const YStr& GetName() const { return m_sName; }
            int32_t GetIndex() const { return m_iIndex; }
            bool GetAdd() const { return m_bAdd; }
            // The tech-tree paths the filter touches, copied on first call.
            const DynArray<YStr>& GetFilters();

        private:
            friend class CTechTreeDef;

            YStr m_sName;
            int32_t m_iIndex = -1;
            bool m_bAdd = false;
            DynArray<YStr> m_vsPaths;
        };

        int32_t GetNumFilters() const { return m_vxFilters.NumEntries(); }
        // Null outside 0..GetNumFilters() - 1.
        TFilter* GetFilter(int32_t p_iIndex);
        // Builds the definition's tree and lists every record with the value
        // of each of its paths in that tree ("<n/a>" where there is no node).
        YStr Dump(const CTechTreeDef& p_krDef);

    private:
        friend class CTechTreeDef;

        DynArray<TFilter> m_vxFilters;
    };

    CTechTreeDef() = default;
    explicit CTechTreeDef(const CTechTreeDef* p_pkParent) : m_pkParent(p_pkParent) {}
    // Copies take the lists and the parent, not the owner: the owner of a
    // copy is the object that holds the copy.
    CTechTreeDef(const CTechTreeDef& p_krOther);
    CTechTreeDef& operator=(const CTechTreeDef& p_krOther);

    void SetOwner(CTechTreeListener* p_pxOwner) { m_pxOwner = p_pxOwner; }
    CTechTreeListener* GetOwner() const { return m_pxOwner; }
    const CTechTreeDef* GetParent() const { return m_pkParent; }
    // Refused (false, logged) when the new parent's chain leads back here.
    bool SetParent(const CTechTreeDef* p_pkParent);

    // Names are resolved through the tech-tree manager; unknown names log
    // "no filter (%s) present" and change nothing.
    void EnableFilter(const YStr& p_krName);
    void DisableFilter(const YStr& p_krName);
    // Switches every active filter off.
    void ClearFilters();
    // Switches on what is active in the source and not yet here.
    void AddFilter(const CTechTreeDef& p_krSource);
    bool HasFilter(const YStr& p_krName) const;

    int32_t NumEntries() const { return m_viActive.NumEntries(); }
    // Full name of the i-th active filter; empty outside the list.
    YStr GetFilter(int32_t p_iIndex) const;
    const DynArray<int32_t>& GetActive() const { return m_viActive; }
    const DynArray<int32_t>& GetEnabled() const { return m_viEnabled; }
    const DynArray<int32_t>& GetDisabled() const { return m_viDisabled; }
    // Forgets what was switched; the active list stays.
    void ClearChangeLists();

    void GetFilterChangeDesc(TFilterChangeDesc& po_rxDesc) const;

    // Index form: the enabled and the disabled list. Reading applies them to
    // the active list; indices outside the manager's table are refused.
    void DoYArc(YArc& p_rxArc);
    // Name form: the active filters by full name; reading switches each on.
    void DoYArcFilters(YArc& p_rxArc);

private:
    void SwitchOn(int32_t p_iIdx);
    void NotifyOwner();
    bool ReadIndexList(YArc& p_rxArc, DynArray<int32_t>& po_rviList) const;

    CTechTreeListener* m_pxOwner = nullptr;
    const CTechTreeDef* m_pkParent = nullptr;
    DynArray<int32_t> m_viActive;
    DynArray<int32_t> m_viEnabled;
    DynArray<int32_t> m_viDisabled;
};

}  // namespace Vesk
