#pragma once
// The receivers of the world channels' commands from the server: the region
// manager ("SRegions" 0 to 3), the fog-of-war map ("SFOW" 0 and 1), the
// sequence editor ("SSeqEd" 1 and 3), the tutorial command sender ("SUnTT"
// 0 and 8 to 11), the sound-event manager ("SSound" 0) and the atmosphere
// sound manager ("SAtmo" 0 and 1). Dispatch works as for the terrain
// (zemCmdScapeHandler.h): the receiver is called only for a payload read
// whole, and pending copies read by Serialize... are taken over only by the
// On... call that follows a whole read.
#include "zem/zemCmdWorld.h"
#include "zem/zemCmdTable.h"

namespace Vesk {
class CFOWMap;
}

namespace ZEM {

class IRegionCmdHandler : public ICmdReceiver
{
public:
    virtual void OnClearRegions() = 0;
    // 1: a region read into the receiver's temporary region, then merged.
    virtual void SerializeRegion(YArc& p_rxArc) = 0;
    virtual void OnRegion() = 0;
    virtual void OnDeleteRegion(const CGuid& p_krRegion) = 0;
    // 3: nodes beyond a received child count are the receiver's to delete.
    virtual void OnRegionTree(const CRegionTreeMsgNode& p_krRoot) = 0;
};

class IFowCmdHandler : public ICmdReceiver
{
public:
    // The map that update records apply to; without one they are dropped.
    virtual Vesk::CFOWMap* GetFogMap() = 0;
    // After a record applied whole; the map has broadcast its change.
    virtual void OnFogUpdate(const Vesk::CFOWUpdate& p_krUpdate) = 0;
    virtual void OnFogGridSize(int32_t p_iWidth, int32_t p_iHeight) = 0;
};

class ISeqEdCmdHandler : public ICmdReceiver
{
public:
    // 1 and 3: the item's path and animation state (relative to the start
    // time) into pending copies.
    virtual void SerializeVisPath(YArc& p_rxArc) = 0;
    virtual void SerializeAnimState(YArc& p_rxArc, double p_fStartTime) = 0;
    virtual void OnWalkResult(const CGuid& p_krItem, double p_fStartTime) = 0;
    virtual void OnItemResult(const CGuid& p_krItem, double p_fStartTime) = 0;
};

class ITutorialCmdHandler : public ICmdReceiver
{
public:
    virtual void OnStartTutorialSender() = 0;
    virtual void OnAddFeedbackFrame(const YStr& p_ksDefinition) = 0;
    virtual void OnRemoveFeedbackFrame(const YStr& p_ksDefinition) = 0;
    virtual void OnSetRegionFlags(const YStr& p_ksRegion, int32_t p_iBits) = 0;
    virtual void OnClearRegionFlags(const YStr& p_ksRegion, int32_t p_iBits) = 0;
};

class ISoundCmdHandler : public ICmdReceiver
{
public:
    // A pending table: emptied, filled entry by entry, taken over whole.
    virtual void BeginSoundEventTable() = 0;
    virtual void SerializeSoundEvent(YArc& p_rxArc, uint32_t p_iIndex) = 0;
    virtual void OnSoundEventTable(uint32_t p_iCount) = 0;
};

class IAtmoCmdHandler : public ICmdReceiver
{
public:
    virtual void OnStopAtmosphere() = 0;
    // A plain file name.
    virtual void OnAtmosphereTemplate(const YStr& p_ksTemplate) = 0;
};

// False for other tags and for numbers the receiver does not take.
bool DispatchRegionCmd(const CMsgBlock& p_krBlock, IRegionCmdHandler& p_rxHandler);
bool DispatchFowCmd(const CMsgBlock& p_krBlock, IFowCmdHandler& p_rxHandler);
bool DispatchSeqEdCmd(const CMsgBlock& p_krBlock, ISeqEdCmdHandler& p_rxHandler);
bool DispatchTutorialCmd(const CMsgBlock& p_krBlock, ITutorialCmdHandler& p_rxHandler);
bool DispatchSoundCmd(const CMsgBlock& p_krBlock, ISoundCmdHandler& p_rxHandler);
bool DispatchAtmoCmd(const CMsgBlock& p_krBlock, IAtmoCmdHandler& p_rxHandler);

}  // namespace ZEM
