// Walls, the class tree, sound events, placement checks and graphic sets
// through their dispatchers.
#include "BndSharedRig.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "zem/zemObjClassMgrBase.h"
#include "zem/zemObjPlaceChecker.h"
#include "zem/zemSoundEventMgr.h"
#include "zemWallMap.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslScriptPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Calls the bound slots of several native classes on objects made in the test and compares the
// result cells, the error codes and the state of the natives. The fixture makes string and vector
// arguments and keeps them alive, because a cell carries only an address. Results that mean true
// or false are read from the low byte of the cell. The cases centre on input at the edge: indices
// outside a table, missing or deleted objects, refused file names and a checker without a map.
constexpr int32_t kiWallClearLast = 4;
constexpr int32_t kiWallIsEmpty = 6;
constexpr int32_t kiWallNumTiles = 7;
constexpr int32_t kiClassGetNode = 4;
constexpr int32_t kiNodeArrayIndex = 4;
constexpr int32_t kiSndGetEvents = 5;
constexpr int32_t kiSndLoad = 6;
constexpr int32_t kiWallMapGate = 3;
constexpr int32_t kiPlaceCheck = 3;
constexpr int32_t kiPlaceCoastal = 4;
constexpr int32_t kiPlaceSlope = 5;

// A checker on no map: no objects, no blocking grid.
class CBndEmptyPlaceChecker : public ZEM::CObjPlaceChecker
{
public:
    void GetObjectsInBox(const Vesk::CAABox&, std::vector<ZEM::CPlaceObj>&) override {}
    bool HasObjectInBox(const Vesk::CAABox&, bool) override { return false; }
    // A default grid, so the checker has no area in which a place could be free; the placement
    // test expects each request to be refused.
    ZEM::CPlaceBitGrid GetBlockingGrid() override { return {}; }
};

class BndSharedClassData : public BndSharedTest
{
protected:
    VMCell Text(const char* p_pkText)
    {
        // Stored in the fixture until the test ends, since the cell holds only the address. The
        // vector keeps pointers, so growing it does not move the strings already handed out.
        m_apxTexts.push_back(std::make_unique<CInstString>(&m_rxProcess, YStr(p_pkText)));
        return CellFromPointer(m_apxTexts.back().get());
    }
    VMCell Vec(float p_fX, float p_fY, float p_fZ)
    {
        // Kept like the texts. A test that wants to read a vector after the call takes it from the
        // back of the list before making another.
        m_apxVecs.push_back(std::make_unique<CInstVec3>(&m_rxProcess, Vec3(p_fX, p_fY, p_fZ)));
        return CellFromPointer(m_apxVecs.back().get());
    }
    std::vector<std::unique_ptr<CInstString>> m_apxTexts;
    std::vector<std::unique_ptr<CInstVec3>> m_apxVecs;
};

}  // namespace

TEST_F(BndSharedClassData, WallTilesAndClassNodes)
{
    ZEM::CWallDesc xWall;
    // Three points give three tiles here, which the count below confirms after the call with -1.
    for (int32_t i = 0; i < 3; ++i) {
        xWall.m_vxPoints.NewEntry();
    }
    const auto pxWall = RefTo("CWallMap.CWall", &xWall);
    // Fewer tiles than asked for: none left; negative counts remove nothing.
    Call("CWallMap.CWall", pxWall.get(), kiWallClearLast, {VMCell(-1)});
    EXPECT_EQ(Call("CWallMap.CWall", pxWall.get(), kiWallNumTiles, {}), 3u);
    Call("CWallMap.CWall", pxWall.get(), kiWallClearLast, {5});
    // Five were asked for and three were there, so the wall ends empty and not with a negative
    // count.
    EXPECT_EQ(Call("CWallMap.CWall", pxWall.get(), kiWallIsEmpty, {}) & 0xFFu, 1u);

    // Class ids outside the table are null.
    ZEM::CObjClassMgrBase xClasses;
    const auto pxClasses = RefTo("CObjClassMgrBase", &xClasses);
    // The class count itself is the first id past the table. Unlike the child index below, the
    // test expects just null and checks no error code.
    for (int32_t iId : {-1, xClasses.NumClasses(), INT32_MAX}) {
        EXPECT_EQ(Call("CObjClassMgrBase", pxClasses.get(), kiClassGetNode, {VMCell(iId)}), 0u) << iId;
    }
    // A child index outside a node's array: null and error 6.
    ZEM::CClassNode xNode(ZEM::CClassNode::kiGroup, YStr("G"));
    const auto pxSubs = RefTo("CNodeArray", &xNode.ScriptSubs());
    // The new node has no children, so even 0 is outside and all three indices must fail.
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
    // The roots are static and so shared by the whole program. They are cleared again at the end,
    // so later tests do not search this directory.
    CZslScriptPaths::SetRoots(xDir.Path().string().c_str(), nullptr, nullptr, nullptr);
    ZEM::CSoundEventMgr xEvents;
    const auto pxEvents = RefTo("CSoundEventMgr", &xEvents);
    {
        const tltest::CLogCapture xLog;
        // One name climbs out of the root and the other names a network share. Both must fail
        // before any file is opened, with one message each.
        for (const char* pkName : {"..\\x", "\\\\server\\share\\events.txt"}) {
            EXPECT_EQ(Call("CSoundEventMgr", pxEvents.get(), kiSndLoad, {Text(pkName)}) & 0xFFu, 0u) << pkName;
        }
        EXPECT_EQ(xLog.Texts("Zsl.SystemLib").size(), 2u);
    }
    EXPECT_EQ(Call("CSoundEventMgr", pxEvents.get(), kiSndLoad, {Text("events.txt")}) & 0xFFu, 1u);
    DynArray<YStr> asFirst;
    asFirst.AddEntry(YStr("x"));
    std::unique_ptr<CClassInstance> pxArray(ZslNewStringArray(&m_rxProcess, asFirst));
    // The result is the length of the array after appending. It starts with one entry, and "H"
    // finds hit and hurt, so 1 + 2 = 3; "B" then adds boom for 4.
    EXPECT_EQ(Call("CSoundEventMgr", pxEvents.get(), kiSndGetEvents, {Text("H"), CellFromPointer(pxArray.get())}), 3u);
    EXPECT_EQ(Call("CSoundEventMgr", pxEvents.get(), kiSndGetEvents, {Text("B"), CellFromPointer(pxArray.get())}), 4u);
    CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
}

// A gate turned by an eighth is diagonal; a null object is no gate; a kept
// wrapper of a deleted object reports error 4 before the call.
TEST_F(BndSharedClassData, GateDiagonalTakesLiveObjectsOnly)
{
    ZEM::CWallMap xWalls;
    const auto pxWalls = RefTo("CWallMap", &xWalls);
    auto pxGate = std::make_unique<ZEM::CObjBase>();
    // A quaternion takes half the angle: an eighth of a turn is pi / 4, so the sine and cosine are
    // taken of pi / 8.
    const float fHalf = 3.14159265f / 8.0f;
    pxGate->SetRot(0.0f, 0.0f, std::sin(fHalf), std::cos(fHalf));
    const auto pxObj = RefTo("CObjBase", pxGate.get());
    // Without this tie the wrapper could not know that the gate was deleted, and the last call
    // would reach the native with an old address.
    pxObj->TieDataLife(CZslNativeLife<ZEM::CObjBase>::Of(pxGate.get()));
    EXPECT_EQ(Call("CWallMap", pxWalls.get(), kiWallMapGate, {CellFromPointer(pxObj.get())}) & 0xFFu, 1u);
    EXPECT_EQ(Call("CWallMap", pxWalls.get(), kiWallMapGate, {0}) & 0xFFu, 0u);
    pxGate.reset();
    ClearError();
    EXPECT_EQ(Call("CWallMap", pxWalls.get(), kiWallMapGate, {CellFromPointer(pxObj.get())}) & 0xFFu, 0u);
    EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
}

// Without a map nothing can be placed; the coastal check leaves the
// script's vector as it was, and the slope reaches the checker.
TEST_F(BndSharedClassData, PlaceCheckerForwardsAndRefusesWithoutAMap)
{
    CBndEmptyPlaceChecker xChecker;
    const auto pxChecker = RefTo("CObjPlaceChecker", &xChecker);
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    // NaN makes every ordered comparison false, so a range check written as a rejection would let
    // it pass; it must be refused like the ordinary position.
    for (float fX : {10.0f, fNaN}) {
        EXPECT_EQ(Call("CObjPlaceChecker", pxChecker.get(), kiPlaceCheck,
                       {Text("Hut"), Vec(fX, 10.0f, 0.0f), Vec(0.0f, 0.0f, 0.0f)}) &
                      0xFFu,
                  0u)
            << fX;
    }
    Quat xRot;
    const auto pxRot = RefTo("Quat", &xRot);
    const VMCell iOut = Vec(1.0f, 2.0f, 3.0f);
    // Taken right after iOut is made, because the next Vec call puts another vector at the back of
    // the list.
    const CInstVec3* pkOut = m_apxVecs.back().get();
    EXPECT_EQ(Call("CObjPlaceChecker", pxChecker.get(), kiPlaceCoastal,
                   {Text("Boat"), Vec(10.0f, 10.0f, 0.0f), iOut, CellFromPointer(pxRot.get())}) &
                  0xFFu,
              0u);
    const Vec3 vOut = *pkOut->GetValue();
    // Still 1 + 2 + 3, so the failed check wrote nothing into the output.
    EXPECT_EQ(vOut.x + vOut.y + vOut.z, 6.0f);
    float fSlope = 0.75f;
    VMCell iSlope = 0;
    // The slope travels as float bits in the cell. 0.75 is exact in binary, so it can be compared
    // for equality afterwards.
    std::memcpy(&iSlope, &fSlope, sizeof fSlope);
    Call("CObjPlaceChecker", pxChecker.get(), kiPlaceSlope, {iSlope});
    EXPECT_EQ(xChecker.GetMaxSlope(), 0.75f);
}

TEST(BndSharedGraphicSets, ScriptsMakeAnEmptyManagerThatFindsNothing)
{
    // A manager made by a script has no sets loaded, so a lookup must return false without raising
    // an error.
    BndRunCases("", {{"var CGfxMgrBase xG; B(xG.FindGraphicSetEntry(\"hut\")); B(xG.FindGraphicSetEntry(\"\"));",
                      "f f ", kiVMErrNone}});
}
