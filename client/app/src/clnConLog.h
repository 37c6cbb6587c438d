#pragma once
// The log channel of the client's connection manager.
namespace cln {
constexpr const char* kpkConMgrChannel = "Zem.Client.ConMgr";
}  // namespace cln
