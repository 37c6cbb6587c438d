/*
 * Checks the shape of a session id and that two made in a row differ.
 */
#include "zem/zemStatLog.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace ZEM;

namespace {

TEST(StatLogWinTest, SessionIdsAreHexGroupsOfFour)
{
    const std::string sFirst = CStatLog::MakeSessionId().c_str();
    const std::string sSecond = CStatLog::MakeSessionId().c_str();
    // Eight groups of four digits and seven dashes: 32 + 7 = 39, with dashes at 4, 9 and on to 34.
    ASSERT_EQ(sFirst.size(), 39u);
    for (size_t i = 0; i < sFirst.size(); ++i) {
        if (i % 5 == 4) {
            EXPECT_EQ(sFirst[i], '-') << i;
        } else {
            EXPECT_NE(std::isxdigit(static_cast<unsigned char>(sFirst[i])), 0) << i;
        }
    }
    EXPECT_NE(sFirst, sSecond);
}

}  // namespace
