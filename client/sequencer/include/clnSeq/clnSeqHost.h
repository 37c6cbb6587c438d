#pragma once
// What the sequencer needs of the layers above it: the current client mode
// (which holds the current sequence), the time manager and its
// synchroniser, and the region, weather and screen-filter services. The
// application installs a host; every service it lacks is logged once as
// absent and its steps are skipped.
#include "clnSeq/clnSeqKinds.h"
#include "clnSeq/clnSeqSoundTrack.h"
#include "yem/yGuid.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <memory>
#include <vector>

class CEvtPointer;
class CFXSeqFilterBitmap;
class CObj;
class CObjSelection;
class CFXSeqFilterFade;
class CFXSeqFilterSubTitle;
class CFXSeqFilterWideScreen;
class CSequence;
class CSeqTrackCtrl;
class YConfig;

namespace Vesk {
class CCameraParams;
class CGameTimeSync;
}  // namespace Vesk

namespace Weve {
class CWindow;
}

namespace ZEM {
class IDesktopSeqEdItemCtrl;
class IVisPathHeights;
class CRegionBase;
class CTimeMgrBase;
}  // namespace ZEM

namespace cln {

// The client mode's current sequence and sequence editor.
class ISeqMode
{
public:
    virtual ~ISeqMode() = default;
    // IModeView's kinds: 1 the game mode, 0 the level editor.
    virtual int32_t GetModeKind() const = 0;
    virtual void SetSequence(CSequence* p_pxSequence) = 0;
    virtual CSequence* GetSequence() const = 0;
    virtual void SetSeqTrackCtrl(CSeqTrackCtrl* p_pxCtrl) = 0;
    virtual CSeqTrackCtrl* GetSeqTrackCtrl() const = 0;
    // The desktop feeds input and frames to the selected item window; null
    // lets go of it.
    virtual void SetSeqEdItemCtrl(ZEM::IDesktopSeqEdItemCtrl* p_pxWindow) { (void)p_pxWindow; }
    // The mode's object selection; null where it has none.
    virtual CObjSelection* GetModeSelection() { return nullptr; }
};

// The sequence's own region in the client region manager.
class ISeqRegions
{
public:
    virtual ~ISeqRegions() = default;
    virtual void CreateRegion(const YStr& p_krName, const CGuid& p_krGuid, uint32_t p_dwFlags) = 0;
    virtual bool HasRegion(const CGuid& p_krGuid) const = 0;
    virtual void DeleteRegion(const CGuid& p_krGuid) = 0;
    // Null when none is registered under the GUID.
    virtual ZEM::CRegionBase* FindRegion(const CGuid& p_krGuid) = 0;
    // Registers a copy under the region's own GUID.
    virtual void AddRegion(const ZEM::CRegionBase& p_krRegion) = 0;
    // The names of the mode's regions, in list order.
    virtual std::vector<YStr> GetRegionNames() const = 0;
};

// The weather effect: type 1 snow, 2 rain; intensity 0..100.
class ISeqWeather
{
public:
    virtual ~ISeqWeather() = default;
    virtual void Enable(bool p_bOn) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetType(int32_t p_iType) = 0;
    virtual int32_t GetType() const = 0;
    virtual void SetIntensity(int32_t p_iIntensity) = 0;
    virtual int32_t GetIntensity() const = 0;
};

// The sequencer's screen filters as the sequence itself drives them.
class ISeqScreenFilters
{
public:
    virtual ~ISeqScreenFilters() = default;
    virtual void ResetWideScreen() = 0;
    virtual void ClearBitmapOverlay() = 0;
    virtual void EnableBitmapOverlay(bool p_bOn) = 0;
    // The filters the items drive; null where the application has none.
    virtual CFXSeqFilterFade* GetFade() { return nullptr; }
    virtual CFXSeqFilterWideScreen* GetWideScreen() { return nullptr; }
    virtual CFXSeqFilterBitmap* GetBitmap() { return nullptr; }
    virtual CFXSeqFilterSubTitle* GetSubTitle() { return nullptr; }
};

class ISeqHost
{
public:
    virtual ~ISeqHost() = default;

    // Null while no mode runs.
    virtual ISeqMode* GetMode() { return nullptr; }
    virtual ZEM::CTimeMgrBase* GetTimeMgr() { return nullptr; }
    virtual Vesk::CGameTimeSync* GetTimeSync() { return nullptr; }
    virtual ISeqRegions* GetRegions() { return nullptr; }
    virtual ISeqWeather* GetWeather() { return nullptr; }
    virtual ISeqScreenFilters* GetScreenFilters() { return nullptr; }
    // A player for a sequence's sound track; null where there is none.
    virtual std::unique_ptr<ISeqSoundTrack> NewSoundTrack() { return nullptr; }
    // The client's current view camera; false while there is none.
    virtual bool GetViewCamera(Vesk::CCameraParams& po_rxCamera)
    {
        (void)po_rxCamera;
        return false;
    }
    // Frame capture on the engine's capture module (mode 2: every frame to
    // files under the path); false when it cannot start.
    virtual bool StartCapture(const YStr& p_krPath, int32_t p_iMode)
    {
        (void)p_krPath;
        (void)p_iMode;
        return false;
    }
    virtual void StopCapture() {}
    // Where "/Data/Base/..." lies; empty without a root.
    virtual YStr GetDataRoot() { return YStr(); }
    // The program's configuration; null where there is none (settings then
    // read as their defaults).
    virtual YConfig* GetConfig() { return nullptr; }
    // The object manager's marker-shape drawing: off while a sequence
    // plays. Logged absent until the object manager draws them.
    virtual void SetMarkerShapes(bool p_bOn);
    // The object becomes the only one in the client mode's selection.
    // Logged absent while no mode with a selection runs.
    virtual void SelectOnly(CObj& p_rxObj);
    // The object leaves the client mode's selection; logged absent as above.
    virtual void Unselect(CObj& p_rxObj);
    // The application's video renderer: on or off (off closes the running
    // video), and a file below "/Data/Base/" played at once or queued.
    // Logged absent where the application has none.
    virtual void SetVideoActive(bool p_bActive);
    virtual void PlayVideoFile(const YStr& p_krName, bool p_bQueue);
    // The current client mode's desktop window; null without one.
    virtual Weve::CWindow* GetDesktopWindow() { return nullptr; }
    // The client mode's desktop in pixels; false without one.
    virtual bool GetScreenSize(int32_t& po_riWidth, int32_t& po_riHeight)
    {
        (void)po_riWidth;
        (void)po_riHeight;
        return false;
    }
    // The material manager's material of a picture below the data root
    // (state word 0x702); -1 where there is none.
    virtual int32_t GetPictureMaterial(const YStr& p_krFile)
    {
        (void)p_krFile;
        return -1;
    }

    // A message to the game server through the object manager's services;
    // false (logged) without them.
    virtual bool SendToServer(const CEvtPointer& p_krMsg);
    // The current mode's ground heights and sea level, from the object
    // manager's services; null without them.
    virtual const ZEM::IVisPathHeights* GetTerrainHeights();

    // The installed host, or one that has nothing; null uninstalls.
    static ISeqHost& Get();
    static void Set(ISeqHost* p_pxHost);

private:
    // The current mode's selection; logged absent once when there is none.
    CObjSelection* ModeSelection();
};

// The host's services, each logged once as absent while it is missing.
ZEM::CTimeMgrBase* SeqTimeMgr();
ISeqRegions* SeqRegions();
ISeqWeather* SeqWeather();
ISeqScreenFilters* SeqScreenFilters();
// The view camera's look-at point; the origin without a camera.
Vec3 SeqViewLookAt();
// A step whose member this program does not have yet: logged once per flag.
void SeqLogAbsent(bool& p_rbLogged, const char* p_pkWhat, const char* p_pkChannel = kpkSeqChannel);

// A new element, actor or region id: the installed source, else the
// platform's sequential ids (Windows) or a process-wide counter.
using SeqGuidSource = bool (*)(CGuid& po_rxGuid);
CGuid SeqNewGuid();
// Returns the source used before; null goes back to the default.
SeqGuidSource SetSeqGuidSource(SeqGuidSource p_pfSource);

// The level editor's frame tick, before anything paints: the track control
// lets go of deleted actors and its ruler follows the sequence's time;
// nothing without a control.
void SeqEditorFrame(CSeqTrackCtrl* p_pxCtrl);

}  // namespace cln
