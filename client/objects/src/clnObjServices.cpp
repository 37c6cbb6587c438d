/*
 * Supplies the fallback behaviour of the services that the object manager calls on. Apart from
 * RefreshVisPath, which builds on GetTerrainHeights, the service methods do no work: they name the
 * absent subsystem to LogAbsent and, where a result is due, return a neutral one such as false,
 * null, 0 or -1. LogAbsent remembers in m_iAbsentLogged what it has reported, so repeated calls
 * stay quiet. Methods that depend on the same subsystem share a bit, and whichever runs first
 * makes the notice for all of them.
 */
#include "clnObjects/clnObjServices.h"

#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjLog.h"
#include "zem/zemLog.h"

namespace cln {

namespace {

// One bit per absent member.
enum EObjAbsent : int32_t
{
    // The values are bit positions for LogAbsent, from 0 here to 23 for the region manager. They
    // must stay below 64, the width of the mask built there.
    keObjAbsentConnectionManager,
    keObjAbsentGameModesPlayerRecords,
    keObjAbsentTechTreeManager,
    keObjAbsentTechTreeHolder,
    keObjAbsentMinimap,
    keObjAbsentAtmosphereSound,
    keObjAbsentDiplomacyManager,
    keObjAbsentPerPlayerBookkeeping,
    keObjAbsentPresentationMarkers,
    keObjAbsentFogOfWarMap,
    keObjAbsentUnitList,
    keObjAbsentSequencer,
    keObjAbsentSoundManager,
    keObjAbsentMaterialImpacts,
    keObjAbsentTerrainRenderer,
    keObjAbsentTimeManager,
    keObjAbsentConstructionStages,
    keObjAbsentObjGraphics,
    keObjAbsentDebugDrawing,
    keObjAbsentEffectManager,
    keObjAbsentSubscriptions,
    keObjAbsentTerrainQueries,
    keObjAbsentMaterialEffectTable,
    keObjAbsentRegionManager,
};

}  // namespace

void IObjServices::LogAbsent(int32_t p_iMember, const char* p_pkWhat)
{
    // The one is 64 bits wide so that positions from 32 upwards remain valid shifts. Position 0
    // gives the mask 1, and position 3, the tech-tree holder, gives 8.
    const uint64_t iBit = uint64_t{1} << p_iMember;
    if ((m_iAbsentLogged & iBit) != 0) {
        return;
    }
    // Callers that share a bit pass the same text, so the line reads alike whichever of them comes
    // first. A new caller should keep to that, as later texts for the bit are not printed.
    m_iAbsentLogged |= iBit;
    ZEM::LogPrint(kpkObjMgrChannel, kiLogInfo, "%s is absent: its part of the object manager is skipped", p_pkWhat);
}

// False means that the message went nowhere; it is not queued for a later try.
bool IObjServices::SendToServer(const CEvtPointer& p_krMsg)
{
    (void)p_krMsg;
    LogAbsent(keObjAbsentConnectionManager, "The connection manager");
    return false;
}

// The tree is not written, so its content means something only after a true result.
bool IObjServices::GetPlayerTechTree(int32_t p_iPlayer, Vesk::CTechTree& po_rxTree)
{
    (void)p_iPlayer;
    (void)po_rxTree;
    LogAbsent(keObjAbsentGameModesPlayerRecords, "The game mode's player records");
    return false;
}

// Leaves the tree unfiltered, and with no return value the caller is not told.
void IObjServices::FilterTechTree(const Vesk::CTechTreeDef& p_krFilter, Vesk::CTechTree& p_rxTree)
{
    (void)p_krFilter;
    (void)p_rxTree;
    LogAbsent(keObjAbsentTechTreeManager, "The tech-tree manager");
}

void IObjServices::ResetTechTreeHolder()
{
    LogAbsent(keObjAbsentTechTreeHolder, "The tech-tree holder");
}

// The range keeps whatever the caller put in, so false has to be checked before it is used.
bool IObjServices::GetVisibleBlockRange(YRct& po_rxBlocks)
{
    (void)po_rxBlocks;
    LogAbsent(keObjAbsentTerrainRenderer, "The terrain renderer");
    return false;
}

void IObjServices::RefreshVisPath(CObj& p_rxObj, const YRct& p_krArea)
{
    // The default GetTerrainHeights returns null after its notice, in which case the object's
    // paths stay as they are.
    if (const ZEM::IVisPathHeights* pkHeights = GetTerrainHeights()) {
        p_rxObj.AdaptPathsToTerrain(*pkHeights, p_krArea);
    }
}

void IObjServices::ResetObjGfx(CObj& p_rxObj)
{
    (void)p_rxObj;
    LogAbsent(keObjAbsentObjGraphics, "The object graphics");
}

// Returns -1 as there is no text to refer to later, the same value Play3DSample uses for a sound
// that did not start.
int32_t IObjServices::AddDebugText(const YStr& p_krText, const Vec3& p_krvPos)
{
    (void)p_krText;
    (void)p_krvPos;
    LogAbsent(keObjAbsentDebugDrawing, "The debug drawing module");
    return -1;
}

void IObjServices::StartEffect(CObj* p_pxOwner, const ZEM::CEffectInfo& p_krInfo)
{
    (void)p_pxOwner;
    (void)p_krInfo;
    LogAbsent(keObjAbsentEffectManager, "The effect manager");
}

void IObjServices::AtmoRefresh(CObj& p_rxObj)
{
    (void)p_rxObj;
    LogAbsent(keObjAbsentAtmosphereSound, "The atmosphere sound");
}

void IObjServices::AddObjChange(CClntHndl p_xHandle, uint32_t p_dwChanges, uint32_t p_dwAttribGroups,
                                const Vesk::CTechTreeDef* p_pkFilterChanges)
{
    (void)p_xHandle;
    (void)p_dwChanges;
    (void)p_dwAttribGroups;
    (void)p_pkFilterChanges;
    LogAbsent(keObjAbsentSubscriptions, "The object-change subscriptions");
}

// Shares its bit with AddObjChange. A mask of 0 has no group bit set, so combining it with other
// masks by "or" adds nothing.
uint32_t IObjServices::GetSubscriptionGroupMask(const char* p_pkName)
{
    (void)p_pkName;
    LogAbsent(keObjAbsentSubscriptions, "The object-change subscriptions");
    return 0;
}

// The vector is not cleared, so areas from an earlier call would still be in it; only the false
// result tells them apart.
bool IObjServices::GetRegionAreas(const YStr& p_krName, std::vector<ZEM::CSubRegion>& po_rvxAreas)
{
    (void)p_krName;
    (void)po_rvxAreas;
    LogAbsent(keObjAbsentRegionManager, "The region manager");
    return false;
}

// Null is a regular answer here, and users must test for it as RefreshVisPath does.
const ZEM::IVisPathHeights* IObjServices::GetTerrainHeights()
{
    LogAbsent(keObjAbsentTerrainQueries, "The terrain queries");
    return nullptr;
}

// The answer is an empty string for the effect and the sound alike, as p_bSound is not looked at.
YStr IObjServices::GetMaterialEffect(const YStr& p_krWeaponClass, const YStr& p_krMaterial, bool p_bSound)
{
    (void)p_krWeaponClass;
    (void)p_krMaterial;
    (void)p_bSound;
    LogAbsent(keObjAbsentMaterialEffectTable, "The material effect table");
    return YStr();
}

// Adding, removing and clearing share one bit, so a full cycle of the three logs a single line.
void IObjServices::MinimapAdd(CClntHndl p_xHandle)
{
    (void)p_xHandle;
    LogAbsent(keObjAbsentMinimap, "The minimap");
}

void IObjServices::MinimapRemove(CClntHndl p_xHandle)
{
    (void)p_xHandle;
    LogAbsent(keObjAbsentMinimap, "The minimap");
}

void IObjServices::MinimapClear()
{
    LogAbsent(keObjAbsentMinimap, "The minimap");
}

void IObjServices::AtmoAdd(CObj& p_rxObj)
{
    (void)p_rxObj;
    LogAbsent(keObjAbsentAtmosphereSound, "The atmosphere sound");
}

void IObjServices::AtmoRemove(CObj& p_rxObj)
{
    (void)p_rxObj;
    LogAbsent(keObjAbsentAtmosphereSound, "The atmosphere sound");
}

void IObjServices::AtmoClear()
{
    LogAbsent(keObjAbsentAtmosphereSound, "The atmosphere sound");
}

// Gives 0 for every player number, the local player's included.
int32_t IObjServices::GetRelation(int32_t p_iPlayer)
{
    (void)p_iPlayer;
    LogAbsent(keObjAbsentDiplomacyManager, "The diplomacy manager");
    return 0;
}

void IObjServices::OnPlayerObjRemoved(CObj& p_rxObj)
{
    (void)p_rxObj;
    LogAbsent(keObjAbsentPerPlayerBookkeeping, "The per-player bookkeeping");
}

void IObjServices::UpdatePresentationMarker(CObj& p_rxObj)
{
    (void)p_rxObj;
    LogAbsent(keObjAbsentPresentationMarkers, "The presentation markers");
}

void IObjServices::ResetFog()
{
    LogAbsent(keObjAbsentFogOfWarMap, "The fog-of-war map");
}

void IObjServices::AddPlayerUnit(CClntHndl p_xHandle)
{
    (void)p_xHandle;
    LogAbsent(keObjAbsentUnitList, "The unit list");
}

void IObjServices::RemovePlayerUnit(CClntHndl p_xHandle)
{
    (void)p_xHandle;
    LogAbsent(keObjAbsentUnitList, "The unit list");
}

void IObjServices::DeleteSeqEntries()
{
    LogAbsent(keObjAbsentSequencer, "The sequencer");
}

void IObjServices::PlayGlobalSound(int32_t p_iEvent, int32_t p_iA, int32_t p_iB)
{
    (void)p_iEvent;
    (void)p_iA;
    (void)p_iB;
    LogAbsent(keObjAbsentSoundManager, "The sound manager");
}

void IObjServices::Play3DSound(int32_t p_iEvent, const Vec3& p_krvPos)
{
    (void)p_iEvent;
    (void)p_krvPos;
    LogAbsent(keObjAbsentSoundManager, "The sound manager");
}

// The sound definition is left unwritten, so after false there is nothing to hand on to
// Play3DSample.
bool IObjServices::PickEventSound(const YStr& p_krEvent, ZEM::CGfxSoundDef& po_rxSound)
{
    (void)p_krEvent;
    (void)po_rxSound;
    LogAbsent(keObjAbsentSoundManager, "The sound manager");
    return false;
}

// The -1 may be passed on to MoveSample, StopSample and IsSampleAlive here, since none of them
// looks at the handle.
int32_t IObjServices::Play3DSample(const ZEM::CGfxSoundDef& p_krSound, const Vec3& p_krvPos)
{
    (void)p_krSound;
    (void)p_krvPos;
    LogAbsent(keObjAbsentSoundManager, "The sound manager");
    return -1;
}

void IObjServices::MoveSample(int32_t p_iHandle, const Vec3& p_krvPos)
{
    (void)p_iHandle;
    (void)p_krvPos;
    LogAbsent(keObjAbsentSoundManager, "The sound manager");
}

void IObjServices::StopSample(int32_t p_iHandle)
{
    (void)p_iHandle;
    LogAbsent(keObjAbsentSoundManager, "The sound manager");
}

// False for any handle, so code that waits for a sample to end does not wait forever.
bool IObjServices::IsSampleAlive(int32_t p_iHandle)
{
    (void)p_iHandle;
    LogAbsent(keObjAbsentSoundManager, "The sound manager");
    return false;
}

void IObjServices::PlayMaterialImpact(const YStr& p_krClass, const Vec3& p_krvPos, CObj* p_pxTarget)
{
    (void)p_krClass;
    (void)p_krvPos;
    (void)p_pxTarget;
    LogAbsent(keObjAbsentMaterialImpacts, "The effect material manager");
}

// Neither output is written; a caller that goes on after false needs its own starting values.
bool IObjServices::GetVirtualClock(double& po_rfTime, double& po_rfDayLength)
{
    (void)po_rfTime;
    (void)po_rfDayLength;
    LogAbsent(keObjAbsentTimeManager, "The time manager's virtual clock");
    return false;
}

// Reports a stopped clock and shares its bit with GetVirtualClock, as both depend on the time
// manager.
bool IObjServices::IsGameClockRunning()
{
    LogAbsent(keObjAbsentTimeManager, "The time manager's virtual clock");
    return false;
}

// A caller that asks here first never gets as far as PlayAnimSound, which would do nothing anyway.
bool IObjServices::AreAnimSoundsOn()
{
    LogAbsent(keObjAbsentSoundManager, "The sound manager");
    return false;
}

void IObjServices::PlayAnimSound(CObj& p_rxObj, const ZEM::CGfxSoundDef& p_krSound, const Vec3& p_krvPos)
{
    (void)p_rxObj;
    (void)p_krSound;
    (void)p_krvPos;
    LogAbsent(keObjAbsentSoundManager, "The sound manager");
}

bool IObjServices::GetConstructionPartMask(const CObj& p_krObj, int32_t p_iLevel, std::vector<uint32_t>& po_rvdwMask)
{
    (void)p_krObj;
    (void)p_iLevel;
    // Unlike the other outputs this one is emptied, so masks from an earlier object or level
    // cannot be mistaken for an answer.
    po_rvdwMask.clear();
    LogAbsent(keObjAbsentConstructionStages, "The construction stages");
    return false;
}

// Shares its bit with AddDebugText, so only the first of the two is logged. Callers must test for
// null before drawing lines.
ZEM::IVisPathLines* IObjServices::GetDebugLines()
{
    LogAbsent(keObjAbsentDebugDrawing, "The debug drawing module");
    return nullptr;
}

}  // namespace cln
