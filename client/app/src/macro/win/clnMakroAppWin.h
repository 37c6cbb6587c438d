#pragma once
// The macro player in the client: its host over the application, the
// start and end of the player and the screenshot a macro asked for (taken
// inside the next rendered frame, before its present).
class CClientApp;

namespace cln {

// "Global/EnableMakros" was checked by the caller.
bool StartMakroPlayer(CClientApp& p_rxApp);
void StopMakroPlayer();
// Writes the screenshot a "screenshot" statement asked for, if any.
void MakroTakeFrameShot(CClientApp& p_rxApp);

}  // namespace cln
