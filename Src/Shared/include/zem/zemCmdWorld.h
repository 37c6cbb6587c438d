#pragma once
// The smaller world channels: "SRegions" (region tree), "SFOW" (fog of war),
// "SSeqEd" (sequence editor), "SUnTT" (tutorial), "SSound" (sound-event
// table) and "SAtmo" (atmosphere sound). Records that other parts of the
// program serialise (regions, visualisation paths, animation states, sound
// events) travel through the caller's routine over the payload archive; the
// readers bound it to the block.
//
// Outcomes as in zemCmdGame.h.
#include "yem/yQuat.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdGame.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Vesk {
class CFOWUpdate;
}

namespace ZEM {

class CRegionBase;

// A node of the region tree: its name, its own guid and the guids of the
// regions it lists; the tree form adds the children.
struct CRegionTreeMsgNode
{
    // Deeper trees are refused: each level costs the reader stack.
    static constexpr int32_t kiMaxDepth = 64;

    YStr m_sName;
    CGuid m_xGuid;
    DynArray<CGuid> m_vxRegions;
    std::vector<CRegionTreeMsgNode> m_vxChildren;

    // The node record alone (command 4).
    void DoYArc(YArc& p_rxArc);
    // The node, its child count and each child, recursively (command 3).
    void DoYArcTree(YArc& p_rxArc, int32_t p_iDepth = 0);
};

// "SSeqEd" 0: an actor's transform as the item's property view reports it.
struct CSeqEdActorMsg
{
    YStr m_sActor;
    CGuid m_xItem;
    Vec4 m_vPos;
    Quat m_xRot;
};

// "SSeqEd" 2: an item's path request.
struct CSeqEdItemPathMsg
{
    YStr m_sActor;
    CGuid m_xItem;
    uint8_t m_viFlag[2] = {};
    int32_t m_viValue[2] = {};
};

// "SUnTT" 3: the selected objects and the modifiers of the selection.
struct CTutorialSelectionMsg
{
    DynArray<int32_t> m_viIds;
    bool m_bDragBox = false;
    bool m_bPyramid = false;
    bool m_bCtrl = false;
    bool m_bShift = false;
    bool m_bAlt = false;
};

// One entry's serialisation, by its index in a counted table.
using CmdEntryFunc = std::function<void(YArc&, uint32_t)>;

// ---- "SRegions" ----

bool BuildSRegions0(CEvtPointer& po_rxOut);
// The region's own serialisation.
bool BuildSRegions1(CEvtPointer& po_rxOut, CCmdFields p_xRegion);
bool ReadSRegions1(const CMsgBlock& p_krBlock, CCmdFields p_xRegion);
// The region's own form; writing sets its has-description bit.
bool BuildSRegions1(CEvtPointer& po_rxOut, CRegionBase& p_rxRegion);
bool ReadSRegions1(const CMsgBlock& p_krBlock, CRegionBase& po_rxRegion);
bool BuildSRegions2(CEvtPointer& po_rxOut, const CGuid& p_krRegion);
bool ReadSRegions2(const CMsgBlock& p_krBlock, CGuid& po_rxRegion);
bool BuildSRegions3(CEvtPointer& po_rxOut, const CRegionTreeMsgNode& p_krRoot);
bool ReadSRegions3(const CMsgBlock& p_krBlock, CRegionTreeMsgNode& po_rxRoot);
bool BuildSRegions4(CEvtPointer& po_rxOut, const CRegionTreeMsgNode& p_krNode);
bool ReadSRegions4(const CMsgBlock& p_krBlock, CRegionTreeMsgNode& po_rxNode);

// ---- "SFOW" ----

// Command 0 is the fog-of-war map's update record, written and read by
// Vesk::CFOWUpdate::DoYArc alone: the builder writes the update's map
// layer, the reader checks the record whole, applies it to the update's map
// and broadcasts the change; a refused record changes nothing.
bool BuildSFOW0(CEvtPointer& po_rxOut, Vesk::CFOWUpdate& p_rxUpdate);
bool ReadSFOW0(const CMsgBlock& p_krBlock, Vesk::CFOWUpdate& p_rxUpdate);
// The reader refuses negative sizes and grids of more than kiMaxFowCells.
constexpr uint64_t kiMaxFowCells = uint64_t{1} << 24;
bool BuildSFOW1(CEvtPointer& po_rxOut, int32_t p_iWidth, int32_t p_iHeight);
bool ReadSFOW1(const CMsgBlock& p_krBlock, int32_t& po_riWidth, int32_t& po_riHeight);

// ---- "SSeqEd" ----

bool BuildSSeqEd0(CEvtPointer& po_rxOut, const CSeqEdActorMsg& p_krActor);
bool ReadSSeqEd0(const CMsgBlock& p_krBlock, CSeqEdActorMsg& po_rxActor);
// Walk result: item, start time, the visualisation path's and then the
// animation state's own serialisation.
bool BuildSSeqEd1(CEvtPointer& po_rxOut, const CGuid& p_krItem, double p_fStartTime, CCmdFields p_xPath,
                  CCmdFields p_xAnim);
bool ReadSSeqEd1(const CMsgBlock& p_krBlock, CGuid& po_rxItem, double& po_rfStartTime, CCmdFields p_xPath,
                 CCmdFields p_xAnim);
bool BuildSSeqEd2(CEvtPointer& po_rxOut, const CSeqEdItemPathMsg& p_krItem, CCmdFields p_xPath);
bool ReadSSeqEd2(const CMsgBlock& p_krBlock, CSeqEdItemPathMsg& po_rxItem, CCmdFields p_xPath);
// Item result: as 1, the animation state before the path.
bool BuildSSeqEd3(CEvtPointer& po_rxOut, const CGuid& p_krItem, double p_fStartTime, CCmdFields p_xAnim,
                  CCmdFields p_xPath);
bool ReadSSeqEd3(const CMsgBlock& p_krBlock, CGuid& po_rxItem, double& po_rfStartTime, CCmdFields p_xAnim,
                 CCmdFields p_xPath);

// ---- "SUnTT" ----

bool BuildSUnTT3(CEvtPointer& po_rxOut, const CTutorialSelectionMsg& p_krSelection);
bool ReadSUnTT3(const CMsgBlock& p_krBlock, CTutorialSelectionMsg& po_rxSelection);
// 10 sets, 11 clears the bits of the screen region's mask.
bool BuildSUnTT10(CEvtPointer& po_rxOut, const YStr& p_ksRegion, int32_t p_iBits);
bool ReadSUnTT10(const CMsgBlock& p_krBlock, YStr& po_rsRegion, int32_t& po_riBits);
bool BuildSUnTT11(CEvtPointer& po_rxOut, const YStr& p_ksRegion, int32_t p_iBits);
bool ReadSUnTT11(const CMsgBlock& p_krBlock, YStr& po_rsRegion, int32_t& po_riBits);

// ---- "SSound" ----

// A count, then each sound event's own serialisation. The reader refuses a
// count that the bytes left cannot hold at kiMinSoundEventBytes each.
constexpr uint32_t kiMinSoundEventBytes = 15;
bool BuildSSound0(CEvtPointer& po_rxOut, uint32_t p_iCount, const CmdEntryFunc& p_krEntry);
bool ReadSSound0(const CMsgBlock& p_krBlock, uint32_t& po_riCount, const CmdEntryFunc& p_krEntry);

// ---- "SAtmo" ----

bool BuildSAtmo0(CEvtPointer& po_rxOut);
// The template name must be a plain file name.
bool BuildSAtmo1(CEvtPointer& po_rxOut, const YStr& p_ksTemplate);
bool ReadSAtmo1(const CMsgBlock& p_krBlock, YStr& po_rsTemplate);

}  // namespace ZEM
