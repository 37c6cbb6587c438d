// The landscape's decoders of outside data: the terrain stream (a map file's
// "Terr" chunk, the scape command), the rectangle list of a "TRRctLCh" block,
// the landscape texture table, the shore wave cache file, the template
// stream (editor files, the scape channel's template transfer) and the
// brush texts of scripts. The first input byte picks the decoder.
#include "qor/qorMemChannel.h"
#include "tlFuzzInput.h"
#include "veskGfx/landscape/veskScapeTextureTable.h"
#include "veskGfx/landscape/veskShoreWaveData.h"
#include "veskGfx/veskScapeTemplate.h"
#include "veskGfx/veskTerrain.h"
#include "veskGfx/veskTerrainBrush.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> FuzzTerrainWrite(Vesk::CTerrain& p_rxTerrain)
{
    CMemChannel xOut;
    YArc xArc;
    xArc.OpenWrite(&xOut);
    p_rxTerrain.Serialize(xArc);
    xArc.Close();
    return std::vector<uint8_t>(xOut.GetData(), xOut.GetData() + xOut.GetSize());
}

// A refused stream keeps the 1 x 1-block map of height 3; an accepted one
// has arrays of its size, answers queries and writes back to bytes that
// read again to the same map.
void FuzzTerrainStream(tlfuzz::CInput& p_rxIn)
{
    const float fX = static_cast<float>(p_rxIn.Byte()) - 8.0f;
    const float fY = static_cast<float>(p_rxIn.Byte()) - 8.0f;
    Vesk::CTerrain xTerrain;
    xTerrain.InitMap(32, 32, 3.0f);
    tlfuzz::CArcInput xIn(p_rxIn.Rest(), p_rxIn.RestSize());
    if (!xTerrain.Serialize(xIn.Arc())) {
        if (xTerrain.GetWidthBlocks() != 1 || xTerrain.GetSamples().size() != 256 ||
            xTerrain.GetHeight(5.0f, 5.0f, false) != 3.0f) {
            __builtin_trap();
        }
        return;
    }
    const int32_t iW = xTerrain.GetWidthBlocks();
    const int32_t iH = xTerrain.GetHeightBlocks();
    if (iW < 1 || iW > 128 || iH < 1 || iH > 128 ||
        xTerrain.GetSamples().size() != static_cast<size_t>(256 * iW * iH) ||
        xTerrain.GetCellBytes().size() != static_cast<size_t>(64 * iW * iH)) {
        __builtin_trap();
    }
    const float fHeight = xTerrain.GetHeight(fX, fY, false);
    if (!(fHeight >= -256.0f && fHeight <= 512.0f)) {
        __builtin_trap();
    }
    for (int32_t i = 0; i < 64; ++i) {
        xTerrain.GetTile(0, 0, i % 8, i / 8);
        xTerrain.GetClass2Weight(iW - 1, iH - 1, i % 8, i / 8);
    }
    xTerrain.GetSlopeTexCoords(iW - 1, iH - 1);
    const std::vector<uint8_t> viFirst = FuzzTerrainWrite(xTerrain);
    Vesk::CTerrain xAgain;
    tlfuzz::CArcInput xBack(viFirst.data(), viFirst.size());
    if (!xAgain.Serialize(xBack.Arc()) || FuzzTerrainWrite(xAgain) != viFirst ||
        xAgain.GetHeightChecksum() != xTerrain.GetHeightChecksum()) {
        __builtin_trap();
    }
}

// An accepted block has 32 + 16 n bytes and leaves n rectangles; a refused
// one leaves the list as it was.
void FuzzTerrainRectChange(tlfuzz::CInput& p_rxIn)
{
    const CEvtPointer xEvent(
        AllocMessageData(Vesk::CTerrain::EvtRectChanged(), p_rxIn.Rest(), static_cast<uint32_t>(p_rxIn.RestSize()), 0));
    YRectList xList;
    xList.AddRect(0, 0, 4, 4);
    const int32_t iRead = Vesk::CTerrain::ReadRectChange(xEvent, xList);
    if (iRead < 0) {
        if (xList.NumRects() != 1) {
            __builtin_trap();
        }
        return;
    }
    if (xEvent->m_iSize != 32u + static_cast<uint32_t>(iRead) || xList.NumRects() > iRead / 16) {
        __builtin_trap();
    }
}

// Whether a component of the path is "..".
bool FuzzTerrainClimbs(const char* p_pkPath)
{
    for (const char* pkPart = p_pkPath; pkPart != nullptr; pkPart = std::strchr(pkPart, '/')) {
        pkPart += *pkPart == '/' ? 1 : 0;
        if (std::strncmp(pkPart, "..", 2) == 0 && (pkPart[2] == '/' || pkPart[2] == '\0')) {
            return true;
        }
    }
    return false;
}

// An accepted table keeps to its limits: at most 16 pages, every tile map
// entry on a page, every page name a path below the folder.
void FuzzTerrainTextureTable(tlfuzz::CInput& p_rxIn)
{
    Vesk::CScapeTextureTable xTable;
    YStr sFault;
    tlfuzz::CArcInput xIn(p_rxIn.Rest(), p_rxIn.RestSize());
    if (!xTable.Read(xIn.Arc(), sFault)) {
        if (sFault.IsEmpty()) {
            __builtin_trap();
        }
        return;
    }
    const int32_t iPerPage = xTable.GetTilesPerPage();
    if (xTable.GetPageCount() > Vesk::CScapeTextureTable::kiMaxPages || iPerPage <= 0 || xTable.GetMipLevels() > 31) {
        __builtin_trap();
    }
    for (int32_t iWord = 0; iWord < Vesk::CScapeTextureTable::kiTileWords; ++iWord) {
        if (xTable.GetTileEntry(static_cast<uint16_t>(iWord)) / iPerPage >= xTable.GetPageCount()) {
            __builtin_trap();
        }
    }
    const YStr sFolder = Vesk::ScapeTablePath("Data\\Scape");
    for (int32_t iPage = 0; iPage < xTable.GetPageCount(); ++iPage) {
        YStr sPath;
        if (Vesk::ScapePagePath(sFolder, xTable.GetPageName(iPage), sPath) &&
            (std::strncmp(sPath.c_str(), "Data/Scape/", 11) != 0 || FuzzTerrainClimbs(sPath.c_str()))) {
            __builtin_trap();
        }
    }
}

// A terrain of 1..3 x 1..3 blocks shaped by two choice bytes (a slope and
// where it crosses the sea level) is classified; the rest is its shore wave
// cache file. A refused file leaves no blocks; an accepted one has one entry
// per block, strips that agree with their counts, and writes back to the
// same bytes.
void FuzzTerrainShoreCache(tlfuzz::CInput& p_rxIn)
{
    const uint8_t iSize = p_rxIn.Byte();
    const float fSlope = static_cast<float>(p_rxIn.Byte()) / 64.0f;
    const float fCross = static_cast<float>(p_rxIn.Byte());
    const int32_t iW = 1 + iSize % 3;
    const int32_t iH = 1 + (iSize / 3) % 3;
    Vesk::CTerrain xTerrain;
    xTerrain.InitMap(32 * iW, 32 * iH, 0.0f);
    for (int32_t i = 0; i < 256 * iW * iH; ++i) {
        const int32_t iBlock = i / 256;
        const float fX = static_cast<float>(32 * (iBlock % iW) + 2 * (i % 16));
        const float fY = static_cast<float>(32 * (iBlock / iW) + 2 * (i % 256 / 16));
        const float fHeight = 16.0f + fSlope * (fX + 0.5f * fY - fCross);
        xTerrain.SetSampleHeight(iBlock % iW, iBlock / iW, i % 16, i % 256 / 16,
                                 fHeight < 0.0f     ? 0.0f
                                 : fHeight > 200.0f ? 200.0f
                                                    : fHeight);
    }
    xTerrain.ResetBlockHeightCaches();
    Vesk::CScapeShoreMap& rxMap = xTerrain.GetShoreMap();
    rxMap.Build(xTerrain);
    Vesk::CSegment xSegment;
    float fParam = 0.0f;
    float fDirX = 0.0f;
    float fDirY = 0.0f;
    if ((rxMap.FindShoreSegment(fCross, 5.0f, xSegment, fParam) && !(fParam >= 0.0f && fParam <= 1.0f)) ||
        (rxMap.GetShoreDir(fCross, 5.0f, fDirX, fDirY) && !(std::fabs(fDirX) <= 1.0f && std::fabs(fDirY) <= 1.0f))) {
        __builtin_trap();
    }
    std::vector<Vesk::SShoreBlockWaves> vxBlocks(2);
    const char* pkFault = nullptr;
    tlfuzz::CArcInput xIn(p_rxIn.Rest(), p_rxIn.RestSize());
    if (!Vesk::ReadShoreWaveCache(xIn.Arc(), iW * iH, vxBlocks, pkFault)) {
        if (!vxBlocks.empty() || pkFault == nullptr) {
            __builtin_trap();
        }
        return;
    }
    if (vxBlocks.size() != static_cast<size_t>(iW * iH)) {
        __builtin_trap();
    }
    std::vector<Vesk::SShoreVertex> vxVertices;
    std::vector<uint16_t> viIndices;
    for (const Vesk::SShoreBlockWaves& krBlock : vxBlocks) {
        if (krBlock.m_iVertices > Vesk::CScapeShoreMap::kiMaxBlockVertices ||
            !Vesk::BuildShoreStrip(krBlock, 1.0f, vxVertices, viIndices)) {
            __builtin_trap();
        }
        for (uint16_t iIndex : viIndices) {
            if (iIndex >= vxVertices.size()) {
                __builtin_trap();
            }
        }
    }
    CMemChannel xOut;
    YArc xArc;
    xArc.OpenWrite(&xOut);
    Vesk::WriteShoreWaveCache(xArc, vxBlocks);
    xArc.Close();
    if (static_cast<size_t>(xOut.GetSize()) != p_rxIn.RestSize() ||
        std::memcmp(xOut.GetData(), p_rxIn.Rest(), p_rxIn.RestSize()) != 0) {
        __builtin_trap();
    }
}

// A refused stream keeps the 1 x 1 template; an accepted one is whole,
// turns four times back to itself, pastes onto a small map and writes back
// to a stream that reads again to the same template.
void FuzzTerrainTemplate(tlfuzz::CInput& p_rxIn)
{
    Vesk::CScapeTemplate xKept;
    xKept.SetSize(1, 1);
    Vesk::CScapeTemplate xTemplate = xKept;
    tlfuzz::CArcInput xIn(p_rxIn.Rest(), p_rxIn.RestSize());
    if (!xTemplate.Serialize(xIn.Arc())) {
        if (!(xTemplate == xKept)) {
            __builtin_trap();
        }
        return;
    }
    if (!xTemplate.IsWhole() || xTemplate.GetWidthBlocks() > 128 || xTemplate.GetHeightBlocks() > 128) {
        __builtin_trap();
    }
    Vesk::CScapeTemplate xTurned = xTemplate;
    for (int32_t i = 0; i < 4; ++i) {
        xTurned.Rotate();
    }
    Vesk::CTerrain xTerrain;
    xTerrain.InitMap(64, 64, 1.0f);
    xTerrain.PasteTemplate(-1, 1, xTemplate);
    CMemChannel xOut;
    YArc xArc;
    xArc.OpenWrite(&xOut);
    xTemplate.Serialize(xArc);
    xArc.Close();
    Vesk::CScapeTemplate xAgain;
    tlfuzz::CArcInput xBack(xOut.GetData(), static_cast<size_t>(xOut.GetSize()));
    if (!(xTurned == xTemplate) || xTerrain.GetSamples().size() != 4 * 256 || !xAgain.Serialize(xBack.Arc()) ||
        !(xAgain == xTemplate)) {
        __builtin_trap();
    }
}

// The rest as a brush text: the choice byte picks the height or material
// form. A refused text leaves the brush; an accepted one has the sizes
// and values its numbers asked for and exports a text that reads back.
void FuzzTerrainBrushText(tlfuzz::CInput& p_rxIn)
{
    const bool bHeight = (p_rxIn.Byte() & 1) != 0;
    const std::string sText(reinterpret_cast<const char*>(p_rxIn.Rest()), p_rxIn.RestSize());
    Vesk::CTerrainBrush xBrush(3, 2);
    const bool bRead = bHeight ? xBrush.ImportHeightText(sText.c_str()) : xBrush.ImportMaterialText(sText.c_str());
    const size_t iCells = static_cast<size_t>(xBrush.GetWidth()) * static_cast<size_t>(xBrush.GetHeight());
    if (xBrush.GetValues().size() != iCells || xBrush.GetBytes().size() != iCells ||
        (!bRead && (xBrush.GetWidth() != 3 || xBrush.GetHeight() != 2))) {
        __builtin_trap();
    }
    if (!bRead) {
        return;
    }
    xBrush.Rotate(1);
    xBrush.Mirror(true);
    (void)xBrush.GetWeight(0, 0);
    Vesk::CTerrainBrush xAgain;
    const YStr sOut = bHeight ? xBrush.ExportHeightText() : xBrush.ExportMaterialText();
    const bool bBack = bHeight ? xAgain.ImportHeightText(sOut.c_str()) : xAgain.ImportMaterialText(sOut.c_str());
    if (!bBack || xAgain.GetWidth() != xBrush.GetWidth() || xAgain.GetHeight() != xBrush.GetHeight()) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    switch (xIn.Byte() % 6) {
    case 0:
        FuzzTerrainStream(xIn);
        break;
    case 1:
        FuzzTerrainRectChange(xIn);
        break;
    case 2:
        FuzzTerrainTextureTable(xIn);
        break;
    case 3:
        FuzzTerrainShoreCache(xIn);
        break;
    case 4:
        FuzzTerrainTemplate(xIn);
        break;
    default:
        FuzzTerrainBrushText(xIn);
        break;
    }
    return 0;
}
