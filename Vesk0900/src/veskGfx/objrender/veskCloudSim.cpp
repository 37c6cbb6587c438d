/*
 * Advances the cloud banks by one step at a time. Step sometimes gives a bank a new wind and mask,
 * then SimulateBank drifts the bank and moves, ages and spawns its clouds. Cloud positions are
 * counted in mask cells from the mask's centre, so each lookup adds half the width and height.
 * Randomness comes from both std::rand and g_xRandom, and adding, dropping or reordering a draw
 * changes everything that follows.
 */
#include "veskGfx/objrender/veskCloudLayer.h"

#include "yem/yRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Vesk {

namespace {

// A [0, 1) float from a single draw of the process-wide generator.
float CloudSingleDraw()
{
    // Puts 15 random bits into the mantissa of a float whose exponent stands for 1 to 2. A draw of
    // 0 gives just under 2 and a draw of 0x7FFF just over 1, so the result after the subtraction
    // stays below 1.
    const uint32_t iBits = 0x3FFFFFFFu ^ ((g_xRandom.Rand() & 0x7FFFu) << 8);
    float fValue;
    std::memcpy(&fValue, &iBits, sizeof(fValue));
    return fValue - 1.0f;
}

int32_t CloudTrunc(float p_fValue)
{
    // Rounds toward zero, so -0.5 and 0.5 both fall into the centre cell.
    return static_cast<int32_t>(p_fValue);
}

// Pushes toward the denser of the two sampled cells: o in -31..32.
float CloudPull(int32_t p_iOffset)
{
    if (p_iOffset > 0) {
        // Even the smallest offset pulls noticeably: 1 gives 0.075 and 3 already gives 0.1, the
        // limit that MoveClouds sets on a move per axis.
        return static_cast<float>(p_iOffset + 5) * 0.0125f;
    }
    return p_iOffset < 0 ? static_cast<float>(p_iOffset - 5) * 0.0125f : 0.0f;
}

}  // namespace

void CCloudLayer::Step()
{
    if (!m_bEnabled) {
        return;
    }
    for (size_t i = 0; i < m_vxBanks.size(); ++i) {
        // True for about one draw in 512, so a bank keeps its wind and mask for some 512 steps on
        // average.
        if ((std::rand() & 0x1FF) == 0) {
            NewWind(static_cast<int32_t>(i));
        }
        SimulateBank(m_vxBanks[i]);
    }
}

void CCloudLayer::NewWind(int32_t p_iBank)
{
    if (m_vxMasks.empty() || p_iBank < 0 || static_cast<size_t>(p_iBank) >= m_vxBanks.size()) {
        return;
    }
    SCloudBank& rxBank = m_vxBanks[static_cast<size_t>(p_iBank)];
    // The clouds keep their positions when the mask changes. Those now over an empty cell stay
    // there, still ageing, until a move happens to land on a positive cell.
    rxBank.m_iMask = std::rand() % static_cast<int32_t>(m_vxMasks.size());
    const float fU1 = g_xRandom.RandF();
    const float fU2 = g_xRandom.RandF();
    // The first draw goes to the vertical part and the second to x.
    rxBank.m_vWind = Vec3(2.0f * fU2 - 1.0f, 0.0f, 2.0f * fU1 - 1.0f);
}

void CCloudLayer::SimulateBank(SCloudBank& p_rxBank)
{
    if (p_rxBank.m_iMask < 0 || static_cast<size_t>(p_rxBank.m_iMask) >= m_vxMasks.size()) {
        return;
    }
    const SCloudMask& krMask = m_vxMasks[static_cast<size_t>(p_rxBank.m_iMask)];
    const Vec3 vVelocity = p_rxBank.m_vVelocity;
    // The bank moves by its old velocity before the new one is worked out. Little of the old value
    // is kept, so the velocity soon settles near 0.055 times the wind, or about 0.0055 units per
    // step for a wind of 1.
    p_rxBank.m_fX += 0.1f * vVelocity.x;
    p_rxBank.m_fY += 0.1f * vVelocity.y;
    p_rxBank.m_fHeight += 0.1f * vVelocity.z;
    p_rxBank.m_vVelocity =
        Vec3(0.095f * vVelocity.x + 0.05f * p_rxBank.m_vWind.x, 0.095f * vVelocity.y + 0.05f * p_rxBank.m_vWind.y,
             0.095f * vVelocity.z + 0.05f * p_rxBank.m_vWind.z);
    MoveClouds(p_rxBank, krMask);
    AgeClouds(p_rxBank);
    SpawnCloud(p_rxBank, krMask);
}

// Works out a small move per living cloud from inertia, noise, the pull of denser cells and the
// push of one random neighbour. Positions are updated in place, so later clouds react to where
// earlier ones have already gone.
void CCloudLayer::MoveClouds(SCloudBank& p_rxBank, const SCloudMask& p_krMask)
{
    std::vector<SCloud>& rvxClouds = p_rxBank.m_vxClouds;
    const int32_t iCount = static_cast<int32_t>(rvxClouds.size());
    const int32_t iHalfW = p_krMask.m_iWidth / 2;
    const int32_t iHalfH = p_krMask.m_iHeight / 2;
    for (int32_t j = 0; j < iCount; ++j) {
        SCloud& rxCloud = rvxClouds[static_cast<size_t>(j)];
        if (rxCloud.m_iState != SCloud::kiAlive) {
            continue;
        }
        const float fX = rxCloud.m_fX;
        const float fY = rxCloud.m_fY;
        float fA = g_xRandom.RandF() * 0.04f + 0.95f * rxCloud.m_vVelocity.x - 0.02f;
        float fB = g_xRandom.RandF() * 0.04f + 0.95f * rxCloud.m_vVelocity.y - 0.02f;
        // Settles at 0.00005 times x, for example 0.002 at x = 40, so clouds left and right of the
        // centre turn in opposite directions.
        rxCloud.m_fRotationSpeed = 0.5f * rxCloud.m_fRotationSpeed + 0.000025f * fX;
        const float fHere = p_krMask.At(CloudTrunc(fX) + iHalfW, CloudTrunc(fY) + iHalfH);
        const int32_t iOffX = (std::rand() & 63) - 31;
        const int32_t iOffY = (std::rand() & 63) - 31;
        // Compares the cloud's own cell with one random cell up to 32 away. Cells outside the mask
        // read as 0 and so never attract.
        if (p_krMask.At(iHalfW + iOffX + CloudTrunc(fX), iHalfH + iOffY + CloudTrunc(fY)) > fHere) {
            fA += CloudPull(iOffX);
            fB += CloudPull(iOffY);
        }
        // Testing one neighbour per step keeps the cost linear in the number of clouds. The count
        // can't be zero inside this loop.
        const int32_t k = std::rand() % iCount;
        if (k != j) {
            const SCloud& krOther = rvxClouds[static_cast<size_t>(k)];
            const float fDX = krOther.m_fX - fX;
            const float fDY = krOther.m_fY - fY;
            const float fK = fDX * fDX + fDY * fDY;
            // Clouds at the same spot have no direction to part in, and the division below would
            // be by zero, so a random nudge separates them.
            if (fDX == 0.0f && fDY == 0.0f) {
                fA += g_xRandom.RandF() * 0.1f - 0.05f;
                fB += g_xRandom.RandF() * 0.1f - 0.05f;
            } else if (fK < 30.0f) {
                fA -= 2.0f * fDX / fK;
                fB -= 2.0f * fDY / fK;
            }
        }
        fA = std::clamp(fA, -0.1f, 0.1f);
        fB = std::clamp(fB, -0.1f, 0.1f);
        const int32_t iTargetX = CloudTrunc(fX + fA) + iHalfW;
        const int32_t iTargetY = CloudTrunc(fY + fB) + iHalfH;
        // Clouds may enter positive cells only. A refused move keeps the old position and
        // velocity, and the next step tries again with new random parts.
        if (p_krMask.Inside(iTargetX, iTargetY) && p_krMask.At(iTargetX, iTargetY) > 0.0f) {
            rxCloud.m_fX = fX + fA;
            rxCloud.m_fY = fY + fB;
            rxCloud.m_fZ = 0.0f;
            rxCloud.m_vVelocity = Vec3(fA, fB, 0.0f);
        }
    }
}

void CCloudLayer::AgeClouds(SCloudBank& p_rxBank)
{
    std::vector<SCloud>& rvxClouds = p_rxBank.m_vxClouds;
    for (size_t i = 0; i < rvxClouds.size();) {
        SCloud& rxCloud = rvxClouds[i];
        rxCloud.m_fRotation += rxCloud.m_fRotationSpeed;
        ++rxCloud.m_iAge;
        // A cloud that has faded out stays for one more step at alpha 0 and is removed here. The
        // erase moves the next cloud to index i, so i isn't advanced.
        if (rxCloud.m_iState != SCloud::kiAlive) {
            rvxClouds.erase(rvxClouds.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // A cloud that starts at age 0 is opaque after 500 steps and begins to fade after 600. One
        // that starts at 255 has 345 steps to rise, reaches about 0.69 and fades from there.
        if (rxCloud.m_iAge > 600) {
            rxCloud.m_fAlpha -= 0.002f;
            if (rxCloud.m_fAlpha <= 0.0f) {
                rxCloud.m_fAlpha = 0.0f;
                rxCloud.m_iState = SCloud::kiFadedOut;
            }
        } else if (rxCloud.m_fAlpha < 1.0f) {
            rxCloud.m_fAlpha += 0.002f;
        }
        rxCloud.m_fZ = 0.0f;
        ++i;
    }
}

// Makes one attempt per step at a random cell, so dense masks fill faster than sparse ones.
void CCloudLayer::SpawnCloud(SCloudBank& p_rxBank, const SCloudMask& p_krMask)
{
    // Besides limiting the bank, this rules out the zero divisors that the remainders below would
    // otherwise meet.
    if (p_rxBank.m_vxClouds.size() >= static_cast<size_t>(kiMaxCloudsPerBank) || m_viMaterials.empty() ||
        p_krMask.m_iWidth <= 0 || p_krMask.m_iHeight <= 0) {
        return;
    }
    const int32_t iCellX = std::rand() % p_krMask.m_iWidth;
    const int32_t iCellY = std::rand() % p_krMask.m_iHeight;
    if (!(p_krMask.At(iCellX, iCellY) > 0.35f)) {
        return;
    }
    const float fG = static_cast<float>(iCellX - p_krMask.m_iWidth / 2);
    const float fH = static_cast<float>(iCellY - p_krMask.m_iHeight / 2);
    int32_t iCrowd = 0;
    for (const SCloud& krCloud : p_rxBank.m_vxClouds) {
        const float fM = std::fabs(fG - krCloud.m_fX) + std::fabs(fH - krCloud.m_fY);
        // A cloud nearer than 20 cells, measured as |dx| + |dy|, counts twice and one nearer than
        // 40 counts once. Two close clouds or four farther ones are enough to block the spot.
        iCrowd += (fM < 40.0f ? 1 : 0) + (fM < 20.0f ? 1 : 0);
    }
    if (iCrowd >= 4) {
        return;
    }
    SCloud xCloud;
    xCloud.m_fX = fG;
    xCloud.m_fY = fH;
    xCloud.m_fRotation = CloudSingleDraw();
    xCloud.m_fSize = g_xRandom.RandF() * 70.0f + 35.0f;
    // Different starting ages keep clouds that were spawned together from fading together. Alpha
    // stays at its default of 0, so the cloud fades in.
    xCloud.m_iAge = std::rand() & 0xFF;
    xCloud.m_iMaterial = m_viMaterials[static_cast<size_t>(std::rand()) % m_viMaterials.size()];
    xCloud.m_fRotationSpeed = g_xRandom.RandF() * 0.02f + 0.002f;
    // Gives the first spin the same sign that MoveClouds steers toward on this side of the centre.
    if (fG < 0.0f) {
        xCloud.m_fRotationSpeed = -xCloud.m_fRotationSpeed;
    }
    p_rxBank.m_vxClouds.push_back(xCloud);
}

}  // namespace Vesk
