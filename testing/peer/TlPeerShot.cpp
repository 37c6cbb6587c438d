/*
 * Takes a picture by pressing Print Screen in the client's window and recognising the file that
 * appears afterwards. The capture folder is listed before the key press, then polled until a file
 * outside that list stops growing, which is moved to its shot name. Waiting goes through the
 * caller's delay function, so the peer keeps servicing its links meanwhile.
 */
#include "TlPeerShot.h"

#include <windows.h>

#include <filesystem>
#include <set>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr const char* kpkShotWindowClass = "TessalandWinClass";
constexpr int kiShotTimeoutMs = 15000;
constexpr int kiShotPollMs = 100;
// The client names its pictures by the second: a later shot in the same
// second would overwrite the former.
constexpr ULONGLONG kiShotSpacingMs = 1100;

std::set<fs::path> ShotCaptures(const std::string& p_krDir)
{
    std::set<fs::path> xFound;
    std::error_code xError;
    // The error-code overloads turn a missing or unreadable folder into an empty or shorter set
    // instead of an exception.
    for (fs::recursive_directory_iterator xIt(p_krDir, xError), xEnd; !xError && xIt != xEnd; xIt.increment(xError)) {
        if (xIt->is_regular_file(xError) && xIt->path().filename().string().rfind("Scr_", 0) == 0) {
            xFound.insert(xIt->path());
        }
    }
    return xFound;
}

bool PressPrintScreen()
{
    HWND hWnd = FindWindowA(kpkShotWindowClass, nullptr);
    if (hWnd == nullptr) {
        return false;
    }
    // Scan code of Print Screen in bits 16-23; the up message also has bits
    // 30 and 31 set.
    const LPARAM iDown = 1 | (0x37 << 16);
    const LPARAM iUp = iDown | (static_cast<LPARAM>(3) << 30);
    // Success means both messages were queued, not that the client has handled them; the up
    // message is skipped if the down message could not be posted.
    return PostMessageA(hWnd, WM_KEYDOWN, VK_SNAPSHOT, iDown) && PostMessageA(hWnd, WM_KEYUP, VK_SNAPSHOT, iUp);
}

// A new picture whose size held still over one poll.
fs::path WaitForNewCapture(const std::string& p_krDir, const std::set<fs::path>& p_krBefore,
                           const std::function<void(int)>& p_fnDelay)
{
    std::uintmax_t iLastSize = 0;
    // Counts requested delays and not elapsed time: 15000 / 100 gives at most 150 polls.
    for (int iWaited = 0; iWaited < kiShotTimeoutMs; iWaited += kiShotPollMs) {
        p_fnDelay(kiShotPollMs);
        for (const fs::path& krPath : ShotCaptures(p_krDir)) {
            if (p_krBefore.count(krPath) != 0) {
                continue;
            }
            std::error_code xError;
            const std::uintmax_t iSize = fs::file_size(krPath, xError);
            // An empty file never counts as complete. Sizes of 0, 40000, 90000 and 90000 on
            // successive polls return the picture on the fourth.
            if (!xError && iSize > 0 && iSize == iLastSize) {
                return krPath;
            }
            iLastSize = xError ? 0 : iSize;
        }
    }
    return {};
}

}  // namespace

bool TakePeerShot(CPeerShotPlaces& p_rxPlaces, const std::string& p_krName, const std::function<void(int)>& p_fnDelay)
{
    const ULONGLONG iNow = GetTickCount64();
    // With the last shot at 5000 and the clock at 5400, this waits 5000 + 1100 - 5400 = 700 ms.
    if (p_rxPlaces.m_iLastShotMs != 0 && iNow < p_rxPlaces.m_iLastShotMs + kiShotSpacingMs) {
        p_fnDelay(static_cast<int>(p_rxPlaces.m_iLastShotMs + kiShotSpacingMs - iNow));
    }
    // Must be listed before the key press, or a quickly written picture would count as old.
    const std::set<fs::path> xBefore = ShotCaptures(p_rxPlaces.m_sCaptureDir);
    if (!PressPrintScreen()) {
        return false;
    }
    const fs::path xCapture = WaitForNewCapture(p_rxPlaces.m_sCaptureDir, xBefore, p_fnDelay);
    // Set even when no picture came, so a late one still keeps its distance from the next shot.
    p_rxPlaces.m_iLastShotMs = GetTickCount64();
    if (xCapture.empty()) {
        return false;
    }
    std::error_code xError;
    fs::create_directories(p_rxPlaces.m_sShotDir, xError);
    // Overwrites xError, so a folder that could not be created shows up here as a failed move.
    fs::rename(xCapture, fs::path(p_rxPlaces.m_sShotDir) / (p_krName + xCapture.extension().string()), xError);
    return !xError;
}
