// The scripts' system figures: from the source while it has a device and a
// scape manager, 0 otherwise.
#include "clnObjects/clnSystemStats.h"

#include <gtest/gtest.h>

namespace {

// Fake source with two switches that fail independently: m_bDevice governs the counters and
// m_bScape the pick point. Both methods write their output before they refuse, so a getter that
// ignored the returned false would show 99 or 7 where the test expects 0.
struct SystemStatsSource : cln::ISystemStatsSource
{
    bool ReadCounters(cln::SSystemCounters& po_rxCounters) override
    {
        // A source without a device may have written before it refuses.
        po_rxCounters.m_fFrameRate = 99.0f;
        if (!m_bDevice) {
            return false;
        }
        po_rxCounters = {25.0f, 24.5f, 1.0e6f, 0.9e6f, 40000};
        return true;
    }
    bool GetPickPoint(Vec3& po_rvPoint) override
    {
        // The 7s play the same part as the 99 above: leftovers that must not reach the script once
        // false is returned.
        po_rvPoint = Vec3(7.0f, 7.0f, 7.0f);
        if (!m_bScape) {
            return false;
        }
        po_rvPoint = Vec3(10.0f, 20.0f, 3.5f);
        return true;
    }
    bool m_bDevice = true;
    bool m_bScape = true;
};

// Covers the five counter getters; the pick point hangs on the other switch, so the test checks it
// separately.
void ExpectSystemStatsZero(const CSystemStats& p_krStats)
{
    EXPECT_EQ(p_krStats.GetFrameRate(), 0.0f);
    EXPECT_EQ(p_krStats.GetAvgFrameRate(), 0.0f);
    EXPECT_EQ(p_krStats.GetPolygonRate(), 0.0f);
    EXPECT_EQ(p_krStats.GetAvgPolygonRate(), 0.0f);
    EXPECT_EQ(p_krStats.GetPolygonCount(), 0);
}

}  // namespace

TEST(SystemStats, FiguresComeFromTheSourceAndAreZeroWithoutDeviceOrScape)
{
    // Created before a source is set, yet the same object reads 25 later, so the figures are
    // fetched at each call and not at construction.
    const CSystemStats xStats;
    ExpectSystemStatsZero(xStats);
    EXPECT_EQ(xStats.GetPickPoint().x, 0.0f);

    SystemStatsSource xSource;
    CSystemStats::SetSource(&xSource);
    EXPECT_EQ(xStats.GetFrameRate(), 25.0f);
    EXPECT_EQ(xStats.GetAvgFrameRate(), 24.5f);
    EXPECT_EQ(xStats.GetPolygonRate(), 1.0e6f);
    EXPECT_EQ(xStats.GetAvgPolygonRate(), 0.9e6f);
    EXPECT_EQ(xStats.GetPolygonCount(), 40000);
    EXPECT_EQ(xStats.GetPickPoint().y, 20.0f);

    xSource.m_bDevice = false;
    xSource.m_bScape = false;
    ExpectSystemStatsZero(xStats);
    const Vec3 vPick = xStats.GetPickPoint();
    // A leftover (7, 7, 7) would add up to 21 here.
    EXPECT_EQ(vPick.x + vPick.y + vPick.z, 0.0f);
    // The source pointer is static and xSource is a local, so it must be cleared before the test
    // returns.
    CSystemStats::SetSource(nullptr);
}
