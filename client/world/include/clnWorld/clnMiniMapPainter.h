#pragma once
// What the minimap renderer draws each frame, as screen-space batches: the
// rotated background, the layer quads, the dots with their dark backing,
// the editor's block grid, the camera outline and the markers. The device
// side (streams, textures, render states) only draws the batches.
#include "yem/yRect.h"

#include <cstdint>
#include <vector>

namespace cln {

class CMiniMap;

// 28 bytes: pre-transformed position, 1/w, colour, one uv.
struct SMiniMapVertex
{
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fZ = 0.0f;
    float m_fRhw = 0.0f;
    uint32_t m_iColor = 0;
    float m_fU = 0.0f;
    float m_fV = 0.0f;
};

class IMiniMapCanvas
{
public:
    // clang-format off
    static constexpr int32_t kiTexNone       = -1;
    static constexpr int32_t kiTexBackground = 0;
    static constexpr int32_t kiTexScape      = 1;
    static constexpr int32_t kiTexForest     = 2;
    static constexpr int32_t kiTexPassability = 3;
    static constexpr int32_t kiTexPing0      = 4;  // shapes 0..3 follow
    // clang-format on

    virtual ~IMiniMapCanvas() = default;
    // Four vertices a quad (top-left, top-right, bottom-left, bottom-right
    // order; indices 0, 1, 3, 0, 3, 2).
    virtual void DrawQuads(int32_t p_iTexture, const std::vector<SMiniMapVertex>& p_krvxVertices) = 0;
    // Two vertices a line.
    virtual void DrawLines(const std::vector<SMiniMapVertex>& p_krvxVertices) = 0;
};

struct SMiniMapFrame
{
    bool m_bSequence = false;  // a cut-scene plays
    int32_t m_iLoadingMask = 0;
    // The UI manager's global alpha; opaque without a UI manager.
    uint32_t m_iUIAlpha = 255;
    float m_fElapsed = 0.0f;  // seconds since the previous marker pass
    bool m_bGameMode = true;
    int32_t m_iGridMode = 0;  // the terrain grid display; 3 draws the block grid
    int32_t m_iBlocksX = 0;
    int32_t m_iBlocksY = 0;
};

class CMiniMapPainter
{
public:
    static constexpr int32_t kiMaxMarkersPerShape = 32;

    // Steps 1, 3 and 5 of the present pass; false when nothing is drawn.
    static bool Present(CMiniMap& p_rxMap, const SMiniMapFrame& p_krFrame, IMiniMapCanvas& p_rxCanvas);
    // Cohen-Sutherland against the rectangle; false when the line is dropped.
    static bool ClipLine(const YRct& p_krRect, float& p_rfX0, float& p_rfY0, float& p_rfX1, float& p_rfY1);
};

}  // namespace cln
