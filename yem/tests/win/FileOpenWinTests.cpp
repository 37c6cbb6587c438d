/*
 * Checks that OpenFileLog, asked for another path or for null, still reports success and creates
 * no file at that path.
 */
#include "yem/yFileOpen.h"

#include "../FileOpenFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST_F(YfopenTest, OpenFileLogLeavesAnOpenLogAlone)
{
    const std::string sOther = m_xDir / "other_log.txt";
    EXPECT_TRUE(OpenFileLog(sOther.c_str(), false));
    EXPECT_TRUE(OpenFileLog(nullptr, false));
    EXPECT_FALSE(std::filesystem::exists(sOther));
}

}  // namespace
