/*
 * Lets text windows paint into a bitmap in memory and keeps a list of their text calls in place of
 * letter pixels. The fixture registers the device with the window manager under a desktop window,
 * and tests place their window on that desktop. PaintAlone empties the list before it paints, so a
 * lookup through Drawn finds nothing from earlier paints.
 */
#pragma once
// A device for the formatted-text tests: fonts with fixed metrics, words
// 6 pixels a byte, and every drawn text recorded; and a fixture that puts
// windows on a desktop of that device.
#include "WindowTestSupport.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaBmpFont.h"
#include "wefa/wefaPaintContext.h"

#include <string>
#include <vector>

namespace wefatest {

// Points compare as text: "x,y".
inline std::string PntText(const YPnt& p_krPnt)
{
    return std::to_string(p_krPnt.x) + "," + std::to_string(p_krPnt.y);
}

struct STextDrawn
{
    std::string m_sText;
    int32_t m_iX = 0;
    int32_t m_iY = 0;
    uint32_t m_iColor = 0;
};

// A base class and not a member of the device: bases are built in the order listed, so the pixels
// exist before CBitmapDevice receives their address.
struct STextTestStore
{
    STextTestStore(int32_t p_iWidth, int32_t p_iHeight) : m_aiStore(static_cast<size_t>(p_iWidth * p_iHeight), 0) {}
    std::vector<uint16_t> m_aiStore;
};

class CTextTestDevice : public STextTestStore, public Weve::CBitmapDevice
{
public:
    static constexpr int32_t kiByteWidth = 6;

    CTextTestDevice(int32_t p_iWidth, int32_t p_iHeight)
        : STextTestStore(p_iWidth, p_iHeight), CBitmapDevice(m_aiStore.data(), p_iWidth, p_iHeight, p_iWidth)
    {
    }
    using CBitmapDevice::DrawText;
    using CBitmapDevice::ReleaseFont;
    // Frees what CreateFont allocated with new, so a font must not be used after its release.
    void ReleaseFont(Weve::CFont* p_pxFont) override { delete p_pxFont; }
    // Size and face are only noted in the spec. Every font gets a cell of 12, an ascent of 10 and
    // a descent of 2, whatever size is asked for.
    Weve::CFont* CreateFont(int32_t p_iSize, const YStr& p_krFace, int32_t, bool, int32_t, int32_t) override
    {
        Weve::SFontSpec xSpec;
        xSpec.m_iSize = p_iSize;
        xSpec.m_sFace = p_krFace;
        auto* pxFont = new Weve::CBmpFont(xSpec);
        pxFont->SetMetrics(12, 10, 2);
        return pxFont;
    }
    int32_t GetTextWidth(Weve::CFont*, const YStr& p_krText) override { return kiByteWidth * p_krText.GetLength(); }
    // Ignores the clip rectangle, so text outside it is recorded too, and leaves the optional
    // result rectangle untouched.
    void DrawText(Weve::CFont*, int32_t p_iX, int32_t p_iY, const YStr& p_krText, const YColor& p_krColor, const YRct&,
                  YRct*) override
    {
        m_axDrawn.push_back({p_krText.c_str(), p_iX, p_iY, p_krColor.GetARGB()});
    }
    // Returns the first call whose whole string matches, or null. The pointer goes stale when more
    // text is drawn or the list is cleared.
    const STextDrawn* Drawn(const char* p_pkText) const
    {
        for (const STextDrawn& krDrawn : m_axDrawn) {
            if (krDrawn.m_sText == p_pkText) {
                return &krDrawn;
            }
        }
        return nullptr;
    }

    std::vector<STextDrawn> m_axDrawn;
};

class CTextBoxTest : public CWindowTest
{
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        m_pxDesktop = Make<CRecWindow>("desk");
        Mgr().AddDevice(&m_xDevice, 0, 0, 400, 300, m_pxDesktop);
    }
    void TearDown() override
    {
        // The device is a member of the fixture, so it is taken out while the manager from the
        // base class is still there.
        Mgr().RemoveDevice(&m_xDevice);
        CWindowTest::TearDown();
    }
    template <class T>
    T* MakeOnDesktop(int32_t p_iWidth, int32_t p_iHeight)
    {
        T* pxWindow = Make<T>();
        m_pxDesktop->AddChild(pxWindow);
        pxWindow->SetSize(p_iWidth, p_iHeight);
        return pxWindow;
    }
    // Paints the window alone as the manager would, with the whole device as clip.
    void PaintAlone(Weve::CWindow* p_pxWindow)
    {
        m_xDevice.m_axDrawn.clear();
        Weve::CPaintContext xContext(&m_xDevice);
        const YPnt xAbs = p_pxWindow->GetAbsPos();
        const YPnt xOffset = p_pxWindow->GetClientOffset();
        xContext.SetClip(YRct(0, 0, 400, 300));
        // With the origin at the client area, layout positions turn into device positions: an item
        // at x = 16 is recorded at the window's absolute x + 16.
        xContext.SetOrigin(xAbs.x + xOffset.x, xAbs.y + xOffset.y);
        p_pxWindow->Paint(xContext);
    }

    // The size is repeated in AddDevice and in PaintAlone's clip; keep the three equal.
    CTextTestDevice m_xDevice{400, 300};
    CRecWindow* m_pxDesktop = nullptr;
};

}  // namespace wefatest
