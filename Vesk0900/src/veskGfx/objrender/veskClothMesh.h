#pragma once
// A cloth's drawn mesh: every triangle twice, the front with the vertex
// normals and the back with mirrored winding and negated normals, so the
// cloth draws with back-face culling on and shades both sides.
#include "veskGfx/veskObjReaders.h"
#include "yem/yVec.h"

#include <cstdint>

namespace Vesk {

class CClothSim;
class CVStreamWriter;
struct SClothSub;

// Locks 2n vertices (VF_PNUV1) and 6T indices and writes them; writes
// nothing when the lock fails, the sub-mesh is larger than the indices can
// reach or one of its triangles names a vertex past n. Normals come from
// the simulation's face normals over the positions; a cloth never
// initialised gives (1, 1, 1) and its negation. False when nothing was
// written.
bool WriteClothMesh(const SClothSub& p_krSub, int32_t p_iRecordBytes, CVStreamWriter& p_rxWriter,
                    const Vec3* p_pkPositions, CClothSim& p_rxSim);

}  // namespace Vesk
