// Each exported fixture's Main prints exactly what the script printed in
// the runtime (the fixture's .out).
#include "RoundTripFixtures.h"
#include "testing/tlStartUp.h"
#include "yem/yStartUp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// The name selects the .out file and labels failures; the function is the exported Main to run
// against it.
struct SRoundTripFixture
{
    const char* m_pkName;
    void (*m_pfnMain)();
};

const SRoundTripFixture kaxRoundTripFixtures[] = {ZSLC_RT_FIXTURES};

// A file that cannot be opened reads as an empty string.
std::string RoundTripRead(const std::string& p_krPath)
{
    std::ifstream xIn(p_krPath, std::ios::binary);
    std::stringstream xText;
    xText << xIn.rdbuf();
    return xText.str();
}

}  // namespace

TEST(ExportRoundTrip, ExportedMainPrintsTheFixtureOutput)
{
    for (const SRoundTripFixture& rkFixture : kaxRoundTripFixtures) {
        const std::string sExpected = RoundTripRead(std::string(ZSL_E2E_DIR) + "/" + rkFixture.m_pkName + ".out");
        // Stops a missing or empty .out file from matching a Main that prints nothing.
        ASSERT_FALSE(sExpected.empty()) << rkFixture.m_pkName;
        testing::internal::CaptureStdout();
        rkFixture.m_pfnMain();
        // The exported code prints through stdio, so buffered text has to be flushed before the
        // capture is read.
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), sExpected) << rkFixture.m_pkName;
    }
}

void tltest::StartUp()
{
    YStartUp();
}
