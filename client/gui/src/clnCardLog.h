#pragma once
// The card-bitmap manager's log channel; every line is a warning.
namespace cln {

inline constexpr const char* kpkCardChannel = "Zem.Client.CardBitmap";

}  // namespace cln
