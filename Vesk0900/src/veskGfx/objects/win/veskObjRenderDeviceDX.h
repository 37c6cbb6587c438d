/*
 * Declares an adapter that puts object drawing, queries and debug shapes behind two abstract
 * interfaces, so that callers need none of the concrete render types. Bind comes first, as the
 * module references start out unbound. From then on instances are addressed by an integer index
 * and materials by an integer id. Depth-sorted work takes a different path: a list is added with
 * an owner and callback, then jobs are inserted into it by depth. The adapter also holds the named
 * sections and the single sorted callback as its own state.
 */
#pragma once
// The object renderer's face of the render core over the real modules:
// device, display-state manager, render manager, material manager and
// material renderer, bound with the renderer's pass row; the debug helper
// when there is one.
#include "veskCore/veskModule.h"
#include "veskGfx/veskObjRenderDevice.h"

#include <map>
#include <memory>

namespace Vesk {

class CDebugHelper;
class CDirectGraphics;
class CDisplayStateMgr;
class CMaterialMgr;
class CMaterialRenderer;
class CRenderJobStream;
class CRenderMgr;
class CRenderSection;

// The debug interface is a private base, so code outside cannot convert the device to it and has
// to go through GetDebugDraw, which may return null.
class CObjRenderDeviceDX : public IObjRenderDevice, private IObjDebugDraw
{
public:
    CObjRenderDeviceDX();
    // Declared here and defined where CRenderSection is complete, because destroying the map's
    // unique_ptr values needs the full type and this header has only a forward declaration.
    ~CObjRenderDeviceDX() override;

    uint32_t Bind(int32_t p_iRow, CModule* p_pxOwner) override;

    int32_t LookupInstance(const SObjInstanceKey& p_krKey) override;
    int32_t AddMeshInstance(const SObjInstanceKey& p_krKey, const float p_afMatrix[16]) override;
    bool IsInstanceMatrixChanged(int32_t p_iIndex, const float p_afMatrix[16]) override;
    void SetInstanceMatrix(int32_t p_iIndex, const float p_afMatrix[16]) override;
    bool HasInstanceBuffer(int32_t p_iIndex) override;
    bool IsInstanceStale(int32_t p_iIndex) override;
    void ReleaseInstanceBuffer(int32_t p_iIndex) override;
    CVertexHeapAlloc* GetInstanceBuffer(int32_t p_iIndex, int32_t p_iVertices, int32_t p_iIndices,
                                        int32_t p_iMaterial) override;
    void TouchInstance(int32_t p_iIndex) override;
    void SubmitInstance(int32_t p_iIndex, int32_t p_iMaterial, uint32_t p_iKeyLo, uint32_t p_iKeyHi) override;
    void QueueDraw(int32_t p_iIndex, const float* p_pkMatrix, int32_t p_iMaterial, uint32_t p_iKeyLo, uint32_t p_iKeyHi,
                   int32_t p_iSkeleton, const float* p_pkPosition) override;
    bool IsDynamicMeshShader() const override;
    void ClearInstances() override;

    CVStreamWriter* GetObjectStream(int32_t p_iFormat, int32_t p_iType, uint32_t p_iVerts, uint32_t p_iIndices,
                                    int32_t p_iMaterial, uint32_t p_iKeyLo, uint32_t p_iKeyHi) override;
    int32_t AddSortedJobList(void* p_pOwner, void (*p_pfCallback)(void*, int32_t), int32_t p_iCapacity) override;
    int32_t InsertSortedJob(int32_t p_iList, float p_fDepth) override;

    uint64_t GetMaterialKey(int32_t p_iMaterial) const override;
    uint64_t GetStateKey(int32_t p_iMaterial) const override;
    bool IsTranslucent(int32_t p_iMaterial) const override;
    uint32_t GetMaterialFlags(int32_t p_iMaterial) const override;
    const float* GetUVTransform(int32_t p_iMaterial) const override;
    bool IsNormalMapping() const override;
    const uint32_t* GetPartyColors() const override;
    void SetMaterialByID(int32_t p_iMaterial, uint32_t p_iKeyLo, uint32_t p_iKeyHi) override;
    void SetDefaultMaterial() override;
    IObjMaterialSource* ObjectMaterials() override;
    CObjMaterialCache* ObjectMaterialCache() override;

    bool GetCameraEye(float po_afEye[3]) const override;
    int32_t GetShaderVersion() const override;
    bool GetCursorRay(CRay& po_rxRay) const override;
    bool ProjectPoint(const Vec3& p_krvWorld, Vec3& po_rvScreen) const override;
    bool GetScreen(float& po_rfWidth, float& po_rfHeight, float po_afWorldToScreen[16]) const override;
    void CountObject(int32_t p_iLod) override;
    // Sections are found by pointer, so pass a literal or another string with a fixed address. The
    // same text at two addresses counts as two names, and a reused buffer would find the section
    // made for its earlier text.
    void BeginSection(const char* p_pkName) override;
    void EndSection() override;
    IObjDebugDraw* GetDebugDraw() override;

private:
    void DrawCircle(const Vec3& p_krvCentre, float p_fRadius, uint32_t p_iColour) override;
    void DrawLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_iColour) override;
    void DrawOBox(const COBox& p_krBox, uint32_t p_iEdge, uint32_t p_iX, uint32_t p_iY, uint32_t p_iZ) override;
    void DrawTriangleNormal(const CTriangle& p_krTriangle, uint32_t p_iColour) override;
    IDebugLines* Lines() override;

    // Static, so that it can serve as a plain function pointer; the object comes in through the
    // void pointer. It takes a job stream that the callback given to AddSortedJobList has no
    // parameter for, so the two signatures are not interchangeable.
    static void SortedCallback(void* p_pOwner, int32_t p_iJob, CRenderJobStream* p_pxStream);

    // Members are destroyed in reverse order of declaration, so the sections further down go while
    // this reference still exists. Keep the references above them.
    CModuleRef<CDirectGraphics> m_xGraphics;
    CModuleRef<CDisplayStateMgr> m_xDisplay;
    CModuleRef<CRenderMgr> m_xRender;
    CModuleRef<CMaterialMgr> m_xMaterials;
    CModuleRef<CMaterialRenderer> m_xMaterialRenderer;
    CModuleRef<CDebugHelper> m_xDebug;
    // One section per name, made on first use with the device; keyed by the
    // name's address (the pass names them by literals), so a lookup
    // allocates nothing.
    std::map<const char*, std::unique_ptr<CRenderSection>> m_xSections;
    // A raw pointer that owns nothing; the sections belong to the unique_ptr values in the map.
    CRenderSection* m_pxSection = nullptr;
    // There is room for one owner and one callback, not for a pair per list.
    void* m_pSortedOwner = nullptr;
    void (*m_pfSorted)(void*, int32_t) = nullptr;
};

}  // namespace Vesk
