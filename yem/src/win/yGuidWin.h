#pragma once
#include <windows.h>

#include <rpc.h>

#include <cstdint>

// The form of UuidCreate and UuidCreateSequential.
using YUuidCreateFunc = RPC_STATUS(RPC_ENTRY*)(UUID* po_pxId);

// Calls p_pfCreate and copies its id into the 16 bytes at po_piBytes when the
// status says the id is usable; otherwise logs the status and returns false.
bool YGuidFromRpc(YUuidCreateFunc p_pfCreate, uint8_t* po_piBytes);
