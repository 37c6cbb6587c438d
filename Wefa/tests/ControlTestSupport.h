#pragma once
// The rig of the control tests: one screen on a bitmap device with the
// default skin, a font of solid blocks, the test clock, a recording parent
// window, and a table driver that feeds input through the window manager
// as a host window would, so capture, hover and double-click rules apply.
#include "TextFloatTestSupport.h"
#include "testing/tlLogCapture.h"
#include "wefa/wefaUISound.h"
#include "wefa/wefaVisualization.h"
#include "yem/yLog.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace wefatest {

// Every byte is 6 pixels wide; its glyph a 4 x 6 block from one pixel in,
// standing on the baseline.
class CBlockFontDevice : public STextTestStore, public Weve::CBitmapDevice
{
public:
    static constexpr int32_t kiAdvance = 6;
    static constexpr int32_t kiGlyphWidth = 4;
    static constexpr int32_t kiGlyphHeight = 6;

    CBlockFontDevice(int32_t p_iWidth, int32_t p_iHeight)
        : STextTestStore(p_iWidth, p_iHeight), CBitmapDevice(m_aiStore.data(), p_iWidth, p_iHeight, p_iWidth)
    {
    }
    using CBitmapDevice::DrawText;
    using CBitmapDevice::ReleaseFont;
    void ReleaseFont(Weve::CFont* p_pxFont) override { delete p_pxFont; }
    Weve::CFont* CreateFont(int32_t p_iSize, const YStr& p_krFace, int32_t, bool, int32_t, int32_t) override
    {
        Weve::SFontSpec xSpec;
        xSpec.m_iSize = p_iSize;
        xSpec.m_sFace = p_krFace;
        auto* pxFont = new Weve::CBmpFont(xSpec);
        pxFont->SetMetrics(10, 8, 2);
        return pxFont;
    }
    int32_t GetTextWidth(Weve::CFont*, const YStr& p_krText) override { return kiAdvance * p_krText.GetLength(); }
    void DrawText(Weve::CFont*, int32_t p_iX, int32_t p_iY, const YStr& p_krText, const YColor& p_krColor,
                  const YRct& p_krClip, YRct*) override
    {
        ++m_iTexts;
        for (int32_t i = 0; i < p_krText.GetLength(); ++i) {
            for (int32_t y = p_iY - kiGlyphHeight; y < p_iY; ++y) {
                for (int32_t x = p_iX + i * kiAdvance + 1; x < p_iX + i * kiAdvance + 1 + kiGlyphWidth; ++x) {
                    if (x >= p_krClip.left && x < p_krClip.right && y >= p_krClip.top && y < p_krClip.bottom) {
                        SetPixel(x, y, p_krColor);
                    }
                }
            }
        }
    }
    int32_t m_iTexts = 0;
};

// A UI sound that records what plays; names holding the refused text do
// not load.
class CRecSound : public Weve::CUISoundObject
{
public:
    CRecSound(std::vector<std::string>* p_pxPlayed, const char* p_pkRefused)
        : m_pxPlayed(p_pxPlayed), m_pkRefused(p_pkRefused)
    {
    }
    Weve::CUISoundObject* Clone() override { return new CRecSound(m_pxPlayed, m_pkRefused); }
    bool Load(const YStr& p_krName) override
    {
        m_sName = p_krName.c_str();
        return p_krName.Find(m_pkRefused) < 0;
    }
    void Play() override { m_pxPlayed->push_back(m_sName); }
    void Stop() override {}
    void SetVolume(int32_t) override {}

    std::vector<std::string>* m_pxPlayed;
    const char* m_pkRefused;
    std::string m_sName;
};

// One step of input: a Windows message at a screen position, after the
// clock moved on; p_iWParam carries keys.
struct SInputStep
{
    uint32_t m_iMessage;
    int32_t m_iX;
    int32_t m_iY;
    uint64_t m_iAfterMs = 0;
    uintptr_t m_iWParam = 0;
};

constexpr uint32_t kiInMove = 512;
constexpr uint32_t kiInLDown = 513;
constexpr uint32_t kiInLUp = 514;
constexpr uint32_t kiInLDbl = 515;
constexpr uint32_t kiInKeyDown = 256;
constexpr uint32_t kiInKeyUp = 257;

class CControlTest : public CWindowTest
{
protected:
    static constexpr int32_t kiScreenWidth = 320;
    static constexpr int32_t kiScreenHeight = 240;

    void SetUp() override
    {
        CWindowTest::SetUp();
        m_pxDesktop = MakeRec("desk");
        Mgr().AddDevice(&m_xDevice, 0, 0, kiScreenWidth, kiScreenHeight, m_pxDesktop);
        m_pxParent = MakeRec("parent");
        m_pxParent->SetSize(kiScreenWidth, kiScreenHeight);
        m_pxDesktop->AddChild(m_pxParent);
        Weve::CUISoundMgr::Get().SetSoundSystem(new CRecSound(&m_asPlayed, "bad"), "ui");
    }
    void TearDown() override
    {
        // The skin outlives the test: colours set for it go back.
        for (auto it = m_axSavedColours.rbegin(); it != m_axSavedColours.rend(); ++it) {
            it->m_pxSkin->SetColor(it->m_iColour, it->m_xWas);
        }
        // Controls go before the device their fonts came from.
        for (auto it = m_aiControls.rbegin(); it != m_aiControls.rend(); ++it) {
            delete Mgr().GetWindow(*it);
        }
        Mgr().RemoveDevice(&m_xDevice);
        Weve::CUISoundMgr::Destroy();
        CWindowTest::TearDown();
    }
    // A control made with the arguments as a child of the recording parent.
    template <class T, class... A>
    T* Add(A&&... p_rrArgs)
    {
        T* pxControl = new T(std::forward<A>(p_rrArgs)...);
        m_aiControls.push_back(pxControl->GetHandle());
        m_pxParent->AddChild(pxControl);
        return pxControl;
    }
    static intptr_t Pos(int32_t p_iX, int32_t p_iY)
    {
        return static_cast<intptr_t>((static_cast<uint32_t>(p_iY) << 16) | (static_cast<uint32_t>(p_iX) & 0xFFFF));
    }
    void Feed(std::initializer_list<SInputStep> p_axSteps)
    {
        for (const SInputStep& krStep : p_axSteps) {
            Advance(krStep.m_iAfterMs);
            Mgr().HandleInput(0, krStep.m_iMessage, krStep.m_iWParam, Pos(krStep.m_iX, krStep.m_iY), 0, 0);
            Mgr().Tick();
        }
    }
    // The clock moves one millisecond at a time, so timers fire when due.
    void Advance(uint64_t p_iMs)
    {
        for (uint64_t i = 0; i < p_iMs; ++i) {
            ++m_xPlatform.m_iNow;
            Mgr().Tick();
        }
        Mgr().Tick();
    }
    // Control events the parent received, in order.
    std::vector<std::string> Events() const
    {
        std::vector<std::string> asEvents;
        for (const SReceived& krEntry : m_axLog) {
            if (krEntry.m_sWindow == "parent" && krEntry.m_sId.rfind("sBtn", 0) == 0) {
                asEvents.push_back(krEntry.m_sId);
            }
        }
        return asEvents;
    }
    YColor Pixel(int32_t p_iX, int32_t p_iY) { return m_xDevice.GetPixel(p_iX, p_iY); }
    Weve::CVisualization* Skin()
    {
        return Weve::CVisualizationMgr::Get().GetVisualization(&m_xDevice, m_pxParent->GetVisualizationId());
    }
    // Colours of a skin (the default one without an id) for pixel tests;
    // pick values the device keeps exactly (both nibbles of a channel equal).
    void SetSkinColours(std::initializer_list<std::pair<int32_t, uint32_t>> p_axColours, CFourCC p_xSkin = CFourCC())
    {
        Weve::CVisualization* pxSkin =
            p_xSkin == CFourCC() ? Skin() : Weve::CVisualizationMgr::Get().GetVisualization(&m_xDevice, p_xSkin);
        ASSERT_NE(pxSkin, nullptr);
        for (const auto& krEntry : p_axColours) {
            m_axSavedColours.push_back({pxSkin, krEntry.first, pxSkin->GetColor(krEntry.first)});
            pxSkin->SetColor(krEntry.first, YColor(krEntry.second));
        }
    }
    // A pixel of a built-in image as the device shows it.
    static uint32_t ImagePixel(const char* p_pkName, int32_t p_iX, int32_t p_iY)
    {
        Weve::CBitmapPtr xImage;
        xImage.Create(p_pkName);
        if (xImage.IsNull() || xImage->GetPixels() == nullptr || p_iX >= xImage->GetWidth() ||
            p_iY >= xImage->GetHeight()) {
            ADD_FAILURE() << p_pkName;
            return 0;
        }
        return Weve::WidenPixel4444(xImage->GetPixels()[p_iY * xImage->GetWidth() + p_iX]).GetARGB();
    }
    void Redraw()
    {
        m_xDevice.InvalidateAll();
        Mgr().Redraw();
    }

    CBlockFontDevice m_xDevice{kiScreenWidth, kiScreenHeight};
    CRecWindow* m_pxDesktop = nullptr;
    CRecWindow* m_pxParent = nullptr;
    std::vector<std::string> m_asPlayed;
    std::vector<Weve::CWindowHandle> m_aiControls;
    struct SSavedColour
    {
        Weve::CVisualization* m_pxSkin;
        int32_t m_iColour;
        YColor m_xWas;
    };
    std::vector<SSavedColour> m_axSavedColours;
    tltest::CLogCapture m_xLog;
};

}  // namespace wefatest
