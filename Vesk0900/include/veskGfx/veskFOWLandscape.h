#pragma once
// What the fog-of-war renderers read of the landscape modules ("TERRAIN",
// "SCAPERND", "SCAPETXT"). Each module implements its part; the renderer
// binds them by module id and takes the part through these interfaces.
#include "yem/yEvtSource.h"

#include <cstdint>

namespace Vesk {

class IFOWTerrain
{
public:
    virtual ~IFOWTerrain() = default;
    // Blocks of 32 x 32 world units along x and y.
    virtual int32_t GetBlocksX() const = 0;
    virtual int32_t GetBlocksY() const = 0;
    virtual float GetGroundHeight(float p_fX, float p_fY) const = 0;
    // Sends "TRMapLoa", "TRMapClo" and "TRRctLCh".
    virtual CEvtSource& GetTerrainEvents() = 0;
};

class IFOWDrawnTiles
{
public:
    virtual ~IFOWDrawnTiles() = default;
    // This frame's drawn tiles, records of 56 bytes with column and row as
    // int16 at bytes 2 and 4.
    virtual const uint8_t* GetDrawnTiles() const = 0;
    virtual int32_t NumDrawnTiles() const = 0;
    // The lids of the stencil fog of war stand on the water, not under it.
    virtual float GetWaterLevel() const = 0;
};

class IFOWFogTexture
{
public:
    virtual ~IFOWFogTexture() = default;
    // Sends "STChTxtD" once the landscape textures, "FogTxt" among them, are defined.
    virtual CEvtSource& GetTextureEvents() = 0;
    virtual int32_t GetFogTexture() const = 0;
};

}  // namespace Vesk
