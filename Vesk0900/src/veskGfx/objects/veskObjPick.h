#pragma once
// Triangle picking of drawn objects: the positions of a mesh component's
// sub-meshes decoded into world space in the pose it is drawn in, and each
// triangle facing the eye tested against the cursor ray or a screen
// rectangle.
#include "veskCore/veskGeometry.h"
#include "veskGfx/objects/veskObjRenderPass.h"
#include "veskGfx/objrender/veskMeshCodec.h"

#include <cstdint>
#include <vector>

namespace Vesk {

class IObjRenderDevice;

// What one pick tests against: the camera's eye, the cursor ray, or the
// rectangle when there is one. The device projects points for the
// rectangle and draws the hit triangle.
struct SObjPickView
{
    Vec3 m_vEye;
    CRay m_xRay;
    const CIntRect* m_pkRect = nullptr;
    IObjRenderDevice* m_pxDevice = nullptr;
    bool m_bDrawHit = false;
};

// The sub-meshes of a mesh or cloth kind's geometry block; 0 for others.
int32_t GetSubMeshCount(const uint8_t* p_pkComponent);
// The sub-mesh tables of the mesh and cloth kinds; 0 for other kinds, a
// sub-mesh outside the block or one without vertex records.
int32_t GetSubMeshVertexCount(const uint8_t* p_pkComponent, int32_t p_iSub);
// The triangle count, with three indices each in the list; 0 (and an
// empty list) when any index is at or past the vertex count.
int32_t GetSubMeshIndices(const uint8_t* p_pkComponent, std::vector<uint16_t>& po_rviIndices, int32_t p_iSub);
// Positions (three floats each, at least the vertex count of them) under
// the component's local matrix times p_afMatrix. False for a kind without
// a position decoder or records of another size than its format's.
bool DecodeSubMeshPositions(const uint8_t* p_pkComponent, float* po_pfPositions, const float p_afMatrix[16],
                            int32_t p_iSub);
// The decoders by record size: 8, 9, 16 and 17 bytes.
void DecodePositionsA(const uint8_t* p_pkRecords, uint32_t p_iCount, const SMeshAffine& p_krM, float* po_pfOut);
void DecodePositionsB(const uint8_t* p_pkRecords, uint32_t p_iCount, const SMeshAffine& p_krM, float* po_pfOut);
void DecodePositionsC(const uint8_t* p_pkRecords, uint32_t p_iCount, const SMeshAffine& p_krM, float* po_pfOut);
void DecodePositionsD(const uint8_t* p_pkRecords, uint32_t p_iCount, const SMeshAffine& p_krM, float* po_pfOut);
// A skinned sub-mesh's positions in the pose: each record dequantised by
// the block's box under the local matrix, then the weighted sum of its up
// to four bones (a bone past the pose's stands still), plus p_afAdd. False
// as DecodeSubMeshPositions is, and for other kinds.
bool SkinSubMeshPositions(const uint8_t* p_pkComponent, float* po_pfPositions, const SObjPose& p_krPose,
                          const float p_afAdd[3], int32_t p_iSub);
// The world box of the component's geometry block under its local matrix
// times p_afMatrix; false without a block.
bool SubMeshWorldBox(const uint8_t* p_pkComponent, const float p_afMatrix[16], Vec3& po_rvMin, Vec3& po_rvMax);

// The per-component tests. The static one decodes under p_afMatrix and,
// with p_bClip, ignores what lies below the matrix's height; the skinned
// one places each vertex by its bones in the pose, plus the pose's root
// and the world translation.
bool PickStaticMesh(const uint8_t* p_pkComponent, const float p_afMatrix[16], const SObjPickView& p_krView,
                    bool p_bClip);
bool PickSkinnedMesh(const uint8_t* p_pkComponent, const float p_afWorld[16], const SObjPickView& p_krView,
                     const SObjPose& p_krPose);

// The picking's own poses by skeleton slot, apart from the drawing's.
std::vector<SObjPose>& ObjPickPoses();

}  // namespace Vesk
