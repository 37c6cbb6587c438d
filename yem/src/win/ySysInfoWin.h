#pragma once
#include <windows.h>

#include <rpc.h>

#include <cstdint>

// The form of UuidCreate and UuidCreateSequential.
using YSysUuidCreateFunc = RPC_STATUS(RPC_ENTRY*)(UUID* po_pxId);

// MakeUuidString with the given id source: the last group of the id's text.
bool MakeUuidStringWith(YSysUuidCreateFunc p_pfCreate, char* po_pcText, int32_t p_iCapacity);
