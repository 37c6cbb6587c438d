#pragma once
// The particle renderer: queues the particle sources the object renderer
// finds visible, hands them to the render manager's depth-sorted list at
// its present pass and, called back far to near, expands each source's
// live particles into lit, fogged, water-clipped screen quads of the job
// stream. The render core's modules are reached through
// IParticleRenderDevice: the Windows side binds the real ones, tests record.
#include "veskCore/veskModule.h"
#include "veskCore/veskSortedJobList.h"

#include "yem/yMat.h"
#include "yem/yVec.h"

#include <cfloat>
#include <cstdint>

namespace Vesk {

class CGFXObjMgr;
class CParticleMgr;
class CParticleSource;
class CRenderJobStream;
struct SMaterialList;

// The pre-transformed vertex of every quad corner (vertex format 20).
struct SParticleVertex
{
    float m_fX;
    float m_fY;
    float m_fZ;
    float m_fRhw;
    uint32_t m_iDiffuse;
    uint32_t m_iSpecular;
    float m_fU;
    float m_fV;
};

static_assert(sizeof(SParticleVertex) == 32, "the pre-transformed vertex format is 32 bytes");

// Where a source's quads are written: the render manager's job stream.
class IParticleJobs
{
public:
    // Room for the counts; false when none can be had.
    virtual bool BeginJob(int32_t p_iMaterial, uint32_t p_iVerts, uint32_t p_iIndices, SParticleVertex*& po_rpVertices,
                          uint16_t*& po_rpiIndices, int32_t& po_riBase) = 0;
    // Gives back the reserved room left unwritten.
    virtual void Commit(uint32_t p_iUnusedVerts, uint32_t p_iUnusedIndices) = 0;

protected:
    ~IParticleJobs() = default;
};

class IParticleRenderDevice
{
public:
    // The required modules in the order their absence is reported.
    enum ERequired : uint32_t
    {
        kDevice = 1,
        kRenderMgr = 2,
        kMaterialRenderer = 4,
        kMaterialMgr = 8,
    };

    virtual ~IParticleRenderDevice() = default;
    // Binds with the owner's pass row (the light renderer too, unchecked);
    // the ERequired bits of those found.
    virtual uint32_t Bind(int32_t p_iRow, CModule* p_pxOwner) = 0;
    virtual void Unbind() = 0;

    // ---- render manager ----
    virtual bool IsRenderMgrStarted() const = 0;
    virtual int32_t RegisterSortedList(void* p_pOwner, SortedJobCallback p_pfCallback, int32_t p_iCapacity) = 0;
    // The slot for the depth; -1 when the list is full and it is not farther.
    virtual int32_t InsertSorted(int32_t p_iList, float p_fDepth) = 0;
    // Draws the streams and the sorted lists.
    virtual void Flush() = 0;
    virtual void BeginSection(const char* p_pkName) = 0;
    virtual void EndSection() = 0;

    // ---- materials ----
    virtual void SetDefaultMaterial() = 0;
    // The material of an object's material slot in its variant form (bit 31
    // unlit); -1 for none.
    virtual int32_t ResolveMaterial(const SMaterialList& p_krList, uint32_t p_iSlot) = 0;
    // The material record's flag word (0x1000 party colour); 0 when unknown.
    virtual uint32_t GetMaterialFlags(int32_t p_iMaterial) const = 0;
    // Offset u, offset v, scale u, scale v; null when unknown.
    virtual const float* GetUVTransform(int32_t p_iMaterial) const = 0;
    // 64 colours; null without the party-colour image.
    virtual const uint32_t* GetPartyColors() const = 0;

    // ---- light renderer: false while it is absent or not started ----
    virtual bool GetAmbient(uint32_t& po_riFirst, uint32_t& po_riSecond) const = 0;
    virtual bool GetFog(float& po_rfStart, float& po_rfEnd) const = 0;

    // ---- device: false without a started device ----
    virtual bool GetViewport(float& po_rfWidth, float& po_rfHeight) const = 0;
    virtual bool GetCamera(Vec3& po_rvEye, Mat4& po_rxScreen) const = 0;
};

// One queued or sorted draw.
struct CParticleRenderEntry
{
    CParticleSource* m_pxSource = nullptr;
    float m_fLight = 0.0f;
    int32_t m_iOwner = 0;
    Mat4 m_xWorld;
    float m_fDepth = 0.0f;
    const SMaterialList* m_pkMaterials = nullptr;
    int32_t m_iColourA = -1;
    int32_t m_iColourB = 0;
    const char* m_pkObjectName = nullptr;
};

// What RenderParticleSource needs besides the source.
struct SParticleDraw
{
    int32_t m_iMaterial = -1;
    float m_fLight = 1.0f;
    float m_fFogStart = 100000.0f;
    float m_fFogEnd = 200000.0f;
    uint32_t m_iAmbient = 0xFFFFFFFFu;
    float m_afUV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    uint32_t m_iPartyColour = 0xFFFFFFFFu;
    Mat4 m_xWorld;
    float m_fViewWidth = 0.0f;
    float m_fViewHeight = 0.0f;
    Vec3 m_vEye;
    Mat4 m_xScreen;
    float m_fWaterLevel = -FLT_MAX;
    bool m_bWaterClip = true;
};

struct SClipVertex
{
    float m_fX;
    float m_fY;
    float m_fZ;
    float m_fU;
    float m_fV;
};

// Keeps the part of the quad above the line (y < line): the corners in
// the quad's order, the output an outline to draw as a fan; the output
// count, at most 5.
int32_t ClipQuadAtWaterLine(float p_fLine, const SClipVertex p_axIn[4], SClipVertex po_axOut[5]);

// The corner offsets of a quad (see the corner table of the renderer).
void ParticleCorners(float p_fRotation, float p_fW, float p_fH, float p_fAspect, int32_t p_iPivotX, int32_t p_iPivotY,
                     float po_aafCorners[4][2]);

// Expands the source's live particles; false when nothing was begun.
bool RenderParticleSource(const CParticleSource& p_krSource, const SParticleDraw& p_krDraw, IParticleJobs& p_rxJobs);

class CParticleRenderer : public CModule
{
    VESK_MODULE_ID("Vesk::CParticleRenderer", "PARTRND")

public:
    static constexpr const char* kpkChannel = "VeskGfx.ParticleRenderer";
    static constexpr int32_t kiMaxSources = 512;

    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "ParticleRenderer"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnPostInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    bool WriteConfig(CPropDB::CNode* p_pxNode) override;
    void ReadConfig(CPropDB::CNode* p_pxNode) override;
    void PresentPass(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;
    bool TestCooperativeLevel() override { return true; }

    // Before OnInit.
    void SetDevice(IParticleRenderDevice* p_pxDevice) { m_pxDevice = p_pxDevice; }

    bool RenderSource(int32_t p_iHandle, const Mat4& p_krxWorld, const Vec3& p_krvCamera, float p_fLight,
                      int32_t p_iOwner, const SMaterialList* p_pkMaterials, int32_t p_iColourA, int32_t p_iColourB);
    static void DoRenderSortedSrc(void* p_pRenderer, int32_t p_iSlot, CRenderJobStream* p_pxStream);
    void DrawSorted(int32_t p_iSlot, IParticleJobs& p_rxJobs);

    int32_t GetLimit() const { return m_iLimit; }
    int32_t GetQueueCount() const { return m_iQueued; }
    int32_t GetSortedList() const { return m_iSortedList; }
    const CParticleRenderEntry& Slot(int32_t p_iSlot) const { return m_axSlots[p_iSlot]; }
    CParticleMgr* GetParticleMgr() const { return m_pxParticleMgr; }

    // "Particles"/"DoWaterClip".
    static bool& DoWaterClip();

private:
    // The entry with its resolved material (bit 31 unlit).
    void DrawEntry(const CParticleRenderEntry& p_krEntry, int32_t p_iM, SParticleDraw& p_rxDraw,
                   IParticleJobs& p_rxJobs);

    IParticleRenderDevice* m_pxDevice = nullptr;
    CGFXObjMgr* m_pxObjMgr = nullptr;
    CParticleMgr* m_pxParticleMgr = nullptr;
    int32_t m_iLimit = kiMaxSources;
    CParticleRenderEntry m_axSlots[kiMaxSources];
    CParticleRenderEntry m_axQueue[kiMaxSources];
    int32_t m_iQueued = 0;
    int32_t m_iSortedList = -1;
};

}  // namespace Vesk
