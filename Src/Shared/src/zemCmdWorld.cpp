#include "zemCmdWorld.h"

#include "DynArrayArc.h"
#include "yLog.h"
#include "zemCmdChannels.h"
#include "zemCmdFields.h"
#include "zemCmdWorldHandler.h"
#include "zemLog.h"

namespace ZEM {

namespace {

YArc& DoFloats(YArc& p_rxArc, float& p_rfX, float& p_rfY, float& p_rfZ, float& p_rfW)
{
    return DoYArc(DoYArc(DoYArc(DoYArc(p_rxArc, p_rfX), p_rfY), p_rfZ), p_rfW);
}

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
        DoYArc(p_rxArc, Out(p_ksRegion));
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
        DoCmdGuid(p_rxArc, Out(p_krItem));
        DoYArc(p_rxArc, p_fStartTime);
        p_xFirst(p_rxArc);
        p_xSecond(p_rxArc);
    });
}

bool ReadItemResult(const CMsgBlock& p_krBlock, CGuid& po_rxItem, double& po_rfStartTime, CCmdFields p_xFirst,
                    CCmdFields p_xSecond)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoCmdGuid(p_rxArc, po_rxItem);
        DoYArc(p_rxArc, po_rfStartTime);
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

void CRegionTreeMsgNode::DoYArcTree(YArc& p_rxArc, int32_t p_iDepth)
{
    DoYArc(p_rxArc);
    uint32_t iCount = static_cast<uint32_t>(m_vxChildren.size());
    ::DoYArc(p_rxArc, iCount);
    if (p_rxArc.Reading() && iCount > 0 && p_iDepth >= kiMaxDepth) {
        LogPrint(kpkCmdChannel, kiLogError, "region tree deeper than %d levels refused", kiMaxDepth);
        p_rxArc.Drop();
        return;
    }
    if (p_rxArc.Reading() && iCount < m_vxChildren.size()) {
        m_vxChildren.resize(iCount);
    }
    // Children are made one at a time as their bytes arrive, so a damaged
    // count claims nothing beyond what the payload holds.
    for (uint32_t i = 0; i < iCount && p_rxArc.IsOpen(); ++i) {
        if (i == m_vxChildren.size()) {
            m_vxChildren.emplace_back();
        }
        m_vxChildren[i].DoYArcTree(p_rxArc, p_iDepth + 1);
    }
}

uint64_t CFowUpdateMsg::CellBytes(int32_t p_iWidth, int32_t p_iHeight)
{
    if (p_iWidth <= 0 || p_iHeight <= 0) {
        return 0;
    }
    return (static_cast<uint64_t>(p_iWidth) * static_cast<uint64_t>(p_iHeight) + 3) / 4;
}

// ---- "SRegions" ----

bool BuildSRegions0(CEvtPointer& po_rxOut)
{
    return BuildCmdNoArgs(po_rxOut, GetCmdChannelTag(ECmdChannel::SRegions), 0);
}

bool BuildSRegions1(CEvtPointer& po_rxOut, CCmdFields p_xRegion)
{
    return BuildCmd(po_rxOut, GetCmdChannelTag(ECmdChannel::SRegions), 1, p_xRegion);
}

bool ReadSRegions1(const CMsgBlock& p_krBlock, CCmdFields p_xRegion)
{
    return ReadCmd(p_krBlock, p_xRegion);
}

bool BuildSRegions2(CEvtPointer& po_rxOut, const CGuid& p_krRegion)
{
    return BuildCmd(po_rxOut, GetCmdChannelTag(ECmdChannel::SRegions), 2,
                    [&](YArc& p_rxArc) { DoCmdGuid(p_rxArc, Out(p_krRegion)); });
}

bool ReadSRegions2(const CMsgBlock& p_krBlock, CGuid& po_rxRegion)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { DoCmdGuid(p_rxArc, po_rxRegion); });
}

bool BuildSRegions3(CEvtPointer& po_rxOut, const CRegionTreeMsgNode& p_krRoot)
{
    return BuildCmd(po_rxOut, GetCmdChannelTag(ECmdChannel::SRegions), 3,
                    [&](YArc& p_rxArc) { Out(p_krRoot).DoYArcTree(p_rxArc); });
}

bool ReadSRegions3(const CMsgBlock& p_krBlock, CRegionTreeMsgNode& po_rxRoot)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { po_rxRoot.DoYArcTree(p_rxArc); });
}

bool BuildSRegions4(CEvtPointer& po_rxOut, const CRegionTreeMsgNode& p_krNode)
{
    return BuildCmd(po_rxOut, GetCmdChannelTag(ECmdChannel::SRegions), 4,
                    [&](YArc& p_rxArc) { Out(p_krNode).DoYArc(p_rxArc); });
}

bool ReadSRegions4(const CMsgBlock& p_krBlock, CRegionTreeMsgNode& po_rxNode)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { po_rxNode.DoYArc(p_rxArc); });
}

// ---- "SFOW" ----

bool BuildSFOW0(CEvtPointer& po_rxOut, const CFowUpdateMsg& p_krUpdate)
{
    CFowUpdateMsg& rxUpdate = Out(p_krUpdate);
    const bool bWholeCells =
        (rxUpdate.m_iFlags & (CFowUpdateMsg::kiWholeGrid | CFowUpdateMsg::kiNoCells)) == CFowUpdateMsg::kiWholeGrid;
    if (bWholeCells && CFowUpdateMsg::CellBytes(rxUpdate.m_iWidth, rxUpdate.m_iHeight) !=
                           static_cast<uint64_t>(rxUpdate.m_viCells.NumEntries())) {
        LogPrint(kpkCmdChannel, kiLogError, "SFOW 0: %d cell bytes for a grid of %d x %d",
                 rxUpdate.m_viCells.NumEntries(), rxUpdate.m_iWidth, rxUpdate.m_iHeight);
        po_rxOut.Reset();
        return false;
    }
    return BuildCmd(po_rxOut, GetCmdChannelTag(ECmdChannel::SFOW), 0, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, rxUpdate.m_iFlags);
        if ((rxUpdate.m_iFlags & CFowUpdateMsg::kiWholeGrid) != 0) {
            DoYArc(p_rxArc, rxUpdate.m_iWidth);
            DoYArc(p_rxArc, rxUpdate.m_iHeight);
        }
        if ((rxUpdate.m_iFlags & CFowUpdateMsg::kiNoCells) == 0) {
            p_rxArc.DoData(rxUpdate.m_viCells.GetData(), static_cast<uint32_t>(rxUpdate.m_viCells.NumEntries()));
        }
    });
}

bool ReadSFOW0(const CMsgBlock& p_krBlock, int32_t p_iGridWidth, int32_t p_iGridHeight, CFowUpdateMsg& po_rxUpdate)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, po_rxUpdate.m_iFlags);
        int32_t iWidth = p_iGridWidth;
        int32_t iHeight = p_iGridHeight;
        if ((po_rxUpdate.m_iFlags & CFowUpdateMsg::kiWholeGrid) != 0) {
            DoYArc(p_rxArc, po_rxUpdate.m_iWidth);
            DoYArc(p_rxArc, po_rxUpdate.m_iHeight);
            iWidth = po_rxUpdate.m_iWidth;
            iHeight = po_rxUpdate.m_iHeight;
        }
        po_rxUpdate.m_viCells.SetArraySize(0);
        if (!p_rxArc.Reading() || (po_rxUpdate.m_iFlags & CFowUpdateMsg::kiNoCells) != 0) {
            return;
        }
        if (RefuseGrid("SFOW 0", iWidth, iHeight, UINT64_MAX)) {
            p_rxArc.Drop();
            return;
        }
        ReadCmdElements(p_krBlock, p_rxArc, CFowUpdateMsg::CellBytes(iWidth, iHeight), po_rxUpdate.m_viCells);
    });
}

bool BuildSFOW1(CEvtPointer& po_rxOut, int32_t p_iWidth, int32_t p_iHeight)
{
    return BuildCmdValues(po_rxOut, GetCmdChannelTag(ECmdChannel::SFOW), 1, p_iWidth, p_iHeight);
}

bool ReadSFOW1(const CMsgBlock& p_krBlock, int32_t& po_riWidth, int32_t& po_riHeight)
{
    return ReadCmdValues(p_krBlock, po_riWidth, po_riHeight) &&
           !RefuseGrid("SFOW 1", po_riWidth, po_riHeight, kiMaxFowCells);
}

// ---- "SSeqEd" ----

bool BuildSSeqEd0(CEvtPointer& po_rxOut, const CSeqEdActorMsg& p_krActor)
{
    CSeqEdActorMsg& rxActor = Out(p_krActor);
    return BuildCmd(po_rxOut, GetCmdChannelTag(ECmdChannel::SSeqEd), 0, [&](YArc& p_rxArc) {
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

bool BuildSSeqEd1(CEvtPointer& po_rxOut, const CGuid& p_krItem, double p_fStartTime, CCmdFields p_xPath,
                  CCmdFields p_xAnim)
{
    return BuildItemResult(po_rxOut, 1, p_krItem, p_fStartTime, p_xPath, p_xAnim);
}

bool ReadSSeqEd1(const CMsgBlock& p_krBlock, CGuid& po_rxItem, double& po_rfStartTime, CCmdFields p_xPath,
                 CCmdFields p_xAnim)
{
    return ReadItemResult(p_krBlock, po_rxItem, po_rfStartTime, p_xPath, p_xAnim);
}

bool BuildSSeqEd2(CEvtPointer& po_rxOut, const CSeqEdItemPathMsg& p_krItem, CCmdFields p_xPath)
{
    CSeqEdItemPathMsg& rxItem = Out(p_krItem);
    return BuildCmd(po_rxOut, GetCmdChannelTag(ECmdChannel::SSeqEd), 2, [&](YArc& p_rxArc) {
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
        if (p_rxArc.Reading()) {
            p_xPath(p_rxArc);
        }
    });
}

bool BuildSSeqEd3(CEvtPointer& po_rxOut, const CGuid& p_krItem, double p_fStartTime, CCmdFields p_xAnim,
                  CCmdFields p_xPath)
{
    return BuildItemResult(po_rxOut, 3, p_krItem, p_fStartTime, p_xAnim, p_xPath);
}

bool ReadSSeqEd3(const CMsgBlock& p_krBlock, CGuid& po_rxItem, double& po_rfStartTime, CCmdFields p_xAnim,
                 CCmdFields p_xPath)
{
    return ReadItemResult(p_krBlock, po_rxItem, po_rfStartTime, p_xAnim, p_xPath);
}

// ---- "SUnTT" ----

bool BuildSUnTT3(CEvtPointer& po_rxOut, const CTutorialSelectionMsg& p_krSelection)
{
    CTutorialSelectionMsg& rxSelection = Out(p_krSelection);
    return BuildCmd(po_rxOut, GetCmdChannelTag(ECmdChannel::SUnTT), 3, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, rxSelection.m_viIds);
        for (bool* pbFlag : {&rxSelection.m_bDragBox, &rxSelection.m_bPyramid, &rxSelection.m_bCtrl,
                             &rxSelection.m_bShift, &rxSelection.m_bAlt}) {
            DoYArc(p_rxArc, *pbFlag);
        }
    });
}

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
    return BuildRegionBits(po_rxOut, 10, p_ksRegion, p_iBits);
}

bool ReadSUnTT10(const CMsgBlock& p_krBlock, YStr& po_rsRegion, int32_t& po_riBits)
{
    return ReadRegionBits(p_krBlock, po_rsRegion, po_riBits);
}

bool BuildSUnTT11(CEvtPointer& po_rxOut, const YStr& p_ksRegion, int32_t p_iBits)
{
    return BuildRegionBits(po_rxOut, 11, p_ksRegion, p_iBits);
}

bool ReadSUnTT11(const CMsgBlock& p_krBlock, YStr& po_rsRegion, int32_t& po_riBits)
{
    return ReadRegionBits(p_krBlock, po_rsRegion, po_riBits);
}

// ---- "SSound" ----

bool BuildSSound0(CEvtPointer& po_rxOut, uint32_t p_iCount, const CmdEntryFunc& p_krEntry)
{
    return BuildCmd(po_rxOut, GetCmdChannelTag(ECmdChannel::SSound), 0, [&](YArc& p_rxArc) {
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
        if (!CheckCmdCount(p_krBlock, p_rxArc, po_riCount, kiMinSoundEventBytes)) {
            return;
        }
        for (uint32_t i = 0; i < po_riCount && p_rxArc.Reading(); ++i) {
            p_krEntry(p_rxArc, i);
        }
    });
}

// ---- "SAtmo" ----

bool BuildSAtmo0(CEvtPointer& po_rxOut)
{
    return BuildCmdNoArgs(po_rxOut, GetCmdChannelTag(ECmdChannel::SAtmo), 0);
}

bool BuildSAtmo1(CEvtPointer& po_rxOut, const YStr& p_ksTemplate)
{
    return BuildCmdShortText(po_rxOut, GetCmdChannelTag(ECmdChannel::SAtmo), 1, p_ksTemplate);
}

bool ReadSAtmo1(const CMsgBlock& p_krBlock, YStr& po_rsTemplate)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { DoCmdFileName(p_krBlock, p_rxArc, po_rsTemplate); });
}

// ---- receivers ----

namespace {

bool IsOn(const CMsgBlock& p_krBlock, ECmdChannel p_eChannel)
{
    return p_krBlock.HasTag(GetCmdChannelTag(p_eChannel));
}

bool DispatchRegionNumber(const CMsgBlock& p_krBlock, IRegionCmdHandler& p_rxHandler)
{
    switch (GetCmdNumber(p_krBlock)) {
        case 0:
            p_rxHandler.OnClearRegions();
            return true;
        case 1:
            if (ReadSRegions1(p_krBlock, [&](YArc& p_rxArc) { p_rxHandler.SerializeRegion(p_rxArc); })) {
                p_rxHandler.OnRegion();
            }
            return true;
        case 2: {
            CGuid xRegion;
            if (ReadSRegions2(p_krBlock, xRegion)) {
                p_rxHandler.OnDeleteRegion(xRegion);
            }
            return true;
        }
        case 3: {
            CRegionTreeMsgNode xRoot;
            if (ReadSRegions3(p_krBlock, xRoot)) {
                p_rxHandler.OnRegionTree(xRoot);
            }
            return true;
        }
        default:
            return false;
    }
}

bool DispatchFowNumber(const CMsgBlock& p_krBlock, IFowCmdHandler& p_rxHandler)
{
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    switch (GetCmdNumber(p_krBlock)) {
        case 0: {
            p_rxHandler.GetFogGridSize(iWidth, iHeight);
            CFowUpdateMsg xUpdate;
            if (ReadSFOW0(p_krBlock, iWidth, iHeight, xUpdate)) {
                p_rxHandler.OnFogUpdate(xUpdate);
            }
            return true;
        }
        case 1:
            if (ReadSFOW1(p_krBlock, iWidth, iHeight)) {
                p_rxHandler.OnFogGridSize(iWidth, iHeight);
            }
            return true;
        default:
            return false;
    }
}

bool DispatchSeqEdNumber(const CMsgBlock& p_krBlock, ISeqEdCmdHandler& p_rxHandler)
{
    CGuid xItem;
    double fStart = 0.0;
    auto fnPath = [&](YArc& p_rxArc) { p_rxHandler.SerializeVisPath(p_rxArc); };
    auto fnAnim = [&](YArc& p_rxArc) { p_rxHandler.SerializeAnimState(p_rxArc, fStart); };
    switch (GetCmdNumber(p_krBlock)) {
        case 1:
            if (ReadSSeqEd1(p_krBlock, xItem, fStart, fnPath, fnAnim)) {
                p_rxHandler.OnWalkResult(xItem, fStart);
            }
            return true;
        case 3:
            if (ReadSSeqEd3(p_krBlock, xItem, fStart, fnAnim, fnPath)) {
                p_rxHandler.OnItemResult(xItem, fStart);
            }
            return true;
        default:
            return false;
    }
}

bool DispatchTutorialNumber(const CMsgBlock& p_krBlock, ITutorialCmdHandler& p_rxHandler)
{
    YStr sName;
    int32_t iBits = 0;
    switch (GetCmdNumber(p_krBlock)) {
        case 0:
            p_rxHandler.OnStartTutorialSender();
            return true;
        case 8:
            if (ReadCmdShortText(p_krBlock, sName)) {
                p_rxHandler.OnAddFeedbackFrame(sName);
            }
            return true;
        case 9:
            if (ReadCmdShortText(p_krBlock, sName)) {
                p_rxHandler.OnRemoveFeedbackFrame(sName);
            }
            return true;
        case 10:
            if (ReadSUnTT10(p_krBlock, sName, iBits)) {
                p_rxHandler.OnSetRegionFlags(sName, iBits);
            }
            return true;
        case 11:
            if (ReadSUnTT11(p_krBlock, sName, iBits)) {
                p_rxHandler.OnClearRegionFlags(sName, iBits);
            }
            return true;
        default:
            return false;
    }
}

bool DispatchAtmoNumber(const CMsgBlock& p_krBlock, IAtmoCmdHandler& p_rxHandler)
{
    switch (GetCmdNumber(p_krBlock)) {
        case 0:
            p_rxHandler.OnStopAtmosphere();
            return true;
        case 1: {
            YStr sTemplate;
            if (ReadSAtmo1(p_krBlock, sTemplate)) {
                p_rxHandler.OnAtmosphereTemplate(sTemplate);
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

bool DispatchRegionCmd(const CMsgBlock& p_krBlock, IRegionCmdHandler& p_rxHandler)
{
    return IsOn(p_krBlock, ECmdChannel::SRegions) && DispatchRegionNumber(p_krBlock, p_rxHandler);
}

bool DispatchFowCmd(const CMsgBlock& p_krBlock, IFowCmdHandler& p_rxHandler)
{
    return IsOn(p_krBlock, ECmdChannel::SFOW) && DispatchFowNumber(p_krBlock, p_rxHandler);
}

bool DispatchSeqEdCmd(const CMsgBlock& p_krBlock, ISeqEdCmdHandler& p_rxHandler)
{
    return IsOn(p_krBlock, ECmdChannel::SSeqEd) && DispatchSeqEdNumber(p_krBlock, p_rxHandler);
}

bool DispatchTutorialCmd(const CMsgBlock& p_krBlock, ITutorialCmdHandler& p_rxHandler)
{
    return IsOn(p_krBlock, ECmdChannel::SUnTT) && DispatchTutorialNumber(p_krBlock, p_rxHandler);
}

bool DispatchSoundCmd(const CMsgBlock& p_krBlock, ISoundCmdHandler& p_rxHandler)
{
    if (!IsOn(p_krBlock, ECmdChannel::SSound) || GetCmdNumber(p_krBlock) != 0) {
        return false;
    }
    p_rxHandler.BeginSoundEventTable();
    uint32_t iCount = 0;
    if (ReadSSound0(p_krBlock, iCount,
                    [&](YArc& p_rxArc, uint32_t p_iIndex) { p_rxHandler.SerializeSoundEvent(p_rxArc, p_iIndex); })) {
        p_rxHandler.OnSoundEventTable(iCount);
    }
    return true;
}

bool DispatchAtmoCmd(const CMsgBlock& p_krBlock, IAtmoCmdHandler& p_rxHandler)
{
    return IsOn(p_krBlock, ECmdChannel::SAtmo) && DispatchAtmoNumber(p_krBlock, p_rxHandler);
}

}  // namespace ZEM
