/*
 * Draws the fog puffs as textured quads through Direct3D, as the device side of CFOWRenderer2.
 * Bind comes first, then CreateStream, which needs the bound device; Draw does nothing until both
 * have succeeded. Draw computes one quad frame from camera, game time and colour, writes each puff
 * as four vertices and six indices through m_xWriter, and flushes them under a single fog
 * material. The stream and the writer that points to it are always changed together.
 */
#include "veskGfx/effects/veskFOWRenderer2Device.h"

#include "veskCore/veskClock.h"
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskRenderSection.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskGfx/effects/veskFOWRenderer2.h"
#include "veskCore/win/veskDirectGraphics.h"

#include "yem/yRefPtr.h"

#include <cstring>

namespace Vesk {

namespace {

constexpr uint32_t kiFowRnd2FogState = 28;  // D3DRS_FOGENABLE
// Room for 750 quads by vertices and 1000 by indices, so the vertices run out first.
constexpr uint32_t kiFowRnd2Vertices = 3000;
constexpr uint32_t kiFowRnd2Indices = 6000;
constexpr uint32_t kiFowRnd2FogFlags = 0x702;

class CFOWRenderer2D3D : public CFOWRenderer2Device
{
public:
    void Bind(CModule* p_pxOwner, int32_t p_iRow) override
    {
        m_pxOwner = p_pxOwner;
        m_xDevice.BindRequired(p_iRow, p_pxOwner, CFOWRenderer2::ClassName());
        // A missing material module is only reported and binding goes on, so FogMaterial and Draw
        // test these references before use.
        if (!m_xMatRnd.Bind(p_iRow, p_pxOwner)) {
            CModuleMgr::ReportStartupText(kpkNeedsMaterialRenderer);
        }
        if (!m_xMatMgr.Bind(p_iRow, p_pxOwner)) {
            CModuleMgr::ReportStartupText(kpkNeedsMaterialMgr);
        }
    }

    void Unbind() override
    {
        m_xDevice = CModuleRef<CDirectGraphics>();
        m_xMatRnd = CModuleRef<CMaterialRenderer>();
        m_xMatMgr = CModuleRef<CMaterialMgr>();
    }

    void CreateStream() override
    {
        CDXGDevice* pxDevice = Device();
        if (pxDevice == nullptr) {
            return;
        }
        m_xStream =
            pxDevice->CreateVStream(kVF_PDSUV1, D3DPrimitive::kiTriangleList, kiFowRnd2Vertices, kiFowRnd2Indices,
                                    "Vesk::CFOWRenderer2::OnResetRecreateRessources", "FowRenderer2", 0);
        // The writer is given the plain pointer, so it has to be told whenever m_xStream is
        // replaced.
        m_xWriter.SetStream(m_xStream.Get());
    }

    void ReleaseStream() override
    {
        // The writer lets go first, so it never holds a stream whose reference has already been
        // dropped.
        m_xWriter.SetStream(nullptr);
        m_xStream = nullptr;
    }

    int32_t FogMaterial(int32_t p_iTexture) override
    {
        // Without a material manager the result is -1.
        return m_xMatMgr.Get() != nullptr ? m_xMatMgr->FindOrAddMaterial(p_iTexture, -1, kiFowRnd2FogFlags, 0) : -1;
    }

    bool GetCamera(SFOWCamera& po_rxCamera) const override
    {
        CDXGDevice* pxDevice = Device();
        // On failure the caller's camera is left untouched.
        if (pxDevice == nullptr) {
            return false;
        }
        const CCameraParams& rxCamera = pxDevice->GetCamera();
        po_rxCamera = {rxCamera.m_vEye, rxCamera.m_vLookAt, rxCamera.m_vUp};
        return true;
    }

    void Draw(const CFOWPuffField& p_krField, const SFOWCamera& p_krCamera, int32_t p_iMaterial,
              uint32_t p_iColor) override;

private:
    CDXGDevice* Device() const { return m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr; }

    CModule* m_pxOwner = nullptr;
    CModuleRef<CDirectGraphics> m_xDevice;
    CModuleRef<CMaterialRenderer> m_xMatRnd;
    CModuleRef<CMaterialMgr> m_xMatMgr;
    YRefPtr<CDXGVStream> m_xStream;
    CVStreamWriter m_xWriter;
};

void CFOWRenderer2D3D::Draw(const CFOWPuffField& p_krField, const SFOWCamera& p_krCamera, int32_t p_iMaterial,
                            uint32_t p_iColor)
{
    CDXGDevice* pxDevice = Device();
    SFOWQuadFrame xFrame;
    // All reasons to give up are checked before the section begins, so each Begin is matched by an
    // End. The quad frame is worked out once here and shared by all puffs.
    if (pxDevice == nullptr || m_xMatRnd.Get() == nullptr || m_xStream.Get() == nullptr ||
        !CFOWPuffField::MakeQuadFrame(p_krCamera, GetGameTimeSec(), p_iColor, xFrame)) {
        return;
    }
    CRenderSection xSection("Scape.FogOfWar", pxDevice);
    xSection.Begin();
    pxDevice->SetRenderState(kiFowRnd2FogState, 1);
    m_xMatRnd->ResetMaterial();
    m_xMatRnd->ResetStates();
    // Set after the two resets, which would otherwise undo the choice of material.
    m_xMatRnd->SetMaterialByID(p_iMaterial, 0, 0);
    for (const SFOWPuff& rxPuff : p_krField.GetPuffs()) {
        void* pVertices = nullptr;
        uint16_t* piIndices = nullptr;
        int32_t iBase = 0;
        // A failed lock loses only this puff; the loop goes on with the next.
        if (!m_xWriter.Lock(4, 6, pVertices, piIndices, iBase)) {
            continue;
        }
        SFOWPuffVertex axQuad[4];
        CFOWPuffField::WriteQuad(rxPuff, xFrame, axQuad);
        std::memcpy(pVertices, axQuad, sizeof axQuad);
        const uint16_t iFirst = static_cast<uint16_t>(iBase);
        // The two triangles share the diagonal from corner 0 to corner 3, with corners 1 and 2 on
        // either side, so WriteQuad's corners do not run around the rim. With base 8 the indices
        // are 8, 9, 11 and 8, 11, 10.
        const uint16_t aiTriangles[6] = {iFirst, static_cast<uint16_t>(iFirst + 1), static_cast<uint16_t>(iFirst + 3),
                                         iFirst, static_cast<uint16_t>(iFirst + 3), static_cast<uint16_t>(iFirst + 2)};
        std::memcpy(piIndices, aiTriangles, sizeof aiTriangles);
    }
    // Quads still waiting in the writer must go out while the fog material is set, so the flush
    // comes before the reset.
    m_xWriter.UnlockAndFlush();
    m_xMatRnd->ResetMaterial();
    xSection.End();
}

}  // namespace

std::unique_ptr<CFOWRenderer2Device> CFOWRenderer2Device::Create()
{
    // The class is local to this translation unit, so callers reach it only through the
    // CFOWRenderer2Device interface.
    return std::make_unique<CFOWRenderer2D3D>();
}

}  // namespace Vesk
