/*
 * Turns raw processor, clock, memory and Windows version data into numbers and display text.
 * ReadCpuId fills the static vendor and brand buffers, MakeCpuName builds a name from such
 * strings, and WriteCpuText joins the static CPU name with the clock and signature fields held by
 * the object. For the system, FinishOsVersion first normalizes a version record in place, then
 * MakeOsText formats it with the name OsName finds. The remaining conversions work on their
 * arguments alone, so they can be called in any order.
 */
#include "yem/ySysInfo.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#else
#error "processor identification needs an x86 processor"
#endif

char YSysInfo::ms_acVendor[13];
char YSysInfo::ms_acBrand[49];
char YSysInfo::ms_acCpuName[128];

namespace {

// Three CPUID leaves of 16 bytes each; ms_acBrand has one byte more for the terminating zero.
const int32_t kiBrandBytes = 48;
const int32_t kiVendorBytes = 12;

struct COsName
{
    const char* m_pkName;
    int32_t m_iServicePack;
};

// The first matching test wins, so the order matters: 4.10 build 1998 passes the Windows 95 ranges
// and ends as Windows 98. A null name means the version is not in the table.
COsName Lookup9x(int32_t p_iMajor, int32_t p_iMinor, int32_t p_iBuild)
{
    if (p_iMajor != 4) {
        return {nullptr, 0};
    }
    if (p_iMinor == 0 && p_iBuild == 950) {
        return {"Windows 95", 0};
    }
    if (p_iBuild >= 951 && p_iBuild <= 1080) {
        return {"Windows 95 SP1", 1};
    }
    if (p_iMinor < 10 && p_iBuild > 1080) {
        return {"Windows 95 OSR2", 2};
    }
    if (p_iMinor == 10) {
        if (p_iBuild == 1998) {
            return {"Windows 98", 0};
        }
        if (p_iBuild >= 1999 && p_iBuild <= 2182) {
            return {"Windows 98 SP1", 1};
        }
        if (p_iBuild > 2182) {
            return {"Windows 98 SE", 0};
        }
    }
    if (p_iMinor == 90) {
        return {"Windows ME", 0};
    }
    return {nullptr, 0};
}

// Null sends MakeOsText to its numeric fallback, so 6.1 is shown as "Windows 6.1".
const char* LookupNT(int32_t p_iMajor, int32_t p_iMinor)
{
    if (p_iMajor == 3) {
        switch (p_iMinor) {
        case 10:
            return "Windows NT 3.1";
        case 50:
            return "Windows NT 3.5";
        case 51:
            return "Windows NT 3.51";
        default:
            return nullptr;
        }
    }
    if (p_iMajor == 4) {
        return "Windows NT 4";
    }
    if (p_iMajor == 5) {
        return p_iMinor == 0 ? "Windows 2000" : "Windows XP";
    }
    return nullptr;
}

}  // namespace

void YSysInfo::ReadCpuIdLeaf(uint32_t p_iLeaf, uint32_t po_viRegs[4])
{
    __cpuid(p_iLeaf, po_viRegs[0], po_viRegs[1], po_viRegs[2], po_viRegs[3]);
}

void YSysInfo::ReadCpuId()
{
    uint32_t viRegs[4];
    ReadCpuIdLeaf(0, viRegs);
    // CPUID leaf 0 returns the vendor text in EBX, EDX, ECX order, hence the register indexes 1,
    // 3, 2. Copying in index order would scramble the name.
    std::memcpy(ms_acVendor, &viRegs[1], 4);
    std::memcpy(ms_acVendor + 4, &viRegs[3], 4);
    std::memcpy(ms_acVendor + 8, &viRegs[2], 4);
    ms_acVendor[kiVendorBytes] = 0;

    // Leaves beyond the highest one return unrelated data, which must not be
    // taken for a brand string.
    std::memset(ms_acBrand, 0, sizeof(ms_acBrand));
    ReadCpuIdLeaf(0x80000000u, viRegs);
    if (viRegs[0] < 0x80000004u) {
        return;
    }
    // The pieces land at offsets 0, 16 and 32. Byte 48 keeps the zero from the memset above, which
    // terminates a brand that fills all its bytes.
    for (uint32_t i = 0; i < 3; ++i) {
        ReadCpuIdLeaf(0x80000002u + i, viRegs);
        std::memcpy(ms_acBrand + 16 * i, viRegs, 16);
    }
}

// Each field is four bits wide, so it ranges from 0 to 15. A signature of 0x673 gives stepping 3,
// model 7 and family 6.
void YSysInfo::SetCpuSignature(uint32_t p_iSignature)
{
    m_iCpuStepping = static_cast<int32_t>(p_iSignature & 0xF);
    m_iCpuModel = static_cast<int32_t>((p_iSignature >> 4) & 0xF);
    m_iCpuFamily = static_cast<int32_t>((p_iSignature >> 8) & 0xF);
}

// Reads the name, clock and signature fields as they stand, so they have to be set before this
// call.
void YSysInfo::WriteCpuText()
{
    // Room for the longest name and numbers; the field keeps what fits.
    char acText[sizeof(ms_acCpuName) + 64];
    const int iLen = std::snprintf(acText, sizeof(acText), "%.127s %d Family %d Model %d Step %d", ms_acCpuName,
                                   static_cast<int>(m_iCpuMHz), static_cast<int>(m_iCpuFamily),
                                   static_cast<int>(m_iCpuModel), static_cast<int>(m_iCpuStepping));
    // snprintf returns the length the full text would have, or a negative value on error. An error
    // becomes an empty text, and a long text is cut to leave room for the zero.
    const size_t iKeep = std::min(static_cast<size_t>(iLen > 0 ? iLen : 0), sizeof(m_acCpuText) - 1);
    std::memcpy(m_acCpuText, acText, iKeep);
    m_acCpuText[iKeep] = 0;
}

// Cycles times counter frequency over counts gives Hz: 300000000 cycles in 500000 counts at
// 1000000 counts per second are 600000000 Hz, returned as 600. An exact half rounds down, so
// 1500000 Hz gives 1. A frequency or count of zero or less gives 0.
int64_t YSysInfo::ClockMHzFromCounts(int64_t p_iFrequency, uint64_t p_iCycles, int64_t p_iCounts)
{
    if (p_iFrequency <= 0 || p_iCounts <= 0) {
        return 0;
    }
    uint64_t iProduct;
    if (!__builtin_mul_overflow(static_cast<uint64_t>(p_iFrequency), p_iCycles, &iProduct)) {
        const uint64_t iHz = iProduct / static_cast<uint64_t>(p_iCounts);
        // Rounds as (Hz + 499999) / 1000000 without overflowing near the top.
        return static_cast<int64_t>(iHz / 1000000 + (iHz % 1000000 + 499999) / 1000000);
    }
    // Long intervals on fast counters: the extended mantissa keeps MHz exact.
    const long double fHz = static_cast<long double>(p_iFrequency) * p_iCycles / p_iCounts;
    const long double fMHz = std::floor((fHz + 499999.0L) / 1000000.0L);
    // Converting a floating value beyond the int64_t range is undefined, so the result is capped
    // first.
    return fMHz >= static_cast<long double>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(fMHz);
}

// Moves a measured clock to the nearest multiple of 50, 25 or 33.33 MHz. For 448 the candidates
// are 450, 400, 450, 425, 466.67 and 433.33, so 450 wins.
int32_t YSysInfo::SnapClockMHz(int64_t p_iMeasuredMHz)
{
    if (p_iMeasuredMHz <= 0) {
        return 0;
    }
    const double fMHz = static_cast<double>(p_iMeasuredMHz);
    const double vfCandidate[6] = {
        std::ceil(fMHz * 0.02) * 50,
        std::floor(fMHz * 0.02) * 50,
        std::ceil(fMHz * 0.04) * 25,
        std::floor(fMHz * 0.04) * 25,
        std::ceil(fMHz * 0.030000000003) * 33.33333333,
        std::floor(fMHz * 0.030000000003) * 33.33333333,
    };
    double fBest = 0;
    // Starting at the distance to zero means a candidate must be closer than zero is. A measured
    // 10 finds none and gives 0. The strict comparison below keeps the earlier candidate on a tie.
    double fBestDistance = fMHz;
    for (double fCandidate : vfCandidate) {
        const double fDistance = std::fabs(fCandidate - fMHz);
        if (fDistance < fBestDistance) {
            fBest = fCandidate;
            fBestDistance = fDistance;
        }
    }
    // The cast truncates, and multiples of 33.33333333 fall just short of whole numbers. A
    // measured 299 picks 299.99999997, which would become 299 without the offset and becomes 300
    // with it; 666.67 still gives 666.
    const double fClock = fBest + 0.19;
    return fClock >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(fClock);
}

const char* YSysInfo::VendorShortName(const char* p_pkVendor)
{
    static const char* const kvpkVendors[][2] = {
        {"GenuineIntel", "Intel"}, {"UMC UMC UMC ", "UMC"},    {"CyrixInstead", "Cyrix"},
        {"AuthenticAMD", "AMD"},   {"NexGenDriven", "NexGen"},
    };
    for (const auto& krPair : kvpkVendors) {
        // Comparing 13 characters includes the terminating zero, so a longer text that merely
        // starts with a known vendor does not match.
        if (std::strncmp(p_pkVendor, krPair[0], kiVendorBytes + 1) == 0) {
            return krPair[1];
        }
    }
    // An unknown vendor comes back as the caller's own pointer, so the result lives only as long
    // as that buffer.
    return p_pkVendor;
}

// Each non-empty result starts with a space because MakeCpuName puts it straight after "Intel"; an
// empty one yields "Intel Processor".
const char* YSysInfo::IntelModelText(int32_t p_iFamily, int32_t p_iModel)
{
    if (p_iFamily == 4) {
        switch (p_iModel) {
        case 0:
            return " i486DX";
        case 3:
            return " i486DX2";
        case 8:
            return " i486DX4";
        default:
            return "";
        }
    }
    if (p_iFamily == 5) {
        return p_iModel == 2 ? " Pentium" : p_iModel == 4 ? " Pentium MMX" : "";
    }
    if (p_iFamily != 6) {
        return "";
    }
    if (p_iModel >= 11) {
        return " Pentum 4";
    }
    if (p_iModel >= 7) {
        return " Pentium III";
    }
    if (p_iModel == 6) {
        return " Celeron";
    }
    if (p_iModel == 5) {
        return " Pentium II";
    }
    return p_iModel >= 1 ? " Pentium Pro" : "";
}

// A usable brand string wins over the vendor and model. With an empty brand, "GenuineIntel",
// family 6 and model 8 give "Intel Pentium III Processor".
void YSysInfo::MakeCpuName(const char* p_pkBrand, const char* p_pkVendor, int32_t p_iFamily, int32_t p_iModel,
                           char* po_pcName, int32_t p_iCapacity)
{
    if (p_iCapacity <= 0) {
        return;
    }
    // Bytes below 32 taken as signed: bytes of 128 and above end the name too.
    if (static_cast<signed char>(p_pkBrand[0]) >= 32) {
        int32_t iLen = 0;
        // The brand limit is tested before the byte is read, so a brand without a terminator is
        // not read past 48 bytes.
        while (iLen < kiBrandBytes && iLen < p_iCapacity - 1 && static_cast<signed char>(p_pkBrand[iLen]) >= 32) {
            ++iLen;
        }
        std::memcpy(po_pcName, p_pkBrand, static_cast<size_t>(iLen));
        po_pcName[iLen] = 0;
        return;
    }
    const char* pkShort = VendorShortName(p_pkVendor);
    if (std::strcmp(pkShort, "Intel") != 0) {
        std::snprintf(po_pcName, static_cast<size_t>(p_iCapacity), "%.12s", pkShort);
        return;
    }
    std::snprintf(po_pcName, static_cast<size_t>(p_iCapacity), "Intel%s Processor",
                  IntelModelText(p_iFamily, p_iModel));
}

// Takes the first run of digits: "Service Pack 3" gives 3, and a text without digits gives 0.
int32_t YSysInfo::ServicePackFromText(const char* p_pkText)
{
    while (*p_pkText != 0 && (*p_pkText < '0' || *p_pkText > '9')) {
        ++p_pkText;
    }
    int32_t iValue = 0;
    for (; *p_pkText >= '0' && *p_pkText <= '9'; ++p_pkText) {
        const int32_t iDigit = *p_pkText - '0';
        // The test runs before the multiplication, so the sum cannot overflow. After 214748364 a
        // digit 7 still fits, while an 8 gives INT32_MAX, which further digits leave unchanged.
        iValue = iValue > (INT32_MAX - iDigit) / 10 ? INT32_MAX : iValue * 10 + iDigit;
    }
    return iValue;
}

void YSysInfo::FinishOsVersion(YOsVersion& p_rxVersion)
{
    // Terminates the text before ServicePackFromText scans it for a zero.
    p_rxVersion.m_acServicePack[sizeof(p_rxVersion.m_acServicePack) - 1] = 0;
    switch (p_rxVersion.m_iPlatform) {
    case YOsVersion::kiWin32s:
        p_rxVersion.m_iMajor = 3;
        p_rxVersion.m_iMinor = 10;
        p_rxVersion.m_iBuild = 0;
        p_rxVersion.m_acServicePack[0] = 0;
        p_rxVersion.m_iServicePack = 0;
        break;
    case YOsVersion::kiWin9x:
        // Here the number comes from the build table, not from the service pack text: 4.0 build
        // 1000 gives 1.
        p_rxVersion.m_iServicePack =
            Lookup9x(p_rxVersion.m_iMajor, p_rxVersion.m_iMinor, p_rxVersion.m_iBuild).m_iServicePack;
        break;
    case YOsVersion::kiWinNT:
        p_rxVersion.m_iServicePack = ServicePackFromText(p_rxVersion.m_acServicePack);
        break;
    default:
        p_rxVersion.m_iServicePack = 0;
        break;
    }
}

const char* YSysInfo::OsName(const YOsVersion& p_krVersion)
{
    if (p_krVersion.m_iPlatform == YOsVersion::kiWin9x) {
        return Lookup9x(p_krVersion.m_iMajor, p_krVersion.m_iMinor, p_krVersion.m_iBuild).m_pkName;
    }
    if (p_krVersion.m_iPlatform == YOsVersion::kiWinNT) {
        return LookupNT(p_krVersion.m_iMajor, p_krVersion.m_iMinor);
    }
    return nullptr;
}

void YSysInfo::MakeOsText(const YOsVersion& p_krVersion, char* po_pcText, int32_t p_iCapacity)
{
    if (p_iCapacity <= 0) {
        return;
    }
    char acName[32];
    const char* pkName = OsName(p_krVersion);
    // The fallback name is built in acName, which must stay in scope until the final snprintf has
    // read it.
    if (pkName == nullptr) {
        std::snprintf(acName, sizeof(acName), "Windows %d.%d", static_cast<int>(p_krVersion.m_iMajor),
                      static_cast<int>(p_krVersion.m_iMinor));
        pkName = acName;
    }
    std::snprintf(po_pcText, static_cast<size_t>(p_iCapacity), "%s %.127s", pkName, p_krVersion.m_acServicePack);
}

int64_t YSysInfo::PhysMemBytes(uint64_t p_iReported)
{
    // A report of exactly 4294967295 becomes 4294967296, a full 4 GiB. Other values pass through,
    // capped at INT64_MAX.
    if (p_iReported == 0xFFFFFFFFu) {
        return int64_t{1} << 32;
    }
    return p_iReported > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(p_iReported);
}

// Extracts the 12 hex digits after the last dash, so a text ending in "-00aabbccddee" gives
// "00aabbccddee". The output needs 13 bytes and is left untouched when the result is false.
bool UuidNodeFromText(const char* p_pkUuidText, char* po_pcText, int32_t p_iCapacity)
{
    const char* pkDash = std::strrchr(p_pkUuidText, '-');
    if (pkDash == nullptr || p_iCapacity <= 12) {
        return false;
    }
    const char* pkNode = pkDash + 1;
    if (std::strlen(pkNode) != 12 || std::strspn(pkNode, "0123456789abcdefABCDEF") != 12) {
        return false;
    }
    // The thirteenth byte is the terminating zero, which the length check has confirmed.
    std::memcpy(po_pcText, pkNode, 13);
    return true;
}
