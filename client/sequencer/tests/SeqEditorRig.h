#pragma once
// The sequence editor's windows under test: the toolkit's window manager
// over a bitmap device, a recording stand-in of the track control, a data
// root holding the handle images, and a sequence with one actor.
#include "../../../Wefa/tests/WefaPlatformStandIn.h"
#include "SeqFakeObjs.h"
#include "SeqTestSupport.h"
#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemCtrlKinds.h"
#include "clnSeq/clnSeqGlobalTrack.h"
#include "clnSeq/clnSeqRulerLinks.h"
#include "clnSeq/clnSeqTrack.h"
#include "clnSeq/clnSeqTrackView.h"
#include "testing/tlTempDir.h"
#include "wefa/wefaBitmap.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaTrackCtrl.h"
#include "wefa/wefaWindowMgr.h"
#include "yem/yImage.h"

#include <cstring>
#include <string>
#include <vector>

namespace seqtest {

// What the windows, tracks and the ruler ask of the track control,
// recorded; the selection moves the drag handles as the editor's control
// does. With a ruler the key operations go to it.
class RecTrackView : public Weve::CTrackCtrl, public cln::ISeqRulerHost
{
public:
    CSequence* GetSequence() const override { return m_pxSequence; }
    bool IsEditMode() const override { return m_bEditMode; }
    void Refresh() override { m_vsJournal.push_back("refresh"); }
    void RefreshButtons() override {}
    void RefreshRulerKeys() override
    {
        m_vsJournal.push_back("ruler keys");
        if (m_pxRuler != nullptr) {
            m_pxRuler->RefreshKeys();
        }
    }
    void RedrawRuler() override { m_vsJournal.push_back("ruler"); }
    float GetPixelsPerFrame() const override { return m_pxSequence != nullptr ? m_fPixels : 0.0f; }
    int32_t GetMarkInFrame() const override
    {
        return m_pxSequence != nullptr ? cln::SeqFrameD(m_pxSequence->GetMarkIn()) : 0;
    }
    CItemCtrl* GetSelectedItem() const override
    {
        return dynamic_cast<CItemCtrl*>(Weve::CWindowMgr::Get().GetWindow(m_iSelected));
    }
    void OnItemDataChanged(CItemCtrl&) override { m_vsJournal.push_back("changed"); }
    int32_t GetRulerFrame() const override { return m_pxRuler != nullptr ? m_pxRuler->GetCurrentFrame() : 0; }
    const SeqKeyEntry* GetSelectedKeyEntry() const override
    {
        return m_pxRuler != nullptr ? m_pxRuler->GetSelectedKeyEntry() : m_pkSelectedKey;
    }
    void MoveSelectedKey(int32_t p_iFrame) override
    {
        m_vsJournal.push_back("move key " + std::to_string(p_iFrame));
        if (m_pxRuler != nullptr) {
            m_pxRuler->MoveSelectedKey(p_iFrame);
        }
    }
    void DeleteSelectedKey() override
    {
        m_vsJournal.push_back("delete key");
        if (m_pxRuler != nullptr) {
            m_pxRuler->DeleteSelectedKey();
        }
    }
    void RedrawTracks() override { m_vsJournal.push_back("tracks"); }
    void RelayoutAll() override { m_vsJournal.push_back("relayout"); }
    void SelectElement(Weve::CTrackElement* p_pxElement) override
    {
        CItemCtrl* pxPrevious = GetSelectedItem();
        CTrackCtrl::SelectElement(p_pxElement);
        auto* pxWindow = dynamic_cast<CItemCtrl*>(p_pxElement);
        m_iSelected = pxWindow != nullptr ? pxWindow->GetHandle() : 0;
        if (pxWindow != nullptr) {
            pxWindow->TakeSelectionFrom(pxPrevious);
            m_vsJournal.push_back("select");
        } else if (pxPrevious != nullptr) {
            pxPrevious->HideHandles();
        }
    }

    CSequence* m_pxSequence = nullptr;
    float m_fPixels = 4.0f;
    Weve::CWindowHandle m_iSelected = 0;
    const SeqKeyEntry* m_pkSelectedKey = nullptr;
    cln::ISeqRuler* m_pxRuler = nullptr;
    bool m_bEditMode = false;
    std::vector<std::string> m_vsJournal;
};

// A colour as the 4-bit device gives it back.
inline uint32_t PaintQuant(uint32_t p_dwColour)
{
    Weve::CBitmap xBitmap(1, 1, true);
    Weve::CBitmapDevice xDevice(xBitmap);
    xDevice.SetPixel(0, 0, YColor(p_dwColour));
    return xDevice.GetPixel(0, 0).GetARGB();
}

// A window painted alone into a bitmap of its size.
struct PaintedWindow
{
    explicit PaintedWindow(Weve::CWindow& p_rxWindow) : m_xBitmap(p_rxWindow.GetWidth(), p_rxWindow.GetHeight(), true)
    {
        Weve::CPaintContext xContext(&m_xDevice);
        xContext.SetClip(YRct(0, 0, p_rxWindow.GetWidth(), p_rxWindow.GetHeight()));
        p_rxWindow.Paint(xContext);
    }
    uint32_t At(int32_t p_iX, int32_t p_iY) { return m_xDevice.GetPixel(p_iX, p_iY).GetARGB(); }
    Weve::CBitmap m_xBitmap;
    Weve::CBitmapDevice m_xDevice{m_xBitmap};
};

// Colours of the handle images the rig writes (start inactive, start
// active, end inactive, end active); the device keeps them exactly.
inline constexpr uint32_t kadwRigImageColours[4] = {0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu};
inline constexpr int32_t kiRigImageWidth = 6;
inline constexpr int32_t kiRigImageHeight = 8;

inline bool RigWriteImage(const std::filesystem::path& p_krFile, uint32_t p_dwColour)
{
    YImage xImage;
    if (!xImage.Create(kiRigImageWidth, kiRigImageHeight, 32)) {
        return false;
    }
    uint8_t* pPixels = xImage.GetPixels();
    for (int32_t i = 0; i < kiRigImageWidth * kiRigImageHeight; ++i) {
        std::memcpy(pPixels + i * 4, &p_dwColour, 4);
    }
    std::filesystem::create_directories(p_krFile.parent_path());
    return xImage.SaveTGA(p_krFile.string().c_str());
}

// The window manager with a 640 x 240 desktop, a data root with the handle
// images, a sequence of 20 s shown by the recording view, and an actor.
class EditorRig
{
public:
    EditorRig()
    {
        const char* apkFiles[4] = {"seq_drag_start_inactive.tga", "seq_drag_start_active.tga",
                                   "seq_drag_end_inactive.tga", "seq_drag_end_active.tga"};
        for (int32_t i = 0; i < 4; ++i) {
            RigWriteImage(m_xRoot / "Data/Base/UI/Leveleditor" / apkFiles[i], kadwRigImageColours[i]);
        }
        m_xHost.m_sDataRoot = YStr(m_xRoot.Path().generic_string().c_str());
        Weve::CWindowMgr::ShutStatic();
        Weve::CWindowMgr::SetNextPlatform(&m_xPlatform);
        Weve::CWindowMgr::Get().SetScriptSystem(&m_xScripts);
        m_pxDesktop = new Weve::CWindow();
        Weve::CWindowMgr::Get().AddDevice(&m_xDevice, 0, 0, 640, 240, m_pxDesktop);
        m_pxView = new RecTrackView();
        m_pxSequence->SetLength(20.0);
        m_pxSequence->SetMarkOut(20.0);
        m_pxView->m_pxSequence = m_pxSequence.get();
        m_xHero = m_xObjs.Add("hero", 1);
        m_pxActor = m_pxSequence->AddActor(m_xObjs.GetGuid(m_xHero));
    }
    ~EditorRig()
    {
        Weve::CWindowMgr& rxMgr = Weve::CWindowMgr::Get();
        for (auto it = m_aiOwned.rbegin(); it != m_aiOwned.rend(); ++it) {
            delete rxMgr.GetWindow(*it);
        }
        delete m_pxView;
        m_pxSequence.reset();
        rxMgr.RemoveDevice(&m_xDevice);
        delete m_pxDesktop;
        Weve::CWindowMgr::ShutStatic();
        Weve::CWindowMgr::SetNextPlatform(nullptr);
    }
    EditorRig(const EditorRig&) = delete;
    EditorRig& operator=(const EditorRig&) = delete;

    // A window on the desktop at (x, y) of the size, deleted with the rig.
    template <class TWindow>
    TWindow* Place(TWindow* p_pxWindow, int32_t p_iX, int32_t p_iY, int32_t p_iWidth, int32_t p_iHeight)
    {
        m_aiOwned.push_back(p_pxWindow->GetHandle());
        m_pxDesktop->AddChild(p_pxWindow);
        p_pxWindow->SetPos(p_iX, p_iY);
        p_pxWindow->SetSize(p_iWidth, p_iHeight);
        p_pxWindow->SetVisible(true);
        return p_pxWindow;
    }
    // A global track of the type on the desktop at y 50, 500 x 30.
    CGlobalTrack* AddGlobalTrack(const char* p_pkType)
    {
        auto* pxTrack = new CGlobalTrack(m_pxView);
        pxTrack->SetAttrib("tracktype", p_pkType);
        return Place(pxTrack, 0, 50, 500, 30);
    }
    static void Input(uint32_t p_iMessage, int32_t p_iX, int32_t p_iY)
    {
        const auto iPos = static_cast<intptr_t>((static_cast<uint32_t>(p_iY) << 16) | (p_iX & 0xFFFF));
        Weve::CWindowMgr::Get().HandleInput(0, p_iMessage, p_iMessage == kiUp ? 0 : 1, iPos, 0, 0);
        Weve::CWindowMgr::Get().Tick();
    }
    static void Press(int32_t p_iX, int32_t p_iY)
    {
        Input(kiMove, p_iX, p_iY);
        Input(kiDown, p_iX, p_iY);
    }
    static void MoveTo(int32_t p_iX, int32_t p_iY) { Input(kiMove, p_iX, p_iY); }
    static void Release(int32_t p_iX, int32_t p_iY) { Input(kiUp, p_iX, p_iY); }

    static constexpr uint32_t kiMove = 512;
    static constexpr uint32_t kiDown = 513;
    static constexpr uint32_t kiUp = 514;

    tltest::CTempDir m_xRoot{"seq-editor-"};
    SeqHost m_xHost;
    FakeObjs m_xObjs;
    wefatest::CTestUIPlatform m_xPlatform;
    wefatest::CTestScriptSystem m_xScripts;
    Weve::CBitmap m_xBitmap{640, 240, true};
    Weve::CBitmapDevice m_xDevice{m_xBitmap};
    Weve::CWindow* m_pxDesktop = nullptr;
    RecTrackView* m_pxView = nullptr;
    std::unique_ptr<CSequence> m_pxSequence = std::make_unique<CSequence>(0.0);
    CClntHndl m_xHero;
    CActor* m_pxActor = nullptr;
    std::vector<Weve::CWindowHandle> m_aiOwned;
};

}  // namespace seqtest
