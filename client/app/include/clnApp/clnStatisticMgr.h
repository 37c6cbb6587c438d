/*
 * Keeps timed samples and player records, and answers queries on them by player and statistic.
 * AddSample takes in samples and AddPlayer appends to the player list, while the derived figures
 * have their own storage: eight fixed per-player blocks and one set of aggregates beside them. The
 * plain aggregate getters are one lookup that differs only in an index from 0 to 8. Anything
 * outside this data, such as sending to the server, shell commands or slot colours, is reached
 * through the host interface.
 */
#pragma once
// CStatisticMgrClient: the game statistics the server sends as timed samples
// per player, and what the statistics screens draw of them: totals and
// extremes of 29 statistics and 14 running series per player.
#include "yem/yMsgBlock.h"
#include "yem/yStr.h"

#include <array>
#include <cstdint>
#include <vector>

namespace cln {

// What the statistics need of the application and the current mode.
class IStatisticHost
{
public:
    virtual ~IStatisticHost() = default;

    virtual bool SendToServer(const CEvtPointer& p_krMsg) = 0;
    // A console command for the current mode's script shell; false without.
    virtual bool RunShellCommand(const YStr& p_krCommand) = 0;
    // The client's colour of a colour index 0..7.
    virtual uint32_t GetPlayerSlotColor(int32_t p_iColorIndex) = 0;
};

}  // namespace cln

class CStatisticMgrClient
{
public:
    static constexpr int32_t kiPlayers = 8;
    static constexpr int32_t kiStatistics = 29;
    static constexpr int32_t kiSeries = 14;
    static constexpr uint8_t kiEndType = 23;
    static constexpr uint32_t kiOpaqueBlack = 0xFF000000u;

    struct TSample
    {
        uint8_t m_iType = 0;
        // A byte can hold 0 to 255, but blocks exist only for players 0 to 7, so a value from here
        // needs a range check before it indexes m_axBlocks.
        uint8_t m_iPlayer = 0;
        int16_t m_iValue = 0;
        uint32_t m_iTime = 0;
    };
    struct TPlayerRecord
    {
        YStr m_sName;
        int32_t m_iColorIndex = 0;
        bool m_bExists = false;
        bool m_bWinner = false;
    };
    // Sum, SumPos, SumNeg, Min, MinPos, MinNeg, Max, MaxPos, MaxNeg.
    struct TAggregates
    {
        // The position is the meaning: the getters pass these indexes as bare numbers, so GetMin
        // reads 3 and GetMaxNeg reads 8. Reordering the values means changing every getter that
        // calls Aggregate.
        std::array<int32_t, 9> m_aiValue{};
    };
    struct TSeriesRecord
    {
        uint32_t m_iTime = 0;
        int32_t m_iDelta = 0;
        // The sums are 32 bits wide although a sample's value has 16: 65,536 values of 32767 add
        // up to 2,147,418,112, which still fits.
        int32_t m_iSum = 0;
        int32_t m_iSumPos = 0;
        int32_t m_iSumNeg = 0;
    };

    // Reset runs after the member initialisers, so it works on fully constructed, empty
    // containers.
    explicit CStatisticMgrClient(cln::IStatisticHost& p_rxHost) : m_rxHost(p_rxHost) { Reset(); }

    // ---- filled by the game-command handler ----
    void Reset();
    void AddSample(const TSample& p_krSample);
    // Appends without looking for an earlier record, so adding the same player twice raises
    // GetNumPlayers by two. m_bPrepared is left as it is.
    void AddPlayer(const TPlayerRecord& p_krRecord) { m_vxPlayers.push_back(p_krRecord); }

    // ---- the script methods ----
    void MiVoReloadScripts();
    int32_t GetDeltaAt(int32_t p_iPlayer, int32_t p_iType, int32_t p_iTime) const;
    int32_t GetFirstTimeDelta(int32_t p_iPlayer, int32_t p_iType, int32_t p_iValue) const;
    int32_t GetFirstTimeSampleValue(int32_t p_iPlayer, int32_t p_iType, int32_t p_iValue) const;
    // The cast turns the starting value 0xFFFFFFFF into -1; times from 0x80000000 upwards also
    // come out negative.
    int32_t GetFirstTimeStamp() const { return static_cast<int32_t>(m_iFirstTime); }
    int32_t GetLastTimeStamp() const { return static_cast<int32_t>(m_iLastTime); }
    int32_t GetFirstTimeSum(int32_t p_iPlayer, int32_t p_iType, int32_t p_iValue) const;
    int32_t GetFirstTimeSumPos(int32_t p_iPlayer, int32_t p_iType, int32_t p_iValue) const;
    int32_t GetFirstTimeSumNeg(int32_t p_iPlayer, int32_t p_iType, int32_t p_iValue) const;
    int32_t GetMax(int32_t p_iPlayer, int32_t p_iType) const { return Aggregate(p_iPlayer, p_iType, 6); }
    int32_t GetMaxNeg(int32_t p_iPlayer, int32_t p_iType) const { return Aggregate(p_iPlayer, p_iType, 8); }
    int32_t GetMaxPos(int32_t p_iPlayer, int32_t p_iType) const { return Aggregate(p_iPlayer, p_iType, 7); }
    int32_t GetMin(int32_t p_iPlayer, int32_t p_iType) const { return Aggregate(p_iPlayer, p_iType, 3); }
    int32_t GetMinNeg(int32_t p_iPlayer, int32_t p_iType) const { return Aggregate(p_iPlayer, p_iType, 5); }
    int32_t GetMinPos(int32_t p_iPlayer, int32_t p_iType) const { return Aggregate(p_iPlayer, p_iType, 4); }
    int32_t GetSum(int32_t p_iPlayer, int32_t p_iType) const { return Aggregate(p_iPlayer, p_iType, 0); }
    int32_t GetSumNeg(int32_t p_iPlayer, int32_t p_iType) const { return Aggregate(p_iPlayer, p_iType, 2); }
    int32_t GetSumPos(int32_t p_iPlayer, int32_t p_iType) const { return Aggregate(p_iPlayer, p_iType, 1); }
    int32_t GetMaxSum(int32_t p_iPlayer, int32_t p_iType) const;
    int32_t GetMaxSumPos(int32_t p_iPlayer, int32_t p_iType) const;
    int32_t GetMaxSumNeg(int32_t p_iPlayer, int32_t p_iType) const;
    // Counts the records added, including those whose m_bExists is false, and is not capped at
    // kiPlayers.
    int32_t GetNumPlayers() const { return static_cast<int32_t>(m_vxPlayers.size()); }
    uint32_t GetPlayerColor(int32_t p_iPlayerID);
    int32_t GetPlayerColorIndex(int32_t p_iPlayerID) const;
    YStr GetPlayerName(int32_t p_iPlayerID) const;
    int32_t GetSumAt(int32_t p_iPlayer, int32_t p_iType, int32_t p_iTime) const;
    int32_t GetSumPosAt(int32_t p_iPlayer, int32_t p_iType, int32_t p_iTime) const;
    int32_t GetSumNegAt(int32_t p_iPlayer, int32_t p_iType, int32_t p_iTime) const;
    // True as soon as one sample is stored; it does not tell whether PrepareData has run.
    bool HasData() const { return !m_vxSamples.empty(); }
    bool IsWinner(int32_t p_iPlayerID) const;
    bool PlayerExists(int32_t p_iPlayerID) const;
    void PrepareData();
    void RequestStatistics();

private:
    struct TPlayerBlock
    {
        std::array<TAggregates, kiStatistics> m_axStats{};
        std::array<std::vector<TSeriesRecord>, kiSeries> m_avxSeries;
        std::array<int32_t, kiSeries> m_aiMaxSum{};
        std::array<int32_t, kiSeries> m_aiMaxSumPos{};
        std::array<int32_t, kiSeries> m_aiMaxSumNeg{};
        uint32_t m_iEndTime = 0;
        int32_t m_iEndValue = 0;
        // Needed because 0 is both the default and a possible value of the end time and end value.
        bool m_bHasEnd = false;
    };
    using SeriesField = int32_t TSeriesRecord::*;

    int32_t Aggregate(int32_t p_iPlayer, int32_t p_iStat, int32_t p_iWhich) const;
    // p_pField selects the record member to read, for example &TSeriesRecord::m_iSum. Only the
    // int32_t members fit this type, so the unsigned m_iTime cannot be passed.
    int32_t SeriesAt(int32_t p_iPlayer, int32_t p_iSeries, int32_t p_iTime, SeriesField p_pField) const;
    int32_t FirstTime(int32_t p_iPlayer, int32_t p_iSeries, int32_t p_iValue, SeriesField p_pField) const;
    using SeriesExtremes = std::array<int32_t, kiSeries> TPlayerBlock::*;
    // For player -1 the largest (p_bSmallest: smallest) of the eight,
    // starting from 0.
    int32_t SeriesExtreme(int32_t p_iPlayer, int32_t p_iSeries, SeriesExtremes p_pExtremes, bool p_bSmallest) const;
    void PreparePlayer(int32_t p_iPlayer);
    // A pointer into m_vxPlayers must not be kept across AddPlayer, whose push_back may move the
    // records.
    const TPlayerRecord* FindPlayer(int32_t p_iPlayerID) const;

    // Held by reference and not owned, so the host must outlive this object.
    cln::IStatisticHost& m_rxHost;
    std::vector<TSample> m_vxSamples;
    std::vector<TPlayerRecord> m_vxPlayers;
    std::array<TPlayerBlock, kiPlayers> m_axBlocks;
    std::array<TAggregates, kiStatistics> m_axAllPlayers{};
    uint32_t m_iFirstTime = 0xFFFFFFFFu;
    uint32_t m_iLastTime = 0xFFFFFFFFu;
    bool m_bPrepared = false;
};
