/*
 * Gives card-bitmap tests real picture files and a manager that reads them from a temporary
 * folder. A test builds a picture from a colour function, saves it and defines it as a blend
 * source in one call, then composes a canvas from a specification and compares single pixels.
 * Folder and manager live together in one fixture object, so sources defined earlier stay
 * available to later canvases of the same object. Colours go in and come out as 32-bit ARGB
 * values.
 */
#pragma once
// Card-bitmap fixtures: a temporary UI folder with pictures the tests make,
// a manager whose base path and cache folder lie in it, and pixel readers.
#include "clnGui/clnCardBitmapMgr.h"
#include "testing/tlTempDir.h"
#include "yem/yImage.h"

#include <cstdint>
#include <functional>
#include <string>

namespace cardtest {

// Colour of a picture's pixel (x, y).
using PixelFunc = std::function<uint32_t(int32_t p_iX, int32_t p_iY)>;

// Calls p_krPixel once for each pixel, row by row from the top, and returns a 32-bit image.
inline YImage MakeImage(int32_t p_iWidth, int32_t p_iHeight, const PixelFunc& p_krPixel)
{
    YImage xImage;
    xImage.Create(p_iWidth, p_iHeight, 32);
    for (int32_t y = 0; y < p_iHeight; ++y) {
        for (int32_t x = 0; x < p_iWidth; ++x) {
            const uint32_t iValue = p_krPixel(x, y);
            uint8_t* p = xImage.GetPixels() + (y * p_iWidth + x) * 4;
            // The lowest byte goes first, so memory holds blue, green, red, alpha: 0xFF102030 is
            // stored as 30 20 10 FF.
            p[0] = static_cast<uint8_t>(iValue);
            p[1] = static_cast<uint8_t>(iValue >> 8);
            p[2] = static_cast<uint8_t>(iValue >> 16);
            p[3] = static_cast<uint8_t>(iValue >> 24);
        }
    }
    return xImage;
}

// Answers in the same ARGB layout that MakeImage takes, so a test can compare with the value it
// painted.
inline uint32_t Pixel(const YImage& p_krImage, int32_t p_iX, int32_t p_iY)
{
    return p_krImage.GetPixel(p_iX, p_iY).GetARGB();
}

class CCardFolder
{
public:
    CCardFolder() : m_xDir("clncard")
    {
        m_xMgr.SetBasePath(YStr(m_xDir.Path().string().c_str()));
        // The cache folder is passed with a closing slash, the base path without one.
        m_xMgr.SetCacheFolder(YStr((m_xDir.Path().string() + "/").c_str()));
    }

    std::string Path(const std::string& p_krName) const { return (m_xDir / p_krName).string(); }
    bool SaveTGA(const std::string& p_krName, const YImage& p_krImage) const
    {
        return p_krImage.SaveTGA(Path(p_krName).c_str());
    }
    bool WriteText(const std::string& p_krName, const std::string& p_krText) const
    {
        return m_xDir.Write(p_krName, p_krText);
    }
    // A one-colour picture saved and defined as the source at the level.
    bool Define(const char* p_pkName, int32_t p_iLevel, int32_t p_iWidth, int32_t p_iHeight, uint32_t p_iColour,
                YPnt p_xOffset = YPnt())
    {
        // The level is part of the file name, so the levels of one source do not overwrite each
        // other: "wood" at level 2 becomes "wood2.tga".
        const std::string sFile = std::string(p_pkName) + std::to_string(p_iLevel) + ".tga";
        return DefineImage(p_pkName, p_iLevel,
                           MakeImage(p_iWidth, p_iHeight, [p_iColour](int32_t, int32_t) { return p_iColour; }),
                           p_xOffset, sFile);
    }
    bool DefineImage(const char* p_pkName, int32_t p_iLevel, const YImage& p_krImage, YPnt p_xOffset,
                     const std::string& p_krFile)
    {
        // The picture is on disk before the source that names it is defined. The result returned
        // is that of DefineBlendSource.
        SaveTGA(p_krFile, p_krImage);
        m_xMgr.AllocBlendSource(YStr(p_pkName));
        return m_xMgr.DefineBlendSource(YStr(p_pkName), p_iLevel, YStr(p_krFile.c_str()),
                                        YRct(0, 0, p_krImage.GetWidth(), p_krImage.GetHeight()), p_xOffset);
    }
    // The canvas of a specification, empty when it gives none.
    YImage Canvas(const char* p_pkSpec, bool* po_pbFailed = nullptr) const
    {
        YImage xCanvas;
        bool bFailed = false;
        // When nothing is composed the image is freed, so a caller sees an empty canvas and not a
        // partly filled one. The failure flag is passed on separately, if asked for.
        if (!m_xMgr.ComposeCanvas(YStr(p_pkSpec), xCanvas, bFailed)) {
            xCanvas.Free();
        }
        if (po_pbFailed != nullptr) {
            *po_pbFailed = bFailed;
        }
        return xCanvas;
    }

    cln::CCardBitmapMgr& Mgr() { return m_xMgr; }

private:
    // Declared before the manager, so the folder exists when the manager is set up and is
    // destroyed after it.
    tltest::CTempDir m_xDir;
    cln::CCardBitmapMgr m_xMgr;
};

}  // namespace cardtest
