#pragma once
// CObjMgr: owns every client object. It registers objects in slots with
// generation-checked handles, finds them by handle, GUID and server handle,
// keeps the side lists (lights, camera blockers, timers), deletes them
// deferred, handles the "SGObjCmd" channel and, in the level editor, sends
// the objects' changes back as command-13 batches. One manager is current
// at a time; handles resolve through it. It is also an engine render module
// (its face "Z_OBJMGR") and shows itself to the script introspection.
#include "clnObjects/clnAnimEvents.h"
#include "clnObjects/clnCameraList.h"
#include "clnObjects/clnBuffDecals.h"
#include "clnObjects/clnClntHndl.h"
#include "clnObjects/clnGfxMgr.h"
#include "clnObjects/clnMsgReceiver.h"
#include "clnObjects/clnObjBuckets.h"
#include "clnObjects/clnObjGrid.h"
#include "clnObjects/clnObjList.h"
#include "clnObjects/clnObjLod.h"
#include "clnObjects/clnObjMgrModule.h"
#include "clnObjects/clnObjMgrSettings.h"
#include "clnObjects/clnObjOverlays.h"
#include "clnObjects/clnObjRenderIf.h"
#include "clnObjects/clnObjServices.h"
#include "clnObjects/clnObjTable.h"
#include "clnObjects/clnProjectileMgrCln.h"
#include "yem/yMsgBlock.h"
#include "yem/yQuat.h"
#include "yem/yStr.h"
#include "yem/yTweakHub.h"
#include "zem/zemCmdObjBatch.h"
#include "zem/zemCmdObjHandler.h"
#include "zsl/zslIntrospection.h"
#include "zsl/zslScriptLife.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CGhost;
class CObj;

namespace Vesk {
class CLightRenderer;
class CParticleMgr;
class IScapeShadowMaps;
struct TShadowMapRecord;
struct TShadowSettings;
}  // namespace Vesk

namespace cln {
class IObjDebris;
}

namespace cln {
class CObjPlaceCheckerCln;
}

class CObjMgr : public CIntrospectionNode,
                public cln::IMsgReceiver,
                private ZEM::CObjUpdateHandler,
                private ZEM::CObjBatchSender
{
public:
    // The side-list type codes.
    static constexpr uint32_t kdwTypeLight = 0x5448474C;     // "LGHT"
    static constexpr uint32_t kdwTypeAtmo = 0x4F4D5441;      // "ATMO"
    static constexpr uint32_t kdwTypeBuilding = 0x47444C42;  // "BLDG"
    static constexpr uint32_t kdwTypeTimer = 0x454D4954;     // "TIME"
    static constexpr uint32_t kdwTypeFlag = 0x4C464F44;      // "DOFL"
    // An update with any of these bits moves the placement occupancy.
    static constexpr uint32_t kdwPlaceUpdateMask = ZEM::kdwUpdateWallMapMask;
    static constexpr int32_t kiVisPathFrames = 128;

    explicit CObjMgr(cln::IObjServices& p_rxServices);
    ~CObjMgr() override;
    CObjMgr(const CObjMgr&) = delete;
    CObjMgr& operator=(const CObjMgr&) = delete;

    // The manager handles resolve through; null while none exists.
    static CObjMgr* Get() { return ms_pxCurrent; }
    cln::IObjServices& GetServices() { return m_rxServices; }
    // The current mode, null without one.
    cln::IModeView* GetMode() const { return m_rxServices.GetMode(); }

    // ---- registration and lookup ----
    CClntHndl AddObj(CObj* p_pxObj);
    // Slot, handle and grid entry only, for objects no message names.
    CClntHndl AddLocalObj(CObj* p_pxObj);
    // Unregisters a live object without destroying it.
    void RemoveObj(CClntHndl p_xHandle);
    void RemoveLocalObj(CClntHndl p_xHandle);
    CObj* GetObjByHandle(CClntHndl p_xHandle) const { return m_xTable.Find(p_xHandle); }
    CObj* GetObj(const CGuid& p_krGuid) const
    {
        return p_krGuid.IsNull() ? nullptr : GetObjByHandle(m_xGuids.Find(p_krGuid));
    }
    CObj* GetMirrorObjFromSrvHandle(int32_t p_iHndl) const
    {
        return GetObjByHandle(m_xSrvHandles.Find(static_cast<uint32_t>(p_iHndl)));
    }
    // Null outside 0..NumObjects() - 1.
    CObj* GetObjByID(int32_t p_iIndex) const;
    int32_t NumObjects() const { return static_cast<int32_t>(m_vpxObjects.size()); }
    CObj* FindObjByName(const YStr& p_krName) const;
    int32_t BeginIter() const { return 0; }
    // The next registered object by slot; false at the end.
    bool GetNextObj(int32_t& p_riIter, CObj*& po_rpxObj) const;
    bool GetNextObj(int32_t& p_riIter, CClntHndl& po_rxHandle) const;

    // ---- deletion ----
    // Marks the object and queues its handle once; it stays registered until
    // ProcessDeletions.
    void DeleteObj(CClntHndl p_xHandle);
    void ProcessDeletions();
    void DeleteAllObjs();

    // ---- frame ----
    void SetEnable(bool p_bOn) { m_bEnabled = p_bOn; }
    void Update();
    void InvalidateTechTrees(int32_t p_iPlayer);
    // Every live object's graphic state is set up again.
    void ResetObjGraphics();
    // The flag animation of every "DOFL" object.
    void UpdateFlaps();
    // A copy of the objects under the cursor.
    CObjList GetHoveredObjs() const { return m_xHovered; }
    CObjList& GetHoveredList() { return m_xHovered; }
    float GetCameraBlockerHeight(float p_fX, float p_fY) const;
    void MoveObjInGrid(CObj& p_rxObj);
    // Every object as a pyramid in an OBJ text file; a name scripts may not
    // write, or a file that does not open, writes nothing.
    void ExportObjBoxes(const YStr& p_krsFileName);
    // A client-only object of a class for the sequencer; null when the class
    // or its graphic-set entry is unknown.
    CObj* CreateTempObj(const YStr& p_krClass, const CGuid& p_krGuid, const Vec3& p_krvPos, const Quat& p_krxRot);
    cln::CObjGrid& GetGrid() { return m_xGrid; }
    cln::CProjectileMgrCln& GetProjectileMgr() { return m_xProjectiles; }
    // Moves the object's entry in the GUID index along.
    void SetObjGuid(CObj& p_rxObj, const CGuid& p_krGuid);

    // ---- sequence cameras (clnObjMgrCameras.cpp) ----
    cln::CCameraList& GetCameras() { return m_xCameras; }
    CCameraInfo* NewCamera() { return m_xCameras.NewCamera(); }
    void DeleteCamera(CCameraInfo* p_pxCamera) { m_xCameras.DeleteCamera(p_pxCamera); }
    void DeleteAllCameras() { m_xCameras.DeleteAllCameras(); }
    CCameraInfo* FindCameraByGuid(const CGuid& p_krGuid) const { return m_xCameras.FindCameraByGuid(p_krGuid); }
    CCameraInfo* FindCameraByName(const YStr& p_krName) const { return m_xCameras.FindCameraByName(p_krName); }
    // The application's frame tick: every camera at the game time, while
    // the manager is enabled.
    void AnimateCameras();

    // ---- effects (clnObjMgrEffects.cpp) ----
    // The graphic sets' effect descriptions by animation.
    cln::CAnimEventTable& GetAnimEvents() { return m_xAnimEvents; }
    const cln::CPendingEffects& GetPendingEffects() const { return m_xPendingEffects; }
    // The effect starts for the owner at a game time: at once for the
    // invalid time -1.0, else it waits in the pending list when it lies
    // 0.2 s ago to 5 s ahead; other requests are dropped (false).
    bool ScheduleEffect(CObj& p_rxOwner, const ZEM::CEffectInfo& p_krInfo, double p_fStart);
    // Starts the effects of the object's graphic entry and event index whose
    // trigger frame lies in (p_iFrom, p_iTo].
    void TriggerAnimEvents(CObj& p_rxObj, int32_t p_iEventIndex, int32_t p_iFrom, int32_t p_iTo);
    // The pending tick: entries too late go, due ones start for their owner
    // while it lives.
    void StepPendingEffects();
    const std::vector<CClntHndl>& GetTimerObjects() const { return m_vxTimers; }
    const std::vector<CObj*>& GetLights() const { return m_vpxLights; }
    // Not owned; null: the light objects light nothing.
    void SetLightRenderer(Vesk::CLightRenderer* p_pxLights) { m_pxLightRenderer = p_pxLights; }
    // Its sources die with the objects: DeleteAllObjs removes them all.
    void SetParticleMgr(Vesk::CParticleMgr* p_pxParticles) { m_pxParticleMgr = p_pxParticles; }
    // The visible light objects become the light renderer's lights of the
    // frame; the application's tick calls it before rendering.
    void UpdateLights();
    // The level editor's light shapes while ShowLightHelpers is on.
    void RenderLightHelpers();
    const std::vector<CObj*>& GetCameraBlockers() const { return m_vpxCameraBlockers; }

    // ---- the "SGObjCmd" channel ----
    bool HandleObjCmd(const CEvtPointer& p_krMsg);
    bool HandleMsg(CConnection& p_rxFrom, const CEvtPointer& p_krMsg) override;
    // The editor's change list: one entry per handle, bits OR'd.
    void MarkChanged(CClntHndl p_xHandle, uint32_t p_dwBits);
    void SendChanges();
    int32_t NumPendingChanges() const { return static_cast<int32_t>(m_vxPending.size()); }
    // Created, deleted and updated objects so far.
    uint64_t GetCreatedCount() const { return m_aiCounts[0]; }
    uint64_t GetDeletedCount() const { return m_aiCounts[1]; }
    uint64_t GetUpdatedCount() const { return m_aiCounts[2]; }
    int32_t GetAlarmSignGfx() const { return m_iAlarmSignGfx; }
    int32_t GetDisguiseSignGfx() const { return m_iDisguiseSignGfx; }
    // Looks the sign entries up while they are unknown.
    void CacheSignGfx();

    // ---- start-up, settings, level of detail, screen queries
    // (clnObjMgrInit.cpp, clnObjMgrLod.cpp) ----
    static constexpr int32_t kiLodTextures = 3;
    static constexpr uint32_t kdwLodDebugColor = 0xFFFFFFFFu;
    // Registers the face and the embedded modules, reads the settings and
    // the buff decals.
    bool Init();
    // The graphic-set manager, the LOD textures and the placement checker;
    // false when the graphic sets cannot be read.
    bool InitGraphics();
    cln::CGfxMgr& GetGfxMgr() { return m_xGfxMgr; }
    cln::CObjMgrModule& GetModule() { return m_xModule; }
    const cln::TObjMgrSettings& GetSettings() const { return m_xSettings; }

    // CIntrospectionNode.
    YStr GetName() const override { return YStr("Client.CObjMgr"); }
    bool HasValue() const override { return false; }
    YStr GetChildName(int32_t p_iIndex) const override;
    // Ends with the manager: a script's wrapper then reports VM error 4.
    const CClassInstance::CLifePtr& GetScriptLife() const { return m_xScriptLife.Get(); }

    // The script switches.
    bool GetEnable() const { return m_bEnabled; }
    void EnableHitTest(bool p_bOn) { m_xSettings.m_bHitTest = p_bOn; }
    bool IsHitTestEnabled() const { return m_xSettings.m_bHitTest; }
    void ShowObjNamesEnable(bool p_bOn) { m_xSettings.m_bShowObjNames = p_bOn; }
    bool ShowObjNamesIsEnabled() const { return m_xSettings.m_bShowObjNames; }
    void ShowRegionNamesEnable(bool p_bOn) { m_xSettings.m_bShowRegionNames = p_bOn; }
    bool ShowRegionNamesIsEnabled() const { return m_xSettings.m_bShowRegionNames; }
    void ShowLevelIconsEnable(bool p_bOn) { m_xSettings.m_bShowLevelIcons = p_bOn; }
    bool ShowLevelIconsIsEnabled() const { return m_xSettings.m_bShowLevelIcons; }
    void ShowLevelIconsOnSelectionEnable(bool p_bOn) { m_xSettings.m_bLevelIconsOnSelection = p_bOn; }
    bool ShowLevelIconsOnSelection() const { return m_xSettings.m_bLevelIconsOnSelection; }
    void ShowLevelIconsForForeignUnitsEnable(bool p_bOn) { m_xSettings.m_bLevelIconsForForeignUnits = p_bOn; }
    bool ShowLevelIconsForForeignUnits() const { return m_xSettings.m_bLevelIconsForForeignUnits; }
    void ShowHeroGlowsEnable(bool p_bOn) { m_xSettings.m_bShowHeroGlows = p_bOn; }
    bool ShowHeroGlows() const { return m_xSettings.m_bShowHeroGlows; }
    void ShowLightHelpersEnable(bool p_bOn) { m_xSettings.m_bShowLightHelpers = p_bOn; }
    bool ShowLightHelpers() const { return m_xSettings.m_bShowLightHelpers; }
    void ShowSoundHelpersEnable(bool p_bOn) { m_xSettings.m_bShowSoundHelpers = p_bOn; }
    bool ShowSoundHelpers() const { return m_xSettings.m_bShowSoundHelpers; }
    // New sound-event definitions: every object is marked to resolve its
    // sound events again.
    void RefreshSoundEvents();

    // The object-name display table.
    void ShowObjNamesSetType(uint32_t p_dwType, bool p_bEnable, uint32_t p_dwColor)
    {
        m_xNameTable.SetType(p_dwType, p_bEnable, p_dwColor);
    }
    void ShowObjNamesGetType(uint32_t p_dwType, bool& po_rbEnable, uint32_t& po_rdwColor) const
    {
        po_rbEnable = m_xNameTable.GetType(p_dwType, po_rdwColor);
    }
    void ShowObjNamesClrTypes() { m_xNameTable.Clear(); }
    const cln::CObjNameTable& GetNameTable() const { return m_xNameTable; }

    const std::vector<cln::TBuffDecal>& GetBuffDecals() const { return m_vxBuffDecals; }
    // The LOD textures' indices in the debris renderer's list (-1 none).
    int32_t GetLodTexture(int32_t p_iIndex) const;

    // Geometry detail: re-read, clamped, the character and animal borders
    // interpolated.
    void UpdateDetailLevel();
    void SetDetailLevel() { UpdateDetailLevel(); }
    float GetDetailLevel() const { return m_fGeometryDetail; }
    cln::CLodBorders& GetLodBorders() { return m_xLodBorders; }
    cln::CDetailLevelCtrl& GetDetailCtrl() { return m_xDetailCtrl; }
    float GetLodOff() const { return m_xLodBorders.GetLodOff(); }
    // 0 off, 2 detailed, any other value short.
    void SetLodDebugMode(int32_t p_iMode) { m_iLodDebugMode = p_iMode; }
    int32_t GetLodDebugMode() const { return m_iLodDebugMode; }
    // -1 none; else the level of every character and animal.
    void SetLodOverride(int32_t p_iLevel) { m_iLodOverride = p_iLevel; }
    // The "LOD"/"enable tweaks" level (0..2).
    void SetLodTweakLevel(int32_t p_iLevel) { m_iLodTweaks = p_iLevel; }
    // 0 (finest) .. 4, -1 too far; a null object uses the general row.
    int32_t GetLODLevel(const CObj* p_pkObj, float p_fDistance);
    // Draws and empties the debug records.
    void DrawLODDebug();
    int32_t NumLodDebugRecords() const { return static_cast<int32_t>(m_vxLodDebug.size()); }
    // The frame's level-of-detail steps before listing the objects (the
    // tweak override, the general row from the controller) and after (the
    // controller's next borders).
    void BeginLodFrame();
    void EndLodFrame();
    // The frame render; the face calls it when the scene pass presents.
    void Render();

    // The object's local box at its position projects into the viewport
    // and the object is fog-visible.
    bool CheckObjInScreen(const CObj* p_pkObj);
    // The objects in the shown terrain blocks that CheckObjInScreen keeps,
    // each once, in order of discovery.
    CObjList GetScreenObjs();
    int32_t GetTimerObjects(CObjList& po_rxTimerObjects) const;
    // Empties the hovered and the extended hovered list.
    void ClearSelectionArrays();
    CObjList GetExtHoveredObjs() const { return m_xExtHovered; }
    CObjList& GetExtHoveredList() { return m_xExtHovered; }
    // ---- frame render (clnObjRender*.cpp, clnObjHover.cpp) ----
    using TPickRecord = cln::TObjPickRecord;
    // One listed object of the frame.
    struct TRenderEntry
    {
        CObj* m_pxObj = nullptr;
        float m_fDist = 0.0f;
        int32_t m_iLod = 0;
        int32_t m_iSubPass = 0;
    };
    using TGroundMarker = cln::TOverlayGroundMarker;

    // Not owned; null until the object renderer exists (objects are then
    // listed but not drawn).
    void SetObjRenderer(cln::IObjRenderer* p_pxRenderer) { m_pxObjRenderer = p_pxRenderer; }
    cln::IObjRenderer* GetObjRenderer() const { return m_pxObjRenderer; }
    // Not owned; null: every member is absent.
    void SetRenderEnv(cln::IObjRenderEnv* p_pxEnv) { m_pxRenderEnv = p_pxEnv; }
    cln::IObjRenderEnv* GetRenderEnv() const { return m_pxRenderEnv; }
    // Not owned; the display-state passes an environment without its own
    // passes uses.
    void SetDisplayPasses(cln::IObjDisplayPasses* p_pxPasses) { m_pxDisplayPasses = p_pxPasses; }
    cln::IObjDisplayPasses* GetDisplayPasses() const { return m_pxDisplayPasses; }
    // The name prefixes of the hero characters (3.0 glow rings).
    void SetHeroPrefixes(const std::vector<YStr>& p_krvsPrefixes) { m_vsHeroPrefixes = p_krvsPrefixes; }
    void SetBuffDecals(const std::vector<cln::TBuffDecal>& p_krvxDecals) { m_vxBuffDecals = p_krvxDecals; }
    void SetNoCulling(bool p_bOn) { m_xSettings.m_bNoCulling = p_bOn; }
    void SetClipDist(float p_fDist) { m_xSettings.m_fClipDist = p_fDist; }
    void SetObjectMipBias(float p_fBias) { m_xSettings.m_fMipMapBias = p_fBias; }
    void RenderIgnoreListAdd(uint32_t p_dwType) { m_vdwRenderIgnore.push_back(p_dwType); }
    void RenderIgnoreListClear() { m_vdwRenderIgnore.clear(); }
    const std::vector<TRenderEntry>& GetRenderList() const { return m_vxRenderList; }
    const std::vector<TGroundMarker>& GetGroundMarkers() const { return m_vxGroundMarkers; }
    const std::vector<CObj*>& GetSimpleShadowObjs() const { return m_vpxSimpleShadows; }
    std::vector<TPickRecord>& UsePickRecords() { return m_vxPickRecords; }
    CObjList& GetDragboxList() { return m_xDragbox; }
    CObjList GetDragboxObjs() const { return m_xDragbox; }
    void IncludeHoveredObj(CClntHndl p_xHandle) { m_xExtHovered.Include(p_xHandle); }
    void ExcludeHoveredObj(CClntHndl p_xHandle);
    CClntHndl GetHitObj() const { return m_xHitObj; }
    void SetDumpRenderList(bool p_bOn) { m_bDumpRenderList = p_bOn; }
    // The hover test: pick records of the listed objects (and their
    // children) under the cursor, unless the cursor is over the interface.
    void CollectHitList(const std::vector<TRenderEntry>& p_krvCandidates);
    // Marks the listed objects inside the mode's active drag box for the
    // pick tests of their preparation.
    void MarkDragBoxObjs(const std::vector<TRenderEntry>& p_krvCandidates);
    // Not owned; null: no simple shadows (one Info line).
    // The overlays draw through the same renderer.
    void SetDebris(cln::IObjDebris* p_pxDebris)
    {
        m_pxDebris = p_pxDebris;
        m_xOverlays.SetDebris(p_pxDebris);
    }
    cln::IObjDebris* GetDebris() const { return m_pxDebris; }
    // The listed objects' and the shown trees' ground quads; the list is
    // empty afterwards.
    void RenderSimpleShadows();
    // Draws the casters into shadow map 0; the frame render runs it while
    // shadow maps are on.
    void RenderShadowMap();

    // ---- overlays, ghosts, signs, names and placement
    // (clnObjMgrOverlays.cpp, clnObjMgrGhosts.cpp) ----
    cln::CObjOverlays& GetOverlays() { return m_xOverlays; }
    // An object's info icon A (0: icon 13 in red) or B (1: icon 12 in blue)
    // at the position: the icon of that number while the list still holds
    // it, else a new one. Gives the icon's number.
    int32_t ShowInfoIcon(int32_t p_iKind, int32_t p_iSerial, const Vec3& p_krvPos);
    // Its time to live 0, cleared and deleted; a number no icon has is
    // ignored.
    void HideInfoIcon(int32_t p_iSerial);
    // The marker at the graphic-set entry of that name; none for an empty
    // or unknown name. A radius above 0 adds a ring.
    void SetPosiotionMarker(const YStr& p_krsGfx, const Vec3& p_krvPos, float p_fRadiusRngMark = 0.0f);
    void ClearPosiotionMarker();
    // The marker's entry is looked up again by its name.
    void ForgetMarkerGfx();
    // The ghost's index; the owner is the mode's local player.
    int32_t AddGhost(const YStr& p_krsObjClass);
    void CreateGhost(const YStr& p_krsObjClass);
    // Deletes every ghost.
    void DeleteGhost();
    CGhost* GetGhost() const { return GetGhostIndex(0); }
    // Null outside the list.
    CGhost* GetGhostIndex(int32_t p_iIndex) const;
    int32_t NumGhosts() const { return static_cast<int32_t>(m_vpxGhosts.size()); }
    bool SetGhostClass(int32_t p_iIndex, const YStr& p_krsObjClass);
    void QueueAlarmSign(const Mat4& p_krxMatrix) { m_vxAlarmSigns.push_back(p_krxMatrix); }
    void QueueDisguiseSign(const Mat4& p_krxMatrix) { m_vxDisguiseSigns.push_back(p_krxMatrix); }
    int32_t NumQueuedSigns() const { return static_cast<int32_t>(m_vxAlarmSigns.size() + m_vxDisguiseSigns.size()); }
    // Draws the queued disguise signs and empties both queues.
    void RenderSigns();
    void RenderObjNames();
    cln::CObjPlaceCheckerCln& GetObjPlaceChecker() { return *m_pxPlaceChecker; }
    // The game mode's object pass, in its order.
    void RenderGameObjectPass();
    // The level editor's two passes: what of them this manager draws.
    void RenderEditorObjectPass1();
    void RenderEditorObjectPass2();

private:
    void RenderGhosts(const Vec3& p_krvEye, int32_t p_iPlayer);
    void RenderPositionMarker();
    void RenderEditorCameras();
    void CollectCandidates(std::vector<CObj*>& po_rvpxCandidates);
    void StepUndrawn(const std::vector<CObj*>& p_krvpxCandidates, int32_t p_iPlayer, double p_fTime);
    void ListCandidate(CObj& p_rxObj, const Vec3& p_krvEye, int32_t p_iPlayer, bool p_bEditor, double p_fTime);
    bool CameraInsideBuilding(const CObj& p_krObj, const Vec3& p_krvEye) const;
    void AddHeroGlow(CObj& p_rxObj);
    void AddBuffMarkers(CObj& p_rxObj, int32_t p_iPlayer, bool p_bMarkers);
    void SortRenderList();
    void RenderSubPass(int32_t p_iPass, double p_fTime, bool p_bEditor, bool p_bSequence, bool p_bDay);
    void RenderEntry(const TRenderEntry& p_krEntry, double p_fTime, bool p_bEditor, bool p_bSequence, bool p_bDay);
    void AddSimpleShadow(CObj& p_rxObj, uint32_t p_dwTypeBits);
    void ChooseHover();
    // False when the renderer's list is full.
    bool AddObjLight(Vesk::CLightRenderer& p_rxLights, CObj& p_rxObj, cln::IObjRenderEnv& p_rxEnv);
    // The object's box, raised to the waves for floating objects.
    Vesk::COBox PickBox(const CObj& p_krObj, double p_fTime) const;
    void PickObj(CObj& p_rxObj, const Vesk::CRay& p_krRay, const Vec3& p_krvEye, bool p_bEditor, double p_fTime,
                 int32_t p_iDepth);
    void FeedMirage(const Vec3& p_krvEye);
    // Sets the simple-shadow switch from the shadow setup; whether any
    // simple shadow is drawn.
    bool SimpleShadowsWanted();
    void RenderTreeShadows(cln::IObjRenderEnv& p_rxEnv, const Vec3& p_krvEye, const Vec3& p_krvSun);
    static int32_t ShadowMapSlot(Vesk::IScapeShadowMaps& p_rxMaps);
    void CollectShadowCasters(const Vesk::TShadowMapRecord& p_krRecord, float p_fMaxDistance);
    bool ShadowCasterPasses(const CObj& p_krObj, const Vesk::TShadowMapRecord& p_krRecord,
                            const Vesk::TShadowSettings& p_krSettings, const Vec3& p_krvEye, int32_t p_iPlayer);
    void DrawShadowCaster(CObj& p_rxObj, Vesk::IScapeShadowMaps& p_rxMaps, int32_t p_iSlot, double p_fTime,
                          bool p_bNoCloth);

    cln::IObjRenderer* m_pxObjRenderer = nullptr;
    cln::IObjRenderEnv* m_pxRenderEnv = nullptr;
    cln::IObjDisplayPasses* m_pxDisplayPasses = nullptr;
    // Asked once as each frame render begins.
    cln::TObjFrameValues m_xFrame;
    bool m_bFrameNoCloth = false;
    std::vector<YStr> m_vsHeroPrefixes;
    std::vector<uint32_t> m_vdwRenderIgnore;
    std::vector<TRenderEntry> m_vxRenderList;
    std::vector<TRenderEntry> m_vxSortScratch;
    std::vector<TGroundMarker> m_vxGroundMarkers;
    std::vector<CObj*> m_vpxSimpleShadows;
    cln::IObjDebris* m_pxDebris = nullptr;
    bool m_bDebrisAbsentLogged = false;
    std::vector<cln::TObjShadowTree> m_vxShadowTrees;
    std::vector<CObj*> m_vpxShadowCasters;
    std::vector<CObj*> m_vpxCandidates;
    std::vector<TPickRecord> m_vxPickRecords;
    std::vector<Vesk::CAABox> m_vxBlockBoxes;
    CObjList m_xDragbox;
    CClntHndl m_xHitObj;
    int32_t m_iFramesWithoutPick = 0;
    bool m_bDumpRenderList = false;
    bool m_bClothCollisionsOff = true;
    cln::TObjShadowSetup m_xShadow;
    bool m_bFXTest = false;
    // Where each sub-pass begins in the sorted render list, and the end.
    int32_t m_aiSubPassStart[6] = {};
    // ---- end of the frame render's members ----

    struct TPendingChange
    {
        uint32_t m_dwBits = 0;
        CClntHndl m_xHandle;
    };

    void AddToSideLists(CObj& p_rxObj);
    void RemoveFromSideLists(CObj& p_rxObj);
    int32_t ModeKind() const;
    IEvtInterface* Events() const;
    bool OnCreate(const CMsgBlock& p_krBlock);
    bool OnClassUpdate(const CMsgBlock& p_krBlock);
    bool OnDelete(const CMsgBlock& p_krBlock);
    bool OnUpdates(const CMsgBlock& p_krBlock);
    bool OnSound(const CMsgBlock& p_krBlock);
    // An entry's object, when it takes updates now; kept for the entry.
    CObj* TakeBatchObj(uint32_t p_iHandle);
    // The object of a batch entry, from the entry's first look-up when the
    // handle matches and the object still lives.
    CObj* BatchObj(uint32_t p_iHandle) const;
    // Base-only masks skip the archive; any other record goes through it.
    bool ReadBatchRecord(CObj* p_pxObj, uint32_t p_iHandle, const uint8_t* p_pkBody, uint32_t p_iBody,
                         int64_t p_iBatchTime, uint32_t& po_rdwMask);
    void ReactToBatchUpdate(CObj& p_rxObj, uint32_t p_dwMask);
    void StepSelection();
    // A 128th of the objects refresh their paths against the visible area.
    void RefreshVisPaths();

    // ZEM::CObjUpdateHandler. An entry is one look-up, its record and the
    // reactions; the three-step calls are the same on the entry's object.
    EEntry ReadEntry(uint32_t p_iHandle, const uint8_t* p_pkBody, uint32_t p_iBody, int64_t p_iBatchTime) override;
    bool AcceptsUpdate(uint32_t p_iHandle) override;
    bool ReadChangeRecord(uint32_t p_iHandle, YArc& p_rxArc, int64_t p_iBatchTime, uint32_t& po_rdwMask) override;
    bool ReadChangeBytes(uint32_t p_iHandle, const uint8_t* p_pkBody, uint32_t p_iBody, int64_t p_iBatchTime,
                         uint32_t& po_rdwMask) override;
    void OnObjUpdated(uint32_t p_iHandle, uint32_t p_dwMask) override;
    // ZEM::CObjBatchSender.
    bool SendObjBatch(const CEvtPointer& p_krBlock) override;

    static CObjMgr* ms_pxCurrent;

    cln::IObjServices& m_rxServices;
    cln::CGfxMgr m_xGfxMgr;
    cln::CAnimEventTable m_xAnimEvents;
    cln::CPendingEffects m_xPendingEffects;
    std::vector<cln::SPendingEffect> m_vxDueEffects;
    cln::CObjTable m_xTable;
    std::vector<CObj*> m_vpxObjects;
    cln::CGuidBuckets m_xGuids;
    cln::CSrvHandleBuckets m_xSrvHandles;
    cln::CObjGrid m_xGrid;
    std::vector<CObj*> m_vpxLights;
    Vesk::CLightRenderer* m_pxLightRenderer = nullptr;
    Vesk::CParticleMgr* m_pxParticleMgr = nullptr;
    std::vector<CObj*> m_vpxCameraBlockers;
    std::vector<CClntHndl> m_vxTimers;
    std::vector<CClntHndl> m_vxDeletions;
    std::vector<TPendingChange> m_vxPending;
    CObjList m_xHovered;
    CObj* m_pxBatchObj = nullptr;
    ZEM::CObjUpdateBatch m_xBatch;
    // Running numbers of the sequencer's objects per class name.
    std::map<std::string, int32_t> m_xTempCounts;
    uint64_t m_aiCounts[3] = {};
    int32_t m_iAlarmSignGfx = -1;
    int32_t m_iDisguiseSignGfx = -1;
    int32_t m_iVisPathFrame = 0;
    bool m_bEnabled = true;
    CZslScriptLife m_xScriptLife;

    // ---- start-up, settings, level of detail ----
    void InitRegisterModules();
    void InitLevelIconOptions();
    void InitShadowsAndGrid();
    void RegisterLodTweaks();

    cln::CObjMgrModule m_xModule{*this};
    cln::TObjMgrSettings m_xSettings;
    cln::CObjNameTable m_xNameTable;
    std::vector<cln::TBuffDecal> m_vxBuffDecals;
    int32_t m_aiLodTextures[kiLodTextures] = {-1, -1, -1};
    cln::CLodBorders m_xLodBorders;
    cln::CDetailLevelCtrl m_xDetailCtrl{m_xLodBorders};
    float m_fGeometryDetail = cln::kfGeometryDetailDefault;
    int32_t m_iLodDebugMode = 0;
    int32_t m_iLodOverride = -1;
    int32_t m_iLodTweaks = 0;
    std::vector<cln::TLodDebugRecord> m_vxLodDebug;
    // Within a frame render the camera stands still: its view is asked at
    // the first character or animal only.
    bool m_bLodFrame = false;
    bool m_bLodFrameViewAsked = false;
    cln::TLodView m_xLodFrameView;
    // Registered on first need, removed from the hub with the manager.
    std::vector<std::unique_ptr<YTweakVar>> m_vpxLodTweaks;
    std::unique_ptr<YTweakBool> m_pxWalkPathTweak;
    CObjList m_xExtHovered;

    // ---- overlays, ghosts, signs, placement ----
    cln::CObjOverlays m_xOverlays;
    YStr m_sMarkerGfx;
    Vec3 m_vMarkerPos;
    std::vector<std::unique_ptr<CGhost>> m_vpxGhosts;
    std::vector<Mat4> m_vxAlarmSigns;
    std::vector<Mat4> m_vxDisguiseSigns;
    std::unique_ptr<cln::CObjPlaceCheckerCln> m_pxPlaceChecker;
    // Its markers are queued for deletion before the objects go.
    cln::CCameraList m_xCameras{*this};
    // Last: its projectiles leave the table and the grid before those go.
    cln::CProjectileMgrCln m_xProjectiles{*this};
};
