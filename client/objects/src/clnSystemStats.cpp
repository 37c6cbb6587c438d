/*
 * Answers the system counters and the pick point from one installed source. With no source, or
 * when the source reports failure, both return a default-constructed value, so a half-filled
 * result never reaches the caller.
 */
#include "clnObjects/clnSystemStats.h"

namespace {

cln::ISystemStatsSource* g_pxSystemStatsSource = nullptr;

}  // namespace

void CSystemStats::SetSource(cln::ISystemStatsSource* p_pxSource)
{
    g_pxSystemStatsSource = p_pxSource;
}

cln::SSystemCounters CSystemStats::Counters()
{
    cln::SSystemCounters xCounters;
    if (g_pxSystemStatsSource == nullptr || !g_pxSystemStatsSource->ReadCounters(xCounters)) {
        return cln::SSystemCounters();
    }
    return xCounters;
}

Vec3 CSystemStats::GetPickPoint() const
{
    Vec3 vPoint;
    if (g_pxSystemStatsSource == nullptr || !g_pxSystemStatsSource->GetPickPoint(vPoint)) {
        return Vec3();
    }
    return vPoint;
}
