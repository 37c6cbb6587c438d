#pragma once
// CTextureMgr: the engine module that owns every texture drawn from a file.
// Code defines a texture under a name, keeps the index it gets back and binds
// by that index; the manager resolves the file (texture folder, setting
// folder, detail-table variant, ".tga" to ".dds" fallback), loads it on first
// use and keeps it until it is unloaded, redefined or the device is reset. It
// also drives the animated textures, hands out atlas pages for textures that
// live in a static atlas and keeps the text textures.
#include "veskCore/veskModule.h"
#include "veskCore/veskTextureAtlasMgr.h"
#include "veskCore/veskTextureDetail.h"

#include "yem/DynArray.h"
#include "yem/yHandleTable.h"
#include "yem/yRefPtr.h"
#include "yem/yStr.h"
#include "yem/yStrHash.h"

#include <cstdint>
#include <memory>

namespace Vesk {

class CDirectGraphics;
class CDXGAnimatedTexture;
class CDXGBaseTexture;
class CDXGDevice;
class CTextTexture;
class CTextureAtlas;

// Rewrites resolved paths, and may supply the texture folder.
class CTexturePathMapper
{
public:
    virtual ~CTexturePathMapper() = default;
    virtual void Map(YStr& p_rsPath) = 0;
    virtual bool GetFolder(YStr& po_rsFolder) = 0;
};

class CTextureMgrParam : public CModuleParam
{
public:
    using CModuleParam::CModuleParam;
    CEvtClass GetID() const override { return CEvtClass("TXTRMGR"); }

    YStr m_sFolder;
    CTexturePathMapper* m_pxMapper = nullptr;
};

struct CTextureEntry
{
    static constexpr uint32_t kiFailed = 0x02;
    static constexpr uint32_t kiCube = 0x20;
    static constexpr uint32_t kiAnimated = 0x40;
    static constexpr uint32_t kiVolume = 0x80;

    YStr m_sFile;
    YStr m_sName;
    YStr m_sPath;  // empty when the file name was refused
    YRefPtr<CDXGBaseTexture> m_xObject;
    uint32_t m_iFlags = 0;
    int32_t m_iFormatKind = 0;
    int32_t m_iMipLevels = 0;
    bool m_bFromSetting = false;
    int32_t m_iAtlasEntry = -1;
};

class CTextureMgr : public CModule, public ITextureAtlasOwner
{
    VESK_MODULE_ID("Vesk::CTextureMgr", "TXTRMGR")

public:
    static constexpr const char* kpkLogChannel = "VeskGfx.TextureMgr";
    static constexpr int32_t kiStages = 8;

    CTextureMgr();
    ~CTextureMgr() override;

    int32_t GetKind() const override { return MK_Manager; }
    const char* GetName() const override { return "TextureMgr"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    bool WriteConfig(CPropDB::CNode* p_pxNode) override;
    void OnBeginFrame(CUpdateContext& p_rxCtx) override;
    void OnResetReleaseRessources() override;
    void OnResetRecreateRessources() override;

    // Definition and loading. Never fails: a missing or refused file is
    // logged and its entry still exists (its loads then fail).
    int32_t DefineTexture(const char* p_pkName, const char* p_pkFile, int32_t p_iFormatKind, bool p_bReload,
                          int32_t p_iMipLevels, int32_t p_iKind);
    // Named after the file's base name.
    int32_t LoadTexture(const char* p_pkPath, int32_t p_iFormatKind, bool p_bReload, int32_t p_iMipLevels,
                        int32_t p_iKind) override;
    int32_t DefineAnimatedTexture(const char* p_pkName);
    bool AddAnimFrame(int32_t p_iAnimIndex, int32_t p_iTextureIndex);
    bool LoadTextureAs(int32_t p_iAnimIndex, const char* p_pkPath, int32_t p_iMipLevels);
    // Loaded on first use; null when none can be had.
    YRefPtr<CDXGBaseTexture> GetTexture(int32_t p_iIndex);
    void UnloadTexture(int32_t p_iIndex);
    void UnloadAll();
    YStr ResolvePath(const char* p_pkFile) const;

    // Binding; a null object, index -1 or a texture that can't be had clears
    // the stage.
    void SetTexture(YRefPtr<CDXGBaseTexture> p_xObject, uint32_t p_iStage);
    void SetTextureByIndex(int32_t p_iIndex, uint32_t p_iStage);
    void ClearTextures();

    // Queries; an index outside the table counts as -1.
    YStr GetTextureName(int32_t p_iIndex) const;
    int32_t GetAnimatedFrames(int32_t p_iIndex) const;
    bool GetAtlasRect(int32_t p_iIndex, float po_afRect[4]) const;
    int32_t GetAtlasPage(int32_t p_iIndex) const;
    int32_t GetNumLoadedTextures() const;
    uint64_t GetTextureMemory() const;
    float GetDetailsLevel() const { return m_fDetailLevel; }
    const CTextureEntry* GetEntry(int32_t p_iIndex) const;
    int32_t NumEntries() const { return m_vxEntries.NumEntries(); }

    // Configuration.
    void SetBasePath(const char* p_pkFolder);
    const YStr& GetBasePath() const { return m_sFolder; }
    void SetSettingFolder(const char* p_pkFolder);
    void ReadDetailsLevel();
    void EnableDetailTable();
    void DisableDetailTable();
    const CTextureDetailTable* GetDetailTable() const { return m_pxDetailTable.get(); }
    CTextureAtlasMgr& GetAtlasMgr() { return *m_pxAtlasMgr; }
    void SetColorMipLevels(bool p_bOn) { m_bColorMipLevels = p_bOn; }
    bool GetColorMipLevels() const { return m_bColorMipLevels; }
    void SetLoadOnDefinition(bool p_bOn) { m_bLoadOnDefinition = p_bOn; }
    CDXGDevice* GetDevice() const;

    // Text textures: handle 0 is the failure value, -1 none.
    uint32_t CreateTextTexture(const YStr& p_krText, const YStr& p_krFace, int32_t p_iSize);
    CTextTexture* GetTextTexture(uint32_t p_iHandle);
    void ReleaseHandle(uint32_t p_iHandle);
    int32_t NumTextPages() const { return m_vpxTextPages.NumEntries(); }
    CTextureAtlas* GetTextPage(int32_t p_iIndex) const { return m_vpxTextPages[p_iIndex]; }
    // The handle table itself, for diagnostics and tests.
    YHandleTable<CTextTexture*>& GetTextTable() { return m_xTextTable; }

private:
    bool IsIndex(int32_t p_iIndex) const { return p_iIndex >= 0 && p_iIndex < m_vxEntries.NumEntries(); }
    YRefPtr<CDXGBaseTexture> GetPlainTexture(int32_t p_iIndex);
    bool LoadEntry(int32_t p_iIndex);
    void ColourMipLevels(CDXGBaseTexture* p_pxObject) const;
    void ReleaseEntryObject(CTextureEntry& p_rxEntry);

    bool ConfinedPath(const char* p_pkFile, YStr& po_rsPath) const;
    void ResolveDefinition(const char* p_pkName, const char* p_pkFile, YStr& po_rsPath, bool& po_rbFromSetting) const;
    void CheckFileExists(const char* p_pkName, YStr& p_rsPath) const;
    int32_t NewEntry(const char* p_pkName, const char* p_pkFile, const YStr& p_krPath, int32_t p_iFormatKind,
                     int32_t p_iMipLevels, int32_t p_iKind, bool p_bFromSetting);
    void RedefineEntry(int32_t p_iIndex, const char* p_pkFile, const YStr& p_krPath, int32_t p_iFormatKind,
                       bool p_bReload, int32_t p_iMipLevels, int32_t p_iKind, bool p_bFromSetting);
    YStr ApplyDetailTable(const YStr& p_krPath) const;
    YStr SettingPathOf(const YStr& p_krPath, bool& po_rbFromSetting) const;
    void LoadDetailAtlases();
    void DestroyEntries();

    uint32_t FindTextTexture(const YStr& p_krText, const YStr& p_krFace, int32_t p_iSize);
    bool PlaceText(CTextTexture* p_pxText, const uint8_t* p_pkBitmap);
    void DropTextTable();

    std::unique_ptr<CTextureAtlasMgr> m_pxAtlasMgr;
    YStr m_sFolder;
    YStr m_sSettingFolder;
    CModuleRef<CDirectGraphics> m_xDevice;
    YHandleTable<CTextTexture*> m_xTextTable;
    DynArray<CTextTexture*> m_vpxTexts;
    DynArray<CTextureAtlas*> m_vpxTextPages;
    DynArray<CDXGAnimatedTexture*> m_vpxAnimated;
    bool m_bLoadOnDefinition = false;
    CTexturePathMapper* m_pxMapper = nullptr;
    DynArray<CTextureEntry> m_vxEntries;
    YStrHash<int32_t> m_xNames;
    std::unique_ptr<CTextureDetailTable> m_pxDetailTable;
    float m_fDetailLevel = 0.0f;
    bool m_bColorMipLevels = false;
    int64_t m_iLastFrameUs = -1;
};

}  // namespace Vesk
