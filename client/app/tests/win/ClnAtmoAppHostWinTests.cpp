// The atmosphere's program host: the day window from the time manager and
// the set file's write time for the automatic reload.
#include "clnApp/win/clnAtmoAppHost.h"
#include "clnApp/win/clnClientApp.h"
#include "clnObjects/clnTimeMgr.h"
#include "testing/tlTempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

TEST(AtmoAppHost, TheDayWindowIsTheTimeManagersVirtualDay)
{
    CClientApp xApp(false);
    cln::CAtmoAppHost xHost(xApp);
    CTimeMgr& rxTime = CTimeMgr::Get();
    const double fBefore = rxTime.GetVirtualTimeExact();
    const double fDay = rxTime.GetVirtualDayLength();
    ASSERT_TRUE(rxTime.SetVirtualTime(fDay * 0.5));
    EXPECT_TRUE(xHost.IsTimeOfDayWindow());
    ASSERT_TRUE(rxTime.SetVirtualTime(fDay * 0.9));
    EXPECT_FALSE(xHost.IsTimeOfDayWindow());
    ASSERT_TRUE(rxTime.SetVirtualTime(fBefore));
}

// The first look remembers the file; only a later write counts, once.
TEST(AtmoAppHost, ASetFileCountsAsChangedOnceAfterEachWrite)
{
    CClientApp xApp(false);
    cln::CAtmoAppHost xHost(xApp);
    tltest::CTempDir xDir("cln_atmohost_");
    xDir.Write("Demo.txt", "mat0:0:0 {}\n");
    const std::filesystem::path xFile = xDir.Path() / "Demo.txt";
    const YStr sPath(xFile.generic_string().c_str());
    EXPECT_TRUE(xHost.HasFileChanged(sPath)) << "never looked at";
    EXPECT_FALSE(xHost.HasFileChanged(sPath));
    std::filesystem::last_write_time(xFile, std::filesystem::last_write_time(xFile) + std::chrono::seconds(10));
    EXPECT_TRUE(xHost.HasFileChanged(sPath));
    EXPECT_FALSE(xHost.HasFileChanged(sPath));
    std::filesystem::remove(xFile);
    EXPECT_TRUE(xHost.HasFileChanged(sPath)) << "gone";
}
