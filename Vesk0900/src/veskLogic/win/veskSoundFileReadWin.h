#pragma once
// Whole-file reads for the DirectSound layer: at once through yfopen, or in
// the background with an overlapped read.
#include "veskLogic/veskSoundDriver.h"

#include <cstdint>
#include <memory>

namespace Vesk {

bool ReadWholeSoundFile(const char* p_pkPath, std::unique_ptr<uint8_t[]>& po_rpData, uint32_t& po_riSize);
std::unique_ptr<ISoundFileRead> BeginOverlappedRead(const char* p_pkPath);

}  // namespace Vesk
