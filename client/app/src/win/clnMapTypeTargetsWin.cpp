/*
 * Turns the steps of a map-type switch into calls on the engine's objects. The steps do not call
 * each other, so their order is up to the caller.
 */
#include "win/clnMapTypeTargetsWin.h"

#include "clnAppLog.h"
#include "clnObjects/clnSkyMgr.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/landscape/win/veskGrassRenderer.h"
#include "veskGfx/landscape/win/veskScapeSeaRenderer.h"
#include "clnObjects/win/clnScapeLandscapeWin.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

namespace cln {

void CMapTypeTargetsWin::UnloadAllTextures()
{
    m_rxTextures.UnloadAll();
}

void CMapTypeTargetsWin::SetTextureSettingsFolder(const YStr& p_krFolder)
{
    m_rxTextures.SetSettingFolder(p_krFolder.c_str());
}

void CMapTypeTargetsWin::SetScapeTextureSet(const YStr& p_krType)
{
    if (m_pxLandscape != nullptr) {
        SelectScapeTextureTable(*m_pxLandscape, m_sDataRoot, p_krType);
    }
}

void CMapTypeTargetsWin::SetWaterTextureSet(const YStr& p_krType)
{
    if (m_pxWater != nullptr) {
        m_pxWater->SetClimate(p_krType);
    }
}

void CMapTypeTargetsWin::LoadSkyAndGrass(const YStr& p_krFolder)
{
    m_rxSky.LoadSettingSky(p_krFolder);
    if (m_pxGrass != nullptr) {
        // The file name is appended directly, so the folder must end with a separator: "maps/"
        // gives "maps/grassblades.tga", while "maps" would give "mapsgrassblades.tga".
        m_pxGrass->SetBladeTexture(p_krFolder + "grassblades.tga");
        m_pxGrass->SetDirtTexture(p_krFolder + "dirt.tga");
    }
}

}  // namespace cln
