/*
 * Turns the lines of atlas description files into entries, each giving a small texture's page and
 * its rectangle there. A page is loaded through the owner when a line first names it, and later
 * lines share its slot. Callers go from name to index with FindEntry, then from index to texture,
 * page or rectangle. The owner must be set before the first file is read, since a page met without
 * one keeps -1 as its texture.
 */
#include "veskCore/veskTextureAtlasMgr.h"

#include "yem/yFileOpen.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cmath>
#include <cstdlib>

namespace Vesk {

namespace {

// The longest leading number; 0 for none and for what is not finite.
float AtlasNumberOf(const YStr& p_krPiece)
{
    const float fValue = std::strtof(p_krPiece.c_str(), nullptr);
    return std::isfinite(fValue) ? fValue : 0.0f;
}

// "Stone\Wall.TGA" and "stone/wall.tga" give the same key, for entries and pages alike.
YStr AtlasKeyOf(const YStr& p_krName)
{
    YStr sKey = p_krName;
    sKey.Replace('\\', '/');
    sKey.MakeLower();
    return sKey;
}

}  // namespace

void CTextureAtlasMgr::LoadTextureAtlas(const YStr& p_krPath)
{
    // Recorded before the open, so that a missing file is not tried again.
    if (m_xLoadedFiles.Set(p_krPath, 0)) {
        return;
    }
    FILE* pxFile = yfopen(p_krPath.c_str(), "r");
    if (pxFile == nullptr) {
        YLogHook::Log(kpkLogChannel, kiLogWarn, "CTextureAtlasMgr::LoadTextureAtlas: TextureAtlas '%s' not found",
                      p_krPath.c_str());
        return;
    }
    ReadAtlas(pxFile);
    yfclose(pxFile);
}

void CTextureAtlasMgr::ReadAtlas(FILE* p_pxFile)
{
    // A line of more than 127 characters arrives in parts, and each part is parsed as a line of
    // its own.
    char acLine[128];
    while (std::fgets(acLine, sizeof(acLine), p_pxFile) != nullptr) {
        ParseLine(acLine);
    }
}

bool CTextureAtlasMgr::ParseLine(const char* p_pkLine)
{
    if (p_pkLine[0] == '#') {
        return false;
    }
    // The line break is no separator: it stays on the last piece.
    DynArray<YStr> vsPieces;
    YStr(p_pkLine).Split(vsPieces, " ,\t", true);
    // In "a.tga p.dds, 0, 2D, 0.5, 0.25, 0, 0.125, 0.125" pieces 4 and 5 are the corner, 7 and 8
    // the size; 2, 3 and 6 are not used.
    if (vsPieces.NumEntries() != 9) {
        return false;
    }
    // A repeated name adds another entry; the earlier one stays in the array, so indices already
    // handed out keep their meaning.
    STextureAtlasEntry xEntry;
    xEntry.m_iPageSlot = PageSlotOf(vsPieces[1]);
    xEntry.m_iPageTexture = m_viPageTextures[xEntry.m_iPageSlot];
    xEntry.m_fU = AtlasNumberOf(vsPieces[4]);
    xEntry.m_fV = AtlasNumberOf(vsPieces[5]);
    xEntry.m_fWidth = AtlasNumberOf(vsPieces[7]);
    xEntry.m_fHeight = AtlasNumberOf(vsPieces[8]);
    // The later line wins.
    m_xEntryIndex.Set(AtlasKeyOf(vsPieces[0]), m_vxEntries.AddEntry(xEntry));
    return true;
}

int32_t CTextureAtlasMgr::PageSlotOf(const YStr& p_krPageFile)
{
    const YStr sKey = AtlasKeyOf(p_krPageFile);
    int32_t iSlot = -1;
    if (m_xPageSlots.Find(sKey, iSlot)) {
        return iSlot;
    }
    // The slot is taken before the load, which may read further atlases.
    iSlot = m_viPageTextures.AddEntry(-1);
    m_xPageSlots.Set(sKey, iSlot);
    const int32_t iTexture = m_pxOwner != nullptr ? m_pxOwner->LoadTexture(p_krPageFile.c_str(), 0, false, 0, 1) : -1;
    // Indexed anew after the load: the array may have grown meanwhile, so no reference is held
    // across the call.
    m_viPageTextures[iSlot] = iTexture;
    return iSlot;
}

int32_t CTextureAtlasMgr::FindEntry(const YStr& p_krName) const
{
    int32_t iEntry = -1;
    return m_xEntryIndex.Find(p_krName, iEntry) ? iEntry : -1;
}

int32_t CTextureAtlasMgr::GetEntryTextureIndex(int32_t p_iEntry) const
{
    if (p_iEntry < 0 || p_iEntry >= m_vxEntries.NumEntries()) {
        return -1;
    }
    return m_vxEntries[p_iEntry].m_iPageTexture;
}

int32_t CTextureAtlasMgr::GetEntryPage(int32_t p_iEntry) const
{
    if (p_iEntry < 0 || p_iEntry >= m_vxEntries.NumEntries()) {
        return -1;
    }
    return m_vxEntries[p_iEntry].m_iPageSlot;
}

bool CTextureAtlasMgr::GetEntryRect(int32_t p_iEntry, float po_afRect[4]) const
{
    if (p_iEntry < 0 || p_iEntry >= m_vxEntries.NumEntries()) {
        return false;
    }
    const STextureAtlasEntry& krEntry = m_vxEntries[p_iEntry];
    po_afRect[0] = krEntry.m_fU;
    po_afRect[1] = krEntry.m_fV;
    po_afRect[2] = krEntry.m_fWidth;
    po_afRect[3] = krEntry.m_fHeight;
    return true;
}

bool CTextureAtlasMgr::IsPageTexture(int32_t p_iTexture) const
{
    // The sign test matters because a page without a texture is stored as -1, which the search
    // would otherwise find.
    return p_iTexture >= 0 && m_viPageTextures.FindEntry(p_iTexture) >= 0;
}

}  // namespace Vesk
