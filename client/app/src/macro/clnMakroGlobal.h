#pragma once
// The process's one macro player and the entry points the application, the
// connection manager and the scripts reach it through; each does nothing (or
// gives the neutral answer) without a player.
#include "yem/yMsgBlock.h"

namespace Vesk {
class CCameraParams;
}

namespace cln {

class IMakroHost;
class CMakroPlayer;

// Replaces the player by a new one over the host (which runs the autostart).
bool MakroCreate(IMakroHost& p_rxHost);
void MakroDestroy();
CMakroPlayer* MakroGet();
void MakroStep();
void MakroDrawMessages();
bool MakroIsRunning();
// Always true: the player never holds a message back.
bool MakroOnSendToServer(const CEvtPointer& p_krMsg);
bool MakroOverrideCamera(Vesk::CCameraParams& p_rxCamera);
bool MakroLoadScript(const char* p_pkPath);

}  // namespace cln
