/*
 * Checks IsTerrainPointPassable with a table of small maps, one per rule or limit. Each row builds
 * a fresh flat terrain, may raise one sample and set one cell's class, and then asks about a
 * single point. The rows fix the limits: the centre height must be at least 15, the spread of
 * nearby heights must stay below 3.5, and class 4 or 7 two units further on blocks the point.
 * Points outside the map, coordinates that are not finite or too large, and a null terrain are
 * refused.
 */
#include "veskGfx/landscape/veskTerrainPassable.h"
#include "veskGfx/veskTerrain.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vesk;

namespace {

// A 64 x 64 map, flat at p_fGround; one sample (world x, y both even) raised
// to p_fBump, one cell given a class.
struct SPassCase
{
    const char* m_pkWhat;
    float m_fGround;
    // kfNone in the x field switches the bump off, and y and height are then ignored; the class
    // fields work the same way.
    float m_fBumpX;
    float m_fBumpY;
    float m_fBump;
    float m_fClassX;
    float m_fClassY;
    uint8_t m_iClass;
    float m_fX;
    float m_fY;
    bool m_bPasses;
};

// Turns world units into a sample (2 units apart), then into block and position within it: x = 40
// is sample 20, so block 1, column 4. It expects coordinates inside the map, which is why kfNone
// is filtered out by the caller.
void SetSample(CTerrain& p_rxTerrain, float p_fX, float p_fY, float p_fHeight)
{
    const int32_t iX = static_cast<int32_t>(p_fX) / 2;
    const int32_t iY = static_cast<int32_t>(p_fY) / 2;
    p_rxTerrain.SetSampleHeight(iX / 16, iY / 16, iX % 16, iY % 16, p_fHeight);
}

TEST(TerrainPassable, HeightSpreadAndClass)
{
    const float kfNone = -100.0f;
    // clang-format off
    const SPassCase axCases[] = {
        {"flat ground at 20",                  20.0f,  kfNone, 0, 0,      kfNone, 0, 0, 10.0f, 10.0f, true},
        {"centre height 14.99",                14.99f, kfNone, 0, 0,      kfNone, 0, 0, 10.0f, 10.0f, false},
        {"centre height 15.0",                 15.0f,  kfNone, 0, 0,      kfNone, 0, 0, 10.0f, 10.0f, true},
        {"a spread of exactly 3.5",            20.0f,  12, 12, 23.5f,     kfNone, 0, 0, 10.0f, 10.0f, false},
        {"a spread of 3.49",                   20.0f,  12, 12, 23.49f,    kfNone, 0, 0, 10.0f, 10.0f, true},
        {"a bump two samples off is not seen", 20.0f,  14, 10, 30.0f,     kfNone, 0, 0, 10.0f, 10.0f, true},
        {"5.9 samples around 4: 8 unseen",     20.0f,  8, 10, 30.0f,      kfNone, 0, 0, 5.9f, 10.0f, true},
        {"6.0 samples around 6: 8 seen",       20.0f,  8, 10, 30.0f,      kfNone, 0, 0, 6.0f, 10.0f, false},
        {"outside the map",                    20.0f,  kfNone, 0, 0,      kfNone, 0, 0, 10.0f, 200.0f, false},
        {"class 4 two units on",               20.0f,  kfNone, 0, 0,      12.0f, 12.0f, 4, 10.0f, 10.0f, false},
        {"class 7 two units on",               20.0f,  kfNone, 0, 0,      12.0f, 12.0f, 7, 10.0f, 10.0f, false},
        {"class 6 two units on",               20.0f,  kfNone, 0, 0,      12.0f, 12.0f, 6, 10.0f, 10.0f, true},
        {"class 4 under the point itself",     20.0f,  kfNone, 0, 0,      9.0f, 9.0f, 4, 10.0f, 10.0f, true},
        {"not finite",                         20.0f,  kfNone, 0, 0,      kfNone, 0, 0, NAN, 10.0f, false},
        {"beyond 32 bits",                     20.0f,  kfNone, 0, 0,      kfNone, 0, 0, 10.0f, 3.0e9f, false},
    };
    // clang-format on
    for (const SPassCase& rxCase : axCases) {
        SCOPED_TRACE(rxCase.m_pkWhat);
        // A new terrain for each row keeps bumps and classes from leaking into the next.
        CTerrain xTerrain;
        ASSERT_TRUE(xTerrain.InitMap(64, 64, rxCase.m_fGround));
        if (rxCase.m_fBumpX != kfNone) {
            SetSample(xTerrain, rxCase.m_fBumpX, rxCase.m_fBumpY, rxCase.m_fBump);
        }
        if (rxCase.m_fClassX != kfNone) {
            // A one-cell grid centred two units past the cell's corner.
            xTerrain.SetCellClasses(rxCase.m_fClassX + 2.0f, rxCase.m_fClassY + 2.0f, &rxCase.m_iClass, 1, 1);
        }
        // The samples looked at lie around the even coordinate at or below the point: 5.9 becomes
        // 4 and reaches up to 6, while 6.0 reaches 8 and meets the bump there.
        EXPECT_EQ(IsTerrainPointPassable(&xTerrain, rxCase.m_fX, rxCase.m_fY), rxCase.m_bPasses);
    }
    EXPECT_FALSE(IsTerrainPointPassable(nullptr, 10.0f, 10.0f));
}

}  // namespace
