/*
 * Passes the object renderer's requests on to the engine modules that Bind attached for one row:
 * display state, render manager, materials, device and debug helper. Most methods first test their
 * module and, when it is not there, do nothing or return a neutral value such as -1, 0, false or
 * null, so Bind must run before useful work can happen. Mesh instances are looked up or added by
 * key and afterwards addressed by index. The debug drawing methods make no such test and are meant
 * to be reached through GetDebugDraw.
 */
#include "veskGfx/objects/win/veskObjRenderDeviceDX.h"

#include "veskCore/veskCamera.h"
#include "veskCore/veskFrameStats.h"
#include "veskCore/veskMeshInstanceTable.h"
#include "veskCore/veskRenderSection.h"
#include "veskCore/veskSortedJobList.h"
#include "veskCore/win/veskDebugHelper.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskDisplayStateMgr.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskRenderMgr.h"

#include <cstring>

namespace Vesk {

// Defaulted here, where CRenderSection is complete, so that the sections owned by m_xSections can
// be deleted.
CObjRenderDeviceDX::CObjRenderDeviceDX() = default;
CObjRenderDeviceDX::~CObjRenderDeviceDX() = default;

// Returns one bit for each module that could be bound, so the caller can tell which are absent and
// decide whether to go on.
uint32_t CObjRenderDeviceDX::Bind(int32_t p_iRow, CModule* p_pxOwner)
{
    uint32_t iBound = 0;
    iBound |= m_xGraphics.Bind(p_iRow, p_pxOwner) ? kDevice : 0u;
    iBound |= m_xDisplay.Bind(p_iRow, p_pxOwner) ? kDisplayState : 0u;
    iBound |= m_xRender.Bind(p_iRow, p_pxOwner) ? kRenderMgr : 0u;
    iBound |= m_xMaterials.Bind(p_iRow, p_pxOwner) ? kMaterialMgr : 0u;
    iBound |= m_xMaterialRenderer.Bind(p_iRow, p_pxOwner) ? kMaterialRenderer : 0u;
    // Optional, so its result does not enter the mask. GetDebugDraw finds out later whether the
    // helper can be used.
    m_xDebug.Bind(p_iRow, p_pxOwner);
    return iBound;
}

// The object, sub and geometry pointers serve as plain numbers and are not followed. Identity
// therefore means the same addresses, not equal contents. Without a display module the answer is
// -1.
int32_t CObjRenderDeviceDX::LookupInstance(const SObjInstanceKey& p_krKey)
{
    if (m_xDisplay.Get() == nullptr) {
        return -1;
    }
    return m_xDisplay->LookupInstance(p_krKey.m_iFormat, reinterpret_cast<uintptr_t>(p_krKey.m_pkObject),
                                      reinterpret_cast<uintptr_t>(p_krKey.m_pkSub),
                                      reinterpret_cast<uintptr_t>(p_krKey.m_pkGeom), uint32_t(p_krKey.m_iValue));
}

int32_t CObjRenderDeviceDX::AddMeshInstance(const SObjInstanceKey& p_krKey, const float p_afMatrix[16])
{
    if (m_xDisplay.Get() == nullptr) {
        return -1;
    }
    // The fields must be filled in the order LookupInstance passes them: object, sub, geometry,
    // then value. Otherwise a later lookup with the same key would not match the added instance.
    CMeshInstanceDesc xDesc;
    xDesc.m_iFormat = p_krKey.m_iFormat;
    xDesc.m_aiKey[0] = reinterpret_cast<uintptr_t>(p_krKey.m_pkObject);
    xDesc.m_aiKey[1] = reinterpret_cast<uintptr_t>(p_krKey.m_pkSub);
    xDesc.m_aiKey[2] = reinterpret_cast<uintptr_t>(p_krKey.m_pkGeom);
    xDesc.m_iKey3 = uint32_t(p_krKey.m_iValue);
    // The size is taken from the member because an array parameter is really a pointer; sizeof
    // p_afMatrix would give just the size of that pointer.
    std::memcpy(xDesc.m_afMatrix, p_afMatrix, sizeof xDesc.m_afMatrix);
    return m_xDisplay->AddMeshInstance(xDesc);
}

bool CObjRenderDeviceDX::IsInstanceMatrixChanged(int32_t p_iIndex, const float p_afMatrix[16])
{
    // Reports no change when there is no display module, so a caller is not led to update a matrix
    // that has nowhere to go.
    return m_xDisplay.Get() != nullptr && m_xDisplay->IsInstanceMatrixChanged(p_iIndex, p_afMatrix);
}

void CObjRenderDeviceDX::SetInstanceMatrix(int32_t p_iIndex, const float p_afMatrix[16])
{
    if (m_xDisplay.Get() != nullptr) {
        m_xDisplay->SetInstanceMatrix(p_iIndex, p_afMatrix);
    }
}

bool CObjRenderDeviceDX::HasInstanceBuffer(int32_t p_iIndex)
{
    return m_xDisplay.Get() != nullptr && m_xDisplay->HasInstanceBuffer(p_iIndex);
}

bool CObjRenderDeviceDX::IsInstanceStale(int32_t p_iIndex)
{
    return m_xDisplay.Get() != nullptr && m_xDisplay->IsInstanceStale(p_iIndex);
}

void CObjRenderDeviceDX::ReleaseInstanceBuffer(int32_t p_iIndex)
{
    if (m_xDisplay.Get() != nullptr) {
        m_xDisplay->ReleaseInstanceBuffer(p_iIndex);
    }
}

CVertexHeapAlloc* CObjRenderDeviceDX::GetInstanceBuffer(int32_t p_iIndex, int32_t p_iVertices, int32_t p_iIndices,
                                                        int32_t p_iMaterial)
{
    // Callers have to expect null, at the least when the display module is not bound.
    return m_xDisplay.Get() != nullptr ? m_xDisplay->GetInstanceBuffer(p_iIndex, p_iVertices, p_iIndices, p_iMaterial)
                                       : nullptr;
}

void CObjRenderDeviceDX::TouchInstance(int32_t p_iIndex)
{
    if (m_xDisplay.Get() != nullptr) {
        m_xDisplay->TouchInstance(p_iIndex);
    }
}

void CObjRenderDeviceDX::SubmitInstance(int32_t p_iIndex, int32_t p_iMaterial, uint32_t p_iKeyLo, uint32_t p_iKeyHi)
{
    if (m_xDisplay.Get() != nullptr) {
        // The last argument of the display module's call is not offered by this interface and is
        // passed as null. QueueDraw is the variant that takes a matrix, a skeleton and a position.
        m_xDisplay->SubmitInstance(p_iIndex, p_iMaterial, p_iKeyLo, p_iKeyHi, nullptr);
    }
}

void CObjRenderDeviceDX::QueueDraw(int32_t p_iIndex, const float* p_pkMatrix, int32_t p_iMaterial, uint32_t p_iKeyLo,
                                   uint32_t p_iKeyHi, int32_t p_iSkeleton, const float* p_pkPosition)
{
    if (m_xDisplay.Get() != nullptr) {
        m_xDisplay->QueueDraw(p_iIndex, p_pkMatrix, p_iMaterial, p_iKeyLo, p_iKeyHi, p_iSkeleton, p_pkPosition);
    }
}

bool CObjRenderDeviceDX::IsDynamicMeshShader() const
{
    // Read from the display module on each call, so a changed setting takes effect at the next
    // query.
    return m_xDisplay.Get() != nullptr && m_xDisplay->m_bDynamicMeshShader;
}

void CObjRenderDeviceDX::ClearInstances()
{
    if (m_xDisplay.Get() != nullptr) {
        // Release comes first, then the heaps are set up again for the instances added afterwards.
        // In the other order the release would follow the fresh setup.
        m_xDisplay->FreeAll();
        m_xDisplay->InitHeaps();
    }
}

CVStreamWriter* CObjRenderDeviceDX::GetObjectStream(int32_t p_iFormat, int32_t p_iType, uint32_t p_iVerts,
                                                    uint32_t p_iIndices, int32_t p_iMaterial, uint32_t p_iKeyLo,
                                                    uint32_t p_iKeyHi)
{
    return m_xRender.Get() != nullptr
               ? m_xRender->GetObjectStream(p_iFormat, p_iType, p_iVerts, p_iIndices, p_iMaterial, p_iKeyLo, p_iKeyHi)
               : nullptr;
}

// Adapter between two callback shapes. The render manager calls it with this device as owner; it
// passes the job number on to the stored owner and drops the stream argument.
void CObjRenderDeviceDX::SortedCallback(void* p_pOwner, int32_t p_iJob, CRenderJobStream* /*p_pxStream*/)
{
    auto* pxThis = static_cast<CObjRenderDeviceDX*>(p_pOwner);
    if (pxThis->m_pfSorted != nullptr) {
        pxThis->m_pfSorted(pxThis->m_pSortedOwner, p_iJob);
    }
}

int32_t CObjRenderDeviceDX::AddSortedJobList(void* p_pOwner, void (*p_pfCallback)(void*, int32_t), int32_t p_iCapacity)
{
    if (m_xRender.Get() == nullptr) {
        return -1;
    }
    // There is room for one owner and callback per device object, so all lists registered through
    // it report to the pair given last. The pair is stored before registering, so it is in place
    // as soon as the manager can call back.
    m_pSortedOwner = p_pOwner;
    m_pfSorted = p_pfCallback;
    return m_xRender->RegisterSortedList(this, &CObjRenderDeviceDX::SortedCallback, p_iCapacity);
}

int32_t CObjRenderDeviceDX::InsertSortedJob(int32_t p_iList, float p_fDepth)
{
    // Gives -1 both when the render manager is not bound and when it returns no list for p_iList.
    CSortedJobList* pxList = m_xRender.Get() != nullptr ? m_xRender->GetSortedList(p_iList) : nullptr;
    return pxList != nullptr ? pxList->Insert(p_fDepth) : -1;
}

uint64_t CObjRenderDeviceDX::GetMaterialKey(int32_t p_iMaterial) const
{
    // A key of 0 stands in when no material renderer is bound.
    return m_xMaterialRenderer.Get() != nullptr ? m_xMaterialRenderer->GetMaterialKey(p_iMaterial) : 0;
}

uint64_t CObjRenderDeviceDX::GetStateKey(int32_t p_iMaterial) const
{
    return m_xMaterials.Get() != nullptr ? m_xMaterials->GetStateKey(p_iMaterial) : 0;
}

bool CObjRenderDeviceDX::IsTranslucent(int32_t p_iMaterial) const
{
    return m_xMaterials.Get() != nullptr && m_xMaterials->IsTranslucent(p_iMaterial);
}

uint32_t CObjRenderDeviceDX::GetMaterialFlags(int32_t p_iMaterial) const
{
    // Only the low flag word is returned. A material without a record looks the same as one with
    // no flags set.
    const CMaterial* pkRecord = m_xMaterials.Get() != nullptr ? m_xMaterials->GetMaterialRecord(p_iMaterial) : nullptr;
    return pkRecord != nullptr ? pkRecord->m_iFlagsLo : 0;
}

const float* CObjRenderDeviceDX::GetUVTransform(int32_t p_iMaterial) const
{
    // Static, so the returned pointer stays valid after the call and callers need no null test for
    // an unbound material manager.
    static const float s_afPlain[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    return m_xMaterials.Get() != nullptr ? m_xMaterials->GetMaterialRect(p_iMaterial) : s_afPlain;
}

bool CObjRenderDeviceDX::IsNormalMapping() const
{
    return m_xMaterialRenderer.Get() != nullptr && m_xMaterialRenderer->m_bNormalMappingAllowed;
}

const uint32_t* CObjRenderDeviceDX::GetPartyColors() const
{
    return m_xMaterialRenderer.Get() != nullptr ? m_xMaterialRenderer->GetPartyColors() : nullptr;
}

void CObjRenderDeviceDX::SetMaterialByID(int32_t p_iMaterial, uint32_t p_iKeyLo, uint32_t p_iKeyHi)
{
    if (m_xMaterialRenderer.Get() != nullptr) {
        m_xMaterialRenderer->SetMaterialByID(p_iMaterial, p_iKeyLo, p_iKeyHi);
    }
}

void CObjRenderDeviceDX::SetDefaultMaterial()
{
    if (m_xMaterialRenderer.Get() != nullptr) {
        // The ID -1 with both key halves 0 selects the default instead of a particular material.
        m_xMaterialRenderer->SetMaterialByID(-1, 0, 0);
    }
}

IObjMaterialSource* CObjRenderDeviceDX::ObjectMaterials()
{
    // The address of an object that belongs to the material manager; the caller must not delete it
    // or keep it longer than the manager lives.
    return m_xMaterials.Get() != nullptr ? &m_xMaterials->GetObjectMaterialSource() : nullptr;
}

CObjMaterialCache* CObjRenderDeviceDX::ObjectMaterialCache()
{
    return m_xMaterials.Get() != nullptr ? &m_xMaterials->GetObjectMaterialCache() : nullptr;
}

bool CObjRenderDeviceDX::GetCameraEye(float po_afEye[3]) const
{
    // On failure po_afEye is not written, so the result has to be checked before the values are
    // used.
    CDXGDevice* pxDevice = m_xGraphics.Get() != nullptr ? m_xGraphics->GetDevice() : nullptr;
    if (pxDevice == nullptr) {
        return false;
    }
    const Vec3& krvEye = pxDevice->GetCameraView().GetEye();
    po_afEye[0] = krvEye.x;
    po_afEye[1] = krvEye.y;
    po_afEye[2] = krvEye.z;
    return true;
}

int32_t CObjRenderDeviceDX::GetShaderVersion() const
{
    CDXGDevice* pxDevice = m_xGraphics.Get() != nullptr ? m_xGraphics->GetDevice() : nullptr;
    if (pxDevice == nullptr) {
        return 0;
    }
    const int32_t iVS = pxDevice->GetVertexShaderVersion();
    const int32_t iPS = pxDevice->GetPixelShaderVersion();
    // The weaker stage decides: vertex version 3 with pixel version 2 gives 2. Without a device
    // the result is 0, below any real version.
    return iVS < iPS ? iVS : iPS;
}

bool CObjRenderDeviceDX::GetCursorRay(CRay& po_rxRay) const
{
    CDXGDevice* pxDevice = m_xGraphics.Get() != nullptr ? m_xGraphics->GetDevice() : nullptr;
    if (pxDevice == nullptr) {
        return false;
    }
    po_rxRay = pxDevice->GetCursorRay();
    return true;
}

bool CObjRenderDeviceDX::ProjectPoint(const Vec3& p_krvWorld, Vec3& po_rvScreen) const
{
    CDXGDevice* pxDevice = m_xGraphics.Get() != nullptr ? m_xGraphics->GetDevice() : nullptr;
    if (pxDevice == nullptr) {
        return false;
    }
    // Written only when a device exists; with a false result po_rvScreen keeps its old contents.
    po_rvScreen = pxDevice->ProjectPoint(p_krvWorld);
    return true;
}

bool CObjRenderDeviceDX::GetScreen(float& po_rfWidth, float& po_rfHeight, float po_afWorldToScreen[16]) const
{
    CDXGDevice* pxDevice = m_xGraphics.Get() != nullptr ? m_xGraphics->GetDevice() : nullptr;
    if (pxDevice == nullptr) {
        return false;
    }
    po_rfWidth = float(pxDevice->GetViewport().Width);
    po_rfHeight = float(pxDevice->GetViewport().Height);
    // Copies all 16 floats in stored order, without transposing. The length is spelled out because
    // the parameter is a pointer and carries no array size.
    std::memcpy(po_afWorldToScreen, pxDevice->GetCameraView().GetScreenMatrix().m, 16 * sizeof(float));
    return true;
}

void CObjRenderDeviceDX::CountObject(int32_t p_iLod)
{
    CDXGDevice* pxDevice = m_xGraphics.Get() != nullptr ? m_xGraphics->GetDevice() : nullptr;
    // Levels 0 to 4 map to five consecutive counters, level 2 to kiObjectComponents + 2. Other
    // values are ignored, since they would land on counters outside that group.
    if (pxDevice != nullptr && p_iLod >= 0 && p_iLod <= 4) {
        pxDevice->GetFrameStats().Count(CFrameStats::kiObjectComponents + p_iLod);
    }
}

void CObjRenderDeviceDX::BeginSection(const char* p_pkName)
{
    CDXGDevice* pxDevice = m_xGraphics.Get() != nullptr ? m_xGraphics->GetDevice() : nullptr;
    if (pxDevice == nullptr) {
        return;
    }
    // The first use of a name inserts an empty slot, which is then filled; later calls with that
    // name reuse the section.
    std::unique_ptr<CRenderSection>& rpxSection = m_xSections[p_pkName];
    if (rpxSection == nullptr) {
        rpxSection = std::make_unique<CRenderSection>(p_pkName, pxDevice);
    }
    // Only one open section is remembered. EndSection must come before the next BeginSection, or
    // the earlier section loses the pointer through which it would be ended.
    m_pxSection = rpxSection.get();
    m_pxSection->Begin();
}

void CObjRenderDeviceDX::EndSection()
{
    // Null if BeginSection returned early for lack of a device, so callers can pair the two calls
    // without testing for one.
    if (m_pxSection != nullptr) {
        m_pxSection->End();
        m_pxSection = nullptr;
    }
}

IObjDebugDraw* CObjRenderDeviceDX::GetDebugDraw()
{
    // This object is itself the drawing interface, handed out only while the debug helper is
    // started. Callers test for null once and can then use the Draw methods.
    return m_xDebug.IsStarted() ? this : nullptr;
}

void CObjRenderDeviceDX::DrawCircle(const Vec3& p_krvCentre, float p_fRadius, uint32_t p_iColour)
{
    // m_xDebug is used without a test here and in the Draw methods below, so a non-null result
    // from GetDebugDraw is the precondition.
    m_xDebug->DrawCircle(p_krvCentre, p_fRadius, p_iColour, 1.0f);
}

void CObjRenderDeviceDX::DrawLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_iColour)
{
    m_xDebug->DrawLine(p_krvFrom, p_krvTo, p_iColour);
}

void CObjRenderDeviceDX::DrawOBox(const COBox& p_krBox, uint32_t p_iEdge, uint32_t p_iX, uint32_t p_iY, uint32_t p_iZ)
{
    m_xDebug->DrawOBox(p_krBox, p_iEdge, p_iX, p_iY, p_iZ);
}

void CObjRenderDeviceDX::DrawTriangleNormal(const CTriangle& p_krTriangle, uint32_t p_iColour)
{
    m_xDebug->DrawTriangleNormal(p_krTriangle, p_iColour);
}

IDebugLines* CObjRenderDeviceDX::Lines()
{
    // Unlike GetDebugDraw this does not ask whether the helper is started, and the result is null
    // when none is bound.
    return m_xDebug.Get();
}

}  // namespace Vesk
