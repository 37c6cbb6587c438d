#pragma once
// Frame-consistent keyboard state: once per frame the whole keyboard is
// sampled, and every key then reads as up, held or newly pressed since the
// previous sample. A KeySensor watches one virtual key; KeySensorSet hands
// out shared, counted sensors per key. Main thread only.
//
// The snapshot comes through a seam (the Windows start-up, YStartUp, puts
// the system's keyboard state in place), so tests feed snapshots of their own.
#include "yem/DynArray.h"

#include <cstdint>

class KeySensor
{
public:
    static constexpr int32_t kiKeys = 256;
    // Per-key states: bit 0 down, bit 1 went down since the previous sample.
    static constexpr uint8_t kiUp = 0;
    static constexpr uint8_t kiHeld = 1;
    static constexpr uint8_t kiPressed = 3;

    // Fills a snapshot (high bit of a byte = key down); false leaves it
    // all up.
    using SnapshotFunc = bool (*)(uint8_t (&po_rviKeys)[kiKeys]);
    using OutputFunc = void (*)(const char* p_pkLine);

    struct CTable
    {
        uint8_t m_vviRaw[2][kiKeys] = {};
        uint8_t m_viState[kiKeys] = {};
        int32_t m_iCurrent = 0;
    };

    KeySensor() = default;
    explicit KeySensor(int32_t p_iKey);
    ~KeySensor();
    KeySensor(const KeySensor&) = delete;
    KeySensor& operator=(const KeySensor&) = delete;

    static CTable& GetTable();
    static void Poll();
    // The low 8 bits of p_iKey are used.
    static bool IsKeyDown(int32_t p_iKey) { return (GetTable().m_viState[p_iKey & 0xFF] & 1) != 0; }
    static bool KeyWentDown(int32_t p_iKey) { return (GetTable().m_viState[p_iKey & 0xFF] & 2) != 0; }

    void SetKey(int32_t p_iKey);
    int32_t GetKey() const { return m_iKey; }
    // False without a key.
    bool WentDown() const;
    // Notes the sensor under its key; a key that has one already gets the
    // warning "Warning: KeySensor Key %d registered twice".
    static void Register(KeySensor* p_pxSensor);
    // The registered sensor of a key; null when none or outside 0-255.
    static KeySensor* Registered(int32_t p_iKey);

    // The seams; each returns what was set before. Null snapshot: every
    // key up; null output: warnings are dropped.
    static SnapshotFunc SetSnapshotSource(SnapshotFunc p_pfSource);
    static OutputFunc SetOutput(OutputFunc p_pfOutput);

#if defined(_WIN32)
    // The system's keyboard state and the debugger output. (Windows)
    static bool UsePlatform();
#endif

private:
    void Unregister();

    int32_t m_iKey = -1;
};

class KeySensorSet
{
public:
    KeySensorSet();
    ~KeySensorSet();
    KeySensorSet(const KeySensorSet&) = delete;
    KeySensorSet& operator=(const KeySensorSet&) = delete;

    // Keys outside 0-255 are ignored.
    void Acquire(int32_t p_iKey);
    void Release(int32_t p_iKey);
    void Clear();
    bool WentDown(int32_t p_iKey) const;
    int32_t GetCount(int32_t p_iKey) const;

private:
    DynArray<KeySensor*> m_vpxSensors;
    DynArray<int32_t> m_viCounts;
};
