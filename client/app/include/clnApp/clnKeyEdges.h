#pragma once
// Key sensors of the frame tick: a key "went down" on the first frame it is
// seen held. Each key is sampled once per frame, so every question about it
// in one frame gets the same answer.
#include <cstdint>
#include <functional>
#include <map>

namespace cln {

class CKeyEdges
{
public:
    using KeyStateFunc = std::function<bool(int32_t)>;

    explicit CKeyEdges(KeyStateFunc p_fnIsDown) : m_fnIsDown(std::move(p_fnIsDown)) {}

    void NewFrame() { ++m_iFrame; }
    bool WentDown(int32_t p_iVirtualKey);
    bool IsDown(int32_t p_iVirtualKey) { return m_fnIsDown(p_iVirtualKey); }

private:
    struct TKeySensor
    {
        uint32_t m_iFrame = 0;
        bool m_bDown = false;
        bool m_bWentDown = false;
    };

    KeyStateFunc m_fnIsDown;
    uint32_t m_iFrame = 1;
    std::map<int32_t, TKeySensor> m_xSensors;
};

}  // namespace cln
