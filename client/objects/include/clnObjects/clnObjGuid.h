#pragma once
// New GUIDs for objects the client makes itself (camera markers, spirit
// ghosts): the platform's id service on Windows; natively a running number,
// unique within the run, for the tests.
#include "yem/yGuid.h"

namespace cln {

// The null GUID, with an Error line, when the platform gives none.
CGuid NewObjGuid();

}  // namespace cln
