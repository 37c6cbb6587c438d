#pragma once
// The receivers of the terrain and forest commands: the terrain manager
// takes "SScapCmd" 1, 3, 8, 12 and 16, the forest manager "SFrstCmd" 0, 2
// and 3. The dispatchers find the command's row in the channel's table
// (zemCmdTable.h), read the payload and call the receiver only for a payload
// read whole; a payload shorter than the row's minimum or that fails to read
// is dropped with a log line. Records the receiver serialises itself are read
// into its pending copy (Serialize...), which the matching On... call takes
// over; after a failed read no On... call follows.
#include "zem/zemCmdTable.h"
#include "zemCmdScape.h"

namespace ZEM {

class IScapeCmdHandler : public ICmdReceiver
{
public:
    // 1: the level's terrain is to be shown; a plain file name.
    virtual void OnLoadTerrain(const YStr& p_ksLevelFile) = 0;
    // 3: the terrain the server sends for a level file (a plain file name).
    virtual void SerializeTerrain(YArc& p_rxArc) = 0;
    virtual void OnTerrainData(const YStr& p_ksLevelFile) = 0;
    // 1 and 3 whose read failed after the file name: a name that is not
    // plain, or a terrain the receiver refused. The server is owed an
    // answer for the name it sent; a cut name never arrives here.
    virtual void OnTerrainRefused(const YStr& p_ksLevelFile) { (void)p_ksLevelFile; }
    // 8: adapt the terrain under the object brush.
    virtual void OnAdaptTerrain(const CAdaptTerrainMsg& p_krAdapt) = 0;
    // 12: map name, terrain setting and setting records.
    virtual void OnTerrainSettings(const CTerrainSettingsMsg& p_krSettings) = 0;
    // 16: the terrain manager's bit map.
    virtual void SerializeBitMap(YArc& p_rxArc) = 0;
    virtual void OnBitMap() = 0;
};

class IForestCmdHandler : public ICmdReceiver
{
public:
    // 0: in blocks; 0 x 0 means the terrain's size.
    virtual void OnForestGridSize(int32_t p_iWidth, int32_t p_iHeight) = 0;
    // 2 and 3: positions outside the grid are the receiver's to ignore.
    virtual void OnForestBlock(int32_t p_iColumn, int32_t p_iRow, const CForestRecord& p_krRecord) = 0;
    virtual void OnRemoveForestBlock(int32_t p_iColumn, int32_t p_iRow) = 0;
};

// False for other tags and for numbers the receiver does not take.
bool DispatchScapeCmd(const CMsgBlock& p_krBlock, IScapeCmdHandler& p_rxHandler);
bool DispatchForestCmd(const CMsgBlock& p_krBlock, IForestCmdHandler& p_rxHandler);

}  // namespace ZEM
