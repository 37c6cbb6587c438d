/*
 * Checks the helpers of YSysInfo against tables of inputs and expected results: clock rates,
 * Windows names, CPU names, memory sizes and the node part of a UUID. Most tests loop over a local
 * Case array, so a new case is one more row. The OS tests fill a YOsVersion by hand, pass it
 * through FinishOsVersion and then let MakeOsText print it, in that order. Some CPU tests work on
 * static buffers of YSysInfo that the whole process shares, so the one that overwrites
 * ms_acCpuName puts the old content back.
 */
#include "yem/ySysInfo.h"

#include <gtest/gtest.h>

#include <array>

#include <climits>
#include <cstring>
#include <string>

namespace {

TEST(SysInfoClock, MeasuredMHzSnapsToTheNearestUsualClock)
{
    struct Case
    {
        int64_t m_iMeasured;
        int32_t m_iClock;
    };
    // The fractional steps fix how a result becomes an integer: 90 steps of 33.33333333 must be
    // reported as 3000, while 26 steps are about 866.67 and must be reported as 866, not 867.
    // Readings between candidates go to the nearer one, so 1012 gives 1000 and 20 gives 25. Zero
    // and negative readings give 0, and a huge one stops at INT32_MAX instead of wrapping in the
    // 32-bit result.
    const Case vxCases[] = {
        {2992, 3000},              // the 33.3 step 2999.9999997 is nearest
        {1396, 1400}, {733, 733},  // 22 x 33.3
        {866, 866},                // 26 x 33.3
        {1000, 1000}, {1012, 1000}, {20, 25},
        {1, 0},  // no candidate beats the starting distance
        {0, 0},       {-5, 0},      {INT64_MAX, INT32_MAX},
    };
    for (const Case& krCase : vxCases) {
        EXPECT_EQ(krCase.m_iClock, YSysInfo::SnapClockMHz(krCase.m_iMeasured)) << krCase.m_iMeasured;
    }
}

TEST(SysInfoClock, MHzFromCountsRoundsAndNeverDividesByZero)
{
    struct Case
    {
        int64_t m_iFrequency;
        uint64_t m_iCycles;
        int64_t m_iCounts;
        int64_t m_iMHz;
    };
    // The rate is cycles x frequency / counts, in millions. In the first row 1,000,000 counts at
    // 10 MHz last 0.1 s, so 299,200,000 cycles mean 2,992,000,000 a second, or 2992 MHz. With
    // 1396.5 the half is dropped, and one cycle more gives 1397. A zero frequency, zero cycles, or
    // a count that is zero or negative gives 0.
    const Case vxCases[] = {
        {10000000, 299200000, 1000000, 2992},  // 10 MHz counter over 100 ms
        {10000000, 1396499999, 10000000, 1396},
        {10000000, 1396500000, 10000000, 1396},  // exactly half rounds down
        {10000000, 1396500001, 10000000, 1397},
        {3000000000, 10800000000000, 10800000000000, 3000},  // an hour at 3 GHz: the product overflows 64 bits
        {10000000, 299200000, 0, 0},
        {10000000, 299200000, -7, 0},
        {0, 299200000, 1000000, 0},
        {10000000, 0, 1000000, 0},
    };
    for (const Case& krCase : vxCases) {
        EXPECT_EQ(krCase.m_iMHz, YSysInfo::ClockMHzFromCounts(krCase.m_iFrequency, krCase.m_iCycles, krCase.m_iCounts))
            << krCase.m_iFrequency << " " << krCase.m_iCycles << " " << krCase.m_iCounts;
    }
}

TEST(SysInfoOs, NamesFollowPlatformVersionAndBuild)
{
    struct Case
    {
        int32_t m_iPlatform;
        int32_t m_iMajor;
        int32_t m_iMinor;
        int32_t m_iBuild;
        const char* m_pkServicePack;
        const char* m_pkText;
        int32_t m_iServicePack;
    };
    const int32_t k9x = YOsVersion::kiWin9x;
    const int32_t kNT = YOsVersion::kiWinNT;
    // On Win9x the service pack number follows from the build: 950 is plain Windows 95, 951 to
    // 1080 are SP1, and 1212 is OSR2 with number 2. On NT it is read from the service pack text,
    // so "Service Pack 6a" gives 6. Other platforms keep 0 even when the text holds a digit. A
    // version without a known name prints as major.minor, as with 4.10 build 1500 or NT 6.0. The
    // space before the service pack text stays when that text is empty, hence the trailing blanks.
    const Case vxCases[] = {
        {k9x, 4, 0, 950, "", "Windows 95 ", 0},
        {k9x, 4, 0, 951, "", "Windows 95 SP1 ", 1},
        {k9x, 4, 0, 1080, "", "Windows 95 SP1 ", 1},
        {k9x, 4, 3, 1212, "B", "Windows 95 OSR2 B", 2},
        {k9x, 4, 10, 1998, "", "Windows 98 ", 0},
        {k9x, 4, 10, 1999, "", "Windows 98 SP1 ", 1},
        {k9x, 4, 10, 2182, "", "Windows 98 SP1 ", 1},
        {k9x, 4, 10, 2222, "A", "Windows 98 SE A", 0},
        {k9x, 4, 10, 1500, "", "Windows 4.10 ", 0},
        {k9x, 4, 90, 3000, "", "Windows ME ", 0},
        {kNT, 3, 10, 528, "Service Pack 3", "Windows NT 3.1 Service Pack 3", 3},
        {kNT, 3, 50, 807, "", "Windows NT 3.5 ", 0},
        {kNT, 3, 51, 1057, "Service Pack 5", "Windows NT 3.51 Service Pack 5", 5},
        {kNT, 3, 20, 1, "", "Windows 3.20 ", 0},
        {kNT, 4, 0, 1381, "Service Pack 6a", "Windows NT 4 Service Pack 6a", 6},
        {kNT, 5, 0, 2195, "", "Windows 2000 ", 0},
        {kNT, 5, 1, 2600, "Service Pack 2", "Windows XP Service Pack 2", 2},
        {kNT, 5, 2, 3790, "Service Pack 12", "Windows XP Service Pack 12", 12},
        {kNT, 6, 0, 6002, "Service Pack 2", "Windows 6.0 Service Pack 2", 2},
        {kNT, 10, 0, 19045, "", "Windows 10.0 ", 0},
        {YOsVersion::kiWinCE, 4, 2, 1, "Service Pack 1", "Windows 4.2 Service Pack 1", 0},
        {7, 5, 1, 1, "Service Pack 1", "Windows 5.1 Service Pack 1", 0},
    };
    for (const Case& krCase : vxCases) {
        // A new object for each row, because FinishOsVersion writes into the version it is given
        // and an old result must not reach the next row.
        YOsVersion xVersion;
        xVersion.m_iPlatform = krCase.m_iPlatform;
        xVersion.m_iMajor = krCase.m_iMajor;
        xVersion.m_iMinor = krCase.m_iMinor;
        xVersion.m_iBuild = krCase.m_iBuild;
        std::strcpy(xVersion.m_acServicePack, krCase.m_pkServicePack);
        // This must come before the checks below: it sets m_iServicePack, and for Win32s it also
        // replaces the version numbers that MakeOsText prints.
        YSysInfo::FinishOsVersion(xVersion);
        char acText[256];
        YSysInfo::MakeOsText(xVersion, acText, sizeof(acText));
        EXPECT_STREQ(krCase.m_pkText, acText);
        EXPECT_EQ(krCase.m_iServicePack, xVersion.m_iServicePack) << krCase.m_pkText;
    }
}

TEST(SysInfoOs, Win32sReadsAsVersion310WithoutName)
{
    YOsVersion xVersion;
    xVersion.m_iPlatform = YOsVersion::kiWin32s;
    xVersion.m_iMajor = 5;
    xVersion.m_iMinor = 1;
    xVersion.m_iBuild = 1234;
    std::strcpy(xVersion.m_acServicePack, "Service Pack 2");
    // The 5.1 build 1234 set above is discarded for a fixed 3.10 build 0, and "Service Pack 2"
    // leaves neither a number nor any printed text.
    YSysInfo::FinishOsVersion(xVersion);
    EXPECT_EQ(3, xVersion.m_iMajor);
    EXPECT_EQ(10, xVersion.m_iMinor);
    EXPECT_EQ(0, xVersion.m_iBuild);
    EXPECT_EQ(0, xVersion.m_iServicePack);
    // Without a name MakeOsText falls back to "Windows" and major.minor, which is why the text
    // below has no "NT".
    EXPECT_EQ(nullptr, YSysInfo::OsName(xVersion));
    char acText[256];
    YSysInfo::MakeOsText(xVersion, acText, sizeof(acText));
    EXPECT_STREQ("Windows 3.10 ", acText);
}

TEST(SysInfoOs, ServicePackTextWithoutTerminatorStaysInside)
{
    // The platform keeps its default, which has to count as NT: otherwise 5.1 would not be named
    // Windows XP and the digits would not be read.
    YOsVersion xVersion;
    xVersion.m_iMajor = 5;
    xVersion.m_iMinor = 1;
    // Fills the array to its last byte, leaving no terminator. Both the digit scan and the text
    // must stop at the array's end: the number saturates at INT32_MAX and 127 sevens are printed.
    std::memset(xVersion.m_acServicePack, '7', sizeof(xVersion.m_acServicePack));
    YSysInfo::FinishOsVersion(xVersion);
    EXPECT_EQ(INT32_MAX, xVersion.m_iServicePack);
    char acText[256];
    YSysInfo::MakeOsText(xVersion, acText, sizeof(acText));
    EXPECT_EQ(std::string("Windows XP ") + std::string(127, '7'), acText);
}

TEST(SysInfoOs, ServicePackNumberIsTheFirstRunOfDigits)
{
    struct Case
    {
        const char* m_pkText;
        int32_t m_iNumber;
    };
    // Reading starts at the first digit and stops at the next other character, so "SP12b 7" gives
    // 12 and the later 7 is ignored. Leading zeros do not count, and a number too large for 32
    // bits is held at INT32_MAX.
    const Case vxCases[] = {
        {"", 0}, {"Service Pack 2", 2}, {"SP12b 7", 12}, {"no digits", 0}, {"007", 7}, {"99999999999", INT32_MAX},
    };
    for (const Case& krCase : vxCases) {
        EXPECT_EQ(krCase.m_iNumber, YSysInfo::ServicePackFromText(krCase.m_pkText)) << krCase.m_pkText;
    }
}

TEST(SysInfoCpu, NamesComeFromBrandOrVendorAndModel)
{
    struct Case
    {
        const char* m_pkBrand;
        const char* m_pkVendor;
        int32_t m_iFamily;
        int32_t m_iModel;
        const char* m_pkName;
    };
    // A brand string wins over vendor and model. It is cut at the first byte outside plain text,
    // here 0x01 or 0x80, but its leading blanks are kept. If nothing is left, as with 0x90 in
    // front, the name is built from the vendor, and for Intel also from family and model. Intel
    // models without an entry become "Intel Processor", and an unknown vendor string is shown
    // unchanged.
    const Case vxCases[] = {
        {"Intel(R) Core(TM) i7 CPU", "GenuineIntel", 6, 10, "Intel(R) Core(TM) i7 CPU"},
        {"      Intel(R) Pentium(R) 4", "GenuineIntel", 15, 2, "      Intel(R) Pentium(R) 4"},
        {"AMD Athlon\x01 tail", "AuthenticAMD", 6, 4, "AMD Athlon"},
        {"AMD Athlon\x80 tail", "AuthenticAMD", 6, 4, "AMD Athlon"},
        {"\x90high first byte", "AuthenticAMD", 6, 4, "AMD"},
        {"", "GenuineIntel", 6, 8, "Intel Pentium III Processor"},
        {"", "GenuineIntel", 4, 0, "Intel i486DX Processor"},
        {"", "GenuineIntel", 4, 3, "Intel i486DX2 Processor"},
        {"", "GenuineIntel", 4, 8, "Intel i486DX4 Processor"},
        {"", "GenuineIntel", 4, 5, "Intel Processor"},
        {"", "GenuineIntel", 5, 2, "Intel Pentium Processor"},
        {"", "GenuineIntel", 5, 4, "Intel Pentium MMX Processor"},
        {"", "GenuineIntel", 5, 3, "Intel Processor"},
        {"", "GenuineIntel", 6, 11, "Intel Pentum 4 Processor"},
        {"", "GenuineIntel", 6, 15, "Intel Pentum 4 Processor"},
        {"", "GenuineIntel", 6, 7, "Intel Pentium III Processor"},
        {"", "GenuineIntel", 6, 10, "Intel Pentium III Processor"},
        {"", "GenuineIntel", 6, 6, "Intel Celeron Processor"},
        {"", "GenuineIntel", 6, 5, "Intel Pentium II Processor"},
        {"", "GenuineIntel", 6, 1, "Intel Pentium Pro Processor"},
        {"", "GenuineIntel", 6, 4, "Intel Pentium Pro Processor"},
        {"", "GenuineIntel", 6, 0, "Intel Processor"},
        {"", "GenuineIntel", 15, 2, "Intel Processor"},
        {"", "UMC UMC UMC ", 4, 1, "UMC"},
        {"", "CyrixInstead", 5, 2, "Cyrix"},
        {"", "AuthenticAMD", 5, 2, "AMD"},
        {"", "NexGenDriven", 5, 0, "NexGen"},
        {"", "CentaurHauls", 6, 9, "CentaurHauls"},
    };
    for (const Case& krCase : vxCases) {
        // The zeroed 49th byte keeps the copy terminated, since strncpy adds no terminator when 48
        // or more characters are copied.
        char acBrand[49] = {};
        std::strncpy(acBrand, krCase.m_pkBrand, 48);
        char acName[128];
        YSysInfo::MakeCpuName(acBrand, krCase.m_pkVendor, krCase.m_iFamily, krCase.m_iModel, acName, sizeof(acName));
        EXPECT_STREQ(krCase.m_pkName, acName);
    }
}

TEST(SysInfoCpu, FullBrandStringEndsAfterItsFortyEightBytes)
{
    // All 64 bytes are set and none is zero, so only the fixed limit of 48 can end the brand.
    char acBrand[64];
    std::memset(acBrand, 'B', sizeof(acBrand));
    char acName[128];
    YSysInfo::MakeCpuName(acBrand, "GenuineIntel", 6, 8, acName, sizeof(acName));
    EXPECT_EQ(std::string(48, 'B'), acName);
    // A capacity of 10 leaves room for nine characters and the terminator.
    YSysInfo::MakeCpuName(acBrand, "GenuineIntel", 6, 8, acName, 10);
    EXPECT_EQ(std::string(9, 'B'), acName);
}

TEST(SysInfoCpu, SignatureAndTextUseTheLowFields)
{
    YSysInfo xInfo{};
    // Extended family and model (bits 16-27) are not used.
    xInfo.SetCpuSignature(0x000306A9);
    // The low 12 bits are read as three groups of four: 0x6A9 holds family 6, model 0xA = 10 and
    // stepping 9.
    EXPECT_EQ(9, xInfo.m_iCpuStepping);
    EXPECT_EQ(10, xInfo.m_iCpuModel);
    EXPECT_EQ(6, xInfo.m_iCpuFamily);

    xInfo.SetCpuSignature(0x683);
    xInfo.m_iCpuMHz = 733;
    // The process's own CPU name comes back afterwards: other tests read it.
    std::array<char, sizeof(YSysInfo::ms_acCpuName)> acSaved;
    std::memcpy(acSaved.data(), YSysInfo::ms_acCpuName, acSaved.size());
    YSysInfo::MakeCpuName("", "GenuineIntel", xInfo.m_iCpuFamily, xInfo.m_iCpuModel, YSysInfo::ms_acCpuName,
                          sizeof(YSysInfo::ms_acCpuName));
    // Builds the text from the shared name plus this object's clock and signature, so both must be
    // set before the call. 0x683 means family 6, model 8, stepping 3.
    xInfo.WriteCpuText();
    std::memcpy(YSysInfo::ms_acCpuName, acSaved.data(), acSaved.size());
    EXPECT_STREQ("Intel Pentium III Processor 733 Family 6 Model 8 Step 3", xInfo.m_acCpuText);
}

TEST(SysInfoCpu, ReadCpuIdGivesATwelveCharacterVendor)
{
    YSysInfo::ReadCpuId();
    EXPECT_EQ(12u, std::strlen(YSysInfo::ms_acVendor));
    EXPECT_EQ(0, YSysInfo::ms_acBrand[48]);
}

TEST(SysInfoMemory, FourGigabyteMarkerBecomesExact)
{
    // The largest 32-bit value stands for a full 4 GB and is raised by one byte. Other sizes pass
    // through, except that one beyond the signed range is held at INT64_MAX.
    EXPECT_EQ(4294967296LL, YSysInfo::PhysMemBytes(0xFFFFFFFFu));
    EXPECT_EQ(8589934592LL, YSysInfo::PhysMemBytes(8589934592ULL));
    EXPECT_EQ(0, YSysInfo::PhysMemBytes(0));
    EXPECT_EQ(INT64_MAX, YSysInfo::PhysMemBytes(UINT64_MAX));
}

TEST(SysInfoUuid, NodeIsTheLastGroupOfTwelveDigits)
{
    struct Case
    {
        const char* m_pkText;
        int32_t m_iCapacity;
        const char* m_pkNode;  // null: refused
    };
    // The target needs 13 bytes, 12 digits and a terminator, so a capacity of 12 is refused. A
    // text without dashes, a last group of 10 or 14 digits, or a character such as 'g' that is no
    // hex digit is refused too.
    const Case vxCases[] = {
        {"12345678-1234-1234-1234-0a1b2c3d4e5f", 128, "0a1b2c3d4e5f"},
        {"12345678-1234-1234-1234-0a1b2c3d4e5f", 13, "0a1b2c3d4e5f"},
        {"12345678-1234-1234-1234-0a1b2c3d4e5f", 12, nullptr},
        {"0a1b2c3d4e5f", 128, nullptr},
        {"12345678-1234-1234-1234-0a1b2c", 128, nullptr},
        {"12345678-1234-1234-1234-0a1b2c3d4e5f00", 128, nullptr},
        {"12345678-1234-1234-1234-0a1b2c3d4e5g", 128, nullptr},
    };
    for (const Case& krCase : vxCases) {
        // The preset text shows that a refused call leaves the target as it was.
        char acNode[128] = "untouched";
        const bool bCopied = UuidNodeFromText(krCase.m_pkText, acNode, krCase.m_iCapacity);
        EXPECT_EQ(krCase.m_pkNode != nullptr, bCopied) << krCase.m_pkText << " " << krCase.m_iCapacity;
        EXPECT_STREQ(krCase.m_pkNode != nullptr ? krCase.m_pkNode : "untouched", acNode);
    }
}

}  // namespace
