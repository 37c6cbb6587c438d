/*
 * Connects the information overlay to the client through two adapters. One turns the overlay's
 * drawing calls into calls on the scene that renders marks, circles and quads. The other answers
 * its questions about the overlay key and the client mode. It asks m_fnMode for the mode on each
 * such question instead of keeping the pointer, so a change of mode is followed, and each answer
 * has a fallback for when there is no mode.
 */
#include "clnApp/clnInfoOverlayApp.h"

#include "clnApp/clnClientMode.h"
#include "clnApp/clnGameInst.h"
#include "clnSeq/clnSequence.h"
#include "veskGfx/objects/veskSelectionSpans.h"
#include "veskGfx/veskDebrisScene.h"
#include "yem/yKeySensor.h"

namespace cln {

namespace {

constexpr float kfRingWidth = 2.0f;
constexpr float kfRingInnerV = 1.0f / 128.0f;
constexpr float kfRingOuterV = 13.0f / 128.0f;

}  // namespace

// Belongs before the QueueSelectionCircle calls of a pass: it clears the circle queue, so circles
// queued earlier would be lost.
void CInfoOverlayDrawApp::DrawQueuedMarks()
{
    m_rxScene.ResetJobStream();
    m_rxScene.ClearCircleQueue();
    m_rxScene.FlushGroundMarks();
}

void CInfoOverlayDrawApp::QueueSelectionCircle(const Vec3& p_krvCentre, float p_fSize, int32_t p_iColor)
{
    m_rxScene.QueueCircle(p_krvCentre, p_fSize, p_iColor);
}

// Despite its name this puts nothing in the circle queue; the ring goes to the scene's render call
// directly.
void CInfoOverlayDrawApp::QueueHoverCircle(const Vec3& p_krvCentre, float p_fSize, int32_t p_iColor)
{
    // The same U serves both edges, so a ring samples a single texture column chosen by its
    // colour, while V runs from 1/128 to 13/128.
    const float fU = Vesk::SelectionColumnU(p_iColor);
    m_rxScene.RenderSelectionRing(p_krvCentre, p_fSize, kfRingWidth, fU, kfRingInnerV, fU, kfRingOuterV);
}

void CInfoOverlayDrawApp::DrawCircles()
{
    m_rxScene.RenderSelectionSpans();
}

void CInfoOverlayDrawApp::DrawQuad(const SOverlayQuad& p_krQuad)
{
    // The overlay's corners run round the quad, the renderer's row by row.
    static constexpr int32_t kaiCorner[4] = {0, 1, 3, 2};
    float afUV[4][2];
    for (int32_t k = 0; k < 4; ++k) {
        // Swaps the last two corners: entry 2 takes overlay corner 3, and entry 3 takes corner 2.
        afUV[k][0] = p_krQuad.m_afU[kaiCorner[k]];
        afUV[k][1] = p_krQuad.m_afV[kaiCorner[k]];
    }
    m_rxScene.RenderSelectionCircles(p_krQuad.m_fLeft, p_krQuad.m_fTop, p_krQuad.m_fRight, p_krQuad.m_fBottom,
                                     p_krQuad.m_fDepth, afUV, p_krQuad.m_bAdditive);
}

void CInfoOverlayDrawApp::FlushJobs()
{
    m_rxScene.FlushJobStream();
}

bool CInfoOverlayModeHost::IsOverlayKeyDown()
{
    return KeySensor::IsKeyDown(kiOverlayKey);
}

void CInfoOverlayModeHost::GetSelection(CObjList& po_rxSelection)
{
    // The cast gives null both for no mode and for a mode that is not a game. The list is then
    // cleared, so the caller does not go on with an old selection.
    auto* pxGame = dynamic_cast<CGameInst*>(m_fnMode());
    if (pxGame != nullptr) {
        po_rxSelection = static_cast<const CObjList&>(pxGame->GetSelection());
    } else {
        po_rxSelection.Clear();
    }
}

bool CInfoOverlayModeHost::HasScapeMgr()
{
    const CClient* pkMode = m_fnMode();
    return pkMode != nullptr && pkMode->GetScapeMgr() != nullptr;
}

bool CInfoOverlayModeHost::IsSequencePlaying()
{
    const CClient* pkMode = m_fnMode();
    const CSequence* pkSequence = pkMode != nullptr ? pkMode->GetSequence() : nullptr;
    return pkSequence != nullptr && pkSequence->IsPlaying();
}

int32_t CInfoOverlayModeHost::GetLocalPlayer()
{
    const CClient* pkMode = m_fnMode();
    return pkMode != nullptr ? pkMode->GetLocalPlayerID() : -1;
}

int32_t CInfoOverlayModeHost::GetColorSlot(int32_t p_iPlayer)
{
    const CClient* pkMode = m_fnMode();
    // Without a mode the player number itself serves as the slot.
    return pkMode != nullptr ? pkMode->GetPlayerSlots().GetEntry(p_iPlayer) : p_iPlayer;
}

}  // namespace cln
