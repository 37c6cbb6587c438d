// Object brushes: the ground under a placed object follows the alpha of its
// brush image and takes the classes of its colour bits.
#include "veskCore/veskBox.h"
#include "veskGfx/veskTerrain.h"

#include "yem/yImage.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Vesk {

namespace {

float AdaptLength(const Vec3& p_krv)
{
    return std::sqrt(p_krv.x * p_krv.x + p_krv.y * p_krv.y + p_krv.z * p_krv.z);
}

bool AdaptFinite(const Vec3& p_krv)
{
    return std::isfinite(p_krv.x) && std::isfinite(p_krv.y) && std::isfinite(p_krv.z);
}

// Expects rows without padding and a pixel pointer that is not null, which AdaptTerrain checks
// first. In an image 10 wide with 4 bytes a pixel, (3, 2) is pixel 23 at byte 92.
const uint8_t* AdaptPixel(const YImage& p_krImage, int32_t p_iX, int32_t p_iY)
{
    if (p_iX < 0 || p_iX >= p_krImage.GetWidth() || p_iY < 0 || p_iY >= p_krImage.GetHeight()) {
        return nullptr;
    }
    const size_t iBytes = p_krImage.GetBytesPerPixel();
    return p_krImage.GetPixels() +
           (static_cast<size_t>(p_iY) * static_cast<size_t>(p_krImage.GetWidth()) + static_cast<size_t>(p_iX)) * iBytes;
}

// Half a unit per pixel, centred on the origin, turned and moved.
COBox AdaptFootprint(const YImage& p_krImage, const Vec3& p_krvPos, const Vec3& p_krvAngles)
{
    const float fW = static_cast<float>(p_krImage.GetWidth());
    const float fH = static_cast<float>(p_krImage.GetHeight());
    COBox xBox;
    // The box takes a corner and a size: 64 pixels give a corner at -16 and a width of 32 units.
    xBox.SetFromAABox(CAABox(Vec3(-fW / 4.0f, -fH / 4.0f, 0.0f), Vec3(fW / 2.0f, fH / 2.0f, 0.0f)));
    Quat xRotation;
    xRotation.FromEuler(p_krvAngles.x, p_krvAngles.y, p_krvAngles.z);
    xBox.Rotate(xRotation);
    // The box is a corner with edge vectors, so shifting the corner moves all of it and leaves the
    // edges as turned.
    xBox.m_vOrigin = xBox.m_vOrigin + p_krvPos;
    return xBox;
}

}  // namespace

// All checks come before the first change, so a refused call leaves the ground alone. Heights need
// the alpha byte, so an image of 3 bytes a pixel only paints classes.
void CTerrain::AdaptTerrain(const char* p_pkImage, const Vec3& p_krvPos, const Vec3& p_krvAngles,
                            bool p_bUseObjectHeight)
{
    YImage xImage;
    if (p_pkImage == nullptr || !xImage.Load(p_pkImage)) {
        YLogHook::Log(kpkLogChannel, kiLogWarn, "AdaptTerrain() failed. No object brush found for class '%s'",
                      p_pkImage != nullptr ? p_pkImage : "");
        return;
    }
    const uint32_t iBytes = xImage.GetBytesPerPixel();
    if ((iBytes != 3 && iBytes != 4) || xImage.GetPixels() == nullptr) {
        YLogHook::Log(kpkLogChannel, kiLogError, "AdaptTerrain() failed. Texture color depth must be 24 or 32 Bit '%s'",
                      p_pkImage);
        return;
    }
    // The finite test is needed beside the limits, because a NaN position would pass both "greater
    // than" comparisons.
    if (!AdaptFinite(p_krvPos) || !AdaptFinite(p_krvAngles) || std::fabs(p_krvPos.x) > 1.0e6f ||
        std::fabs(p_krvPos.y) > 1.0e6f) {
        YLogHook::Log(kpkLogChannel, kiLogWarn, "AdaptTerrain: position or angles out of range; nothing changed");
        return;
    }
    const COBox xBox = AdaptFootprint(xImage, p_krvPos, p_krvAngles);
    if (iBytes == 4) {
        AdaptHeights(xImage, xBox, p_krvPos, p_bUseObjectHeight);
    } else {
        YLogHook::Log(kpkLogChannel, kiLogWarn, "change terrain height failed: no alpha available");
    }
    PaintObjectBrush(xImage, xBox);
}

// Reads the ground around the footprint into a grid, pulls each sample towards one target height
// by the image's alpha, smooths the result and writes it back around the same centre.
void CTerrain::AdaptHeights(const YImage& p_krImage, const COBox& p_krBox, const Vec3& p_krvPos,
                            bool p_bUseObjectHeight)
{
    CAABox xBounds;
    xBounds.FromOBox(p_krBox);
    const Vec3 vCentre = xBounds.GetCenter();
    // One column for each 2 units and one more: a width of 32 units gives 17.
    CTerrainBrush xGrid(static_cast<int32_t>(std::ceil(xBounds.m_vSize.x / 2.0f + 1.0f)),
                        static_cast<int32_t>(std::ceil(xBounds.m_vSize.y / 2.0f + 1.0f)));
    // Read back from the grid, because its constructor clamps the sides and a large footprint may
    // get fewer cells than asked for.
    const int32_t iCW = xGrid.GetWidth();
    const int32_t iCH = xGrid.GetHeight();
    ReadHeights(vCentre.x, vCentre.y, xGrid);
    float fTarget = 0.0f;
    if (p_bUseObjectHeight) {
        // The target is the height of the ground at the object's place; the object's own z is not
        // used.
        fTarget = GetHeight(p_krvPos.x, p_krvPos.y, false);
    } else {
        double dSum = 0.0;
        for (float fValue : xGrid.GetValues()) {
            dSum += fValue;
        }
        // The constructor makes at least one cell, so the count is never 0.
        fTarget = static_cast<float>(dSum / static_cast<double>(xGrid.GetValues().size()));
    }
    Vec3 vE1 = p_krBox.m_avEdge[0];
    Vec3 vE2 = p_krBox.m_avEdge[1];
    vE1.Normalize();
    vE2.Normalize();
    const float fHalfW = static_cast<float>(p_krImage.GetWidth()) / 2.0f;
    const float fHalfH = static_cast<float>(p_krImage.GetHeight()) / 2.0f;
    for (int32_t i = 0; i < iCH; ++i) {
        for (int32_t j = 0; j < iCW; ++j) {
            const float fU = static_cast<float>(2 * j - iCW);
            const float fV = static_cast<float>(2 * i - iCH);
            // Offsets from the grid centre are projected on the box edges and scaled to pixels
            // from the image centre. In an image 64 wide, 10 units along the first edge give 10 *
            // 1.5 + 32 = 47. Rows run against the second edge, hence the minus below.
            const float fPX = (fU * vE1.x + fV * vE1.y) * 1.5f + fHalfW;
            const float fPY = fHalfH - (fU * vE2.x + fV * vE2.y) * 1.5f;
            // The sign is tested before the conversion, which would turn -0.5 into 0 and pick a
            // border pixel.
            const uint8_t* pkPixel = fPX >= 0.0f && fPY >= 0.0f
                                         ? AdaptPixel(p_krImage, static_cast<int32_t>(fPX), static_cast<int32_t>(fPY))
                                         : nullptr;
            const float fZ = xGrid.GetValue(j, i);
            // With the object's height as target, samples at or below sea level keep their height.
            if (pkPixel != nullptr && pkPixel[3] != 0 && (!p_bUseObjectHeight || fZ > m_fSeaLevel)) {
                // Alpha is the share of the way to the target: height 10, target 20 and alpha 51
                // give 10 + 10 * 51 / 255 = 12.
                xGrid.SetValue(j, i, fZ + (fTarget - fZ) * static_cast<float>(pkPixel[3]) / 255.0f);
            }
        }
    }
    CTerrainBrush xWeights(iCW, iCH);
    xWeights.SetStrength(1.0f);
    // The constructor has already built weights with the start strength, so they must be built
    // again for the new one.
    xWeights.BuildWeights();
    CTerrainBrush xSmooth(iCW, iCH);
    SmoothGrid(xGrid, xWeights, xSmooth);
    ApplyHeightBrush(vCentre.x, vCentre.y, xSmooth, false);
}

// Sets the class of each cell whose corner lies in the turned footprint from the image pixel at
// that place.
void CTerrain::PaintObjectBrush(const YImage& p_krImage, const COBox& p_krBox)
{
    CAABox xBounds;
    xBounds.FromOBox(p_krBox);
    const Vec3 vCentre = xBounds.GetCenter();
    // Class cells are 4 units wide, and the 2 extra make a border that the loops below never
    // paint: 32 units give 10 columns.
    const int32_t iGW = static_cast<int32_t>(std::ceil(xBounds.m_vSize.x / 4.0f)) + 2;
    const int32_t iGH = static_cast<int32_t>(std::ceil(xBounds.m_vSize.y / 4.0f)) + 2;
    std::vector<uint8_t> viGrid(static_cast<size_t>(iGW) * static_cast<size_t>(iGH));
    // The present classes are read first because the whole grid is written back at the end; cells
    // left unpainted thus keep their class.
    GetCellClasses(vCentre.x, vCentre.y, viGrid.data(), iGW, iGH);
    Vec3 vE1 = p_krBox.m_avEdge[0];
    Vec3 vE2 = p_krBox.m_avEdge[1];
    // The lengths must be taken before Normalize, which makes the edges unit vectors.
    const float fLength1 = AdaptLength(vE1);
    const float fLength2 = AdaptLength(vE2);
    vE1.Normalize();
    vE2.Normalize();
    for (int32_t r = 1; r < iGH - 1; ++r) {
        for (int32_t c = 1; c < iGW - 1; ++c) {
            const float fDX = xBounds.m_vOrigin.x + 4.0f * static_cast<float>(c - 1) - p_krBox.m_vOrigin.x;
            const float fDY = xBounds.m_vOrigin.y + 4.0f * static_cast<float>(r - 1) - p_krBox.m_vOrigin.y;
            // Distances along the two edges, measured from the box corner; a point is inside when
            // both lie between 0 and the edge length.
            const float fP1 = fDX * vE1.x + fDY * vE1.y;
            const float fP2 = fDX * vE2.x + fDY * vE2.y;
            if (!(fP1 >= 0.0f && fP1 <= fLength1 && fP2 >= 0.0f && fP2 <= fLength2)) {
                continue;
            }
            // Two pixels a unit, the reverse of the footprint's scale. Exactly on the far edge of
            // a 64 pixel image the column is 64, which AdaptPixel refuses, so that cell stays as
            // it was.
            const uint8_t* pkPixel =
                AdaptPixel(p_krImage, static_cast<int32_t>(2.0f * fP1), static_cast<int32_t>(2.0f * fP2));
            if (pkPixel != nullptr) {
                // The top bit of each colour byte makes a class from 0 to 7: bytes 130, 40 and 200
                // in memory order give 4 + 0 + 1 = 5.
                viGrid[static_cast<size_t>(r * iGW + c)] =
                    static_cast<uint8_t>(((pkPixel[2] >> 7) << 2) | ((pkPixel[1] >> 7) << 1) | (pkPixel[0] >> 7));
            }
        }
    }
    SetCellClasses(vCentre.x, vCentre.y, viGrid.data(), iGW, iGH);
}

}  // namespace Vesk
