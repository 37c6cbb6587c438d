#pragma once
// The object renderer: draws loaded object descriptions for the client's
// objects. It walks an object's components, streams its sub-meshes through
// the stream builders (directly, deferred and replayed sorted by material,
// or as cached display-state instances), keeps the skeleton buffer, and
// collects translucent sub-meshes into the render manager's depth-sorted
// list. The render core's modules are reached through IObjRenderDevice.
#include "veskCore/veskGfxObjRenderer.h"
#include "veskGfx/veskForestModels.h"
#include "veskGfx/veskObjDeferred.h"
#include "veskGfx/veskObjLighting.h"
#include "veskGfx/veskObjSpeedLines.h"
#include "veskGfx/veskObjRenderDevice.h"
#include "veskGfx/veskObjShading.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vesk {

class CGFXObjMgr;
class CParticleMgr;
class CParticleRenderer;
class CGeneralObject;
class CGfxInstance;
class CScratchBufferPool;
struct CIntRect;
struct SBillStreamRequest;
struct SClothCall;
struct SGeomBlock;
struct SMaterialList;
struct SMeshBounds;
struct SMeshSub;

// One translucent sub-mesh waiting for the depth-sorted pass.
struct SSortedJob
{
    int32_t m_iKind = 0;  // 0 static sub-mesh, 1 bone-attached
    const uint8_t* m_pkComponent = nullptr;
    float m_afMatrix[16] = {};
    int32_t m_iMaterial = -1;
    const SGeomBlock* m_pkGeom = nullptr;  // null: the component's
    uint32_t m_iFormat = 0;
    uint32_t m_iKeyLo = 0;
    uint32_t m_iKeyHi = 0;
    const SMeshSub* m_pkSub = nullptr;
};

// One animation layer of a skeleton: a running animation's track.
struct SObjAnimLayer
{
    static constexpr int32_t kiMaxLayers = 8;

    const uint8_t* m_pkTrack = nullptr;
    float m_fWeight = 0.0f;
    int32_t m_iKey = 0;
    uint32_t m_iFlags = 0;
};

class CGFXObjRenderer : public CGFXObjRendererBase, public IForestModels
{
    VESK_MODULE_ID("Vesk::CGFXObjRenderer", "GFXORND")

public:
    static constexpr const char* kpkChannel = "VeskGfx.GfxObjRenderer";
    static constexpr int32_t kiSortedJobs = 256;

    CGFXObjRenderer();
    ~CGFXObjRenderer() override;

    void OnInit(CModuleParam* p_pxParam) override;
    void OnPostInit(CModuleParam* p_pxParam) override;
    bool WriteConfig(CPropDB::CNode*) override { return true; }
    void ReadConfig(CPropDB::CNode*) override {}
    void OnEndFrame(CUpdateContext& p_rxCtx) override;
    void OnPreRender(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;
    bool TestCooperativeLevel() override { return true; }
    // Called for every drawn particle source; nothing here.
    virtual void OnParticleSource(const char* /*p_pkName*/, const float* /*p_pkPos*/) {}

    // Before OnInit: the render core's modules behind their face. Without
    // one they are reported missing and nothing is drawn.
    void SetDevice(IObjRenderDevice* p_pxDevice) { m_pxDevice = p_pxDevice; }
    IObjRenderDevice* GetDevice() const { return m_pxDevice; }
    // The camera and light renderer; without it objects are shaded unlit.
    void SetLightSource(IObjLightSource* p_pxLight) { m_pxLight = p_pxLight; }
    // The particle modules when bound (or given by tests).
    void SetParticleModules(CParticleMgr* p_pxMgr, CParticleRenderer* p_pxRenderer)
    {
        m_pxParticleMgr = p_pxMgr;
        m_pxParticleRenderer = p_pxRenderer;
    }
    // The debris renderer's speed lines when bound (or given by tests).
    void SetSpeedLines(IObjSpeedLines* p_pxLines) { m_pxSpeedLines = p_pxLines; }
    // The registry when bound (or given by tests).
    void SetObjMgr(CGFXObjMgr* p_pxMgr) { m_pxObjMgr = p_pxMgr; }
    CGFXObjMgr* GetObjMgr() const { return m_pxObjMgr; }

    void SetRenderMode(int32_t p_iLevel) override;
    // The cloth's water and terrain collisions: off, or as configured.
    void EnableClothCollision(bool p_bOn);
    void BeginDeferredStreams() { m_bDefer = true; }
    void FlushDeferredStreams();
    int32_t NumDeferred() const { return static_cast<int32_t>(m_vxDeferred.size()); }
    bool IsDeferring() const { return m_bDefer; }

    int32_t InsertSortedJob(float p_fDepth);
    static void DoRenderSortedComp(void* p_pRenderer, int32_t p_iJob);
    SSortedJob& SortedJob(int32_t p_iJob) { return m_axSortedJobs[p_iJob]; }
    int32_t GetSortedListId() const { return m_iSortedList; }

    // Mesh stream submission.
    void StreamSubMesh(const SStreamMeshRequest& p_krRequest, bool p_bSkinLayout);
    void StreamSkinned(const SStreamSkinnedRequest& p_krRequest);

    // The forest's models: object descriptions by id, drawn uncached with
    // the pass words as the low sort-key word and the key as the high one.
    uint32_t GetPassWords() const override { return m_iPassWords; }
    void SetPassWords(uint32_t p_iWords) override { m_iPassWords = p_iWords; }
    void DrawModel(int32_t p_iModel, const Mat4& p_krxMatrix, SForestGfxRecord& p_rxRecord, float p_fWeight,
                   uint32_t p_iKey, float p_fDistance) override;
    bool GetModelBox(int32_t p_iModel, COBox& po_rxBox) const override;

    // Cloth components: the rigid kinds and a skinned cloth without a pose;
    // a skinned cloth with its pose. False for a geometry block without
    // exactly one sub-mesh (logged) or without a graphic instance.
    bool RenderCloth(const SClothCall& p_krCall);
    bool RenderClothSkinned(const SClothCall& p_krCall);
    // The same at a given game time in microseconds.
    bool RenderClothAt(const SClothCall& p_krCall, bool p_bSkinned, int64_t p_iNowUs);
    // A material slot through a material list, with the party colour of
    // the object being drawn; -1 for none.
    int32_t ObjectMaterialID(const SMaterialList* p_pkList, uint32_t p_iSlot) const;

    // One bill cloud: instance caching (format 2, with "VSBillboards") or
    // a screen-space stream (format 20), then the builder of its member.
    void StreamBillCloud(const SBillStreamRequest& p_krRequest);

    // Once per frame: the view vector and the corner light factors f0..f4.
    void UpdateViewLighting();
    // Once per object: the shading record from the light renderer.
    void SetupObjectShading(uint8_t p_iShadingByte, float p_fDistance, float p_fShading);
    const float* GetCornerLightFactors() const { return m_afCornerLight; }
    const float* GetViewVector() const { return m_afViewVector; }
    const CShadingRecord& GetShadingRecord() const { return m_xShading; }
    // Per-object pass.
    bool RenderComponent(const CGeneralObject& p_krObject, const SObjAnimState* p_pkAnim, int32_t p_iAnimTime,
                         const float p_afWorld[16], float p_fViewDistance, CGfxInstance* p_pxInstance, float p_fShading,
                         bool p_bA, bool p_bB, bool p_bC, const void* p_pkClientObject, bool p_bCacheable,
                         bool p_bDynamic, uint32_t p_iKeyLo, uint32_t p_iKeyHi);
    bool RenderObject(int32_t p_iHandle, const float p_afWorld[16], float p_fViewDistance, CGfxInstance* p_pxInstance,
                      float p_fShading, bool p_bA, bool p_bB, bool p_bC, const void* p_pkClientObject,
                      bool p_bCacheable, bool p_bDynamic, uint32_t p_iKeyLo, uint32_t p_iKeyHi);

    // True when the cursor ray, or the screen rectangle when given, meets a
    // triangle facing the eye in the pose the object is drawn in; with
    // p_bClip what lies below the world matrix's height does not count.
    bool PickComponent(const CGeneralObject& p_krObject, const SObjAnimState* p_pkAnim, int32_t p_iAnimTime,
                       const float p_afWorld[16], const CIntRect* p_pkRect, const CGfxInstance* p_pkInstance,
                       bool p_bClip);

    // Public state the client sets per object.
    uint32_t m_iExclusionMask = 0;
    int32_t m_iPartyColor = 0;
    bool m_bParticlesAllowed = true;
    bool m_bSpeedLinesAllowed = true;
    bool m_bShadowPass = false;

    uint32_t GetLodMask() const { return m_iLodMask; }
    int32_t GetLodLevel() const { return m_iLodLevel; }
    int32_t GetPartyColorLevel() const { return m_iPartyColorLevel; }
    float GetClipDistance() const { return m_fClipDistance; }
    // "ShowHelperVolumes": markers and boxes of drawn objects.
    static bool& ShowHelperVolumes();

protected:
    friend class CObjRenderPass;

    IObjRenderDevice* m_pxDevice = nullptr;
    IObjLightSource* m_pxLight = nullptr;
    CParticleMgr* m_pxParticleMgr = nullptr;
    CParticleRenderer* m_pxParticleRenderer = nullptr;
    IObjSpeedLines* m_pxSpeedLines = nullptr;
    CGFXObjMgr* m_pxObjMgr = nullptr;
    uint32_t m_iBound = 0;
    bool m_bViewLighting = false;
    CShadingRecord m_xShading;
    uint32_t m_iLodMask = 0;
    int32_t m_iLodLevel = 0;
    int32_t m_iPartyColorLevel = -1;
    // Animated meshes already reported for naming a missing variant.
    std::vector<const void*> m_vpkBadVariants;
    float m_afClothForce[3] = {};
    uint32_t m_iBillSeed = 0;
    float m_afViewVector[3] = {0.0f, 0.0f, 1.0f};
    float m_afCornerLight[5] = {};
    float m_fClipDistance = 150.0f;
    std::vector<SDeferredStream> m_vxDeferred;
    CDeferredOrder m_xDeferredOrder;
    SSortedJob m_axSortedJobs[kiSortedJobs];
    int32_t m_iSortedList = -1;
    bool m_bDefer = false;
    uint32_t m_iPassWords = 0;
    // The object registry keeps its release hooks; they stop at this token.
    std::shared_ptr<int> m_pxLifeToken = std::make_shared<int>(0);
};

}  // namespace Vesk
