/*
 * Collects one record of the processor, Windows version, names, memory and network node, and
 * supplies the performance counter reads. YSysInfo::Get builds the record on first use, and
 * g_krStartupRecord brings that forward to static initialisation. StartClock has to run before
 * Gather, because the clock speed is worked out from the counts passed since then. Calls that some
 * systems lack are looked up by name, with an older call as the fallback.
 */
#include "win/ySysInfoWin.h"

#include "yem/ySysInfo.h"
#include "yem/yProfiler.h"

#include <algorithm>
#include <cstring>

namespace {

// Older systems lack UuidCreateSequential, so it is looked up at run time.
YSysUuidCreateFunc SysSequentialCreate()
{
    static const YSysUuidCreateFunc kpfCreate = [] {
        // GetModuleHandleA finds only modules already loaded and adds no reference, so there is
        // nothing to release.
        HMODULE hRpc = GetModuleHandleA("RPCRT4.DLL");
        FARPROC pfFound = hRpc != nullptr ? GetProcAddress(hRpc, "UuidCreateSequential") : nullptr;
        return reinterpret_cast<YSysUuidCreateFunc>(reinterpret_cast<void (*)()>(pfFound));
    }();
    return kpfCreate;
}

using YGetVersionExFunc = BOOL(WINAPI*)(OSVERSIONINFOA* po_pxInfo);

YGetVersionExFunc FindGetVersionEx()
{
    HMODULE hKernel = GetModuleHandleA("KERNEL32.DLL");
    FARPROC pfFound = hKernel != nullptr ? GetProcAddress(hKernel, "GetVersionExA") : nullptr;
    return reinterpret_cast<YGetVersionExFunc>(reinterpret_cast<void (*)()>(pfFound));
}

// The version number of the oldest query: major in the low byte, minor next.
void ReadOldVersion(YOsVersion& po_rxVersion)
{
    // A low word of 0x0106 gives major 6 and minor 1. Build and service pack keep the defaults set
    // by the reset below.
    const DWORD iVersion = GetVersion();
    po_rxVersion = YOsVersion{};
    po_rxVersion.m_iMajor = static_cast<int32_t>(iVersion & 0xFF);
    po_rxVersion.m_iMinor = static_cast<int32_t>((iVersion >> 8) & 0xFF);
}

void GatherOs(YSysInfo& po_rxInfo)
{
    YOsVersion xVersion;
    GetOsVersionInfo(xVersion);
    po_rxInfo.m_iOsMajor = xVersion.m_iMajor;
    po_rxInfo.m_iOsMinor = xVersion.m_iMinor;
    po_rxInfo.m_iOsBuild = xVersion.m_iBuild;
    po_rxInfo.m_iOsServicePack = xVersion.m_iServicePack;
    YSysInfo::MakeOsText(xVersion, po_rxInfo.m_acOsText, sizeof(po_rxInfo.m_acOsText));
}

void GatherNames(YSysInfo& po_rxInfo)
{
    DWORD iSize = sizeof(po_rxInfo.m_acComputerName);
    if (!GetComputerNameA(po_rxInfo.m_acComputerName, &iSize)) {
        po_rxInfo.m_acComputerName[0] = 0;
    }
    // The call above replaced iSize with the length of the computer name, so the capacity must be
    // set again.
    iSize = sizeof(po_rxInfo.m_acUserName);
    if (!GetUserNameA(po_rxInfo.m_acUserName, &iSize)) {
        po_rxInfo.m_acUserName[0] = 0;
    }
}

void GatherMemory(YSysInfo& po_rxInfo)
{
    MEMORYSTATUSEX xStatus{};
    // GlobalMemoryStatusEx fails unless the structure states its own size.
    xStatus.dwLength = sizeof(xStatus);
    if (!GlobalMemoryStatusEx(&xStatus)) {
        // The memory fields keep their earlier values, which are zero in the startup record.
        return;
    }
    po_rxInfo.m_iTotalPhysMem = YSysInfo::PhysMemBytes(xStatus.ullTotalPhys);
    po_rxInfo.m_iAvailPhysMem = YSysInfo::PhysMemBytes(xStatus.ullAvailPhys);
}

YSysInfo GatherAtStartup()
{
    YSysInfo xInfo{};
    xInfo.StartClock();
    xInfo.Gather(100);
    return xInfo;
}

// Fills the record before main even when no other static initialiser asks
// for it first.
[[maybe_unused]] const YSysInfo& g_krStartupRecord = YSysInfo::Get();

}  // namespace

const YSysInfo& YSysInfo::Get()
{
    // The first caller builds the record while other threads wait. Nothing under GatherAtStartup
    // may call Get, since that would re-enter an unfinished initialisation.
    static const YSysInfo s_xInfo = GatherAtStartup();
    return s_xInfo;
}

int64_t YSysInfo::ReadPerfCounter()
{
    LARGE_INTEGER xCounter;
    return QueryPerformanceCounter(&xCounter) ? xCounter.QuadPart : 0;
}

int64_t YSysInfo::GetPerfFrequency()
{
    // The frequency is fixed while the system runs, so one query is enough; 0 stands for a failed
    // query.
    static const int64_t s_iFrequency = [] {
        LARGE_INTEGER xFrequency;
        return QueryPerformanceFrequency(&xFrequency) ? static_cast<int64_t>(xFrequency.QuadPart) : int64_t{0};
    }();
    return s_iFrequency;
}

// Reads the two counters in the same order as MeasureCpuSpeed, so the small delay between the
// reads largely cancels out in the differences.
void YSysInfo::StartClock()
{
    m_iStartCycles = ReadTimeStampCounterSerialized();
    m_iStartCounter = ReadPerfCounter();
}

// Each call measures from StartClock again, so a later call covers a longer span and replaces the
// earlier figure with a steadier one.
void YSysInfo::MeasureCpuSpeed()
{
    const uint64_t iCycles = ReadTimeStampCounterSerialized();
    const int64_t iCounter = ReadPerfCounter();
    const int64_t iMHz = ClockMHzFromCounts(GetPerfFrequency(), iCycles - m_iStartCycles, iCounter - m_iStartCounter);
    m_iCpuMHz = SnapClockMHz(iMHz);
    WriteCpuText();
}

void YSysInfo::Gather(int32_t p_iMeasureMs)
{
    uint32_t viRegs[4];
    ReadCpuIdLeaf(1, viRegs);
    SetCpuSignature(viRegs[0]);
    ReadCpuId();
    // Takes brand, vendor, family and model as input, so the processor reads stand before it.
    MakeCpuName(ms_acBrand, ms_acVendor, m_iCpuFamily, m_iCpuModel, ms_acCpuName, sizeof(ms_acCpuName));
    GatherOs(*this);
    GatherNames(*this);
    GatherMemory(*this);
    if (!MakeUuidString(m_acNetCardAddr, sizeof(m_acNetCardAddr))) {
        m_acNetCardAddr[0] = 0;
    }

    const DWORD iStart = GetTickCount();
    // A negative time becomes 0; cast directly, -1 would turn into a wait of about 49.7 days.
    const DWORD iSpan = static_cast<DWORD>(std::max(p_iMeasureMs, 0));
    // Runs at least once, even for a span of 0. The unsigned subtraction also holds when the tick
    // count wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    do {
        MeasureCpuSpeed();
    } while (GetTickCount() - iStart < iSpan);
    // Taken after the span has passed, so the final figure covers all of it.
    MeasureCpuSpeed();
    WriteCpuText();
}

// Fills the version on every path. False means only that GetVersionExA was found but failed; when
// it is absent, the older query counts as a proper answer.
bool GetOsVersionInfo(YOsVersion& po_rxVersion)
{
    bool bRead = true;
    const YGetVersionExFunc pfGetVersionEx = FindGetVersionEx();
    OSVERSIONINFOA xInfo{};
    xInfo.dwOSVersionInfoSize = sizeof(xInfo);
    if (pfGetVersionEx == nullptr) {
        ReadOldVersion(po_rxVersion);
    } else if (!pfGetVersionEx(&xInfo)) {
        ReadOldVersion(po_rxVersion);
        bRead = false;
    } else {
        po_rxVersion = YOsVersion{};
        po_rxVersion.m_iMajor = static_cast<int32_t>(xInfo.dwMajorVersion);
        po_rxVersion.m_iMinor = static_cast<int32_t>(xInfo.dwMinorVersion);
        // Windows 95 keeps the version number in the high word, so only the low word is the build.
        po_rxVersion.m_iBuild = static_cast<int32_t>(xInfo.dwBuildNumber & 0xFFFF);
        po_rxVersion.m_iPlatform = static_cast<int32_t>(xInfo.dwPlatformId);
        static_assert(sizeof(xInfo.szCSDVersion) == sizeof(po_rxVersion.m_acServicePack));
        std::memcpy(po_rxVersion.m_acServicePack, xInfo.szCSDVersion, sizeof(xInfo.szCSDVersion));
    }
    YSysInfo::FinishOsVersion(po_rxVersion);
    return bRead;
}

bool MakeUuidStringWith(YSysUuidCreateFunc p_pfCreate, char* po_pcText, int32_t p_iCapacity)
{
    // The node part of a UUID is 12 hex digits, so 13 characters are needed with the closing zero.
    if (p_iCapacity <= 12) {
        return false;
    }
    UUID xId{};
    // A local-only id carries no card address, only random node bits.
    if (p_pfCreate(&xId) != RPC_S_OK) {
        return false;
    }
    RPC_CSTR pcText = nullptr;
    if (UuidToStringA(&xId, &pcText) != RPC_S_OK || pcText == nullptr) {
        return false;
    }
    // The result is held back so that the text from UuidToStringA is freed whether or not the copy
    // succeeded.
    const bool bCopied = UuidNodeFromText(reinterpret_cast<const char*>(pcText), po_pcText, p_iCapacity);
    RpcStringFreeA(&pcText);
    return bCopied;
}

bool MakeUuidString(char* po_pcText, int32_t p_iCapacity)
{
    const YSysUuidCreateFunc pfSequential = SysSequentialCreate();
    return MakeUuidStringWith(pfSequential != nullptr ? pfSequential : &UuidCreate, po_pcText, p_iCapacity);
}
