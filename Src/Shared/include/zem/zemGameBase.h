#pragma once
// The settings that describe a running game, as the server's game set-up
// command carries them: the level info, the category table, named settings
// and a choice of tech-tree filters.
#include "veskLogic/veskTechTreeDef.h"
#include "yem/yStr.h"
#include "zem/zemCategoryKeyMgr.h"
#include "zem/zemGameAttribs.h"
#include "zem/zemLevelInfo.h"

#include <memory>

class YArc;

namespace ZEM {

class CGameBase
{
public:
    CGameBase();
    virtual ~CGameBase();
    CGameBase(const CGameBase&) = delete;
    CGameBase& operator=(const CGameBase&) = delete;

    // The archive form at version -1 (left so afterwards): level info
    // without its picture, category table, settings, a filters-present
    // byte and, when it is set, the filters by name. Reading takes each
    // member over only once it arrived whole; a cut form leaves that member
    // and all later ones as they were, and the archive closed.
    virtual void DoYArc(YArc& p_rxArc);
    virtual void SetValue(const YStr& p_krKey, const YStr& p_krValue);

    CLevelInfo& GetLevelInfo() { return *m_pxLevelInfo; }
    CCategoryKeyMgr& GetCategories() { return m_xCategories; }
    CGameAttribs& GetSettings() { return m_xSettings; }
    Vesk::CTechTreeDef& GetFilters() { return m_xFilters; }
    bool HasFilters() const { return m_bHasFilters; }
    void SetHasFilters(bool p_bHasFilters) { m_bHasFilters = p_bHasFilters; }

private:
    void DoYArcLevelInfo(YArc& p_rxArc);
    void DoYArcFilters(YArc& p_rxArc);

    std::unique_ptr<CLevelInfo> m_pxLevelInfo;
    CCategoryKeyMgr m_xCategories;
    CGameAttribs m_xSettings;
    Vesk::CTechTreeDef m_xFilters;
    bool m_bHasFilters = false;
};

}  // namespace ZEM
