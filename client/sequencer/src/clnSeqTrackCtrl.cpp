// The track control's life, layout, sequence, ruler, modes, selection and
// script events.
#include "clnSeq/clnSeqTrackCtrl.h"

#include "clnObjects/clnObjMgr.h"
#include "clnSeq/clnItemCtrlKinds.h"
#include "clnSeq/clnSeqGlobalTrack.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSeqTrack.h"
#include "clnSeq/clnSequence.h"
#include "wefa/wefaBoxLayout.h"
#include "wefa/wefaTrackElement.h"
#include "wefa/wefaTrackTree.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowScript.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cmath>

namespace {

// Each name is a drag kind for NewItemCtrl, and its place in the array is its cell number in the
// header.
constexpr const char* kapkTopPalettes[] = {"Camera", "CameraEffect"};
constexpr const char* kapkBottomPalettes[] = {"Anim", "AnimAct", "VisPath", "WalkAct",  "Beam",    "RotAct",
                                              "Link", "Attr",    "Flags",   "FaceExpr", "LipSync", "ResetCloth"};
constexpr int32_t kiPaletteSpacing = 5;

YStr TrackCtrlCell(const char* p_pkFormat, int32_t p_iIndex)
{
    YStr sName;
    sName.Format(p_pkFormat, p_iIndex);
    return sName;
}

cln::ISeqMode* TrackCtrlMode()
{
    return cln::ISeqHost::Get().GetMode();
}

// The object manager may not exist, so callers must check for null.
cln::CCameraList* TrackCtrlCameras()
{
    CObjMgr* pxMgr = CObjMgr::Get();
    return pxMgr != nullptr ? &pxMgr->GetCameras() : nullptr;
}

}  // namespace

// Builds the palettes, then registers this control with the mode and the camera list; the
// destructor takes both links back.
CSeqTrackCtrl::CSeqTrackCtrl()
{
    BuildPalettes();
    if (Weve::CWindow* pxRightTop = FindNamedChild("right_top_container"); pxRightTop != nullptr) {
        m_iRightTop = pxRightTop->GetHandle();
    }
    if (cln::ISeqMode* pxMode = TrackCtrlMode()) {
        pxMode->SetSeqTrackCtrl(this);
    }
    if (cln::CCameraList* pxCameras = TrackCtrlCameras()) {
        pxCameras->SetEditor(this);
    }
}

// Clears the pointers that others hold to this control, so that none of them calls it after it is
// gone.
CSeqTrackCtrl::~CSeqTrackCtrl()
{
    // If another control has registered with the mode since, its entries stay.
    if (cln::ISeqMode* pxMode = TrackCtrlMode(); pxMode != nullptr && pxMode->GetSeqTrackCtrl() == this) {
        pxMode->SetSeqEdItemCtrl(nullptr);
        pxMode->SetSeqTrackCtrl(nullptr);
    }
    if (cln::CCameraList* pxCameras = TrackCtrlCameras()) {
        pxCameras->SetEditor(nullptr);
    }
    // GetSequence gives null for a sequence that has already died, so just a living one is
    // touched.
    if (CSequence* pxSequence = GetSequence(); pxSequence != nullptr && pxSequence->GetEditor() == this) {
        pxSequence->SetEditor(nullptr);
    }
    for (int32_t i = 0; i < NumTrackContainers(); ++i) {
        if (CTrackContainer* pxContainer = GetTrackContainer(i); pxContainer != nullptr) {
            pxContainer->SetTrackCtrl(nullptr);
        }
    }
    if (cln::ISeqRuler* pxRuler = GetRuler()) {
        pxRuler->SetTrackCtrl(nullptr);
    }
    m_vxActors.clear();
    m_aiContainers.clear();
}

// Names belong to the child entries, not to the windows. Null when no entry matches or the
// matching window is gone.
Weve::CWindow* CSeqTrackCtrl::FindNamedChild(const char* p_pkName) const
{
    for (int32_t i = 0; i < NumChildWindows(); ++i) {
        const Weve::SChildEntry* pkEntry = GetChildEntry(i);
        if (pkEntry != nullptr && pkEntry->m_sName == p_pkName) {
            return Weve::CWindowMgr::Get().GetWindow(pkEntry->m_iHandle);
        }
    }
    return nullptr;
}

Weve::CWindow* CSeqTrackCtrl::GetRightTopContainer() const
{
    return Weve::CWindowMgr::Get().GetWindow(m_iRightTop);
}

void CSeqTrackCtrl::BuildPalettes()
{
    // The last argument must equal the array's length, here 2 and 12; a larger one would read past
    // its end.
    AddPalettes("top_header_container", 2, kapkTopPalettes, 2);
    AddPalettes("bottom_header_container", 5, kapkBottomPalettes, 12);
}

// A box layout "main": the margin, then the cells "item_<n>" of palette
// width with the spacing between them.
void CSeqTrackCtrl::AddPalettes(const char* p_pkContainer, int32_t p_iMargin, const char* const* p_ppkKinds,
                                int32_t p_iCount)
{
    Weve::CWindow* pxContainer = FindNamedChild(p_pkContainer);
    // A window without this container simply gets no palettes.
    if (pxContainer == nullptr) {
        return;
    }
    auto* pxLayout = new Weve::CBoxLayout("main");
    pxLayout->AddBox("main", Weve::BT_Fixed, static_cast<float>(p_iMargin), "margin_start");
    for (int32_t i = 0; i < p_iCount; ++i) {
        // Spacing comes before each cell but the first. With margin 2 and cell width w, item_0
        // starts at 2 and item_1 at 2 + w + 5.
        if (i > 0) {
            pxLayout->AddBox("main", Weve::BT_Fixed, static_cast<float>(kiPaletteSpacing),
                             TrackCtrlCell("spacing_%d", i));
        }
        pxLayout->AddBox("main", Weve::BT_Fixed, static_cast<float>(kiPaletteWidth), TrackCtrlCell("item_%d", i));
    }
    pxLayout->AddBox("main", Weve::BT_Fixed, static_cast<float>(p_iMargin), "margin_end");
    // The layout must be in place before the palettes are added, since they are assigned to its
    // cells by name.
    pxContainer->SetLayoutMgr(pxLayout);
    for (int32_t i = 0; i < p_iCount; ++i) {
        CItemCtrl* pxPalette = cln::NewItemCtrl(YStr(p_ppkKinds[i]));
        // A kind that cannot be made leaves its cell empty, and the others keep their places.
        if (pxPalette == nullptr) {
            continue;
        }
        pxPalette->SetPalette(true);
        const YStr sCell = TrackCtrlCell("item_%d", i);
        pxContainer->AddChildWithLayout(pxPalette->GetHandle(), sCell, sCell);
    }
}

// The pointer is handed out just while the life record says the sequence is alive.
CSequence* CSeqTrackCtrl::GetSequence() const
{
    return m_xSequenceLife != nullptr && m_xSequenceLife->m_bAlive ? m_pxSequence : nullptr;
}

void CSeqTrackCtrl::SetSequence(CSequence* p_pxSequence)
{
    // The groups go while GetSequence still answers the old sequence.
    RemoveAllActorGroups();
    // Setting the same sequence again skips this, and an old sequence that has since got another
    // editor keeps it.
    if (CSequence* pxOld = GetSequence(); pxOld != nullptr && pxOld != p_pxSequence && pxOld->GetEditor() == this) {
        pxOld->SetEditor(nullptr);
    }
    m_pxSequence = p_pxSequence;
    m_xSequenceLife = p_pxSequence != nullptr ? p_pxSequence->GetLife().Get() : nullptr;
    // The new sequence is already stored, so a script that asks for it here gets the new one.
    OnUpdateControlPanel();
    if (p_pxSequence != nullptr) {
        p_pxSequence->SetEditor(this);
    }
    if (cln::ISeqRuler* pxRuler = GetRuler()) {
        pxRuler->SetSequence(p_pxSequence);
    }
    // Comes last because the tracks rebuild their windows now, and placing them needs the scale
    // and mark in of the stored sequence.
    HandSequenceToContainers();
}

void CSeqTrackCtrl::HandSequenceToContainers()
{
    CSequence* pxSequence = GetSequence();
    for (int32_t i = 0; i < NumTrackContainers(); ++i) {
        if (CTrackContainer* pxContainer = GetTrackContainer(i); pxContainer != nullptr) {
            pxContainer->SetSequence(pxSequence);
        }
    }
}

// A ruler that is a window is checked through its handle, so a destroyed one gives null. Handle 0
// means it is no window, and the pointer is returned as it is.
cln::ISeqRuler* CSeqTrackCtrl::GetRuler() const
{
    if (m_iRuler != 0 && Weve::CWindowMgr::Get().GetWindow(m_iRuler) == nullptr) {
        return nullptr;
    }
    return m_pxRuler;
}

void CSeqTrackCtrl::SetRuler(cln::ISeqRuler* p_pxRuler)
{
    // The old ruler is fetched through GetRuler, so one that was destroyed is not called.
    if (cln::ISeqRuler* pxOld = GetRuler(); pxOld != nullptr && pxOld != p_pxRuler) {
        pxOld->SetTrackCtrl(nullptr);
    }
    m_pxRuler = p_pxRuler;
    // The ruler interface is not a window type, so a cast finds out whether there is a handle to
    // watch.
    const auto* pkWindow = dynamic_cast<const Weve::CWindow*>(p_pxRuler);
    m_iRuler = pkWindow != nullptr ? pkWindow->GetHandle() : 0;
    if (p_pxRuler != nullptr) {
        p_pxRuler->SetTrackCtrl(this);
    }
}

void CSeqTrackCtrl::SetEditMode(bool p_bOn)
{
    m_bEditMode = p_bOn;
    RedrawRuler();
    OnUpdateControlPanel();
}

void CSeqTrackCtrl::SetCamMode(bool p_bOn)
{
    m_bCamMode = p_bOn;
    OnUpdateControlPanel();
}

// Adding a container twice keeps one entry but sets its control again. The sequence is not passed
// on here; HandSequenceToContainers does that.
void CSeqTrackCtrl::AddTrackContainer(CTrackContainer* p_pxContainer)
{
    if (p_pxContainer == nullptr) {
        return;
    }
    const Weve::CWindowHandle iContainer = p_pxContainer->GetHandle();
    if (std::find(m_aiContainers.begin(), m_aiContainers.end(), iContainer) == m_aiContainers.end()) {
        m_aiContainers.push_back(iContainer);
    }
    p_pxContainer->SetTrackCtrl(this);
}

// Null for a bad index and also for a container whose window is gone, which is why the loops test
// each result.
CTrackContainer* CSeqTrackCtrl::GetTrackContainer(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= NumTrackContainers()) {
        return nullptr;
    }
    return dynamic_cast<CTrackContainer*>(
        Weve::CWindowMgr::Get().GetWindow(m_aiContainers[static_cast<size_t>(p_iIndex)]));
}

// The toolkit's selection first; then the desktop, the script, the ruler
// and the drag handles follow the new window.
void CSeqTrackCtrl::SelectElement(Weve::CTrackElement* p_pxElement)
{
    // The toolkit clears the old selection through the notification first:
    // that inner call only clears.
    if (m_bSelecting) {
        CTrackCtrl::SelectElement(p_pxElement);
        return;
    }
    CItemCtrl* pxPrevious = GetSelectedItem();
    auto* pxWindow = dynamic_cast<CItemCtrl*>(p_pxElement);
    // The toolkit's selection may run code that deletes the window, so the handle is remembered
    // and looked up again afterwards. From there on pxWindow is null if the window did not
    // survive.
    const Weve::CWindowHandle iWindow = pxWindow != nullptr ? pxWindow->GetHandle() : 0;
    m_bSelecting = true;
    CTrackCtrl::SelectElement(p_pxElement);
    m_bSelecting = false;
    pxWindow = dynamic_cast<CItemCtrl*>(Weve::CWindowMgr::Get().GetWindow(iWindow));
    // Just the control registered with the mode may change the mode's selected item.
    if (cln::ISeqMode* pxMode = TrackCtrlMode(); pxMode != nullptr && pxMode->GetSeqTrackCtrl() == this) {
        pxMode->SetSeqEdItemCtrl(pxWindow);
    }
    OnItemCtrlSelect(pxWindow);
    if (cln::ISeqRuler* pxRuler = GetRuler()) {
        pxRuler->SetItem(pxWindow);
    }
    // Stored after the script and ruler calls, so GetSelectedItem asked from within them still
    // answers the earlier item.
    m_iSelected = pxWindow != nullptr ? pxWindow->GetHandle() : 0;
    if (pxWindow != nullptr) {
        // The new window takes over from the previous one; when nothing is selected, the previous
        // one just hides its handles.
        pxWindow->TakeSelectionFrom(pxPrevious);
    } else if (pxPrevious != nullptr) {
        pxPrevious->HideHandles();
    }
}

// The tree frees every node: the groups must not keep theirs.
void CSeqTrackCtrl::Reset()
{
    m_vxActors.clear();
    CTrackCtrl::Reset();
}

// If the selected element goes, the mode and the ruler drop it before the toolkit removes it, so
// that neither keeps a pointer to it. The script is not told.
void CSeqTrackCtrl::RemoveElement(Weve::CTrackElement* p_pxElement)
{
    if (p_pxElement != nullptr && p_pxElement->GetHandle() == m_iSelected) {
        m_iSelected = 0;
        if (cln::ISeqMode* pxMode = TrackCtrlMode(); pxMode != nullptr && pxMode->GetSeqTrackCtrl() == this) {
            pxMode->SetSeqEdItemCtrl(nullptr);
        }
        if (cln::ISeqRuler* pxRuler = GetRuler()) {
            pxRuler->SetItem(nullptr);
        }
    }
    CTrackCtrl::RemoveElement(p_pxElement);
}

// Looked up by handle, so a selected window that was destroyed gives null.
CItemCtrl* CSeqTrackCtrl::GetSelectedItem() const
{
    return dynamic_cast<CItemCtrl*>(Weve::CWindowMgr::Get().GetWindow(m_iSelected));
}

// Does what RedrawTracks does and also lets the script update the control panel.
void CSeqTrackCtrl::Refresh()
{
    InvalidateWindow();
    for (int32_t i = 0; i < NumTrackContainers(); ++i) {
        if (CTrackContainer* pxContainer = GetTrackContainer(i); pxContainer != nullptr) {
            pxContainer->InvalidateWindow();
        }
    }
    OnUpdateControlPanel();
}

void CSeqTrackCtrl::RedrawTracks()
{
    InvalidateWindow();
    for (int32_t i = 0; i < NumTrackContainers(); ++i) {
        if (CTrackContainer* pxContainer = GetTrackContainer(i); pxContainer != nullptr) {
            pxContainer->InvalidateWindow();
        }
    }
}

// Places every item window again from its element, as needed when the scale or the marks have
// changed and the old pixel positions no longer fit.
void CSeqTrackCtrl::RelayoutAll()
{
    // Placing a window may delete none, but resolve each by handle anyway.
    std::vector<Weve::CWindowHandle> aiElements;
    for (int32_t i = 0; i < NumTrackElements(); ++i) {
        if (Weve::CTrackElement* pxElement = GetTrackElement(i); pxElement != nullptr) {
            aiElements.push_back(pxElement->GetHandle());
        }
    }
    for (const Weve::CWindowHandle iElement : aiElements) {
        if (auto* pxWindow = dynamic_cast<CItemCtrl*>(Weve::CWindowMgr::Get().GetWindow(iElement))) {
            pxWindow->Place(false);
        }
    }
    RedrawTracks();
}

void CSeqTrackCtrl::RefreshRulerKeys()
{
    if (cln::ISeqRuler* pxRuler = GetRuler()) {
        pxRuler->RefreshKeys();
    }
}

void CSeqTrackCtrl::RedrawRuler()
{
    if (cln::ISeqRuler* pxRuler = GetRuler()) {
        pxRuler->Redraw();
    }
}

// Answers 0 without a ruler, which is also a real frame number.
int32_t CSeqTrackCtrl::GetRulerFrame() const
{
    const cln::ISeqRuler* pkRuler = GetRuler();
    return pkRuler != nullptr ? pkRuler->GetCurrentFrame() : 0;
}

const SeqKeyEntry* CSeqTrackCtrl::GetSelectedKeyEntry() const
{
    const cln::ISeqRuler* pkRuler = GetRuler();
    return pkRuler != nullptr ? pkRuler->GetSelectedKeyEntry() : nullptr;
}

void CSeqTrackCtrl::MoveSelectedKey(int32_t p_iFrame)
{
    if (cln::ISeqRuler* pxRuler = GetRuler()) {
        pxRuler->MoveSelectedKey(p_iFrame);
    }
}

void CSeqTrackCtrl::DeleteSelectedKey()
{
    if (cln::ISeqRuler* pxRuler = GetRuler()) {
        pxRuler->DeleteSelectedKey();
    }
}

// Without a view the width counts as 0, which gives scale 0; drops then land on mark in.
float CSeqTrackCtrl::GetPixelsPerFrame() const
{
    const Weve::CWindow* pkView = GetView();
    return cln::SeqPixelsPerFrame(pkView != nullptr ? pkView->GetWidth() : 0, GetSequence());
}

int32_t CSeqTrackCtrl::GetMarkInFrame() const
{
    const CSequence* pkSequence = GetSequence();
    return pkSequence != nullptr ? cln::SeqFrameD(pkSequence->GetMarkIn()) : 0;
}

void CSeqTrackCtrl::UpdateRulerFromTime()
{
    const CSequence* pkSequence = GetSequence();
    cln::ISeqRuler* pxRuler = GetRuler();
    if (pkSequence == nullptr || pxRuler == nullptr) {
        return;
    }
    // Rounds to the nearest frame, so a time that falls just short through floating point still
    // counts: 29.9999 gives 30.
    const double fFrame = std::rint(pkSequence->GetTime() * cln::kiSeqFramesPerSecond);
    // A time that is not finite puts the ruler on frame 0; others are held to the 32-bit range
    // before the cast.
    const double fClamped = std::isfinite(fFrame) ? std::clamp(fFrame, -2147483648.0, 2147483647.0) : 0.0;
    pxRuler->SetRulerPos(static_cast<int32_t>(fClamped), false);
}

// ---- script events ----

// True when the script has the method (it ran, or failed and showed it).
bool CSeqTrackCtrl::CallScript(const char* p_pkMethod, CItemCtrl* p_pxWindow)
{
    Weve::CWindowScriptObject* pxScript = GetScriptObject();
    // Without a script object or a running script system the answer is the same as for a missing
    // method, so callers use their fallback.
    if (pxScript == nullptr || !Weve::CWindowMgr::Get().ScriptSystemRunning()) {
        return false;
    }
    Weve::SScriptArgs xArgs;
    xArgs.m_pxWindow = p_pxWindow;
    const int32_t iAnswer = pxScript->CallMethod(p_pkMethod, xArgs);
    if (iAnswer == Weve::kiScriptFailed) {
        Weve::CWindowMgr::Get().ShowScriptError();
    }
    // A failed call still counts as handled, so the fallback does not run after a script error.
    return iAnswer != Weve::kiScriptNoMethod;
}

// The window is null when the selection was cleared, so the script method must cope with none.
void CSeqTrackCtrl::OnItemCtrlSelect(CItemCtrl* p_pxWindow)
{
    CallScript("OnItemCtrlSelect", p_pxWindow);
}

void CSeqTrackCtrl::OnItemDataChanged(CItemCtrl& p_rxWindow)
{
    // A script that has the method takes over the whole reaction, repainting included; the heads
    // are repainted here just when it has none.
    if (!CallScript("OnItemDataChanged", &p_rxWindow)) {
        RepaintActorHeads();
    }
}

// Heads are kept as handles, so those already destroyed are skipped.
void CSeqTrackCtrl::RepaintActorHeads()
{
    for (const SActorEntry& krEntry : m_vxActors) {
        if (Weve::CWindow* pxHead = Weve::CWindowMgr::Get().GetWindow(krEntry.m_iHead); pxHead != nullptr) {
            pxHead->InvalidateWindow();
        }
    }
}

// The sequence and camera arguments are the script class's to pass.
void CSeqTrackCtrl::OnUpdateCameraView(CSequence& p_rxSequence, const Vesk::CCameraParams& p_krCamera)
{
    (void)p_rxSequence;
    (void)p_krCamera;
    CallScript("OnUpdateCameraView", nullptr);
}

// The script gets no window and has to ask the control for its state. Called after a change of
// sequence, edit mode or camera mode, and from Refresh.
void CSeqTrackCtrl::OnUpdateControlPanel()
{
    CallScript("OnUpdateControlPanel", nullptr);
}

// Accepts null, so it can be called while no editor is open. Groups of vanished actors are dropped
// first, then the ruler follows the sequence's time.
void cln::SeqEditorFrame(CSeqTrackCtrl* p_pxCtrl)
{
    if (p_pxCtrl != nullptr) {
        p_pxCtrl->DropGoneActors();
        p_pxCtrl->UpdateRulerFromTime();
    }
}
