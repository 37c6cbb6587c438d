// The manager's ghost list, the sign queues and the object names.
#include "clnObjects/clnGhost.h"
#include "clnObjects/clnModeView.h"
#include "clnObjects/clnObjDesc.h"
#include "clnObjects/clnObjMgr.h"

#include <cmath>

// Appends a ghost and returns its index for GetGhostIndex and SetGhostClass. The list owns the
// ghost, and the index holds until DeleteGhost empties the list. Without a mode the ghost keeps
// the owner its constructor gave it.
int32_t CObjMgr::AddGhost(const YStr& p_krsObjClass)
{
    auto pxGhost = std::make_unique<CGhost>(p_krsObjClass);
    if (const cln::IModeView* pkMode = GetMode()) {
        pxGhost->ZEM::CObjBase::SetOwner(pkMode->GetLocalPlayerID());
    }
    m_vpxGhosts.push_back(std::move(pxGhost));
    return NumGhosts() - 1;
}

// Leaves a single ghost at index 0. Pointers taken earlier from GetGhostIndex dangle after this
// call.
void CObjMgr::CreateGhost(const YStr& p_krsObjClass)
{
    DeleteGhost();
    AddGhost(p_krsObjClass);
}

void CObjMgr::DeleteGhost()
{
    m_vpxGhosts.clear();
}

CGhost* CObjMgr::GetGhostIndex(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < NumGhosts() ? m_vpxGhosts[static_cast<size_t>(p_iIndex)].get() : nullptr;
}

// False means either that the index is out of range or that the ghost refused the class.
bool CObjMgr::SetGhostClass(int32_t p_iIndex, const YStr& p_krsObjClass)
{
    CGhost* pxGhost = GetGhostIndex(p_iIndex);
    return pxGhost != nullptr && pxGhost->SetGhostClass(p_krsObjClass);
}

void CObjMgr::RenderSigns()
{
    const cln::IObjDescSource* pkDescs = m_rxServices.GetObjDescs();
    if (m_iDisguiseSignGfx != -1 && pkDescs != nullptr && m_pxObjRenderer != nullptr) {
        // The set sits in the upper 16 bits and the entry in the lower ones: 0x0003000A is set 3,
        // entry 10.
        const uint32_t dwId = static_cast<uint32_t>(m_iDisguiseSignGfx);
        const ZEM::CGfxSetEntry* pkEntry =
            pkDescs->GetEntry(static_cast<int32_t>(dwId >> 16), static_cast<int32_t>(dwId & 0xFFFF));
        const int32_t iGfxID = pkEntry != nullptr ? pkDescs->GetEntryGfxID(*pkEntry) : -1;
        const cln::IObjDesc* pkDesc = iGfxID >= 0 ? pkDescs->GetDesc(iGfxID) : nullptr;
        for (const Mat4& krMatrix : m_vxDisguiseSigns) {
            if (pkDesc == nullptr) {
                break;
            }
            cln::TObjDrawCall xCall;
            xCall.m_pkDesc = pkDesc;
            xCall.m_iGfxID = iGfxID;
            xCall.m_xTransform = krMatrix;
            m_pxObjRenderer->RenderComponent(xCall);
        }
    }
    // Emptied even when nothing could be drawn, so the queues cannot grow from pass to pass.
    m_vxDisguiseSigns.clear();
    m_vxAlarmSigns.clear();
}

void CObjMgr::RenderObjNames()
{
    cln::IObjDebugDraw* pxDraw = m_xOverlays.GetDebugDraw();
    if (!m_xSettings.m_bShowObjNames || pxDraw == nullptr) {
        return;
    }
    for (CObj* pxObj : m_vpxObjects) {
        uint32_t dwColor = 0;
        // The name table both decides whether a type is labelled and fills in dwColor for the text
        // below.
        if (pxDraw->TestSphereVisible(pxObj->GetPos(), 1.0f, cln::CObjOverlays::kfTextMaxDist) <= 0.0f ||
            !m_xNameTable.GetType(pxObj->GetType(), dwColor)) {
            continue;
        }
        float fX = 0.0f;
        float fY = 0.0f;
        // Converting NaN, infinity or a value outside int32_t to an integer is undefined. The
        // limit of 1.0e9 also leaves room for the + 1 of the shadow text.
        if (!pxDraw->Project(pxObj->GetPos(), fX, fY) || !std::isfinite(fX) || !std::isfinite(fY) ||
            std::fabs(fX) > 1.0e9f || std::fabs(fY) > 1.0e9f) {
            continue;
        }
        const int32_t iX = static_cast<int32_t>(fX);
        const int32_t iY = static_cast<int32_t>(fY);
        // The dark copy goes first, shifted by one, so the coloured name is drawn over it.
        pxDraw->DrawText2D(pxObj->GetName().c_str(), iX + 1, iY + 1, 0xA0000000u);
        pxDraw->DrawText2D(pxObj->GetName().c_str(), iX, iY, dwColor);
    }
    pxDraw->FlushLines();
}
