/*
 * Moves a game's base state through an archive in a fixed order: level info, categories, settings,
 * then filters if there are any. Level info and filters are read into copies and taken over only
 * while the archive is still reading, so a failure leaves them as they were.
 */
#include "zem/zemGameBase.h"

#include "yem/yArc.h"

namespace ZEM {

namespace {

constexpr int32_t kiGameBaseArcVersion = -1;

}  // namespace

CGameBase::CGameBase() : m_pxLevelInfo(std::make_unique<CLevelInfo>()) {}

CGameBase::~CGameBase() = default;

void CGameBase::SetValue(const YStr& p_krKey, const YStr& p_krValue)
{
    m_xSettings.SetValue(p_krKey, p_krValue);
}

void CGameBase::DoYArc(YArc& p_rxArc)
{
    p_rxArc.SetVersion(kiGameBaseArcVersion);
    DoYArcLevelInfo(p_rxArc);
    m_xCategories.DoYArc(p_rxArc);
    // The attribute list takes its entries over only when they all arrived.
    m_xSettings.DoYArc(p_rxArc);
    DoYArcFilters(p_rxArc);
    // Set again so that the archive leaves with this version, whatever the parts did to it.
    p_rxArc.SetVersion(kiGameBaseArcVersion);
}

void CGameBase::DoYArcLevelInfo(YArc& p_rxArc)
{
    if (!p_rxArc.Reading()) {
        m_pxLevelInfo->Serialize(p_rxArc, false);
        return;
    }
    CLevelInfo xRead(*m_pxLevelInfo);
    xRead.Serialize(p_rxArc, false);
    if (p_rxArc.Reading()) {
        *m_pxLevelInfo = xRead;
    }
}

void CGameBase::DoYArcFilters(YArc& p_rxArc)
{
    bool bHasFilters = m_bHasFilters;
    ::DoYArc(p_rxArc, bHasFilters);
    if (!p_rxArc.Reading()) {
        if (bHasFilters) {
            m_xFilters.DoYArcFilters(p_rxArc);
        }
        return;
    }
    // Only the flag is cleared; names already in m_xFilters stay, and a later read adds to them.
    if (!bHasFilters) {
        m_bHasFilters = false;
        return;
    }
    // Names add to the list already held, as the filters' own form does.
    Vesk::CTechTreeDef xRead(m_xFilters);
    xRead.DoYArcFilters(p_rxArc);
    if (p_rxArc.Reading()) {
        m_xFilters = xRead;
        m_bHasFilters = true;
    }
}

}  // namespace ZEM
