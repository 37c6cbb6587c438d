/*
 * Builds, reads and dispatches the commands for regions, fog of war, sequence editor, tutorial,
 * sound events and atmosphere. Each Build function passes a channel tag, a command number and a
 * function that puts the fields through an archive; the matching Read function takes the same
 * fields in the same order. On arrival a Dispatch function finds the row in the command table,
 * whose handler reads the block and calls the receiver's On method if the read succeeded. Field
 * order is the contract between both sides, so a Build and its Read must change together.
 */
#include "zem/zemCmdWorld.h"

#include "yem/DynArrayArc.h"
#include "yem/yLog.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdTable.h"
#include "zem/zemLog.h"
#include "zem/zemRegionBase.h"
#include "zem/zemCmdFields.h"
#include "zemCmdReceivers.h"
#include "zemCmdWorldHandler.h"
#include "veskGfx/veskFOWMap.h"
#include "veskGfx/veskFOWUpdate.h"

namespace ZEM {

namespace {

// The innermost call runs first, so the order in the payload is x, y, z, w. The archive's
// direction decides whether the floats are written or filled in.
YArc& DoFloats(YArc& p_rxArc, float& p_rfX, float& p_rfY, float& p_rfZ, float& p_rfW)
{
    return DoYArc(DoYArc(DoYArc(DoYArc(p_rxArc, p_rfX), p_rfY), p_rfZ), p_rfW);
}

// True means refused. The signs are tested before the casts, so a negative side cannot become a
// huge unsigned one. The product is taken in 64 bits: 65536 x 65536 is 4294967296, which would
// wrap to 0 in 32 bits and pass any limit. A side of 0 is accepted, and so is a grid of exactly
// the maximum.
bool RefuseGrid(const char* p_pkCmd, int32_t p_iWidth, int32_t p_iHeight, uint64_t p_iMaxCells)
{
    if (p_iWidth >= 0 && p_iHeight >= 0 &&
        static_cast<uint64_t>(p_iWidth) * static_cast<uint64_t>(p_iHeight) <= p_iMaxCells) {
        return false;
    }
    LogPrint(kpkCmdChannel, kiLogError, "%s: grid of %d x %d refused", p_pkCmd, p_iWidth, p_iHeight);
    return true;
}

// The two texts-and-bits commands of the tutorial channel.
bool BuildRegionBits(CEvtPointer& po_rxOut, int16_t p_iCmd, const YStr& p_ksRegion, int32_t p_iBits)
{
    return BuildCmd(po_rxOut, GetCmdChannelTag(ECmdChannel::SUnTT), p_iCmd, [&](YArc& p_rxArc) {
        // The archive functions take non-const references because they serve both directions;
        // CmdField lends the constant value in that form for writing.
        DoYArc(p_rxArc, CmdField(p_ksRegion));
        DoYArc(p_rxArc, p_iBits);
    });
}

bool ReadRegionBits(const CMsgBlock& p_krBlock, YStr& po_rsRegion, int32_t& po_riBits)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, po_rsRegion);
        DoYArc(p_rxArc, po_riBits);
    });
}

// Guid, start time, then two records in the order given.
bool BuildItemResult(CEvtPointer& po_rxOut, int16_t p_iCmd, const CGuid& p_krItem, double p_fStartTime,
                     CCmdFields p_xFirst, CCmdFields p_xSecond)
{
    return BuildCmd(po_rxOut, GetCmdChannelTag(ECmdChannel::SSeqEd), p_iCmd, [&](YArc& p_rxArc) {
        DoCmdGuid(p_rxArc, CmdField(p_krItem));
        DoYArc(p_rxArc, p_fStartTime);
        p_xFirst(p_rxArc);
        p_xSecond(p_rxArc);
    });
}

// The guid and start time are stored before either record function runs, so those functions may
// use them. The handlers below rely on this when they pass the start time on to
// SerializeAnimState.
bool ReadItemResult(const CMsgBlock& p_krBlock, CGuid& po_rxItem, double& po_rfStartTime, CCmdFields p_xFirst,
                    CCmdFields p_xSecond)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoCmdGuid(p_rxArc, po_rxItem);
        DoYArc(p_rxArc, po_rfStartTime);
        // Each record function belongs to the caller, so it is called only while the archive can
        // still deliver data; after a failed field both are skipped.
        if (p_rxArc.Reading()) {
            p_xFirst(p_rxArc);
        }
        if (p_rxArc.Reading()) {
            p_xSecond(p_rxArc);
        }
    });
}

}  // namespace

// ---- records ----

void CRegionTreeMsgNode::DoYArc(YArc& p_rxArc)
{
    ::DoYArc(p_rxArc, m_sName);
    DoCmdGuid(p_rxArc, m_xGuid);
    DoCmdGuidArray(p_rxArc, m_vxRegions);
}

// Writes or reads a node, its count of children, then each child in the same way, depth first. A
// root with two leaves gives root, 2, leaf, 0, leaf, 0; with empty names and region lists that is
// 3 x 29 = 87 bytes.
void CRegionTreeMsgNode::DoYArcTree(YArc& p_rxArc, int32_t p_iDepth)
{
    // Inside the class the plain name means this node's own fields without its children. The count
    // below needs the leading :: to reach the archive function instead.
    DoYArc(p_rxArc);
    // Writing sends the present number of children; reading replaces it with the number from the
    // payload.
    uint32_t iCount = static_cast<uint32_t>(m_vxChildren.size());
    ::DoYArc(p_rxArc, iCount);
    // Limits the recursion by the nesting found in the data, so a long chain of nodes cannot use
    // up the stack. A node at the limit is accepted as long as it has no children. The check
    // applies only when reading, so a sender has to keep its trees within the limit itself.
    if (p_rxArc.Reading() && iCount > 0 && p_iDepth >= kiMaxDepth) {
        LogPrint(kpkCmdChannel, kiLogError, "region tree deeper than %d levels refused", kiMaxDepth);
        p_rxArc.Drop();
        return;
    }
    // A node that is being reused may hold more children than arrive; the surplus is cut here.
    // Growth is left to the loop.
    if (p_rxArc.Reading() && iCount < m_vxChildren.size()) {
        m_vxChildren.resize(iCount);
    }
    // Children are made one at a time as their bytes arrive, so a damaged
    // count claims nothing beyond what the payload holds.
    for (uint32_t i = 0; i < iCount && p_rxArc.IsOpen(); ++i) {
        // True only when reading, because a writer's count equals the size. Children already
        // present are overwritten in place.
        if (i == m_vxChildren.size()) {
            m_vxChildren.emplace_back();
        }
        m_vxChildren[i].DoYArcTree(p_rxArc, p_iDepth + 1);
    }
}

// ---- "SRegions" ----

bool BuildSRegions0(CEvtPointer& po_rxOut)
{
    return BuildCmdNoArgs(po_rxOut, GetCmdChannelTag(ECmdChannel::SRegions), kiSRegionsClear);
}

// The caller supplies the field function, so a region can be sent without this layer knowing its
// type. The overload below wraps a CRegionBase in the same way.
bool BuildSRegions1(CEvtPointer& po_rxOut, CCmdFields p_xRegion)
{
    return BuildCmd(po_rxOut, GetCmdChannelTag(ECmdChannel::SRegions), kiSRegionsRegion, p_xRegion);
}

bool ReadSRegions1(const CMsgBlock& p_krBlock, CCmdFields p_xRegion)
{
    return ReadCmd(p_krBlock, p_xRegion);
}

bool BuildSRegions1(CEvtPointer& po_rxOut, CRegionBase& p_rxRegion)
{
    return BuildSRegions1(po_rxOut, [&](YArc& p_rxArc) { p_rxRegion.DoYArc(p_rxArc); });
}

// The region is filled while the bytes arrive, so after a false result it may be partly
// overwritten and should not be used.
bool ReadSRegions1(const CMsgBlock& p_krBlock, CRegionBase& po_rxRegion)
{
    return ReadSRegions1(p_krBlock, [&](YArc& p_rxArc) { po_rxRegion.DoYArc(p_rxArc); });
}

bool BuildSRegions2(CEvtPointer& po_rxOut, const CGuid& p_krRegion)
{
    return BuildCmd(po_rxOut, GetCmdChannelTag(ECmdChannel::SRegions), kiSRegionsDelete,
                    [&](YArc& p_rxArc) { DoCmdGuid(p_rxArc, CmdField(p_krRegion)); });
}

bool ReadSRegions2(const CMsgBlock& p_krBlock, CGuid& po_rxRegion)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { DoCmdGuid(p_rxArc, po_rxRegion); });
}

// Sends the whole tree below the root, while command 4 further down sends one node only.
bool BuildSRegions3(CEvtPointer& po_rxOut, const CRegionTreeMsgNode& p_krRoot)
{
    return BuildCmd(po_rxOut, GetCmdChannelTag(ECmdChannel::SRegions), kiSRegionsTree,
                    [&](YArc& p_rxArc) { CmdField(p_krRoot).DoYArcTree(p_rxArc); });
}

bool ReadSRegions3(const CMsgBlock& p_krBlock, CRegionTreeMsgNode& po_rxRoot)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { po_rxRoot.DoYArcTree(p_rxArc); });
}

bool BuildSRegions4(CEvtPointer& po_rxOut, const CRegionTreeMsgNode& p_krNode)
{
    return BuildCmd(po_rxOut, GetCmdChannelTag(ECmdChannel::SRegions), kiSRegionsTreeNode,
                    [&](YArc& p_rxArc) { CmdField(p_krNode).DoYArc(p_rxArc); });
}

// Reads the node's own fields and leaves any children in po_rxNode as they were, since this form
// has no count of children.
bool ReadSRegions4(const CMsgBlock& p_krBlock, CRegionTreeMsgNode& po_rxNode)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { po_rxNode.DoYArc(p_rxArc); });
}

// ---- "SFOW" ----

bool BuildSFOW0(CEvtPointer& po_rxOut, Vesk::CFOWUpdate& p_rxUpdate)
{
    // BuildCmd cannot report that the update itself failed, so the result is carried out of the
    // field function here. Should that function run more than once, as for measuring and then
    // writing, one failure sticks: false then true stays false. The update stands left of the &&
    // so that it runs on every pass.
    bool bWritten = true;
    const bool bBuilt = BuildCmd(po_rxOut, GetCmdChannelTag(ECmdChannel::SFOW), kiSFowUpdate,
                                 [&](YArc& p_rxArc) { bWritten = p_rxUpdate.DoYArc(p_rxArc) && bWritten; });
    // Drops a message that may hold an incomplete update, so the caller never gets one together
    // with a false result.
    if (!bWritten) {
        po_rxOut.Reset();
    }
    return bBuilt && bWritten;
}

bool ReadSFOW0(const CMsgBlock& p_krBlock, Vesk::CFOWUpdate& p_rxUpdate)
{
    // Starts as false, so a block whose fields are never reached counts as not applied. ReadCmd
    // has to stay on the left of the &&, since it sets this flag.
    bool bApplied = false;
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { bApplied = p_rxUpdate.DoYArc(p_rxArc); }) && bApplied;
}

bool BuildSFOW1(CEvtPointer& po_rxOut, int32_t p_iWidth, int32_t p_iHeight)
{
    return BuildCmdValues(po_rxOut, GetCmdChannelTag(ECmdChannel::SFOW), kiSFowGridSize, p_iWidth, p_iHeight);
}

// The size is checked only after both values were read. On refusal the outputs already hold the
// refused numbers, so callers must go by the result.
bool ReadSFOW1(const CMsgBlock& p_krBlock, int32_t& po_riWidth, int32_t& po_riHeight)
{
    return ReadCmdValues(p_krBlock, po_riWidth, po_riHeight) &&
           !RefuseGrid("SFOW 1", po_riWidth, po_riHeight, kiMaxFowCells);
}

// ---- "SSeqEd" ----

bool BuildSSeqEd0(CEvtPointer& po_rxOut, const CSeqEdActorMsg& p_krActor)
{
    CSeqEdActorMsg& rxActor = CmdField(p_krActor);
    // The actor goes out as a short text here, whereas the item path command uses an archive text
    // for it. The two forms are not interchangeable, and each reader matches its own builder.
    return BuildCmd(po_rxOut, GetCmdChannelTag(ECmdChannel::SSeqEd), kiSSeqEdActorTransform, [&](YArc& p_rxArc) {
        DoCmdShortText(p_rxArc, rxActor.m_sActor);
        DoCmdGuid(p_rxArc, rxActor.m_xItem);
        DoFloats(p_rxArc, rxActor.m_vPos.x, rxActor.m_vPos.y, rxActor.m_vPos.z, rxActor.m_vPos.w);
        DoFloats(p_rxArc, rxActor.m_xRot.x, rxActor.m_xRot.y, rxActor.m_xRot.z, rxActor.m_xRot.w);
    });
}

bool ReadSSeqEd0(const CMsgBlock& p_krBlock, CSeqEdActorMsg& po_rxActor)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoCmdShortText(p_rxArc, po_rxActor.m_sActor);
        DoCmdGuid(p_rxArc, po_rxActor.m_xItem);
        DoFloats(p_rxArc, po_rxActor.m_vPos.x, po_rxActor.m_vPos.y, po_rxActor.m_vPos.z, po_rxActor.m_vPos.w);
        DoFloats(p_rxArc, po_rxActor.m_xRot.x, po_rxActor.m_xRot.y, po_rxActor.m_xRot.z, po_rxActor.m_xRot.w);
    });
}

// The path comes before the animation here; command 3 sends them the other way round. Both
// arguments have the same type, so the compiler will not notice if they are swapped.
bool BuildSSeqEd1(CEvtPointer& po_rxOut, const CGuid& p_krItem, double p_fStartTime, CCmdFields p_xPath,
                  CCmdFields p_xAnim)
{
    return BuildItemResult(po_rxOut, kiSSeqEdWalkResult, p_krItem, p_fStartTime, p_xPath, p_xAnim);
}

bool ReadSSeqEd1(const CMsgBlock& p_krBlock, CGuid& po_rxItem, double& po_rfStartTime, CCmdFields p_xPath,
                 CCmdFields p_xAnim)
{
    return ReadItemResult(p_krBlock, po_rxItem, po_rfStartTime, p_xPath, p_xAnim);
}

// The path follows the fixed fields, and its form is left to the caller's function.
bool BuildSSeqEd2(CEvtPointer& po_rxOut, const CSeqEdItemPathMsg& p_krItem, CCmdFields p_xPath)
{
    CSeqEdItemPathMsg& rxItem = CmdField(p_krItem);
    return BuildCmd(po_rxOut, GetCmdChannelTag(ECmdChannel::SSeqEd), kiSSeqEdItemPath, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, rxItem.m_sActor);
        DoCmdGuid(p_rxArc, rxItem.m_xItem);
        DoYArc(DoYArc(p_rxArc, rxItem.m_viFlag[0]), rxItem.m_viFlag[1]);
        DoYArc(DoYArc(p_rxArc, rxItem.m_viValue[0]), rxItem.m_viValue[1]);
        p_xPath(p_rxArc);
    });
}

bool ReadSSeqEd2(const CMsgBlock& p_krBlock, CSeqEdItemPathMsg& po_rxItem, CCmdFields p_xPath)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, po_rxItem.m_sActor);
        DoCmdGuid(p_rxArc, po_rxItem.m_xItem);
        DoYArc(DoYArc(p_rxArc, po_rxItem.m_viFlag[0]), po_rxItem.m_viFlag[1]);
        DoYArc(DoYArc(p_rxArc, po_rxItem.m_viValue[0]), po_rxItem.m_viValue[1]);
        // Skips the caller's function once a field before it has failed.
        if (p_rxArc.Reading()) {
            p_xPath(p_rxArc);
        }
    });
}

bool BuildSSeqEd3(CEvtPointer& po_rxOut, const CGuid& p_krItem, double p_fStartTime, CCmdFields p_xAnim,
                  CCmdFields p_xPath)
{
    return BuildItemResult(po_rxOut, kiSSeqEdItemResult, p_krItem, p_fStartTime, p_xAnim, p_xPath);
}

bool ReadSSeqEd3(const CMsgBlock& p_krBlock, CGuid& po_rxItem, double& po_rfStartTime, CCmdFields p_xAnim,
                 CCmdFields p_xPath)
{
    return ReadItemResult(p_krBlock, po_rxItem, po_rfStartTime, p_xAnim, p_xPath);
}

// ---- "SUnTT" ----

bool BuildSUnTT3(CEvtPointer& po_rxOut, const CTutorialSelectionMsg& p_krSelection)
{
    CTutorialSelectionMsg& rxSelection = CmdField(p_krSelection);
    return BuildCmd(po_rxOut, GetCmdChannelTag(ECmdChannel::SUnTT), kiSUnTTSelectionChanged, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, rxSelection.m_viIds);
        // The five flags go out in this order, and the reader's list must name them in the same
        // one. Taking pointers lets one loop serve them all.
        for (bool* pbFlag : {&rxSelection.m_bDragBox, &rxSelection.m_bPyramid, &rxSelection.m_bCtrl,
                             &rxSelection.m_bShift, &rxSelection.m_bAlt}) {
            DoYArc(p_rxArc, *pbFlag);
        }
    });
}

// The builder lets the list write its own count and elements. Here the count is taken separately,
// so that ReadCmdElements can weigh it against the block before filling the list. The flags are
// read only if the list came through, because otherwise their position in the payload is unknown.
bool ReadSUnTT3(const CMsgBlock& p_krBlock, CTutorialSelectionMsg& po_rxSelection)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        uint32_t iCount = 0;
        DoYArc(p_rxArc, iCount);
        if (ReadCmdElements(p_krBlock, p_rxArc, iCount, po_rxSelection.m_viIds)) {
            for (bool* pbFlag : {&po_rxSelection.m_bDragBox, &po_rxSelection.m_bPyramid, &po_rxSelection.m_bCtrl,
                                 &po_rxSelection.m_bShift, &po_rxSelection.m_bAlt}) {
                DoYArc(p_rxArc, *pbFlag);
            }
        }
    });
}

bool BuildSUnTT10(CEvtPointer& po_rxOut, const YStr& p_ksRegion, int32_t p_iBits)
{
    return BuildRegionBits(po_rxOut, kiSUnTTSetRegionFlags, p_ksRegion, p_iBits);
}

bool ReadSUnTT10(const CMsgBlock& p_krBlock, YStr& po_rsRegion, int32_t& po_riBits)
{
    return ReadRegionBits(p_krBlock, po_rsRegion, po_riBits);
}

bool BuildSUnTT11(CEvtPointer& po_rxOut, const YStr& p_ksRegion, int32_t p_iBits)
{
    return BuildRegionBits(po_rxOut, kiSUnTTClearRegionFlags, p_ksRegion, p_iBits);
}

bool ReadSUnTT11(const CMsgBlock& p_krBlock, YStr& po_rsRegion, int32_t& po_riBits)
{
    return ReadRegionBits(p_krBlock, po_rsRegion, po_riBits);
}

// ---- "SSound" ----

bool BuildSSound0(CEvtPointer& po_rxOut, uint32_t p_iCount, const CmdEntryFunc& p_krEntry)
{
    return BuildCmd(po_rxOut, GetCmdChannelTag(ECmdChannel::SSound), kiSSoundEventTable, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, p_iCount);
        for (uint32_t i = 0; i < p_iCount; ++i) {
            p_krEntry(p_rxArc, i);
        }
    });
}

bool ReadSSound0(const CMsgBlock& p_krBlock, uint32_t& po_riCount, const CmdEntryFunc& p_krEntry)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, po_riCount);
        // The count comes from the payload, so it is compared with the smallest size of an entry
        // before the loop trusts it.
        if (!CheckCmdCount(p_krBlock, p_rxArc, po_riCount, kiMinSoundEventBytes)) {
            return;
        }
        // Also ends when the archive stops reading, so an entry function is not called for the
        // rest of a table that broke off. The count still holds the announced number then.
        for (uint32_t i = 0; i < po_riCount && p_rxArc.Reading(); ++i) {
            p_krEntry(p_rxArc, i);
        }
    });
}

// ---- "SAtmo" ----

bool BuildSAtmo0(CEvtPointer& po_rxOut)
{
    return BuildCmdNoArgs(po_rxOut, GetCmdChannelTag(ECmdChannel::SAtmo), kiSAtmoStop);
}

bool BuildSAtmo1(CEvtPointer& po_rxOut, const YStr& p_ksTemplate)
{
    return BuildCmdShortText(po_rxOut, GetCmdChannelTag(ECmdChannel::SAtmo), kiSAtmoTemplate, p_ksTemplate);
}

// Built as a short text but read through DoCmdFileName, so the two helpers must agree on the form
// of the bytes.
bool ReadSAtmo1(const CMsgBlock& p_krBlock, YStr& po_rsTemplate)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { DoCmdFileName(p_krBlock, p_rxArc, po_rsTemplate); });
}

// ---- receivers ----

namespace {

// An unchecked cast: it is valid only because each Dispatch function at the end pairs a channel
// with the interface its handlers expect. A handler listed under another channel would cast the
// receiver to the wrong type.
template <class T>
T& As(ICmdReceiver& p_rxReceiver)
{
    return static_cast<T&>(p_rxReceiver);
}

}  // namespace

void HandleRegionsClear(const CMsgBlock&, ICmdReceiver& p_rxReceiver)
{
    As<IRegionCmdHandler>(p_rxReceiver).OnClearRegions();
}

// The receiver reads the region itself while the block is being read. SerializeRegion can
// therefore run without OnRegion following, and the receiver should hold the region as provisional
// until OnRegion confirms it.
void HandleRegionsRegion(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver)
{
    IRegionCmdHandler& rxHandler = As<IRegionCmdHandler>(p_rxReceiver);
    if (ReadSRegions1(p_krBlock, [&](YArc& p_rxArc) { rxHandler.SerializeRegion(p_rxArc); })) {
        rxHandler.OnRegion();
    }
}

void HandleRegionsDelete(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver)
{
    CGuid xRegion;
    if (ReadSRegions2(p_krBlock, xRegion)) {
        As<IRegionCmdHandler>(p_rxReceiver).OnDeleteRegion(xRegion);
    }
}

// The tree is read into a local first, so the receiver sees all of it or nothing. It is gone after
// the call, and whatever is needed later must be copied.
void HandleRegionsTree(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver)
{
    CRegionTreeMsgNode xRoot;
    if (ReadSRegions3(p_krBlock, xRoot)) {
        As<IRegionCmdHandler>(p_rxReceiver).OnRegionTree(xRoot);
    }
}

// The update object comes from the receiver's map, so without a map there is nothing to read into
// and the command is dropped with a warning.
void HandleFowUpdate(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver)
{
    IFowCmdHandler& rxHandler = As<IFowCmdHandler>(p_rxReceiver);
    Vesk::CFOWMap* pxMap = rxHandler.GetFogMap();
    if (pxMap == nullptr) {
        LogPrint(kpkCmdChannel, kiLogWarn, "SFOW 0: no fog-of-war map, update dropped");
        return;
    }
    Vesk::CFOWUpdate* pxUpdate = pxMap->CreateUpdate();
    if (ReadSFOW0(p_krBlock, *pxUpdate)) {
        rxHandler.OnFogUpdate(*pxUpdate);
    }
    // Reached after success and failure alike, so the update is given back in both cases.
    pxUpdate->Release();
}

void HandleFowGridSize(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver)
{
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    if (ReadSFOW1(p_krBlock, iWidth, iHeight)) {
        As<IFowCmdHandler>(p_rxReceiver).OnFogGridSize(iWidth, iHeight);
    }
}

void HandleSeqEdWalkResult(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver)
{
    ISeqEdCmdHandler& rxHandler = As<ISeqEdCmdHandler>(p_rxReceiver);
    CGuid xItem;
    double fStart = 0.0;
    // fStart is captured by reference. ReadItemResult has stored the start time before the record
    // functions run, so SerializeAnimState gets the value from the payload and not the initial
    // 0.0.
    if (ReadSSeqEd1(
            p_krBlock, xItem, fStart, [&](YArc& p_rxArc) { rxHandler.SerializeVisPath(p_rxArc); },
            [&](YArc& p_rxArc) { rxHandler.SerializeAnimState(p_rxArc, fStart); })) {
        rxHandler.OnWalkResult(xItem, fStart);
    }
}

void HandleSeqEdItemResult(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver)
{
    ISeqEdCmdHandler& rxHandler = As<ISeqEdCmdHandler>(p_rxReceiver);
    CGuid xItem;
    double fStart = 0.0;
    // The animation comes first in this command; the start time is still read before it.
    if (ReadSSeqEd3(
            p_krBlock, xItem, fStart, [&](YArc& p_rxArc) { rxHandler.SerializeAnimState(p_rxArc, fStart); },
            [&](YArc& p_rxArc) { rxHandler.SerializeVisPath(p_rxArc); })) {
        rxHandler.OnItemResult(xItem, fStart);
    }
}

void HandleTutorialStartSender(const CMsgBlock&, ICmdReceiver& p_rxReceiver)
{
    As<ITutorialCmdHandler>(p_rxReceiver).OnStartTutorialSender();
}

void HandleTutorialAddFeedbackFrame(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver)
{
    YStr sDefinition;
    if (ReadCmdShortText(p_krBlock, sDefinition)) {
        As<ITutorialCmdHandler>(p_rxReceiver).OnAddFeedbackFrame(sDefinition);
    }
}

void HandleTutorialRemoveFeedbackFrame(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver)
{
    YStr sDefinition;
    if (ReadCmdShortText(p_krBlock, sDefinition)) {
        As<ITutorialCmdHandler>(p_rxReceiver).OnRemoveFeedbackFrame(sDefinition);
    }
}

// The set and clear commands have the same payload, and only the command number tells them apart,
// so the receiver has one method for each.
void HandleTutorialSetRegionFlags(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver)
{
    YStr sRegion;
    int32_t iBits = 0;
    if (ReadSUnTT10(p_krBlock, sRegion, iBits)) {
        As<ITutorialCmdHandler>(p_rxReceiver).OnSetRegionFlags(sRegion, iBits);
    }
}

void HandleTutorialClearRegionFlags(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver)
{
    YStr sRegion;
    int32_t iBits = 0;
    if (ReadSUnTT11(p_krBlock, sRegion, iBits)) {
        As<ITutorialCmdHandler>(p_rxReceiver).OnClearRegionFlags(sRegion, iBits);
    }
}

void HandleSoundEventTable(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver)
{
    ISoundCmdHandler& rxHandler = As<ISoundCmdHandler>(p_rxReceiver);
    // Called before anything is read, and so also for a block that then fails. The receiver must
    // be ready to see a table begun, perhaps partly filled, and never confirmed by
    // OnSoundEventTable.
    rxHandler.BeginSoundEventTable();
    uint32_t iCount = 0;
    if (ReadSSound0(p_krBlock, iCount,
                    [&](YArc& p_rxArc, uint32_t p_iIndex) { rxHandler.SerializeSoundEvent(p_rxArc, p_iIndex); })) {
        rxHandler.OnSoundEventTable(iCount);
    }
}

void HandleAtmoStop(const CMsgBlock&, ICmdReceiver& p_rxReceiver)
{
    As<IAtmoCmdHandler>(p_rxReceiver).OnStopAtmosphere();
}

void HandleAtmoTemplate(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver)
{
    YStr sTemplate;
    if (ReadSAtmo1(p_krBlock, sTemplate)) {
        As<IAtmoCmdHandler>(p_rxReceiver).OnAtmosphereTemplate(sTemplate);
    }
}

// This and the functions below fix which interface goes with which channel, which is what makes
// the casts in the handlers valid. The result is that of DispatchCmd: true if the command was
// taken, even if its payload proved unreadable.
bool DispatchRegionCmd(const CMsgBlock& p_krBlock, IRegionCmdHandler& p_rxHandler)
{
    return DispatchCmd(p_krBlock, ECmdChannel::SRegions, p_rxHandler);
}

bool DispatchFowCmd(const CMsgBlock& p_krBlock, IFowCmdHandler& p_rxHandler)
{
    return DispatchCmd(p_krBlock, ECmdChannel::SFOW, p_rxHandler);
}

bool DispatchSeqEdCmd(const CMsgBlock& p_krBlock, ISeqEdCmdHandler& p_rxHandler)
{
    return DispatchCmd(p_krBlock, ECmdChannel::SSeqEd, p_rxHandler);
}

bool DispatchTutorialCmd(const CMsgBlock& p_krBlock, ITutorialCmdHandler& p_rxHandler)
{
    return DispatchCmd(p_krBlock, ECmdChannel::SUnTT, p_rxHandler);
}

bool DispatchSoundCmd(const CMsgBlock& p_krBlock, ISoundCmdHandler& p_rxHandler)
{
    return DispatchCmd(p_krBlock, ECmdChannel::SSound, p_rxHandler);
}

bool DispatchAtmoCmd(const CMsgBlock& p_krBlock, IAtmoCmdHandler& p_rxHandler)
{
    return DispatchCmd(p_krBlock, ECmdChannel::SAtmo, p_rxHandler);
}

}  // namespace ZEM
