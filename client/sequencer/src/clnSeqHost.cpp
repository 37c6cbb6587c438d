/*
 * Gives the sequencer one way to reach the surrounding client: calls go through ISeqHost::Get(),
 * which yields the host handed to Set() or a plain ISeqHost when there is none. The Seq...
 * accessors fetch a service from that host and may return null, noting an absent service once in
 * the log. The base methods shown here reach the object manager and the client mode where they
 * can. The host pointer and the GUID source are file-wide state, changed through their setters.
 */
#include "clnSeq/clnSeqHost.h"

#include "clnObjects/clnObjGuid.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjSelection.h"
#include "clnObjects/clnObjServices.h"
#include "clnSeq/clnSeqKinds.h"
#include "veskCore/veskCamParams.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace {

cln::ISeqHost* g_pxSeqHost = nullptr;
cln::SeqGuidSource g_pfSeqGuidSource = nullptr;

// Passes the pointer through unchanged, null included, so callers still have to test it. Each
// accessor brings its own flag, which keeps one absent service from silencing the message for
// another.
template <class T>
T* SeqService(T* p_pxService, bool& p_rbLogged, const char* p_pkName)
{
    if (p_pxService == nullptr) {
        cln::SeqLogAbsent(p_rbLogged, p_pkName);
    }
    return p_pxService;
}

}  // namespace

namespace cln {

// The flag belongs to the caller and has to outlive the call, hence the function statics at the
// call sites. Once it is true the function does nothing.
void SeqLogAbsent(bool& p_rbLogged, const char* p_pkWhat, const char* p_pkChannel)
{
    if (!p_rbLogged) {
        p_rbLogged = true;
        YLogHook::Log(p_pkChannel, kiLogInfo, "absent: %s", p_pkWhat);
    }
}

Vec3 SeqViewLookAt()
{
    Vesk::CCameraParams xCamera;
    if (!ISeqHost::Get().GetViewCamera(xCamera)) {
        // Without a camera the result is the origin, which a caller cannot tell from a camera that
        // really looks there.
        return Vec3(0.0f, 0.0f, 0.0f);
    }
    return Vec3(static_cast<float>(xCamera.GetValue(Vesk::CCameraParams::kiLookAtX)),
                static_cast<float>(xCamera.GetValue(Vesk::CCameraParams::kiLookAtY)),
                static_cast<float>(xCamera.GetValue(Vesk::CCameraParams::kiLookAtZ)));
}

void ISeqHost::SetMarkerShapes(bool p_bOn)
{
    (void)p_bOn;
    static bool s_bLogged = false;
    SeqLogAbsent(s_bLogged, "the object manager's marker shapes");
}

// Null means either no mode or a mode without a selection; SelectOnly and Unselect then do
// nothing.
CObjSelection* ISeqHost::ModeSelection()
{
    static bool s_bLogged = false;
    ISeqMode* pxMode = GetMode();
    CObjSelection* pxSelection = pxMode != nullptr ? pxMode->GetModeSelection() : nullptr;
    if (pxSelection == nullptr) {
        SeqLogAbsent(s_bLogged, "the client mode's selection");
    }
    return pxSelection;
}

void ISeqHost::SelectOnly(CObj& p_rxObj)
{
    if (CObjSelection* pxSelection = ModeSelection()) {
        pxSelection->Select(p_rxObj.GetHandle());
    }
}

void ISeqHost::Unselect(CObj& p_rxObj)
{
    if (CObjSelection* pxSelection = ModeSelection()) {
        pxSelection->RemEntry(p_rxObj.GetHandle());
    }
}

// One line for both video calls.
static bool s_bVideoLogged = false;

void ISeqHost::SetVideoActive(bool p_bActive)
{
    (void)p_bActive;
    SeqLogAbsent(s_bVideoLogged, "the application's video renderer");
}

void ISeqHost::PlayVideoFile(const YStr& p_krName, bool p_bQueue)
{
    (void)p_krName;
    (void)p_bQueue;
    SeqLogAbsent(s_bVideoLogged, "the application's video renderer");
}

bool ISeqHost::SendToServer(const CEvtPointer& p_krMsg)
{
    CObjMgr* pxMgr = CObjMgr::Get();
    if (pxMgr == nullptr) {
        static bool s_bLogged = false;
        SeqLogAbsent(s_bLogged, "the connection to the game server");
        return false;
    }
    return pxMgr->GetServices().SendToServer(p_krMsg);
}

const ZEM::IVisPathHeights* ISeqHost::GetTerrainHeights()
{
    CObjMgr* pxMgr = CObjMgr::Get();
    return pxMgr != nullptr ? pxMgr->GetServices().GetTerrainHeights() : nullptr;
}

ISeqHost& ISeqHost::Get()
{
    // Stands in while no host is set, so Get() can return a reference and callers need no null
    // test.
    static ISeqHost s_xNoHost;
    return g_pxSeqHost != nullptr ? *g_pxSeqHost : s_xNoHost;
}

void ISeqHost::Set(ISeqHost* p_pxHost)
{
    g_pxSeqHost = p_pxHost;
}

ZEM::CTimeMgrBase* SeqTimeMgr()
{
    static bool s_bLogged = false;
    return SeqService(ISeqHost::Get().GetTimeMgr(), s_bLogged, "time manager");
}

ISeqRegions* SeqRegions()
{
    static bool s_bLogged = false;
    return SeqService(ISeqHost::Get().GetRegions(), s_bLogged, "sequence regions");
}

ISeqWeather* SeqWeather()
{
    static bool s_bLogged = false;
    return SeqService(ISeqHost::Get().GetWeather(), s_bLogged, "weather effect");
}

ISeqScreenFilters* SeqScreenFilters()
{
    static bool s_bLogged = false;
    return SeqService(ISeqHost::Get().GetScreenFilters(), s_bLogged, "sequencer screen filters");
}

CGuid SeqNewGuid()
{
    CGuid xGuid;
    const SeqGuidSource pfSource = g_pfSeqGuidSource != nullptr ? g_pfSeqGuidSource : &MakeNewGuid;
    if (!pfSource(xGuid)) {
        YLogHook::Log(kpkSeqChannel, kiLogError, "no GUID for a new sequence element");
        // A failed source may have written part of the GUID, so it is reset to a default one
        // before it is returned.
        xGuid = CGuid();
    }
    return xGuid;
}

// Returns the previous source so that a caller can put it back later. Null selects MakeNewGuid.
SeqGuidSource SetSeqGuidSource(SeqGuidSource p_pfSource)
{
    const SeqGuidSource pfOld = g_pfSeqGuidSource;
    g_pfSeqGuidSource = p_pfSource;
    return pfOld;
}

}  // namespace cln
