/*
 * Checks YOK, a result value that is either success or a failure carrying a list of messages.
 * Success holds no record, while copies of a failure share one, so a message added through one
 * copy shows in the others. The tests go from building and printing results to sharing, and end
 * with the last holder giving the record up.
 */
#include "yem/yOK.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(YOK, DefaultIsSuccess)
{
    const YOK xOk;
    EXPECT_TRUE(xOk.IsOk());
    EXPECT_FALSE(xOk.IsFailed());
    EXPECT_EQ(0, xOk.GetNumErrors());
    EXPECT_STREQ("YOK: Ok", xOk.ToString().c_str());
}

TEST(YOK, FailuresWithAndWithoutMessages)
{
    const YOK xNull(nullptr);
    const YOK xFail = YOK::Fail();
    const YOK xText("can't load from file");
    for (const YOK* pkOk : {&xNull, &xFail}) {
        EXPECT_TRUE(pkOk->IsFailed());
        EXPECT_EQ(0, pkOk->GetNumErrors());
        EXPECT_STREQ("YOK: Fail", pkOk->ToString().c_str());
    }
    EXPECT_TRUE(xText.IsFailed());
    ASSERT_EQ(1, xText.GetNumErrors());
    EXPECT_STREQ("can't load from file", xText.GetError(0).c_str());
    EXPECT_TRUE(xText.GetError(1).IsEmpty());
    EXPECT_TRUE(xText.GetError(-1).IsEmpty());
}

TEST(YOK, ToStringListsEveryMessageOnItsOwnLine)
{
    YOK xOk;
    xOk.AddError("first");
    xOk.AddError(YStr("second"));
    // An empty message still counts as an entry, so the text ends with a line holding only the
    // leading space.
    xOk.AddError(YStr());
    EXPECT_STREQ("YOK: Fail\n first\n second\n ", xOk.ToString().c_str());
}

TEST(YOK, SetFailedKeepsMessages)
{
    YOK xOk("kept");
    xOk.SetFailed();
    ASSERT_EQ(1, xOk.GetNumErrors());
    EXPECT_STREQ("kept", xOk.GetError(0).c_str());
}

TEST(YOK, CopiesShareTheRecord)
{
    YOK xFirst("one");
    YOK xSecond(xFirst);
    YOK xThird;
    xThird = xSecond;
    xThird.AddError("two");
    EXPECT_EQ(2, xFirst.GetNumErrors());
    EXPECT_STREQ("YOK: Fail\n one\n two", xFirst.ToString().c_str());

    // Success has no record to share: the copy fails alone.
    YOK xOk;
    YOK xCopy(xOk);
    xCopy.AddError("late");
    EXPECT_TRUE(xOk.IsOk());
    EXPECT_TRUE(xCopy.IsFailed());
}

// The sanitizer build reports any record freed early or never freed.
TEST(YOK, LastHolderFreesTheRecord)
{
    YOK xKeep;
    {
        YOK xFail("shared");
        YOK xCopy(xFail);
        YOK xMoved(std::move(xCopy));
        // Moving hands the record over and leaves the source as a success.
        EXPECT_TRUE(xCopy.IsOk());
        YOK& rxSelf = xMoved;
        xMoved = rxSelf;
        xMoved = std::move(rxSelf);
        EXPECT_EQ(1, xMoved.GetNumErrors());
        // xKeep joins before the other holders let go, so after the block it alone keeps the
        // message alive.
        xKeep = xMoved;
        xFail = YOK();
        xMoved = YOK::Fail();
    }
    ASSERT_EQ(1, xKeep.GetNumErrors());
    EXPECT_STREQ("shared", xKeep.GetError(0).c_str());
    YOK& rxSelf = xKeep;
    // With a single holder left, a self-assignment that let go before taking hold would free the
    // record it is about to read.
    xKeep = rxSelf;
    EXPECT_STREQ("shared", xKeep.GetError(0).c_str());
}

}  // namespace
