/*
 * Writes one-colour pictures for the rows of the skin image table into a temporary folder and
 * remembers each file's colour and size by name, so that a test can tell from a painted pixel
 * which file was loaded. The folder is built on the first call of Get() and also becomes the
 * bitmap loader's resource folder. CSources builds on it: it makes a configuration in its own
 * temporary folder and installs both as the static sources of the game skin until it is destroyed.
 */
#include "ClnGameVisTestSupport.h"

#include "../src/clnGameVisTables.h"

#include <fstream>
#include <sstream>

namespace gamevistest {

CUIFolder& CUIFolder::Get()
{
    static CUIFolder s_xFolder;
    return s_xFolder;
}

CUIFolder::CUIFolder() : m_xDir("clngamevis")
{
    Weve::CBitmapFileLoader::SetResourceFolder(YStr(Root().c_str()));
    // Both skins' names: "sysui/1024/" + the folder files, the plain ones as
    // they stand. Colour 0xF000 + row number keeps every picture apart.
    for (int32_t i = 0; i < cln::kiGameVisImageRows; ++i) {
        const cln::SGameVisImageRow& krRow = cln::kaxGameVisImages[i];
        // Sizes follow the part's place in a 3 by 3 grid: part 0 is 2x2, part 5 is 4x3, part 8 is
        // 4x4. A single image counts as the middle part, 3x3.
        const int32_t iPart = krRow.m_iSet == cln::SGameVisImageRow::kiSingle ? 4 : krRow.m_iPart;
        const int32_t iWidth = 2 + iPart % 3, iHeight = 2 + iPart / 3;
        const uint16_t iColour = static_cast<uint16_t>(0xF000 + i + 1);
        const std::string sDefault =
            krRow.m_bFolder ? std::string("sysui/1024/") + krRow.m_pkDefault : krRow.m_pkDefault;
        // Single images from IM_ArrowUp on are 4x5 instead of 3x3, and the check further down
        // gives them no second file.
        if (krRow.m_iSet == cln::SGameVisImageRow::kiSingle && krRow.m_iPart >= cln::CGameVisualization::IM_ArrowUp) {
            SavePicture(sDefault, iWidth + 1, iHeight + 2, iColour);
        } else {
            SavePicture(sDefault, iWidth, iHeight, iColour);
        }
        if (krRow.m_pkGameFile != nullptr && krRow.m_iPart < cln::CGameVisualization::IM_ArrowUp) {
            SavePicture(std::string("sysui/1024/") + krRow.m_pkGameFile, iWidth, iHeight, iColour);
        }
    }
}

void CUIFolder::SavePicture(const std::string& p_krName, int32_t p_iWidth, int32_t p_iHeight, uint16_t p_iColour)
{
    // The first picture of a name wins. Rows that share a file keep the first row's colour and
    // size, and the maps stay in step with the file.
    if (m_xColours.count(p_krName) != 0) {
        return;
    }
    YImage xImage;
    xImage.Create(p_iWidth, p_iHeight, 32);
    const YColor xWide = Weve::WidenPixel4444(p_iColour);
    for (int32_t i = 0; i < p_iWidth * p_iHeight; ++i) {
        uint8_t* p = xImage.GetPixels() + i * 4;
        p[0] = static_cast<uint8_t>(xWide.GetBlue());
        p[1] = static_cast<uint8_t>(xWide.GetGreen());
        p[2] = static_cast<uint8_t>(xWide.GetRed());
        p[3] = static_cast<uint8_t>(xWide.GetAlpha());
    }
    m_xDir.Write(p_krName, "");
    xImage.SaveTGA(Path(p_krName).c_str());
    m_xColours[p_krName] = p_iColour;
    m_xSizes[p_krName] = YPnt(p_iWidth, p_iHeight);
}

uint16_t CUIFolder::ColourOf(const std::string& p_krFile) const
{
    const auto it = m_xColours.find(p_krFile);
    return it != m_xColours.end() ? it->second : 0;
}

YPnt CUIFolder::SizeOf(const std::string& p_krFile) const
{
    const auto it = m_xSizes.find(p_krFile);
    return it != m_xSizes.end() ? it->second : YPnt(0, 0);
}

std::string CUIFolder::Read(const std::string& p_krName) const
{
    std::ifstream xIn(Path(p_krName), std::ios::binary);
    std::ostringstream xText;
    xText << xIn.rdbuf();
    return xText.str();
}

CSources::CSources(const char* p_pkPrefix) : m_xDir(p_pkPrefix)
{
    // Called for its side effect: the loader's resource folder must be set before a skin loads
    // pictures.
    CUIFolder::Get();
    YConfig::CBaseFolders xBase;
    xBase.m_sProgramFiles = (m_xDir / "prog").string().c_str();
    xBase.m_sCommonAppData = (m_xDir / "common").string().c_str();
    xBase.m_sUserAppData = (m_xDir / "user").string().c_str();
    xBase.m_sDocuments = (m_xDir / "docs").string().c_str();
    xBase.m_sTemp = (m_xDir / "tmp").string().c_str();
    m_pxConfig = std::make_unique<YConfig>(xBase, "Quillmarsh", "Tessaland");
    cln::SGameVisSources xSources;
    xSources.m_pxConfig = m_pxConfig.get();
    xSources.m_sRootFolder = YStr(CUIFolder::Get().Root().c_str());
    cln::CGameVisualization::SetSources(xSources);
}

CSources::~CSources()
{
    // The skin holds a plain pointer to the configuration, so it is taken away before the member
    // is destroyed. Empty sources are set, not the previous ones, so two of these objects must not
    // overlap.
    cln::CGameVisualization::SetSources(cln::SGameVisSources());
    for (int32_t i = 0; i < YConfig::kiNumLayers; ++i) {
        m_pxConfig->ClearModified(i);
    }
}

}  // namespace gamevistest
