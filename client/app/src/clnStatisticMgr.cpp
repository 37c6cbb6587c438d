// The game statistics: samples into per-player aggregates and running
// series, and the queries of the statistics screens.
#include "clnApp/clnStatisticMgr.h"

#include "zem/zemCmdGame.h"

#include <algorithm>
#include <initializer_list>

namespace {

using StatTypes = std::initializer_list<uint8_t>;

// clang-format off
const StatTypes kaxStatDefs[CStatisticMgrClient::kiStatistics] = {
    {0, 1, 2, 3, 8, 16}, {9, 10, 11, 12}, {13, 14, 15}, {17},
    {0}, {1}, {2}, {3}, {8}, {16}, {9}, {10}, {11}, {12}, {13}, {14}, {15},
    {8, 9, 10, 11, 12}, {13, 14, 15}, {19}, {20}, {18},
    {}, {}, {}, {},
    {21, 22}, {21}, {22},
};
// Each row lists the sample types that one series adds up; the row number is the series index of
// the queries. A type may feed several rows: type 8 counts in series 0 and 1, and series 4 joins
// types 0 and 4.
const StatTypes kaxSeriesDefs[CStatisticMgrClient::kiSeries] = {
    {8, 9, 10, 11, 12}, {8}, {9, 10, 11, 12}, {13, 14, 15},
    {0, 4}, {1, 5}, {2, 6}, {3, 7}, {0, 4, 1, 5, 2, 6, 3, 7},
    {0}, {1}, {2}, {3}, {0, 1, 2, 3},
};
// clang-format on

bool StatHasType(const StatTypes& p_krTypes, uint8_t p_iType)
{
    return std::find(p_krTypes.begin(), p_krTypes.end(), p_iType) != p_krTypes.end();
}

// Updates nine values: the total, the sums of the positive and of the negative parts, then the
// lowest value, lowest positive part, highest negative part, highest value, highest positive part
// and lowest negative part. Adding 5 and then -3 to nine zeros gives 2, 5, -3, -3, 0, 0, 5, 5, -3.
void StatAdd(CStatisticMgrClient::TAggregates& p_rxAgg, int32_t p_iValue)
{
    std::array<int32_t, 9>& raiV = p_rxAgg.m_aiValue;
    const int32_t iPos = std::max(p_iValue, 0);
    const int32_t iNeg = std::min(p_iValue, 0);
    raiV[0] += p_iValue;
    raiV[1] += iPos;
    raiV[2] += iNeg;
    raiV[3] = std::min(raiV[3], p_iValue);
    raiV[4] = std::min(raiV[4], iPos);
    raiV[5] = std::max(raiV[5], iNeg);
    raiV[6] = std::max(raiV[6], p_iValue);
    raiV[7] = std::max(raiV[7], iPos);
    raiV[8] = std::min(raiV[8], iNeg);
}

// Rejects -1 as well, so queries that take -1 for all players must test for it themselves.
bool StatIsPlayer(int32_t p_iPlayer)
{
    return p_iPlayer >= 0 && p_iPlayer < CStatisticMgrClient::kiPlayers;
}

bool StatIsSeries(int32_t p_iSeries)
{
    return p_iSeries >= 0 && p_iSeries < CStatisticMgrClient::kiSeries;
}

}  // namespace

// Drops samples, players and results together. Clearing m_bPrepared is what lets PrepareData work
// again.
void CStatisticMgrClient::Reset()
{
    m_vxSamples.clear();
    m_vxPlayers.clear();
    m_axBlocks = {};
    m_axAllPlayers = {};
    m_iFirstTime = 0xFFFFFFFFu;
    m_iLastTime = 0xFFFFFFFFu;
    m_bPrepared = false;
}

// Only stores the sample. Add all of them before PrepareData, which runs once until the next
// Reset; the aggregates and series are not updated here.
void CStatisticMgrClient::AddSample(const TSample& p_krSample)
{
    m_vxSamples.push_back(p_krSample);
}

void CStatisticMgrClient::MiVoReloadScripts()
{
    m_rxHost.RunShellCommand(YStr("ReloadScripts();"));
}

void CStatisticMgrClient::RequestStatistics()
{
    CEvtPointer xMsg;
    if (ZEM::BuildSGameCmd58(xMsg)) {
        m_rxHost.SendToServer(xMsg);
    }
}

// Builds everything the aggregate and series queries read, from the stored samples.
void CStatisticMgrClient::PrepareData()
{
    // With no samples it returns without setting m_bPrepared, so a later call can still do the
    // work.
    if (m_bPrepared || m_vxSamples.empty()) {
        return;
    }
    // The seeds are the extremes the wrong way round, so the first sample replaces both.
    m_iFirstTime = 0xFFFFFFFFu;
    m_iLastTime = 0;
    for (const TSample& krxSample : m_vxSamples) {
        m_iFirstTime = std::min(m_iFirstTime, krxSample.m_iTime);
        m_iLastTime = std::max(m_iLastTime, krxSample.m_iTime);
    }
    m_axBlocks = {};
    for (int32_t iPlayer = 0; iPlayer < kiPlayers; ++iPlayer) {
        PreparePlayer(iPlayer);
    }
    m_axAllPlayers = {};
    // The totals for all players come from the samples and not from the player blocks, so they
    // include samples whose player number is outside the range of the blocks.
    for (const TSample& krxSample : m_vxSamples) {
        for (int32_t iStat = 0; iStat < kiStatistics; ++iStat) {
            if (StatHasType(kaxStatDefs[iStat], krxSample.m_iType)) {
                StatAdd(m_axAllPlayers[static_cast<size_t>(iStat)], krxSample.m_iValue);
            }
        }
    }
    m_bPrepared = true;
}

// Fills one player's block in a single walk over the samples in their stored order. They are not
// sorted here, and SeriesAt searches the records by halves, so each player's samples must arrive
// in order of time.
void CStatisticMgrClient::PreparePlayer(int32_t p_iPlayer)
{
    TPlayerBlock& rxBlock = m_axBlocks[static_cast<size_t>(p_iPlayer)];
    std::array<TSeriesRecord, kiSeries> axRunning{};
    for (const TSample& krxSample : m_vxSamples) {
        if (krxSample.m_iPlayer != p_iPlayer) {
            continue;
        }
        // Only the first end sample sets the end. It is not skipped below, so it still counts in
        // each statistic or series that lists its type.
        if (krxSample.m_iType == kiEndType && !rxBlock.m_bHasEnd) {
            rxBlock.m_bHasEnd = true;
            rxBlock.m_iEndTime = krxSample.m_iTime;
            rxBlock.m_iEndValue = krxSample.m_iValue;
        }
        const int32_t iValue = krxSample.m_iValue;
        for (int32_t iStat = 0; iStat < kiStatistics; ++iStat) {
            if (StatHasType(kaxStatDefs[iStat], krxSample.m_iType)) {
                StatAdd(rxBlock.m_axStats[static_cast<size_t>(iStat)], iValue);
            }
        }
        for (size_t iSeries = 0; iSeries < kiSeries; ++iSeries) {
            if (!StatHasType(kaxSeriesDefs[iSeries], krxSample.m_iType)) {
                continue;
            }
            TSeriesRecord& rxRun = axRunning[iSeries];
            rxRun.m_iSum += iValue;
            rxRun.m_iSumPos += std::max(iValue, 0);
            rxRun.m_iSumNeg += std::min(iValue, 0);
            // The extremes are taken after each sample, not after each time. With +5 and then -3
            // at one time in a new series, the record ends with delta 2, sum 2, positive sum 5 and
            // negative sum -3, but the highest sum is 5.
            rxBlock.m_aiMaxSum[iSeries] = std::max(rxBlock.m_aiMaxSum[iSeries], rxRun.m_iSum);
            rxBlock.m_aiMaxSumPos[iSeries] = std::max(rxBlock.m_aiMaxSumPos[iSeries], rxRun.m_iSumPos);
            rxBlock.m_aiMaxSumNeg[iSeries] = std::min(rxBlock.m_aiMaxSumNeg[iSeries], rxRun.m_iSumNeg);
            std::vector<TSeriesRecord>& rvxSeries = rxBlock.m_avxSeries[iSeries];
            // Samples of the same time share one record: their deltas add up, and the sums below
            // are overwritten with the newest.
            if (!rvxSeries.empty() && rvxSeries.back().m_iTime == krxSample.m_iTime) {
                rvxSeries.back().m_iDelta += iValue;
            } else {
                // The three zeros are placeholders; the running sums replace them right after.
                rvxSeries.push_back({krxSample.m_iTime, iValue, 0, 0, 0});
            }
            rvxSeries.back().m_iSum = rxRun.m_iSum;
            rvxSeries.back().m_iSumPos = rxRun.m_iSumPos;
            rvxSeries.back().m_iSumNeg = rxRun.m_iSumNeg;
        }
    }
}

// Player -1 asks for the totals over all samples; another unknown player or statistic gives 0.
// p_iWhich picks one of the nine values in the order of StatAdd and must be 0 to 8.
int32_t CStatisticMgrClient::Aggregate(int32_t p_iPlayer, int32_t p_iStat, int32_t p_iWhich) const
{
    if (p_iStat < 0 || p_iStat >= kiStatistics) {
        return 0;
    }
    const size_t iStat = static_cast<size_t>(p_iStat);
    const size_t iWhich = static_cast<size_t>(p_iWhich);
    if (p_iPlayer == -1) {
        return m_axAllPlayers[iStat].m_aiValue[iWhich];
    }
    return StatIsPlayer(p_iPlayer) ? m_axBlocks[static_cast<size_t>(p_iPlayer)].m_axStats[iStat].m_aiValue[iWhich] : 0;
}

// Reads a series as steps: a record holds until the next one. With records at 10 and 20, time 5
// gives 0, time 15 gives the record of 10, and time 20 its own. This goes for deltas too, so
// between samples GetDeltaAt returns the last change and not 0.
int32_t CStatisticMgrClient::SeriesAt(int32_t p_iPlayer, int32_t p_iSeries, int32_t p_iTime, SeriesField p_pField) const
{
    if (!StatIsPlayer(p_iPlayer) || !StatIsSeries(p_iSeries)) {
        return 0;
    }
    const TPlayerBlock& krxBlock = m_axBlocks[static_cast<size_t>(p_iPlayer)];
    // A negative time turns into a very large one and so lies after the last record.
    const uint32_t iTime = static_cast<uint32_t>(p_iTime);
    // An end value of -1 makes the series read 0 from the end time on. With other end values the
    // last record goes on counting.
    if (krxBlock.m_bHasEnd && krxBlock.m_iEndValue == -1 && iTime >= krxBlock.m_iEndTime) {
        return 0;
    }
    const std::vector<TSeriesRecord>& krvxSeries = krxBlock.m_avxSeries[static_cast<size_t>(p_iSeries)];
    if (krvxSeries.empty() || iTime < krvxSeries.front().m_iTime) {
        return 0;
    }
    // Finds the first record later than the time; the one before it is wanted. It exists, because
    // the test above has ruled out times before the first record.
    const auto it =
        std::upper_bound(krvxSeries.begin(), krvxSeries.end(), iTime,
                         [](uint32_t p_iT, const TSeriesRecord& p_krRec) { return p_iT < p_krRec.m_iTime; });
    return (*(it - 1)).*p_pField;
}

int32_t CStatisticMgrClient::GetDeltaAt(int32_t p_iPlayer, int32_t p_iType, int32_t p_iTime) const
{
    return SeriesAt(p_iPlayer, p_iType, p_iTime, &TSeriesRecord::m_iDelta);
}

int32_t CStatisticMgrClient::GetSumAt(int32_t p_iPlayer, int32_t p_iType, int32_t p_iTime) const
{
    return SeriesAt(p_iPlayer, p_iType, p_iTime, &TSeriesRecord::m_iSum);
}

int32_t CStatisticMgrClient::GetSumPosAt(int32_t p_iPlayer, int32_t p_iType, int32_t p_iTime) const
{
    return SeriesAt(p_iPlayer, p_iType, p_iTime, &TSeriesRecord::m_iSumPos);
}

int32_t CStatisticMgrClient::GetSumNegAt(int32_t p_iPlayer, int32_t p_iType, int32_t p_iTime) const
{
    return SeriesAt(p_iPlayer, p_iType, p_iTime, &TSeriesRecord::m_iSumNeg);
}

// Looks for an exact match, not for a value reached or passed: with sums 3 and then 7, asking for
// 5 gives -1. Player -1 takes the earliest match of all players.
int32_t CStatisticMgrClient::FirstTime(int32_t p_iPlayer, int32_t p_iSeries, int32_t p_iValue,
                                       SeriesField p_pField) const
{
    if (!StatIsSeries(p_iSeries) || (p_iPlayer != -1 && !StatIsPlayer(p_iPlayer))) {
        return -1;
    }
    // Wider than the unsigned 32-bit times, so that -1 for "none yet" cannot be mistaken for a
    // time.
    int64_t iBest = -1;
    for (int32_t iPlayer = 0; iPlayer < kiPlayers; ++iPlayer) {
        if (p_iPlayer != -1 && iPlayer != p_iPlayer) {
            continue;
        }
        for (const TSeriesRecord& krxRec :
             m_axBlocks[static_cast<size_t>(iPlayer)].m_avxSeries[static_cast<size_t>(p_iSeries)]) {
            if (krxRec.*p_pField == p_iValue) {
                iBest = iBest < 0 ? krxRec.m_iTime : std::min<int64_t>(iBest, krxRec.m_iTime);
                // The records follow time, so a player's first match is also the earliest, and the
                // search moves on to the next player.
                break;
            }
        }
    }
    return static_cast<int32_t>(iBest);
}

int32_t CStatisticMgrClient::GetFirstTimeDelta(int32_t p_iPlayer, int32_t p_iType, int32_t p_iValue) const
{
    return FirstTime(p_iPlayer, p_iType, p_iValue, &TSeriesRecord::m_iDelta);
}

int32_t CStatisticMgrClient::GetFirstTimeSum(int32_t p_iPlayer, int32_t p_iType, int32_t p_iValue) const
{
    return FirstTime(p_iPlayer, p_iType, p_iValue, &TSeriesRecord::m_iSum);
}

int32_t CStatisticMgrClient::GetFirstTimeSumPos(int32_t p_iPlayer, int32_t p_iType, int32_t p_iValue) const
{
    return FirstTime(p_iPlayer, p_iType, p_iValue, &TSeriesRecord::m_iSumPos);
}

int32_t CStatisticMgrClient::GetFirstTimeSumNeg(int32_t p_iPlayer, int32_t p_iType, int32_t p_iValue) const
{
    return FirstTime(p_iPlayer, p_iType, p_iValue, &TSeriesRecord::m_iSumNeg);
}

// Searches the raw samples, so p_iType is a sample type here and not a series index, and
// PrepareData need not have run.
int32_t CStatisticMgrClient::GetFirstTimeSampleValue(int32_t p_iPlayer, int32_t p_iType, int32_t p_iValue) const
{
    if (p_iPlayer != -1 && !StatIsPlayer(p_iPlayer)) {
        return -1;
    }
    int64_t iBest = -1;
    for (const TSample& krxSample : m_vxSamples) {
        if (krxSample.m_iType == p_iType && krxSample.m_iValue == p_iValue &&
            (p_iPlayer == -1 || krxSample.m_iPlayer == p_iPlayer)) {
            // Keeps the smallest time over the whole list, so the order of the samples does not
            // matter.
            iBest = iBest < 0 ? krxSample.m_iTime : std::min<int64_t>(iBest, krxSample.m_iTime);
        }
    }
    return static_cast<int32_t>(iBest);
}

// Reads the extreme PreparePlayer stored in the member that p_pExtremes points to. Player -1
// combines all blocks; another number out of range gives 0.
int32_t CStatisticMgrClient::SeriesExtreme(int32_t p_iPlayer, int32_t p_iSeries, SeriesExtremes p_pExtremes,
                                           bool p_bSmallest) const
{
    if (!StatIsSeries(p_iSeries)) {
        return 0;
    }
    const size_t iSeries = static_cast<size_t>(p_iSeries);
    if (StatIsPlayer(p_iPlayer)) {
        return (m_axBlocks[static_cast<size_t>(p_iPlayer)].*p_pExtremes)[iSeries];
    }
    if (p_iPlayer != -1) {
        return 0;
    }
    // Starting from 0 bounds the combined result: a highest value is never below 0, a lowest never
    // above it.
    int32_t iResult = 0;
    for (const TPlayerBlock& krxBlock : m_axBlocks) {
        const int32_t iValue = (krxBlock.*p_pExtremes)[iSeries];
        iResult = p_bSmallest ? std::min(iResult, iValue) : std::max(iResult, iValue);
    }
    return iResult;
}

int32_t CStatisticMgrClient::GetMaxSum(int32_t p_iPlayer, int32_t p_iType) const
{
    return SeriesExtreme(p_iPlayer, p_iType, &TPlayerBlock::m_aiMaxSum, false);
}

int32_t CStatisticMgrClient::GetMaxSumPos(int32_t p_iPlayer, int32_t p_iType) const
{
    return SeriesExtreme(p_iPlayer, p_iType, &TPlayerBlock::m_aiMaxSumPos, false);
}

// The extreme of the negative sums is the lowest one, hence the smallest is asked for: -4 and -9
// give -9.
int32_t CStatisticMgrClient::GetMaxSumNeg(int32_t p_iPlayer, int32_t p_iType) const
{
    return SeriesExtreme(p_iPlayer, p_iType, &TPlayerBlock::m_aiMaxSumNeg, true);
}

// The player ID is the index into m_vxPlayers. The pointer goes into that vector, so it must not
// be kept across a change of the list.
const CStatisticMgrClient::TPlayerRecord* CStatisticMgrClient::FindPlayer(int32_t p_iPlayerID) const
{
    return p_iPlayerID >= 0 && p_iPlayerID < GetNumPlayers() ? &m_vxPlayers[static_cast<size_t>(p_iPlayerID)] : nullptr;
}

uint32_t CStatisticMgrClient::GetPlayerColor(int32_t p_iPlayerID)
{
    const TPlayerRecord* pkPlayer = FindPlayer(p_iPlayerID);
    // The colour index is checked apart from the player ID, as a listed player may carry one
    // outside the host's slots. Both cases give opaque black.
    if (pkPlayer == nullptr || pkPlayer->m_iColorIndex < 0 || pkPlayer->m_iColorIndex >= kiPlayers) {
        return kiOpaqueBlack;
    }
    return m_rxHost.GetPlayerSlotColor(pkPlayer->m_iColorIndex);
}

// Returns the stored index unchecked, unlike GetPlayerColor, so it may lie outside the slots; an
// unknown player gives -1.
int32_t CStatisticMgrClient::GetPlayerColorIndex(int32_t p_iPlayerID) const
{
    const TPlayerRecord* pkPlayer = FindPlayer(p_iPlayerID);
    return pkPlayer != nullptr ? pkPlayer->m_iColorIndex : -1;
}

YStr CStatisticMgrClient::GetPlayerName(int32_t p_iPlayerID) const
{
    const TPlayerRecord* pkPlayer = FindPlayer(p_iPlayerID);
    return pkPlayer != nullptr ? pkPlayer->m_sName : YStr();
}

bool CStatisticMgrClient::IsWinner(int32_t p_iPlayerID) const
{
    const TPlayerRecord* pkPlayer = FindPlayer(p_iPlayerID);
    return pkPlayer != nullptr && pkPlayer->m_bWinner;
}

// A valid ID is not enough: the player's record must also be marked as existing.
bool CStatisticMgrClient::PlayerExists(int32_t p_iPlayerID) const
{
    const TPlayerRecord* pkPlayer = FindPlayer(p_iPlayerID);
    return pkPlayer != nullptr && pkPlayer->m_bExists;
}
