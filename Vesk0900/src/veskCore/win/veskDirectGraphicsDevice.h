#pragma once
// CDXGDevice: the engine's only way to the Direct3D 9 device. It creates the
// device for one adapter and one window, keeps the presentation parameters,
// survives lost devices and resets, and wraps the device calls of the
// renderers: scenes, clears, presents, transforms, the state cache, render
// targets, lights and gamma. The device module CDirectGraphics owns it.
#include "veskCore/veskCamParams.h"
#include "veskCore/veskCamera.h"
#include "veskCore/veskDXResult.h"
#include "veskCore/veskDeviceRules.h"
#include "veskCore/veskFrameStats.h"
#include "veskCore/veskOcclusionBuffer.h"
#include "veskCore/veskRenderState.h"
#include "veskCore/win/veskRenderStateWin.h"
#include "veskCore/veskRenderStateList.h"

#include "yem/DynArray.h"

#include <d3d9.h>

#include <cstdint>
#include <initializer_list>

namespace Vesk {

class CDirectGraphics;
class CDXGDevice;
class CDXGPixelShader;
class CDXGVertexShader;
class CDeviceShaderConstants;
class CShaderConstantCache;
class CDXGBaseTexture;
class CDXGCubeTexture;
class CDXGTexture;
class CDXGSurface;
class CDXGSysMemTexture;
class CDXGVBuffer;
class CDXGVolumeTexture;
class CDXGVStream;

// The duties that the parts attached to the device (shader constant cache,
// frame statistics with the occlusion buffer, resource accounting) carry
// out at the device's turning points. Attached parts outlive their device
// or detach first.
class IDeviceCompanion
{
public:
    virtual ~IDeviceCompanion() = default;
    // After the device was created.
    virtual void OnDeviceCreated(CDXGDevice& p_rxDevice);
    // Within BeginScene, before the device's BeginScene.
    virtual void OnBeginScene(CDXGDevice& p_rxDevice);
    // Within Present, before the device's Present.
    virtual void OnPresent(CDXGDevice& p_rxDevice);
    // Within Reset, before the device's Reset: reports what is still alive.
    virtual void OnReset(CDXGDevice& p_rxDevice);
    // Before the device is released.
    virtual void OnDeviceReleased(CDXGDevice& p_rxDevice);
};

class CDXGDevice
{
public:
    // Bits of the skip word: debug switches that keep calls from the device.
    static constexpr uint32_t kiSkipDraw = 0x1;
    static constexpr uint32_t kiSkipClear = 0x2;
    static constexpr uint32_t kiSkipRenderStates = 0x4;
    static constexpr uint32_t kiSkipSetTexture = 0x8;

    // Transform slots by Direct3D transform number: up to world matrix 31.
    static constexpr int32_t kiTransformSlots = 288;
    // The source name that "DxErr" lines carry.
    static constexpr const char* kpkSourceName = "veskDXGDevice";

    using OutOfVideoMemoryHandler = uint8_t (*)();

    CDXGDevice(CDirectGraphics* p_pxOwner, int32_t p_iAdapter);
    ~CDXGDevice();
    CDXGDevice(const CDXGDevice&) = delete;
    CDXGDevice& operator=(const CDXGDevice&) = delete;

    // False when the adapter has no record or no depth format is accepted.
    bool Create(const CDisplayMode& p_krMode, uint32_t p_iFlags, HWND p_hWnd, uint32_t p_iFullScreenWidth,
                uint32_t p_iFullScreenHeight);
    void ReleaseDevice();
    bool Reset();
    bool IsDeviceLost() const;
    // True when the device is ready to be reset.
    bool IsDeviceNotReset() const;
    bool IsFullScreen() const { return m_xParams.Windowed == FALSE; }

    void BeginScene(bool p_bResetCounters);
    void EndScene();
    void Present();
    void Clear(bool p_bColour, bool p_bDepth, D3DCOLOR p_iColour, float p_fZ, bool p_bStencil, uint32_t p_iStencil);
    const D3DVIEWPORT9& GetViewport() const { return m_xViewport; }
    void RefreshViewport(D3DVIEWPORT9& po_rxViewport);
    // The outputs stay untouched when the render target cannot be read.
    void GetRenderTargetSize(uint32_t& po_riWidth, uint32_t& po_riHeight);
    // The caller releases the surface.
    CDXResult GetRenderTarget(uint32_t p_iIndex, IDirect3DSurface9*& po_rpxSurface);
    CDXResult StretchRect(IDirect3DSurface9* p_pxSource, const RECT* p_pkSourceRect, IDirect3DSurface9* p_pxDest,
                          const RECT* p_pkDestRect, D3DTEXTUREFILTERTYPE p_eFilter);
    CDXResult UpdateSurface(IDirect3DSurface9* p_pxSource, const RECT* p_pkSourceRect, IDirect3DSurface9* p_pxDest,
                            const POINT* p_pkDestPoint);

    // A slot outside the table gives D3DERR_INVALIDCALL.
    CDXResult SetTransform(int32_t p_iSlot, const D3DMATRIX& p_krMatrix);
    CDXResult GetTransform(int32_t p_iSlot, D3DMATRIX& po_rxMatrix) const;

    CDXResult SetRenderState(uint32_t p_iState, uint32_t p_iValue);
    CDXResult SetTextureStageState(uint32_t p_iStage, uint32_t p_iType, uint32_t p_iValue);
    CDXResult SetSamplerState(uint32_t p_iSampler, uint32_t p_iType, uint32_t p_iValue);
    CDXResult GetRenderState(uint32_t p_iState, uint32_t& po_riValue);
    CDXResult GetTextureStageState(uint32_t p_iStage, uint32_t p_iType, uint32_t& po_riValue);
    CDXResult GetSamplerState(uint32_t p_iSampler, uint32_t p_iType, uint32_t& po_riValue);
    void ClearTexture(uint32_t p_iStage);
    CDXGBaseTexture* GetBoundTexture(uint32_t p_iStage) const { return m_xStates.GetBoundTexture(p_iStage); }

    CDXResult SetMaterial(const D3DMATERIAL9& p_krMaterial);
    CDXResult GetMaterial(D3DMATERIAL9& po_rxMaterial);
    CDXResult SetLight(uint32_t p_iIndex, const D3DLIGHT9& p_krLight);
    CDXResult LightEnable(uint32_t p_iIndex, bool p_bEnable);
    CDXResult GetLight(uint32_t p_iIndex, D3DLIGHT9& po_rxLight);
    CDXResult GetLightEnable(uint32_t p_iIndex, bool& po_rbEnabled);
    // Straight to the device, past the state cache.
    void SetStencilMasks(uint32_t p_iRead, uint32_t p_iWrite);
    void GetStencilMasks(uint32_t& po_riRead, uint32_t& po_riWrite);
    void SetClipPlane0(const float (&p_krPlane)[4]);
    void DisableClipPlanes();

    // Pushes render target 0 and the depth surface, then sets the given
    // ones (null colour: both null; null depth: the pushed depth stays).
    void PushRenderTargetSurfaces(IDirect3DSurface9* p_pxColour, IDirect3DSurface9* p_pxDepth);
    // Nothing on an empty stack.
    void PopRenderTarget();
    int32_t GetRenderTargetDepth() const { return m_vxTargetStack.NumEntries(); }
    // Level 0 of the colour and of the depth texture.
    void PushRenderTargetTexture(CDXGTexture* p_pxColour, CDXGTexture* p_pxDepth);
    // Null colour: no target at all; null depth: the pushed depth stays.
    void PushRenderTarget(CDXGTexture* p_pxColour, CDXGSurface* p_pxDepth);

    // Device resources. Creations return a new object (count 0) or null
    // after logging; those that can run out of video memory ask the
    // out-of-video-memory handler once for a retry. Textures use D3DX.
    CDXGTexture* CreateTexture(uint32_t p_iWidth, uint32_t p_iHeight, uint32_t p_iMipLevels, uint32_t p_iFormat,
                               bool p_bDynamic);
    // A8R8G8B8, or R5G6B5 (kind 1), R32F (16) or a D24S8 depth texture (17).
    CDXGTexture* CreateRenderTarget(uint32_t p_iWidth, uint32_t p_iHeight, uint32_t p_iMipLevels, int32_t p_iKind);
    // Kinds 11, 12 and 14 only.
    CDXGSurface* CreateDepthSurface(uint32_t p_iWidth, uint32_t p_iHeight, int32_t p_iKind);
    CDXGTexture* CreateDynamicTexture(uint32_t p_iWidth, uint32_t p_iHeight, int32_t p_iKind);
    CDXGSysMemTexture* CreateSysMemTexture(uint32_t p_iWidth, uint32_t p_iHeight, int32_t p_iKind);
    // Scaled down to the maximum texture size; the object keeps the file's
    // size. ".dds" files keep their own format unless lockable loading is on.
    CDXGTexture* LoadTexture(const char* p_pkFileName, int32_t p_iKind, uint32_t p_iMipLevels);
    CDXGCubeTexture* LoadCubeTexture(const char* p_pkFileName, int32_t p_iKind, uint32_t p_iMipLevels);
    CDXGVolumeTexture* LoadVolumeTexture(const char* p_pkFileName, int32_t p_iKind, uint32_t p_iMipLevels);
    // 16-bit indices; the caller owns the buffer.
    IDirect3DIndexBuffer9* CreateIndexBuffer(uint32_t p_iCount, uint32_t p_iFlags);
    CDXGVBuffer* CreateVBuffer(int32_t p_iFormat, int32_t p_iPrimitiveType, uint32_t p_iVertexCount,
                               uint32_t p_iIndexCount, const char* p_pkOwner, const char* p_pkResource,
                               uint32_t p_iFlags);
    CDXGVStream* CreateVStream(int32_t p_iFormat, int32_t p_iPrimitiveType, uint32_t p_iVertexCapacity,
                               uint32_t p_iIndexCapacity, const char* p_pkOwner, const char* p_pkResource,
                               uint32_t p_iFlags);
    // The object is held by the state cache's stage entry, not counted.
    CDXResult SetTexture(CDXGBaseTexture* p_pxTexture, uint32_t p_iStage);
    // A primitive count of -1 is derived from the buffer; 0 draws nothing.
    void DrawVBuffer(CDXGVBuffer* p_pxBuffer, int32_t p_iPrimitiveCount = -1, uint32_t p_iStart = 0,
                     uint32_t p_iVertexCount = 0, uint32_t p_iMinIndex = 0,
                     IDirect3DIndexBuffer9* p_pxIndexOverride = nullptr);
    // Draws the written part; the primitive count, 0 when nothing was drawn.
    int32_t DrawStream(CDXGVStream& p_rxStream, bool p_bResetAfterDraw);
    // The live streams, in creation order (not owned).
    void AddStream(CDXGVStream* p_pxStream);
    void RemoveStream(CDXGVStream* p_pxStream);
    const DynArray<CDXGVStream*>& GetStreams() const { return m_vpxStreams; }
    uint32_t NextResourceId() { return m_iNextResourceId++; }

    // Shaders (veskCore/win/veskShader.h) and their constants. Objects
    // come empty; a bound object is not counted. Constants wait in the
    // cache until FlushShaderConstants, which runs before each draw call.
    CDXGVertexShader* CreateVertexShaderObject();
    CDXGPixelShader* CreatePixelShaderObject();
    void SetVertexShader(CDXGVertexShader* p_pxShader);
    void ClearVertexShader();
    void SetPixelShader(CDXGPixelShader* p_pxShader);
    void ClearPixelShader();
    CDXGVertexShader* GetVertexShader() const { return m_pxCurrentVS; }
    CDXGPixelShader* GetPixelShader() const { return m_pxCurrentPS; }
    // D3DERR_INVALIDCALL when the range leaves the registers.
    CDXResult SetVertexShaderConstantF(uint32_t p_iStart, const float* p_pkData, uint32_t p_iCount);
    CDXResult SetVertexShaderConstantI(uint32_t p_iStart, const int32_t* p_pkData, uint32_t p_iCount);
    CDXResult SetPixelShaderConstantF(uint32_t p_iStart, const float* p_pkData, uint32_t p_iCount);
    void FlushShaderConstants();
    CShaderConstantCache& GetShaderConstants();

    // Flips between window and full screen, records it in
    // "ScreenMode/FullScreen" and runs the module manager's reset at once.
    void ToggleFullScreen();
    // Windowed only: pulls the window into its adapter's monitor.
    bool FitWindowToMonitor(HWND p_hWnd);
    // Saves render target 0 as TGA (name ending in ".tga", any case) or as
    // JPEG of quality 75. False when any step fails, also for targets that
    // are not 32-bit.
    bool CaptureScreen(const char* p_pkFileName);
    void SetGamma(float p_fGamma);
    float GetGamma() const { return m_fGamma; }
    void ApplyGammaRamp();

    // The fields the renderers read.
    IDirect3DDevice9* GetD3DDevice() const { return m_pxDevice; }
    CDirectGraphics* GetOwner() const { return m_pxOwner; }
    int32_t GetAdapterIndex() const { return m_iAdapter; }
    HWND GetWindow() const { return m_hWnd; }
    D3DPRESENT_PARAMETERS& GetPresentParams() { return m_xParams; }
    const CDeviceChoice& GetChoice() const { return m_xChoice; }
    int32_t GetVertexShaderVersion() const { return m_xChoice.m_iVertexShaderVersion; }
    int32_t GetPixelShaderVersion() const { return m_xChoice.m_iPixelShaderVersion; }
    bool HasPixelShaders() const { return m_xChoice.m_bPixelShaders; }
    int32_t GetMaxVertexShaderConsts() const { return m_xChoice.m_iMaxVertexShaderConsts; }
    int32_t GetMaxTextureSize() const { return m_iMaxTextureSize; }
    bool UseManagedFileTextures() const { return m_bManagedFileTextures; }
    bool UseManagedDynTextures() const { return m_bManagedDynTextures; }
    bool UseManagedBuffers() const { return m_bManagedBuffers; }
    bool Has32BitBackBuffer() const { return m_b32BitBackBuffer; }
    bool HasDynamicTextures() const { return m_bDynamicTextures; }
    bool HasRangeFog() const { return m_bFogRange; }
    int32_t GetTextureUnits() const { return m_iTextureUnits; }
    int32_t GetLights() const { return m_iLights; }
    bool HasFullScreenGamma() const { return m_bFullScreenGamma; }
    uint64_t GetFrameCounter() const { return m_iFrameCounter; }
    int64_t GetPrimitivesThisFrame() const { return m_iPrimitivesThisFrame; }
    void AddPrimitives(int64_t p_iCount) { m_iPrimitivesThisFrame += p_iCount; }
    const CFrameRate& GetFrameRate() const { return m_xFrameRate; }
    // Per-frame costs: the record of the frame in progress and of the last one.
    CFrameStats& GetFrameStats() { return m_xFrameStats; }
    COcclusionBuffer& GetOcclusionBuffer() { return m_xOcclusion; }
    const CDXResult& GetLastResult() const { return m_xLastResult; }
    CRenderStateCache& GetStateCache() { return m_xStates; }
    const CRenderStateList& GetDefaultStates() const { return m_xDefaultStates; }

    uint32_t GetSkipFlags() const { return m_iSkipFlags; }
    void SetSkipFlags(uint32_t p_iFlags);
    bool GetLockableLoad() const { return m_bLockableLoad; }
    void SetLockableLoad(bool p_bOn) { m_bLockableLoad = p_bOn; }
    bool IsStateLocked() const { return m_xStates.IsStateLocked(); }
    void SetStateLock(bool p_bLocked) { m_xStates.SetStateLock(p_bLocked); }
    bool GetClientFrame() const { return m_bClientFrame; }
    void SetClientFrame(bool p_bOn) { m_bClientFrame = p_bOn; }
    // Set by the application while the world must not be drawn (the world
    // renderers then skip their passes).
    bool GetSuppressWorld() const { return m_bSuppressWorld; }
    void SetSuppressWorld(bool p_bOn) { m_bSuppressWorld = p_bOn; }
    float GetNearPlane() const { return m_fNearPlane; }
    void SetNearPlane(float p_fDistance) { m_fNearPlane = p_fDistance; }
    OutOfVideoMemoryHandler GetOutOfVideoMemoryHandler() const { return m_pfOutOfVideoMemory; }
    void SetOutOfVideoMemoryHandler(OutOfVideoMemoryHandler p_pfHandler) { m_pfOutOfVideoMemory = p_pfHandler; }

    // The camera of the frame and what derives from it; see veskCamera.h.
    // Callers change the record in place; its far distance is the device's.
    CCameraParams& GetCamera() { return m_xCamera; }
    const CCameraView& GetCameraView() const { return m_xCameraView; }
    const CFrustum& GetFrustum() const { return m_xCameraView.GetFrustum(); }
    // Takes the caller's camera except its far distance, gives it the near-
    // plane distance and the viewport's aspect, sends world, view and
    // projection, then updates the derived values.
    void ApplyCamera(const CCameraParams& p_krCamera);
    // Recomputes the derived values from the transform slots 256, 2 and 3
    // and the viewport; the corner rays lie p_fMargin pixels inside.
    void UpdateMatrices(float p_fMargin);
    Vec3 ProjectPoint(const Vec3& p_krvWorld) const { return m_xCameraView.ProjectPoint(p_krvWorld); }
    Vec3 UnprojectPoint(const Vec3& p_krvScreen) const { return m_xCameraView.UnprojectPoint(p_krvScreen); }
    // p_iIndex 0..3.
    const Vec3& GetFrustumPoint(int32_t p_iIndex) const { return m_xCameraView.GetFrustumPoint(p_iIndex); }
    const Vec3& GetSidePlaneNormal(int32_t p_iIndex) const { return m_xCameraView.GetSidePlaneNormal(p_iIndex); }
    void GetViewPlanes(float (&po_rafPlanes)[24]) const;
    CRay GetPickRay(float p_fX, float p_fY) const { return m_xCameraView.GetPickRay(p_fX, p_fY); }
    CRay GetPickRay(int32_t p_iX, int32_t p_iY) const;
    // The ray under the mouse cursor.
    CRay GetCursorRay() const;
    Vec3 ScreenDeltaToWorld(const Vec3& p_krvPoint, const Vec3& p_krvTowards, float p_fDX, float p_fDY) const;
    float TestOBoxVisible(const COBox& p_krBox, float p_fMaxDistance) const;
    float TestAABoxVisible(const CAABox& p_krBox, float p_fMaxDistance) const;
    float TestSphereVisible(const Vec3& p_krvCentre, float p_fRadius, float p_fMaxDistance) const;
    float GetViewDistance(const CAABox& p_krBox, float p_fMaxDistance) const;
    // Against the viewport as it is now.
    bool IsAABoxInViewport(const CAABox& p_krBox, float p_fMargin) const;

    // Attached parts are not owned; adding one twice keeps one.
    void AddCompanion(IDeviceCompanion* p_pxCompanion);
    void RemoveCompanion(IDeviceCompanion* p_pxCompanion);

private:
    struct CTargetPair
    {
        IDirect3DSurface9* m_pxColour;
        IDirect3DSurface9* m_pxDepth;
    };

    // Stores the result; a failure also goes out as a "DxErr" line.
    bool Check(HRESULT p_hResult, int32_t p_iLine);
    const CAdapterInfo* Adapter() const;
    void ReadSettings(const CAdapterInfo& p_krAdapter);
    void FillPresentParams();
    bool CreateWithDepthFormats(const CAdapterInfo& p_krAdapter);
    void PlaceWindowAfterReset();
    void ForgetBindings();
    void UnbindShaders();
    // Reset: warns about textures still held and lists the live streams.
    void ReportLiveResources();
    // BeginScene: streams with written data that nobody drew.
    void WarnUnflushedStreams();
    bool CreateBufferPair(int32_t p_iFormat, int32_t p_iPrimitiveType, uint32_t p_iVertexCount, uint32_t p_iIndexCount,
                          uint32_t p_iFlags, bool p_bStream, IDirect3DVertexBuffer9*& po_rpxVertices,
                          IDirect3DIndexBuffer9*& po_rpxIndices);
    void CountDraw(int32_t p_iFormat, int32_t p_iPrimitives);
    void BindBuffers(uint32_t p_iFVF, IDirect3DVertexBuffer9* p_pxVertices, uint32_t p_iStride,
                     IDirect3DIndexBuffer9* p_pxIndices);
    // The creation, and once more when the out-of-video-memory handler
    // freed something.
    template <class FUNC>
    HRESULT CreateWithRetry(FUNC p_xCreate);
    // A D3DX texture, counted and checked; null when it could not be made.
    // Out-of-video-memory retries only where asked: system-memory textures
    // never free video memory.
    IDirect3DTexture9* NewD3DXTexture(uint32_t p_iWidth, uint32_t p_iHeight, uint32_t p_iMipLevels, DWORD p_iUsage,
                                      D3DFORMAT p_eFormat, D3DPOOL p_ePool, bool p_bRetry, int32_t p_iLine);
    // Closes the statistics record of the frame being presented.
    void EndFrameStats();
    void ForgetRenderStates(std::initializer_list<uint32_t> p_xStates);
    template <class FUNC>
    void ForEachCompanion(FUNC p_xFunc);

    D3DMATRIX m_vxTransforms[kiTransformSlots];
    uint32_t m_iSkipFlags = 0;
    bool m_bLockableLoad = false;
    uint64_t m_iFrameCounter = 0;
    D3DVIEWPORT9 m_xViewport = {};
    bool m_bFogRange = false;
    OutOfVideoMemoryHandler m_pfOutOfVideoMemory = nullptr;
    bool m_bClientFrame = false;
    bool m_bSuppressWorld = false;
    CFrameRate m_xFrameRate;
    uint32_t m_iCurrentFVF = 0xFFFFFFFFu;
    IDirect3DVertexBuffer9* m_pxCurrentVB = nullptr;
    IDirect3DIndexBuffer9* m_pxCurrentIB = nullptr;
    CDXGPixelShader* m_pxCurrentPS = nullptr;
    CDXGVertexShader* m_pxCurrentVS = nullptr;
    CDirectGraphics* m_pxOwner;
    DynArray<CTargetPair> m_vxTargetStack;
    IDirect3DDevice9* m_pxDevice = nullptr;
    int32_t m_iAdapter;
    int64_t m_iPrimitivesThisFrame = 0;
    HWND m_hWnd = nullptr;
    uint32_t m_iFullScreenWidth = 0;
    uint32_t m_iFullScreenHeight = 0;
    D3DPRESENT_PARAMETERS m_xParams = {};
    CDeviceChoice m_xChoice;
    int32_t m_iMaxTextureSize = 0;
    bool m_bManagedFileTextures = false;
    bool m_bManagedDynTextures = false;
    bool m_bManagedBuffers = false;
    bool m_b32BitBackBuffer = true;
    bool m_bDynamicTextures = false;
    int32_t m_iTextureUnits = 0;
    int32_t m_iLights = 0;
    CRenderStateList m_xDefaultStates;
    CDXResult m_xLastResult;
    CD3D9RenderStateSink m_xSink;
    CRenderStateCache m_xStates;
    bool m_bFullScreenGamma = false;
    float m_fGamma = 1.0f;
    float m_fNearPlane = 1.0f;
    DynArray<IDeviceCompanion*> m_vpxCompanions;
    // Owned; attached as the first companion.
    CDeviceShaderConstants* m_pxShaderConsts;
    DynArray<CDXGVStream*> m_vpxStreams;
    uint32_t m_iNextResourceId = 0;
    CFrameStats m_xFrameStats;
    COcclusionBuffer m_xOcclusion;
    CCameraParams m_xCamera;
    CCameraView m_xCameraView;
};

}  // namespace Vesk
