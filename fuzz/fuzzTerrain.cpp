// The landscape's decoders of outside data: the terrain stream (a map file's
// "Terr" chunk, the scape command), the rectangle list of a "TRRctLCh" block
// and the landscape texture table. The first input byte picks the decoder.
#include "tlFuzzInput.h"
#include "veskGfx/landscape/veskScapeTextureTable.h"
#include "veskGfx/veskTerrain.h"

#include <cstring>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    switch (xIn.Byte() % 3) {
    case 0:
        FuzzTerrainStream(xIn);
        break;
    case 1:
        FuzzTerrainRectChange(xIn);
        break;
    default:
        FuzzTerrainTextureTable(xIn);
        break;
    }
    return 0;
}
