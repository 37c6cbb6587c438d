#pragma once
// The members a map-type switch drives in the running program: the texture
// manager unloads and takes the type's settings folder, the landscape its
// texture table and the sky the type's colours and clouds. Grass, minimap
// and water are absent: one line names them.
#include "clnApp/clnGfxServices.h"
#include "yem/yStr.h"

namespace Vesk {
class CTextureMgr;
}

namespace cln {

class CScapeLandscapeWin;
class CSkyMgr;

class CMapTypeTargetsWin : public IMapTypeTargets
{
public:
    // p_pxLandscape may be null (no landscape: its table is skipped).
    CMapTypeTargetsWin(Vesk::CTextureMgr& p_rxTextures, CSkyMgr& p_rxSky, CScapeLandscapeWin* p_pxLandscape,
                       const YStr& p_krDataRoot)
        : m_rxTextures(p_rxTextures), m_rxSky(p_rxSky), m_pxLandscape(p_pxLandscape), m_sDataRoot(p_krDataRoot)
    {
    }

    void UnloadAllTextures() override;
    void SetTextureSettingsFolder(const YStr& p_krFolder) override;
    void SetScapeTextureSet(const YStr& p_krType) override;
    void LoadSkyAndGrass(const YStr& p_krFolder) override;
    void ReloadMinimapColours(const YStr& p_krType) override { (void)p_krType; }
    void SetWaterTextureSet(const YStr& p_krType) override { (void)p_krType; }

private:
    Vesk::CTextureMgr& m_rxTextures;
    CSkyMgr& m_rxSky;
    CScapeLandscapeWin* m_pxLandscape;
    YStr m_sDataRoot;
};

}  // namespace cln
