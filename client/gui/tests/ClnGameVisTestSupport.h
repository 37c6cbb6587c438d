#pragma once
// Game-skin fixtures: a bitmap device that counts its fonts and records its
// texts, in-memory pictures of one colour, and a UI folder holding every
// picture of the skins, each in a colour of its own.
#include "clnGui/clnGameVisualization.h"
#include "testing/tlTempDir.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaBitmapRegistry.h"
#include "wefa/wefaBmpFont.h"
#include "wefa/wefaPaintContext.h"
#include "yem/yConfig.h"
#include "yem/yImage.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gamevistest {

struct SStore
{
    SStore(int32_t p_iWidth, int32_t p_iHeight) : m_aiStore(static_cast<size_t>(p_iWidth * p_iHeight), 0) {}
    std::vector<uint16_t> m_aiStore;
};

struct SText
{
    int32_t m_iX;
    int32_t m_iY;
    std::string m_sText;
    uint32_t m_iColour;
    Weve::CFont* m_pxFont;
};

class CDevice : public SStore, public Weve::CBitmapDevice
{
public:
    CDevice(int32_t p_iWidth, int32_t p_iHeight)
        : SStore(p_iWidth, p_iHeight), Weve::CBitmapDevice(m_aiStore.data(), p_iWidth, p_iHeight, p_iWidth)
    {
    }
    using Weve::CBitmapDevice::DrawText;
    Weve::CFont* CreateFont(int32_t p_iSize, const YStr& p_krFace, int32_t, bool p_bFixed, int32_t p_iWeight,
                            int32_t p_iStyle) override
    {
        Weve::SFontSpec xSpec;
        xSpec.m_iSize = p_iSize;
        xSpec.m_sFace = p_krFace;
        xSpec.m_bFixed = p_bFixed;
        xSpec.m_iWeight = p_iWeight;
        xSpec.m_iStyle = p_iStyle;
        auto* pxFont = new Weve::CBmpFont(xSpec);
        pxFont->SetMetrics(12, 10, 2);
        ++m_iMade;
        return pxFont;
    }
    void ReleaseFont(Weve::CFont* p_pxFont) override
    {
        ++m_iReleased;
        delete p_pxFont;
    }
    int32_t GetTextWidth(Weve::CFont*, const YStr& p_krText) override { return 5 * p_krText.GetLength(); }
    void DrawText(Weve::CFont* p_pxFont, int32_t p_iX, int32_t p_iY, const YStr& p_krText, const YColor& p_krColor,
                  const YRct&, YRct*) override
    {
        m_axTexts.push_back({p_iX, p_iY, p_krText.c_str(), p_krColor.GetARGB(), p_pxFont});
    }
    uint16_t At(int32_t p_iX, int32_t p_iY) const { return m_aiStore[static_cast<size_t>(p_iY * GetSize().x + p_iX)]; }
    void Clear() { std::fill(m_aiStore.begin(), m_aiStore.end(), uint16_t(0)); }

    int32_t m_iMade = 0;
    int32_t m_iReleased = 0;
    std::vector<SText> m_axTexts;
};

// A picture of one 4-bit colour (0xARGB).
inline Weve::CBitmapPtr Picture(int32_t p_iWidth, int32_t p_iHeight, uint16_t p_iColour)
{
    Weve::CBitmapPtr xPicture(new Weve::CBitmap(p_iWidth, p_iHeight, true));
    uint16_t* pPixels = xPicture->GetPixelsForWrite();
    for (int32_t i = 0; i < p_iWidth * p_iHeight; ++i) {
        pPixels[i] = p_iColour;
    }
    return xPicture;
}

// The skin with its picture slots open to the tests.
class CSkin : public cln::CGameVisualization
{
public:
    explicit CSkin(Weve::CDevAbstraction* p_pxDevice) : cln::CGameVisualization(p_pxDevice) {}
    using cln::CGameVisualization::FillMetrics;
    using cln::CGameVisualization::SetDefaultColors;
    void Put(int32_t p_iSet, int32_t p_iPart, int32_t p_iWidth, int32_t p_iHeight, uint16_t p_iColour)
    {
        Slot(p_iSet, p_iPart) = Picture(p_iWidth, p_iHeight, p_iColour);
    }
    void PutImage(int32_t p_iImage, int32_t p_iWidth, int32_t p_iHeight, uint16_t p_iColour)
    {
        Slot(-1, p_iImage) = Picture(p_iWidth, p_iHeight, p_iColour);
    }
    void SetImage(int32_t p_iImage, const Weve::CBitmapPtr& p_krPicture) { Slot(-1, p_iImage) = p_krPicture; }
    // Parts 0-8 of a set, each w x h as given, colour base + part.
    void PutSet(int32_t p_iSet, const int32_t (&p_kraiSizes)[9][2], uint16_t p_iBase)
    {
        for (int32_t i = 0; i < 9; ++i) {
            if (p_kraiSizes[i][0] > 0) {
                Put(p_iSet, i, p_kraiSizes[i][0], p_kraiSizes[i][1], static_cast<uint16_t>(p_iBase + i));
            }
        }
    }
    void SetMetric(int32_t p_iIndex, int32_t p_iValue) { m_aiMetrics[p_iIndex] = p_iValue; }
    void SetFont(int32_t p_iFont, Weve::CFont* p_pxFont) { m_apxFonts[p_iFont] = p_pxFont; }
};

struct SCanvas
{
    SCanvas(int32_t p_iWidth, int32_t p_iHeight) : m_xDevice(p_iWidth, p_iHeight)
    {
        m_xContext.SetClip(YRct(0, 0, p_iWidth, p_iHeight));
    }
    uint16_t At(int32_t p_iX, int32_t p_iY) const { return m_xDevice.At(p_iX, p_iY); }
    bool Blank() const
    {
        for (uint16_t iPixel : m_xDevice.m_aiStore) {
            if (iPixel != 0) {
                return false;
            }
        }
        return true;
    }

    CDevice m_xDevice;
    Weve::CPaintContext m_xContext{&m_xDevice};
};

// A UI folder with every picture the skins name, each of a colour of its
// own, made once for the test program (the bitmap registry keeps pictures
// by name for the whole run).
class CUIFolder
{
public:
    static CUIFolder& Get();

    // The 4-bit colour written for the file, 0 when none was.
    uint16_t ColourOf(const std::string& p_krFile) const;
    YPnt SizeOf(const std::string& p_krFile) const;
    std::string Path(const std::string& p_krName) const { return (m_xDir / p_krName).string(); }
    std::string Root() const { return m_xDir.Path().string(); }
    bool Write(const std::string& p_krName, const std::string& p_krText) const
    {
        return m_xDir.Write(p_krName, p_krText);
    }
    std::string Read(const std::string& p_krName) const;
    // Saves a picture of the colour (4-bit 0xARGB widened) under the name.
    void SavePicture(const std::string& p_krName, int32_t p_iWidth, int32_t p_iHeight, uint16_t p_iColour);

private:
    CUIFolder();

    tltest::CTempDir m_xDir;
    std::map<std::string, uint16_t> m_xColours;
    std::map<std::string, YPnt> m_xSizes;
};

// A configuration in a temporary folder, installed as the skins' sources
// with the UI folder as root folder.
class CSources
{
public:
    explicit CSources(const char* p_pkPrefix);
    ~CSources();
    YConfig& Config() { return *m_pxConfig; }

private:
    tltest::CTempDir m_xDir;
    std::unique_ptr<YConfig> m_pxConfig;
};

}  // namespace gamevistest
