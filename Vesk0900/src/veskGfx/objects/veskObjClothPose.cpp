// The stored pose of a cloth that drives a skeleton pose: the positions of
// its vertices and their area-weighted normals, which the renderer compares
// with the simulated cloth every frame.
#include "veskCore/veskGeometry.h"
#include "veskGfx/objects/veskObjLoadState.h"
#include "veskGfx/objrender/veskClothDecode.h"
#include "veskGfx/objrender/veskClothSim.h"

#include <vector>

namespace Vesk {

// Works from the first sub-mesh alone. A cloth without geometry or sub-meshes counts as success
// and keeps its arrays as they are; false means that the simulation could not be set up or that
// the arena could not supply an array.
bool BuildPoseClothData(CObjArena& p_rxArena, SClothTail& p_rxTail, int32_t p_iRecordBytes)
{
    const auto* pkGeom = p_rxTail.m_xGeom.As<SGeomBlock>();
    if (pkGeom == nullptr || pkGeom->m_xSubs.IsEmpty()) {
        return true;
    }
    const SClothSub& krSub = *pkGeom->m_xSubs.At<SClothSub>(0);
    const auto iCount = static_cast<int32_t>(krSub.m_iVertexCount);
    std::vector<Vec3> vvPos(static_cast<size_t>(iCount));
    Mat4 xIdentity;
    xIdentity.SetIdentity();
    const float afMin[3] = {pkGeom->m_vMin.x, pkGeom->m_vMin.y, pkGeom->m_vMin.z};
    const float afMax[3] = {pkGeom->m_vMax.x, pkGeom->m_vMax.y, pkGeom->m_vMax.z};
    DecodeClothVertices(krSub, p_iRecordBytes, vvPos.data(), afMin, afMax, xIdentity.m);
    CClothSim xSim;
    if (!xSim.Init(krSub, p_iRecordBytes, vvPos.data(), iCount)) {
        return false;
    }
    xSim.Reset(vvPos.data(), iCount);
    xSim.ComputeFaceNormals(vvPos.data(), iCount, krSub);
    // The old arrays go only after the simulation was set up, so a failure there leaves them in
    // place. Both new ones get one 12-byte entry per vertex of the first sub-mesh, the same length
    // that CheckClothArray demands of a stored image.
    p_rxArena.FreeArray(p_rxTail.m_xSimPos, 12);
    p_rxArena.FreeArray(p_rxTail.m_xNormals, 12);
    if (!p_rxArena.AllocArray(p_rxTail.m_xSimPos, iCount, 12) ||
        !p_rxArena.AllocArray(p_rxTail.m_xNormals, iCount, 12)) {
        return false;
    }
    for (int32_t i = 0; i < iCount; ++i) {
        Vec3 vSum;
        for (const int32_t iTri : xSim.GetAdjacentTriangles(i)) {
            vSum += xSim.GetFaceNormals()[static_cast<size_t>(iTri)];
        }
        p_rxTail.m_xSimPos.At<SPVec3>(i)->Put(vvPos[static_cast<size_t>(i)]);
        p_rxTail.m_xNormals.At<SPVec3>(i)->Put(Normalized(vSum));
    }
    return true;
}

}  // namespace Vesk
