#pragma once
// The statistics screens' records as scripts make them: the value record
// that scripts create and pass on, and the classes that exist for their
// kinds of samples, graphs, table rows and views.
#include <cstdint>

namespace ZEM {

// 16 bytes, cleared when made.
struct TStatisticData
{
    int32_t m_aiWords[4] = {0, 0, 0, 0};
};
static_assert(sizeof(TStatisticData) == 16, "the record's size is fixed");

struct CStatisticSample
{};
struct CGraphData
{};
struct CTableData
{};
struct CStatsView
{};

}  // namespace ZEM
