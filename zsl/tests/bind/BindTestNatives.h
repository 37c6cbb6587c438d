#pragma once
// Native classes behind the generated test bindings, and a record of the
// native functions the dispatchers called.
#include <cstdint>
#include <string>
#include <vector>

struct CBindObj
{
    int32_t m_iHealth = 100;
};

struct CBindUnit : CBindObj
{
    float m_afPos[3] = {};
};

struct CBindSpiritMgr
{
    bool m_bShow = false;
};

// Names of the natives called, oldest first.
std::vector<std::string>& BindTestCalls();
