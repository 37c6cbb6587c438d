#pragma once
// Closed coast lines traced on the shore wave grid, refined at sharp corners
// and smoothed.
#include "veskGfx/veskScapeShoreMap.h"

#include <vector>

namespace Vesk {

class CShoreWaveGrid;

// Replaces the lines by those traced on the grid (it consumes the grid's
// front cells), refined and smoothed.
void TraceShoreLines(CShoreWaveGrid& p_rxGrid, std::vector<SShoreLine>& po_rvxLines);

// Inserts a station between neighbours whose cross vectors turn by 30
// degrees or more; up to 7 passes.
void RefineShoreCorners(SShoreLine& p_rxLine);

// The absolute shoelace area of a closed polygon's x, y.
float ShoreLineArea(const std::vector<Vec3>& p_krvPoints);

void SmoothShoreLine(SShoreLine& p_rxLine, int32_t p_iPasses);

}  // namespace Vesk
