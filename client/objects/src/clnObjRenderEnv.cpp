// The members the render parts miss until their owners land: each is
// skipped with one Info line the first time.
#include "clnObjects/clnModeView.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjRenderIf.h"
#include "veskCore/veskConfig.h"
#include "veskCore/veskGeometry.h"
#include "veskCore/veskSelection.h"
#include "yem/yConfig.h"
#include "yem/yTweakHub.h"
#include "zem/zemLog.h"

#include <cmath>
#include <memory>

using Vesk::operator+;
using Vesk::operator-;
using Vesk::operator*;

namespace cln {

namespace {

constexpr uint32_t kdwObjPathLineColor = 0xFFFFFF00u;
constexpr uint32_t kdwObjPathTickColor = 0xFFFF0000u;

// "Client/ShowSelectionVolumes", read once and kept as a debug switch.
bool ObjShowSelectionVolumes()
{
    static bool s_bShow = false;
    static std::unique_ptr<YTweakBool> s_pxTweak;
    // The tweak's existence is the read-once flag. If the configuration is not there on the first
    // call, the switch stays off until the tweak changes it.
    if (s_pxTweak == nullptr) {
        YConfig* pxConfig = Vesk::CVeskConfig::GetConfig();
        s_bShow = pxConfig != nullptr && pxConfig->GetSetB("Client/ShowSelectionVolumes", false);
        s_pxTweak = std::make_unique<YTweakBool>("DebugHelper", "ShowSelectionVolumes", &s_bShow);
    }
    return s_bShow;
}

// Each value is a bit number in m_iAbsentLogged, so the values have to stay below 64. Members that
// depend on the same owner share a value and thus one log line.
enum EObjRenderAbsent : int32_t
{
    keObjRenderAbsentPlayerColors,
    keObjRenderAbsentSelection,
    keObjRenderAbsentCulling,
    keObjRenderAbsentDisplayState,
    keObjRenderAbsentDebugDrawing,
    keObjRenderAbsentScapeMgr,
    keObjRenderAbsentLights,
    keObjRenderAbsentRegionNames,
    keObjRenderAbsentPicking,
    keObjRenderAbsentCutScene,
    keObjRenderAbsentInterfaceAlpha,
    keObjRenderAbsentDragBox,
    keObjRenderAbsentRegions,
    keObjRenderAbsentShadowMaps,
    keObjRenderAbsentDebris,
    keObjRenderAbsentForest,
    keObjRenderAbsentMaterialPreCache,
    keObjRenderAbsentMirage,
    keObjRenderAbsentSky,
    keObjRenderAbsentScenery,
};

}  // namespace

// Logs the first call for a bit and returns silently afterwards. The forest value is 15, so its
// bit is 0x8000: whichever forest member is called first sets it, and the others find it set.
void IObjRenderEnv::LogAbsent(int32_t p_iMember, const char* p_pkWhat)
{
    // The 1 is 64 bits wide because shifting a plain int by 32 or more would be undefined.
    const uint64_t iBit = uint64_t{1} << p_iMember;
    if ((m_iAbsentLogged & iBit) != 0) {
        return;
    }
    m_iAbsentLogged |= iBit;
    ZEM::LogPrint(kpkObjMgrChannel, kiLogInfo, "%s is absent: its part of the object render is skipped", p_pkWhat);
}

uint32_t IObjRenderEnv::GetPlayerColor(int32_t p_iSlot)
{
    (void)p_iSlot;
    LogAbsent(keObjRenderAbsentPlayerColors, "The player colour table");
    // White, the same colour AddHeroGlow gives to an owner without a colour slot, so hero and item
    // rings are still listed.
    return 0xFFFFFFFF;
}

bool IObjRenderEnv::IsInSelection(CClntHndl p_xHandle)
{
    (void)p_xHandle;
    LogAbsent(keObjRenderAbsentSelection, "The mode's selection");
    return false;
}

float IObjRenderEnv::GetOBoxDistance(const Vesk::COBox& p_krBox)
{
    // Without the render core's box test every object counts as in view at
    // the distance of its centre.
    LogAbsent(keObjRenderAbsentCulling, "The oriented-box visibility test");
    const Vec3 vDelta = p_krBox.GetCenter() - GetCameraEye();
    // As the root of a sum of squares the result is not negative: an offset of (3, 4, 12) gives
    // 13.
    return std::sqrt(vDelta.x * vDelta.x + vDelta.y * vDelta.y + vDelta.z * vDelta.z);
}

// The manager's own passes are used when it has them. Otherwise the result is null, and callers
// have to test it as RenderSubPass does, which then draws without opening or closing a display
// pass.
IObjDisplayPasses* IObjRenderEnv::GetDisplayPasses()
{
    CObjMgr* pxMgr = CObjMgr::Get();
    if (pxMgr != nullptr && pxMgr->GetDisplayPasses() != nullptr) {
        return pxMgr->GetDisplayPasses();
    }
    LogAbsent(keObjRenderAbsentDisplayState, "The display-state manager");
    return nullptr;
}

// Draws the paths the object holds through the debug lines of the manager's services. Without a
// manager or without lines nothing is drawn; an object with no paths draws nothing either.
void IObjRenderEnv::DrawPathDebug(CObj& p_rxObj, double p_fTime)
{
    (void)p_fTime;
    CObjMgr* pxMgr = CObjMgr::Get();
    ZEM::IVisPathLines* pxLines = pxMgr != nullptr ? pxMgr->GetServices().GetDebugLines() : nullptr;
    if (pxLines == nullptr) {
        LogAbsent(keObjRenderAbsentDebugDrawing, "The debug drawing module");
        return;
    }
    for (int32_t i = 0; i < p_rxObj.UsePaths().NumEntries(); ++i) {
        p_rxObj.UsePaths()[i].DebugRender(*pxLines, kdwObjPathLineColor, kdwObjPathTickColor);
    }
}

TObjCameraFrame IObjRenderEnv::GetCameraFrame()
{
    TObjCameraFrame xFrame;
    xFrame.m_vEye = GetCameraEye();
    // The look-at point equals the eye, so the difference of the two is a zero vector. Code that
    // wants a viewing direction from this frame must not normalise it untested.
    xFrame.m_vLookAt = xFrame.m_vEye;
    return xFrame;
}

// On false the output is left as the caller had it, so the result has to be checked before the
// level is used.
bool IObjRenderEnv::GetSeaLevel(float& po_rfLevel)
{
    (void)po_rfLevel;
    LogAbsent(keObjRenderAbsentScapeMgr, "The mode's scape manager");
    return false;
}

// The sea is flat here: place and time are ignored and the still level from GetSeaLevel is
// returned, or 0 when there is none.
float IObjRenderEnv::GetWaveSeaLevel(float p_fX, float p_fY, double p_fTime)
{
    (void)p_fX;
    (void)p_fY;
    (void)p_fTime;
    float fLevel = 0.0f;
    return GetSeaLevel(fLevel) ? fLevel : 0.0f;
}

// As with GetSeaLevel, false means that the height was not written.
bool IObjRenderEnv::GetBlockMinHeight(int32_t p_iBlockX, int32_t p_iBlockY, float& po_rfHeight)
{
    (void)p_iBlockX;
    (void)p_iBlockY;
    (void)po_rfHeight;
    LogAbsent(keObjRenderAbsentScapeMgr, "The mode's scape manager");
    return false;
}

// RenderGhosts calls this around its coloured ghosts. Here just the lighting change is dropped;
// the ghosts are still drawn.
void IObjRenderEnv::SetGhostLighting(bool p_bOn, uint32_t p_dwColor)
{
    (void)p_bOn;
    (void)p_dwColor;
    LogAbsent(keObjRenderAbsentLights, "The light renderer");
}

// A hit needs a drag box, a camera view and an active drag, and the object's box must not be
// outside the dragged area. If either pointer is null the answer is false, so the box is not
// tested without a view.
bool IObjRenderEnv::HitsActivePick(const CObj& p_krObj)
{
    const Vesk::CDragBox* pkBox = GetDragBox();
    const Vesk::CCameraView* pkView = GetCameraView();
    return pkBox != nullptr && pkView != nullptr && pkBox->IsActive() && !pkBox->IsOutside(*pkView, p_krObj.GetOBox());
}

bool IObjRenderEnv::IsCutSceneLoaded()
{
    LogAbsent(keObjRenderAbsentCutScene, "The cut-scene sequence data");
    return false;
}

// The ray is left unwritten on false, so a caller may use it only after a true result.
bool IObjRenderEnv::GetCursorRay(Vesk::CRay& po_rxRay)
{
    (void)po_rxRay;
    LogAbsent(keObjRenderAbsentPicking, "Cursor picking");
    return false;
}

uint8_t IObjRenderEnv::GetInterfaceAlpha(const YPnt& p_krPos)
{
    (void)p_krPos;
    LogAbsent(keObjRenderAbsentInterfaceAlpha, "The interface surface");
    return 0;
}

const Vesk::CDragBox* IObjRenderEnv::GetDragBox()
{
    LogAbsent(keObjRenderAbsentDragBox, "The mode's drag box");
    return nullptr;
}

const Vesk::CCameraView* IObjRenderEnv::GetCameraView()
{
    // Shares its bit with GetOBoxDistance, so the one called first writes the log line for both.
    LogAbsent(keObjRenderAbsentCulling, "The oriented-box visibility test");
    return nullptr;
}

void IObjRenderEnv::ShowAllRegions()
{
    LogAbsent(keObjRenderAbsentRegions, "The region manager");
}

void IObjRenderEnv::DrawDebugLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_dwColor)
{
    (void)p_krvFrom;
    (void)p_krvTo;
    (void)p_dwColor;
    LogAbsent(keObjRenderAbsentDebugDrawing, "The debug drawing module");
}

void IObjRenderEnv::DrawDebugCircle(const Vec3& p_krvCentre, float p_fRadius, uint32_t p_dwColor)
{
    (void)p_krvCentre;
    (void)p_fRadius;
    (void)p_dwColor;
    LogAbsent(keObjRenderAbsentDebugDrawing, "The debug drawing module");
}

void IObjRenderEnv::DrawDebugCone(const Vec3& p_krvApex, const Quat& p_krxRot, float p_fAngle, float p_fLength,
                                  uint32_t p_dwColor)
{
    (void)p_krvApex;
    (void)p_krxRot;
    (void)p_fAngle;
    (void)p_fLength;
    (void)p_dwColor;
    LogAbsent(keObjRenderAbsentDebugDrawing, "The debug drawing module");
}

Vesk::IScapeShadowMaps* IObjRenderEnv::GetShadowMaps()
{
    LogAbsent(keObjRenderAbsentShadowMaps, "The shadow module's shadow maps");
    return nullptr;
}

// The direction is not written on false; a caller needs a default of its own.
bool IObjRenderEnv::GetSunDirection(Vec3& po_rvDir)
{
    (void)po_rvDir;
    LogAbsent(keObjRenderAbsentSky, "The sky manager");
    return false;
}

void IObjRenderEnv::FlushDebris()
{
    LogAbsent(keObjRenderAbsentDebris, "The debris renderer");
}

void IObjRenderEnv::CollectForestCells()
{
    LogAbsent(keObjRenderAbsentForest, "The forest renderer");
}

// The parameter is a reference to an array of exactly four floats, so the compiler rejects other
// sizes. Render copies the first four detail borders into such an array.
void IObjRenderEnv::SetForestLODs(const float (&p_krafBorders)[4], float p_fViewDepth)
{
    (void)p_krafBorders;
    (void)p_fViewDepth;
    LogAbsent(keObjRenderAbsentForest, "The forest renderer");
}

void IObjRenderEnv::RenderTrees()
{
    LogAbsent(keObjRenderAbsentForest, "The forest renderer");
}

void IObjRenderEnv::RenderShadowTrees()
{
    LogAbsent(keObjRenderAbsentForest, "The forest renderer");
}

// Neither the tree list nor the detail value is touched on false, so entries already in the vector
// stay there.
bool IObjRenderEnv::GetShadowTrees(std::vector<TObjShadowTree>& po_rvxTrees, float& po_rfTreeLod2)
{
    (void)po_rvxTrees;
    (void)po_rfTreeLod2;
    LogAbsent(keObjRenderAbsentForest, "The forest renderer");
    return false;
}

void IObjRenderEnv::PreCacheMaterials(bool p_bShadow)
{
    (void)p_bShadow;
    LogAbsent(keObjRenderAbsentMaterialPreCache, "The material pre-cache");
}

void IObjRenderEnv::AddMiragePoint(const Vec3& p_krvPos, float p_fStrength)
{
    (void)p_krvPos;
    (void)p_fStrength;
    LogAbsent(keObjRenderAbsentMirage, "The mirage effect");
}

// Gathers the values that hold for a whole frame, which Render stores in m_xFrame before it lists
// objects. The result keeps a pointer to the environment passed in, so that must outlive the use
// of the values. Without a manager the editor flag is false and the descriptions are null.
TObjFrameValues ObjFrameValues(IObjRenderEnv& p_rxEnv)
{
    TObjFrameValues xValues;
    CObjMgr* pxMgr = CObjMgr::Get();
    const cln::IModeView* pkMode = pxMgr != nullptr ? pxMgr->GetMode() : nullptr;
    xValues.m_bEditor = pkMode != nullptr && pkMode->GetModeKind() == cln::IModeView::kiKindLevelEditor;
    xValues.m_bShowInvisible = p_rxEnv.ShowInvisibleObjs();
    xValues.m_bReflectionClip = p_rxEnv.IsReflectionClipActive();
    xValues.m_fViewDepth = p_rxEnv.GetViewDepth();
    xValues.m_fBuildingScale = p_rxEnv.GetBuildingScale();
    xValues.m_fCharacterScale = p_rxEnv.GetCharacterScale();
    xValues.m_pkDescs = pxMgr != nullptr ? pxMgr->GetServices().GetObjDescs() : nullptr;
    xValues.m_pxEnv = &p_rxEnv;
    xValues.m_bShowSelectionVolumes = ObjShowSelectionVolumes();
    // One slot for each of the eight players; AddHeroGlow checks the owner's range before it
    // indexes them.
    for (int32_t i = 0; i < 8; ++i) {
        xValues.m_aiColorSlots[i] = p_rxEnv.GetColorSlot(i);
    }
    return xValues;
}

// Gives the manager's environment, or a shared default whose members skip their work, so callers
// need no null test. The choice is made anew on each call; a kept reference would not follow a
// change of the manager's environment.
IObjRenderEnv& ObjRenderEnv()
{
    static IObjRenderEnv s_xAbsent;
    CObjMgr* pxMgr = CObjMgr::Get();
    return pxMgr != nullptr && pxMgr->GetRenderEnv() != nullptr ? *pxMgr->GetRenderEnv() : s_xAbsent;
}

// One counter for the whole program, returned by reference so that Render can step it in place. A
// frame that is drawn to the end steps it twice.
uint32_t& ObjPrepareStamp()
{
    static uint32_t s_dwStamp = 1;
    return s_dwStamp;
}

// The unsigned angle between two vectors seen from above, from 0 to pi; z plays no part. For (1,
// 0) and (0, 2) the denominator is 2 and the cosine 0, which gives about 1.571. Swapping the
// vectors changes nothing.
float HorizontalAngle(const Vec3& p_krvA, const Vec3& p_krvB)
{
    const double fDen = std::sqrt((double(p_krvA.x) * p_krvA.x + double(p_krvA.y) * p_krvA.y) *
                                  (double(p_krvB.x) * p_krvB.x + double(p_krvB.y) * p_krvB.y));
    // Computed before the zero test on purpose of the checks below: a vector without horizontal
    // length gives 0 / 0, a NaN, and ends as angle 0.
    const double fC = (double(p_krvA.x) * p_krvB.x + double(p_krvA.y) * p_krvB.y) / fDen;
    // NaN fails every comparison: it ends up here too.
    if (!(fDen > 0.0) || !(fC < 1.0)) {
        return 0.0f;
    }
    // Rounding can push the cosine of opposite vectors slightly below -1, where acos would return
    // NaN. The upper end is caught above in the same way.
    if (fC < -1.0) {
        return 3.14159265f;
    }
    return static_cast<float>(std::acos(fC));
}

void IObjRenderEnv::DrawRegionNames()
{
    LogAbsent(keObjRenderAbsentRegionNames, "The region names");
}

void IObjRenderEnv::RenderScenery()
{
    LogAbsent(keObjRenderAbsentScenery, "The scenery object manager");
}

}  // namespace cln
