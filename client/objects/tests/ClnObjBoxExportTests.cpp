// The object box export: header, vertex numbering across blocks, the scale
// and flipped y, group names, and where scripts may write.
#include "ClnObjTestSupport.h"
#include "testing/tlTempDir.h"
#include "zsl/zslScriptPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The script roots are static, so they are pointed into a temporary directory for one test and
// cleared afterwards. Two benches at once would overwrite each other's roots.
struct BoxExportBench
{
    BoxExportBench()
    {
        std::filesystem::create_directories(m_xDir / "data");
        std::filesystem::create_directories(m_xDir / "tmp");
        CZslScriptPaths::SetRoots((m_xDir / "data").string().c_str(), nullptr, nullptr,
                                  (m_xDir / "tmp").string().c_str());
    }
    // Runs before the members go, so the roots are cleared while the directory still exists.
    ~BoxExportBench() { CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr); }
    objtest::TestObj* Add(const char* p_pkName, const Vec3& p_krvPos)
    {
        auto* pxObj = new objtest::TestObj(objtest::TypeCode("BLDG"), m_iNext++);
        pxObj->SetPos(p_krvPos.x, p_krvPos.y, p_krvPos.z);
        // The manager takes the object from here on; the bench keeps no pointer and deletes
        // nothing.
        m_xMgr.AddObj(pxObj);
        pxObj->SetName(YStr(p_pkName));
        return pxObj;
    }
    std::string Path() const { return (m_xDir / "tmp" / "boxes.obj").string(); }
    // Exports and reads the file back by lines. A carriage return is cut off so that the expected
    // text holds whatever the line ending. A missing file gives an empty list.
    std::vector<std::string> Export()
    {
        m_xMgr.ExportObjBoxes(YStr(Path().c_str()));
        std::vector<std::string> vsLines;
        std::ifstream xIn(Path());
        for (std::string sLine; std::getline(xIn, sLine);) {
            if (!sLine.empty() && sLine.back() == '\r') {
                sLine.pop_back();
            }
            vsLines.push_back(sLine);
        }
        return vsLines;
    }

    tltest::CTempDir m_xDir{"tl_obj_box_export_"};
    objtest::ObjServices m_xServices;
    // Declared after the services it refers to, so it is destroyed before them.
    CObjMgr m_xMgr{m_xServices};
    int32_t m_iNext = 1;
};

}  // namespace

TEST(ObjBoxExport, NoObjectsGiveTheHeaderAlone)
{
    BoxExportBench xBench;
    EXPECT_EQ(xBench.Export(), std::vector<std::string>{"#Tessaland Object Export"});
}

TEST(ObjBoxExport, BlocksNumberTheirVerticesOnAndScaleWithYFlipped)
{
    BoxExportBench xBench;
    xBench.Add("Keep", Vec3(1, 2, 3));
    objtest::TestObj* pxSecond = xBench.Add("two words", Vec3(-0.5f, 0, 10));
    const std::vector<std::string> kvsLines = xBench.Export();
    // A header, then 14 lines a block: five vertices, a blank, the group, five faces, the closing
    // group and a blank.
    ASSERT_EQ(kvsLines.size(), 1u + 2u * 14u);
    const std::vector<std::string> kvsFirst(kvsLines.begin() + 1, kvsLines.begin() + 15);
    // The scale is 200 and y changes sign, so (1, 2, 3) becomes 200, -400, 600. No box size was
    // set, so all five vertices fall together.
    const std::vector<std::string> kvsWant = {"v 200.0 -400.0 600.0",
                                              "v 200.0 -400.0 600.0",
                                              "v 200.0 -400.0 600.0",
                                              "v 200.0 -400.0 600.0",
                                              "v 200.0 -400.0 600.0",
                                              "",
                                              "g Keep",
                                              "f 3 2 4 5",
                                              "f 1 2 3",
                                              "f 1 3 5",
                                              "f 1 5 4",
                                              "f 1 4 2",
                                              "g",
                                              ""};
    EXPECT_EQ(kvsFirst, kvsWant);
    EXPECT_EQ(kvsLines[15], "v -100.0 -0.0 2000.0");
    EXPECT_EQ(kvsLines[21], "g two_words");
    // Vertex numbers run on through the file: each index is the first block's plus 5, so 3 2 4 5
    // becomes 8 7 9 10.
    EXPECT_EQ(kvsLines[22], "f 8 7 9 10");
    EXPECT_EQ(kvsLines[23], "f 6 7 8");
    // The underscore is for the file only; the object keeps its name.
    EXPECT_EQ(pxSecond->GetName(), "two words");
}

TEST(ObjBoxExport, TheTopFaceOfTheOrientedBoxIsTheBase)
{
    BoxExportBench xBench;
    objtest::TestObj* pxObj = xBench.Add("", Vec3(0, 0, 0));
    pxObj->SetBoxSizeRaw(Vec3(1, 2, 3));
    const std::vector<std::string> kvsLines = xBench.Export();
    ASSERT_GE(kvsLines.size(), 8u);
    // Vertices 2 to 5 form the four-cornered face, here at the box's top, 3 x 200 = 600. Vertex 1
    // is the tip shared by the triangles.
    EXPECT_EQ(kvsLines[2], "v 0.0 -0.0 600.0");
    EXPECT_EQ(kvsLines[5], "v 200.0 -400.0 600.0");
    EXPECT_EQ(kvsLines[7], "g ");
}

TEST(ObjBoxExport, ANameScriptsMayNotWriteWritesNothing)
{
    BoxExportBench xBench;
    xBench.Add("Keep", Vec3(1, 2, 3));
    // An empty name, one without a directory and one that climbs out. Looking in the data root,
    // its parent and the tmp root shows that nothing was written under another path either.
    for (const char* pkName : {"", "boxes.obj", "../boxes.obj"}) {
        xBench.m_xMgr.ExportObjBoxes(YStr(pkName));
    }
    EXPECT_FALSE(std::filesystem::exists(xBench.m_xDir / "data" / "boxes.obj"));
    EXPECT_FALSE(std::filesystem::exists(xBench.m_xDir / "boxes.obj"));
    EXPECT_TRUE(std::filesystem::is_empty(xBench.m_xDir / "tmp"));
}
