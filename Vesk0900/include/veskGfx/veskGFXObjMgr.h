#pragma once
// The registry of loaded object descriptions and animations: the arena, its
// banks (bank 0 made here, further ones read from graphic-set images) and
// the name registries. Every bank lies in one reserved address window, so
// references between banks stay within 32 bits.
#include "veskCore/veskModule.h"
#include "veskGfx/veskObjEntry.h"

#include "yem/yStr.h"
#include "yem/yStrHash.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CUOFFileReader;

namespace Vesk {

class CObjWindow;

// Start parameter: owner, flag byte, arena size in kilobytes, image name.
class CGfxObjMgrParam : public CModuleParam
{
public:
    CGfxObjMgrParam(CModuleMgr* p_pxOwner, uint8_t p_iFlag, uint32_t p_iArenaKB, const char* p_pkImage)
        : CModuleParam(p_pxOwner), m_iFlag(p_iFlag), m_iArenaKB(p_iArenaKB), m_sImage(p_pkImage)
    {
    }
    CEvtClass GetID() const override { return CEvtClass("GFXOMGR"); }

    uint8_t m_iFlag;
    uint32_t m_iArenaKB;
    YStr m_sImage;
};

class CGFXObjMgr : public CModule
{
    VESK_MODULE_ID("Vesk::CGFXObjMgr", "GFXOMGR")

public:
    static constexpr const char* kpkChannel = "VeskGfx.GFXObjMgr";
    static constexpr int32_t kiDefaultArenaKB = 4096;
    static constexpr int32_t kiObjects = 4096;
    static constexpr int32_t kiAnims = 3072;
    static constexpr int32_t kiBankShift = 16;

    CGFXObjMgr();
    ~CGFXObjMgr() override;

    int32_t GetKind() const override { return MK_Manager; }
    const char* GetName() const override { return "GFXObjMgr"; }
    void OnInit(CModuleParam* p_pxParam) override;
    bool TestCooperativeLevel() override { return true; }

    // Object id (bank x 65536 + entry) under the key, loading the file into
    // that entry; -1 (logged, nothing written) when no entry can be had.
    virtual int32_t LoadObject(const char* p_pkKey, const char* p_pkFile);
    // Animation index in the last bank, or -1.
    virtual int32_t RegisterAnim(const char* p_pkKey, const char* p_pkFile);
    // Forgets every loaded object and animation and every image.
    virtual void Reset();

    // Without an image: the arena (p_iKB kilobytes) and bank 0. With one:
    // the image from p_iOffset read into the window as a new bank, refused
    // (false, its slot left empty) when it does not validate or fit.
    bool AddBank(uint32_t p_iKB, const char* p_pkImage, uint32_t p_iOffset, int32_t p_iObjects, int32_t p_iAnims);
    bool OpenFile(int32_t p_iId, const char* p_pkFile);
    bool LoadObjectFile(int32_t p_iId, CUOFFileReader& p_rxReader, const char* p_pkFile);

    // Called before records are released: true for a reset (every bank),
    // false for one entry loaded anew. Caches keyed by record addresses
    // empty themselves here, since a later load can reuse the addresses.
    using ReleaseHook = std::function<void(bool p_bReset)>;
    void AddReleaseHook(ReleaseHook p_fHook) { m_vfReleaseHooks.push_back(std::move(p_fHook)); }

    void SetBasePath(const char* p_pkPath) { m_sBasePath = p_pkPath; }
    const YStr& GetBasePath() const { return m_sBasePath; }
    YStrHash<int32_t>& ObjectNames() { return m_xObjectNames; }
    YStrHash<int32_t>& AnimNames() { return m_xAnimNames; }

    int32_t NumBanks() const { return static_cast<int32_t>(m_vpxBanks.size()); }
    // Null for an empty (refused) slot or an index outside the list.
    SBankHeader* GetBank(int32_t p_iBank) const;
    CGeneralObject* GetObject(int32_t p_iId) const;
    SAnimEntry* GetAnim(int32_t p_iIndex) const;
    CObjArena& Arena() { return m_xArena; }
    uint8_t* WindowBase() const;
    uint64_t ArenaBytes() const { return m_iArenaBytes; }

private:
    bool CreateArena(uint32_t p_iKB, int32_t p_iObjects, int32_t p_iAnims);
    bool AddImage(const char* p_pkImage, uint32_t p_iOffset);
    bool InitLastBank(int32_t p_iObjects, int32_t p_iAnims);
    SBankHeader* LastBank(const char* p_pkWhat) const;
    bool FullPath(const char* p_pkFile, YStr& po_rsPath) const;
    void NotifyRelease(bool p_bReset);

    YStr m_sBasePath;
    YStrHash<int32_t> m_xObjectNames;
    YStrHash<int32_t> m_xAnimNames;
    std::vector<SBankHeader*> m_vpxBanks;
    struct SImage
    {
        uint64_t m_iOffset;
        uint64_t m_iBytes;
    };
    std::vector<SImage> m_vxImages;
    std::unique_ptr<CObjWindow> m_pxWindow;
    CObjArena m_xArena;
    uint64_t m_iArenaBytes = 0;
    uint64_t m_iImageEnd = 0;
    std::vector<ReleaseHook> m_vfReleaseHooks;
};

}  // namespace Vesk
