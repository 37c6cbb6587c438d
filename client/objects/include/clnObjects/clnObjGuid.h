#pragma once
// New GUIDs for objects the client makes itself (camera markers, spirit
// ghosts): the platform's id service on Windows; natively a running number,
// unique within the run, for the tests.
#include "yem/yGuid.h"

namespace cln {

// False when the platform gives no GUID; the sequencer's default source too.
bool MakeNewGuid(CGuid& po_rxGuid);

// The null GUID, with an Error line, when the platform gives none.
CGuid NewObjGuid();

}  // namespace cln
