// The per-object pass's statistics sections and its helper drawing: the
// object's markers and box through the debug drawer.
#include "veskGfx/objects/veskObjRenderPass.h"
#include "veskGfx/veskGfxInstance.h"
#include "veskGfx/veskObjEntry.h"
#include "veskGfx/veskObjRecords.h"

#include <cstring>

namespace Vesk {

// Names the statistics section for a component type and outlines an object's markers and box for
// debugging. DrawMarkers does nothing unless helper volumes are switched on and the device has a
// debug drawer; it copies out each marker, and DrawMarker turns it into a circle or a rectangle,
// taking the points through the object's world matrix on the way to the drawer. ObjSectionOf
// stands apart from this: it gives null for types without a section, and only kMesh has a separate
// name when animated.
const char* ObjSectionOf(uint32_t p_iType, bool p_bAnimated)
{
    using namespace ObjType;
    switch (p_iType) {
    case kMesh:
        return p_bAnimated ? "GfxObjRenderer.MeshAnim" : "GfxObjRenderer.Mesh";
    case kBillCloud:
        return "GfxObjRenderer.Billboard";
    case kParticleSource:
    case kParticleSourceSkinned:
        return "GfxObjRenderer.Particles";
    case kSkeleton:
        return "GfxObjRenderer.Skeleton";
    case kCloth:
        return "GfxObjRenderer.Cloth";
    case kPhysColl:
        return "GfxObjRenderer.PhysColl";
    case kLink:
        return "GfxObjRenderer.Link";
    case kSpeedLine:
    case kSpeedLineSkinned:
        return "GfxObjRenderer.SpeedLine";
    case kMeshBoneAttached:
    case kMeshSkinned:
        return "GfxObjRenderer.MeshSkinned";
    case kClothBoneAttached:
    case kClothSkinned:
        return "GfxObjRenderer.ClothSkinned";
    case kBillCloudSkinned:
        return "GfxObjRenderer.BillCloudSkinned";
    case kPhysCollSkinned:
        return "GfxObjRenderer.PhysCollSkinned";
    case kLinkSkinned:
        return "GfxObjRenderer.LinkSkinned";
    default:
        return nullptr;
    }
}

namespace {

constexpr uint32_t kiMarkerColour = 0xFF009600u;

Vec3 MarkerToWorld(const float p_afWorld[16], float p_fX, float p_fY, float p_fZ)
{
    const float* pkW = p_afWorld;
    return Vec3(p_fX * pkW[0] + p_fY * pkW[4] + p_fZ * pkW[8] + pkW[12],
                p_fX * pkW[1] + p_fY * pkW[5] + p_fZ * pkW[9] + pkW[13],
                p_fX * pkW[2] + p_fY * pkW[6] + p_fZ * pkW[10] + pkW[14]);
}

// The words are kept as integers; copying the bits reads one as a float without converting its
// value, so 0x3F800000 becomes 1.0.
float MarkerWord(const SMarker& p_krMarker, int32_t p_iWord)
{
    float fValue = 0.0f;
    std::memcpy(&fValue, &p_krMarker.m_aiWords[p_iWord], sizeof fValue);
    return fValue;
}

// Word 0 picks the shape: 0 is a circle round the point in words 1 to 3 with word 4 as radius, 1 a
// flat rectangle with sides from words 4 and 5, starting at that point. Other values draw nothing.
void DrawMarker(IObjDebugDraw& p_rxDraw, const SMarker& p_krMarker, const float p_afWorld[16])
{
    const float fX = MarkerWord(p_krMarker, 1), fY = MarkerWord(p_krMarker, 2), fZ = MarkerWord(p_krMarker, 3);
    const float fA = MarkerWord(p_krMarker, 4), fB = MarkerWord(p_krMarker, 5);
    if (p_krMarker.m_aiWords[0] == 0) {
        p_rxDraw.DrawCircle(MarkerToWorld(p_afWorld, fX, fY, fZ), fA, kiMarkerColour);
        return;
    }
    if (p_krMarker.m_aiWords[0] != 1) {
        return;
    }
    // Raised in the object's own space, before the transform, so the lift follows the object's
    // rotation and scale.
    const float fLift = fZ + 1.5f;
    const Vec3 avCorner[4] = {MarkerToWorld(p_afWorld, fX, fY, fLift), MarkerToWorld(p_afWorld, fX + fA, fY, fLift),
                              MarkerToWorld(p_afWorld, fX + fA, fY + fB, fLift),
                              MarkerToWorld(p_afWorld, fX, fY + fB, fLift)};
    for (int32_t i = 0; i < 4; ++i) {
        // The modulo closes the outline: after corner 3 comes corner 0.
        p_rxDraw.DrawLine(avCorner[i], avCorner[(i + 1) % 4], kiMarkerColour);
    }
}

}  // namespace

void CObjRenderPass::DrawMarkers()
{
    IObjRenderDevice* pxDevice = m_rxRenderer.m_pxDevice;
    IObjDebugDraw* pxDraw = pxDevice != nullptr ? pxDevice->GetDebugDraw() : nullptr;
    if (!CGFXObjRenderer::ShowHelperVolumes() || pxDraw == nullptr) {
        return;
    }
    const SRelArray& krMarkers = m_krObject.m_xMarkers;
    for (int32_t i = 0; !krMarkers.IsEmpty() && i < krMarkers.m_iCount; ++i) {
        SMarker xMarker;
        std::memcpy(&xMarker, krMarkers.Item(i, int32_t(sizeof(SMarker))), sizeof xMarker);
        DrawMarker(*pxDraw, xMarker, m_afWorld);
    }
    CAABox xLocal(m_krObject.m_vBoxOrigin.Get(), m_krObject.m_vBoxSize.Get());
    // Valid instance bounds replace the object's stored box. Either is taken as object space,
    // since the world matrix is applied to the box afterwards.
    if (m_pxInstance != nullptr && (m_pxInstance->m_xBounds.m_iFlags & SGfxBounds::kiValid) != 0) {
        const SGfxBounds& krBounds = m_pxInstance->m_xBounds;
        xLocal.SetFromCorners(Vec3(krBounds.m_afMin[0], krBounds.m_afMin[1], krBounds.m_afMin[2]),
                              Vec3(krBounds.m_afMax[0], krBounds.m_afMax[1], krBounds.m_afMax[2]));
    }
    COBox xBox;
    xBox.SetFromAABox(xLocal);
    Mat4 xWorld;
    std::memcpy(xWorld.m, m_afWorld, sizeof xWorld.m);
    xBox.Transform(xWorld);
    pxDraw->DrawOBox(xBox, 0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu);
}

}  // namespace Vesk
