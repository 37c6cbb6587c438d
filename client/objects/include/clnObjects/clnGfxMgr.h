#pragma once
// CGfxMgr: the graphic-set manager. One object is three things: the engine's
// registry of loaded descriptions (module "GFXOMGR"), the shared graphic-set
// tables, and the client's additions: the files' effect records handed to
// the animation-event table, the sound files checked, the usable display
// adapters and the material pre-cache. Entry ids are the set's index in the
// high half and the entry's index in the low half; each set's graphic data
// is one bank of the registry, so the id of an entry's description is that
// bank's index in the high half.
#include "clnObjects/clnIdiObjMgrClient.h"
#include "clnObjects/clnObjDescGeneral.h"
#include "veskGfx/veskGFXObjMgr.h"
#include "yem/yStr.h"
#include "zem/zemGfxMgrBase.h"

#include <cstdint>
#include <functional>
#include <vector>

class CClientApp;

namespace cln {

class IObjMgrHost;

inline constexpr const char* kpkGfxMgrChannel = "Zem.Client.GfxMgr";

// A display adapter as the device reports it.
struct SGfxDeviceMode
{
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    int32_t m_iBitsPerPixel = 0;
};
struct SGfxDeviceAdapter
{
    int32_t m_iNumber = 0;
    bool m_bPrimary = false;
    bool m_bUsable = false;
    YStr m_sDesc;
    std::vector<SGfxDeviceMode> m_vxModes;
};

struct CGfxAdapterRow
{
    int32_t m_iIndex = 0;
    bool m_bPrimary = false;
    YStr m_sDesc;
    std::vector<std::pair<int32_t, int32_t>> m_vxModes;  // width, height
};

// The usable adapters with their modes of at least 1024 x 768 and more than
// 14 bits per pixel, each size once, in the order first seen.
class CGfxAdapterList
{
public:
    std::vector<CGfxAdapterRow> m_vxRows;

    void Rebuild(const std::vector<SGfxDeviceAdapter>& p_krvxAdapters);
    int32_t GetGfxAdapterCount() const { return static_cast<int32_t>(m_vxRows.size()); }
    // False for a row outside the list (outputs untouched).
    bool GetGfxAdapterInfo(int32_t p_iAdapter, bool& po_rbPrimary, YStr& po_rsDesc) const;
    // False with 0, 0 for a row outside the list; false with the row's mode
    // count twice for a mode index outside its modes.
    bool GetGfxAdapterMode(int32_t p_iAdapter, int32_t p_iModeIndex, int32_t& po_riWidth, int32_t& po_riHeight) const;
};

// The texture manager, the terrain renderer and the terrain manager as the
// texture switches reach them.
class IGfxTextures
{
public:
    virtual ~IGfxTextures() = default;
    virtual void SetDetailTable(bool p_bOn) = 0;
    virtual float GetDetailLevel() const = 0;
    // Every texture released (they load again when used), the terrain's
    // texture set applied again.
    virtual void ResetTextures() = 0;
};

// The animation-event table's intake, until the table itself exists.
class IGfxAnimEvents
{
public:
    virtual ~IGfxAnimEvents() = default;
    virtual void AddAnimEvent(const ZEM::CGfxObjDef& p_krRecord) = 0;
};

// The material manager as the pre-cache asks it: the id of material i of a
// description, loading it; -1 when it has none.
class IGfxMaterials
{
public:
    virtual ~IGfxMaterials() = default;
    virtual int32_t TouchMaterial(const Vesk::SMaterialList& p_krList, int32_t p_iIndex) = 0;
};

class CGfxMgr : public Vesk::CGFXObjMgr, public ZEM::CGfxMgrBase, public IObjDescSource, public IIdiObjGfx
{
public:
    CGfxMgr();
    ~CGfxMgr() override;

    // The application stores itself and registers the module with a
    // Vesk::CGfxObjMgrParam of the registry's default capacity.
    bool Register(CClientApp* p_pxApp, Vesk::CModuleMgr& p_rxMgr);
    CClientApp* GetApp() const { return m_pxApp; }
    // The data root and the display adapters come from the host.
    void SetHost(IObjMgrHost* p_pxHost) { m_pxHost = p_pxHost; }

    // Reads the sets below "<data root>/Data/Base/"; false when the shared
    // tables cannot be read.
    bool Init();
    bool IsValidEntry(int32_t p_iId) const override;
    bool IsUsableEntry(int32_t p_iId) const override;
    // Callers test IsValidEntry first.
    const Vesk::CGeneralObject& GetEntry(int32_t p_iId) const;
    // The description id of an entry id; -1 for an invalid one.
    int32_t GetDescID(int32_t p_iId) const override;
    // The local box of a valid entry's loaded description.
    bool GetEntryBox(int32_t p_iSet, int32_t p_iEntry, Vesk::CAABox& po_rxBox) const override;
    void TouchAllMaterials();

    // ---- the description source of the client objects ----
    const ZEM::CGfxSetEntry* FindEntry(const YStr& p_krName) const override;
    const ZEM::CGfxSetEntry* GetEntry(int32_t p_iSet, int32_t p_iEntry) const override;
    int32_t GetEntryGfxID(const ZEM::CGfxSetEntry& p_krEntry) const override;
    YStr GetGfxAlias(int32_t p_iGfxID) const override;
    const IObjDesc* GetDesc(int32_t p_iGfxID) const override { return m_xDescs.GetDesc(p_iGfxID); }
    const std::vector<ZEM::CGfxSoundDef>* GetSetSounds(int32_t p_iSet) const override;

    // ---- script methods ----
    void DisableTextureDetailTable();
    void EnableTextureDetailTable();
    int32_t GetCurrentAdapterIndex() const { return m_iCurrentAdapter; }
    int32_t GetGfxAdapterCount() const { return m_xAdapters.GetGfxAdapterCount(); }
    bool GetGfxAdapterInfo(int32_t p_iAdapter, bool& po_rbPrimary, YStr& po_rsDesc) const
    {
        return m_xAdapters.GetGfxAdapterInfo(p_iAdapter, po_rbPrimary, po_rsDesc);
    }
    bool GetGfxAdapterMode(int32_t p_iAdapter, int32_t p_iModeIndex, int32_t& po_riWidth, int32_t& po_riHeight) const
    {
        return m_xAdapters.GetGfxAdapterMode(p_iAdapter, p_iModeIndex, po_riWidth, po_riHeight);
    }
    // 0 without the texture manager.
    float GetTextureDetailLevel() const;
    void ResetTextures();

    CGfxAdapterList& GetAdapters() { return m_xAdapters; }
    void SetCurrentAdapterIndex(int32_t p_iIndex) { m_iCurrentAdapter = p_iIndex; }
    // Null: the switches log that the texture manager is absent.
    void SetTextures(IGfxTextures* p_pxTextures) { m_pxTextures = p_pxTextures; }
    void SetAnimEvents(IGfxAnimEvents* p_pxEvents) { m_pxAnimEvents = p_pxEvents; }
    // Null: the engine has no material manager and the pre-cache stops.
    void SetMaterials(IGfxMaterials* p_pxMaterials) { m_pxMaterials = p_pxMaterials; }
    // The client objects' and the scenery objects' entry ids, for the
    // pre-cache.
    using EntryList = std::function<std::vector<int32_t>()>;
    void SetObjectEntries(EntryList p_fnEntries) { m_fnObjects = std::move(p_fnEntries); }
    void SetSceneryEntries(EntryList p_fnEntries) { m_fnScenery = std::move(p_fnEntries); }
    // Where the pre-cache's debug line goes; a log line without one.
    void SetDebugOutput(std::function<void(const char*)> p_fnOutput) { m_fnDebugOutput = std::move(p_fnOutput); }

protected:
    bool LoadSetData(ZEM::CGfxSet& p_rxSet, const YStr& p_krsPath, uint32_t p_iOffset, int32_t p_iAlign,
                     int32_t p_iReserve) override;

private:
    int32_t SetBank(int32_t p_iSet) const;
    void RegisterEffects();
    void CheckSounds();
    void ReadPrecacheSettings();
    void TouchEntry(const Vesk::CGeneralObject& p_krEntry, uint32_t& p_riSum, std::vector<int32_t>& po_rviMats);

    CClientApp* m_pxApp = nullptr;
    IObjMgrHost* m_pxHost = nullptr;
    IGfxTextures* m_pxTextures = nullptr;
    IGfxAnimEvents* m_pxAnimEvents = nullptr;
    IGfxMaterials* m_pxMaterials = nullptr;
    EntryList m_fnObjects;
    EntryList m_fnScenery;
    std::function<void(const char*)> m_fnDebugOutput;
    CGfxAdapterList m_xAdapters;
    int32_t m_iCurrentAdapter = 0;
    // The registry bank of each set's data, -1 when it was refused.
    std::vector<int32_t> m_viSetBanks;
    CGeneralObjDescSource m_xDescs{*this};
    // Read once, held for the run: 0 unread, 1 off, 2 on.
    int32_t m_iPrecache = 0;
    int32_t m_iLogLoading = 0;
};

}  // namespace cln
