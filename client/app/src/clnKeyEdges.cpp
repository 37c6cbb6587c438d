#include "clnApp/clnKeyEdges.h"

namespace cln {

bool CKeyEdges::WentDown(int32_t p_iVirtualKey)
{
    auto xFound = m_xSensors.find(p_iVirtualKey);
    if (xFound == m_xSensors.end()) {
        // A sensor made now sees a key already held as held, not as a press.
        TKeySensor xNew;
        xNew.m_iFrame = m_iFrame;
        xNew.m_bDown = m_fnIsDown(p_iVirtualKey);
        m_xSensors.emplace(p_iVirtualKey, xNew);
        return false;
    }
    TKeySensor& rxSensor = xFound->second;
    if (rxSensor.m_iFrame != m_iFrame) {
        const bool bDown = m_fnIsDown(p_iVirtualKey);
        rxSensor.m_bWentDown = bDown && !rxSensor.m_bDown;
        rxSensor.m_bDown = bDown;
        rxSensor.m_iFrame = m_iFrame;
    }
    return rxSensor.m_bWentDown;
}

}  // namespace cln
