#pragma once
// The members a map-type switch drives in the running program: the texture
// manager unloads and takes the type's settings folder, the landscape its
// texture table, the sky the type's colours and clouds, the grass its blade
// and dirt textures and the water its climate preset, the minimap its
// colour table.
#include "clnApp/clnGfxServices.h"
#include "yem/yStr.h"

#include <functional>

namespace Vesk {
class CGrassControl;
class CScapeSeaRenderer;
class CTextureMgr;
}  // namespace Vesk

namespace cln {

class CScapeLandscapeWin;
class CSkyMgr;

class CMapTypeTargetsWin : public IMapTypeTargets
{
public:
    // p_pxLandscape, p_pxWater and p_pxGrass may be null (their step is
    // skipped).
    CMapTypeTargetsWin(Vesk::CTextureMgr& p_rxTextures, CSkyMgr& p_rxSky, CScapeLandscapeWin* p_pxLandscape,
                       const YStr& p_krDataRoot, Vesk::CScapeSeaRenderer* p_pxWater = nullptr,
                       Vesk::CGrassControl* p_pxGrass = nullptr)
        : m_rxTextures(p_rxTextures),
          m_rxSky(p_rxSky),
          m_pxLandscape(p_pxLandscape),
          m_sDataRoot(p_krDataRoot),
          m_pxWater(p_pxWater),
          m_pxGrass(p_pxGrass)
    {
    }

    void UnloadAllTextures() override;
    void SetTextureSettingsFolder(const YStr& p_krFolder) override;
    void SetScapeTextureSet(const YStr& p_krType) override;
    void LoadSkyAndGrass(const YStr& p_krFolder) override;
    void ReloadMinimapColours(const YStr& p_krType) override
    {
        if (m_fnMiniMapColours) {
            m_fnMiniMapColours(p_krType);
        }
    }
    void SetMiniMapColours(std::function<void(const YStr&)> p_fnLoad) { m_fnMiniMapColours = std::move(p_fnLoad); }
    void SetWaterTextureSet(const YStr& p_krType) override;

private:
    Vesk::CTextureMgr& m_rxTextures;
    CSkyMgr& m_rxSky;
    CScapeLandscapeWin* m_pxLandscape;
    YStr m_sDataRoot;
    Vesk::CScapeSeaRenderer* m_pxWater;
    std::function<void(const YStr&)> m_fnMiniMapColours;
    Vesk::CGrassControl* m_pxGrass;
};

}  // namespace cln
