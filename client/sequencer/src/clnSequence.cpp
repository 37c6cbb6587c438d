/*
 * Builds and tears down a sequence and keeps its actors, cameras, created objects and hidden
 * handles. The constructor registers the sequence with the host's mode, creates its region and
 * turns the bitmap overlay on; the destructor takes these back. Actors and cameras sit in vectors
 * of unique_ptr, so a raw pointer handed out stays good while the vector grows, until its entry is
 * removed. Lookups by index, GUID or name answer null when nothing matches. The active camera is
 * kept as an index and brought into range when it is asked for.
 */
#include "clnSeq/clnSequence.h"

#include "clnObjects/clnCameraInfo.h"
#include "clnObjects/clnObjMgr.h"
#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemDayTime.h"
#include "clnSeq/clnSeqCamera.h"
#include "clnSeq/clnSeqEditorLinks.h"
#include "clnSeq/clnSeqActorObj.h"
#include "clnSeq/clnSeqHost.h"
#include "veskCore/veskCamParams.h"
#include "veskLogic/veskGameTimeSync.h"
#include "clnSeq/clnSeqSoundTrack.h"
#include "zem/zemTimeMgrBase.h"

#include <algorithm>
#include <cmath>

CSequence::CSequence(double p_fGameTime)
    : m_xCameraTrack(*this), m_xGlobalItems(*this), m_pxSavedCamera(std::make_unique<Vesk::CCameraParams>())
{
    const double fGameTime = cln::SeqFiniteOk(p_fGameTime, "sequence game time") ? p_fGameTime : 0.0;
    // Cuts the time down to a whole frame and adds a little, so that it lies just past the frame
    // boundary and rounding does not drop it into the frame before. At 30 frames a second, 1.05
    // would become frame 31, or about 1.0334.
    m_fStartTime = std::trunc(fGameTime * cln::kiSeqFramesPerSecond) / cln::kiSeqFramesPerSecond + 0.0001;
    SetLength(kfDefaultLength);
    m_fMarkOut = m_fLength;
    Clear();
    if (cln::ISeqMode* pxMode = cln::ISeqHost::Get().GetMode()) {
        pxMode->SetSequence(this);
    }
    m_xRegionGuid = cln::SeqNewGuid();
    if (cln::ISeqRegions* pxRegions = cln::SeqRegions()) {
        pxRegions->CreateRegion(YStr(kpkRegionName), m_xRegionGuid, kdwRegionFlags);
    }
    if (cln::ISeqScreenFilters* pxFilters = cln::SeqScreenFilters()) {
        pxFilters->ResetWideScreen();
        pxFilters->ClearBitmapOverlay();
        pxFilters->EnableBitmapOverlay(true);
    }
}

CSequence::~CSequence()
{
    cln::ISeqMode* pxMode = cln::ISeqHost::Get().GetMode();
    // Another sequence may have been set in the meantime; its registration must stay.
    if (pxMode != nullptr && pxMode->GetSequence() == this) {
        pxMode->SetSequence(nullptr);
    }
    Clear();
    if (cln::ISeqRegions* pxRegions = cln::SeqRegions()) {
        pxRegions->DeleteRegion(m_xRegionGuid);
    }
    if (cln::ISeqScreenFilters* pxFilters = cln::SeqScreenFilters()) {
        pxFilters->ClearBitmapOverlay();
        pxFilters->EnableBitmapOverlay(false);
    }
    // Nothing new is hidden while the hidden ones come back.
    m_dwOptions = 0;
    ShowHiddenObjects();
    m_xCameraTrack.Clear();
    m_xGlobalItems.Clear();
}

// Empties actors, cameras and created objects and loads the setup again. The camera track and the
// global items are left alone, so callers that want them gone clear them too.
void CSequence::Clear()
{
    if (CObjMgr* pxObjMgr = CObjMgr::Get()) {
        for (CClntHndl xHandle : m_vxCreatedObjs) {
            pxObjMgr->DeleteObj(xHandle);
        }
    }
    m_vxCreatedObjs.clear();
    m_vpxActors.clear();
    m_vpxCameras.clear();
    LoadSetup();
}

CActor* CSequence::AddActor(const CGuid& p_krObjGuid)
{
    return AddActor(cln::SeqActorObj().Find(p_krObjGuid), false);
}

// Null when the object does not exist. No check is made for an actor that already has this object.
CActor* CSequence::AddActor(CClntHndl p_xObj, bool p_bOwnsObj)
{
    if (!cln::SeqActorObj().Exists(p_xObj)) {
        return nullptr;
    }
    m_vpxActors.push_back(std::make_unique<CActor>(*this, p_xObj, p_bOwnsObj));
    return m_vpxActors.back().get();
}

void CSequence::DelActor(const CGuid& p_krGuid)
{
    const int32_t iIndex = FindActor(p_krGuid);
    if (iIndex >= 0) {
        // Done while the actor is still in the list and alive; after the erase there would be
        // nothing left to call.
        m_vpxActors[static_cast<size_t>(iIndex)]->RemoveLinkReferences();
        m_vpxActors.erase(m_vpxActors.begin() + iIndex);
    }
}

// Empties the same two lists as Clear, but deletes no created objects and has each actor release
// its object before the actor goes.
void CSequence::DropEntries()
{
    for (const std::unique_ptr<CActor>& krpxActor : m_vpxActors) {
        krpxActor->ReleaseObj();
    }
    m_vpxActors.clear();
    m_vpxCameras.clear();
}

int32_t CSequence::FindActor(const CGuid& p_krGuid) const
{
    for (int32_t i = 0; i < NumActors(); ++i) {
        if (m_vpxActors[static_cast<size_t>(i)]->GetGuid() == p_krGuid) {
            return i;
        }
    }
    return -1;
}

CActor* CSequence::GetActor(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < NumActors() ? m_vpxActors[static_cast<size_t>(p_iIndex)].get() : nullptr;
}

CActor* CSequence::GetActor(const CGuid& p_krGuid) const
{
    // An unknown GUID gives index -1, which the index lookup answers with null.
    return GetActor(FindActor(p_krGuid));
}

CActor* CSequence::GetActorByName(const YStr& p_krName) const
{
    for (const std::unique_ptr<CActor>& krpxActor : m_vpxActors) {
        if (krpxActor->GetName() == p_krName) {
            return krpxActor.get();
        }
    }
    return nullptr;
}

void CSequence::AddHiddenObj(CClntHndl p_xHandle)
{
    if (std::find(m_vxHiddenObjs.begin(), m_vxHiddenObjs.end(), p_xHandle) == m_vxHiddenObjs.end()) {
        m_vxHiddenObjs.push_back(p_xHandle);
    }
}

CSeqCamera* CSequence::AddCamera(const YStr& p_krName, const Vesk::CCameraParams& p_krParams)
{
    // The camera joins the list before Init runs, so Init already finds it among the sequence's
    // cameras.
    m_vpxCameras.push_back(std::make_unique<CSeqCamera>());
    m_vpxCameras.back()->Init(*this, p_krName, p_krParams);
    return m_vpxCameras.back().get();
}

void CSequence::DelCamera(const CGuid& p_krGuid)
{
    for (size_t i = 0; i < m_vpxCameras.size(); ++i) {
        if (m_vpxCameras[i]->GetGuid() == p_krGuid) {
            m_vpxCameras.erase(m_vpxCameras.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

CSeqCamera* CSequence::GetCamera(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < NumCameras() ? m_vpxCameras[static_cast<size_t>(p_iIndex)].get() : nullptr;
}

CSeqCamera* CSequence::GetCamera(const CGuid& p_krGuid) const
{
    // A camera without its record answers the zero GUID: it is named by none.
    if (p_krGuid == CGuid()) {
        return nullptr;
    }
    for (const std::unique_ptr<CSeqCamera>& krpxCamera : m_vpxCameras) {
        if (krpxCamera->GetGuid() == p_krGuid) {
            return krpxCamera.get();
        }
    }
    return nullptr;
}

CSeqCamera* CSequence::GetCameraByName(const YStr& p_krName) const
{
    for (const std::unique_ptr<CSeqCamera>& krpxCamera : m_vpxCameras) {
        if (krpxCamera->GetName() == p_krName) {
            return krpxCamera.get();
        }
    }
    return nullptr;
}

Vesk::CCameraParams* CSequence::GetActiveCamera()
{
    const CSeqCamera* pkCamera = GetActiveSeqCamera();
    CCameraInfo* pxInfo = pkCamera != nullptr ? pkCamera->GetCameraInfo() : nullptr;
    return pxInfo != nullptr ? pxInfo->GetCamera() : nullptr;
}

// Null when no camera is chosen, none exists or the editor is in camera mode.
CSeqCamera* CSequence::GetActiveSeqCamera()
{
    if (m_iActiveCamera < 0 || m_vpxCameras.empty() || (m_pxEditor != nullptr && m_pxEditor->IsCameraMode())) {
        return nullptr;
    }
    // The index can be left too high after a camera is deleted. Index 3 with two cameras becomes
    // 1, and the change is kept. The list is known not to be empty here, otherwise this would
    // store -1.
    if (m_iActiveCamera >= NumCameras()) {
        m_iActiveCamera = NumCameras() - 1;
    }
    return GetCamera(m_iActiveCamera);
}
