#pragma once
// The log channel of the client application object.
namespace cln {
constexpr const char* kpkAppChannel = "Zem.Client.App";
}  // namespace cln
