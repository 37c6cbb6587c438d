/*
 * Gives tests an application side they can script and inspect, together with an engine
 * configuration of their own. HostServices answers the manager from public members that a test
 * sets beforehand, and it notes start-up requests or stores drawn texts for checking afterwards.
 * StandInModule fills the places where the manager expects real modules. EngineConfig swaps the
 * engine's global configuration on construction and puts the former one back on destruction, so it
 * has to be built before the manager that reads it and outlive that manager.
 */
#pragma once
// The object manager's start-up bench: a host that records what the
// manager's start-up, level-of-detail choice and screen queries ask of the
// application, stand-in modules, and an engine configuration of the test's
// own (or none at all).
#include "ClnObjTestSupport.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlTempDir.h"
#include "veskCore/veskBox.h"
#include "veskCore/veskConfig.h"
#include "veskCore/veskModule.h"
#include "yem/yConfig.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace objtest {

// A module the manager registers as its object renderer or render manager.
class StandInModule : public Vesk::CModule
{
    VESK_MODULE_ID("objtest::StandInModule", "TSTANDIN")

public:
    // Only the pointer is kept, so the name has to outlive the module; a string literal does.
    explicit StandInModule(const char* p_pkName) : m_pkName(p_pkName) {}
    int32_t GetKind() const override { return Vesk::MK_Renderer; }
    const char* GetName() const override { return m_pkName; }

private:
    const char* m_pkName;
};

// The text is copied into a string, so it stays readable after the caller's buffer is gone.
struct DrawnText
{
    std::string m_sText;
    Vec3 m_vPos;
};

class HostServices : public ObjServices
{
public:
    Vesk::CModuleMgr* GetModuleMgr() override { return m_pxModules; }
    Vesk::CModule* GetObjRendererModule() override { return m_pxRenderer; }
    Vesk::CModule* GetRenderMgrModule() override { return m_pxRenderMgr; }
    YStr GetDataRoot() override { return YStr(m_sDataRoot.c_str()); }
    void GetGfxAdapters(std::vector<cln::SGfxDeviceAdapter>& po_rvxAdapters) override
    {
        (void)po_rvxAdapters;
        // The list is left as it came in, and only the fact and order of the request are recorded.
        Note("gfx adapters");
    }
    int32_t LoadDebrisTexture(const char* p_pkName) override
    {
        Note(std::string("texture ") + p_pkName);
        // Each load gets the next number, 7, 8 and so on, so a test can tell which texture went
        // where.
        return m_iNextTexture++;
    }
    const ZEM::IPlaceTerrain* GetPlaceTerrain() override
    {
        Note("place checker");
        return nullptr;
    }
    bool GetShadowSettings(bool& po_rbEnable, int32_t& po_riComplexity) override
    {
        // Both outputs are filled even when the result is false, so a test can check that the
        // caller goes by the return value.
        po_rbEnable = m_bShadowEnable;
        po_riComplexity = m_iShadowComplexity;
        return m_bHasShadows;
    }
    bool GetGraphicOption(const char* p_pkKey, YStr& po_rsValue) override
    {
        // A key that is not stored returns false and leaves the output as it was.
        const auto xAt = m_xOptions.find(p_pkKey);
        if (xAt == m_xOptions.end()) {
            return false;
        }
        po_rsValue = xAt->second.c_str();
        return true;
    }
    void SetGraphicOption(const char* p_pkKey, const YStr& p_krValue) override
    {
        m_xOptions[p_pkKey] = p_krValue.c_str();
    }
    bool GetLodView(cln::TLodView& po_rxView) override
    {
        po_rxView = m_xView;
        return m_bHasView;
    }
    bool IsBoxInViewport(const Vesk::CAABox& p_krBox) override
    {
        // Only the x of the box's origin counts, from the left edge inclusive to the right edge
        // exclusive. The wide default edges let ordinary test positions pass.
        return p_krBox.m_vOrigin.x >= m_fScreenLeft && p_krBox.m_vOrigin.x < m_fScreenRight;
    }
    bool GetShownBlockBoxes(std::vector<Vesk::CAABox>& po_rvBoxes) override
    {
        po_rvBoxes = m_vxShownBlocks;
        // An empty list is reported as false, that is, as having no block boxes to go by.
        return !m_vxShownBlocks.empty();
    }
    void DrawText3D(const char* p_pkText, const Vec3& p_krvPos, uint32_t p_iColour) override
    {
        (void)p_iColour;
        m_vxTexts.push_back(DrawnText{p_pkText, p_krvPos});
    }

    Vesk::CModuleMgr* m_pxModules = nullptr;
    Vesk::CModule* m_pxRenderer = nullptr;
    Vesk::CModule* m_pxRenderMgr = nullptr;
    std::string m_sDataRoot = "/nonexistent-data-root";
    int32_t m_iNextTexture = 7;
    bool m_bHasShadows = false;
    bool m_bShadowEnable = false;
    int32_t m_iShadowComplexity = 0;
    std::map<std::string, std::string> m_xOptions;
    bool m_bHasView = false;
    cln::TLodView m_xView;
    float m_fScreenLeft = -1.0e9f;
    float m_fScreenRight = 1.0e9f;
    std::vector<Vesk::CAABox> m_vxShownBlocks;
    std::vector<DrawnText> m_vxTexts;
};

// The engine settings go to a configuration below a temporary folder while
// this lives; with p_bNone no configuration exists at all.
class EngineConfig
{
public:
    // With p_bNone no YConfig is made and a null configuration is installed, which is how a test
    // gets an engine without settings.
    explicit EngineConfig(bool p_bNone = false) : m_xDir("cln_objmgr_")
    {
        if (!p_bNone) {
            m_pxConfig = std::make_unique<YConfig>(tltest::TempBaseFolders(m_xDir.Path()), "Quillmarsh", "Tessaland");
        }
        // Both calls return what was installed before, and the destructor needs those values to
        // restore it.
        m_pxOld = Vesk::CVeskConfig::SetConfig(m_pxConfig.get());
        m_pfOldSource = Vesk::CVeskConfig::SetConfigSource(nullptr);
    }
    ~EngineConfig()
    {
        // The global pointer is set back before m_pxConfig is destroyed, so it does not point at a
        // dead object. The modified marks of every layer are cleared while the configuration still
        // exists.
        Vesk::CVeskConfig::SetConfig(m_pxOld);
        Vesk::CVeskConfig::SetConfigSource(m_pfOldSource);
        if (m_pxConfig) {
            for (int32_t i = 0; i < YConfig::kiNumLayers; ++i) {
                m_pxConfig->ClearModified(i);
            }
        }
    }
    EngineConfig(const EngineConfig&) = delete;
    EngineConfig& operator=(const EngineConfig&) = delete;

    // Set and Exists need a configuration and may not be called on an instance built with p_bNone.
    void Set(const char* p_pkKey, const char* p_pkValue) { m_pxConfig->SetS(p_pkKey, p_pkValue); }
    bool Exists(const char* p_pkKey) { return m_pxConfig->Exists(p_pkKey); }
    const tltest::CTempDir& Dir() const { return m_xDir; }

private:
    // Declared before the configuration, so the folder exists when the configuration is made and
    // is removed only after it is gone.
    tltest::CTempDir m_xDir;
    std::unique_ptr<YConfig> m_pxConfig;
    YConfig* m_pxOld = nullptr;
    Vesk::CVeskConfig::ConfigSource m_pfOldSource = nullptr;
};

}  // namespace objtest
