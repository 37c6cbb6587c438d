#pragma once
// CScapeTextureMgr: the terrain's texture pages. Loads the landscape texture
// table of a folder and the pages it names, the shared noise and fog
// textures, maps tile words to a page and a rectangle of it, binds pages for
// drawing and tells its listeners "STChTxtD" when a new table is in place.
#include "veskCore/veskModule.h"
#include "veskCore/veskRenderStateList.h"
#include "veskGfx/veskFOWLandscape.h"
#include "veskGfx/landscape/veskScapeTextureTable.h"
#include "veskGfx/veskTerrain.h"

#include "yem/yEvtSource.h"

#include <memory>
#include <vector>

namespace Vesk {

class CDirectGraphics;
class CMaterialMgr;
class CMaterialRenderer;
class CTextureMgr;

class CScapeTextureMgr : public CModule, public ITerrainTilePages, public IFOWFogTexture
{
    VESK_MODULE_ID("Vesk::CScapeTextureMgr", "SCAPETXT")

public:
    static constexpr const char* kpkLogChannel = "VeskGfx.ScapeTextureMgr";

    struct STileCoords
    {
        int32_t m_iTexture = 1;
        float m_afRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};  // ua, va, ub, vb
    };

    CScapeTextureMgr();
    ~CScapeTextureMgr() override;

    int32_t GetKind() const override { return MK_Manager; }
    const char* GetName() const override { return "ScapeTextureManager"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnBeginFrame(CUpdateContext& p_rxCtx) override;
    void OnDone() override;
    bool WriteConfig(CPropDB::CNode*) override { return true; }

    void SetTablePath(const char* p_pkFolder) { m_sFolder = ScapeTablePath(p_pkFolder); }
    const YStr& GetTablePath() const { return m_sFolder; }
    void LoadTable(const char* p_pkPath);
    int32_t GetPageCount() const { return static_cast<int32_t>(m_viPages.size()); }
    int32_t GetPageTexture(int32_t p_iPage) const { return m_viPages[p_iPage]; }
    int32_t GetLoadState() const { return m_iLoadState; }
    // -1 without a fully loaded table.
    int32_t GetTilePage(uint16_t p_iWord) const;
    STileCoords GetTileCoords(uint16_t p_iWord) const;
    int32_t GetNoiseTexture() const { return m_iNoiseTexture; }
    int32_t GetFogTexture() const override { return m_iFogTexture; }
    const CScapeTextureTable& GetTable() const { return *m_pxTable; }

    // The states of drawing with pages, built in OnInit.
    const CRenderStateList& GetPageStates() const { return m_xPageStates; }
    void BindStates(CMaterialRenderer* p_pxMaterialRenderer);
    void BindPage(int32_t p_iPageTexture);
    void UnbindPages();

    CEvtSource& GetEventSource() { return m_xEvents; }
    CEvtSource& GetTextureEvents() override { return m_xEvents; }
    static CEvtClass GetChangeEventId() { return CEvtClass::MakeChannelTag("STChTxtD"); }

    bool TilePagesReady() const override { return GetState() == kiStarted; }
    uint32_t GetVariationWord(int32_t p_iClass, int32_t p_iColumn, int32_t p_iRow) const override;

private:
    void DefinePages();
    void BuildPageStates();
    int32_t GetCapabilityLevel() const;

    CModuleRef<CDirectGraphics> m_xDevice;
    CModuleRef<CTerrain> m_xTerrain;
    CModuleRef<CTextureMgr> m_xTextures;
    CModuleRef<CMaterialMgr> m_xMaterials;
    YStr m_sFolder;
    std::vector<int32_t> m_viPages;
    std::unique_ptr<CScapeTextureTable> m_pxTable;
    int32_t m_iLoadState = 0;
    int32_t m_iNoiseTexture = -1;
    int32_t m_iFogTexture = -1;
    CRenderStateList m_xPageStates;
    CMaterialRenderer* m_pxMaterialRenderer = nullptr;
    CEvtSource m_xEvents;
    uint64_t m_aiFrameCounters[2] = {0, 0};
};

}  // namespace Vesk
