/*
 * Checks which index arguments make safearray raise a structured exception and which it accepts.
 * Table entries pair a name with an operation, and every operation runs on a fresh three-entry
 * array inside CatchStructuredException, which gives the exception code, or 0 if nothing was
 * raised. A last test hooks in a vectored handler to look at the exception record itself.
 */
#include "safearray.h"
#include "testing/win/tlSehCatcher.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using IntSafeArray = safearray<int32_t>;

struct Case
{
    const char* pkName;
    std::function<void(IntSafeArray&)> fnOp;
};

// Gives 10, 20, 30, so 3 is the count, the first bad index for access and the last good one for
// insertion.
IntSafeArray MakeThree()
{
    IntSafeArray aiArray;
    for (int32_t iValue : {10, 20, 30}) {
        aiArray.AddEntry(iValue);
    }
    return aiArray;
}

TEST(SafeArray, OutOfBoundsOperationsRaiseArrayBoundsExceededAndChangeNothing)
{
    // Each entry sits just outside the limit. DeleteEntries(2, 2), for instance, starts at a valid
    // index but would need entries 2 and 3.
    const Case vxCases[] = {
        {"ElementAt(count)", [](IntSafeArray& a) { a.ElementAt(3) = 1; }},
        {"ElementAt(-1)", [](IntSafeArray& a) { a.ElementAt(-1) = 1; }},
        {"const [count]", [](IntSafeArray& a) { static_cast<const IntSafeArray&>(a)[3]; }},
        {"InsertEntry(count+1)", [](IntSafeArray& a) { a.InsertEntry(4); }},
        {"InsertEntry(-1)", [](IntSafeArray& a) { a.InsertEntry(-1); }},
        {"DeleteEntry(count)", [](IntSafeArray& a) { a.DeleteEntry(3); }},
        {"DeleteEntryUS(-1)", [](IntSafeArray& a) { a.DeleteEntryUS(-1); }},
        {"DeleteEntries(2,2)", [](IntSafeArray& a) { a.DeleteEntries(2, 2); }},
        {"RemoveLastEntries(count+1)", [](IntSafeArray& a) { a.RemoveLastEntries(4); }},
        {"RemoveLastEntries(-1)", [](IntSafeArray& a) { a.RemoveLastEntries(-1); }},
    };
    for (const Case& krCase : vxCases) {
        IntSafeArray aiArray = MakeThree();
        DWORD iCode = tltest::CatchStructuredException([&] { krCase.fnOp(aiArray); });
        EXPECT_EQ(0xC000008Cu, iCode) << krCase.pkName;
        // ASSERT, because the reads below index the array and would raise outside the catcher if
        // it had shrunk.
        ASSERT_EQ(3, aiArray.NumEntries()) << krCase.pkName;
        EXPECT_EQ(10, aiArray[0]);
        EXPECT_EQ(30, aiArray[2]);
    }
}

TEST(SafeArray, InBoundsOperationsDoNotRaise)
{
    // The matching edges just inside the limit: inserting at the count appends, and deleting zero
    // entries at the count is allowed.
    const Case vxCases[] = {
        {"InsertEntry(count)", [](IntSafeArray& a) { EXPECT_EQ(3, a.InsertEntry(3)); }},
        {"InsertEntry(0)", [](IntSafeArray& a) { a.InsertEntry(0); }},
        {"ElementAt(count-1)", [](IntSafeArray& a) { a.ElementAt(2) = 5; }},
        {"DeleteEntry(count-1)", [](IntSafeArray& a) { a.DeleteEntry(2); }},
        {"DeleteEntries(count,0)", [](IntSafeArray& a) { a.DeleteEntries(3, 0); }},
        {"RemoveLastEntries(count)", [](IntSafeArray& a) { a.RemoveLastEntries(3); }},
    };
    for (const Case& krCase : vxCases) {
        IntSafeArray aiArray = MakeThree();
        EXPECT_EQ(0u, tltest::CatchStructuredException([&] { krCase.fnOp(aiArray); })) << krCase.pkName;
    }
}

// Records the first exception it sees and passes it on.
struct RecordedRaise
{
    // Starts as a value the test does not expect, so reading 0 later proves that the handler ran.
    DWORD iFlags = 0xFFFFFFFF;
    DWORD iParams = 0xFFFFFFFF;
};
// A vectored handler sees exceptions from the whole process; the thread-local pointer limits
// recording to the thread that set it. Null means not recording.
thread_local RecordedRaise* t_pxRecord = nullptr;

LONG CALLBACK RecordRaise(EXCEPTION_POINTERS* p_pxInfo)
{
    if (t_pxRecord != nullptr) {
        t_pxRecord->iFlags = p_pxInfo->ExceptionRecord->ExceptionFlags;
        t_pxRecord->iParams = p_pxInfo->ExceptionRecord->NumberParameters;
        // Cleared after the first exception, so a later one cannot overwrite the record.
        t_pxRecord = nullptr;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

TEST(SafeArray, TheRaiseIsContinuableAndCarriesNoParameters)
{
    IntSafeArray aiArray = MakeThree();
    RecordedRaise xRecord;
    PVOID pxHandler = nullptr;
    DWORD iCode = tltest::CatchStructuredException([&] {
        // Added last, so it runs before the catcher's handler.
        pxHandler = AddVectoredExceptionHandler(1, RecordRaise);
        t_pxRecord = &xRecord;
        aiArray.ElementAt(7);
    });
    // Needed if nothing was raised: the pointer would otherwise outlive the local record. The
    // handler is removed out here because the raise leaves the callable early.
    t_pxRecord = nullptr;
    RemoveVectoredExceptionHandler(pxHandler);
    EXPECT_EQ(0xC000008Cu, iCode);
    // Flags of 0 mean that the exception may be continued.
    EXPECT_EQ(0u, xRecord.iFlags);
    EXPECT_EQ(0u, xRecord.iParams);
}

}  // namespace
