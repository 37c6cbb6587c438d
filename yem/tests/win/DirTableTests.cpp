/*
 * Checks the bounds of the direction table: an index outside 0 to 255 raises a structured
 * exception, a valid one yields a reference into the table itself.
 */
#include "testing/win/tlSehCatcher.h"
#include "yDirTable.h"

#include <gtest/gtest.h>

namespace {

TEST(YDirTableAt, RaisesArrayBoundsExceededOutsideTheTable)
{
    for (int32_t iIndex : {-1, 256, 1000, INT32_MIN}) {
        EXPECT_EQ(0xC000008Cu, tltest::CatchStructuredException([iIndex] { YDirTable::At(iIndex); })) << iIndex;
    }
}

TEST(YDirTableAt, ReadsEveryCodeWithoutRaising)
{
    for (int32_t iIndex : {0, 94, 254, 255}) {
        const Vec3* pkvEntry = nullptr;
        // CatchStructuredException answers 0 when nothing was raised.
        EXPECT_EQ(0u, tltest::CatchStructuredException([&] { pkvEntry = &YDirTable::At(iIndex); })) << iIndex;
        EXPECT_EQ(&YDirTable::GetEntries()[iIndex], pkvEntry) << iIndex;
    }
    EXPECT_EQ(-1.0f, YDirTable::At(255).z);
}

}  // namespace
