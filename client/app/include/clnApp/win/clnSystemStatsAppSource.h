#pragma once
// The scripts' system figures as the application has them: the graphics
// device's frame counters and the current mode's terrain pick point.
#include "clnObjects/clnSystemStats.h"

class CClientApp;

namespace cln {

class CSystemStatsAppSource : public ISystemStatsSource
{
public:
    explicit CSystemStatsAppSource(CClientApp& p_rxApp) : m_rxApp(p_rxApp) {}

    bool ReadCounters(SSystemCounters& po_rxCounters) override;
    bool GetPickPoint(Vec3& po_rvPoint) override;

private:
    CClientApp& m_rxApp;
};

}  // namespace cln
