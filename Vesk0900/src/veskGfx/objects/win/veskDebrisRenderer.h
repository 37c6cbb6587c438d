/*
 * Collects what the debris pass has to show and turns it into vertices, quads and material
 * changes. Some calls fill a queue first (circles, ground marks, ground splats, billboards, speed
 * lines, floating icons) and a later render or flush call draws from it; others write their
 * geometry at once. World geometry goes through one writer that DrawWorldStream empties, screen
 * quads go to the job stream, and the drag box goes through the screen line writer. The streams,
 * the writers and the current material are shared state, so what was written under one material
 * must be drawn before another is set.
 */
#pragma once
// CDebrisRenderer: the engine module that draws what lies on the ground or
// floats in the view without being an object or terrain: selection circles,
// ground marks, glows and splats, speed-line ribbons and billboards. The
// application holds two instances: one in the scene pass, one after it.
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskModule.h"
#include "veskCore/veskRenderStateList.h"
#include "veskGfx/objects/veskDebrisGround.h"
#include "veskGfx/objects/veskFloatIcons.h"
#include "veskGfx/objects/veskGroundMarks.h"
#include "veskGfx/objects/veskSelectionSpans.h"
#include "veskGfx/veskDebrisScene.h"
#include "veskGfx/veskObjSpeedLines.h"

#include "yem/yRefPtr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vesk {

// Names are enough here, because the class below uses these types through pointers, references and
// holder templates. A source file that calls into one of them has to include its header itself.
class CDirectGraphics;
class CDragBox;
class CDXGDevice;
class CFormPreview;
class CMaterialMgr;
class CMaterialRenderer;
class CRenderJobStream;
class CRenderMgr;
class CRenderSection;
class CScapeTextureMgr;
class CSpeedLine;
struct SSpeedRibbon;
class CTerrain;
class CTerrainBrush;
struct COBox;

struct SDebrisBillboard
{
    int32_t m_iSlot;
    float m_afPos[3];
    float m_fSize;
    int32_t m_aiFlags[2];
    uint32_t m_iAtlas;
};

// At 8 bytes against 32 for SDebrisBillboard, this is what SortBillboardKeys moves around, so
// sorting does not have to shift whole billboards.
struct SDebrisBillboardKey
{
    int32_t m_iRecord;
    uint32_t m_iKey;
};

// Callers that hold an IDebrisScene or IObjSpeedLines pointer reach just the overrides. Methods
// without override, such as RenderFloatIcons and RenderSpeedLines, need the class itself.
class CDebrisRenderer : public CModule, public IDebrisScene, public IObjSpeedLines
{
    VESK_MODULE_ID("Vesk::CDebrisRenderer", "DEBRISRN")

public:
    static constexpr const char* kpkLogChannel = "VeskGfx.DebrisRenderer";
    static constexpr int32_t kiBillboards = 512;
    static constexpr uint32_t kiScreenVertices = 300;
    static constexpr uint32_t kiScreenIndices = 600;
    // Vertex counts have to stay below 65536, since the writers hand out 16-bit indices. For
    // scale, a speed ribbon of 1001 points asks for 2002 vertices and 12 * 1000 = 12000 indices.
    static constexpr uint32_t kiWorldVertices = 4002;
    static constexpr uint32_t kiWorldIndices = 12000;

    // The six materials in creation order.
    enum EMaterial : int32_t
    {
        kiSelection,
        kiSelectionAdd,
        kiUnitDecals,
        kiColorGrid,
        kiIconsAdd,
        kiIcons,
        // Stays last: it counts the entries above and sizes m_aiMaterials.
        kiMaterialCount
    };

    CDebrisRenderer();
    // Has to be defined where CRenderJobStream and CRenderSection are complete types, because
    // destroying the unique_ptr members deletes them.
    ~CDebrisRenderer() override;

    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "DebrisRenderer"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    void OnPreRender(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;
    void PresentPass(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;
    void OnResetReleaseRessources() override;
    void OnResetRecreateRessources() override;

    void CreateResources();
    void InitVMResources();
    void BuildStateLists();
    void ReleaseStreams();

    // Billboards.
    int32_t AddBillboardTexture(const char* p_pkName) override;
    void RenderBillboards() override;
    static void SortBillboardKeys(SDebrisBillboardKey* p_pxKeys, int32_t p_iFirst, int32_t p_iLast);

    // Selection circles.
    void QueueObjectCircle(const COBox& p_krBox, int32_t p_iColour, const Vec3& p_krvPos);
    void QueueCircle(const Vec3& p_krvPos, float p_fRadius, int32_t p_iColour) override;
    void RenderObjectCircle(const COBox& p_krBox, int32_t p_iColour, float p_fUnused, const Vec3& p_krvPos);
    void RenderSelectionRing(const Vec3& p_krvCentre, float p_fRadius, float p_fWidth, float p_fInnerU, float p_fInnerV,
                             float p_fOuterU, float p_fOuterV) override;
    // Discards the queued circles without drawing them. The vector keeps its capacity, so
    // refilling it to the same size allocates nothing.
    void ClearCircleQueue() override { m_vxCircles.clear(); }
    // The tweak "SelectionRender"/"UseSpans"; on at start.
    static bool& UseSpans();
    void RenderSelectionSpans() override;

    // Ground marks, glows and splats.
    SGroundMarkEntry* AddGroundMark(const float* p_pkfPos, float p_fSize, float p_fInner, float p_fOuter,
                                    uint32_t p_iColourA, uint32_t p_iColourB);
    // Interface form of AddGroundMark for callers that have no use for the entry; the returned
    // pointer is dropped.
    void QueueGroundMark(const float* p_pkfPos, float p_fSize, float p_fInner, float p_fOuter, uint32_t p_iColourA,
                         uint32_t p_iColourB) override
    {
        AddGroundMark(p_pkfPos, p_fSize, p_fInner, p_fOuter, p_iColourA, p_iColourB);
    }
    void FlushGroundMarks() override;
    void RenderGroundMark(const float* p_pkfPos, float p_fSize, float p_fInner, float p_fOuter, uint32_t p_iColourA,
                          uint32_t p_iColourB);
    void RenderGroundGlow(int32_t p_iCell, const float* p_pkfPos, float p_fHalfSize, uint32_t p_iColour) override;
    void RenderGroundGlowDefault(const float* p_pkfPos, float p_fHalfSize, uint32_t p_iColour) override;
    void RenderGroundSplat(const float* p_pkfPos, float p_fHalfSize, uint32_t p_iColour);
    void FlushGroundSplats();

    // Speed lines.
    void AddSpeedLinePoint(CSpeedLine* p_pxLine, const float* p_pkfPos) override;
    void RenderSpeedLines();

    // Ground overlays.
    void RenderFormationArrow(const CFormPreview& p_krPreview, uint32_t p_iUnusedColour);
    void RenderRegionFrame(const COBox& p_krBox, bool p_bWide, int32_t p_iCells, int32_t p_iUnit) override;
    void RenderColorGrid(const Vec3& p_krvOrigin, const uint32_t* p_pkiColours, int32_t p_iColumns, int32_t p_iRows,
                         const Vec3& p_krvColumnStep, const Vec3& p_krvRowStep, float p_fWidth,
                         float p_fHeight) override;
    void BeginGroundRibbons();
    void RenderGroundRibbon(const Vec3& p_krvP0, const Vec3& p_krvP1, const Vec3& p_krvP2, const Vec3& p_krvP3);
    void EndGroundRibbons();

    // Floating icons.
    SFloatIcon* AddFloatIcon(float p_fX, float p_fY, float p_fZ, float p_fTimeToLive) override;
    // Gives back a pointer rather than a number: the list is asked with a const pointer and
    // answers with one through which the icon can be changed.
    SFloatIcon* IndexOf(const SFloatIcon* p_pkIcon) const override { return m_xIcons.IndexOf(p_pkIcon); }
    void RemoveEntry(const SFloatIcon* p_pkIcon) override { m_xIcons.Remove(p_pkIcon); }
    void RenderFloatIcons();
    // Affects drawing alone. AddFloatIcon still adds icons while they are hidden, with their time
    // stamps as usual.
    void SetIconsVisible(bool p_bVisible) override { m_bIconsVisible = p_bVisible; }
    bool GetIconsVisible() const { return m_bIconsVisible; }
    size_t GetFloatIconCount() const { return m_xIcons.Count(); }

    // Screen overlays: quads through the job stream, the drag box at once.
    void RenderSelection(float p_fX0, float p_fY0, float p_fX1, float p_fY1, float p_fZ, float p_fUA, float p_fVA,
                         float p_fUB, float p_fVB);
    // The reference to a 4 by 2 array lets the compiler reject other sizes. Pairs are expected in
    // the order RenderSelection builds them: both corners of the first V, then both of the second.
    void RenderSelectionCircles(float p_fX0, float p_fY0, float p_fX1, float p_fY1, float p_fZ,
                                const float (&p_krafUV)[4][2], bool p_bAdditive) override;
    // The tweak "SelectionRender"/"UseAdditive"; off at start.
    static bool& UseAdditive();
    // p_bForce draws the outline even when the box is not active.
    void RenderDebrisPass(const CDragBox& p_krBox, uint32_t p_iColour, bool p_bForce) override;

    // Terrain brush previews.
    void RenderHeightBrush(const float* p_pkfPos, const CTerrainBrush& p_krBrush, uint32_t p_iColour);
    void RenderMaterialBrush(const float* p_pkfPos, const CTerrainBrush& p_krBrush, uint8_t p_iAlpha);

    void ResetJobStream() override;
    void FlushJobStream() override;
    // Null before the first pre-render.
    CRenderJobStream* GetJobStream() const { return m_pxJobStream.get(); }
    CDXGVStream* GetScreenLineStream() const { return m_xScreenLines.Get(); }
    CDXGVStream* GetScreenTexStream() const { return m_xScreenTex.Get(); }
    CDXGVStream* GetWorldStream() const { return m_xWorld.Get(); }
    // The index is not checked, so kiMaterialCount must not be passed. An entry still holds -1
    // until an ID has been stored in it.
    int32_t GetMaterial(EMaterial p_eMaterial) const { return m_aiMaterials[p_eMaterial]; }
    float GetFloorHeight() const { return m_fFloorHeight; }
    // This and the vector getters below return the live containers, not copies. An iterator taken
    // from one is invalid once a later add makes the vector grow.
    const std::vector<SSelectionCircle>& GetCircleQueue() const { return m_vxCircles; }
    const std::vector<SGroundMarkEntry>& GetGroundMarks() const { return m_vxMarks; }
    const std::vector<CSpeedLine*>& GetSpeedLines() const { return m_vpxSpeedLines; }
    const std::vector<int32_t>& GetBillboardTextures() const { return m_viBillboardTextures; }
    const CRenderStateList& GetBaseStates() const { return m_xBaseStates; }
    const CRenderStateList& GetMarkStates() const { return m_xMarkStates; }

private:
    CDXGDevice* Device() const;
    bool FollowsTerrain() const;
    CDebrisGround Ground() const;
    float GroundZ(float p_fX, float p_fY, float p_fLift, float p_fFloor) const;
    enum ESection : int32_t
    {
        kiSecSelection,
        kiSecSelCircle,
        kiSecGroundGlow,
        kiSecGroundSplat,
        kiSecDebris,
        kiSecBillboards,
        kiSecSpeedLines,
        kiSecFloatIcons,
        kiSecSelectionCircles,
        // Stays last, as it sizes m_apxSections; a new section goes above it.
        kiSecCount
    };
    // Open while it lives.
    class CSectionScope
    {
    public:
        CSectionScope(CDebrisRenderer& p_rxOwner, ESection p_eSection);
        ~CSectionScope();
        // A copy would end the same section a second time, so neither copying nor assignment is
        // allowed.
        CSectionScope(const CSectionScope&) = delete;
        CSectionScope& operator=(const CSectionScope&) = delete;

    private:
        // Refers to a section it does not own, which therefore has to outlive the scope.
        CRenderSection& m_rxSection;
    };

    CRenderSection& Section(ESection p_eSection);
    // Takes a stream and its writer together, matching the member pairs further down.
    bool CreateStream(YRefPtr<CDXGVStream>& p_rxStream, CVStreamWriter& p_rxWriter, int32_t p_iFormat, int32_t p_iType,
                      uint32_t p_iVertices, uint32_t p_iIndices, const char* p_pkName);
    // Call it after writing world geometry and before the next material change. RenderFloatIcons
    // does so after each of its passes, DrawSpeedRibbon after each ribbon.
    void DrawWorldStream();
    void WritePatch(void* p_pVertices, uint16_t* p_piIndices, int32_t p_iBase, const float* p_pkfPos, float p_fHalfSize,
                    uint32_t p_iColour, int32_t p_iCell, EGroundPatch p_eKind);
    bool RenderGlowPatch(const float* p_pkfPos, float p_fHalfSize, uint32_t p_iColour, int32_t p_iCell,
                         EGroundPatch p_eKind, int32_t p_iMaterial);
    void RenderMarkSegment(const float* p_pkfPos, const SGroundMarkSegment& p_krSeg, float p_fStep, float p_fLift,
                           const CDebrisGround& p_krGround);
    void DrawSpan(const SSelectionSpan& p_krSpan);
    void DrawSpeedRibbon(const CSpeedLine& p_krLine, const SSpeedRibbon& p_krRibbon);
    void RenderBillboardBatch(int32_t p_iFirst, int32_t p_iLast);

    bool ApplyMaterial(int32_t p_iMaterial);
    void ApplyStates(const CRenderStateList& p_krList);
    Vec3 Eye() const;

    CFloatIconList m_xIcons;
    bool m_bIconsVisible = true;
    std::vector<SSelectionCircle> m_vxCircles;
    std::vector<int32_t> m_viBillboardTextures;
    // Both arrays have kiBillboards elements, leaving room for one key per record. They lie inside
    // the object: 512 * 32 + 512 * 8 bytes, or 20 KB in each instance.
    SDebrisBillboard m_axBillboards[kiBillboards] = {};
    SDebrisBillboardKey m_axBillboardKeys[kiBillboards] = {};
    int32_t m_iBillboards = 0;
    // Not owned. AddSpeedLinePoint stores the caller's pointers and RenderSpeedLines dereferences
    // them, so a line has to stay alive as long as it is listed.
    std::vector<CSpeedLine*> m_vpxSpeedLines;
    std::vector<SGroundSplatEntry> m_vxSplats;
    std::vector<SGroundMarkEntry> m_vxMarks;
    // RenderSelection and RenderSelectionCircles test this for null and queue nothing until it
    // exists.
    std::unique_ptr<CRenderJobStream> m_pxJobStream;
    // Each writer is declared after its stream. Members are destroyed in reverse order, so the
    // writer goes before the stream reference is released.
    YRefPtr<CDXGVStream> m_xScreenLines;
    CVStreamWriter m_xScreenLineWriter;
    YRefPtr<CDXGVStream> m_xScreenTex;
    CVStreamWriter m_xScreenTexWriter;
    YRefPtr<CDXGVStream> m_xWorld;
    CVStreamWriter m_xWorldWriter;
    // Applied by RenderDebrisPass before it writes the drag box outline.
    CRenderStateList m_xBaseStates;
    CRenderStateList m_xBlendedStates;
    CRenderStateList m_xTexturedStates;
    CRenderStateList m_xMarkStates;
    // Needs one -1 per material. If the enum grows and this list does not, the extra entries start
    // as 0, which no longer reads as unset.
    int32_t m_aiMaterials[kiMaterialCount] = {-1, -1, -1, -1, -1, -1};
    CModuleRef<CDirectGraphics> m_xDevice;
    CModuleRef<CMaterialMgr> m_xMaterials;
    // Can be empty: RenderSpeedLines tests Get() before it sets a material.
    CModuleRef<CMaterialRenderer> m_xMatRenderer;
    CModuleRef<CTerrain> m_xTerrain;
    CModuleRef<CScapeTextureMgr> m_xScapeTextures;
    CModuleRef<CRenderMgr> m_xRenderMgr;
    float m_fFloorHeight = 16.0f;
    // Owns the sections, one slot per ESection value; the slots start out null.
    std::unique_ptr<CRenderSection> m_apxSections[kiSecCount];
};

}  // namespace Vesk
