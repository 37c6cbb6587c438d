/*
 * Tints scene pixels inside queued shapes by using the stencil buffer as a per-pixel counter.
 * PresentPass marks the shapes in view, derives the near plane, then takes the shapes one at a
 * time: clear the stencil, count the volume through DrawShape, paint through DrawColorQuad. Volume
 * pieces pass through CVolumeSink, which gathers them in m_xVolumes and has DrawVolumes empty it
 * when the next piece would not fit. Both streams need the bound device, so they are created after
 * binding and rebuilt around a device reset. The queue is emptied on every way out of PresentPass.
 */
#include "veskGfx/effects/win/veskStencilShapeRenderer.h"

#include "veskCore/veskDXGStream.h"
#include "veskCore/veskRenderSection.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialRenderer.h"

#include <cstring>

namespace Vesk {

namespace {

constexpr uint32_t kiStencilFogEnable = 28;  // D3DRS_FOGENABLE
constexpr uint32_t kiStencilRef = 57;        // D3DRS_STENCILREF
constexpr uint64_t kiStencilColorFlags = 0x904;
// Added to the viewport's MinZ, so that the points unprojected for the near plane lie just behind
// it rather than exactly on it.
constexpr float kfStencilNearDepth = 0.0001f;

// AddPiece writes this straight into locked stream memory, so order and size must match kVF_PD:
// three 4-byte floats and a 4-byte colour.
struct SStencilPDVertex
{
    float m_fX, m_fY, m_fZ;
    uint32_t m_iColor;
};
static_assert(sizeof(SStencilPDVertex) == 16, "VF_PD is 16 bytes");

// The position is in pixels and carries a reciprocal w, so no world, view or projection transform
// is applied to it.
struct SStencilScreenVertex
{
    float m_fX, m_fY, m_fZ, m_fRhw;
    uint32_t m_iColor;
};
static_assert(sizeof(SStencilScreenVertex) == 20, "VF_TPRD is 20 bytes");

}  // namespace

// Writes the volume's pieces into the stream, counting what is there first
// when a piece would not fit.
class CStencilShapeRenderer::CVolumeSink : public IStencilVolumeSink
{
public:
    explicit CVolumeSink(CStencilShapeRenderer& p_rxOwner) : m_rxOwner(p_rxOwner) {}

    // Appends one piece whose indices count from its own first vertex. Flushing in the middle of a
    // shape is allowed because the counts stay in the stencil buffer, which is cleared only
    // between shapes. If the lock fails, the piece is left out.
    void AddPiece(const Vec3* p_pkvVertices, int32_t p_iVertices, const uint16_t* p_pkiIndices,
                  int32_t p_iIndices) override
    {
        CDXGVStream& rxStream = *m_rxOwner.m_xVolumes;
        const uint32_t iVertices = static_cast<uint32_t>(p_iVertices);
        const uint32_t iIndices = static_cast<uint32_t>(p_iIndices);
        if (rxStream.GetWrittenVertices() + iVertices > rxStream.GetVertexCapacity() ||
            rxStream.GetWrittenIndices() + iIndices > rxStream.GetIndexCapacity()) {
            m_rxOwner.DrawVolumes();
        }
        // Read after the possible flush, since DrawVolumes empties the stream and moves the base.
        const uint32_t iBase = rxStream.GetWrittenVertices();
        void* pVertices = nullptr;
        uint16_t* piIndices = nullptr;
        if (!rxStream.Lock(iVertices, iIndices, pVertices, piIndices)) {
            return;
        }
        SStencilPDVertex* pxOut = static_cast<SStencilPDVertex*>(pVertices);
        for (int32_t i = 0; i < p_iVertices; ++i) {
            pxOut[i] = {p_pkvVertices[i].x, p_pkvVertices[i].y, p_pkvVertices[i].z, 0xFFFFFFFFu};
        }
        for (int32_t i = 0; i < p_iIndices; ++i) {
            // Shifts the piece's indices to where its vertices landed: with 8 vertices already
            // written, index 3 becomes 11.
            piIndices[i] = static_cast<uint16_t>(iBase + p_pkiIndices[i]);
        }
        rxStream.Unlock(0, 0);
    }

private:
    CStencilShapeRenderer& m_rxOwner;
};

CStencilShapeRenderer::CStencilShapeRenderer() = default;

CStencilShapeRenderer::~CStencilShapeRenderer()
{
    ReleaseStreams();
    m_xQueue.Clear();
}

// Null until OnInit has bound the device module and again after OnDone, so callers outside the
// drawing helpers test the result.
CDXGDevice* CStencilShapeRenderer::Device() const
{
    return m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
}

void CStencilShapeRenderer::OnInit(CModuleParam* p_pxParam)
{
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    m_xDevice.BindRequired(iRow, this, ClassName());
    m_xMaterials.BindRequired(iRow, this, ClassName());
    // Comes after the binding because CreateStreams asks Device(). Without a device no streams are
    // made, and PresentPass then only empties the queue.
    CreateStreams("Vesk::CStencilShapeRenderer::OnInit", false);
    SetState(kiStarted);
}

void CStencilShapeRenderer::OnDone()
{
    SetState(0);
    // The streams go before the reference to the module whose device made them.
    ReleaseStreams();
    m_xDevice = CModuleRef<CDirectGraphics>();
    m_xMaterials = CModuleRef<CMaterialRenderer>();
}

bool CStencilShapeRenderer::WriteConfig(CPropDB::CNode* /*p_pxNode*/)
{
    return true;
}

void CStencilShapeRenderer::OnResetReleaseRessources()
{
    ReleaseStreams();
}

void CStencilShapeRenderer::OnResetRecreateRessources()
{
    CreateStreams("Vesk::CStencilShapeRenderer::OnResetRecreateRessources", true);
}

void CStencilShapeRenderer::CreateStreams(const char* p_pkCaller, bool p_bReset)
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr) {
        return;
    }
    m_xVolumes = pxDevice->CreateVStream(kVF_PD, D3DPrimitive::kiTriangleList, kiVolumeVertices, kiVolumeIndices,
                                         p_pkCaller, p_bReset ? "VStream (Reset)" : "VStream (Init)", 0);
    // Holds exactly one quad, 4 vertices and 6 indices, which DrawColorQuad fills anew for each
    // shape.
    m_xScreen = pxDevice->CreateVStream(kVF_TPRD, D3DPrimitive::kiTriangleList, 4, 6, p_pkCaller,
                                        p_bReset ? "ScreenStream (Reset)" : "ScreenStream (Init)", 0);
}

void CStencilShapeRenderer::ReleaseStreams()
{
    m_xVolumes = nullptr;
    m_xScreen = nullptr;
}

bool CStencilShapeRenderer::AddShape(uint32_t p_iColor, int32_t p_iKind, const float (&p_krafBox)[6])
{
    return m_xQueue.Add(p_iColor, p_iKind, p_krafBox);
}

void CStencilShapeRenderer::ClearStencil()
{
    if (CDXGDevice* pxDevice = Device()) {
        pxDevice->Clear(false, false, 0, 1.0f, true, 0);
    }
}

// Stores the result in the queued shapes themselves, where PresentPass reads it back, and returns
// how many are in view. Without a device every shape counts as not visible.
int32_t CStencilShapeRenderer::MarkVisible()
{
    CDXGDevice* pxDevice = Device();
    int32_t iVisible = 0;
    for (SStencilColorGroup& rxGroup : m_xQueue.Groups()) {
        for (SStencilShape& rxShape : rxGroup.m_vxShapes) {
            const CAABox xBox(Vec3(rxShape.m_afBox[0], rxShape.m_afBox[1], rxShape.m_afBox[2]),
                              Vec3(rxShape.m_afBox[3], rxShape.m_afBox[4], rxShape.m_afBox[5]));
            rxShape.m_bVisible = pxDevice != nullptr && pxDevice->IsAABoxInViewport(xBox, 0.0f);
            iVisible += rxShape.m_bVisible ? 1 : 0;
        }
    }
    return iVisible;
}

void CStencilShapeRenderer::PresentPass(CUpdateContext& /*p_rxCtx*/, CRenderContext& /*p_rxRCtx*/)
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr || m_xMaterials.Get() == nullptr || m_xVolumes.Get() == nullptr ||
        m_xScreen.Get() == nullptr) {
        m_xQueue.Clear();
        return;
    }
    CRenderSection xSection("StencilShapeRnd", pxDevice);
    xSection.Begin();
    m_iVisible = MarkVisible();
    const D3DVIEWPORT9& krView = pxDevice->GetViewport();
    const float fNearZ = krView.MinZ + kfStencilNearDepth;
    // The screen centre and the top left corner are enough, with the camera's look and up vectors,
    // to place the near plane in the world. In an 800 x 600 view the centre is pixel (400, 300).
    // DrawShape hands m_xNear to the volume builders, so it must be current before the first
    // shape.
    const Vec3 vCentre = pxDevice->UnprojectPoint(Vec3(0.5f * krView.Width, 0.5f * krView.Height, fNearZ));
    const Vec3 vCorner = pxDevice->UnprojectPoint(Vec3(0.0f, 0.0f, fNearZ));
    const CCameraParams& krCamera = pxDevice->GetCamera();
    m_xNear = SStencilNearPlane::Make(vCentre, vCorner, krCamera.m_vLookAt, krCamera.m_vUp);
    if (m_iVisible == 0) {
        m_xQueue.Clear();
        xSection.End();
        return;
    }
    const StencilProjector xProject = [pxDevice](const Vec3& p_krvPoint) { return pxDevice->ProjectPoint(p_krvPoint); };
    CMaterialRenderer& rxMat = *m_xMaterials.Get();
    for (const SStencilColorGroup& krGroup : m_xQueue.Groups()) {
        for (const SStencilShape& krShape : krGroup.m_vxShapes) {
            // Each shape needs a count that starts at 0, or pixels of the previous shape would
            // take this one's colour too. A shape out of view adds nothing to the count.
            ClearStencil();
            if (krShape.m_bVisible) {
                DrawShape(krShape, xProject);
            }
            rxMat.SetMaterialByID(-1, 0, 0);
            rxMat.SetMaterial(rxMat.m_xStencilDisable, true);
            pxDevice->SetRenderState(kiStencilFogEnable, 0);
            DrawColorQuad(krGroup.m_iColor);
        }
    }
    rxMat.SetMaterialByID(-1, 0, 0);
    rxMat.SetMaterial(rxMat.m_xStencilDisable, true);
    ClearStencil();
    m_xQueue.Clear();
    xSection.End();
}

// The sink draws only when it runs full, so the closing DrawVolumes is needed for the pieces still
// waiting in the stream. An unknown kind leaves the stencil as it was.
void CStencilShapeRenderer::DrawShape(const SStencilShape& p_krShape, const StencilProjector& p_krProject)
{
    CVolumeSink xSink(*this);
    if (p_krShape.m_iKind == SStencilShape::kiBox) {
        StencilBoxVolume(p_krShape.m_afBox, m_xNear, p_krProject, xSink);
    } else if (p_krShape.m_iKind == SStencilShape::kiCylinder) {
        StencilCylinderVolume(p_krShape.m_afBox, m_xNear, p_krProject, xSink);
    } else {
        return;
    }
    DrawVolumes();
}

void CStencilShapeRenderer::DrawVolumes()
{
    CDXGDevice* pxDevice = Device();
    CMaterialRenderer& rxMat = *m_xMaterials.Get();
    // Nothing is waiting when the builder added no piece, or when a single piece arrives that is
    // too large even for the empty stream.
    if (m_xVolumes->GetWrittenIndices() == 0) {
        return;
    }
    rxMat.SetMaterialByID(-1, 0, 0);
    rxMat.SetMaterial(rxMat.m_xShadowVolumeFront, true);
    // The same triangles are drawn twice, once per face direction, so the stream may be marked as
    // drawn only after the second draw.
    pxDevice->DrawStream(*m_xVolumes, false);
    rxMat.SetMaterial(rxMat.m_xShadowVolumeBack, true);
    pxDevice->DrawStream(*m_xVolumes, true);
    m_xVolumes->MarkDrawn();
}

void CStencilShapeRenderer::DrawColorQuad(uint32_t p_iColor)
{
    CDXGDevice* pxDevice = Device();
    CMaterialRenderer& rxMat = *m_xMaterials.Get();
    const D3DVIEWPORT9& krView = pxDevice->GetViewport();
    const float fW = static_cast<float>(krView.Width);
    const float fH = static_cast<float>(krView.Height);
    // Corners run bottom left, bottom right, top right, top left, with y growing downwards. The
    // indices 0, 2, 1 and 0, 3, 2 wind both triangles clockwise on the screen.
    const SStencilScreenVertex axQuad[4] = {{0.0f, fH, 1.0f, 1.0f, p_iColor},
                                            {fW, fH, 1.0f, 1.0f, p_iColor},
                                            {fW, 0.0f, 1.0f, 1.0f, p_iColor},
                                            {0.0f, 0.0f, 1.0f, 1.0f, p_iColor}};
    const uint16_t aiQuad[6] = {0, 2, 1, 0, 3, 2};
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    if (!m_xScreen->Lock(4, 6, pVertices, piIndices)) {
        return;
    }
    std::memcpy(pVertices, axQuad, sizeof axQuad);
    std::memcpy(piIndices, aiQuad, sizeof aiQuad);
    m_xScreen->Unlock(0, 0);
    rxMat.SetMaterialByID(-1, 0, 0);
    rxMat.BuildMaterialStates(kiStencilColorFlags);
    rxMat.SetMaterial(rxMat.m_xStencilNotEqual7, true);
    // Set after the material, so that the comparison is made against 0 whatever reference the
    // material's own states bring.
    pxDevice->SetRenderState(kiStencilRef, 0);
    pxDevice->DrawStream(*m_xScreen, true);
    // Ends the stencil test here, so that it does not filter what is drawn next.
    rxMat.SetMaterial(rxMat.m_xStencilDisable, true);
}

}  // namespace Vesk
