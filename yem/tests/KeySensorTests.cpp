/*
 * Tests KeySensor's key table, its per-key registration and the counted KeySensorSet, with a fake
 * snapshot in place of the real keyboard. PollWith fills g_viSnapshot and calls Poll, which takes
 * the sample through FakeSnapshot and updates the table that the queries read. Warnings go through
 * CaptureLine into g_vsLines. The source, the output and the table are static and outlive a test,
 * so the fixture swaps them in, resets them and puts the old functions back.
 */
#include "yem/yKeySensor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The keys the next Poll reports as down.
uint8_t g_viSnapshot[KeySensor::kiKeys];
std::vector<std::string> g_vsLines;

// The parameter is a reference to an array, so sizeof gives the size of the whole table and not
// that of a pointer.
bool FakeSnapshot(uint8_t (&po_rviKeys)[KeySensor::kiKeys])
{
    std::memcpy(po_rviKeys, g_viSnapshot, sizeof(po_rviKeys));
    return true;
}

void CaptureLine(const char* p_pkLine)
{
    g_vsLines.emplace_back(p_pkLine);
}

class KeySensorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fake source must be in place before the polls below, or they would sample the source
        // that was set before.
        m_pfOldSource = KeySensor::SetSnapshotSource(&FakeSnapshot);
        m_pfOldOutput = KeySensor::SetOutput(&CaptureLine);
        g_vsLines.clear();
        // Two empty samples leave every key up in both snapshots.
        std::memset(g_viSnapshot, 0, sizeof(g_viSnapshot));
        // A key left down by an earlier test would still be in the previous sample after a single
        // poll; the second poll pushes it out.
        KeySensor::Poll();
        KeySensor::Poll();
    }
    void TearDown() override
    {
        KeySensor::SetSnapshotSource(m_pfOldSource);
        KeySensor::SetOutput(m_pfOldOutput);
    }

    // Samples with the given keys down.
    static void PollWith(std::initializer_list<int32_t> p_xDown)
    {
        // Each call describes the complete keyboard: a key missing from the list is released, not
        // left as it was.
        std::memset(g_viSnapshot, 0, sizeof(g_viSnapshot));
        for (int32_t iKey : p_xDown) {
            // Only the high bit means down; the toggle bit must not count.
            g_viSnapshot[iKey] = 0x81;
        }
        // This key carries just the toggle bit in each sample, so its state must stay up
        // throughout.
        g_viSnapshot[0x14] = 0x01;
        KeySensor::Poll();
    }

    KeySensor::SnapshotFunc m_pfOldSource = nullptr;
    KeySensor::OutputFunc m_pfOldOutput = nullptr;
};

}  // namespace

TEST_F(KeySensorTest, KeyReadsPressedForOneSampleThenHeldThenUp)
{
    const int32_t kiKey = 'A';
    PollWith({kiKey});
    EXPECT_EQ(KeySensor::GetTable().m_viState[kiKey], KeySensor::kiPressed);
    EXPECT_TRUE(KeySensor::IsKeyDown(kiKey));
    EXPECT_TRUE(KeySensor::KeyWentDown(kiKey));
    // The low 8 bits of a key number are used.
    EXPECT_TRUE(KeySensor::KeyWentDown(kiKey + 0x100));

    PollWith({kiKey});
    EXPECT_EQ(KeySensor::GetTable().m_viState[kiKey], KeySensor::kiHeld);
    EXPECT_FALSE(KeySensor::KeyWentDown(kiKey));

    PollWith({});
    EXPECT_EQ(KeySensor::GetTable().m_viState[kiKey], KeySensor::kiUp);
    EXPECT_EQ(KeySensor::GetTable().m_viState[0x14], KeySensor::kiUp);
}

TEST_F(KeySensorTest, FailedSnapshotReadsAsAllKeysUp)
{
    PollWith({'B'});
    // The failing source leaves the buffer unfilled, so Poll has to clear the keys itself. 'B'
    // then counts as released, and the next good sample reads as a new press; had the old sample
    // been kept, it would read as held.
    KeySensor::SetSnapshotSource([](uint8_t(&)[KeySensor::kiKeys]) { return false; });
    KeySensor::Poll();
    EXPECT_FALSE(KeySensor::IsKeyDown('B'));
    KeySensor::SetSnapshotSource(&FakeSnapshot);
    PollWith({'B'});
    EXPECT_TRUE(KeySensor::KeyWentDown('B'));
}

TEST_F(KeySensorTest, SensorFollowsItsKeyAndIgnoresKeysOutsideTheTable)
{
    KeySensor xSensor('C');
    KeySensor xNone;
    KeySensor xOutside(300);
    PollWith({'C', 'D'});
    EXPECT_TRUE(xSensor.WentDown());
    EXPECT_FALSE(xNone.WentDown());
    EXPECT_FALSE(xOutside.WentDown());
    // 300 & 0xFF is 44. Registration must not wrap the number the way KeyWentDown does, or this
    // sensor would take over key 44.
    EXPECT_EQ(KeySensor::Registered(300 & 0xFF), nullptr);

    xSensor.SetKey('D');
    EXPECT_EQ(KeySensor::Registered('C'), nullptr);
    EXPECT_EQ(KeySensor::Registered('D'), &xSensor);
    // No poll is needed after SetKey: the sensor reads the current table, where 'D' was pressed in
    // the same sample as 'C'.
    EXPECT_TRUE(xSensor.WentDown());
    PollWith({'D'});
    EXPECT_FALSE(xSensor.WentDown());
    EXPECT_TRUE(g_vsLines.empty());
}

TEST_F(KeySensorTest, SecondSensorOnOneKeyWarnsAndEitherDestructionClearsTheSlot)
{
    KeySensor xFirst('E');
    {
        KeySensor xSecond('E');
        ASSERT_EQ(g_vsLines.size(), 1u);
        EXPECT_EQ(g_vsLines[0], "Warning: KeySensor Key 69 registered twice");
        EXPECT_EQ(KeySensor::Registered('E'), &xSecond);
    }
    // The slot becomes empty and does not return to xFirst. That affects lookup only, since a
    // sensor reads the table by its own key number.
    EXPECT_EQ(KeySensor::Registered('E'), nullptr);
    // Both still read their key.
    PollWith({'E'});
    EXPECT_TRUE(xFirst.WentDown());
}

TEST_F(KeySensorTest, SensorSetSharesOneCountedSensorPerKey)
{
    KeySensorSet xSet;
    xSet.Acquire('F');
    xSet.Acquire('F');
    KeySensor* pxShared = KeySensor::Registered('F');
    ASSERT_NE(pxShared, nullptr);
    EXPECT_EQ(xSet.GetCount('F'), 2);
    // A second sensor for 'F' would have produced the double registration warning, so silence
    // shows that Acquire only raised the count.
    EXPECT_TRUE(g_vsLines.empty());

    PollWith({'F'});
    EXPECT_TRUE(xSet.WentDown('F'));
    EXPECT_FALSE(xSet.WentDown('G'));

    xSet.Release('F');
    EXPECT_EQ(KeySensor::Registered('F'), pxShared);
    xSet.Release('F');
    EXPECT_EQ(KeySensor::Registered('F'), nullptr);
    // 'F' still reads as pressed in the table because no poll came between, so the set must answer
    // only for keys it holds.
    EXPECT_FALSE(xSet.WentDown('F'));
    // A release at count 0 and keys outside the table do nothing.
    xSet.Release('F');
    xSet.Acquire(-1);
    xSet.Acquire(256);
    xSet.Release(256);
    // The extra release must not push the count to -1, or the next Acquire would bring it only to
    // 0.
    EXPECT_EQ(xSet.GetCount('F'), 0);
    EXPECT_FALSE(xSet.WentDown(256));

    xSet.Acquire('H');
    // Clear drops the sensor without a matching Release and sets the count back to 0.
    xSet.Clear();
    EXPECT_EQ(KeySensor::Registered('H'), nullptr);
    EXPECT_EQ(xSet.GetCount('H'), 0);
}
