/*
 * Packs and unpacks the terrain ("SScapCmd") and forest ("SFrstCmd") commands and delivers the
 * incoming ones. Each Build function writes fields that its Read partner takes back in the same
 * order and with the same types, so the two must be changed together. On arrival a Dispatch
 * function looks the command up in its channel's table, the matching Handle function reads the
 * payload into locals, and only a successful read reaches the handler's On... method. Larger
 * records are serialised by a caller's routine that runs inside the build or read.
 */
#include "zemCmdScape.h"

#include "yem/yLog.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdTable.h"
#include "zem/zemLog.h"
#include "zem/zemCmdFields.h"
#include "zemCmdReceivers.h"
#include "zemCmdScapeHandler.h"

namespace ZEM {

namespace {

CEvtClass ScapeTag()
{
    return GetCmdChannelTag(ECmdChannel::SScapCmd);
}

CEvtClass ForestTag()
{
    return GetCmdChannelTag(ECmdChannel::SFrstCmd);
}

// A brush whose grid does not match its size would reach the server as a
// message its reader refuses; it is refused here already.
bool GridMatches(int16_t p_iCmd, int32_t p_iWidth, int32_t p_iHeight, int32_t p_iCount)
{
    // The signs are tested first because a negative size cast to unsigned becomes huge. The
    // product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and match an empty
    // weight list. A brush of 0 x 0 with no weights passes.
    if (p_iWidth >= 0 && p_iHeight >= 0 &&
        static_cast<uint64_t>(p_iWidth) * static_cast<uint64_t>(p_iHeight) == static_cast<uint64_t>(p_iCount)) {
        return true;
    }
    LogPrint(kpkCmdChannel, kiLogError, "SScapCmd %d: %d weights for a brush of %d x %d", p_iCmd, p_iCount, p_iWidth,
             p_iHeight);
    return false;
}

// Writes the elements as raw memory with no count in front; the reader works the count out from
// width and height. A 3 x 2 brush of floats gives 6 x 4 = 24 bytes. T must therefore be a plain
// type without pointers. The const_cast is there because DoData takes the same non-const pointer
// for reading and writing, so this helper is for building only.
template <class T>
void WriteElements(YArc& p_rxArc, const DynArray<T>& p_kvElements)
{
    p_rxArc.DoData(const_cast<T*>(p_kvElements.GetData()),
                   static_cast<uint32_t>(p_kvElements.NumEntries() * static_cast<int32_t>(sizeof(T))));
}

// One routine serves both directions, which keeps the field order of writer and reader the same.
// Commands 11 and 12 both use it, so a change here alters the payload of both.
void DoSettings(YArc& p_rxArc, CTerrainSettingsMsg& p_rxSettings)
{
    DoYArc(p_rxArc, p_rxSettings.m_iSetting);
    DoCmdShortText(p_rxArc, p_rxSettings.m_sMapName);
    p_rxArc.DoData(p_rxSettings.m_viRecords.data(), CTerrainSettingsMsg::kiRecordBytes);
}

bool BuildSettings(CEvtPointer& po_rxOut, int16_t p_iCmd, const CTerrainSettingsMsg& p_krSettings)
{
    // CmdField lets the const settings pass through DoSettings, which takes a changeable reference
    // because it also reads.
    return BuildCmd(po_rxOut, ScapeTag(), p_iCmd, [&](YArc& p_rxArc) { DoSettings(p_rxArc, CmdField(p_krSettings)); });
}

bool ReadSettings(const CMsgBlock& p_krBlock, CTerrainSettingsMsg& po_rxSettings)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { DoSettings(p_rxArc, po_rxSettings); });
}

}  // namespace

// ---- "SScapCmd" ----

bool BuildSScapCmd0(CEvtPointer& po_rxOut, int32_t p_iWidth, int32_t p_iHeight, float p_fInitHeight)
{
    // The argument list is the layout: order and types here must equal those in ReadSScapCmd0, and
    // giving an argument another integer width changes the payload.
    return BuildCmdValues(po_rxOut, ScapeTag(), kiSScapNewTerrain, p_iWidth, p_iHeight, p_fInitHeight);
}

bool ReadSScapCmd0(const CMsgBlock& p_krBlock, int32_t& po_riWidth, int32_t& po_riHeight, float& po_rfInitHeight)
{
    return ReadCmdValues(p_krBlock, po_riWidth, po_riHeight, po_rfInitHeight);
}

bool BuildSScapCmd1(CEvtPointer& po_rxOut, const YStr& p_ksLevelFile)
{
    return BuildCmdShortText(po_rxOut, ScapeTag(), kiSScapLoadTerrain, p_ksLevelFile);
}

bool ReadSScapCmd1(const CMsgBlock& p_krBlock, YStr& po_rsLevelFile)
{
    // Written as short text but read through the file-name routine, which adds the plain-name
    // rule. After a refusal the name can still be in po_rsLevelFile, and HandleScapeLoadTerrain
    // relies on that to report it.
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { DoCmdFileName(p_krBlock, p_rxArc, po_rsLevelFile); });
}

bool BuildSScapCmd2(CEvtPointer& po_rxOut, const YStr& p_ksLevelFile)
{
    return BuildCmdShortText(po_rxOut, ScapeTag(), kiSScapTerrainMissing, p_ksLevelFile);
}

bool ReadSScapCmd2(const CMsgBlock& p_krBlock, YStr& po_rsLevelFile)
{
    // Unlike command 1, the name is taken as it comes, without the plain-name rule.
    return ReadCmdShortText(p_krBlock, po_rsLevelFile);
}

bool BuildSScapCmd3(CEvtPointer& po_rxOut, const YStr& p_ksLevelFile, CCmdFields p_xTerrain)
{
    return BuildCmd(po_rxOut, ScapeTag(), kiSScapTerrainData, [&](YArc& p_rxArc) {
        // An archive text, not the short text of commands 1 and 2, so the reader has to use DoYArc
        // for it as well.
        DoYArc(p_rxArc, CmdField(p_ksLevelFile));
        p_xTerrain(p_rxArc);
    });
}

bool ReadSScapCmd3(const CMsgBlock& p_krBlock, YStr& po_rsLevelFile, CCmdFields p_xTerrain)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, po_rsLevelFile);
        // If the archive stopped at the name, neither the name check nor the terrain routine may
        // run on what is left.
        if (!p_rxArc.Reading()) {
            return;
        }
        if (!IsPlainCmdFileName(po_rsLevelFile)) {
            LogPrint(kpkCmdChannel, kiLogError, "SScapCmd 3: level file \"%s\" refused: not a plain file name",
                     po_rsLevelFile.c_str());
            // Dropping the archive makes the whole read fail, while the name stays in
            // po_rsLevelFile so that HandleScapeTerrainData can answer for it.
            p_rxArc.Drop();
            return;
        }
        p_xTerrain(p_rxArc);
    });
}

bool BuildSScapCmd4(CEvtPointer& po_rxOut, const CHeightBrushMsg& p_krBrush)
{
    if (!GridMatches(kiSScapHeightBrush, p_krBrush.m_iWidth, p_krBrush.m_iHeight, p_krBrush.m_vfWeights.NumEntries())) {
        // Emptied so that a caller reusing the pointer cannot send an earlier block in place of
        // the refused brush.
        po_rxOut.Reset();
        return false;
    }
    return BuildCmd(po_rxOut, ScapeTag(), kiSScapHeightBrush, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, CmdField(p_krBrush.m_iWidth));
        DoYArc(p_rxArc, CmdField(p_krBrush.m_iHeight));
        DoYArc(p_rxArc, CmdField(p_krBrush.m_fValue));
        WriteElements(p_rxArc, p_krBrush.m_vfWeights);
    });
}

bool ReadSScapCmd4(const CMsgBlock& p_krBlock, CHeightBrushMsg& po_rxBrush)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, po_rxBrush.m_iWidth);
        DoYArc(p_rxArc, po_rxBrush.m_iHeight);
        DoYArc(p_rxArc, po_rxBrush.m_fValue);
        // The payload holds no weight count. CheckCmdGrid judges the size that was sent against
        // the block and yields the cell count; the weights are read only if it agrees, so a wrong
        // size cannot drive the read.
        uint64_t iCells = 0;
        if (CheckCmdGrid(p_krBlock, p_rxArc, po_rxBrush.m_iWidth, po_rxBrush.m_iHeight, sizeof(float), iCells)) {
            ReadCmdElements(p_krBlock, p_rxArc, iCells, po_rxBrush.m_vfWeights);
        }
    });
}

bool BuildSScapCmd5(CEvtPointer& po_rxOut, const CMaterialBrushMsg& p_krBrush)
{
    if (!GridMatches(kiSScapMaterialBrush, p_krBrush.m_iWidth, p_krBrush.m_iHeight,
                     p_krBrush.m_viWeights.NumEntries())) {
        po_rxOut.Reset();
        return false;
    }
    return BuildCmd(po_rxOut, ScapeTag(), kiSScapMaterialBrush, [&](YArc& p_rxArc) {
        // The value comes before the size here, whereas the height brush has it after the size;
        // the two layouts are not interchangeable.
        DoYArc(p_rxArc, CmdField(p_krBrush.m_iValue));
        DoYArc(p_rxArc, CmdField(p_krBrush.m_iWidth));
        DoYArc(p_rxArc, CmdField(p_krBrush.m_iHeight));
        WriteElements(p_rxArc, p_krBrush.m_viWeights);
    });
}

bool ReadSScapCmd5(const CMsgBlock& p_krBlock, CMaterialBrushMsg& po_rxBrush)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, po_rxBrush.m_iValue);
        DoYArc(p_rxArc, po_rxBrush.m_iWidth);
        DoYArc(p_rxArc, po_rxBrush.m_iHeight);
        uint64_t iCells = 0;
        // The element size is 1 because material weights are single bytes, so the cell count is
        // also the byte count.
        if (CheckCmdGrid(p_krBlock, p_rxArc, po_rxBrush.m_iWidth, po_rxBrush.m_iHeight, 1, iCells)) {
            ReadCmdElements(p_krBlock, p_rxArc, iCells, po_rxBrush.m_viWeights);
        }
    });
}

bool BuildSScapCmd6(CEvtPointer& po_rxOut, int32_t p_iMode, int32_t p_iArg1, int32_t p_iArg2)
{
    // The three numbers are carried without any range check, here and in the reader; the receiver
    // has to judge them.
    return BuildCmdValues(po_rxOut, ScapeTag(), kiSScapBrushMode, p_iMode, p_iArg1, p_iArg2);
}

bool ReadSScapCmd6(const CMsgBlock& p_krBlock, int32_t& po_riMode, int32_t& po_riArg1, int32_t& po_riArg2)
{
    return ReadCmdValues(p_krBlock, po_riMode, po_riArg1, po_riArg2);
}

bool BuildSScapCmd7(CEvtPointer& po_rxOut, int32_t p_iArg0, int32_t p_iArg1)
{
    return BuildCmdValues(po_rxOut, ScapeTag(), kiSScapBrushArgs, p_iArg0, p_iArg1);
}

bool ReadSScapCmd7(const CMsgBlock& p_krBlock, int32_t& po_riArg0, int32_t& po_riArg1)
{
    return ReadCmdValues(p_krBlock, po_riArg0, po_riArg1);
}

bool BuildSScapCmd8(CEvtPointer& po_rxOut, const CAdaptTerrainMsg& p_krAdapt)
{
    return BuildCmd(po_rxOut, ScapeTag(), kiSScapAdaptTerrain, [&](YArc& p_rxArc) {
        // The brush goes out as short text, but the reader below takes it through the file-name
        // routine. A name that is not plain is thus packed without complaint here and fails at the
        // other end.
        DoCmdShortText(p_rxArc, CmdField(p_krAdapt.m_sBrush));
        DoCmdVec3(p_rxArc, CmdField(p_krAdapt.m_vPos));
        DoCmdVec3(p_rxArc, CmdField(p_krAdapt.m_vSecond));
        DoYArc(p_rxArc, CmdField(p_krAdapt.m_iFlag));
    });
}

bool ReadSScapCmd8(const CMsgBlock& p_krBlock, CAdaptTerrainMsg& po_rxAdapt)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        // A refused brush name fails the whole read, so the positions and the flag never reach
        // OnAdaptTerrain on their own.
        DoCmdFileName(p_krBlock, p_rxArc, po_rxAdapt.m_sBrush);
        DoCmdVec3(p_rxArc, po_rxAdapt.m_vPos);
        DoCmdVec3(p_rxArc, po_rxAdapt.m_vSecond);
        DoYArc(p_rxArc, po_rxAdapt.m_iFlag);
    });
}

bool BuildSScapCmd9(CEvtPointer& po_rxOut)
{
    // The command number is the whole message; with no fields there is nothing for a reader to
    // unpack.
    return BuildCmdNoArgs(po_rxOut, ScapeTag(), kiSScapTerrainReady);
}

bool BuildSScapCmd10(CEvtPointer& po_rxOut, int32_t p_iLeft, int32_t p_iTop, int32_t p_iRight, int32_t p_iBottom)
{
    // The edges travel in the order left, top, right, bottom. Nothing here checks that left lies
    // before right or top before bottom.
    return BuildCmdValues(po_rxOut, ScapeTag(), kiSScapArea, p_iLeft, p_iTop, p_iRight, p_iBottom);
}

bool ReadSScapCmd10(const CMsgBlock& p_krBlock, int32_t& po_riLeft, int32_t& po_riTop, int32_t& po_riRight,
                    int32_t& po_riBottom)
{
    return ReadCmdValues(p_krBlock, po_riLeft, po_riTop, po_riRight, po_riBottom);
}

bool BuildSScapCmd11(CEvtPointer& po_rxOut, const CTerrainSettingsMsg& p_krSettings)
{
    return BuildSettings(po_rxOut, kiSScapSettingsOut, p_krSettings);
}

bool ReadSScapCmd11(const CMsgBlock& p_krBlock, CTerrainSettingsMsg& po_rxSettings)
{
    return ReadSettings(p_krBlock, po_rxSettings);
}

bool BuildSScapCmd12(CEvtPointer& po_rxOut, const CTerrainSettingsMsg& p_krSettings)
{
    return BuildSettings(po_rxOut, kiSScapSettingsIn, p_krSettings);
}

bool ReadSScapCmd12(const CMsgBlock& p_krBlock, CTerrainSettingsMsg& po_rxSettings)
{
    return ReadSettings(p_krBlock, po_rxSettings);
}

bool BuildSScapCmd13(CEvtPointer& po_rxOut, int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iAmount)
{
    return BuildCmdValues(po_rxOut, ScapeTag(), kiSScapBlockAmount, p_iBlockX, p_iBlockY, p_iAmount);
}

bool ReadSScapCmd13(const CMsgBlock& p_krBlock, int32_t& po_riBlockX, int32_t& po_riBlockY, int32_t& po_riAmount)
{
    return ReadCmdValues(p_krBlock, po_riBlockX, po_riBlockY, po_riAmount);
}

bool BuildSScapCmd14(CEvtPointer& po_rxOut, const YStr& p_ksFile, float p_fScale)
{
    return BuildCmd(po_rxOut, ScapeTag(), kiSScapImportHeightMap, [&](YArc& p_rxArc) {
        // The name uses the short-text form on both sides, without the plain-name rule, and the
        // scale follows it directly.
        DoCmdShortText(p_rxArc, CmdField(p_ksFile));
        DoYArc(p_rxArc, p_fScale);
    });
}

bool ReadSScapCmd14(const CMsgBlock& p_krBlock, YStr& po_rsFile, float& po_rfScale)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoCmdShortText(p_rxArc, po_rsFile);
        DoYArc(p_rxArc, po_rfScale);
    });
}

bool BuildSScapCmd15(CEvtPointer& po_rxOut, int32_t p_iBlockX, int32_t p_iBlockY, CCmdFields p_xTemplate)
{
    return BuildCmd(po_rxOut, ScapeTag(), kiSScapApplyLevelTemplate, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, p_iBlockX);
        DoYArc(p_rxArc, p_iBlockY);
        // The template's data follows the position with no length of its own, so the routine given
        // to the reader must take exactly the fields this one wrote.
        p_xTemplate(p_rxArc);
    });
}

bool ReadSScapCmd15(const CMsgBlock& p_krBlock, int32_t& po_riBlockX, int32_t& po_riBlockY, CCmdFields p_xTemplate)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, po_riBlockX);
        DoYArc(p_rxArc, po_riBlockY);
        // The template routine changes the caller's data, so it runs only while the archive is
        // still good after the position.
        if (p_rxArc.Reading()) {
            p_xTemplate(p_rxArc);
        }
    });
}

bool BuildSScapCmd16(CEvtPointer& po_rxOut, CCmdFields p_xBitMap)
{
    return BuildCmd(po_rxOut, ScapeTag(), kiSScapBitMap, p_xBitMap);
}

bool ReadSScapCmd16(const CMsgBlock& p_krBlock, CCmdFields p_xBitMap)
{
    // The caller's routine is the entire payload; with no leading fields, no check is needed
    // before it runs.
    return ReadCmd(p_krBlock, p_xBitMap);
}

// ---- "SFrstCmd" ----

bool BuildSFrstCmd0(CEvtPointer& po_rxOut, int32_t p_iWidth, int32_t p_iHeight)
{
    return BuildCmdValues(po_rxOut, ForestTag(), kiSFrstGridSize, p_iWidth, p_iHeight);
}

bool ReadSFrstCmd0(const CMsgBlock& p_krBlock, int32_t& po_riWidth, int32_t& po_riHeight)
{
    if (!ReadCmdValues(p_krBlock, po_riWidth, po_riHeight)) {
        return false;
    }
    // The signs are tested before the casts, and the product of two non-negative 32-bit sizes
    // always fits in 64 bits. 4096 x 4096 is exactly 2^24 blocks and is accepted; 4097 x 4096 is
    // 16,781,312 and is refused. After a refusal the outputs still hold the refused sizes, so the
    // caller must go by the result.
    if (po_riWidth >= 0 && po_riHeight >= 0 &&
        static_cast<uint64_t>(po_riWidth) * static_cast<uint64_t>(po_riHeight) <= kiMaxForestBlocks) {
        return true;
    }
    LogPrint(kpkCmdChannel, kiLogError, "SFrstCmd 0: forest grid of %d x %d blocks refused", po_riWidth, po_riHeight);
    return false;
}

bool BuildSFrstCmd2(CEvtPointer& po_rxOut, int32_t p_iColumn, int32_t p_iRow, const CForestRecord& p_krRecord)
{
    return BuildCmd(po_rxOut, ForestTag(), kiSFrstBlock, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, p_iColumn);
        DoYArc(p_rxArc, p_iRow);
        // The record is copied as raw bytes. Its length is fixed by the CForestRecord type and is
        // not sent, so changing that type changes the payload on both sides.
        p_rxArc.DoData(CmdField(p_krRecord).data(), static_cast<uint32_t>(p_krRecord.size()));
    });
}

bool ReadSFrstCmd2(const CMsgBlock& p_krBlock, int32_t& po_riColumn, int32_t& po_riRow, CForestRecord& po_rxRecord)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, po_riColumn);
        DoYArc(p_rxArc, po_riRow);
        p_rxArc.DoData(po_rxRecord.data(), static_cast<uint32_t>(po_rxRecord.size()));
    });
}

bool BuildSFrstCmd3(CEvtPointer& po_rxOut, int32_t p_iColumn, int32_t p_iRow)
{
    return BuildCmdValues(po_rxOut, ForestTag(), kiSFrstRemoveBlock, p_iColumn, p_iRow);
}

bool ReadSFrstCmd3(const CMsgBlock& p_krBlock, int32_t& po_riColumn, int32_t& po_riRow)
{
    return ReadCmdValues(p_krBlock, po_riColumn, po_riRow);
}

bool BuildSFrstCmd4(CEvtPointer& po_rxOut, int32_t p_iBlockX, int32_t p_iBlockY, uint8_t p_iEnable, int32_t p_iType)
{
    // The field widths follow from the argument types: 4 + 4 + 1 bytes put p_iType at offset 9.
    // Widening p_iEnable would move it and break the reader.
    return BuildCmdValues(po_rxOut, ForestTag(), kiSFrstEnableBlock, p_iBlockX, p_iBlockY, p_iEnable, p_iType);
}

bool ReadSFrstCmd4(const CMsgBlock& p_krBlock, int32_t& po_riBlockX, int32_t& po_riBlockY, uint8_t& po_riEnable,
                   int32_t& po_riType)
{
    return ReadCmdValues(p_krBlock, po_riBlockX, po_riBlockY, po_riEnable, po_riType);
}

// ---- receivers ----

namespace {

IScapeCmdHandler& Scape(ICmdReceiver& p_rxReceiver)
{
    // The cast is unchecked. It holds because DispatchScapeCmd accepts nothing but an
    // IScapeCmdHandler for this channel; Forest below leans on DispatchForestCmd in the same way.
    return static_cast<IScapeCmdHandler&>(p_rxReceiver);
}

IForestCmdHandler& Forest(ICmdReceiver& p_rxReceiver)
{
    return static_cast<IForestCmdHandler&>(p_rxReceiver);
}

}  // namespace

void HandleScapeLoadTerrain(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver)
{
    // Starts empty, which lets the failure branch tell two cases apart: a name left behind by the
    // read is reported as refused, and an empty one means there is nothing to answer for.
    YStr sLevelFile;
    if (ReadSScapCmd1(p_krBlock, sLevelFile)) {
        Scape(p_rxReceiver).OnLoadTerrain(sLevelFile);
    } else if (!sLevelFile.IsEmpty()) {
        Scape(p_rxReceiver).OnTerrainRefused(sLevelFile);
    }
}

void HandleScapeTerrainData(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver)
{
    IScapeCmdHandler& rxHandler = Scape(p_rxReceiver);
    YStr sLevelFile;
    // SerializeTerrain runs inside the read, before its outcome is known, so the handler must not
    // put that data to use until OnTerrainData follows. If the read fails after the name,
    // OnTerrainRefused is called instead.
    if (ReadSScapCmd3(p_krBlock, sLevelFile, [&](YArc& p_rxArc) { rxHandler.SerializeTerrain(p_rxArc); })) {
        rxHandler.OnTerrainData(sLevelFile);
    } else if (!sLevelFile.IsEmpty()) {
        rxHandler.OnTerrainRefused(sLevelFile);
    }
}

void HandleScapeAdaptTerrain(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver)
{
    // A local that ends with this call; the handler gets a reference and must copy what it wants
    // to keep.
    CAdaptTerrainMsg xAdapt;
    if (ReadSScapCmd8(p_krBlock, xAdapt)) {
        Scape(p_rxReceiver).OnAdaptTerrain(xAdapt);
    }
}

void HandleScapeTerrainSettings(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver)
{
    CTerrainSettingsMsg xSettings;
    // Only command 12 is read here; command 11 has the same payload under another number.
    if (ReadSScapCmd12(p_krBlock, xSettings)) {
        Scape(p_rxReceiver).OnTerrainSettings(xSettings);
    }
}

void HandleScapeBitMap(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver)
{
    IScapeCmdHandler& rxHandler = Scape(p_rxReceiver);
    // The bit map is filled during the read and taken over by OnBitMap. There is no name to answer
    // for, so a failed read ends here without a call to the handler.
    if (ReadSScapCmd16(p_krBlock, [&](YArc& p_rxArc) { rxHandler.SerializeBitMap(p_rxArc); })) {
        rxHandler.OnBitMap();
    }
}

void HandleForestGridSize(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver)
{
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    // ReadSFrstCmd0 also applies the block limit, so the handler sees no negative or oversized
    // grid. 0 x 0 does get through.
    if (ReadSFrstCmd0(p_krBlock, iWidth, iHeight)) {
        Forest(p_rxReceiver).OnForestGridSize(iWidth, iHeight);
    }
}

void HandleForestBlock(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver)
{
    int32_t iColumn = 0;
    int32_t iRow = 0;
    // Zeroed first, so the record never holds indeterminate bytes, whatever the read does.
    CForestRecord xRecord = {};
    if (ReadSFrstCmd2(p_krBlock, iColumn, iRow, xRecord)) {
        Forest(p_rxReceiver).OnForestBlock(iColumn, iRow, xRecord);
    }
}

void HandleForestRemoveBlock(const CMsgBlock& p_krBlock, ICmdReceiver& p_rxReceiver)
{
    int32_t iColumn = 0;
    int32_t iRow = 0;
    if (ReadSFrstCmd3(p_krBlock, iColumn, iRow)) {
        Forest(p_rxReceiver).OnRemoveForestBlock(iColumn, iRow);
    }
}

bool DispatchScapeCmd(const CMsgBlock& p_krBlock, IScapeCmdHandler& p_rxHandler)
{
    // Channel and handler type must stay paired: the Handle functions cast the receiver back on
    // the strength of this argument type alone.
    return DispatchCmd(p_krBlock, ECmdChannel::SScapCmd, p_rxHandler);
}

bool DispatchForestCmd(const CMsgBlock& p_krBlock, IForestCmdHandler& p_rxHandler)
{
    return DispatchCmd(p_krBlock, ECmdChannel::SFrstCmd, p_rxHandler);
}

}  // namespace ZEM
