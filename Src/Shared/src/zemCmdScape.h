#pragma once
// "SScapCmd" (terrain) and "SFrstCmd" (forest) commands. Records that other
// parts of the program serialise (the terrain height map, terrain templates,
// the terrain manager's bit map) travel through the caller's routine over
// the payload archive; the readers bound it to the block.
//
// Outcomes as in zemCmdGame.h. File and brush names from the server must be
// plain file names (IsPlainCmdFileName); others fail the read.
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdGame.h"

#include <array>
#include <cstdint>

namespace ZEM {

// Command 4: a height brush of width x height weights.
struct CHeightBrushMsg
{
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    float m_fValue = 0.0f;
    DynArray<float> m_vfWeights;
};

// Command 5: a material brush of width x height bytes.
struct CMaterialBrushMsg
{
    int32_t m_iValue = 0;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    DynArray<uint8_t> m_viWeights;
};

// Command 8: adapt the terrain under an object brush.
struct CAdaptTerrainMsg
{
    YStr m_sBrush;  // a plain file name, without ".tga"
    Vec3 m_vPos;
    Vec3 m_vSecond;
    uint8_t m_iFlag = 0;
};

// Commands 11 and 12: the terrain setting, the map name and the terrain's
// eight 16-byte setting records.
struct CTerrainSettingsMsg
{
    static constexpr uint32_t kiRecordBytes = 128;

    int32_t m_iSetting = 0;
    YStr m_sMapName;
    std::array<uint8_t, kiRecordBytes> m_viRecords = {};
};

// "SFrstCmd" 2: one forest block's tree record.
using CForestRecord = std::array<uint8_t, 32>;

// ---- "SScapCmd" ----

bool BuildSScapCmd0(CEvtPointer& po_rxOut, int32_t p_iWidth, int32_t p_iHeight, float p_fInitHeight);
bool ReadSScapCmd0(const CMsgBlock& p_krBlock, int32_t& po_riWidth, int32_t& po_riHeight, float& po_rfInitHeight);

bool BuildSScapCmd1(CEvtPointer& po_rxOut, const YStr& p_ksLevelFile);
bool ReadSScapCmd1(const CMsgBlock& p_krBlock, YStr& po_rsLevelFile);
bool BuildSScapCmd2(CEvtPointer& po_rxOut, const YStr& p_ksLevelFile);
bool ReadSScapCmd2(const CMsgBlock& p_krBlock, YStr& po_rsLevelFile);

// The level file as an archive text, then the terrain's own serialisation.
// The reader refuses a name that is not plain before the terrain is run.
bool BuildSScapCmd3(CEvtPointer& po_rxOut, const YStr& p_ksLevelFile, CCmdFields p_xTerrain);
bool ReadSScapCmd3(const CMsgBlock& p_krBlock, YStr& po_rsLevelFile, CCmdFields p_xTerrain);

// The weight count must be width x height.
bool BuildSScapCmd4(CEvtPointer& po_rxOut, const CHeightBrushMsg& p_krBrush);
bool ReadSScapCmd4(const CMsgBlock& p_krBlock, CHeightBrushMsg& po_rxBrush);
bool BuildSScapCmd5(CEvtPointer& po_rxOut, const CMaterialBrushMsg& p_krBrush);
bool ReadSScapCmd5(const CMsgBlock& p_krBlock, CMaterialBrushMsg& po_rxBrush);

bool BuildSScapCmd6(CEvtPointer& po_rxOut, int32_t p_iMode, int32_t p_iArg1, int32_t p_iArg2);
bool ReadSScapCmd6(const CMsgBlock& p_krBlock, int32_t& po_riMode, int32_t& po_riArg1, int32_t& po_riArg2);
bool BuildSScapCmd7(CEvtPointer& po_rxOut, int32_t p_iArg0, int32_t p_iArg1);
bool ReadSScapCmd7(const CMsgBlock& p_krBlock, int32_t& po_riArg0, int32_t& po_riArg1);

bool BuildSScapCmd8(CEvtPointer& po_rxOut, const CAdaptTerrainMsg& p_krAdapt);
bool ReadSScapCmd8(const CMsgBlock& p_krBlock, CAdaptTerrainMsg& po_rxAdapt);

bool BuildSScapCmd9(CEvtPointer& po_rxOut);

bool BuildSScapCmd10(CEvtPointer& po_rxOut, int32_t p_iLeft, int32_t p_iTop, int32_t p_iRight, int32_t p_iBottom);
bool ReadSScapCmd10(const CMsgBlock& p_krBlock, int32_t& po_riLeft, int32_t& po_riTop, int32_t& po_riRight,
                    int32_t& po_riBottom);

bool BuildSScapCmd11(CEvtPointer& po_rxOut, const CTerrainSettingsMsg& p_krSettings);
bool ReadSScapCmd11(const CMsgBlock& p_krBlock, CTerrainSettingsMsg& po_rxSettings);
bool BuildSScapCmd12(CEvtPointer& po_rxOut, const CTerrainSettingsMsg& p_krSettings);
bool ReadSScapCmd12(const CMsgBlock& p_krBlock, CTerrainSettingsMsg& po_rxSettings);

bool BuildSScapCmd13(CEvtPointer& po_rxOut, int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iAmount);
bool ReadSScapCmd13(const CMsgBlock& p_krBlock, int32_t& po_riBlockX, int32_t& po_riBlockY, int32_t& po_riAmount);

bool BuildSScapCmd14(CEvtPointer& po_rxOut, const YStr& p_ksFile, float p_fScale);
bool ReadSScapCmd14(const CMsgBlock& p_krBlock, YStr& po_rsFile, float& po_rfScale);

// The block position, then the template's own serialisation.
bool BuildSScapCmd15(CEvtPointer& po_rxOut, int32_t p_iBlockX, int32_t p_iBlockY, CCmdFields p_xTemplate);
bool ReadSScapCmd15(const CMsgBlock& p_krBlock, int32_t& po_riBlockX, int32_t& po_riBlockY, CCmdFields p_xTemplate);

// The bit map's own run-length packed serialisation.
bool BuildSScapCmd16(CEvtPointer& po_rxOut, CCmdFields p_xBitMap);
bool ReadSScapCmd16(const CMsgBlock& p_krBlock, CCmdFields p_xBitMap);

// ---- "SFrstCmd" ----

// Sizes in blocks, 0 x 0 meaning the terrain's size. The reader refuses
// negative sizes and grids of more than kiMaxForestBlocks blocks.
constexpr uint64_t kiMaxForestBlocks = uint64_t{1} << 24;
bool BuildSFrstCmd0(CEvtPointer& po_rxOut, int32_t p_iWidth, int32_t p_iHeight);
bool ReadSFrstCmd0(const CMsgBlock& p_krBlock, int32_t& po_riWidth, int32_t& po_riHeight);

bool BuildSFrstCmd2(CEvtPointer& po_rxOut, int32_t p_iColumn, int32_t p_iRow, const CForestRecord& p_krRecord);
bool ReadSFrstCmd2(const CMsgBlock& p_krBlock, int32_t& po_riColumn, int32_t& po_riRow, CForestRecord& po_rxRecord);

bool BuildSFrstCmd3(CEvtPointer& po_rxOut, int32_t p_iColumn, int32_t p_iRow);
bool ReadSFrstCmd3(const CMsgBlock& p_krBlock, int32_t& po_riColumn, int32_t& po_riRow);

// The type sits at payload offset 9, unaligned.
bool BuildSFrstCmd4(CEvtPointer& po_rxOut, int32_t p_iBlockX, int32_t p_iBlockY, uint8_t p_iEnable, int32_t p_iType);
bool ReadSFrstCmd4(const CMsgBlock& p_krBlock, int32_t& po_riBlockX, int32_t& po_riBlockY, uint8_t& po_riEnable,
                   int32_t& po_riType);

}  // namespace ZEM
