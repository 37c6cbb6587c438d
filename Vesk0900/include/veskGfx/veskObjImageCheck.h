#pragma once
// Graphic-set images come from disk and are used in place: before a bank
// is used, every reference it holds must stay inside it.
#include <cstdint>

namespace Vesk {

// True when the image holds a sound bank; else false with the offset of
// the first fault.
bool CheckBankImage(const uint8_t* p_pkImage, uint64_t p_iBytes, uint64_t& po_riBadOffset);

}  // namespace Vesk
