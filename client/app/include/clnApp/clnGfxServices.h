#pragma once
// Application graphics services: the adapter list that the graphics
// manager's script methods answer from, and the switch of texture folders,
// sky, grass, minimap and water textures when a map of another map type
// (terrain set) is loaded.
#include "yem/yStr.h"

#include <cstdint>
#include <vector>

namespace cln {

struct CGfxAdapterRow
{
    int32_t m_iIndex = 0;
    bool m_bPrimary = false;
    YStr m_sDesc;
    std::vector<std::pair<int32_t, int32_t>> m_vxModes;  // width, height
};

// The rows as the graphics manager fills them at its start.
class CGfxAdapterList
{
public:
    std::vector<CGfxAdapterRow> m_vxRows;

    int32_t GetGfxAdapterCount() const { return static_cast<int32_t>(m_vxRows.size()); }
    // False for a row outside the list (outputs untouched).
    bool GetGfxAdapterInfo(int32_t p_iAdapter, bool& po_rbPrimary, YStr& po_rsDesc) const;
    // False with 0, 0 for a row outside the list; false with the row's mode
    // count twice for a mode index outside its modes.
    bool GetGfxAdapterMode(int32_t p_iAdapter, int32_t p_iModeIndex, int32_t& po_riWidth, int32_t& po_riHeight) const;
};

// What a map-type switch drives. Members of subsystems not built yet are
// skipped by the application's implementation with a log line.
class IMapTypeTargets
{
public:
    virtual ~IMapTypeTargets() = default;

    virtual void UnloadAllTextures() = 0;
    virtual void SetTextureSettingsFolder(const YStr& p_krFolder) = 0;
    virtual void SetScapeTextureSet(const YStr& p_krType) = 0;
    // The folder is "scape/<type>/".
    virtual void LoadSkyAndGrass(const YStr& p_krFolder) = 0;
    virtual void ReloadMinimapColours(const YStr& p_krType) = 0;
    virtual void SetWaterTextureSet(const YStr& p_krType) = 0;
};

// A map type name is one plain folder name: no separators, drive, "..",
// or characters a file name cannot hold.
bool IsPlainMapTypeName(const YStr& p_krName);

class CMapTypeSwitch
{
public:
    // True when the type was applied; false when it was the last one applied
    // (nothing reloads) or, with a log line, not a plain name.
    bool Apply(const YStr& p_krType, IMapTypeTargets& p_rxTargets);
    const YStr& GetApplied() const { return m_sApplied; }

private:
    YStr m_sApplied;
};

}  // namespace cln
