/*
 * Builds a table of 256 vectors on first use. The eight octants are filled first, with 28
 * directions in each block of 32; the axis-plane directions then take 30 of the 32 slots left
 * over, and two special entries take the rest. Stored meshes refer to entries by index, so a
 * change in the order or the formulas would change their normals.
 */
#include "veskGfx/objrender/veskNormalTables.h"

#include <cmath>

namespace Vesk {

namespace {

constexpr int32_t kiOctantStride = 32;
constexpr int32_t kiRings = 7;
constexpr double kdPi = 3.14159265358979323846;

void NormalTableSet(float (*p_pafTable)[3], int32_t p_iEntry, double p_dX, double p_dY, double p_dZ)
{
    p_pafTable[p_iEntry][0] = static_cast<float>(p_dX);
    p_pafTable[p_iEntry][1] = static_cast<float>(p_dY);
    p_pafTable[p_iEntry][2] = static_cast<float>(p_dZ);
}

// Octant o: x negated for 1, 4, 5, 7; y for 2, 4, 6, 7; z for 3, 5, 6, 7.
void NormalTableOctantSigns(int32_t p_iOctant, double& po_rdX, double& po_rdY, double& po_rdZ)
{
    static const int8_t kaiSigns[8][3] = {{1, 1, 1},   {-1, 1, 1},  {1, -1, 1},  {1, 1, -1},
                                          {-1, -1, 1}, {-1, 1, -1}, {1, -1, -1}, {-1, -1, -1}};
    po_rdX = kaiSigns[p_iOctant][0];
    po_rdY = kaiSigns[p_iOctant][1];
    po_rdZ = kaiSigns[p_iOctant][2];
}

void NormalTableFillOctant(float (*p_pafTable)[3], int32_t p_iOctant)
{
    double dSx = 1.0, dSy = 1.0, dSz = 1.0;
    NormalTableOctantSigns(p_iOctant, dSx, dSy, dSz);
    int32_t iEntry = kiOctantStride * p_iOctant;
    for (int32_t iRing = 0; iRing < kiRings; ++iRing) {
        // The elevation is the middle of one of seven equal bands, from about 6.4 degrees on ring
        // 0 to 83.6 on ring 6. Staying off the axis planes keeps directions from repeating between
        // octants.
        const double dElev = (iRing + 0.5) * (kdPi / 2.0) / kiRings;
        // The stored meshes were made against the float-rounded cosine.
        const double dCosE = static_cast<float>(std::cos(dElev));
        const double dSinE = std::sin(dElev);
        // Rings shrink from 7 entries to 1 towards the pole, which gives 28 in total.
        const int32_t iCount = kiRings - iRing;
        for (int32_t iM = 0; iM < iCount; ++iM) {
            // Azimuths are centred in the same way: a ring of two has 22.5 and 67.5 degrees, and
            // the last ring has 45.
            const double dAz = (2 * iM + 1) * (kdPi / 2.0) / (2.0 * iCount);
            NormalTableSet(p_pafTable, iEntry++, dSx * std::cos(dAz) * dCosE, dSy * std::sin(dAz) * dCosE, dSz * dSinE);
        }
    }
}

// The plane directions at multiples of 30 degrees in the four spare
// entries at the end of each octant.
void NormalTableFillPlanes(float (*p_pafTable)[3])
{
    // The three lists share no direction: this one leaves out the axes, the YZ list adds both y
    // axes, and the XZ loop takes all twelve steps and so both x and both z axes.
    static const int8_t kaiXY[8] = {1, 2, 4, 5, 7, 8, 10, 11};
    static const int16_t kaiXYAt[8] = {28, 29, 30, 31, 60, 61, 62, 63};
    static const int8_t kaiYZ[10] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11};
    static const int16_t kaiYZAt[10] = {92, 93, 94, 95, 124, 125, 126, 127, 156, 157};
    static const int16_t kaiXZAt[12] = {158, 159, 188, 189, 190, 191, 220, 221, 222, 223, 252, 253};
    const double dStep = kdPi / 6.0;
    for (int32_t i = 0; i < 8; ++i) {
        const double dC = kaiXY[i] * dStep;
        NormalTableSet(p_pafTable, kaiXYAt[i], std::cos(dC), std::sin(dC), 0.0);
    }
    for (int32_t i = 0; i < 10; ++i) {
        const double dC = kaiYZ[i] * dStep;
        NormalTableSet(p_pafTable, kaiYZAt[i], 0.0, std::sin(dC), std::cos(dC));
    }
    for (int32_t i = 0; i < 12; ++i) {
        const double dC = i * dStep;
        NormalTableSet(p_pafTable, kaiXZAt[i], std::cos(dC), 0.0, std::sin(dC));
    }
}

struct SNormalTable256
{
    float m_afEntries[kiNormalTable256Size][3] = {};

    SNormalTable256()
    {
        for (int32_t iOctant = 0; iOctant < 8; ++iOctant) {
            NormalTableFillOctant(m_afEntries, iOctant);
        }
        NormalTableFillPlanes(m_afEntries);
        // The last two slots hold vectors that are not of unit length: zero, and -1 on all three
        // axes.
        NormalTableSet(m_afEntries, 254, 0.0, 0.0, 0.0);
        NormalTableSet(m_afEntries, 255, -1.0, -1.0, -1.0);
    }
};

}  // namespace

const float (*NormalTable256())[3]
{
    // The local static is built once, even when threads race for the first call, and the returned
    // pointer stays valid until the program shuts down.
    static const SNormalTable256 s_xTable;
    return s_xTable.m_afEntries;
}

}  // namespace Vesk
