/*
 * Loads an image file from below the resource folder and reduces it to the 16-bit store format.
 * The image passes through error diffusion, autoscaling and packing in that order, the first two
 * only if its format and name call for them. The dither source and the folder are shared by all
 * loads and affect those that follow a change. A false result lets the registry try its next
 * loader.
 */
#include "wefa/wefaBitmapRegistry.h"

#include "yem/yConfig.h"
#include "yem/yImage.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"

#include <algorithm>

namespace Weve {

namespace {
bool BitmapFileDitherSetting()
{
#ifdef _WIN32
    return YConfig::GetGlobal().GetSetB("Wefa/DitherBitmaps", true);
#else
    return true;
#endif
}

CBitmapFileLoader::DitherSourceFunc& BitmapFileDitherSource()
{
    // A function-local static is set up on first use, so it is ready even for a call made during
    // static initialisation.
    static CBitmapFileLoader::DitherSourceFunc s_pfSource = &BitmapFileDitherSetting;
    return s_pfSource;
}

YStr& BitmapFileResourceFolder()
{
    static YStr s_sFolder;
    return s_sFolder;
}

// Names come from resource files and scripts: only files below the folder
// are read, never an absolute, network or climbing name.
bool BitmapFileLoadImage(const YStr& p_krName, YImage& po_rxImage)
{
    YStr sPath;
    if (!YConfinePath(BitmapFileResourceFolder().c_str(), p_krName.c_str(), sPath)) {
        YLogHook::Log(CBitmapRegistry::kpkLogChannel, kiLogError, "Bitmap name '%s' refused", p_krName.c_str());
        return false;
    }
    return po_rxImage.Load(sPath.c_str());
}

int32_t BitmapFileClamp(int32_t p_iValue)
{
    return std::clamp(p_iValue, 0, 255);
}

// Scales an image with 8-bit alpha to the autoscale size of its name.
bool BitmapFileAutoscale(const YStr& p_krName, YImage& p_rxImage)
{
    // The image's own size goes in because a relative autoscale entry multiplies these values in
    // place.
    int32_t iWidth = p_rxImage.GetWidth();
    int32_t iHeight = p_rxImage.GetHeight();
    if (!CBitmapRegistry::Get().FindAutoscale(p_krName, iWidth, iHeight)) {
        return true;
    }
    const int64_t iCount = static_cast<int64_t>(iWidth) * iHeight;
    if (iWidth <= 0 || iHeight <= 0 || iWidth > CBitmapData::kiMaxSide || iHeight > CBitmapData::kiMaxSide ||
        iCount > CBitmapData::kiMaxPixels) {
        YLogHook::Log(CBitmapRegistry::kpkLogChannel, kiLogError, "Autoscale of %s to %d x %d refused",
                      p_krName.c_str(), iWidth, iHeight);
        // Freeing the image keeps the unscaled picture from being packed in place of the refused
        // size.
        p_rxImage.Free();
        return false;
    }
    YImage xScaled;
    // If conversion or scaling fails, the image stays at its own size and loading goes on.
    if (!p_rxImage.ConvertFormat(0xFF0000, 0xFF00, 0xFF, 0xFF000000u) || !xScaled.Create(iWidth, iHeight, 32) ||
        !p_rxImage.Scale(xScaled, YRct(0, 0, p_rxImage.GetWidth(), p_rxImage.GetHeight()),
                         YRct(0, 0, iWidth, iHeight))) {
        return true;
    }
    p_rxImage = std::move(xScaled);
    return true;
}
}  // namespace

CBitmapFileLoader::DitherSourceFunc CBitmapFileLoader::SetDitherSource(DitherSourceFunc p_pfSource)
{
    // The former source is returned so that a caller can put it back later; null selects the
    // built-in setting.
    const DitherSourceFunc pfOld = BitmapFileDitherSource();
    BitmapFileDitherSource() = p_pfSource != nullptr ? p_pfSource : &BitmapFileDitherSetting;
    return pfOld;
}

void CBitmapFileLoader::SetResourceFolder(const YStr& p_krFolder)
{
    BitmapFileResourceFolder() = p_krFolder;
}

bool CBitmapFileLoader::Load(const YStr& p_krName, CBitmapData& po_rxStore)
{
    // Read once per load, so diffusion and packing act on the same choice.
    const bool bDither = BitmapFileDitherSource()();
    YImage xImage;
    if (!BitmapFileLoadImage(p_krName, xImage)) {
        return false;
    }
    // The mask must be read before DiffuseImage, whose conversion gives the image an alpha
    // channel. A diffused image therefore still counts as one without alpha and is not scaled.
    const uint32_t iAlphaMask = xImage.GetAlphaMask();
    if (bDither && iAlphaMask == 0 && MatchPathSpec(p_krName.c_str(), "*.jpg")) {
        DiffuseImage(xImage);
    }
    // Only images with 8-bit alpha are scaled.
    if (iAlphaMask == 0xFF000000u) {
        BitmapFileAutoscale(p_krName, xImage);
    }
    return PackImage(xImage, bDither, po_rxStore);
}

// Floyd-Steinberg error diffusion in place: every byte is rounded to a step of 16 and its error
// passed to neighbours not yet visited. This relies on going left to right and top to bottom.
void CBitmapFileLoader::DiffuseImage(YImage& p_rxImage)
{
    const bool bAlpha = p_rxImage.GetAlphaMask() != 0;
    if (!p_rxImage.ConvertFormat(0xFF0000, 0xFF00, 0xFF, 0xFF000000u)) {
        return;
    }
    const int32_t iWidth = p_rxImage.GetWidth();
    const int32_t iHeight = p_rxImage.GetHeight();
    uint8_t* pPixels = p_rxImage.GetPixels();
    const auto At = [&](int32_t p_iX, int32_t p_iY) {
        return pPixels + (static_cast<int64_t>(p_iY) * iWidth + p_iX) * 4;
    };
    for (int32_t iY = 0; iY < iHeight; ++iY) {
        for (int32_t iX = 0; iX < iWidth; ++iX) {
            uint8_t* pPixel = At(iX, iY);
            if (!bAlpha) {
                pPixel[3] = 255;
            }
            for (int32_t iChannel = 0; iChannel < 4; ++iChannel) {
                const int32_t iValue = pPixel[iChannel];
                // Rounds to the nearest step: 100 becomes 96 with error 4, while 250 would become
                // 256 and is held at 255 with error -5.
                const int32_t iQuant = BitmapFileClamp((iValue + 7) / 16 * 16);
                pPixel[iChannel] = static_cast<uint8_t>(iQuant);
                const int32_t iError = iValue - iQuant;
                int32_t iGiven = 0;
                const auto Give = [&](int32_t p_iNX, int32_t p_iNY, int32_t p_iAmount) {
                    // Only the upper row bound needs a test, since shares go to the current row or
                    // the next.
                    if (p_iNX >= 0 && p_iNX < iWidth && p_iNY < iHeight) {
                        uint8_t* pN = At(p_iNX, p_iNY) + iChannel;
                        *pN = static_cast<uint8_t>(BitmapFileClamp(*pN + p_iAmount));
                        iGiven += p_iAmount;
                    }
                };
                Give(iX + 1, iY, iError * 7 / 16);
                Give(iX - 1, iY + 1, iError * 3 / 16);
                Give(iX, iY + 1, iError * 5 / 16);
                // The last neighbour gets whatever was not handed out, including rounding losses
                // and the share of a missing left neighbour. An error of 4 gives 1, 0 and 1 above,
                // so 2 remain.
                if (iX + 1 < iWidth && iY + 1 < iHeight) {
                    uint8_t* pN = At(iX + 1, iY + 1) + iChannel;
                    *pN = static_cast<uint8_t>(BitmapFileClamp(*pN + iError - iGiven));
                }
            }
        }
    }
}

bool CBitmapFileLoader::PackImage(YImage& p_rxImage, bool p_bDither, CBitmapData& po_rxStore)
{
    // Must be read before the conversion, after which the format has an alpha mask in any case.
    const bool bAlpha = p_rxImage.GetAlphaMask() != 0;
    if (p_rxImage.GetPixelCount() > 0 && !p_rxImage.ConvertFormat(0xFF0000, 0xFF00, 0xFF, 0xFF000000u)) {
        return false;
    }
    // A refused size still reports true: the registry's search ends here with an empty store.
    if (!po_rxStore.Allocate(p_rxImage.GetWidth(), p_rxImage.GetHeight(), "CBitmap")) {
        return true;
    }
    // Small images stay plain: 31 x 31 gets no pattern, 32 x 8 does.
    const bool bChecker = p_bDither && !(p_rxImage.GetWidth() <= 31 && p_rxImage.GetHeight() <= 31);
    const uint8_t* pkPixels = p_rxImage.GetPixels();
    for (int32_t iY = 0; iY < po_rxStore.m_iHeight; ++iY) {
        for (int32_t iX = 0; iX < po_rxStore.m_iWidth; ++iX) {
            const int64_t iIndex = static_cast<int64_t>(iY) * po_rxStore.m_iWidth + iX;
            const uint8_t* pkPixel = pkPixels + iIndex * 4;
            int32_t iB = pkPixel[0], iG = pkPixel[1], iR = pkPixel[2];
            int32_t iA = bAlpha ? pkPixel[3] : 255;
            // Raising every other pixel before the low bits are cut off imitates in-between
            // shades: 202 gives 12 on even squares and 209 gives 13 on odd ones. Alpha goes down
            // by one instead, so 255 still packs to 15.
            if (bChecker && ((iX + iY) & 1) != 0) {
                iR = std::min(iR + 7, 255);
                iG = std::min(iG + 7, 255);
                iB = std::min(iB + 7, 255);
                iA = std::max(iA - 1, 0);
            }
            if (!bAlpha) {
                iA = 255;
            }
            po_rxStore.m_pPixels[iIndex] =
                static_cast<uint16_t>((iA >> 4) << 12 | (iR >> 4) << 8 | (iG >> 4) << 4 | (iB >> 4));
        }
    }
    return true;
}

}  // namespace Weve
