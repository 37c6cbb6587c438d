#pragma once
// Machine description, filled once before main and read-only afterwards.
// Gathering needs the Windows API; the naming rules and the clock arithmetic
// are plain functions over plain inputs.
#include <cstdint>

// Windows version as the version query reports it.
struct YOsVersion
{
    // Platform codes of the version query.
    static constexpr int32_t kiWin32s = 0;
    static constexpr int32_t kiWin9x = 1;
    static constexpr int32_t kiWinNT = 2;
    static constexpr int32_t kiWinCE = 3;

    int32_t m_iMajor = 0;
    int32_t m_iMinor = 0;
    int32_t m_iBuild = 0;  // low 16 bits
    int32_t m_iPlatform = kiWinNT;
    int32_t m_iServicePack = 0;
    char m_acServicePack[128] = {};
};

class YSysInfo
{
public:
    int64_t m_iStartCounter;  // performance counter at the start of the clock measurement
    uint64_t m_iStartCycles;  // time-stamp counter, read serialised, at the same moment
    int32_t m_iOsMajor;
    int32_t m_iOsMinor;
    int32_t m_iOsBuild;
    int32_t m_iOsServicePack;
    char m_acOsText[256];
    char m_acCpuText[128];  // "%s %d Family %d Model %d Step %d"
    int32_t m_iCpuModel;
    int32_t m_iCpuStepping;
    int32_t m_iCpuFamily;
    int32_t m_iCpuMHz;  // 0 until measured
    char m_acComputerName[128];
    char m_acUserName[128];
    int64_t m_iTotalPhysMem;
    int64_t m_iAvailPhysMem;
    char m_acNetCardAddr[128];  // 12 hexadecimal digits, or empty

    // The record filled at start-up. Static initialisers may ask for it: the
    // first call fills it. (Windows build)
    static const YSysInfo& Get();

    // Reads the start counters of the clock measurement (Windows build).
    void StartClock();
    // Fills the record; the clock measurement runs at least p_iMeasureMs
    // (Windows build).
    void Gather(int32_t p_iMeasureMs);
    // Measures the clock since StartClock, stores it and rewrites the
    // processor text (Windows build).
    void MeasureCpuSpeed();

    // Reads the vendor text and the brand string into the library's copies.
    static void ReadCpuId();
    // One processor-identification leaf: EAX, EBX, ECX, EDX.
    static void ReadCpuIdLeaf(uint32_t p_iLeaf, uint32_t po_viRegs[4]);
    // Stepping, model and family from bits 0-3, 4-7 and 8-11.
    void SetCpuSignature(uint32_t p_iSignature);
    // The processor text from the processor name and the current fields.
    void WriteCpuText();

    // Performance counter and its frequency (queried once) (Windows build).
    static int64_t ReadPerfCounter();
    static int64_t GetPerfFrequency();

    // Whole MHz from a frequency and the cycles counted over p_iCounts
    // performance counts, rounded; 0 when nothing was counted.
    static int64_t ClockMHzFromCounts(int64_t p_iFrequency, uint64_t p_iCycles, int64_t p_iCounts);
    // The usual clock nearest to a measured MHz value (multiples of 50, 25
    // or 33.3); 0 stays 0.
    static int32_t SnapClockMHz(int64_t p_iMeasuredMHz);

    // Short vendor name of a 12-character vendor text, else the text itself.
    static const char* VendorShortName(const char* p_pkVendor);
    // Model name appended to "Intel", empty when the table has none.
    static const char* IntelModelText(int32_t p_iFamily, int32_t p_iModel);
    // The processor name from the 48-byte brand string, or from the vendor
    // and the model table when the processor supplies no brand.
    static void MakeCpuName(const char* p_pkBrand, const char* p_pkVendor, int32_t p_iFamily, int32_t p_iModel,
                            char* po_pcName, int32_t p_iCapacity);

    // The first run of digits as a decimal number, 0 when there is none.
    static int32_t ServicePackFromText(const char* p_pkText);
    // Applies the platform rules to the raw numbers and text: Win32s reads
    // as 3.10 without build or text; the service-pack number per platform.
    static void FinishOsVersion(YOsVersion& p_rxVersion);
    // The Windows name from the table, null when no row matches.
    static const char* OsName(const YOsVersion& p_krVersion);
    // The name (or "Windows %d.%d"), a blank and the service-pack text.
    static void MakeOsText(const YOsVersion& p_krVersion, char* po_pcText, int32_t p_iCapacity);

    // Physical memory as stored: a reported 0xFFFFFFFF stands for 4 GB.
    static int64_t PhysMemBytes(uint64_t p_iReported);

    // Library-wide copies beside the record.
    static char ms_acVendor[13];
    static char ms_acBrand[49];
    static char ms_acCpuName[128];
};

// Fills the version numbers, platform and service pack (Windows build).
bool GetOsVersionInfo(YOsVersion& po_rxVersion);

// The network card address from a new UUID: its last group, 12 lower-case
// hexadecimal digits. False when p_iCapacity is 12 or less or any step
// fails (Windows build).
bool MakeUuidString(char* po_pcText, int32_t p_iCapacity);

// Copies the part after the last '-' of a UUID text; false unless it is 12
// hexadecimal digits and fits with its terminating zero.
bool UuidNodeFromText(const char* p_pkUuidText, char* po_pcText, int32_t p_iCapacity);
