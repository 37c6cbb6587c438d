// Walls, the class tree and sound events through their dispatchers.
#include "BndSharedRig.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "zem/zemObjClassMgrBase.h"
#include "zem/zemSoundEventMgr.h"
#include "zemWallMap.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslScriptPath.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kiWallClearLast = 4;
constexpr int32_t kiWallIsEmpty = 6;
constexpr int32_t kiWallNumTiles = 7;
constexpr int32_t kiClassGetNode = 4;
constexpr int32_t kiNodeArrayIndex = 4;
constexpr int32_t kiSndGetEvents = 5;
constexpr int32_t kiSndLoad = 6;

class BndSharedClassData : public BndSharedTest
{
protected:
    VMCell Text(const char* p_pkText)
    {
        m_apxTexts.push_back(std::make_unique<CInstString>(&m_rxProcess, YStr(p_pkText)));
        return CellFromPointer(m_apxTexts.back().get());
    }
    std::vector<std::unique_ptr<CInstString>> m_apxTexts;
};

}  // namespace

TEST_F(BndSharedClassData, WallTilesAndClassNodes)
{
    ZEM::CWallDesc xWall;
    for (int32_t i = 0; i < 3; ++i) {
        xWall.m_vxPoints.NewEntry();
    }
    const auto pxWall = RefTo("CWallMap.CWall", &xWall);
    // Fewer tiles than asked for: none left; negative counts remove nothing.
    Call("CWallMap.CWall", pxWall.get(), kiWallClearLast, {VMCell(-1)});
    EXPECT_EQ(Call("CWallMap.CWall", pxWall.get(), kiWallNumTiles, {}), 3u);
    Call("CWallMap.CWall", pxWall.get(), kiWallClearLast, {5});
    EXPECT_EQ(Call("CWallMap.CWall", pxWall.get(), kiWallIsEmpty, {}) & 0xFFu, 1u);

    // Class ids outside the table are null.
    ZEM::CObjClassMgrBase xClasses;
    const auto pxClasses = RefTo("CObjClassMgrBase", &xClasses);
    for (int32_t iId : {-1, xClasses.NumClasses(), INT32_MAX}) {
        EXPECT_EQ(Call("CObjClassMgrBase", pxClasses.get(), kiClassGetNode, {VMCell(iId)}), 0u) << iId;
    }
    // A child index outside a node's array: null and error 6.
    ZEM::CClassNode xNode(ZEM::CClassNode::kiGroup, YStr("G"));
    const auto pxSubs = RefTo("CNodeArray", &xNode.ScriptSubs());
    for (int32_t iIdx : {-1, 0, INT32_MAX}) {
        ClearError();
        EXPECT_EQ(Call("CNodeArray", pxSubs.get(), kiNodeArrayIndex, {VMCell(iIdx)}), 0u) << iIdx;
        EXPECT_EQ(LastError(), kiVMErrArrayBounds) << iIdx;
    }
}

// Sound-event files are found through the script paths; the prefix search
// lowers the prefix and appends to the script's array.
TEST_F(BndSharedClassData, SoundEventsLoadThroughTheScriptPathsAndAppend)
{
    const tltest::CTempDir xDir("bndsound");
    xDir.Write("events.txt", "Root {\n\tSoundPath = 'u/'\n"
                             "\thit {\n\t\tsound {\n\t\t\twav = 'a.wav'\n\t\t}\n\t}\n"
                             "\thurt {\n\t\tsound {\n\t\t\twav = 'b.wav'\n\t\t}\n\t}\n"
                             "\tboom {\n\t\tsound {\n\t\t\twav = 'c.wav'\n\t\t}\n\t}\n}\n");
    CZslScriptPaths::SetRoots(xDir.Path().string().c_str(), nullptr, nullptr, nullptr);
    ZEM::CSoundEventMgr xEvents;
    const auto pxEvents = RefTo("CSoundEventMgr", &xEvents);
    {
        const tltest::CLogCapture xLog;
        for (const char* pkName : {"..\\x", "\\\\server\\share\\events.txt"}) {
            EXPECT_EQ(Call("CSoundEventMgr", pxEvents.get(), kiSndLoad, {Text(pkName)}) & 0xFFu, 0u) << pkName;
        }
        EXPECT_EQ(xLog.Texts("Zsl.SystemLib").size(), 2u);
    }
    EXPECT_EQ(Call("CSoundEventMgr", pxEvents.get(), kiSndLoad, {Text("events.txt")}) & 0xFFu, 1u);
    DynArray<YStr> asFirst;
    asFirst.AddEntry(YStr("x"));
    std::unique_ptr<CClassInstance> pxArray(ZslNewStringArray(&m_rxProcess, asFirst));
    EXPECT_EQ(Call("CSoundEventMgr", pxEvents.get(), kiSndGetEvents, {Text("H"), CellFromPointer(pxArray.get())}), 3u);
    EXPECT_EQ(Call("CSoundEventMgr", pxEvents.get(), kiSndGetEvents, {Text("B"), CellFromPointer(pxArray.get())}), 4u);
    CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
}
