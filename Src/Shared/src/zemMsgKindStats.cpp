/*
 * Adds up message values by kind and prints them as one line per period. Callers reach the single
 * shared object through Get, feed it with AddSample, read it with Format and start the next period
 * with Reset. The row number ties everything together: it indexes the sums, the name table and the
 * columns. The period start comes from a replaceable clock, which should be in place before the
 * first Get or be followed by a Reset.
 */
#include "zem/zemMsgKindStats.h"

#include <cinttypes>

namespace ZEM {

namespace {

// Constant-initialized, so a clock set during another file's static initialization is not
// overwritten later.
constinit CMsgKindStats::ClockFunc s_pfClock = nullptr;

// The position in this table is the row number, so a new name must go where its row is; a shifted
// name would label the wrong column.
const char* const kapkRowNames[CMsgKindStats::kiNamedRows] = {
    "ObjInfoGesamt",
    "DoSrvArcDataSum",
    "ObjInfoHeader",
    "UF_VisPath",
    "UF_Anim",
    "UF_Attribs",
    "PosRot",
    "UF_Group",
    "UF_TechTree",
    "UF_SCEvents",
    "UF_Name",
    "UF_Type",
    "UF_Owner",
    "UF_Flags",
    "UF_Gfx",
    "UF_New",
    "UF_LinkInfo",
    "UF_FOW",
    "UF_SrvPos",
    "UF_OBJBASE_ITEMS",
    "UF_LookAt",
    "UF_ObjLink",
    "UF_Inventory",
    "LevelInfoUpdate",
    "UpdateLevelAttribs",
    "ProjMgr",
    "UpdatePlayerGesamt",
    "NewObj",
    "PlaySound",
    "UpDiplomacy",
    "ColorMap",
    "GameAttribs",
    "GameTechtree",
    "Game",
    "StatisticData",
    "GenSrvEvt",
    "GenLongStringEvt",
    "PlaceAttribs",
    "WallMapMap",
    "ReqSync",
    "Techtree",
    "LIGenData",
    "Newsticker",
    "NewSpirit",
};

}  // namespace

CMsgKindStats::ClockFunc CMsgKindStats::SetClock(ClockFunc p_pfClock)
{
    const ClockFunc pfOld = s_pfClock;
    s_pfClock = p_pfClock;
    return pfOld;
}

// Without a clock the time is 0, so the period start in the output is 0 as well.
int64_t CMsgKindStats::CurrentSecond()
{
    return s_pfClock != nullptr ? s_pfClock() : 0;
}

CMsgKindStats& CMsgKindStats::Get()
{
    static CMsgKindStats s_xStats;
    return s_xStats;
}

CMsgKindStats::CMsgKindStats()
{
    Reset();
}

// Clears sums and sample counts and begins a new period. The number of rows in use is left alone.
void CMsgKindStats::Reset()
{
    for (int32_t i = 0; i < kiRows; ++i) {
        m_axRows[i] = TRow{i, 0, 0};
    }
    m_iPeriodStart = CurrentSecond();
}

void CMsgKindStats::AddSample(int32_t p_iRow, int32_t p_iValue)
{
    // Rows outside the range in use are ignored, so a sample for an unknown kind changes no sum.
    if (p_iRow < 0 || p_iRow >= m_iRowCount) {
        return;
    }
    m_axRows[p_iRow].m_iSum += p_iValue;
    ++m_axRows[p_iRow].m_iSamples;
}

int64_t CMsgKindStats::GetRowSum(int32_t p_iRow) const
{
    return (p_iRow >= 0 && p_iRow < m_iRowCount) ? m_axRows[p_iRow].m_iSum : 0;
}

int32_t CMsgKindStats::GetRowSampleCount(int32_t p_iRow) const
{
    return (p_iRow >= 0 && p_iRow < m_iRowCount) ? m_axRows[p_iRow].m_iSamples : 0;
}

const char* CMsgKindStats::RowName(int32_t p_iRow)
{
    return (p_iRow >= 0 && p_iRow < kiNamedRows) ? kapkRowNames[p_iRow] : "";
}

// Always separated by semicolons, so it fits the CSV form of Format. Its first two columns stand
// for the period start and the total.
YStr CMsgKindStats::GetHeader()
{
    m_sHeader = YStr("Zeit;Gesamt");
    for (const char* pkName : kapkRowNames) {
        m_sHeader += ';';
        m_sHeader.Append(pkName);
    }
    return m_sHeader;
}

YStr CMsgKindStats::Format(bool p_bCsv) const
{
    const char* const pkSeparator = p_bCsv ? ";" : " ";
    int64_t iTotal = 0;
    // The total starts at kiFirstTotalRow; earlier rows are printed below but left out of the sum.
    for (int32_t i = kiFirstTotalRow; i < m_iRowCount; ++i) {
        iTotal += m_axRows[i].m_iSum;
    }
    // Every number is followed by a separator, the last one too: start 100, total 7 and rows 5 and
    // 7 give "100;7;5;7;" in CSV form.
    YStr sLine = YStr::Create("%" PRId64 "%s%" PRId64 "%s", m_iPeriodStart, pkSeparator, iTotal, pkSeparator);
    for (int32_t i = 0; i < m_iRowCount; ++i) {
        sLine += YStr::Create("%" PRId64 "%s", m_axRows[i].m_iSum, pkSeparator);
    }
    sLine += '\n';
    return sLine;
}

}  // namespace ZEM
