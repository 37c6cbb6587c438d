// Fuzz target of the texture manager's text decoders: the detail table
// ("detailtable.txt") and the atlas descriptions (".tai"). Each input is read
// by both, line by line in the pieces of at most 127 characters the file
// readers use.
#include "veskCore/veskTextureAtlasMgr.h"
#include "veskCore/veskTextureDetail.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class CFuzzAtlasOwner : public Vesk::ITextureAtlasOwner
{
public:
    int32_t LoadTexture(const char*, int32_t, bool, int32_t, int32_t) override { return m_iNext++; }

private:
    int32_t m_iNext = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    const std::string sText(reinterpret_cast<const char*>(p_pkData), p_iSize);
    Vesk::CTextureDetailTable xTable;
    CFuzzAtlasOwner xOwner;
    Vesk::CTextureAtlasMgr xAtlases;
    xAtlases.SetTextureMgr(&xOwner);
    size_t iStart = 0;
    while (iStart < sText.size()) {
        size_t iEnd = sText.find('\n', iStart);
        iEnd = iEnd == std::string::npos ? sText.size() : iEnd + 1;
        iEnd = iEnd - iStart > 127 ? iStart + 127 : iEnd;
        // Pieces end at a zero byte, as fgets' text does.
        const std::string sPiece = sText.substr(iStart, iEnd - iStart);
        xTable.ParseLine(sPiece.c_str());
        xAtlases.ParseLine(sPiece.c_str());
        iStart = iEnd;
    }
    for (int32_t i = 0; i < xTable.NumEntries(); ++i) {
        YStr sVariant;
        xTable.GetVariant(xTable[i].m_sName.c_str(), 0.6f, sVariant);
        float afRect[4];
        xAtlases.GetEntryRect(xAtlases.FindEntry(xTable[i].m_sName), afRect);
    }
    xTable.Dump();
    return 0;
}
