/*
 * Gives IObjMgrHost its fallback behaviour for services a host does not provide. The methods note
 * the absence through LogHostAbsent and answer with null, false or -1 where they return a value.
 * Out-parameters are left untouched, so a caller has to go by the return value or set defaults
 * first. One bit per service in m_iHostAbsentLogged keeps repeated calls from flooding the log.
 */
#include "clnObjects/clnObjMgrHost.h"

#include "clnObjects/clnObjLog.h"
#include "zem/zemLog.h"

namespace cln {

namespace {

// One bit per absent member.
enum EObjHostAbsent : int32_t
{
    // The values are shift counts for a 32-bit mask and must stay below 32. Two methods that share
    // a value, such as the option getter and setter, also share one log message.
    keObjHostAbsentModuleList,
    keObjHostAbsentObjRenderer,
    keObjHostAbsentRenderMgr,
    keObjHostAbsentAdapters,
    keObjHostAbsentDebris,
    keObjHostAbsentPlaceChecker,
    keObjHostAbsentPlaceTables,
    keObjHostAbsentTerrain,
    keObjHostAbsentShadows,
    keObjHostAbsentOptions,
    keObjHostAbsentCamera,
    keObjHostAbsentTerrainRenderer,
    keObjHostAbsentDebugDrawing,
};

}  // namespace

void IObjMgrHost::LogHostAbsent(int32_t p_iMember, const char* p_pkWhat)
{
    // Member 2 gives bit 0x4; a second call with 2 finds that bit set and returns without logging.
    const uint32_t iBit = uint32_t{1} << p_iMember;
    if ((m_iHostAbsentLogged & iBit) != 0) {
        return;
    }
    m_iHostAbsentLogged |= iBit;
    ZEM::LogPrint(kpkObjMgrChannel, kiLogInfo, "%s is absent: its part of the object manager is skipped", p_pkWhat);
}

// Null makes CObjMgr::InitRegisterModules stop before it adds modules to the scene pass.
Vesk::CModuleMgr* IObjMgrHost::GetModuleMgr()
{
    LogHostAbsent(keObjHostAbsentModuleList, "The engine's module list");
    return nullptr;
}

Vesk::CModule* IObjMgrHost::GetObjRendererModule()
{
    LogHostAbsent(keObjHostAbsentObjRenderer, "The object renderer");
    return nullptr;
}

Vesk::CModule* IObjMgrHost::GetRenderMgrModule()
{
    LogHostAbsent(keObjHostAbsentRenderMgr, "The object manager's render manager");
    return nullptr;
}

void IObjMgrHost::GetGfxAdapters(std::vector<SGfxDeviceAdapter>& po_rvxAdapters)
{
    (void)po_rvxAdapters;
    LogHostAbsent(keObjHostAbsentAdapters, "The display adapter list");
}

// InitGraphics stores the -1 as the texture, the same value GetLodTexture returns for a bad index.
int32_t IObjMgrHost::LoadDebrisTexture(const char* p_pkName)
{
    (void)p_pkName;
    LogHostAbsent(keObjHostAbsentDebris, "The debris renderer");
    return -1;
}

const ZEM::IPlaceTerrain* IObjMgrHost::GetPlaceTerrain()
{
    LogHostAbsent(keObjHostAbsentPlaceChecker, "The placement checker's terrain");
    return nullptr;
}

const ZEM::IPlaceTables* IObjMgrHost::GetPlaceTables()
{
    LogHostAbsent(keObjHostAbsentPlaceTables, "The placement checker's class and description tables");
    return nullptr;
}

bool IObjMgrHost::GetTerrainBlocks(int32_t& po_riWidth, int32_t& po_riHeight)
{
    (void)po_riWidth;
    (void)po_riHeight;
    LogHostAbsent(keObjHostAbsentTerrain, "The terrain");
    return false;
}

// With false, InitShadowsAndGrid leaves simple shadows off whatever its two locals hold.
bool IObjMgrHost::GetShadowSettings(bool& po_rbEnable, int32_t& po_riComplexity)
{
    (void)po_rbEnable;
    (void)po_riComplexity;
    LogHostAbsent(keObjHostAbsentShadows, "The shadow renderer");
    return false;
}

// On false, InitLevelIconOptions takes "false" as the value and hands it to SetGraphicOption.
bool IObjMgrHost::GetGraphicOption(const char* p_pkKey, YStr& po_rsValue)
{
    (void)p_pkKey;
    (void)po_rsValue;
    LogHostAbsent(keObjHostAbsentOptions, "The graphic option store");
    return false;
}

void IObjMgrHost::SetGraphicOption(const char* p_pkKey, const YStr& p_krValue)
{
    (void)p_pkKey;
    (void)p_krValue;
    LogHostAbsent(keObjHostAbsentOptions, "The graphic option store");
}

bool IObjMgrHost::GetLodView(TLodView& po_rxView)
{
    (void)po_rxView;
    LogHostAbsent(keObjHostAbsentCamera, "The camera");
    return false;
}

// With false, CObjMgr::CheckObjInScreen counts an object as off screen.
bool IObjMgrHost::IsBoxInViewport(const Vesk::CAABox& p_krBox)
{
    (void)p_krBox;
    LogHostAbsent(keObjHostAbsentCamera, "The camera");
    return false;
}

// On false, CObjMgr::GetScreenObjs returns an empty list without searching the grid.
bool IObjMgrHost::GetShownBlockBoxes(std::vector<Vesk::CAABox>& po_rvBoxes)
{
    (void)po_rvBoxes;
    LogHostAbsent(keObjHostAbsentTerrainRenderer, "The terrain renderer's block list");
    return false;
}

void IObjMgrHost::DrawText3D(const char* p_pkText, const Vec3& p_krvPos, uint32_t p_iColour)
{
    (void)p_pkText;
    (void)p_krvPos;
    (void)p_iColour;
    LogHostAbsent(keObjHostAbsentDebugDrawing, "The debug drawing module");
}

}  // namespace cln
