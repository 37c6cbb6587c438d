#pragma once

namespace tltest {

// Every registry test keeps its keys below this key of HKEY_CURRENT_USER.
inline constexpr const char* kpkTestRoot = "Software\\TLClientTests";

// Removes p_pkKey (a path below HKEY_CURRENT_USER) with everything below it,
// then the shared test root if no other test still keeps keys there.
void RemoveTestKey(const char* p_pkKey);

}  // namespace tltest
