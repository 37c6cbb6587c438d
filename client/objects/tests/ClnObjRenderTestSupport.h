/*
 * Lets a test run real objects and a real manager against recorded drawing, with no graphics
 * device. A test sets public fields to choose the answers, adds objects through RenderBench, runs
 * a manager or object call and then reads what was recorded. Draw calls end up as copies in the
 * renderer, while the environment and its display passes write to one common journal, so their
 * relative order can be checked. The prepare stamp and the render switches are shared beyond the
 * bench: the stamp is raised for each Prepare, and the switches are put back when the bench ends.
 */
#pragma once
// The render tests' bench: a recording object renderer, a render
// environment whose answers the test sets and whose calls it journals,
// descriptions by graphic id, and a manager with all of them.
#include "ClnObjTestSupport.h"
#include "clnObjects/clnObjDesc.h"
#include "clnObjects/clnObjRenderIf.h"
#include "veskCore/veskCamera.h"
#include "veskCore/veskRenderSwitches.h"
#include "veskCore/veskSelection.h"
#include "yem/yFourCC.h"
#include "zem/zemGfxMgrBase.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace objrender {

using objtest::TypeCode;

// A description with fixed answers for links and animations, and public fields for what tests
// vary. The default box spans -1 to 1 in x and y and 0 to 2 in z, so it stands on the object's
// origin.
class RenderDesc : public cln::IObjDesc
{
public:
    bool IsLoaded() const override { return m_bLoaded; }
    Vec3 GetBoxOrigin() const override { return m_vOrigin; }
    Vec3 GetBoxSize() const override { return m_vSize; }
    int32_t NumLinkPoints() const override { return 2; }
    uint32_t GetLinkPointId(int32_t p_iIndex) const override
    {
        return CFourCC(p_iIndex == 0 ? "HAND" : "BACK").GetValue();
    }
    // Both links report the same pose, one unit up with a default rotation, whatever index is
    // asked for.
    void GetLinkPoint(int32_t, Vec3& po_rvPos, Quat& po_rxRot) const override
    {
        po_rvPos = Vec3(0, 0, 1);
        po_rxRot = Quat();
    }
    int32_t NumAnims() const override { return 1; }
    int32_t GetAnimFrames(int32_t) const override { return 10; }
    int32_t NumParts() const override { return 1; }
    int32_t NumAttackZones() const override { return 0; }
    cln::TObjAttackZone GetAttackZone(int32_t) const override { return {}; }
    // True when at least one of the asked bits is set; asking with 0 gives false.
    bool HasComponentFlag(uint32_t p_dwFlag) const override { return (m_dwComponentFlags & p_dwFlag) != 0; }
    uint32_t GetKindCode() const override { return m_dwKind; }

    Vec3 m_vOrigin{-1, -1, 0};
    Vec3 m_vSize{2, 2, 2};
    bool m_bLoaded = true;
    uint32_t m_dwKind = 0;
    uint32_t m_dwComponentFlags = 0;
};

// Entry (0, i) is bound to graphic id i + 1; id 0 is the stand-by.
class RenderSource : public cln::IObjDescSource
{
public:
    static constexpr int32_t kiEntries = 6;
    RenderSource()
    {
        for (int32_t i = 0; i < kiEntries; ++i) {
            m_axEntries[i].m_sAlias = YStr::Create("Entry%d", static_cast<int>(i));
        }
    }
    // Searches by alias, "Entry0" to "Entry5", and gives null for a name not in the list.
    const ZEM::CGfxSetEntry* FindEntry(const YStr& p_krName) const override
    {
        for (const ZEM::CGfxSetEntry& krEntry : m_axEntries) {
            if (krEntry.m_sAlias == p_krName) {
                return &krEntry;
            }
        }
        return nullptr;
    }
    const ZEM::CGfxSetEntry* GetEntry(int32_t p_iSet, int32_t p_iEntry) const override
    {
        // The range is tested before the address is taken, so a wrong set or index yields null
        // instead of a pointer outside the array.
        return p_iSet == 0 && p_iEntry >= 0 && p_iEntry < kiEntries ? &m_axEntries[p_iEntry] : nullptr;
    }
    int32_t GetEntryGfxID(const ZEM::CGfxSetEntry& p_krEntry) const override
    {
        // The id comes from the entry's position in m_axEntries: entry 2 gives 3. The reference
        // must therefore point into this array; a copy of an entry would give a meaningless id.
        return static_cast<int32_t>(&p_krEntry - m_axEntries) + 1;
    }
    const cln::IObjDesc* GetDesc(int32_t p_iGfxID) const override
    {
        // Ids 0 to 6 are valid, one more than there are entries, because id 0 has its own
        // description.
        return p_iGfxID >= 0 && p_iGfxID <= kiEntries ? &m_axDescs[p_iGfxID] : nullptr;
    }

    ZEM::CGfxSetEntry m_axEntries[kiEntries];
    mutable RenderDesc m_axDescs[kiEntries + 1];
};

// One recorded component draw, held by value so that later changes to the object or the renderer
// do not alter it. The field order matters, as RenderComponent fills it by position.
struct Drawn
{
    CObj* m_pxObj;
    int32_t m_iGfxID;
    // Negative when the object itself is drawn; Count and Find rely on that to leave out attached
    // parts.
    int32_t m_iAttached;
    Mat4 m_xTransform;
    cln::TObjRenderState m_xState;
    bool m_bWaterClip;
    int32_t m_iFrame;
    int32_t m_iRenderFlags;
    bool m_bNoCullingAtDraw;
    // The state the draw call carries.
    cln::TObjRenderState m_xCallState;
};

class RecRenderer : public cln::IObjRenderer
{
public:
    void SetRenderMode(int32_t p_iMode) override { m_viModes.push_back(p_iMode); }
    void RenderComponent(const cln::TObjDrawCall& p_krCall) override
    {
        // m_xState is the renderer's own state at this moment and the last value is the state
        // passed in the call, so a test can compare the two. The no-culling flag is also read now,
        // since the object may change it after the draw.
        m_vxDrawn.push_back({p_krCall.m_pxObj, p_krCall.m_iGfxID, p_krCall.m_iAttached, p_krCall.m_xTransform, m_xState,
                             p_krCall.m_bWaterClip, p_krCall.m_iFrame, p_krCall.m_iRenderFlags,
                             p_krCall.m_pxObj->IsNoCulling(), p_krCall.m_xState});
    }
    void RenderObject(int32_t p_iGfxID, const Mat4& p_krMatrix) override
    {
        // The id and its matrix go into two lists at the same index, so both must be appended
        // together.
        m_viMarkers.push_back(p_iGfxID);
        m_vxMarkerAt.push_back(p_krMatrix);
    }
    bool GetLinkPose(const CObj&, int32_t p_iLinkIndex, Mat4& po_rxPose) override
    {
        // Poses are keyed by link index alone and hold for every object. For an index the test did
        // not set, the output is left untouched and the result is false.
        auto xIt = m_xPoses.find(p_iLinkIndex);
        if (xIt == m_xPoses.end()) {
            return false;
        }
        po_rxPose = xIt->second;
        return true;
    }
    void BeginBatch() override { ++m_iBatches; }
    void FlushBatch() override { ++m_iFlushes; }
    bool IsInHitTestList(const CObj& p_krObj) override { return m_xHitList.count(&p_krObj) != 0; }
    bool HitTestMesh(const CObj& p_krObj, bool p_bPrecise) override
    {
        m_vbPrecise.push_back(p_bPrecise);
        // Keeps the mask in force during the test, which the final state would no longer show if
        // the caller restores it.
        m_vdwMaskAtTest.push_back(m_xState.m_dwMask1);
        return m_xHits.count(&p_krObj) != 0;
    }
    void SetHitResult(const CObj& p_krObj, bool p_bHit) override
    {
        // Only a miss changes anything: the object leaves the hit list. A reported hit keeps it
        // there.
        if (!p_bHit) {
            m_xHitList.erase(&p_krObj);
        }
    }
    const std::vector<cln::TObjHeatSource>& GetHeatSources() const override { return m_vxHeat; }

    // Counts draws of the object itself, so an object drawn once with two attached parts gives 1.
    int32_t Count(const CObj* p_pkObj) const
    {
        int32_t iCount = 0;
        for (const Drawn& krDrawn : m_vxDrawn) {
            iCount += krDrawn.m_pxObj == p_pkObj && krDrawn.m_iAttached < 0 ? 1 : 0;
        }
        return iCount;
    }
    // Returns the first matching draw, or null if there is none. The pointer goes into m_vxDrawn
    // and is no longer valid once another draw is recorded.
    const Drawn* Find(const CObj* p_pkObj) const
    {
        for (const Drawn& krDrawn : m_vxDrawn) {
            if (krDrawn.m_pxObj == p_pkObj && krDrawn.m_iAttached < 0) {
                return &krDrawn;
            }
        }
        return nullptr;
    }

    std::vector<Drawn> m_vxDrawn;
    std::vector<int32_t> m_viModes;
    std::vector<int32_t> m_viMarkers;
    std::vector<Mat4> m_vxMarkerAt;
    std::map<int32_t, Mat4> m_xPoses;
    // Two separate sets: this one says which objects are up for testing, and m_xHits says which of
    // them HitTestMesh reports as hit.
    std::set<const CObj*> m_xHitList;
    std::set<const CObj*> m_xHits;
    std::vector<bool> m_vbPrecise;
    std::vector<uint32_t> m_vdwMaskAtTest;
    std::vector<cln::TObjHeatSource> m_vxHeat;
    int32_t m_iBatches = 0;
    int32_t m_iFlushes = 0;
};

// Writes pass starts and ends into a journal owned elsewhere, which has to outlive this object.
class RecPasses : public cln::IObjDisplayPasses
{
public:
    explicit RecPasses(std::vector<std::string>& p_rvsJournal) : m_rvsJournal(p_rvsJournal) {}
    void BeginPass(int32_t p_iPass, const char* p_pkName) override
    {
        m_rvsJournal.push_back("begin " + std::to_string(p_iPass) + " " + p_pkName);
    }
    void EndPass() override { m_rvsJournal.push_back("end"); }

private:
    std::vector<std::string>& m_rvsJournal;
};

class RecEnv : public cln::IObjRenderEnv
{
public:
    float GetViewDepth() override { return m_fViewDepth; }
    bool ShowInvisibleObjs() override { return m_bShowInvisible; }
    bool IsVideoActive() override { return m_bVideo; }
    bool IsReflectionClipActive() override { return m_bReflectionClip; }
    // The slot can be read back from the low bits of the colour: slot 3 gives 0xFF000003.
    uint32_t GetPlayerColor(int32_t p_iSlot) override { return 0xFF000000u | static_cast<uint32_t>(p_iSlot); }
    // The slot never equals the player number, since player 2 gets slot 5 and player 5 slot 2.
    // Code that mixes up the two therefore yields a visibly different colour.
    int32_t GetColorSlot(int32_t p_iPlayer) override { return 7 - p_iPlayer; }
    bool IsSequenceRunning() override { return m_bSequence; }
    uint64_t GetSelectionChangeTime() override { return m_iSelectionChange; }
    uint64_t GetTimeMs() override { return m_iNowMs; }
    // FindEntry yields a position, so 0 is a valid find and only a negative value means not
    // selected.
    bool IsInSelection(CClntHndl p_xHandle) override { return m_xSelection.FindEntry(p_xHandle) >= 0; }
    Vec3 GetCameraEye() override { return m_vEye; }
    float GetOBoxDistance(const Vesk::COBox& p_krBox) override
    {
        // Distance is taken to the box centre, not to its nearest side, so expected values can be
        // worked out from the centre and m_vEye.
        const Vec3 vC = p_krBox.GetCenter();
        const float fDx = vC.x - m_vEye.x;
        const float fDy = vC.y - m_vEye.y;
        const float fDz = vC.z - m_vEye.z;
        return std::sqrt(fDx * fDx + fDy * fDy + fDz * fDz);
    }
    float GetMipBias() override { return m_fMipBias; }
    void SetMipBias(float p_fBias) override
    {
        m_fMipBias = p_fBias;
        // std::to_string writes six decimals, so a bias of 0.5 is noted as "mip 0.500000", and a
        // test has to look for exactly that text.
        Note("mip " + std::to_string(p_fBias));
    }
    void FlushRenderMgr() override { Note("flush"); }
    cln::IObjDisplayPasses* GetDisplayPasses() override { return &m_xPasses; }
    bool IsVirtualDay() override { return m_bDay; }
    void DrawPathDebug(CObj&, double) override {}
    bool GetSeaLevel(float& po_rfLevel) override
    {
        // The level is written even when m_bSea is false; the return value alone says whether
        // there is a sea.
        po_rfLevel = 16.0f;
        return m_bSea;
    }
    float GetWaveSeaLevel(float, float, double) override { return 16.5f; }
    bool GetBlockMinHeight(int32_t, int32_t, float& po_rfHeight) override
    {
        po_rfHeight = m_fBlockMin;
        // Shares m_bSea with GetSeaLevel, so one switch turns off both answers. The default
        // minimum of 10 lies below the sea level of 16.
        return m_bSea;
    }
    void SetGhostLighting(bool p_bOn, uint32_t p_dwColor) override
    {
        // The colour is noted in decimal: 0xFF with the light on reads "ghost light on 255".
        Note(std::string("ghost light ") + (p_bOn ? "on " : "off ") + std::to_string(p_dwColor));
    }
    bool HitsActivePick(const CObj& p_krObj) override { return m_xPicked.count(&p_krObj) != 0; }
    bool IsCutSceneLoaded() override { return m_bCutScene; }
    bool GetCursorRay(Vesk::CRay& po_rxRay) override
    {
        po_rxRay = m_xRay;
        return m_bRay;
    }
    uint8_t GetInterfaceAlpha(const YPnt&) override { return m_byAlpha; }
    const Vesk::CDragBox* GetDragBox() override { return &m_xDragBox; }
    const Vesk::CCameraView* GetCameraView() override { return &m_xView; }
    void ShowAllRegions() override {}
    cln::TObjShadowSetup GetShadowSetup() override { return m_xShadow; }
    Vesk::IScapeShadowMaps* GetShadowMaps() override
    {
        // Every request is noted, even though the answer is null until a test sets m_pxShadowMaps.
        Note("shadow map");
        return m_pxShadowMaps;
    }
    bool GetSunDirection(Vec3& po_rvDir) override
    {
        po_rvDir = m_vSun;
        return true;
    }
    bool GetShadowTrees(std::vector<cln::TObjShadowTree>& po_rvxTrees, float& po_rfTreeLod2) override
    {
        po_rvxTrees = m_vxTrees;
        po_rfTreeLod2 = m_fTreeLod2;
        return true;
    }
    cln::TObjCameraFrame GetCameraFrame() override { return {m_vEye, m_vLookAt, Vec3(0.0f, 0.0f, 1.0f)}; }
    // The signs mark start and end, so the journal shows which other notes fall between "skip+"
    // and "skip-".
    void SetSkipDraw(bool p_bOn) override { Note(p_bOn ? "skip+" : "skip-"); }
    void DrawDebugLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_dwColor) override
    {
        m_vxShapes.push_back({"line", p_krvFrom, p_krvTo, 0.0f, 0.0f, p_dwColor});
    }
    void DrawDebugCircle(const Vec3& p_krvCentre, float p_fRadius, uint32_t p_dwColor) override
    {
        m_vxShapes.push_back({"circle", p_krvCentre, Vec3(), p_fRadius, 0.0f, p_dwColor});
    }
    void DrawDebugCone(const Vec3& p_krvApex, const Quat&, float p_fAngle, float p_fLength, uint32_t p_dwColor) override
    {
        // Length goes into the size field and angle into the angle field, the reverse of the
        // parameter order. The rotation is not recorded.
        m_vxShapes.push_back({"cone", p_krvApex, Vec3(), p_fLength, p_fAngle, p_dwColor});
    }
    void RenderShadowTrees() override { Note("shadow trees"); }
    void PreCacheMaterials(bool p_bShadow) override { Note(p_bShadow ? "precache shadow" : "precache"); }
    void BeginShadowReceive() override { Note("receive+"); }
    void EndShadowReceive() override { Note("receive-"); }
    void FlushDebris() override { Note("debris"); }
    void CollectForestCells() override {}
    void SetForestLODs(const float (&)[4], float) override {}
    void RenderTrees() override { Note("trees"); }
    void AddMiragePoint(const Vec3& p_krvPos, float p_fStrength) override
    {
        m_vxMirage.push_back({p_krvPos, p_fStrength});
    }

    void Note(const std::string& p_krText) { m_vsJournal.push_back(p_krText); }
    // Counts lines equal to the whole text; a prefix such as "begin" matches nothing.
    int32_t CountNotes(const std::string& p_krText) const
    {
        int32_t iCount = 0;
        for (const std::string& krLine : m_vsJournal) {
            iCount += krLine == p_krText ? 1 : 0;
        }
        return iCount;
    }

    struct Mirage
    {
        Vec3 m_vPos;
        float m_fStrength;
    };
    // A debug shape: kind, two points, size (radius or length), angle.
    struct Shape
    {
        std::string m_sKind;
        Vec3 m_vA;
        Vec3 m_vB;
        float m_fSize;
        float m_fAngle;
        uint32_t m_dwColor;
    };

    // Declared before m_xPasses, whose initialiser binds a reference to it. A copied RecEnv would
    // have passes that still write to the first one's journal.
    std::vector<std::string> m_vsJournal;
    RecPasses m_xPasses{m_vsJournal};
    float m_fViewDepth = 150.0f;
    bool m_bShowInvisible = false;
    bool m_bVideo = false;
    bool m_bReflectionClip = false;
    bool m_bSequence = false;
    uint64_t m_iSelectionChange = 0;
    // Starts well above zero so that a test can set earlier times by subtraction without wrapping
    // the unsigned value.
    uint64_t m_iNowMs = 100000;
    CObjList m_xSelection;
    Vec3 m_vEye{0.0f, 0.0f, 0.0f};
    float m_fMipBias = 0.0f;
    bool m_bDay = true;
    bool m_bSea = true;
    float m_fBlockMin = 10.0f;
    std::set<const CObj*> m_xPicked;
    // Appended by the sort event: the script's picks.
    std::vector<CObjMgr::TPickRecord> m_vxPickRecords;
    bool m_bCutScene = false;
    // Straight up from high above: hits nothing.
    Vesk::CRay m_xRay{Vec3(0.0f, 0.0f, 1000.0f), Vec3(0.0f, 0.0f, 1.0f)};
    bool m_bRay = true;
    uint8_t m_byAlpha = 0;
    Vesk::CDragBox m_xDragBox;
    Vesk::CCameraView m_xView;
    cln::TObjShadowSetup m_xShadow;
    std::vector<Mirage> m_vxMirage;
    Vesk::IScapeShadowMaps* m_pxShadowMaps = nullptr;
    // Not of unit length: it measures sqrt(2), so code that needs a unit vector has to normalise
    // it.
    Vec3 m_vSun{1.0f, 0.0f, -1.0f};
    std::vector<cln::TObjShadowTree> m_vxTrees;
    float m_fTreeLod2 = 60.0f;
    Vec3 m_vLookAt{0.0f, 1.0f, 0.0f};
    std::vector<Shape> m_vxShapes;
};

class RenderServices : public objtest::ObjServices
{
public:
    const cln::IObjDescSource* GetObjDescs() override { return &m_xSource; }
    bool GetShownBlockBoxes(std::vector<Vesk::CAABox>& po_rvBoxes) override
    {
        // Replaces the caller's list and reports success even when m_vxBlocks is empty.
        po_rvBoxes = m_vxBlocks;
        return true;
    }
    // The & 7 keeps the index inside the eight entries: player 8 reads entry 0 and player -1 reads
    // entry 7.
    int32_t GetRelation(int32_t p_iPlayer) override { return m_aiRelations[p_iPlayer & 7]; }
    bool GetLodView(cln::TLodView& po_rxView) override
    {
        // Counts requests, including those answered with an invalid view, so a test can check how
        // often the view is fetched.
        ++m_iLodViewsAsked;
        po_rxView = m_xLodView;
        return m_xLodView.m_bValid;
    }
    bool GetTerrainBlocks(int32_t& po_riWidth, int32_t& po_riHeight) override
    {
        // One number serves for both sides, so the map is square, 8 by 8 blocks by default.
        po_riWidth = m_iMapBlocks;
        po_riHeight = m_iMapBlocks;
        return true;
    }
    RenderSource m_xSource;
    int32_t m_iMapBlocks = 8;
    cln::TLodView m_xLodView;
    int32_t m_iLodViewsAsked = 0;
    std::vector<Vesk::CAABox> m_vxBlocks;
    int32_t m_aiRelations[8] = {};
};

class RenderObj : public objtest::TestObj
{
public:
    using TestObj::TestObj;
    void SetLookAtRaw(const Vec3& p_krvPos) { m_vLookAtPos = p_krvPos; }
    // Casts away const so that a test can edit the object's own record in place. The pointer is
    // dereferenced without a check, so the object must have a link record.
    cln::CObjLinkRecord& UseLink() { return const_cast<cln::CObjLinkRecord&>(*GetLinkRecord()); }
    void Animate(double p_fTime, int32_t p_iMode) override
    {
        // Counts the call first and then runs the real CObj::Animate, so the object still behaves
        // as usual.
        ++m_aiAnimated[p_iMode == 0 ? 0 : 1];
        CObj::Animate(p_fTime, p_iMode);
    }
    // Animate calls in mode 0 and in any other mode.
    int32_t m_aiAnimated[2] = {};
};

// Render switches as they were, whatever a test changed.
struct SwitchGuard
{
    // Copies the shared switches at construction, so the guard must exist before a test changes
    // any of them.
    SwitchGuard() : m_xSaved(Vesk::RenderSwitches()) {}
    ~SwitchGuard() { Vesk::RenderSwitches() = m_xSaved; }
    Vesk::CRenderSwitches m_xSaved;
};

// The script's side of the hover test: counts the sort events and adds
// the environment's prepared picks.
struct PickEvents : objtest::ObjEvents
{
    void Evt_OnSortHitTestList(std::vector<cln::TObjPickRecord>& p_rvxRecords) override
    {
        ++m_iSorts;
        // The copy is taken before the extra picks are added, so m_vxSorted holds only what was
        // passed in. Each sort event overwrites the previous copy.
        m_vxSorted = p_rvxRecords;
        if (m_pvxInject != nullptr) {
            p_rvxRecords.insert(p_rvxRecords.end(), m_pvxInject->begin(), m_pvxInject->end());
        }
    }
    int32_t m_iSorts = 0;
    std::vector<cln::TObjPickRecord> m_vxSorted;
    const std::vector<cln::TObjPickRecord>* m_pvxInject = nullptr;
};

struct RenderBench
{
    // Connects the parts by address, so a test can still change the renderer, the environment or
    // the events after the bench is built.
    RenderBench()
    {
        m_xMgr.SetObjRenderer(&m_xRenderer);
        m_xMgr.SetRenderEnv(&m_xEnv);
        // Points at the environment's list instead of copying it, so picks added later are still
        // handed over at the next sort event.
        m_xEvents.m_pvxInject = &m_xEnv.m_vxPickRecords;
        m_xServices.m_xMode.SetEvtInterface(&m_xEvents);
    }
    // Bound to entry p_iEntry (graphic id p_iEntry + 1).
    RenderObj* Add(const char* p_pkType, const Vec3& p_krvPos, int32_t p_iEntry = 0, const char* p_pkName = "")
    {
        auto* pxObj = new RenderObj(TypeCode(p_pkType));
        m_xMgr.AddObj(pxObj);
        pxObj->SetName(YStr(p_pkName));
        pxObj->SetPos(p_krvPos.x, p_krvPos.y, p_krvPos.z);
        // The entry is set before CreateGfxInstance so that the instance is made with the binding
        // in place.
        pxObj->SetGraphicSetEntry(0, p_iEntry);
        pxObj->CreateGfxInstance();
        return pxObj;
    }
    // Adds 1 to get from entry to graphic id, so DescOf(0) is the description of id 1. Changes
    // made through it reach every object bound to that entry.
    RenderDesc* DescOf(int32_t p_iEntry) { return &m_xServices.m_xSource.m_axDescs[p_iEntry + 1]; }
    // Prepares once in a new pass.
    bool Prepare(CObj& p_rxObj, const cln::TObjPrepareArgs& p_krArgs = cln::TObjPrepareArgs())
    {
        // The stamp is a shared counter reached by reference. Raising it first makes each call
        // count as a separate pass, even for an object that was just prepared.
        ++cln::ObjPrepareStamp();
        return p_rxObj.PrepareRender(m_xRenderer, p_krArgs);
    }

    // Declared first, so it saves the switches before the other members are built and restores
    // them after all of those are destroyed.
    SwitchGuard m_xGuard;
    RenderServices m_xServices;
    CObjMgr m_xMgr{m_xServices};
    RecRenderer m_xRenderer;
    RecEnv m_xEnv;
    PickEvents m_xEvents;
};

}  // namespace objrender
