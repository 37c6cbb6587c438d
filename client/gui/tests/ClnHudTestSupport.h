#pragma once
// The HUD windows' bench: a recording application host (level, colours,
// cards by specification, variables, game time), a bitmap device with a
// desktop, and a game skin registered under its own id.
#include "../../../Wefa/tests/WefaPlatformStandIn.h"
#include "ClnGameVisTestSupport.h"
#include "clnGui/clnGameUIHost.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "yem/yPropDB.h"
#include "zem/zemLevelInfo.h"
#include "zem/zemPlayerSlot.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hudtest {

class CHudHost : public cln::IGameUIHost
{
public:
    const Weve::CVisualization* GetDesktopSkin() override { return nullptr; }
    // Word w of colour index p: red 0x20 p, green 0x30 w, blue 0x80; index -1 has none.
    bool GetPlayerColor(int32_t p_iColorIndex, int32_t p_iWord, uint32_t& po_riColor) override
    {
        if (p_iColorIndex < 0 || p_iColorIndex >= 8 || p_iWord < 0 || p_iWord >= 8) {
            return false;
        }
        po_riColor = 0xFF000080u | static_cast<uint32_t>(0x20 * p_iColorIndex) << 16 |
                     static_cast<uint32_t>(0x30 * p_iWord) << 8;
        return true;
    }
    int32_t GetSlotPlayer(int32_t p_iSlot) override { return p_iSlot; }
    Weve::CBitmapPtr ComposeCard(const YStr& p_krSpec) override
    {
        m_asSpecs.push_back(p_krSpec.c_str());
        const auto xFound = m_xCards.find(p_krSpec.c_str());
        return xFound != m_xCards.end() ? xFound->second : Weve::CBitmapPtr();
    }
    ZEM::CLevelInfo* GetLevelInfo() override { return m_bLevel ? &m_xLevel : nullptr; }
    CPropDB* GetGamePropDB() override { return m_bGameDB ? &m_xGameDB : nullptr; }
    CPropDB* GetProfilePropDB() override { return m_bProfileDB ? &m_xProfileDB : nullptr; }
    double GetGameTime() override { return m_fTime; }
    double GetGameTimeFactor() override { return m_fFactor; }

    // A slot with its name and type ("human", "invalid" or an AI's).
    void SetSlot(int32_t p_iSlot, const char* p_pkName, const char* p_pkType, int32_t p_iColor = 0)
    {
        ZEM::CPlayerSlot* pxSlot = m_xLevel.GetPlayerSlot(p_iSlot);
        pxSlot->SetName(p_pkName);
        pxSlot->SetType(p_pkType);
        pxSlot->SetColor(p_iColor);
    }

    std::map<std::string, Weve::CBitmapPtr> m_xCards;
    std::vector<std::string> m_asSpecs;
    ZEM::CLevelInfo m_xLevel;
    bool m_bLevel = true;
    CPropDB m_xGameDB;
    CPropDB m_xProfileDB;
    bool m_bGameDB = true;
    bool m_bProfileDB = true;
    double m_fTime = 0.0;
    double m_fFactor = 1.0;
};

// A game skin whose tooltip font is 12 high (5 pixels a character on the
// bench's device), text colour 0xFF0A0B0C, text-box colour 0xFF010203.
inline Weve::CVisualization* HudSkinFactory(Weve::CDevAbstraction* p_pxDevice)
{
    auto* pxSkin = new gamevistest::CSkin(p_pxDevice);
    Weve::SFontSpec xSpec;
    xSpec.m_iSize = 17;
    xSpec.m_iWeight = 10;
    xSpec.m_iStyle = 1;
    auto* pxFont = new Weve::CBmpFont(xSpec);
    pxFont->SetMetrics(12, 10, 2);
    pxSkin->SetFont(Weve::FONT_ToolTip, pxFont);
    pxSkin->SetColor(Weve::COL_Text, YColor(0xFF0A0B0Cu));
    pxSkin->SetColor(Weve::COL_ToolTipText, YColor(0xFF0A0B0Cu));
    pxSkin->SetColor(Weve::COL_TextBoxText, YColor(0xFF010203u));
    return pxSkin;
}

// A colour as the bitmap device stores it, 4 bits a channel.
inline uint16_t Argb4444(uint32_t p_iARGB)
{
    return static_cast<uint16_t>((p_iARGB >> 16 & 0xF000) | (p_iARGB >> 12 & 0x0F00) | (p_iARGB >> 8 & 0x00F0) |
                                 (p_iARGB >> 4 & 0x000F));
}

class CHudParent : public Weve::CWindow
{
public:
    void OnUpdateContent() override { ++m_iUpdates; }
    int32_t m_iUpdates = 0;
};

class HudBench : public ::testing::Test
{
protected:
    static inline const CFourCC kxNoSkin{"NONE"};
    static inline const CFourCC kxHudSkin{"HUDS"};

    void SetUp() override
    {
        static const bool s_bRegistered = [] {
            Weve::CVisualizationMgr::Get().Register(&HudSkinFactory, CFourCC("HUDS"));
            return true;
        }();
        (void)s_bRegistered;
        Weve::CWindowMgr::ShutStatic();
        Weve::CWindowMgr::SetNextPlatform(&m_xPlatform);
        m_pxDesktop = new CHudParent();
        m_pxDesktop->SetVisualization(kxNoSkin);
        Weve::CWindowMgr::Get().AddDevice(&m_xDevice, 0, 0, 200, 120, m_pxDesktop);
        cln::IGameUIHost::Set(&m_xHost);
    }
    void TearDown() override
    {
        cln::IGameUIHost::Set(nullptr);
        Weve::CWindowMgr::Get().RemoveDevice(&m_xDevice);
        delete m_pxDesktop;
        Weve::CWindowMgr::ShutStatic();
        Weve::CWindowMgr::SetNextPlatform(nullptr);
    }
    // A child of the desktop, with the bench's skin or none.
    template <class T, class... TArgs>
    T* Add(bool p_bSkin, TArgs&&... p_rxArgs)
    {
        T* pxWindow = new T(std::forward<TArgs>(p_rxArgs)...);
        pxWindow->SetVisualization(p_bSkin ? kxHudSkin : kxNoSkin);
        m_pxDesktop->AddChild(pxWindow);
        return pxWindow;
    }
    // Paints the window at its place on the cleared device.
    void PaintAlone(Weve::CWindow& p_rxWindow)
    {
        m_xDevice.Clear();
        m_xDevice.m_axTexts.clear();
        Weve::CPaintContext xContext(&m_xDevice);
        const YPnt xAbs = p_rxWindow.GetAbsPos();
        const YPnt xOffset = p_rxWindow.GetClientOffset();
        xContext.SetClip(YRct(0, 0, 200, 120));
        xContext.SetOrigin(xAbs.x + xOffset.x, xAbs.y + xOffset.y);
        p_rxWindow.Paint(xContext);
    }

    wefatest::CTestUIPlatform m_xPlatform;
    gamevistest::CDevice m_xDevice{200, 120};
    CHudParent* m_pxDesktop = nullptr;
    CHudHost m_xHost;
};

}  // namespace hudtest
