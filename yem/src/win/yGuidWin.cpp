#include "win/yGuidWin.h"

#include "yem/yGuid.h"
#include "yem/yPlatform.h"

#include <objbase.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<CGuid::SourceFunc> g_pfSource{&CGuid::PlatformSource};

DWORD g_iComThread = 0;

// Balances CoInitialize only where it was called: at exit that is usually
// the main thread, but the first id may have come from another one.
void UninitializeCom()
{
    if (GetCurrentThreadId() == g_iComThread) {
        CoUninitialize();
    }
}

void InitializeComOnce()
{
    static const bool kbStarted = [] {
        if (FAILED(CoInitialize(nullptr))) {
            return false;
        }
        g_iComThread = GetCurrentThreadId();
        std::atexit(&UninitializeCom);
        return true;
    }();
    (void)kbStarted;
}

// Older systems lack UuidCreateSequential, so it is looked up at run time.
YUuidCreateFunc SequentialCreate()
{
    static const YUuidCreateFunc kpfCreate = [] {
        HMODULE hRpc = GetModuleHandleA("rpcrt4.dll");
        FARPROC pfFound = hRpc != nullptr ? GetProcAddress(hRpc, "UuidCreateSequential") : nullptr;
        return reinterpret_cast<YUuidCreateFunc>(reinterpret_cast<void (*)()>(pfFound));
    }();
    return kpfCreate;
}

}  // namespace

bool YGuidFromRpc(YUuidCreateFunc p_pfCreate, uint8_t* po_piBytes)
{
    UUID xId{};
    const RPC_STATUS iStatus = p_pfCreate(&xId);
    // A local-only id is still unique on this machine, which is all ids need.
    if (iStatus != RPC_S_OK && iStatus != RPC_S_UUID_LOCAL_ONLY) {
        DebugPrintf("CGuid::Generate: no new id, RPC status %ld", static_cast<long>(iStatus));
        return false;
    }
    std::memcpy(po_piBytes, &xId, CGuid::kiBytes);
    return true;
}

bool CGuid::PlatformSource(uint8_t* po_piBytes)
{
    InitializeComOnce();
    const YUuidCreateFunc pfSequential = SequentialCreate();
    if (pfSequential != nullptr && YGuidFromRpc(pfSequential, po_piBytes)) {
        return true;
    }
    return YGuidFromRpc(&UuidCreate, po_piBytes);
}

bool CGuid::Generate()
{
    uint8_t viNew[kiBytes] = {};
    const bool bMade = g_pfSource.load()(viNew);
    SetBytes(viNew);
    if (!bMade || IsNull()) {
        *this = CGuid();
        return false;
    }
    return true;
}

CGuid::SourceFunc CGuid::SetSource(SourceFunc p_pfSource)
{
    return g_pfSource.exchange(p_pfSource != nullptr ? p_pfSource : &CGuid::PlatformSource);
}
