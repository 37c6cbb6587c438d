#include "yDirTable.h"

#include <cmath>

// Layout: code = octant * 32 + n. n = 0..27 sample one octant of the sphere
// in seven rings from the horizon up; n = 28..31 of all octants together hold
// 30 directions in the coordinate planes; 254 and 255 are fixed markers.
Vec3 YDirTable::ms_avEntry[YDirTable::kiNumEntries];

namespace {

const int32_t kiPerOctant = 32;
const int32_t kiRings = 7;
const int32_t kiRingSamples = 28;
const double kdPi = 3.14159265358979323846;

// Signs of (x, y, z) per octant.
const float kafOctantSign[8][3] = {
    {1, 1, 1}, {-1, 1, 1}, {1, -1, 1}, {1, 1, -1}, {-1, -1, 1}, {-1, 1, -1}, {1, -1, -1}, {-1, -1, -1},
};

Vec3 ToVec3(double p_dX, double p_dY, double p_dZ)
{
    return Vec3(static_cast<float>(p_dX), static_cast<float>(p_dY), static_cast<float>(p_dZ));
}

// Ring r has 7 - r samples at elevation (2r + 1) pi / 28, spread evenly over
// the quarter turn of azimuth.
void FillOctant(Vec3* p_pvOctant, const float* p_pkfSign)
{
    int32_t n = 0;
    for (int32_t iRing = 0; iRing < kiRings; ++iRing) {
        const int32_t iCount = kiRings - iRing;
        const double dElevation = (2 * iRing + 1) * kdPi / 28.0;
        for (int32_t iM = 0; iM < iCount; ++iM) {
            const double dAzimuth = (2 * iM + 1) / (2.0 * iCount) * kdPi / 2.0;
            const double dHorizontal = std::cos(dElevation);
            p_pvOctant[n++] =
                ToVec3(dHorizontal * std::cos(dAzimuth) * p_pkfSign[0], dHorizontal * std::sin(dAzimuth) * p_pkfSign[1],
                       std::sin(dElevation) * p_pkfSign[2]);
        }
    }
}

// Slot s of the plane directions: octant s / 4, entry 28 + s % 4.
void SetPlaneSlot(Vec3* p_pvTable, int32_t p_iSlot, const Vec3& p_krvDir)
{
    p_pvTable[(p_iSlot / 4) * kiPerOctant + kiRingSamples + p_iSlot % 4] = p_krvDir;
}

// Multiples k of 30 degrees in the x-y plane (the axes are left to the
// other planes), then the y-z plane (without +-z), then the whole x-z plane.
void FillPlanes(Vec3* p_pvTable)
{
    static const int32_t kaiXY[] = {1, 2, 4, 5, 7, 8, 10, 11};
    static const int32_t kaiYZ[] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11};
    int32_t iSlot = 0;
    for (int32_t k : kaiXY) {
        SetPlaneSlot(p_pvTable, iSlot++, ToVec3(std::cos(k * kdPi / 6.0), std::sin(k * kdPi / 6.0), 0.0));
    }
    for (int32_t k : kaiYZ) {
        SetPlaneSlot(p_pvTable, iSlot++, ToVec3(0.0, std::sin(k * kdPi / 6.0), std::cos(k * kdPi / 6.0)));
    }
    for (int32_t k = 0; k < 12; ++k) {
        SetPlaneSlot(p_pvTable, iSlot++, ToVec3(std::cos(k * kdPi / 6.0), 0.0, std::sin(k * kdPi / 6.0)));
    }
}

// Runs before main, so that no reader ever sees the zeroed table.
[[maybe_unused]] const bool kbTableFilled = (YDirTable::InitAngleTable(), true);

}  // namespace

void YDirTable::InitAngleTable()
{
    for (int32_t iOctant = 0; iOctant < 8; ++iOctant) {
        FillOctant(&ms_avEntry[iOctant * kiPerOctant], kafOctantSign[iOctant]);
    }
    FillPlanes(ms_avEntry);
    ms_avEntry[254] = Vec3(0.0f, 0.0f, 0.0f);
    ms_avEntry[255] = Vec3(-1.0f, -1.0f, -1.0f);
}
