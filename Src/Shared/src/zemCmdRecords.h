#pragma once
// Records that recur in command payloads, each with its one two-way archive
// routine. Their sizes come from MeasureCmdRecord (zemCmdLayout.h); those of
// plain arrays, texts and guid arrays likewise.
#include "yem/DynArray.h"
#include "yem/DynArrayArc.h"
#include "yem/yArc.h"
#include "yem/yGuid.h"
#include "yem/yStr.h"

#include <cstdint>

namespace ZEM {

// Sent as 5 bytes: x, y, flags.
struct CWallPoint
{
    int16_t m_iX = -1;
    int16_t m_iY = -1;
    uint8_t m_iFlags = 0;
    uint8_t m_iLocalFlags = 0;  // kept on this side only

    void DoYArc(YArc& p_rxArc);
};

// A wall to place: its value byte, then the counted points.
struct CWallDesc
{
    uint8_t m_iValue = 0;
    DynArray<CWallPoint> m_vxPoints;

    void DoYArc(YArc& p_rxArc);
};

struct CNewsTickerRecord
{
    int32_t m_iKind = 6;
    int32_t m_iPlayer = -1;
    YStr m_sText;
    int32_t m_viValue[4] = {10000, 0, 0, 0};
    YStr m_sExtra;

    void DoYArc(YArc& p_rxArc);
};

struct CPointBuyEntry
{
    YStr m_sName;
    int32_t m_viValue[2] = {0, 0};

    void DoYArc(YArc& p_rxArc);
};

struct CNamedValue
{
    YStr m_sName;
    int32_t m_iValue = 0;

    void DoYArc(YArc& p_rxArc);
};

// The global wall-piece table: four wall styles of six piece kinds.
struct CWallPieceKind
{
    static constexpr int32_t kiNames = 4;
    YStr m_vsName[kiNames];
    uint8_t m_viFlag[kiNames] = {};

    void DoYArc(YArc& p_rxArc);
};

struct CWallStyle
{
    static constexpr int32_t kiKinds = 6;
    static constexpr int32_t kiValues = 4;
    CWallPieceKind m_vxKind[kiKinds];
    int32_t m_viValue[kiValues] = {};

    void DoYArc(YArc& p_rxArc);
};

struct CWallPieceTable
{
    static constexpr int32_t kiStyles = 4;
    CWallStyle m_vxStyle[kiStyles];

    void DoYArc(YArc& p_rxArc);
};

// The third flag travels only from archive version 3 on.
struct CStatEntry
{
    YStr m_sName;
    int32_t m_iValue = 0;
    uint8_t m_viFlag[3] = {};

    void DoYArc(YArc& p_rxArc);
};

struct CStatValue
{
    uint8_t m_iEntry = 0;
    uint8_t m_iPlayer = 0;
    uint16_t m_iSlot = 0;
    int32_t m_iValue = 0;

    void DoYArc(YArc& p_rxArc);
};

// By archive version: at 0 and from 2 on the entries, then the values;
// version 1 has no entries but 8 trailing bytes, skipped on reading.
struct CStatBlock
{
    DynArray<CStatEntry> m_vxEntries;
    DynArray<CStatValue> m_vxValues;

    void DoYArc(YArc& p_rxArc);
};

uint64_t MeasureCmdGuidArray(const DynArray<CGuid>& p_kvGuids);

}  // namespace ZEM
