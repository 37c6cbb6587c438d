/*
 * Switches the textures, sky, grass, minimap colours and water to another map type, after checking
 * that the type's name may be used as a folder name.
 */
#include "clnApp/clnGfxServices.h"

#include "clnAppLog.h"
#include "yem/yLog.h"
#include "yem/yPathFuncs.h"
#include "zem/zemLog.h"

#include <cstring>

namespace cln {

bool IsPlainMapTypeName(const YStr& p_krName)
{
    YStr sConfined;
    return !p_krName.IsEmpty() && std::strpbrk(p_krName.c_str(), "/\\") == nullptr &&
           YConfinePath("scape", p_krName.c_str(), sConfined);
}

// Returns true only when a switch took place. A repeated type and a refused name both return false
// before any target is touched, and a refused name also leaves m_sApplied at the former type.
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
