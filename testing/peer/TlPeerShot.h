#pragma once
// Screenshot points of the test peer: Print Screen pressed in the client's
// window as a player would, the picture the client writes taken from its
// screenshot folder and kept under the shot's name.
#include <cstdint>
#include <functional>
#include <string>

struct CPeerShotPlaces
{
    // Where the client writes its "Scr_*" pictures (searched below).
    std::string m_sCaptureDir;
    // Where the named shots go.
    std::string m_sShotDir;
    // When the last shot was taken (GetTickCount64), 0 before the first.
    uint64_t m_iLastShotMs = 0;
};

// Waits p_fnService-serviced until the client's new picture is complete and
// moves it to <shot dir>/<name>.<extension>; false when no picture came.
bool TakePeerShot(CPeerShotPlaces& p_rxPlaces, const std::string& p_krName, const std::function<void(int)>& p_fnDelay);
