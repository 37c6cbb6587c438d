#pragma once
// Routes the base library's assertion reports (the packed fields'
// "FixPacker ERROR" among them) to the log, so they are seen and tests can
// capture them.
namespace ZEM {

inline constexpr const char* kpkAssertChannel = "Zem.Shared.Assert";

void UseAssertLog();

}  // namespace ZEM
