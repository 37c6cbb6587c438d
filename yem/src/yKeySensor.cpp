/*
 * Turns successive keyboard snapshots into a state per key and lets sensors ask whether their key
 * has just gone down. Poll drives it: each call takes a new snapshot and compares it with the
 * previous one, so a fresh press lasts for one Poll only. All sensors share one table, one
 * registry and one pair of callbacks, and the snapshot source must be set before Poll can see any
 * key down. KeySensorSet hands out one counted sensor per key.
 */
#include "yem/yKeySensor.h"

#include <cstdio>
#include <cstring>

namespace {

KeySensor::SnapshotFunc g_pfSnapshot = nullptr;
KeySensor::OutputFunc g_pfOutput = nullptr;
// Only there to notice a second sensor on one key.
KeySensor* g_vpxRegistry[KeySensor::kiKeys] = {};

bool ValidKey(int32_t p_iKey)
{
    return p_iKey >= 0 && p_iKey < KeySensor::kiKeys;
}

}  // namespace

KeySensor::KeySensor(int32_t p_iKey)
{
    SetKey(p_iKey);
}

KeySensor::~KeySensor()
{
    Unregister();
}

KeySensor::CTable& KeySensor::GetTable()
{
    static CTable s_xTable;
    return s_xTable;
}

void KeySensor::Poll()
{
    CTable& rxTable = GetTable();
    const int32_t iOlder = rxTable.m_iCurrent;
    // Two raw buffers take turns: the index flips between 0 and 1, so the last snapshot becomes
    // the old one without copying.
    rxTable.m_iCurrent ^= 1;
    uint8_t(&rviNew)[kiKeys] = rxTable.m_vviRaw[rxTable.m_iCurrent];
    if (g_pfSnapshot == nullptr || !g_pfSnapshot(rviNew)) {
        // Without a snapshot all keys count as up, so a key held throughout shows as newly pressed
        // at the next good one.
        std::memset(rviNew, 0, sizeof(rviNew));
    }
    const uint8_t(&rkviOld)[kiKeys] = rxTable.m_vviRaw[iOlder];
    for (int32_t i = 0; i < kiKeys; ++i) {
        const bool bNow = (rviNew[i] & 0x80) != 0;
        const bool bBefore = (rkviOld[i] & 0x80) != 0;
        // Raw bytes 0x00, 0x80, 0x80, 0x00 over four polls give kiUp, kiPressed, kiHeld, kiUp.
        rxTable.m_viState[i] = !bNow ? kiUp : (bBefore ? kiHeld : kiPressed);
    }
}

void KeySensor::SetKey(int32_t p_iKey)
{
    if (p_iKey == m_iKey) {
        return;
    }
    // Must run before m_iKey changes, as it clears the slot that the old key names.
    Unregister();
    m_iKey = p_iKey;
    if (ValidKey(m_iKey)) {
        Register(this);
    }
}

bool KeySensor::WentDown() const
{
    return ValidKey(m_iKey) && KeyWentDown(m_iKey);
}

void KeySensor::Register(KeySensor* p_pxSensor)
{
    if (p_pxSensor == nullptr || !ValidKey(p_pxSensor->m_iKey)) {
        return;
    }
    KeySensor*& rpxSlot = g_vpxRegistry[p_pxSensor->m_iKey];
    if (rpxSlot != nullptr && rpxSlot != p_pxSensor && g_pfOutput != nullptr) {
        char vcLine[64];
        std::snprintf(vcLine, sizeof(vcLine), "Warning: KeySensor Key %d registered twice", p_pxSensor->m_iKey);
        g_pfOutput(vcLine);
    }
    // The latest sensor takes the slot, with or without a warning.
    rpxSlot = p_pxSensor;
}

KeySensor* KeySensor::Registered(int32_t p_iKey)
{
    return ValidKey(p_iKey) ? g_vpxRegistry[p_iKey] : nullptr;
}

void KeySensor::Unregister()
{
    // Either of two sensors on one key clears the slot, as the registry
    // keeps no list.
    if (ValidKey(m_iKey)) {
        g_vpxRegistry[m_iKey] = nullptr;
    }
}

KeySensor::SnapshotFunc KeySensor::SetSnapshotSource(SnapshotFunc p_pfSource)
{
    SnapshotFunc pfOld = g_pfSnapshot;
    g_pfSnapshot = p_pfSource;
    return pfOld;
}

KeySensor::OutputFunc KeySensor::SetOutput(OutputFunc p_pfOutput)
{
    OutputFunc pfOld = g_pfOutput;
    g_pfOutput = p_pfOutput;
    return pfOld;
}

KeySensorSet::KeySensorSet()
{
    m_vpxSensors.SetArraySize(KeySensor::kiKeys);
    m_viCounts.SetArraySize(KeySensor::kiKeys);
    for (int32_t i = 0; i < KeySensor::kiKeys; ++i) {
        m_vpxSensors[i] = nullptr;
        m_viCounts[i] = 0;
    }
}

KeySensorSet::~KeySensorSet()
{
    Clear();
}

void KeySensorSet::Acquire(int32_t p_iKey)
{
    if (!ValidKey(p_iKey)) {
        return;
    }
    if (m_vpxSensors[p_iKey] == nullptr) {
        m_vpxSensors[p_iKey] = new KeySensor(p_iKey);
        m_viCounts[p_iKey] = 0;
    }
    ++m_viCounts[p_iKey];
}

void KeySensorSet::Release(int32_t p_iKey)
{
    if (!ValidKey(p_iKey) || m_viCounts[p_iKey] <= 0) {
        return;
    }
    // The sensor lives until its last holder lets go; surplus releases were turned away above, so
    // the count never drops below zero.
    if (--m_viCounts[p_iKey] == 0) {
        delete m_vpxSensors[p_iKey];
        m_vpxSensors[p_iKey] = nullptr;
    }
}

// Drops the sensors whatever their counts; a Release that comes later finds a count of zero and
// does nothing.
void KeySensorSet::Clear()
{
    for (int32_t i = 0; i < KeySensor::kiKeys; ++i) {
        delete m_vpxSensors[i];
        m_vpxSensors[i] = nullptr;
        m_viCounts[i] = 0;
    }
}

bool KeySensorSet::WentDown(int32_t p_iKey) const
{
    return ValidKey(p_iKey) && m_vpxSensors[p_iKey] != nullptr && m_vpxSensors[p_iKey]->WentDown();
}

int32_t KeySensorSet::GetCount(int32_t p_iKey) const
{
    return ValidKey(p_iKey) ? m_viCounts[p_iKey] : 0;
}
