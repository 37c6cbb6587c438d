#pragma once
// The log channels of the world presentation library.
namespace cln {

inline constexpr const char* kpkCameraChannel = "Zem.Client.Camera";

}  // namespace cln
