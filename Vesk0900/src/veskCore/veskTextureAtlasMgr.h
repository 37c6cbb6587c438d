#pragma once
// Static texture atlases: ".tai" description files say which page texture
// holds which small texture and where. The texture manager then hands out
// the page in place of the small texture.
#include "yem/DynArray.h"
#include "yem/yStrHash.h"

#include <cstdint>
#include <cstdio>

namespace Vesk {

// What the atlas manager needs of its owner, the texture manager.
class ITextureAtlasOwner
{
public:
    virtual int32_t LoadTexture(const char* p_pkPath, int32_t p_iFormatKind, bool p_bReload, int32_t p_iMipLevels,
                                int32_t p_iKind) = 0;

protected:
    ~ITextureAtlasOwner() = default;
};

struct STextureAtlasEntry
{
    float m_fU = 0.0f;
    float m_fV = 0.0f;
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
    int32_t m_iPageTexture = -1;  // the owner's texture index
    int32_t m_iPageSlot = -1;
};

class CTextureAtlasMgr
{
public:
    static constexpr const char* kpkLogChannel = "VeskGfx.TextureAtlasMgr";

    void SetTextureMgr(ITextureAtlasOwner* p_pxOwner) { m_pxOwner = p_pxOwner; }

    // Reads one description file once: a path seen before, found or not, is
    // skipped.
    void LoadTextureAtlas(const YStr& p_krPath);
    // The lines of an open description file.
    void ReadAtlas(FILE* p_pxFile);
    // One line of a description file; false when it is not an entry.
    bool ParseLine(const char* p_pkLine);

    // Exact match: the caller passes the name lower-cased with "/".
    int32_t FindEntry(const YStr& p_krName) const;
    // -1 for an index that is no entry.
    int32_t GetEntryTextureIndex(int32_t p_iEntry) const;
    int32_t GetEntryPage(int32_t p_iEntry) const;
    // False (rectangle untouched) for an index that is no entry.
    bool GetEntryRect(int32_t p_iEntry, float po_afRect[4]) const;

    int32_t NumEntries() const { return m_vxEntries.NumEntries(); }
    int32_t NumPages() const { return m_viPageTextures.NumEntries(); }
    bool IsPageTexture(int32_t p_iTexture) const;

private:
    int32_t PageSlotOf(const YStr& p_krPageFile);

    ITextureAtlasOwner* m_pxOwner = nullptr;
    YStrHash<int32_t> m_xLoadedFiles;
    DynArray<int32_t> m_viPageTextures;
    YStrHash<int32_t> m_xPageSlots;
    DynArray<STextureAtlasEntry> m_vxEntries;
    YStrHash<int32_t> m_xEntryIndex;
};

}  // namespace Vesk
