#pragma once
// What the object manager and its objects need of their neighbours: the
// application, the current mode, and the members of subsystems not built
// yet (minimap, atmosphere sound, diplomacy, per-player bookkeeping, the
// unit list, the sequencer, sounds, the placement occupancy of buildings,
// projectiles, effects, the fog map). Each absent member is skipped with one
// Info line on "Zem.Client.ObjMgr" the first time it is needed; the
// application overrides what it has, tests record.
#include "clnObjects/clnClntHndl.h"
#include "clnObjects/clnModeView.h"
#include "clnObjects/clnObjMgrHost.h"
#include "yem/yMsgBlock.h"
#include "yem/yRect.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

class CObj;

namespace Vesk {
class CTechTree;
class CTechTreeDef;
}  // namespace Vesk

namespace ZEM {
class CGfxMgrBase;
class CObjClassMgrBase;
class CSubRegion;
struct CEffectInfo;
struct CGfxSoundDef;
class IVisPathHeights;
class IVisPathLines;
}  // namespace ZEM

namespace cln {

class IObjDescSource;

class IObjServices : public IObjMgrHost
{
public:
    virtual ~IObjServices() = default;

    // ---- application and mode ----
    virtual cln::IModeView* GetMode() { return nullptr; }
    virtual bool SendToServer(const CEvtPointer& p_krMsg);
    // The time manager's game time in seconds.
    virtual double GetGameTime() { return 0.0; }
    // A registered object at p_iIndex of the manager's list: outside the
    // editor marks and fogs it.
    virtual void OnNewObj(CObj& p_rxObj, int32_t p_iIndex)
    {
        (void)p_rxObj;
        (void)p_iIndex;
    }
    virtual ZEM::CObjClassMgrBase* GetClassMgr() { return nullptr; }
    virtual ZEM::CGfxMgrBase* GetGfxMgr() { return nullptr; }
    // The object descriptions behind the graphic-set entries.
    virtual const IObjDescSource* GetObjDescs() { return nullptr; }
    // The game mode's current tree of a player; false when there is none.
    virtual bool GetPlayerTechTree(int32_t p_iPlayer, Vesk::CTechTree& po_rxTree);
    // The tech-tree manager's tree of an object's filter over a player's.
    virtual void FilterTechTree(const Vesk::CTechTreeDef& p_krFilter, Vesk::CTechTree& p_rxTree);
    virtual void ResetTechTreeHolder();
    // The terrain renderer's visible block range (block coordinates, both
    // corners inside); false when there is none.
    virtual bool GetVisibleBlockRange(YRct& po_rxBlocks);

    // ---- world presentation ----
    virtual void MinimapAdd(CClntHndl p_xHandle);
    virtual void MinimapRemove(CClntHndl p_xHandle);
    virtual void MinimapClear();
    virtual void AtmoAdd(CObj& p_rxObj);
    virtual void AtmoRemove(CObj& p_rxObj);
    virtual void AtmoClear();
    // The relation 0 (enemy), 1 or 2 of the local player to a player.
    virtual int32_t GetRelation(int32_t p_iPlayer);
    // The game mode's per-player lists lose an object.
    virtual void OnPlayerObjRemoved(CObj& p_rxObj);
    virtual void UpdatePresentationMarker(CObj& p_rxObj);
    virtual void ResetFog();
    // The object's visualisation path against a world rectangle.
    virtual void RefreshVisPath(CObj& p_rxObj, const YRct& p_krArea);
    // Graphic re-initialisation of one object.
    virtual void ResetObjGfx(CObj& p_rxObj);
    // The debug drawing module's persistent texts: a handle, -1 without one.
    virtual int32_t AddDebugText(const YStr& p_krText, const Vec3& p_krvPos);
    virtual void RemoveDebugText(int32_t p_iHandle) { (void)p_iHandle; }
    virtual void MoveDebugText(int32_t p_iHandle, const Vec3& p_krvPos)
    {
        (void)p_iHandle;
        (void)p_krvPos;
    }

    // ---- what a server update of an object sets off ----
    // The effect manager starts an effect description for an owner (null:
    // none).
    virtual void StartEffect(CObj* p_pxOwner, const ZEM::CEffectInfo& p_krInfo);
    // The atmosphere sound manager looks at the object again.
    virtual void AtmoRefresh(CObj& p_rxObj);
    // The object-change subscriptions: a change of an object, and the
    // attribute-group mask a subscription name stands for (0 without one).
    virtual void AddObjChange(CClntHndl p_xHandle, uint32_t p_dwChanges, uint32_t p_dwAttribGroups,
                              const Vesk::CTechTreeDef* p_pkFilterChanges);
    virtual uint32_t GetSubscriptionGroupMask(const char* p_pkName);
    // The region manager's sub-regions of the region with that name; false
    // when no region has it.
    virtual bool GetRegionAreas(const YStr& p_krName, std::vector<ZEM::CSubRegion>& po_rvxAreas);
    // Ground heights and sea level of the current mode's terrain; null
    // without one.
    virtual const ZEM::IVisPathHeights* GetTerrainHeights();
    // The material effect table's sound (p_bSound) or graphic name for a
    // weapon class hitting a material.
    virtual YStr GetMaterialEffect(const YStr& p_krWeaponClass, const YStr& p_krMaterial, bool p_bSound);

    // ---- animations ----
    // The virtual game time and day length (seconds); false without a time
    // manager.
    virtual bool GetVirtualClock(double& po_rfTime, double& po_rfDayLength);
    // The game clock runs (its factor is above 0).
    virtual bool IsGameClockRunning();
    // The client sound manager's sound and sound-effect switches are on.
    virtual bool AreAnimSoundsOn();
    // Plays a frame sound of an animation as a 3D sample.
    virtual void PlayAnimSound(CObj& p_rxObj, const ZEM::CGfxSoundDef& p_krSound, const Vec3& p_krvPos);
    // The part mask of a construction level 0..4 of the object's graphic;
    // false without one.
    virtual bool GetConstructionPartMask(const CObj& p_krObj, int32_t p_iLevel, std::vector<uint32_t>& po_rvdwMask);
    // The debug drawing module's lines; null without it.
    virtual ZEM::IVisPathLines* GetDebugLines();

    // ---- the local player's unit list ----
    virtual void AddPlayerUnit(CClntHndl p_xHandle);
    virtual void RemovePlayerUnit(CClntHndl p_xHandle);

    // ---- sequencer, sounds ----
    virtual void DeleteSeqEntries();
    virtual void PlayGlobalSound(int32_t p_iEvent, int32_t p_iA, int32_t p_iB);
    virtual void Play3DSound(int32_t p_iEvent, const Vec3& p_krvPos);

    // ---- projectiles: flight sounds and impact effects ----
    // A random sound of the named sound event; false without the event or
    // a sound.
    virtual bool PickEventSound(const YStr& p_krEvent, ZEM::CGfxSoundDef& po_rxSound);
    // A 3D sample with the record's parameters: its handle, -1 when none
    // plays.
    virtual int32_t Play3DSample(const ZEM::CGfxSoundDef& p_krSound, const Vec3& p_krvPos);
    virtual void MoveSample(int32_t p_iHandle, const Vec3& p_krvPos);
    virtual void StopSample(int32_t p_iHandle);
    virtual bool IsSampleAlive(int32_t p_iHandle);
    // The effect material manager's impact of a weapon class at a position,
    // on the target or, without one (null), on what lies there.
    virtual void PlayMaterialImpact(const YStr& p_krClass, const Vec3& p_krvPos, CObj* p_pxTarget);

protected:
    // One Info line per member, the first time it is missed.
    void LogAbsent(int32_t p_iMember, const char* p_pkWhat);

private:
    uint64_t m_iAbsentLogged = 0;
};

}  // namespace cln
