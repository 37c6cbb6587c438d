// CObjMgr start-up (Init, InitGraphics), its introspection face and the
// screen queries.
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjPlaceCheckerCln.h"
#include "veskCore/veskBox.h"
#include "veskCore/veskModule.h"
#include "zem/zemLog.h"
#include "zem/zemPosGrid.h"

#include <cstdio>

namespace {

// clang-format off
constexpr const char* kapkObjMgrLevelIconOptions[] = {
    "Game/GraphicOptions/LevelIcons",
    "Game/GraphicOptions/LevelIconsOnSelection",
    "Game/GraphicOptions/LevelIconsForForeignUnits",
};
constexpr const char* kapkObjMgrLodTextures[CObjMgr::kiLodTextures] = {
    "Test/hu_nature_lod.tga",
    "Test/hu_ressource_lod.tga",
    "Test/hu_technik_lod.tga",
};
// clang-format on

}  // namespace

YStr CObjMgr::GetChildName(int32_t p_iIndex) const
{
    return YStr::Create("Member_%d", static_cast<int>(p_iIndex));
}

// Returns true in all cases: an absent host service makes its step fall back or do nothing instead
// of failing the start-up. What can fail is left to InitGraphics.
bool CObjMgr::Init()
{
    m_vpxCameraBlockers.clear();
    InitRegisterModules();
    m_xSettings.ReadCulling();
    UpdateDetailLevel();
    m_xLodBorders.SetLodOff(cln::ReadLodOff());
    m_xSettings.ReadRendering();
    // The tweak is handed the address of a settings field and is made once, so a repeated Init
    // does not register it twice.
    if (!m_pxWalkPathTweak) {
        m_pxWalkPathTweak = std::make_unique<YTweakBool>("DebugHelper", "ShowVisPaths", &m_xSettings.m_bShowWalkPaths);
    }
    InitLevelIconOptions();
    InitShadowsAndGrid();
    LoadBuffDecals(m_rxServices.GetDataRoot() + cln::kpkBuffDecalFile, m_vxBuffDecals);
    return true;
}

void CObjMgr::InitRegisterModules()
{
    // The embedded renderer draws for the manager when it has the face.
    Vesk::CModule* const pxRenderer = m_rxServices.GetObjRendererModule();
    // A null module or one without the drawing interface fails the cast and leaves m_pxObjRenderer
    // as it was. This comes before the module list is checked, so the renderer is taken even when
    // there is no list.
    if (auto* pxDrawing = dynamic_cast<cln::IObjRenderer*>(pxRenderer)) {
        m_pxObjRenderer = pxDrawing;
    }
    Vesk::CModuleMgr* pxModules = m_rxServices.GetModuleMgr();
    if (pxModules == nullptr) {
        return;
    }
    Vesk::CModule* const kapxModules[] = {&m_xModule, pxRenderer, m_rxServices.GetRenderMgrModule()};
    for (Vesk::CModule* pxModule : kapxModules) {
        // A null module is passed over silently, while a refused one costs a warning and the loop
        // goes on with the rest.
        if (pxModule != nullptr && !pxModules->AddModuleToPass(cln::CObjMgrModule::kiScenePass, pxModule, true)) {
            ZEM::LogPrint(cln::kpkObjMgrChannel, kiLogWarn, "%s not added to the scene pass", pxModule->GetName());
        }
    }
}

void CObjMgr::InitLevelIconOptions()
{
    // Paired by index with kapkObjMgrLevelIconOptions, so both arrays need the same order and
    // length.
    bool* const kapbSwitches[] = {&m_xSettings.m_bShowLevelIcons, &m_xSettings.m_bLevelIconsOnSelection,
                                  &m_xSettings.m_bLevelIconsForForeignUnits};
    for (size_t i = 0; i < std::size(kapkObjMgrLevelIconOptions); ++i) {
        YStr sValue;
        // A missing option is written back as "false", so the store gets an entry for it. Further
        // down just the text "true" switches an option on; a value of "1" counts as off.
        if (!m_rxServices.GetGraphicOption(kapkObjMgrLevelIconOptions[i], sValue)) {
            sValue = "false";
            m_rxServices.SetGraphicOption(kapkObjMgrLevelIconOptions[i], sValue);
        }
        *kapbSwitches[i] = sValue == "true";
    }
}

void CObjMgr::InitShadowsAndGrid()
{
    // Simple shadows stand in while shadow maps are off at complexity 1.
    constexpr int32_t kiSimpleComplexity = 1;
    bool bEnable = false;
    int32_t iComplexity = 0;
    // The call has to come first, because it fills the two values tested after it. Shadow maps off
    // with complexity 1 gives simple shadows; complexity 2, or shadow maps on, does not.
    m_xSettings.m_bSimpleShadows =
        m_rxServices.GetShadowSettings(bEnable, iComplexity) && !bEnable && iComplexity == kiSimpleComplexity;
    // A repeated Init keeps the existing grid and does not call Create on it again.
    if (!m_xGrid.Exists()) {
        m_xGrid.Create();
    }
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    // A terrain larger than the grid is merely reported; start-up goes on.
    if (m_rxServices.GetTerrainBlocks(iWidth, iHeight) &&
        (iWidth > ZEM::CPosGrid::kiSide || iHeight > ZEM::CPosGrid::kiSide)) {
        ZEM::LogPrint(cln::kpkObjMgrChannel, kiLogWarn,
                      "terrain of %d x %d blocks: objects beyond %d blocks share the border cells",
                      static_cast<int>(iWidth), static_cast<int>(iHeight), static_cast<int>(ZEM::CPosGrid::kiSide));
    }
}

// Fails when the graphic sets cannot be read, and then neither the LOD textures are loaded nor the
// placement checker is set up. A texture that fails to load does not fail the call; its slot keeps
// whatever LoadDebrisTexture returned.
bool CObjMgr::InitGraphics()
{
    if (!m_xGfxMgr.Init()) {
        ZEM::LogPrint(cln::kpkObjMgrChannel, kiLogError, "the graphic sets could not be read");
        return false;
    }
    for (int32_t i = 0; i < kiLodTextures; ++i) {
        m_aiLodTextures[i] = m_rxServices.LoadDebrisTexture(kapkObjMgrLodTextures[i]);
    }
    m_pxPlaceChecker->Init(m_rxServices.GetPlaceTerrain(), m_rxServices.GetPlaceForest(),
                           m_rxServices.GetPlaceTables());
    return true;
}

int32_t CObjMgr::GetLodTexture(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < kiLodTextures ? m_aiLodTextures[p_iIndex] : -1;
}

// Null objects and those without the FOW-visible state count as off screen, wherever they stand.
bool CObjMgr::CheckObjInScreen(const CObj* p_pkObj)
{
    if (p_pkObj == nullptr || !p_pkObj->HasState(CObj::kdwStateFOWVisible)) {
        return false;
    }
    const Vec3& krvOrigin = p_pkObj->GetBoxOrigin();
    const Vec3 kvPos = p_pkObj->GetPos();
    // The box origin is relative to the object, so the position is added: origin x of -1 at
    // position x of 10 gives 9.
    const Vesk::CAABox xBox(Vec3(krvOrigin.x + kvPos.x, krvOrigin.y + kvPos.y, krvOrigin.z + kvPos.z),
                            p_pkObj->GetSize());
    return m_rxServices.IsBoxInViewport(xBox);
}

// Narrows the search in steps: the terrain blocks shown, then the objects the grid finds in those
// blocks, then the viewport test for the single object. Without the block list the result is
// empty, not the full set of objects.
CObjList CObjMgr::GetScreenObjs()
{
    CObjList xResult;
    std::vector<Vesk::CAABox> vxBlocks;
    if (!m_rxServices.GetShownBlockBoxes(vxBlocks)) {
        return xResult;
    }
    for (const Vesk::CAABox& krBlock : vxBlocks) {
        ZEM::CPosGridList xFound;
        m_xGrid.QueryBox(krBlock, xFound);
        for (void* pFound : xFound) {
            // The grid hands out untyped pointers, so it must hold nothing but live CObj objects
            // here. The way back through the handle drops an object the manager no longer
            // resolves.
            const CObj* pkObj = GetObjByHandle(static_cast<CObj*>(pFound)->GetHandle());
            if (pkObj != nullptr && CheckObjInScreen(pkObj)) {
                xResult.Include(pkObj->GetHandle());
            }
        }
    }
    return xResult;
}

// Replaces the list's contents and returns its new length. The handles are copied without being
// resolved, so the caller has to expect some that no longer lead to an object.
int32_t CObjMgr::GetTimerObjects(CObjList& po_rxTimerObjects) const
{
    po_rxTimerObjects.Clear();
    for (CClntHndl xHandle : m_vxTimers) {
        po_rxTimerObjects.AddEntry(xHandle);
    }
    return po_rxTimerObjects.NumEntries();
}

void CObjMgr::ClearSelectionArrays()
{
    m_xHovered.Clear();
    m_xExtHovered.Clear();
}
