/*
 * Checks the table of cells that CPosGrid uses to find objects by position. World x and y are
 * divided by 32 and truncated to a cell coordinate from 0 to 127, and the index is y * 128 + x.
 * Insert returns that index, and the caller must keep it to pass to Move and Remove. Queries
 * append candidates from the cells they touch to the caller's list and return its new length.
 */
#include "ModelTestSupport.h"
#include "veskCore/veskBox.h"
#include "zem/zemPosGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace ZEM;

namespace {

// The number is only an identity. It points at no object, so the grid may store and compare it but
// must not read through it.
void* PosGridObj(intptr_t p_iId)
{
    return reinterpret_cast<void*>(p_iId);
}

}  // namespace

TEST(PosGrid, CoordinatesTruncateAndClampToTheBorderCells)
{
    struct CCase
    {
        float m_fWorld;
        int32_t m_iCoord;
    };
    // 4095 / 32 is 127.97 and truncates to 127, while 4096 / 32 is 128 and must be clamped.
    // Infinity, NaN and huge values have to be handled before the conversion, since casting them
    // to an integer is undefined.
    const CCase kvxCases[] = {
        {31.9f, 0},
        {32.0f, 1},
        {-20.0f, 0},
        {4096.0f, 127},
        {4095.0f, 127},
        {1e30f, 127},
        {-1e30f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 127},
    };
    for (const CCase& krCase : kvxCases) {
        SCOPED_TRACE(krCase.m_fWorld);
        EXPECT_EQ(CPosGrid::CoordOf(krCase.m_fWorld), krCase.m_iCoord);
    }
    EXPECT_EQ(CPosGrid::CellIndexOf(Vec3(40.0f, 70.0f, 900.0f)), 2 * 128 + 1);
}

TEST(PosGrid, InsertMoveAndRemoveKeepOneEntryPerObject)
{
    CPosGrid xGrid;
    xGrid.Create();
    const int32_t kiCell = xGrid.Insert(Vec3(40.0f, 70.0f, 0.0f), PosGridObj(1));
    xGrid.Insert(Vec3(50.0f, 80.0f, 0.0f), PosGridObj(2));
    EXPECT_EQ(kiCell, 2 * 128 + 1);
    EXPECT_EQ(xGrid.NumInCell(kiCell), 2);

    // Within the same cell nothing moves and the old index comes back.
    EXPECT_EQ(xGrid.Move(kiCell, Vec3(60.0f, 90.0f, 0.0f), PosGridObj(1)), kiCell);
    EXPECT_EQ(xGrid.NumInCell(kiCell), 2);

    // 4000 / 32 truncates to 125 and 10 / 32 to 0, so the index is 0 * 128 + 125. From here on the
    // old index no longer finds the object.
    const int32_t kiNew = xGrid.Move(kiCell, Vec3(4000.0f, 10.0f, 0.0f), PosGridObj(1));
    EXPECT_EQ(kiNew, 125);
    EXPECT_EQ(xGrid.NumInCell(kiCell), 1);
    EXPECT_EQ(xGrid.NumInCell(kiNew), 1);

    EXPECT_FALSE(xGrid.Remove(kiCell, PosGridObj(1)));
    EXPECT_TRUE(xGrid.Remove(kiNew, PosGridObj(1)));
    EXPECT_EQ(xGrid.NumInCell(kiNew), 0);
}

TEST(PosGrid, CellIndicesOutsideTheTableAreRefused)
{
    CPosGrid xGrid;
    xGrid.Create();
    xGrid.Insert(Vec3(0.0f, 0.0f, 0.0f), PosGridObj(1));
    for (const int32_t kiBad : {-1, CPosGrid::kiCells, INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(kiBad);
        modeltest::CLogCapture xLog;
        EXPECT_FALSE(xGrid.Remove(kiBad, PosGridObj(1)));
        // A refused Move must not insert at the new position either, or cell 3 * 128 + 3 would
        // hold an entry after the loop.
        EXPECT_EQ(xGrid.Move(kiBad, Vec3(100.0f, 100.0f, 0.0f), PosGridObj(1)), -1);
        EXPECT_EQ(modeltest::CLogCapture::Lines().size(), 2u);
    }
    EXPECT_EQ(xGrid.NumInCell(0), 1);
    EXPECT_EQ(xGrid.NumInCell(3 * 128 + 3), 0);
}

TEST(PosGrid, QueriesAppendTheCandidatesOfEveryTouchedCell)
{
    CPosGrid xGrid;
    xGrid.Create();
    xGrid.Insert(Vec3(100.0f, 100.0f, 0.0f), PosGridObj(1));  // cell (3, 3)
    xGrid.Insert(Vec3(130.0f, 100.0f, 0.0f), PosGridObj(2));  // cell (4, 3)
    xGrid.Insert(Vec3(100.0f, 140.0f, 0.0f), PosGridObj(3));  // cell (3, 4)
    xGrid.Insert(Vec3(900.0f, 900.0f, 0.0f), PosGridObj(4));

    struct CCase
    {
        const char* m_pkName;
        Vec3 m_vCentre;
        float m_fRadiusSq;
        int32_t m_iFound;
    };
    // Radius 40 spans 60 to 140 on both axes, which is cells 1 to 4, so objects 2 and 3 join
    // object 1.
    const CCase kvxCases[] = {
        {"squared radius 0: the centre's cell", Vec3(100.0f, 100.0f, 0.0f), 0.0f, 1},
        {"negative squared radius: the centre's cell", Vec3(100.0f, 100.0f, 0.0f), -5.0f, 1},
        {"reaches the right cell", Vec3(100.0f, 100.0f, 0.0f), 40.0f * 40.0f, 3},
        {"far away", Vec3(2000.0f, 2000.0f, 0.0f), 100.0f, 0},
    };
    for (const CCase& krCase : kvxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        CPosGridList vxOut;
        vxOut.AddEntry(PosGridObj(99));
        EXPECT_EQ(xGrid.QueryCircle(krCase.m_vCentre, krCase.m_fRadiusSq, vxOut), 1 + krCase.m_iFound);
        EXPECT_EQ(vxOut[0], PosGridObj(99));
    }

    CPosGridList vxOut;
    const float kafSphere[4] = {100.0f, 100.0f, 0.0f, 0.0f};
    EXPECT_EQ(xGrid.QuerySphere(kafSphere, vxOut), 1);
    // The box spans x 56 to 136 and y 46 to 146 and adds objects 1, 2 and 3. Object 1 is then
    // listed twice, because a query does not look for entries already there.
    EXPECT_EQ(xGrid.QueryAABox(Vesk::CAABox(Vec3(96.0f, 96.0f, 0.0f), Vec3(40.0f, 50.0f, 1.0f)), vxOut), 4);
    Vesk::COBox xBox;
    xBox.SetFromAABox(Vesk::CAABox(Vec3(880.0f, 880.0f, 0.0f), Vec3(30.0f, 30.0f, 1.0f)));
    EXPECT_EQ(xGrid.QueryOBox(xBox, vxOut), 5);
    EXPECT_EQ(vxOut[4], PosGridObj(4));
}

TEST(PosGrid, DestroyLeavesNoTableAndQueriesFindNothing)
{
    CPosGrid xGrid;
    xGrid.Create();
    xGrid.Insert(Vec3(1.0f, 1.0f, 0.0f), PosGridObj(1));
    xGrid.Destroy();
    EXPECT_FALSE(xGrid.Exists());
    CPosGridList vxOut;
    EXPECT_EQ(xGrid.QueryCircle(Vec3(1.0f, 1.0f, 0.0f), 100.0f, vxOut), 0);
    xGrid.Reset();
    EXPECT_EQ(xGrid.NumInCell(0), 0);
}
