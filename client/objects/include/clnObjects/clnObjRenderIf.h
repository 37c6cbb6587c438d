#pragma once
// What the per-object render preparation and the manager's frame render
// need of the object renderer and of the neighbours that are not built yet
// (animations, paths, overlays, ghosts, picking, shadows, the forest, the
// video player, the scape manager's sea). The object renderer is absent
// until its subsystem lands: the manager then lists objects but draws
// none. Every other absent member is skipped with one Info line on
// "Zem.Client.ObjMgr"; tests record.
#include "clnObjects/clnClntHndl.h"
#include "veskCore/veskBox.h"
#include "yem/yMat.h"
#include "yem/yQuat.h"
#include "yem/yRect.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

class CObj;
class CObjMgr;

namespace Vesk {
class CCameraView;
class CDragBox;
class CModule;
class IScapeShadowMaps;
}  // namespace Vesk

namespace cln {

class IObjDesc;
class IObjDescSource;
class IObjGhost;
class IObjRenderEnv;

// What stays the same for a whole frame render, asked once per frame
// instead of once per object.
struct TObjFrameValues
{
    bool m_bEditor = false;
    bool m_bShowInvisible = false;
    bool m_bReflectionClip = false;
    float m_fViewDepth = 150.0f;
    float m_fBuildingScale = 1.0f;
    float m_fCharacterScale = 1.0f;
    const IObjDescSource* m_pkDescs = nullptr;
    // The environment the values came from, for the per-object calls.
    IObjRenderEnv* m_pxEnv = nullptr;
    // "Client/ShowSelectionVolumes".
    bool m_bShowSelectionVolumes = false;
    // The colour slot of each player 0..7.
    int32_t m_aiColorSlots[8] = {};
};

// The values from the environment and the current manager.
TObjFrameValues ObjFrameValues(IObjRenderEnv& p_rxEnv);

// The object renderer's per-object render state record.
struct TObjRenderState
{
    uint32_t m_dwMask0 = 0;
    uint32_t m_dwMask1 = 0;
    int32_t m_iColorEntry = -1;
    // Flag-word bit 25 inverted, and bit 26.
    bool m_bSwitchA = false;
    bool m_bSwitchB = false;
};

// The pass values of one PrepareRender call.
struct TObjPrepareArgs
{
    double m_fTime = 0.0;
    // Handed to the renderer's mode selection and to Animate.
    int32_t m_iRenderMode = 0;
    int32_t m_iPassValue = 0;
    // Drawn as a dynamic, animated mesh.
    bool m_bDynamic = false;
    // 255: the object's own; bits 0..2 go to the renderer.
    uint8_t m_byCategory = 255;
    int32_t m_iChildPassValue = 0;
    int32_t m_iRenderFlags = 0;
    // Null: the values are asked at each preparation.
    const TObjFrameValues* m_pkFrame = nullptr;
};

// One RenderComponent call: the object itself (attached index -1) or one
// of its attached graphics.
struct TObjDrawCall
{
    CObj* m_pxObj = nullptr;
    const IObjDesc* m_pkDesc = nullptr;
    int32_t m_iGfxID = -1;
    int32_t m_iAttached = -1;
    int32_t m_iFrame = 0;
    Mat4 m_xTransform;
    uint8_t m_byCategoryBits = 0;
    int32_t m_iPassValue = 0;
    int32_t m_iChildPassValue = 0;
    bool m_bDynamic = false;
    int32_t m_iRenderFlags = 0;
    bool m_bWaterClip = false;
    TObjRenderState m_xState;
};

struct TObjHeatSource
{
    int32_t m_iKind = 0;
    Vec3 m_vPos;
};

// The object renderer `CGFXObjRenderer` as the object manager uses it.
class IObjRenderer
{
public:
    virtual ~IObjRenderer() = default;

    TObjRenderState& State() { return m_xState; }
    virtual void SetRenderMode(int32_t p_iMode) = 0;
    // Draws one description and fills the poses of its link points.
    virtual void RenderComponent(const TObjDrawCall& p_krCall) = 0;
    // The position marker of the level editor.
    virtual void RenderObject(int32_t p_iGfxID, const Mat4& p_krMatrix) = 0;
    // The world pose of the object's link point after its last draw;
    // false while not valid.
    virtual bool GetLinkPose(const CObj& p_krObj, int32_t p_iLinkIndex, Mat4& po_rxPose) = 0;
    virtual void BeginBatch() = 0;
    virtual void FlushBatch() = 0;
    virtual bool IsInHitTestList(const CObj& p_krObj) = 0;
    virtual bool HitTestMesh(const CObj& p_krObj, bool p_bPrecise) = 0;
    // A hit marks the object's list entry, a miss removes it.
    virtual void SetHitResult(const CObj& p_krObj, bool p_bHit) = 0;
    virtual const std::vector<TObjHeatSource>& GetHeatSources() const = 0;

    // The ghost being drawn, null outside a ghost's draw.
    IObjGhost* m_pxCurrentGhost = nullptr;
    // Display switches of the renderer.
    bool m_bShowLightMarkers = false;
    bool m_bShowSoundMarkers = false;
    bool m_bShowPaths = false;
    bool m_bOwnShading = true;
    // Set for the whole shadow-map pass, and around each caster's draw.
    bool m_bShadowPass = false;
    bool m_bInShadowPass = false;

protected:
    TObjRenderState m_xState;
};

// The display-state passes of the engine (module "DSPLYSTT").
class IObjDisplayPasses
{
public:
    virtual ~IObjDisplayPasses() = default;
    // Called as each frame render begins with the manager's face: finds the
    // engine's module when none is held or the held one is not started.
    virtual void Bind(Vesk::CModule& p_rxFace) { (void)p_rxFace; }
    virtual void BeginPass(int32_t p_iPass, const char* p_pkName) = 0;
    virtual void EndPass() = 0;
};

// A building preview as the frame render sees it.
class IObjGhost
{
public:
    virtual ~IObjGhost() = default;
    virtual uint8_t GetVisibleMask() const = 0;
    virtual Vec3 GetPos() const = 0;
    virtual CObj* GetObj() = 0;
    virtual bool IsColored() const = 0;
    virtual uint32_t GetColor() const = 0;
    virtual void Draw(int32_t p_iLod) = 0;
};

// One object under the cursor: squared distances from the camera to the
// nearer and the farther hit point; the script sets the picked byte.
struct TObjPickRecord
{
    CObj* m_pxObj = nullptr;
    float m_fNearSq = 0.0f;
    float m_fFarSq = 0.0f;
    bool m_bPicked = false;
};

// A tree of a shown terrain block: position on the ground, its index in
// its forest cell and its state.
struct TObjShadowTree
{
    Vec3 m_vPos;
    int32_t m_iIndex = 0;
    int32_t m_iState = 0;
};

// The camera's eye, the point looked at and its up vector.
struct TObjCameraFrame
{
    Vec3 m_vEye;
    Vec3 m_vLookAt;
    Vec3 m_vUp{0.0f, 0.0f, 1.0f};
};

struct TObjShadowSetup
{
    bool m_bExists = false;
    bool m_bEnable = false;
    bool m_bObjShadowed = false;
    bool m_bAllObjShadows = false;
    bool m_bBigObjShadows = false;
    int32_t m_iComplexity = 0;
};

// Everything else the render parts need of their neighbours.
class IObjRenderEnv
{
public:
    virtual ~IObjRenderEnv() = default;

    // ---- application ----
    virtual float GetViewDepth() { return 150.0f; }
    virtual float GetCharacterScale() { return 1.0f; }
    virtual float GetBuildingScale() { return 1.0f; }
    virtual bool ShowInvisibleObjs() { return false; }
    virtual bool IsAutoSequence() { return false; }
    virtual bool IsVideoActive() { return false; }
    virtual bool IsVideoCovering() { return false; }
    // The water-reflection clip record is active and its switch on.
    virtual bool IsReflectionClipActive() { return false; }
    virtual uint32_t GetPlayerColor(int32_t p_iSlot);
    // The mode's colour slot of a player 0..7.
    virtual int32_t GetColorSlot(int32_t p_iPlayer) { return p_iPlayer; }
    virtual bool IsSequenceRunning() { return false; }
    virtual uint64_t GetSelectionChangeTime() { return 0; }
    virtual uint64_t GetTimeMs() { return 0; }
    virtual bool IsInSelection(CClntHndl p_xHandle);

    // ---- camera and device ----
    virtual Vec3 GetCameraEye() { return Vec3(0.0f, 0.0f, 0.0f); }
    // Without a camera of its own: looking nowhere from the eye.
    virtual TObjCameraFrame GetCameraFrame();
    // The device's skip-draw bit: objects are prepared but not drawn.
    virtual void SetSkipDraw(bool p_bOn) { (void)p_bOn; }
    // The oriented box's distance from the camera; -1 outside the view.
    virtual float GetOBoxDistance(const Vesk::COBox& p_krBox);
    virtual float GetMipBias() { return 0.0f; }
    virtual void SetMipBias(float p_fBias) { (void)p_fBias; }
    virtual void FlushRenderMgr() {}
    virtual void SetDefaultMaterial() {}
    virtual IObjDisplayPasses* GetDisplayPasses();
    virtual bool IsVirtualDay() { return true; }

    // ---- paths ----
    // The object's path list in two colours over the debug drawing lines.
    virtual void DrawPathDebug(CObj& p_rxObj, double p_fTime);

    // ---- scape manager ----
    virtual bool GetSeaLevel(float& po_rfLevel);
    virtual float GetWaveSeaLevel(float p_fX, float p_fY, double p_fTime);
    virtual bool GetBlockMinHeight(int32_t p_iBlockX, int32_t p_iBlockY, float& po_rfHeight);

    // ---- ghosts, picking ----
    virtual void SetGhostLighting(bool p_bOn, uint32_t p_dwColor);
    // The mode's drag box is active and the object's box lies in it.
    virtual bool HitsActivePick(const CObj& p_krObj);
    // The game mode has a cut-scene sequence loaded.
    virtual bool IsCutSceneLoaded();
    // False while there is no device to ask.
    virtual bool GetCursorRay(Vesk::CRay& po_rxRay);
    // The interface surface's alpha at the pixel; 0 keeps picking on.
    virtual uint8_t GetInterfaceAlpha(const YPnt& p_krPos);
    // The mode's drag box; null without a mode.
    virtual const Vesk::CDragBox* GetDragBox();
    // The device's view of this frame; null without a device.
    virtual const Vesk::CCameraView* GetCameraView();
    virtual void ShowAllRegions();

    // ---- debug drawing ----
    virtual void DrawDebugLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_dwColor);
    // A horizontal circle.
    virtual void DrawDebugCircle(const Vec3& p_krvCentre, float p_fRadius, uint32_t p_dwColor);
    virtual void DrawDebugCone(const Vec3& p_krvApex, const Quat& p_krxRot, float p_fAngle, float p_fLength,
                               uint32_t p_dwColor);

    // ---- shadows, forest, effects ----
    virtual TObjShadowSetup GetShadowSetup() { return TObjShadowSetup(); }
    // The shadow module's face; null without one.
    virtual Vesk::IScapeShadowMaps* GetShadowMaps();
    // The sky's sun direction; false without a sky.
    virtual bool GetSunDirection(Vec3& po_rvDir);
    virtual void BeginShadowReceive() {}
    virtual void EndShadowReceive() {}
    virtual void FlushDebris();
    virtual void CollectForestCells();
    virtual void SetForestLODs(const float (&p_krafBorders)[4], float p_fViewDepth);
    virtual void RenderTrees();
    // The trees that cast shadows, while the shadow map is drawn.
    virtual void RenderShadowTrees();
    // The trees of the shown blocks and the third of the forest's tree LOD
    // distances; false without a forest.
    virtual bool GetShadowTrees(std::vector<TObjShadowTree>& po_rvxTrees, float& po_rfTreeLod2);
    virtual void PreCacheMaterials(bool p_bShadow);
    virtual void AddMiragePoint(const Vec3& p_krvPos, float p_fStrength);

    // ---- the object passes' steps of other subsystems ----
    virtual void DrawRegionNames();
    // The scenery objects, drawn after the objects' passes.
    virtual void RenderScenery();
    // The application's effect-suspend switch.
    virtual bool AreEffectsSuspended() { return false; }

protected:
    void LogAbsent(int32_t p_iMember, const char* p_pkWhat);

private:
    uint64_t m_iAbsentLogged = 0;
};

// The current manager's render environment; one whose members are all
// absent without a manager.
IObjRenderEnv& ObjRenderEnv();

// The counter the frame render advances around its passes; an object is
// prepared at most once per value.
uint32_t& ObjPrepareStamp();

// The angle between the ground projections of two vectors, 0..pi; 0 when
// either has no ground length or the input is not a number.
float HorizontalAngle(const Vec3& p_krvA, const Vec3& p_krvB);

}  // namespace cln
