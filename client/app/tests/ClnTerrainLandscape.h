#pragma once
// A landscape that is only its terrain, for tests that hand the terrain
// manager a real terrain and need none of the modules or tables.
#include "clnObjects/clnScapeMgrCln.h"
#include "veskGfx/veskTerrain.h"

namespace cln_test {

class CTerrainLandscape final : public cln::IScapeLandscape
{
public:
    Vesk::CTerrain& GetTerrain() override { return m_xTerrain; }
    bool AddModules() override { return true; }
    void SetTablePath(const YStr&) override {}
    void LoadTable(const YStr&) override {}
    float GetTextureDetail() const override { return 1.0f; }
    void SetSettingName(const YStr&) override {}
    cln::IScapeQueryView* GetQueryView() override { return nullptr; }

    Vesk::CTerrain m_xTerrain;
};

}  // namespace cln_test
