#pragma once
// Frames written straight onto a link's socket, past its codec: floods of
// one-record frames and frames cut inside their header, for tests of a
// receiver under load and of one that gets a header piece by piece.
#include "net/vornConnection.h"

#include <cstdint>
#include <functional>
#include <vector>

// A whole frame (header and packed body) holding the one record.
std::vector<uint8_t> PeerOneRecordFrame(const std::vector<uint8_t>& p_krRecord);

// Writes every byte, calling p_fnWait(1) while the socket is full; false
// when the link fails or takes nothing for p_iStallMs.
bool PeerWriteRaw(CConnection& p_rxLink, const std::vector<uint8_t>& p_krBytes,
                  const std::function<void(int)>& p_fnWait, int32_t p_iStallMs);
