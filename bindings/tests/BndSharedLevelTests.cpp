// Player slot ids, point-buy results, level information with its player
// slots and a script's own player through the shared batch.
#include "BndSharedRig.h"
#include "testing/tlLogCapture.h"
#include "yem/yLogHook.h"
#include "zem/zemLevelInfo.h"
#include "zsl/zslInstValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the script bindings of level information, player slots and point-buy results from two
// sides. Some tests run short script texts and compare the printed output and the final error;
// others wrap a native object and call its numbered dispatcher slots, masking bool results to the
// low byte. Much of it concerns lifetime: a wrapper kept after its level, node or database has
// gone must report error 4. Tests clear the last error before the call whose error they read.
struct SBndLevelCase
{
    const char* m_pkBody;
    const char* m_pkPrinted;
    int32_t m_iError;
};

// Every row is a separate script run with freshly declared variables, so no row sees what another
// left behind. The expectations do not stop the loop, and the streamed body names the row that
// failed.
void BndLevelCases(const std::string& p_krSetUp, std::initializer_list<SBndLevelCase> p_xCases)
{
    for (const SBndLevelCase& krCase : p_xCases) {
        const SBndRun xRun = BndSharedRun(p_krSetUp + "        " + krCase.m_pkBody + "\n");
        EXPECT_EQ(xRun.m_sPrinted, krCase.m_pkPrinted) << krCase.m_pkBody;
        EXPECT_EQ(xRun.m_iError, krCase.m_iError) << krCase.m_pkBody;
    }
}

}  // namespace

TEST(BndSharedLevel, SlotIdsAndPointBuyResults)
{
    // Row one: a new id is invalid, while Last() moved on by Incr() is still valid and sorts after
    // Last(). Row two: RemoveChar does not take a position. The only entry sits at position 0 and
    // carries 2, so RemoveChar(0) leaves a count of 1 and RemoveChar(2) brings it to 0. Row three:
    // ChangeResource adds, 5 + 3 = 8.
    BndLevelCases(
        "        var CPlayerSlotID xS; var CPointBuyResult xR; var string sC; var int iI; var int iL;\n",
        {
            {"if (xS.IsValid()) then BndByte.Out(\"v \"); else BndByte.Out(\"x \"); endif"
             " xS = CPlayerSlotID.Last(); xS.Incr(); if (xS.IsValid()) then BndByte.Out(\"v \"); endif"
             " if (CPlayerSlotID.Last() < xS) then BndByte.Out(\"<\"); endif",
             "x v <", 0},
            {"xR.AddChar(\"Archer\", 2); xR.GetChar(0, sC, iI, iL); BndByte.Out(sC + \" \"); BndByte.OutInt(iI);"
             " BndByte.OutInt(iL); xR.RemoveChar(0); BndByte.OutInt(xR.NumChars()); xR.RemoveChar(2);"
             " BndByte.OutInt(xR.NumChars());",
             "Archer 2 0 1 0 ", 0},
            {"xR.AddResource(\"Wood\", 5); xR.ChangeResource(0, 3); xR.GetResource(0, sC, iI); BndByte.OutInt(iI);",
             "8 ", 0},
            // At the count and at -1: error 6, outputs untouched.
            {"iI = 4; xR.GetChar(0, sC, iI, iL);", "", kiVMErrArrayBounds},
            {"xR.AddChar(\"A\", 1); xR.GetChar(1, sC, iI, iL);", "", kiVMErrArrayBounds},
            {"xR.ChangeChar(-1, \"B\", 3);", "", kiVMErrArrayBounds},
            {"xR.ChangeResource(0, 1);", "", kiVMErrArrayBounds},
            {"xR.GetResource(-1, sC, iI);", "", kiVMErrArrayBounds},
        });
}

TEST(BndSharedLevel, EmptyPointBuyDumpIsFourLines)
{
    // Must exist before the script runs, or the dump's lines would not be caught.
    const tltest::CLogCapture xLog;
    BndSharedRun("        var CPointBuyResult xR; xR.Dump();\n");
    const std::vector<std::string> vsLines = xLog.Texts(YLogHook::kpkDebugger);
    const std::vector<std::string> vsWanted = {"CPointBuyResult::Dump() -> start", "NumChars: 0", "NumResources: 0",
                                               "CPointBuyResult::Dump() -> end"};
    EXPECT_EQ(vsLines, vsWanted);
}

TEST_F(BndSharedTest, LevelInformationAndItsSlots)
{
    ZEM::CLevelInfo xLevel;
    const auto pxLevel = RefTo("CLevelInfo", &xLevel);
    // "LockDiplomacy" is true only for the exact text.
    for (const char* pkText : {"True", "1", "false"}) {
        // The comparison minds case, so even "True" reads as false. The loop ends with "false"
        // stored, so the 1 read afterwards comes from the write through slot 35.
        xLevel.GetAttribs().SetValue(YStr("LockDiplomacy"), YStr(pkText));
        EXPECT_EQ(Call("CLevelInfo", pxLevel.get(), 17, {}) & 0xFFu, 0u) << pkText;
    }
    Call("CLevelInfo", pxLevel.get(), 35, {1});
    EXPECT_EQ(Call("CLevelInfo", pxLevel.get(), 17, {}) & 0xFFu, 1u);
    EXPECT_EQ(Call("CLevelInfo", pxLevel.get(), 19, {}), 8u);
    // The static slots belong to the static dispatcher only.
    EXPECT_FALSE(TryCall("CLevelInfo", pxLevel.get(), 9, {0, 0}));
    ClearError();
    // Slot 9 converts a database to text, and the zeros are null pointers for both arguments. Null
    // raises no error, unlike a database that has been deleted, which gives error 4.
    EXPECT_TRUE(TryCall("CLevelInfo", nullptr, 9, {0, 0}));
    EXPECT_EQ(LastError(), kiVMErrNone);

    ZEM::CPlayerSlot* pxSlot = xLevel.GetPlayerSlot(ZEM::CPlayerSlotID(2));
    ASSERT_NE(pxSlot, nullptr);
    const auto pxSlotRef = RefTo("CLevelInfo.CPlayerSlot", pxSlot);
    Call("CLevelInfo.CPlayerSlot", pxSlotRef.get(), 27, {5});
    EXPECT_EQ(Call("CLevelInfo.CPlayerSlot", pxSlotRef.get(), 17, {}), 5u);
    EXPECT_EQ(Call("CLevelInfo.CPlayerSlot", pxSlotRef.get(), 15, {}), 5u);
    // The set's own slots reach the same keys.
    EXPECT_GE(Call("CLevelInfo.CPlayerSlot", pxSlotRef.get(), 8, {}), 1u);
}

TEST_F(BndSharedTest, AKeptSlotWrapperReportsErrorFourAfterItsLevel)
{
    auto pxLevel = std::make_unique<ZEM::CLevelInfo>();
    ZEM::CPlayerSlot* pxSlot = pxLevel->GetPlayerSlot(ZEM::CPlayerSlotID(0));
    const auto pxWrapper = RefTo("CLevelInfo.CPlayerSlot", pxSlot);
    // The tie is what tells the wrapper that its slot has gone. It has to be made while the slot
    // is alive, before the level is released and pxSlot dangles.
    pxWrapper->TieDataLife(CZslNativeLife<ZEM::CPlayerSlot>::Of(pxSlot));
    pxLevel.reset();
    ClearError();
    Call("CLevelInfo.CPlayerSlot", pxWrapper.get(), 16, {});
    EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
}

TEST(BndSharedLevel, AScriptPlayerGetsItsOnInitOnceFromInit)
{
    // The script needs classes of its own, hence BndRunScript. If construction or Load also called
    // OnInit, the output would be "init init loaded"; the text also shows that Load(null) answers
    // true.
    const SBndRun xRun = BndRunScript("class CMyPlayer inherit CPlayerBase\n"
                                      "    export proc void OnInit()\n"
                                      "        BndByte.Out(\"init \");\n"
                                      "    endproc\n"
                                      "endclass\n"
                                      "class CMain\n"
                                      "    export static proc void Main()\n"
                                      "        var CMyPlayer xP;\n"
                                      "        xP.Init();\n"
                                      "        if (xP.Load(null)) then BndByte.Out(\"loaded\"); endif\n"
                                      "    endproc\n"
                                      "endclass\n");
    EXPECT_EQ(xRun.m_sPrinted, "init loaded");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
}

// File names a script gives go through the script paths; a database whose
// object is gone raises error 4 before the conversion.
TEST(BndSharedLevel, RefusedNamesAndGoneDatabases)
{
    const tltest::CLogCapture xLog;
    // The path climbs out of its folder. The refusal reaches the script as a plain false, and the
    // log line keeps the name as given.
    const SBndRun xFile = BndSharedRun("        var CLevelInfo xL;\n"
                                       "        if (xL.LoadPicFromFile(\"../../outside.tga\")) then\n"
                                       "            BndByte.Out(\"t\");\n"
                                       "        else\n"
                                       "            BndByte.Out(\"f\");\n"
                                       "        endif\n");
    EXPECT_EQ(xFile.m_sPrinted, "f");
    EXPECT_TRUE(xLog.Has("CLevelInfo: file name refused: ../../outside.tga"));

    // pxK still names the database after it was deleted through pxD, so the conversion is handed
    // an object that is gone.
    const SBndRun xGone = BndSharedRun("        var ^CPropDB pxD; var ^CPropDB pxK; var string sV;\n"
                                       "        pxD = new CPropDB();\n"
                                       "        pxK = pxD;\n"
                                       "        delete pxD;\n"
                                       "        CLevelInfo.ConvertPropDBToString(pxK, sV);\n");
    EXPECT_EQ(xGone.m_iError, kiVMErrInvalidPointer);
}

// Scripts reach the level's generic data as a database of their own kind;
// a kept database or node reports error 4 once its level or node has gone.
TEST(BndSharedLevel, GenericDataIsTheLevelsTreeAndDiesWithIt)
{
    // The value is written through one GetGenericData() call and read back through GetMaxPlayers()
    // and a second GetGenericData() call. Two fives show that they share the level's own tree; a
    // copy would have lost the value.
    const SBndRun xRead =
        BndSharedRun("        var CLevelInfo xL;\n"
                     "        xL.GetGenericData().FindNode(\"Base\", true).AddValue(\"MaxPlayers\", 5);\n"
                     "        BndByte.OutInt(xL.GetMaxPlayers());\n"
                     "        BndByte.OutInt(xL.GetGenericData()[\"Base\"].GetValueI(\"MaxPlayers\"));\n");
    EXPECT_EQ(xRead.m_sPrinted, "5 5 ");
    EXPECT_EQ(xRead.m_iError, kiVMErrNone);

    struct SCase
    {
        const char* m_pkUse;
        const char* m_pkPrinted;
        int32_t m_iError;
    };
    // A failed call gives nothing (0), and the script runs on.
    const SCase axCases[] = {
        {"pxL.Reset(); BndByte.OutInt(pxN.GetValueI(\"MaxPlayers\")); delete pxL;", "0 ", kiVMErrInvalidPointer},
        {"delete pxL; BndByte.OutInt(pxN.GetValueI(\"MaxPlayers\"));", "0 ", kiVMErrInvalidPointer},
        {"BndByte.OutInt(pxN.GetValueI(\"MaxPlayers\")); delete pxL;", "3 ", kiVMErrNone},
    };
    // Each run builds a new level with MaxPlayers 3 and keeps its node in pxN. Reset drops the
    // node although the level lives on, so row one fails just as row two does after the delete.
    // Row three reads before the delete and gets 3.
    for (const SCase& krCase : axCases) {
        const SBndRun xRun = BndSharedRun(
            "        var ^CLevelInfo pxL; var ^CPropDB.CNode pxN;\n"
            "        pxL = new CLevelInfo();\n"
            "        pxN = pxL.GetGenericData().FindNode(\"Base\", true); pxN.AddValue(\"MaxPlayers\", 3);\n"
            "        " +
            std::string(krCase.m_pkUse) + "\n");
        EXPECT_EQ(xRun.m_sPrinted, krCase.m_pkPrinted) << krCase.m_pkUse;
        EXPECT_EQ(xRun.m_iError, krCase.m_iError) << krCase.m_pkUse;
    }
}

// The database wrapper GetGenericData hands out is tied to its level.
TEST_F(BndSharedTest, AKeptGenericDataDiesWithItsLevel)
{
    auto pxLevel = std::make_unique<ZEM::CLevelInfo>();
    const auto pxWrapper = RefTo("CLevelInfo", pxLevel.get());
    CClassInstance* pxData = PointerFromCell<CClassInstance>(Call("CLevelInfo", pxWrapper.get(), 13, {}));
    ASSERT_NE(pxData, nullptr);
    // The same address shows that the wrapper stands for the level's own database and not for a
    // copy.
    EXPECT_EQ(pxData->GetNativePtr(), &pxLevel->GetScriptGenericData());
    // The test never ties pxWrapper to the level and makes no call through it after this; pxData
    // brought its own tie from slot 13.
    pxLevel.reset();
    ClearError();
    CInstString xText(&m_rxProcess, YStr());
    Call("CLevelInfo", nullptr, 9, {CellFromPointer(pxData), CellFromPointer(&xText)});
    EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
}
