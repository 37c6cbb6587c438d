#pragma once
// The log channels of the client objects and their manager.
#include "yem/yLog.h"

namespace cln {
constexpr const char* kpkObjChannel = "Zem.Client.Obj";
constexpr const char* kpkObjMgrChannel = "Zem.Client.ObjMgr";
}  // namespace cln
