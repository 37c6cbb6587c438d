#pragma once
// The application's landscape object over the engine's modules: the terrain,
// its texture pages and the terrain renderer, with the name of the setting
// whose table is selected. It is also the renderer's side of the terrain
// queries (cursor ray, picks, wave sea level, water switch, grid) and the
// scape manager's link to the game server.
#include "clnObjects/clnScapeMgrCln.h"

#include <cstdint>
#include <memory>

namespace Vesk {
class CDirectGraphics;
class CEngineModuleSet;
class CModuleMgr;
}  // namespace Vesk

namespace cln {

class CScapeLandscapeWin final : public IScapeLandscape, public IScapeQueryView
{
public:
    CScapeLandscapeWin(Vesk::CEngineModuleSet& p_rxModules, Vesk::CModuleMgr& p_rxMgr,
                       const Vesk::CDirectGraphics* p_pkDevice, int32_t p_iPass)
        : m_rxModules(p_rxModules), m_rxMgr(p_rxMgr), m_pkDevice(p_pkDevice), m_iPass(p_iPass)
    {
    }

    // IScapeLandscape.
    Vesk::CTerrain& GetTerrain() override;
    bool AddModules() override;
    void SetTablePath(const YStr& p_krFolder) override;
    void LoadTable(const YStr& p_krPath) override;
    float GetTextureDetail() const override;
    void SetSettingName(const YStr& p_krName) override { m_sSettingName = p_krName; }
    const YStr& GetSettingName() const { return m_sSettingName; }
    IScapeQueryView* GetQueryView() override { return this; }

    // IScapeQueryView.
    bool GetCursorRay(Vesk::CRay& po_rxRay) const override;
    bool IntersectRay(const Vesk::CRay& p_krRay, Vec3& po_rvHit) override;
    float GetWaveSeaLevel(float p_fX, float p_fY, float p_fTime, float p_fGround) const override;
    bool GetWaterDraw() const override;
    void SetWaterDraw(bool p_bEnable) override;
    int32_t GetGridMode() const override;
    void SetGridMode(int32_t p_iMode) override;
    uint32_t GetGridColor() const override;
    void SetGridColor(uint32_t p_iColor) override;

    // Maps open through the add-on file mapping, shared for reading.
    static std::unique_ptr<CQorChannel> OpenMapFile(const char* p_pkPath);

private:
    Vesk::CEngineModuleSet& m_rxModules;
    Vesk::CModuleMgr& m_rxMgr;
    const Vesk::CDirectGraphics* m_pkDevice;
    int32_t m_iPass;
    YStr m_sSettingName;
};

}  // namespace cln
