/*
 * Shared helpers for the image tests: TgaHeader and Concat put file contents together in memory,
 * and the ImageFileTest fixture writes such bytes to its folder and loads them through YImage.
 * Pixels and ExpectEmptyImage then check the outcome.
 */
#pragma once
// Image files built byte by byte in a fresh test folder.
#include "FileTestDir.h"
#include "yem/yImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using ImageBytes = std::vector<uint8_t>;

// Stricter than having no pixels: the bytes per pixel have to be 0 too, so a failed load may leave
// no format behind.
inline void ExpectEmptyImage(const YImage& p_krImage)
{
    EXPECT_EQ(0, p_krImage.GetWidth());
    EXPECT_EQ(0, p_krImage.GetHeight());
    EXPECT_EQ(0, p_krImage.GetByteSize());
    EXPECT_EQ(0u, p_krImage.GetBytesPerPixel());
    EXPECT_EQ(nullptr, p_krImage.GetPixels());
}

class ImageFileTest : public testing::Test
{
protected:
    std::string Write(const std::string& p_krName, const ImageBytes& p_krBytes) const
    {
        const std::string sPath = m_xDir / p_krName;
        CTestDir::WriteFile(sPath, std::string(p_krBytes.begin(), p_krBytes.end()));
        return sPath;
    }

    bool LoadBytes(YImage& po_rxImage, const ImageBytes& p_krBytes) const
    {
        // The one name is overwritten by each call, and its extension says nothing about the
        // format.
        return po_rxImage.Load(Write("image.bin", p_krBytes).c_str());
    }

    static ImageBytes Pixels(const YImage& p_krImage)
    {
        const uint8_t* pkPixels = p_krImage.GetPixels();
        // An image without a block gives an empty vector.
        return pkPixels == nullptr ? ImageBytes() : ImageBytes(pkPixels, pkPixels + p_krImage.GetByteSize());
    }

    CTestDir m_xDir;
};

// An 18-byte TGA header.
inline ImageBytes TgaHeader(uint8_t p_iType, uint16_t p_iWidth, uint16_t p_iHeight, uint8_t p_iDepth,
                            uint8_t p_iDescriptor)
{
    // Sizes are stored low byte first: a width of 300 becomes 0x2C, 0x01.
    return {0,
            0,
            p_iType,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            static_cast<uint8_t>(p_iWidth),
            static_cast<uint8_t>(p_iWidth >> 8),
            static_cast<uint8_t>(p_iHeight),
            static_cast<uint8_t>(p_iHeight >> 8),
            p_iDepth,
            p_iDescriptor};
}

inline ImageBytes Concat(ImageBytes p_viFirst, const ImageBytes& p_krSecond)
{
    p_viFirst.insert(p_viFirst.end(), p_krSecond.begin(), p_krSecond.end());
    return p_viFirst;
}
