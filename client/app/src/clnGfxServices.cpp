#include "clnApp/clnGfxServices.h"

#include "clnAppLog.h"
#include "yem/yLog.h"
#include "yem/yPathFuncs.h"
#include "zem/zemLog.h"

#include <cstring>

namespace cln {

bool CGfxAdapterList::GetGfxAdapterInfo(int32_t p_iAdapter, bool& po_rbPrimary, YStr& po_rsDesc) const
{
    if (p_iAdapter < 0 || p_iAdapter >= GetGfxAdapterCount()) {
        return false;
    }
    const CGfxAdapterRow& krRow = m_vxRows[static_cast<size_t>(p_iAdapter)];
    po_rbPrimary = krRow.m_bPrimary;
    po_rsDesc = krRow.m_sDesc;
    return true;
}

bool CGfxAdapterList::GetGfxAdapterMode(int32_t p_iAdapter, int32_t p_iModeIndex, int32_t& po_riWidth,
                                        int32_t& po_riHeight) const
{
    if (p_iAdapter < 0 || p_iAdapter >= GetGfxAdapterCount()) {
        po_riWidth = po_riHeight = 0;
        return false;
    }
    const CGfxAdapterRow& krRow = m_vxRows[static_cast<size_t>(p_iAdapter)];
    const int32_t iModes = static_cast<int32_t>(krRow.m_vxModes.size());
    if (p_iModeIndex < 0 || p_iModeIndex >= iModes) {
        po_riWidth = po_riHeight = iModes;
        return false;
    }
    po_riWidth = krRow.m_vxModes[static_cast<size_t>(p_iModeIndex)].first;
    po_riHeight = krRow.m_vxModes[static_cast<size_t>(p_iModeIndex)].second;
    return true;
}

bool IsPlainMapTypeName(const YStr& p_krName)
{
    YStr sConfined;
    return !p_krName.IsEmpty() && std::strpbrk(p_krName.c_str(), "/\\") == nullptr &&
           YConfinePath("scape", p_krName.c_str(), sConfined);
}

bool CMapTypeSwitch::Apply(const YStr& p_krType, IMapTypeTargets& p_rxTargets)
{
    if (p_krType == m_sApplied) {
        return false;
    }
    if (!IsPlainMapTypeName(p_krType)) {
        ZEM::LogPrint(kpkAppChannel, kiLogWarn, "map type '%s' is no plain name: textures kept", p_krType.c_str());
        return false;
    }
    p_rxTargets.UnloadAllTextures();
    m_sApplied = p_krType;
    p_rxTargets.SetTextureSettingsFolder("settings/" + p_krType + "/");
    // Everything loaded meanwhile came from the old folder.
    p_rxTargets.UnloadAllTextures();
    p_rxTargets.SetScapeTextureSet(p_krType);
    p_rxTargets.LoadSkyAndGrass("scape/" + p_krType + "/");
    p_rxTargets.ReloadMinimapColours(p_krType);
    p_rxTargets.SetWaterTextureSet(p_krType);
    return true;
}

}  // namespace cln
