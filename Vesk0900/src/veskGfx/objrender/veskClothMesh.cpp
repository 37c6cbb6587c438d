/*
 * Writes a cloth as a two-sided mesh: every vertex and triangle goes into the stream twice, the
 * second copy with reversed winding and negated normals. The sub-mesh is checked before the stream
 * is locked, so a refused one writes nothing. Indices are filled first, then an initialised
 * simulation recomputes its face normals from the given positions, and each vertex normal is
 * summed from the triangles around it. Texture coordinates come from the packed records, positions
 * from the caller.
 */
#include "veskGfx/objrender/veskClothMesh.h"

#include "veskCore/veskDXGStream.h"
#include "veskCore/veskGeometry.h"
#include "veskGfx/objrender/veskClothSim.h"
#include "veskGfx/objrender/veskMeshCodec.h"
#include "veskGfx/veskObjRecords.h"

#include <cstring>

namespace Vesk {

namespace {

// Eight floats, 32 bytes, in the order position, normal, texture coordinates. V is flipped: a byte
// of 0 gives 1 and 255 gives 0.
void ClothMeshVertex(uint8_t* po_pcOut, const Vec3& p_krvPos, const Vec3& p_krvNormal, const uint8_t* p_pkRec)
{
    const float afVertex[8] = {p_krvPos.x,
                               p_krvPos.y,
                               p_krvPos.z,
                               p_krvNormal.x,
                               p_krvNormal.y,
                               p_krvNormal.z,
                               float(p_pkRec[kiRecU]) / 255.0f,
                               1.0f - float(p_pkRec[kiRecV]) / 255.0f};
    std::memcpy(po_pcOut, afVertex, sizeof afVertex);
}

// One index past the end rejects the whole mesh, since the indices are later offset without a
// further check.
bool ClothMeshIndicesValid(const SClothSub& p_krSub, uint32_t p_iVertices)
{
    const int32_t iTriangles = p_krSub.m_xTriangles.IsEmpty() ? 0 : p_krSub.m_xTriangles.m_iCount;
    for (int32_t t = 0; t < iTriangles; ++t) {
        uint16_t aiTri[3];
        std::memcpy(aiTri, p_krSub.m_xTriangles.Item(t, 6), 6);
        if (aiTri[0] >= p_iVertices || aiTri[1] >= p_iVertices || aiTri[2] >= p_iVertices) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool WriteClothMesh(const SClothSub& p_krSub, int32_t p_iRecordBytes, CVStreamWriter& p_rxWriter,
                    const Vec3* p_pkPositions, CClothSim& p_rxSim)
{
    const uint32_t iVertices = p_krSub.m_iVertexCount;
    const int32_t iTriangles = p_krSub.m_xTriangles.IsEmpty() ? 0 : p_krSub.m_xTriangles.m_iCount;
    if (iVertices == 0 || iVertices > kiMaxClothVertices || iTriangles <= 0 || p_krSub.m_xVertices.IsNone() ||
        !ClothMeshIndicesValid(p_krSub, iVertices)) {
        return false;
    }
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = 0;
    if (!p_rxWriter.Lock(2 * iVertices, 6 * uint32_t(iTriangles), pVertices, piIndices, iBase)) {
        return false;
    }
    const auto iFront = uint16_t(iBase);
    const auto iBack = uint16_t(iBase + int32_t(iVertices));
    for (int32_t t = 0; t < iTriangles; ++t) {
        uint16_t aiTri[3];
        std::memcpy(aiTri, p_krSub.m_xTriangles.Item(t, 6), 6);
        uint16_t* piFront = piIndices + 3 * t;
        // With 4 vertices, 2 triangles and a base of 100, triangle (0, 1, 2) becomes 100, 101, 102
        // at the start and 104, 106, 105 from index 6 on.
        uint16_t* piBack = piIndices + 3 * (iTriangles + t);
        piFront[0] = uint16_t(iFront + aiTri[0]);
        piFront[1] = uint16_t(iFront + aiTri[1]);
        piFront[2] = uint16_t(iFront + aiTri[2]);
        piBack[0] = uint16_t(iBack + aiTri[0]);
        piBack[1] = uint16_t(iBack + aiTri[2]);
        piBack[2] = uint16_t(iBack + aiTri[1]);
    }
    const bool bInitialised = p_rxSim.IsInitialised();
    // The face normals must be fresh before the vertex loop sums them; without an initialised
    // simulation that loop writes (1, 1, 1) in front and its negative behind.
    if (bInitialised) {
        p_rxSim.ComputeFaceNormals(p_pkPositions, int32_t(iVertices), p_krSub);
    }
    const std::vector<Vec3>& krvFaces = p_rxSim.GetFaceNormals();
    auto* pcOut = static_cast<uint8_t*>(pVertices);
    const uint8_t* pkRec = p_krSub.m_xVertices.Get();
    for (uint32_t i = 0; i < iVertices; ++i, pkRec += p_iRecordBytes) {
        Vec3 vNormal(1.0f, 1.0f, 1.0f);
        if (bInitialised) {
            Vec3 vSum;
            for (const int32_t iTri : p_rxSim.GetAdjacentTriangles(int32_t(i))) {
                // The cast turns a negative index into a huge one, so this single test covers both
                // ends.
                if (size_t(iTri) < krvFaces.size()) {
                    vSum += krvFaces[size_t(iTri)];
                }
            }
            vNormal = Normalized(vSum);
        }
        ClothMeshVertex(pcOut + size_t(i) * kiPNUV1Bytes, p_pkPositions[i], vNormal, pkRec);
        ClothMeshVertex(pcOut + size_t(iVertices + i) * kiPNUV1Bytes, p_pkPositions[i], -vNormal, pkRec);
    }
    return true;
}

}  // namespace Vesk
