#pragma once
// The larger overlays laid onto the ground through the debris renderer's
// world stream: the formation arrow, region frames, colour grids and
// ribbons between objects. Each writes its pieces into the writer; a piece
// whose lock fails is skipped.
#include "yem/yVec.h"

#include <cstdint>

namespace Vesk {

class CDebrisGround;
class CVStreamWriter;
struct COBox;

// A sub-region box would loop over millions of locks without a cap.
constexpr int32_t kiMaxFrameSegments = 1024;

// Bar, head and five dashes in 0xAF005F00, the tip at the origin pointing
// along the unit direction. True when drawn.
bool WriteFormationArrow(CVStreamWriter& p_rxWriter, const Vec3& p_krvOrigin, const Vec3& p_krvDirection,
                         float p_fSpacing, const CDebrisGround& p_krGround);

// The base rectangle of a region frame, its edges rounded to multiples of
// 2N around the same centre.
struct SRegionFrameLayout
{
    Vec3 m_avCorner[4];
    Vec2 m_vU1;
    Vec2 m_vU2;
    int32_t m_iK1 = 0;
    int32_t m_iK2 = 0;
};
// False for boxes that are not finite or a unit below 1.
bool RegionFrameLayout(const COBox& p_krBox, int32_t p_iUnit, SRegionFrameLayout& po_rxLayout);
// Corner patches of C x C cells and edge strips of N x C cells; a failed
// corner lock ends the frame. False when nothing could be drawn.
bool WriteRegionFrame(CVStreamWriter& p_rxWriter, const COBox& p_krBox, bool p_bWide, int32_t p_iCells, int32_t p_iUnit,
                      const CDebrisGround& p_krGround);

struct SColorGrid
{
    Vec3 m_vOrigin;
    const uint32_t* m_pkiColours = nullptr;
    int32_t m_iColumns = 0;
    int32_t m_iRows = 0;
    Vec3 m_vColumnStep;
    Vec3 m_vRowStep;
    float m_fCellWidth = 0.0f;
    float m_fCellHeight = 0.0f;
};
// One quad per cell, its colour taken in order from the grid's colours.
void WriteColorGrid(CVStreamWriter& p_rxWriter, const SColorGrid& p_krGrid, const CDebrisGround& p_krGround);

// Cells along a ribbon: a fifth of its longer side, 1..10.
int32_t GroundRibbonCells(const Vec3& p_krvP0, const Vec3& p_krvP1, const Vec3& p_krvP2, const Vec3& p_krvP3);
// Black with alpha 127 up to 60 units from the eye, fading to 0 at 150.
uint32_t GroundRibbonColour(float p_fDistance);
// A patch from edge p0-p1 to edge p2-p3, lifted so that no edge dips into
// the ground. True when drawn.
bool WriteGroundRibbon(CVStreamWriter& p_rxWriter, const Vec3 (&p_kravCorner)[4], const Vec3& p_krvEye,
                       const CDebrisGround& p_krGround);

}  // namespace Vesk
