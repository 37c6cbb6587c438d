#pragma once
// The sky renderer's side on the device: its links to the device, render,
// texture and material modules, its buffers and the draws. Only the Windows
// build has a device; elsewhere the links are reported missing and nothing
// is drawn.
#include "veskCore/veskCamParams.h"
#include "veskGfx/effects/veskSkyGeometry.h"

#include <cstdint>
#include <memory>

namespace Vesk {

class CCameraView;
class CDXGVStream;
class CFrameStats;
class CModule;

// The three cloud buffers.
enum ESkyClouds : int32_t
{
    SC_Normal = 0,
    SC_Flipped = 1,
    SC_Ceiling = 2,
};

class CSkyRendererDevice
{
public:
    static constexpr const char* kpkNeedsDevice = "Vesk::CSkyRenderer needs Vesk::CDirectGraphics";
    static constexpr const char* kpkNeedsSky = "Vesk::CSkyRenderer needs Vesk::CSkyMgr";
    static constexpr const char* kpkNeedsRenderMgr = "Vesk::CSkyRenderer needs Vesk::CRenderMgr";
    static constexpr const char* kpkNeedsTextures = "Vesk::CSkyRenderer needs Vesk::CTextureMgr";
    static constexpr const char* kpkNeedsMaterials = "Vesk::CSkyRenderer needs Vesk::CMaterialMgr";
    static constexpr const char* kpkNeedsMaterialRenderer = "Vesk::CSkyRenderer needs Vesk::CMaterialRenderer";

    static std::unique_ptr<CSkyRendererDevice> Create();
    virtual ~CSkyRendererDevice() = default;

    // Binds "DEVICE", "RENDRMGR", "TXTRMGR", "MATMGR" and "MATRND",
    // reporting each missing one with its text.
    virtual void Bind(CModule* p_pxOwner, int32_t p_iRow) = 0;
    virtual void Unbind() = 0;
    // The frame's camera and the view derived from it; false without a device.
    virtual bool GetCamera(CCameraParams& po_rxCamera) const = 0;
    virtual const CCameraView* GetView() const = 0;
    // Milliseconds of the system tick count.
    virtual uint32_t GetTick() const = 0;
    // "SkyCloud", "SkyCeilCloud" and the like; -1 when it failed.
    virtual int32_t DefineTexture(const char* p_pkName, const char* p_pkFile) = 0;

    // The dome buffer (flipped or not) from the grid; false when it failed.
    virtual bool CreateDome(bool p_bFlipped, const SCloudVertex* p_pkVertices, const uint16_t* p_pkIndices) = 0;
    // The dome's state list from the material manager's built-in lists.
    virtual void BuildDomeStates() = 0;
    virtual bool HasDome(bool p_bFlipped) const = 0;
    // Uploads the vertices and draws the triangles in "Sky.Grid".
    virtual void DrawDome(bool p_bFlipped, const SCloudVertex* p_pkVertices, int32_t p_iTriangles) = 0;
    virtual bool CreateClouds(ESkyClouds p_eKind, int32_t p_iCount) = 0;
    virtual bool HasClouds(ESkyClouds p_eKind) const = 0;
    virtual void ReleaseBuffers() = 0;

    // A screen quad of the sprite texture in the render section named.
    virtual void DrawSprite(const char* p_pkSection, int32_t p_iTexture, const SCloudVertex (&p_krQuad)[4]) = 0;
    // Opens "Sky.SimpleClouds": textures cleared, the default material, the
    // cloud states; the projection's far distance 3000 until CloseClouds.
    virtual void OpenClouds(int32_t p_iTexture, bool p_bNoTexture, const CCameraParams& p_krCamera) = 0;
    virtual void DrawClouds(ESkyClouds p_eKind, int32_t p_iTexture, const SSkyCloudVertex* p_pkVertices,
                            const uint16_t* p_pkIndices, int32_t p_iCount) = 0;
    virtual void CloseClouds() = 0;
    // The render manager's streams, streams only.
    virtual void FlushStreams() = 0;
    // The default states, then the closing list: the fog on when the light
    // and fog pass switched it on.
    virtual void ApplyClosingStates(bool p_bFogOn) = 0;

    // For the cloud layer's sprites.
    virtual CDXGVStream* FindSpriteStream(int32_t p_iMaterial) = 0;
    virtual CFrameStats* GetStats() = 0;
};

}  // namespace Vesk
