#pragma once
// What the object renderer needs of the render core's modules (device,
// display-state manager, render manager, material manager and renderer).
// Those modules need the platform; the object renderer does not, so it
// reaches them through this face: the Windows side binds the real modules
// behind it, tests record.
#include "veskCore/veskBox.h"
#include "veskCore/veskModule.h"
#include "veskCore/veskObjMaterialCache.h"

#include <cstdint>

namespace Vesk {

class CVertexHeapAlloc;
class CVStreamWriter;
class IDebugLines;

// A mesh instance key with its matrix (the display-state manager's
// instance description).
struct SObjInstanceKey
{
    int32_t m_iFormat = 0;
    const void* m_pkObject = nullptr;
    const void* m_pkSub = nullptr;
    const void* m_pkGeom = nullptr;
    uintptr_t m_iValue = 0;
};

// The debug drawer's shapes: the "ShowHelperVolumes" markers and boxes.
class IObjDebugDraw
{
public:
    virtual ~IObjDebugDraw() = default;
    // A horizontal circle about the centre.
    virtual void DrawCircle(const Vec3& p_krvCentre, float p_fRadius, uint32_t p_iColour) = 0;
    virtual void DrawLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_iColour) = 0;
    // Edges in the first colour, the three axes in the others.
    virtual void DrawOBox(const COBox& p_krBox, uint32_t p_iEdge, uint32_t p_iX, uint32_t p_iY, uint32_t p_iZ) = 0;
    // The triangle's edges and its normal from its centre.
    virtual void DrawTriangleNormal(const CTriangle& p_krTriangle, uint32_t p_iColour) = 0;
    // The same drawer's plain lines, for the bill clouds' shading volumes.
    virtual IDebugLines* Lines() = 0;
};

class IObjRenderDevice
{
public:
    // The required modules in the order their absence is reported.
    enum ERequired : uint32_t
    {
        kDevice = 1,
        kDisplayState = 2,
        kRenderMgr = 4,
        kMaterialMgr = 8,
        kMaterialRenderer = 16,
    };

    virtual ~IObjRenderDevice() = default;

    // Binds the modules with the owner's pass row; the ERequired bits of
    // those found.
    virtual uint32_t Bind(int32_t p_iRow, CModule* p_pxOwner) = 0;

    // ---- display-state manager ----
    // -1 unknown; -2 already used this frame (with an object key).
    virtual int32_t LookupInstance(const SObjInstanceKey& p_krKey) = 0;
    virtual int32_t AddMeshInstance(const SObjInstanceKey& p_krKey, const float p_afMatrix[16]) = 0;
    // True when any element differs by 0.001 or more.
    virtual bool IsInstanceMatrixChanged(int32_t p_iIndex, const float p_afMatrix[16]) = 0;
    virtual void SetInstanceMatrix(int32_t p_iIndex, const float p_afMatrix[16]) = 0;
    virtual bool HasInstanceBuffer(int32_t p_iIndex) = 0;
    // More than five frames since the instance last changed.
    virtual bool IsInstanceStale(int32_t p_iIndex) = 0;
    virtual void ReleaseInstanceBuffer(int32_t p_iIndex) = 0;
    // Null when none can be had.
    virtual CVertexHeapAlloc* GetInstanceBuffer(int32_t p_iIndex, int32_t p_iVertices, int32_t p_iIndices,
                                                int32_t p_iMaterial) = 0;
    virtual void TouchInstance(int32_t p_iIndex) = 0;
    virtual void SubmitInstance(int32_t p_iIndex, int32_t p_iMaterial, uint32_t p_iKeyLo, uint32_t p_iKeyHi) = 0;
    virtual void QueueDraw(int32_t p_iIndex, const float* p_pkMatrix, int32_t p_iMaterial, uint32_t p_iKeyLo,
                           uint32_t p_iKeyHi, int32_t p_iSkeleton, const float* p_pkPosition) = 0;
    // The per-frame hardware-skinning switch.
    virtual bool IsDynamicMeshShader() const = 0;
    // Instances are keyed by record addresses: dropped when records go.
    virtual void ClearInstances() = 0;

    // ---- render manager ----
    // A writer with room for the counts; null when none.
    virtual CVStreamWriter* GetObjectStream(int32_t p_iFormat, int32_t p_iType, uint32_t p_iVerts, uint32_t p_iIndices,
                                            int32_t p_iMaterial, uint32_t p_iKeyLo, uint32_t p_iKeyHi) = 0;
    // The object renderer's depth-sorted list: registered once, then
    // inserts by squared distance (slot, or -1 when full and farther).
    virtual int32_t AddSortedJobList(void* p_pOwner, void (*p_pfCallback)(void*, int32_t), int32_t p_iCapacity) = 0;
    virtual int32_t InsertSortedJob(int32_t p_iList, float p_fDepth) = 0;

    // ---- materials ----
    virtual uint64_t GetMaterialKey(int32_t p_iMaterial) const = 0;
    virtual uint64_t GetStateKey(int32_t p_iMaterial) const = 0;
    virtual bool IsTranslucent(int32_t p_iMaterial) const = 0;
    // The material record's flag word (bit 12: party colour); 0 when unknown.
    virtual uint32_t GetMaterialFlags(int32_t p_iMaterial) const = 0;
    // Offset u, offset v, scale u, scale v.
    virtual const float* GetUVTransform(int32_t p_iMaterial) const = 0;
    virtual bool IsNormalMapping() const = 0;
    virtual const uint32_t* GetPartyColors() const = 0;
    virtual void SetMaterialByID(int32_t p_iMaterial, uint32_t p_iKeyLo, uint32_t p_iKeyHi) = 0;
    virtual void SetDefaultMaterial() = 0;
    // Null without a material manager.
    virtual IObjMaterialSource* ObjectMaterials() = 0;
    virtual CObjMaterialCache* ObjectMaterialCache() = 0;

    // ---- device ----
    virtual bool GetCameraEye(float po_afEye[3]) const = 0;
    // Vertex and pixel shader version codes (20 = 2.0).
    virtual int32_t GetShaderVersion() const = 0;
    // The mouse cursor's pick ray; false without a device.
    virtual bool GetCursorRay(CRay& po_rxRay) const = 0;
    // A world point on the screen: pixels x and y, depth z (0..1 between
    // the near and the far plane); false without a device.
    virtual bool ProjectPoint(const Vec3& p_krvWorld, Vec3& po_rvScreen) const = 0;
    // The viewport's size and the matrix ProjectPoint divides by its fourth
    // column (view, projection and viewport scaling, row vectors), for
    // quads written in screen space; false without a device.
    virtual bool GetScreen(float& po_rfWidth, float& po_rfHeight, float po_afWorldToScreen[16]) const = 0;
    // The frame statistics' object counter of the LOD level (0..4).
    virtual void CountObject(int32_t p_iLod) = 0;
    // A named section of the frame statistics; sections do not nest.
    virtual void BeginSection(const char* p_pkName) = 0;
    virtual void EndSection() = 0;

    // ---- debug drawer ----
    // Null unless the debug drawer is bound and started.
    virtual IObjDebugDraw* GetDebugDraw() = 0;
};

}  // namespace Vesk
