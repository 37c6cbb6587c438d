#pragma once
// CSystemStats: the running client's frame-rate, polygon and pick-point
// figures for scripts. The application sets the source for the run; without
// one (or without a device) every figure is 0.
#include "yem/yVec.h"

#include <cstdint>

namespace cln {

struct SSystemCounters
{
    float m_fFrameRate = 0.0f;
    float m_fAvgFrameRate = 0.0f;
    float m_fPolygonRate = 0.0f;
    float m_fAvgPolygonRate = 0.0f;
    // Polygons of the last finished frame.
    int32_t m_iPolygonCount = 0;
};

class ISystemStatsSource
{
public:
    // False without a graphics device.
    virtual bool ReadCounters(SSystemCounters& po_rxCounters) = 0;
    // The current mode's scape manager's pick point; false without a mode
    // or scape manager.
    virtual bool GetPickPoint(Vec3& po_rvPoint) = 0;

protected:
    ~ISystemStatsSource() = default;
};

}  // namespace cln

class CSystemStats
{
public:
    // Null: no figures.
    static void SetSource(cln::ISystemStatsSource* p_pxSource);

    float GetAvgFrameRate() const { return Counters().m_fAvgFrameRate; }
    float GetAvgPolygonRate() const { return Counters().m_fAvgPolygonRate; }
    float GetFrameRate() const { return Counters().m_fFrameRate; }
    float GetPolygonRate() const { return Counters().m_fPolygonRate; }
    int32_t GetPolygonCount() const { return Counters().m_iPolygonCount; }
    // (0, 0, 0) without a mode or scape manager.
    Vec3 GetPickPoint() const;

private:
    static cln::SSystemCounters Counters();
};
