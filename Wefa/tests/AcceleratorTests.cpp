/*
 * Tests the accelerator table, which maps a key with modifiers to a command, and the pool that
 * hands out its ids. The tests work from single definition strings through lookup, display text
 * and id reuse up to the two file readers, and end with junk and oversized input. Many
 * expectations rest on exact log lines, so a log capture is set up before the calls whose messages
 * are checked. Tables draw their ids from one shared pool, so the tests compare ids with each
 * other or ask the pool, and only a local pool is tested for fixed numbers.
 */
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "wefa/wefaAccelerator.h"
#include "yem/yPropDB.h"

#include <gtest/gtest.h>

#include <string>

using namespace Weve;

namespace {
struct SAccelParseCase
{
    const char* m_pkDefinition;
    int32_t m_iKey;
    uint8_t m_iModifiers;
    const char* m_pkCommand;
};

bool AccelTestLogHas(const std::string& p_krText)
{
    // The whole text must match, so the trailing spaces in some expected messages matter.
    for (const std::string& sText : tltest::CLogCapture::Texts(CAcceleratorTable::kpkLogChannel)) {
        if (sText == p_krText) {
            return true;
        }
    }
    return false;
}
}  // namespace

TEST(Accelerator, DefinitionsGiveKeyModifiersAndCommand)
{
    // A definition is split at commas, pieces are trimmed and empty ones dropped:
    // ",,TAB,,SHIFTCONTROL,,B," leaves TAB, SHIFTCONTROL and B. Modifier names are found anywhere
    // in their piece and add up, so SHIFTCONTROL is 1 + 2 = 3 and CONTROL ALT is 2 + 4 = 6. A
    // capital V is stored as 118, the small letter. An unknown key name such as Return is still
    // accepted, with key 0.
    const SAccelParseCase axCases[] = {
        {"TAB,NONE,  FocusNext", 258, 0, "FocusNext"},
        {"TAB,SHIFT, FocusPrevious", 258, 1, "FocusPrevious"},
        {"V,CONTROL, PasteText", 118, 2, "PasteText"},
        {"F10,NONE,A", 311, 0, "A"},
        {"F1,NONE,A", 302, 0, "A"},
        {"NUMPAD1,NONE,A", 287, 0, "A"},
        {"BACKSPACE,NONE,A", 257, 0, "A"},
        {"PAGEUP,NONE,A", 268, 0, "A"},
        {"SPACE,NONE,A", 32, 0, "A"},
        {"Return,NONE,A", 0, 0, "A"},
        {"\t x , CONTROL ALT,\tCut ", 'x', 6, "Cut"},
        {",,TAB,,SHIFTCONTROL,,B,", 258, 3, "B"},
        // Line ends of file lines and other white space around any piece.
        {"TAB,NONE,FocusNext\r\n", 258, 0, "FocusNext"},
        {"TAB,NONE,X,\n", 258, 0, "X"},
        {"\r\nTAB\r\n,\vSHIFT\f,\nX\r", 258, 1, "X"},
    };
    for (const SAccelParseCase& xCase : axCases) {
        CAcceleratorTable xTable;
        ASSERT_TRUE(xTable.AddAccelerator(xCase.m_pkDefinition)) << xCase.m_pkDefinition;
        ASSERT_EQ(xTable.NumEntries(), 1);
        const CAccelerator& xEntry = xTable.GetEntry(0);
        EXPECT_EQ(xEntry.GetKey(), xCase.m_iKey) << xCase.m_pkDefinition;
        EXPECT_EQ(xEntry.m_iModifiers, xCase.m_iModifiers) << xCase.m_pkDefinition;
        EXPECT_EQ(std::string(xEntry.m_sCommand.c_str()), xCase.m_pkCommand);
        EXPECT_TRUE(CAcceleratorIdPool::Get().IsAllocated(xEntry.m_iId));
    }
}

TEST(Accelerator, BadDefinitionsLogEveryPieceAndAddNothing)
{
    tltest::CLogCapture xLog;
    CAcceleratorTable xTable;
    // Four pieces and none at all both miss the required three. The message joins the trimmed
    // pieces with commas, and each piece is then logged on its own.
    EXPECT_FALSE(xTable.AddAccelerator("A, SHIFT, B, C"));
    EXPECT_FALSE(xTable.AddAccelerator(""));
    EXPECT_EQ(xTable.NumEntries(), 0);
    EXPECT_TRUE(AccelTestLogHas("Error: Insufficient or to much data for Accelerator in Definition: A,SHIFT,B,C"));
    for (const char* pkPiece : {"A", "SHIFT", "B", "C"}) {
        EXPECT_TRUE(AccelTestLogHas(pkPiece)) << pkPiece;
    }
    // A malformed string gives 0 here, whereas a well-formed one without a match gives -1, as the
    // lookup test shows.
    EXPECT_EQ(xTable.GetAcceleratorId("A,B"), 0);
    EXPECT_TRUE(AccelTestLogHas("GetAcceleratorId: Insufficient or to much data in Accelerator definition string "));
}

TEST(Accelerator, LookupFoldsCapitalsToShiftAndTakesTheFirstEnabled)
{
    CAcceleratorTable xTable;
    ASSERT_TRUE(xTable.AddAccelerator("C,CONTROL, CopyText"));
    ASSERT_TRUE(xTable.AddAccelerator("c,NONE, Plain"));
    ASSERT_TRUE(xTable.AddAccelerator("c,SHIFT, Shifted"));
    ASSERT_TRUE(xTable.AddAccelerator("F5,NONE, First"));
    ASSERT_TRUE(xTable.AddAccelerator("F5,NONE, Second"));

    // A capital is looked up as the small letter plus Shift, so 'C' with no modifiers finds
    // "c,SHIFT" and neither of the other two entries for that letter.
    const CAccelerator* pxFound = xTable.Find('C', 0);
    ASSERT_NE(pxFound, nullptr);
    EXPECT_EQ(pxFound->m_sCommand, "Shifted");
    EXPECT_EQ(xTable.Find('c', 2)->m_sCommand, "CopyText");
    // F1 is 302, so F5 is 306. Two entries share this key, and the one added first wins until it
    // is disabled.
    EXPECT_EQ(xTable.Find(306, 0)->m_sCommand, "First");
    // The lookup goes by key and modifiers; the command piece "x" must be there to make three
    // pieces but need not match.
    EXPECT_EQ(xTable.GetAcceleratorId("F5,NONE,x"), xTable.Find(306, 0)->m_iId);
    xTable.EnableAccelerator("First", false);
    EXPECT_EQ(xTable.Find(306, 0)->m_sCommand, "Second");
    EXPECT_EQ(xTable.GetAcceleratorId("F9,NONE,x"), -1);
    xTable.EnableAccelerator("Second", false);
    // Disabled entries stay in the table yet are passed over, so with both off nothing is found.
    EXPECT_EQ(xTable.Find(306, 0), nullptr);

    tltest::CLogCapture xLog;
    xTable.EnableAccelerator("Nobody", true);
    EXPECT_TRUE(AccelTestLogHas("EnableAccelerator: invalid spec, not found: "));
}

TEST(Accelerator, DisplayTexts)
{
    CAcceleratorTable xTable;
    ASSERT_TRUE(xTable.AddAccelerator("SPACE,NONE, Jump"));
    ASSERT_TRUE(xTable.AddAccelerator("V,CONTROL, PasteText"));
    ASSERT_TRUE(xTable.AddAccelerator("x,CONTROL|ALT, Cut"));
    ASSERT_TRUE(xTable.AddAccelerator("NUMPAD3,SHIFTALTCONTROL, Num"));
    ASSERT_TRUE(xTable.AddAccelerator("F12,NONE, Twelve"));
    // The key piece is empty because SPACE is stored as the character code 32. The separate key
    // code 267, tested at the end, is the one shown as "Space".
    EXPECT_EQ(xTable.GetText("Jump"), ",NONE");
    EXPECT_EQ(xTable.GetText("PasteText"), "v,CTRL");
    EXPECT_EQ(xTable.GetText("Cut"), "x,CTRL|ALT");
    // The modifiers are shown in a fixed order, whatever order the definition used:
    // SHIFTALTCONTROL becomes SHIFT|CTRL|ALT.
    EXPECT_EQ(xTable.GetText("Num"), "NumPad3,SHIFT|CTRL|ALT");
    EXPECT_EQ(xTable.GetText("Twelve"), "F12,NONE");
    EXPECT_EQ(xTable.GetText("Missing"), "");
    ASSERT_TRUE(xTable.AddAccelerator("TAB,NONE,FocusNext\r\n"));
    EXPECT_EQ(xTable.GetText("FocusNext"), "Tab,NONE");
    EXPECT_EQ(CAcceleratorTable::DisplayText(267, 0), "Space,NONE");
}

TEST(Accelerator, IdPoolReusesTheMostRecentlyFreed)
{
    // A pool of its own, so that numbering starts at 0 regardless of the ids other tables hold.
    CAcceleratorIdPool xPool;
    EXPECT_EQ(xPool.Allocate(), 0);
    EXPECT_EQ(xPool.Allocate(), 1);
    EXPECT_EQ(xPool.Allocate(), 2);
    EXPECT_TRUE(xPool.Free(1));
    EXPECT_TRUE(xPool.Free(2));
    // A second Free of the same id must fail and must not queue it again, or the pool would hand
    // out 2 twice.
    EXPECT_FALSE(xPool.Free(2));
    // Freed ids come back last in, first out: 1 and 2 were freed in that order, so 2 comes first,
    // then 1, and only then the new id 3.
    EXPECT_EQ(xPool.Allocate(), 2);
    EXPECT_EQ(xPool.Allocate(), 1);
    EXPECT_EQ(xPool.Allocate(), 3);
    EXPECT_FALSE(xPool.IsAllocated(4));
}

TEST(Accelerator, TableFreesItsIdsAndRefusesForeignOnes)
{
    CAcceleratorIdPool& rxPool = CAcceleratorIdPool::Get();
    // Declared outside the block so that the id can be checked after the table's destructor has
    // run.
    int32_t iId;
    {
        CAcceleratorTable xTable;
        ASSERT_TRUE(xTable.AddAccelerator("A,NONE,B"));
        iId = xTable.GetEntry(0).m_iId;
        // Add refuses an id that the pool has not handed out, and Remove one that the table does
        // not hold.
        EXPECT_FALSE(xTable.Add(0x7000000, 'q', 0, "Q"));
        EXPECT_FALSE(xTable.Remove(iId + 1000));
    }
    EXPECT_FALSE(rxPool.IsAllocated(iId));
    CAcceleratorTable xTable;
    ASSERT_TRUE(xTable.AddAccelerator("A,NONE,B"));
    EXPECT_TRUE(xTable.Remove(xTable.GetEntry(0).m_iId));
    EXPECT_EQ(xTable.NumEntries(), 0);
}

TEST(Accelerator, ResourceFileReader)
{
    tltest::CTempDir xDir("wefaacc");
    CPropDB xDb;
    CPropDB::CNode* pxKeys = xDb.GetRoot()->FindPath("Keys", true);
    // Of these values only the ones named Accelerator directly under Keys are read. Other and the
    // nested one are ignored, and "bad" is logged and skipped without failing the load, which
    // leaves two entries.
    pxKeys->AddValue("Accelerator", YStr("TAB,NONE,Next"));
    pxKeys->AddValue("Other", YStr("A,NONE,X"));
    pxKeys->AddValue("Accelerator", YStr("B,\\nSHIFT,Two"));
    pxKeys->AddValue("Accelerator", YStr("bad"));
    pxKeys->FindPath("Nested", true)->AddValue("Accelerator", YStr("C,NONE,Deep"));
    ASSERT_TRUE(xDb.Save((xDir.Path() / "win.srf").string().c_str()).IsOk());
    SetAcceleratorResFolder((xDir.Path().string() + "/").c_str());
    tltest::CLogCapture xLog;
    CAcceleratorTable xTable;
    EXPECT_TRUE(xTable.LoadAcceleratorsFromResFile("Keys", "win"));
    // The escaped line break stays in the modifier piece, which still names SHIFT.
    ASSERT_EQ(xTable.NumEntries(), 2);
    EXPECT_EQ(xTable.GetEntry(0).m_sCommand, "Next");
    EXPECT_EQ(xTable.GetEntry(1).m_iModifiers, kiKeyModShift);
    EXPECT_TRUE(AccelTestLogHas("Error: Insufficient or to much data for Accelerator in Definition: bad"));
    EXPECT_FALSE(xTable.LoadAcceleratorsFromResFile("Nope", "win"));
    EXPECT_TRUE(AccelTestLogHas("CAcceleratorTable::LoadAcceleratorsFromResFile(win,Nope) failed!"));
    // Cleared so that the check below sees only the last load: a missing file returns false
    // without a message on this channel, unlike a missing table.
    tltest::CLogCapture::Clear();
    EXPECT_FALSE(xTable.LoadAcceleratorsFromResFile("Keys", "missing"));
    EXPECT_TRUE(tltest::CLogCapture::Texts(CAcceleratorTable::kpkLogChannel).empty());
}

TEST(Accelerator, AcceleratorFileReader)
{
    tltest::CTempDir xDir("wefaacf");
    const std::string sHeader = "# keys.acc\r\n";
    const std::string sTables =
        "<Other>{\r\nA,NONE,X\r\n}\r\n<Main Window>{\r\nTAB,NONE,Next\r\nV,CONTROL,Paste\r\n}\r\n";
    struct SAccelFileCase
    {
        const char* m_pkName;
        std::string m_sText;
        const char* m_pkTable;
        bool m_bResult;
        int32_t m_iEntries;
        std::string m_sMessage;  // %s: the path
    };
    // The first line must name the file itself, so "# other.acc" is refused in keys.acc. White
    // space in a table name does not count: <Main Window> answers to MainWindow. Entries end at
    // \r\n; a bare \n joins two of them into five pieces, which stops the load before A,NONE,B is
    // reached. Entries read before a bad one stay, so the case with C,NONE,Ok returns false with
    // one entry.
    const SAccelFileCase axCases[] = {
        {"keys.acc", sHeader + sTables, "MainWindow", true, 2, ""},
        {"keys.acc", sHeader + "<MainWindow>{\r\nTAB,NONE,Next\nV,CONTROL,Paste\r\nA,NONE,B\r\n}", "MainWindow", false,
         0, "Error: Insufficient or to much data for Accelerator in MainWindow Window MainWindow"},
        {"keys.acc", sHeader + "<MainWindow>{\r\nC,NONE,Ok\r\nTAB,NONE\r\n}", "MainWindow", false, 1, ""},
        {"keys.acc", "# other.acc\r\n" + sTables, "MainWindow", false, 0, "Wrong AcceleratorFile"},
        {"keys.acc", "no header at all", "MainWindow", false, 0, "Wrong AcceleratorFile"},
        {"keys.acc", sHeader + "<MainWindow>{\r\nTAB,NONE,Next\r\n", "MainWindow", false, 0,
         "Missing '}' in AcceleratorTable with Name: MainWindow in File: %s"},
        {"keys.acc", sHeader + "}}<MainWindow>{A,NONE,B}", "MainWindow", false, 0,
         "to many '}' AcceleratorTableName not found in File: %s "},
        {"keys.acc", sHeader + sTables, "Absent", false, 0, "AcceleratorTableName not found in File: %s"},
    };
    for (const SAccelFileCase& xCase : axCases) {
        ASSERT_TRUE(xDir.Write(xCase.m_pkName, xCase.m_sText));
        const std::string sPath = (xDir / xCase.m_pkName).string();
        tltest::CLogCapture xLog;
        // A new table for each case, so the entry count comes from that case alone.
        CAcceleratorTable xTable;
        EXPECT_EQ(xTable.LoadAcceleratorsFromFile(xCase.m_pkTable, sPath.c_str()), xCase.m_bResult) << xCase.m_sText;
        EXPECT_EQ(xTable.NumEntries(), xCase.m_iEntries) << xCase.m_sText;
        if (!xCase.m_sMessage.empty()) {
            std::string sMessage = xCase.m_sMessage;
            const size_t iAt = sMessage.find("%s");
            // The path is known only at run time, so it replaces the two characters of the
            // placeholder here.
            if (iAt != std::string::npos) {
                sMessage.replace(iAt, 2, sPath);
            }
            EXPECT_TRUE(AccelTestLogHas(sMessage)) << sMessage;
        }
    }
    CAcceleratorTable xTable;
    ASSERT_TRUE(xDir.Write("keys.acc", sHeader + sTables));
    ASSERT_TRUE(xTable.LoadAcceleratorsFromFile("MainWindow", (xDir / "keys.acc").string().c_str()));
    // Looks the loaded entries up by key, where the cases above only count them: 258 is TAB, and
    // 'v' with 2 is V,CONTROL.
    EXPECT_EQ(xTable.Find(258, 0)->m_sCommand, "Next");
    EXPECT_EQ(xTable.Find('v', 2)->m_sCommand, "Paste");

    tltest::CLogCapture xLog;
    const std::string sMissing = (xDir / "nothere.acc").string();
    EXPECT_FALSE(xTable.LoadAcceleratorsFromFile("MainWindow", sMissing.c_str()));
    EXPECT_TRUE(AccelTestLogHas("Couldn't open file: " + sMissing));
}

TEST(Accelerator, HostileFilesFailCleanly)
{
    tltest::CTempDir xDir("wefaach");
    std::string sJunk;
    // A fixed seed gives the same 200000 bytes on each run, so a failure can be repeated. The
    // unsigned arithmetic wraps at 32 bits, and the top byte of each step is used; the first one
    // is 0xD3.
    uint32_t iSeed = 12345u;
    for (int32_t i = 0; i < 200000; ++i) {
        iSeed = iSeed * 1103515245u + 12345u;
        sJunk += static_cast<char>(iSeed >> 24);
    }
    ASSERT_TRUE(xDir.Write("junk.acc", sJunk));
    // Header and braces are well formed here, so it is the 10 MiB run of one letter (10 << 20 =
    // 10485760 bytes) that is put to the test.
    ASSERT_TRUE(xDir.Write("huge.acc", "# huge.acc\r\n<T>{\r\n" + std::string(10u << 20, 'A') + "\r\n}"));
    tltest::CLogCapture xLog;
    CAcceleratorTable xTable;
    EXPECT_FALSE(xTable.LoadAcceleratorsFromFile("T", (xDir / "junk.acc").string().c_str()));
    EXPECT_FALSE(xTable.LoadAcceleratorsFromFile("T", (xDir / "huge.acc").string().c_str()));
    // Both loads went into the same table, so this shows that neither left an entry behind.
    EXPECT_EQ(xTable.NumEntries(), 0);
    EXPECT_TRUE(tltest::CLogCapture::Has("refused"));
}
