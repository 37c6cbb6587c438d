/*
 * Tests placed objects and the grid that sorts them into cells by position. An object has two
 * stream forms: the network form stores its graphic handle, the named form an index into a list of
 * names that both sides must share. When reading fails, the object keeps its old values. UpdateBox
 * gets the graphic's box from a source and carries it to the object's place and rotation.
 */
#include "CmdGoldenSupport.h"
#include "ModelTestSupport.h"
#include "zem/zemIdiObj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ZEM;
using modeltest::ReadBytes;
using modeltest::WriteBytes;

namespace {

// The graphic 0x00020003 means block 2, entry 3, the one pair for which CIdiBoxes has a box.
CIdiObj IdiAt(float p_fX, float p_fY)
{
    return CIdiObj(Vec3(p_fX, p_fY, 0.0f), Quat(), YStr("tree"), 0x00020003);
}

class CIdiBoxes final : public IIdiObjBoxSource
{
public:
    bool GetEntryBox(int32_t p_iBlock, int32_t p_iEntry, Vesk::CAABox& po_rxBox) const override
    {
        if (p_iBlock != 2 || p_iEntry != 3) {
            return false;
        }
        // The second vector is the size, not the far corner: the box runs from (-1, -1, 0) to (1,
        // 1, 4), which puts its centre at (0, 0, 2).
        po_rxBox = Vesk::CAABox(Vec3(-1.0f, -1.0f, 0.0f), Vec3(2.0f, 2.0f, 4.0f));
        return true;
    }
};

}  // namespace

// The cases fit cells 32 units wide: x 40 is column 1 and y 70 is row 2, so the index is 2 * 10 +
// 1 = 21. Positions outside go to the nearest edge cell, and NaN goes to cell 0, so the index
// stays within 0 to 49.
TEST(IdiObjGrid, CellOfTruncatesAndClampsToTheGrid)
{
    CIdiObjGrid xGrid;
    ASSERT_TRUE(xGrid.Init(10, 5));
    struct CCase
    {
        float m_fX;
        float m_fY;
        int32_t m_iCell;
    };
    const float kfNaN = std::numeric_limits<float>::quiet_NaN();
    const CCase kvxCases[] = {
        {40.0f, 70.0f, 21}, {-10.0f, 5.0f, 0},   {5000.0f, 0.0f, 9},   {0.0f, 1e9f, 40},
        {kfNaN, kfNaN, 0},  {-1e30f, 40.0f, 10}, {319.9f, 159.9f, 49},
    };
    for (const CCase& krCase : kvxCases) {
        SCOPED_TRACE(std::to_string(krCase.m_fX) + ", " + std::to_string(krCase.m_fY));
        EXPECT_EQ(xGrid.CellOf(IdiAt(krCase.m_fX, krCase.m_fY)), krCase.m_iCell);
    }
}

TEST(IdiObjGrid, InitClearAndAddKeepTheGridWhole)
{
    CIdiObjGrid xGrid;
    modeltest::CLogCapture xLog;
    // Before Init there are no cells, so Add has to refuse the object.
    EXPECT_EQ(xGrid.Add(IdiAt(1.0f, 1.0f)), nullptr);
    ASSERT_TRUE(xGrid.Init(4, 3));
    EXPECT_EQ(xGrid.NumCells(), 12);
    for (int32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(xGrid.GetCell(i).NumEntries(), 0);
    }
    CIdiObj* pxAdded = xGrid.Add(IdiAt(40.0f, 70.0f));
    ASSERT_NE(pxAdded, nullptr);
    EXPECT_EQ(pxAdded->m_sName, "tree");
    EXPECT_EQ(xGrid.GetCell(xGrid.CellIndex(1, 2)).NumEntries(), 1);

    // Sizes beyond 1024 a side are refused and the grid stays.
    EXPECT_FALSE(xGrid.Init(1025, 1));
    EXPECT_FALSE(xGrid.Init(1, -1));
    EXPECT_FALSE(xGrid.Init(INT32_MAX, INT32_MAX));
    EXPECT_EQ(xGrid.NumCells(), 12);
    EXPECT_EQ(xGrid.GetCell(xGrid.CellIndex(1, 2)).NumEntries(), 1);
    // One line for the early Add and one for each of the three refused sizes.
    EXPECT_EQ(modeltest::CLogCapture::Lines().size(), 4u);

    xGrid.Clear();
    EXPECT_EQ(xGrid.GetWidth(), 0);
    EXPECT_EQ(xGrid.GetHeight(), 0);
    EXPECT_EQ(xGrid.NumCells(), 0);
}

// The form is 32 bytes: three floats for the position, four for the rotation in the order x, y, z,
// w, then the handle as an int. Reading leaves the name and the box as they are.
TEST(IdiObj, TheNetworkFormCarriesNeitherNameNorBox)
{
    CIdiObj xSent(Vec3(1.0f, 2.0f, 3.0f), Quat(0.0f, 0.0f, 0.5f, 0.5f), YStr("sent"), 0x00010002);
    const std::vector<uint8_t> kviBytes = WriteBytes([&](YArc& a) { xSent.DoYArcNet(a); });
    EXPECT_EQ(kviBytes, CmdGolden::Hex("00 00 80 3F 00 00 00 40 00 00 40 40 00 00 00 00 00 00 00 00 00 00 00 3F "
                                       "00 00 00 3F 02 00 01 00"));

    CIdiObj xRead(Vec3(), Quat(), YStr("kept"), -1);
    xRead.m_xBox.m_vOrigin = Vec3(7.0f, 7.0f, 7.0f);
    EXPECT_TRUE(ReadBytes(kviBytes, [&](YArc& a) { xRead.DoYArcNet(a); }));
    EXPECT_EQ(xRead.m_sName, "kept");
    EXPECT_EQ(xRead.m_xBox.m_vOrigin.x, 7.0f);
    EXPECT_EQ(xRead.m_vPos.z, 3.0f);
    EXPECT_EQ(xRead.m_xRot.w, 0.5f);
    EXPECT_EQ(xRead.m_iGraphic, 0x00010002);

    // A short form changes nothing.
    CIdiObj xShort = IdiAt(5.0f, 5.0f);
    // One byte is missing from the handle at the end. The position has arrived complete by then,
    // yet x stays 5, so nothing may be taken over before the last field is read.
    const std::vector<uint8_t> kviCut(kviBytes.begin(), kviBytes.end() - 1);
    EXPECT_FALSE(ReadBytes(kviCut, [&](YArc& a) { xShort.DoYArcNet(a); }));
    EXPECT_EQ(xShort.m_vPos.x, 5.0f);
    EXPECT_EQ(xShort.m_iGraphic, 0x00020003);
}

TEST(IdiObj, TheNamedFormRefusesANameOutsideTheList)
{
    DynArray<YStr> vsNames;
    vsNames.AddEntry("rock");
    vsNames.AddEntry("tree");
    CIdiObj xSent = IdiAt(8.0f, 9.0f);
    const std::vector<uint8_t> kviBytes = WriteBytes([&](YArc& a) { xSent.DoYArcNamed(a, vsNames); });
    ASSERT_EQ(kviBytes.size(), 32u);
    // The index follows the 28 bytes of position and rotation. "tree" is entry 1 of the list.
    EXPECT_EQ(kviBytes[28], 1);

    CIdiObj xRead;
    EXPECT_TRUE(ReadBytes(kviBytes, [&](YArc& a) { xRead.DoYArcNamed(a, vsNames); }));
    EXPECT_EQ(xRead.m_sName, "tree");
    EXPECT_EQ(xRead.m_vPos.y, 9.0f);

    modeltest::CLogCapture xLog;
    // With one name in the list, index 1 is out of range on the reading side.
    DynArray<YStr> vsShort;
    vsShort.AddEntry("rock");
    CIdiObj xRefused(Vec3(), Quat(), YStr("kept"), -1);
    EXPECT_FALSE(ReadBytes(kviBytes, [&](YArc& a) { xRefused.DoYArcNamed(a, vsShort); }));
    EXPECT_EQ(xRefused.m_sName, "kept");
    EXPECT_EQ(xRefused.m_vPos.y, 0.0f);

    // Writing fails too when the name is not listed: the archive is closed and no index follows
    // the first 28 bytes.
    CIdiObj xUnlisted(Vec3(), Quat(), YStr("bush"), -1);
    EXPECT_TRUE(WriteBytes([&](YArc& a) {
                    xUnlisted.DoYArcNamed(a, vsNames);
                    EXPECT_FALSE(a.IsOpen());
                }).size() <= 28u);
    EXPECT_EQ(modeltest::CLogCapture::Lines().size(), 2u);
}

// The rotation is a quarter turn about z, which maps the square base onto itself. Moved to (100,
// 50), the box spans x from 99 to 101, so 100.9 is inside and 101.1 is not.
TEST(IdiObj, UpdateBoxTurnsAndMovesTheEntryBox)
{
    CIdiObj xObj(Vec3(100.0f, 50.0f, 0.0f), Quat(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)), YStr("tree"),
                 0x00020003);
    ASSERT_TRUE(xObj.UpdateBox(CIdiBoxes()));
    const Vec3 kvCentre = xObj.m_xBox.GetCenter();
    EXPECT_NEAR(kvCentre.x, 100.0f, 1e-4f);
    EXPECT_NEAR(kvCentre.y, 50.0f, 1e-4f);
    EXPECT_NEAR(kvCentre.z, 2.0f, 1e-4f);
    EXPECT_TRUE(xObj.m_xBox.Contains(Vec3(100.9f, 50.9f, 3.9f)));
    EXPECT_FALSE(xObj.m_xBox.Contains(Vec3(101.1f, 50.0f, 1.0f)));

    CIdiObj xUnknown = IdiAt(1.0f, 1.0f);
    xUnknown.m_iGraphic = 0x00070001;
    EXPECT_FALSE(xUnknown.UpdateBox(CIdiBoxes()));
    xUnknown.m_iGraphic = -1;
    EXPECT_FALSE(xUnknown.UpdateBox(CIdiBoxes()));
}
