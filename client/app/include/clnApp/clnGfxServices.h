#pragma once
// Application graphics services: the switch of texture folders, sky,
// grass, minimap and water textures when a map of another map type (terrain
// set) is loaded.
#include "yem/yStr.h"

#include <cstdint>
#include <vector>

namespace cln {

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
