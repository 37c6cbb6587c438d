/*
 * Plays one video to its end or to a skip while the caller waits, and builds confined paths for
 * video names. PlayVideoBlocking opens the layer, mutes the music, runs the frame loop, then
 * closes the layer and puts music and blocker back. Picture, clock, window and keys are reached
 * through the layer and host interfaces passed in.
 */
#include "clnApp/clnVideoPlayer.h"

#include "clnAppLog.h"
#include "clnApp/clnAppSettings.h"
#include "yem/yLog.h"
#include "yem/yPathFuncs.h"
#include "zem/zemAddOnMgr.h"
#include "zem/zemLog.h"

#include <algorithm>

namespace cln {

namespace {

constexpr float kfVideoVolumeScale = 3.2767f;

// One frame after another until the last one or a skip; true at the end.
bool VideoFrameLoop(IVideoLayer& p_rxLayer, IVideoHost& p_rxHost, uint32_t p_iStart, uint32_t p_iMinMs,
                    CVideoKeepAliveTimer& p_rxTimer)
{
    for (;;) {
        p_rxLayer.ShowFrame();
        if (p_rxLayer.IsLastFrame()) {
            return true;
        }
        p_rxLayer.NextFrame();
        p_rxHost.PumpWindow();
        const uint32_t iNow = p_rxHost.GetTicks();
        // The first pass only notes the time. The timer belongs to the caller, so the interval can
        // run on from one video into the next.
        if (!p_rxTimer.m_bStarted) {
            p_rxTimer = {true, iNow};
        } else if (IsKeepAliveDue(iNow, p_rxTimer.m_iLast)) {
            p_rxTimer.m_iLast = iNow;
            p_rxHost.KeepAlive();
        }
        bool bSkipped = false;
        // Escape is polled only once the minimum time has passed. A skip is remembered while the
        // wait runs out, so the loop ends on a frame boundary.
        while (p_rxLayer.Wait()) {
            if (p_rxHost.GetTicks() - p_iStart >= p_iMinMs && p_rxHost.PollEscapeDown()) {
                bSkipped = true;
            }
        }
        if (bSkipped) {
            return false;
        }
    }
}

// The name confined to the data root's subfolder; false, with a log line,
// for a name that would leave it.
bool VideoConfinedPath(const YStr& p_krDataRoot, const char* p_pkSubFolder, const char* p_pkName, YStr& po_rsPath)
{
    const YStr sFolder = p_krDataRoot + p_pkSubFolder;
    if (p_pkName == nullptr || !YConfinePath(sFolder.c_str(), p_pkName, po_rsPath)) {
        ZEM::LogPrint(kpkAppChannel, kiLogWarn, "video name refused: %s", p_pkName == nullptr ? "(null)" : p_pkName);
        return false;
    }
    return true;
}

}  // namespace

// Scales the product of both volumes, cuts it to the allowed range and drops the fraction: 50 and
// 50 give 8191.75, returned as 8191 if the maximum is not lower.
int32_t VideoVolume(float p_fMain, float p_fMusic)
{
    const float fVolume =
        std::clamp(p_fMain * p_fMusic * kfVideoVolumeScale, 0.0f, static_cast<float>(kiVideoMaxVolume));
    return static_cast<int32_t>(fVolume);
}

bool MakeVideoPath(const YStr& p_krDataRoot, const char* p_pkName, YStr& po_rsPath)
{
    return VideoConfinedPath(p_krDataRoot, "/Data/Base/Video/", p_pkName, po_rsPath);
}

bool MakeDataVideoPath(const YStr& p_krDataRoot, const char* p_pkName, YStr& po_rsPath)
{
    YStr sPath;
    if (!VideoConfinedPath(p_krDataRoot, "/Data/Base/", p_pkName, sPath)) {
        po_rsPath = YStr();
        return false;
    }
    // The name is confined first and mapped afterwards, so the add-on manager only gets a path
    // that passed the check.
    po_rsPath = ZEM::CAddOnMgr::Get().MapFileName(sPath.c_str());
    return true;
}

bool PlayVideoBlocking(IVideoLayer& p_rxLayer, IVideoHost& p_rxHost, const char* p_pkPath, uint32_t p_iMinMs,
                       CVideoKeepAliveTimer& p_rxTimer)
{
    if (!p_rxLayer.Open(p_pkPath)) {
        return false;
    }
    // Read before muting, because this value sets the video's loudness and is restored at the end.
    // A failed Open returns earlier, with nothing to undo.
    const float fMusic = p_rxHost.GetMusicVolume();
    p_rxHost.SetMusicVolume(0.0f);
    p_rxLayer.SetVolume(VideoVolume(p_rxHost.GetMainVolume(), fMusic));
    const uint32_t iStart = p_rxHost.GetTicks();
    p_rxHost.ShowBlocker();
    bool bPlayed = false;
    if (p_rxLayer.OpenBuffer()) {
        bPlayed = VideoFrameLoop(p_rxLayer, p_rxHost, iStart, p_iMinMs, p_rxTimer);
    }
    p_rxLayer.Close();
    p_rxHost.SetMusicVolume(fMusic);
    p_rxHost.HideBlocker();
    ZEM::LogPrint(kpkAppChannel, kiLogInfo, "video %s %s", p_pkPath, bPlayed ? "played" : "not shown or skipped");
    return bPlayed;
}

bool CNoVideoLayer::Open(const char* p_pkPath)
{
    ZEM::LogPrint(kpkAppChannel, kiLogInfo, "no video: %s", p_pkPath);
    return false;
}

}  // namespace cln
