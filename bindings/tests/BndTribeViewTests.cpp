// The tribe view's layout and the card bitmaps as scripts use them: scripts
// through the rig with every batch, and direct dispatcher calls where a slot
// index or the native side must be looked at.
#include "BndScriptRig.h"
#include "bindings/bndBatches.h"
#include "bndClient.zslbind.h"
#include "clnApp/clnClientScripts.h"
#include "clnGui/clnCardBitmapMgr.h"
#include "clnGui/clnTribeViewLayoutMgr.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "wefa/wefaWindowMgr.h"
#include "yem/yImage.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptPath.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>

namespace {

// TribeRun puts this class in front of every program, so a case can create a window of a
// script-defined subclass as well as a plain CWindow. Its empty constructor and destructor leave
// the window with CWindow's behaviour alone.
const char* const kpkTribeScriptClasses = R"(
class CMyWin inherit CWindow
    export constructor()
    endconstructor
    export destructor()
    enddestructor
endclass
)";

// Main's body (with B(bool) printing "t " or "f ") after the helper class.
SBndRun TribeRun(const std::string& p_krBody)
{
    // The program is joined as text: the helper class, then CMain with B, then Main left open for
    // the body. The body is pasted in unchanged, so it must bring its own semicolons. The newline
    // before endproc closes Main even when a body ends without one.
    return BndRunScript(std::string(kpkTribeScriptClasses) +
                        "class CMain\n"
                        "    export static proc void B(bool p_b)\n"
                        "        if (p_b) then BndByte.Out(\"t \"); else BndByte.Out(\"f \"); endif\n"
                        "    endproc\n"
                        "    export static proc void Main()\n" +
                        p_krBody + "\n    endproc\nendclass\n");
}

// One script body with the output and error code it must end with; 0 is expected of runs that
// finish normally. Output printed before an error still counts, so several bodies print "1 " just
// before the call that must fail. This shows that the script got that far and that the error did
// not come from the set-up.
struct STribeCase
{
    const char* m_pkBody;
    const char* m_pkPrinted;
    int32_t m_iError;
};

// Runs each body as a program of its own behind the same set-up text, so no layout or window
// passes from one case to the next. The set-up must end in a complete statement, because the body
// follows it directly.
void TribeRunCases(const std::string& p_krSetUp, std::initializer_list<STribeCase> p_xCases)
{
    for (const STribeCase& krCase : p_xCases) {
        const SBndRun xRun = TribeRun(p_krSetUp + "        " + krCase.m_pkBody);
        // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the
        // streamed body tells which case it was.
        EXPECT_EQ(xRun.m_sPrinted, krCase.m_pkPrinted) << krCase.m_pkBody;
        EXPECT_EQ(xRun.m_iError, krCase.m_iError) << krCase.m_pkBody;
    }
}

// A layout of one level with 2 x 2 slots.
const char* const kpkTribeSetUp = R"(
        var CTribeViewLayoutMgr xL;
        var ^CTribeViewLayoutMgr.CSlotInfo pxS;
        var ^CTribeViewLayoutMgr.CIconInfo pxI;
        xL.BeginSetup();
        var int iLevel = 0;
        while (iLevel < 5) do
            xL.GetSingleLevelLayoutInfo(iLevel).m_iSlotCount = 0;
            iLevel = iLevel + 1;
        endwhile
        xL.GetSingleLevelLayoutInfo(0).m_iSlotCount = 4;
        xL.GetSingleLevelLayoutInfo(0).m_iSlotRows = 2;
        xL.GetSingleLevelLayoutInfo(0).m_iSlotCols = 2;
        xL.EndSetup();
)";

// A process with every batch, for calls straight into the dispatchers.
class BndTribeDispatch : public ::testing::Test
{
protected:
    // The comma expression makes CreateProcess run before GetProcess is dereferenced to bind the
    // reference. It also relies on m_xSystem being declared above m_rxProcess, since members are
    // built in declaration order.
    BndTribeDispatch() : m_rxProcess((m_xSystem.CreateProcess(cln::kiClientLibFlags), *m_xSystem.GetProcess())) {}

    // Registration happens here and not in the constructor because ASSERT_TRUE returns from the
    // function, which a constructor does not allow. When it fails, googletest skips the test body,
    // so no test looks up types that were not registered.
    void SetUp() override { ASSERT_TRUE(bnd::RegisterClassBatches(m_rxProcess, cln::EScriptRun::Game)); }

    // Nested classes are looked up by their dotted script name, such as
    // "CTribeViewLayoutMgr.CSlotInfo".
    int32_t TypeOf(const char* p_pkName) { return m_rxProcess.GetTypeMgr().FindTypeByName(YStr(p_pkName)); }
    // The returned pointer owns the wrapper. The tests pass addresses of locals or of a layout's
    // slots, so the native object has its owner elsewhere and must live for as long as calls go
    // through the wrapper.
    std::unique_ptr<CClassInstance> RefTo(const char* p_pkClass, void* p_pNative)
    {
        return std::unique_ptr<CClassInstance>(ZslNewReferenceWrapper(&m_rxProcess, TypeOf(p_pkClass), p_pNative));
    }
    // Calls the instance's slot with a result cell and the arguments (first
    // on top); whether the dispatcher took the call, and the result cell.
    bool TryCall(CClassInstance* p_pxSelf, int32_t p_iSlot, std::initializer_list<VMCell> p_xArgs,
                 VMCell* po_piResult = nullptr)
    {
        CVMContext& rxCtx = m_rxProcess.GetDefCtx();
        // The height before the call serves twice: it is the index of the result cell pushed next,
        // and the level the stack is cut back to at the end.
        const int32_t iTop = rxCtx.m_xStack.GetTop();
        rxCtx.m_xStack.PushDW(0);
        // Pushed from last to first so that the first argument ends on top. For {1, name} the
        // result cell is at iTop, name at iTop + 1 and 1 at iTop + 2.
        for (auto it = std::rbegin(p_xArgs); it != std::rend(p_xArgs); ++it) {
            rxCtx.m_xStack.PushDW(*it);
        }
        const bool bOk = p_pxSelf->CallMethod(p_iSlot, &rxCtx);
        // The result has to be copied before the Drop below removes its cell. It is copied even
        // when the call was not taken, so callers look at the return value as well.
        if (po_piResult != nullptr) {
            *po_piResult = rxCtx.m_xStack.GetAt(iTop);
        }
        // The count is worked out from the present height, so it holds whether or not the callee
        // removed its arguments. With two arguments it drops one cell if they are gone and three
        // if they are still there.
        rxCtx.m_xStack.Drop(rxCtx.m_xStack.GetTop() - iTop);
        return bOk;
    }
    // Direct calls have no SBndRun to carry an error code, so it is read from the process monitor.
    int32_t LastError() const { return m_rxProcess.GetMonitor().m_iLastVMError; }

    // Declared first, so it is built before the system and its process and destroyed after them.
    CBndKeepRunning m_xKeep;
    CZSLSystem m_xSystem;
    CZSLProcess& m_rxProcess;
    tltest::CLogCapture m_xLog;
};

}  // namespace

TEST(BndTribeView, OutsideTheLayoutSlotsAreNullAndLevelsErrorSix)
{
    // The set-up leaves four slots on level 0 and none on the other four levels, hence a total of
    // 4 and a null for slot (1, 0, 0). With a single index, 3 is the last slot and 4 is already
    // null. GetSlotInfo answers null even for level 7, whereas GetSingleLevelLayoutInfo stops the
    // script on a bad level.
    TribeRunCases(
        kpkTribeSetUp,
        {
            {"BndByte.OutInt(xL.TotalSlotCount()); BndByte.OutInt(xL.SlotCount(0));"
             " BndByte.OutInt(xL.GetSingleLevelLayoutInfo(0).m_iSlotCols);",
             "4 4 2 ", 0},
            {"B(xL.GetSlotInfo(0, 1, 1) != null); B(xL.GetSlotInfo(0, 2, 0) == null);"
             " B(xL.GetSlotInfo(0, 0, -1) == null); B(xL.GetSlotInfo(7, 0, 0) == null);"
             " B(xL.GetSlotInfo(1, 0, 0) == null);",
             "t t t t t ", 0},
            {"B(xL.GetSlotInfo(3) != null); B(xL.GetSlotInfo(4) == null); B(xL.GetSlotInfo(-1) == null);", "t t t ", 0},
            {"BndByte.OutInt(1); xL.GetSingleLevelLayoutInfo(99);", "1 ", kiVMErrArrayBounds},
            {"xL.GetSingleLevelLayoutInfo(-1);", "", kiVMErrArrayBounds},
        });
}

TEST(BndTribeView, ExtraIconsOutsideTheirSideAreNullOrNothing)
{
    // The bool picks one of two separate icon lists, each indexed from 0: "a" and "b" get 0 and 1
    // on the true side, and looking for "b" on the false side gives -1. Removing at a bad index
    // leaves the count at 1. The blocked flag is set through pxS and read through a fresh
    // GetSlotInfo(1), which shows that both reach the same record.
    TribeRunCases(
        std::string(kpkTribeSetUp) + "        pxS = xL.GetSlotInfo(1);\n",
        {
            {"BndByte.OutInt(pxS.AddXtra(true, \"a\")); BndByte.OutInt(pxS.AddXtra(true, \"b\"));"
             " BndByte.OutInt(pxS.FindXtra(true, \"b\")); BndByte.OutInt(pxS.FindXtra(false, \"b\"));"
             " BndByte.OutInt(pxS.NumXtra(true)); BndByte.OutInt(pxS.NumXtra(false));",
             "0 1 1 -1 2 0 ", 0},
            {"pxS.AddXtra(false, \"r\"); B(pxS.GetXtra(false, 1) == null); B(pxS.GetXtra(false, -1) == null);"
             " B(pxS.GetXtra(true, 0) == null); pxS.RemXtra(false, 1); pxS.RemXtra(false, -1);"
             " pxS.RemXtra(true, 0); BndByte.OutInt(pxS.NumXtra(false));"
             " BndByte.Out(pxS.GetXtra(false, 0)^.m_sName);",
             "t t t 1 r", 0},
            {"pxS.SetAlertCounter(2); BndByte.OutInt(pxS.DecAlertCounter());"
             " BndByte.OutInt(pxS.GetAlertCounter()); pxS^.m_bBlocked = true; B(xL.GetSlotInfo(1)^.m_bBlocked);",
             "1 1 t ", 0},
        });
}

// Slots and icons give the script object of a window a script made, not a
// second wrapper; an invalidated window is refused with error 4.
TEST(BndTribeView, WindowsOfSlotsAndIconsAreTheScriptsObjects)
{
    // pxKept is a second reference to the window in pxK, so a case can delete the window through
    // one and still pass the other. In the last case the reference was read from the slot's field,
    // and it too fails with error 4 once the window is deleted.
    TribeRunCases(std::string(kpkTribeSetUp) + "        pxS = xL.GetSlotInfo(0);\n"
                                               "        pxI = pxS.GetXtra(true, pxS.AddXtra(true, \"x\"));\n"
                                               "        var ^CMyWin pxW = new CMyWin();\n"
                                               "        var ^CWindow pxK = new CWindow();\n"
                                               "        var ^CWindow pxKept = pxK;\n",
                  {
                      {"B(pxS.GetWindow() == null); pxS.SetWindow(pxW); B(pxS.GetWindow() == pxW);"
                       " B(pxS^.m_pxWindow == pxW); pxS.SetWindow(null); B(pxS.GetWindow() == null);",
                       "t t t t ", 0},
                      {"B(pxI.GetWindow() == null); pxI.SetWindow(pxW); B(pxI.GetWindow() == pxW);"
                       " pxS^.m_xMain.SetWindow(pxK); B(pxS^.m_xMain.GetWindow() == pxK);",
                       "t t t ", 0},
                      {"B(xL.CompareWindows(pxW, pxW)); pxS.SetWindow(pxW); B(xL.RemoveWindow(pxW));"
                       " B(pxS.GetWindow() == null);",
                       "t t t ", 0},
                      {"pxK.Delete(); BndByte.OutInt(1); pxI.SetWindow(pxKept);", "1 ", 4},
                      {"pxK.Delete(); pxS.SetWindow(pxKept);", "", 4},
                      {"pxS.SetWindow(pxK); var ^CWindow pxG = pxS^.m_pxWindow; pxK.Delete(); pxG.GetWidth();", "", 4},
                  });
}

// Records the manager drops or moves take the script's wrappers with them.
TEST(BndTribeView, KeptSlotsAndIconsDieWithTheirRecords)
{
    // A set-up pass that changes nothing is already enough to end a kept slot. In the second case
    // "b" is still in the list after index 0 is removed, yet pxI must fail and not silently refer
    // to "b". The third case needs no set-up, since a newly made manager already has a slot 0
    // without icons.
    TribeRunCases(std::string(kpkTribeSetUp) + "        pxS = xL.GetSlotInfo(0);\n",
                  {
                      {"xL.BeginSetup(); xL.EndSetup(); BndByte.OutInt(1); pxS.NumXtra(true);", "1 ", 4},
                      {"pxS.AddXtra(true, \"a\"); pxS.AddXtra(true, \"b\"); pxI = pxS.GetXtra(true, 0);"
                       " pxS.RemXtra(true, 0); BndByte.OutInt(1); pxI.GetWindow();",
                       "1 ", 4},
                      {"var ^CTribeViewLayoutMgr pxM = new CTribeViewLayoutMgr(); pxS = pxM.GetSlotInfo(0);"
                       " BndByte.OutInt(pxS.NumXtra(true)); delete pxM; pxS.NumXtra(true);",
                       "0 ", 4},
                  });
}

// Index 2 of a slot is its first method, not an assignment.
TEST_F(BndTribeDispatch, SlotIndexTwoIsAddXtra)
{
    cln::CTribeViewLayoutMgr xLayout;
    cln::CTribeViewLayoutMgr::CSlotInfo* pxSlot = xLayout.GetSlotInfo(0);
    ASSERT_NE(pxSlot, nullptr);
    // The slot belongs to xLayout, so the wrapper only refers to it.
    const auto pxRef = RefTo("CTribeViewLayoutMgr.CSlotInfo", pxSlot);
    YStr sName("flag");
    CInstString xName(&m_rxProcess, &sName);
    // Starts at a value other than the expected 0, so the check cannot pass on an untouched
    // variable.
    VMCell iResult = 7;
    // The 1 is the bool for the true side. The checks after the call look at the native slot to
    // see that the icon arrived on that side under that name.
    ASSERT_TRUE(TryCall(pxRef.get(), 2, {1, CellFromPointer(&xName)}, &iResult));
    EXPECT_EQ(IntFromCell(iResult), 0);
    EXPECT_EQ(pxSlot->NumXtra(true), 1);
    EXPECT_EQ(pxSlot->FindXtra(true, YStr("flag")), 0);
}

// A window native code deleted: error 4, and the icon keeps its window.
TEST_F(BndTribeDispatch, SetWindowWithADeletedWindowStoresNothing)
{
    cln::CTribeViewLayoutMgr::CIconInfo xIcon;
    auto* pxKept = new Weve::CWindow();
    // The icon gets a living window first, so that storing either the deleted pointer or null
    // would show up in the final comparison.
    xIcon.SetWindow(pxKept);
    auto* pxGone = new Weve::CWindow();
    std::unique_ptr<CClassInstance> pxGoneRef(
        ZslNewReferenceWrapper(&m_rxProcess, TypeOf("CWindow"), static_cast<Weve::CWindow*>(pxGone)));
    // Must come before the delete, as the life object is fetched from the window itself. Through
    // this tie the wrapper can tell that its window is gone.
    pxGoneRef->TieDataLife(pxGone->GetScriptLife());
    delete pxGone;
    const auto pxIcon = RefTo("CTribeViewLayoutMgr.CIconInfo", &xIcon);
    // The returned bool is not looked at; the test judges by the error code and by the window the
    // icon holds.
    TryCall(pxIcon.get(), 4, {CellFromPointer(pxGoneRef.get())});
    EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
    EXPECT_EQ(xIcon.GetWindow(), pxKept);
    delete pxKept;
}

// Assignment answers with the assigned-to bitmap, which now shares the
// other's composed bitmap.
TEST_F(BndTribeDispatch, CardBitmapAssignmentReturnsTheAssignedToObject)
{
    const tltest::CTempDir xDir("bndcards");
    YImage xImage;
    xImage.Create(4, 4, 32);
    ASSERT_TRUE(xImage.SaveTGA((xDir.Path() / "a.tga").string().c_str()));
    cln::CCardBitmapMgr xMgr;
    // The source below is given as plain "a.tga", which is found through this base path.
    xMgr.SetBasePath(YStr(xDir.Path().generic_string().c_str()));
    xMgr.AllocBlendSource(YStr("a"));
    ASSERT_TRUE(xMgr.DefineBlendSource(YStr("a"), 0, YStr("a.tga"), YRct(0, 0, 4, 4), YPnt()));
    cln::CCardBitmap xTo;
    cln::CCardBitmap xFrom = xMgr.GetBlendBitmap(YStr("0, layer a"));
    // Without this, the comparison of entries at the end could hold for two empty bitmaps.
    ASSERT_FALSE(xFrom.IsNull());
    const auto pxTo = RefTo("CCardBitmap", &xTo);
    const auto pxFrom = RefTo("CCardBitmap", &xFrom);
    VMCell iResult = 0;
    // For this class slot 2 is the assignment, unlike CSlotInfo, where the same index is AddXtra.
    ASSERT_TRUE(TryCall(pxTo.get(), 2, {CellFromPointer(pxFrom.get())}, &iResult));
    const CClassInstance* pkResult = PointerFromCell<CClassInstance>(iResult);
    ASSERT_NE(pkResult, nullptr);
    // Compares the native object behind the result and not the wrapper's address, so the answer
    // may come in a wrapper other than pxTo.
    EXPECT_EQ(pkResult->GetNativePtr(), &xTo);
    EXPECT_EQ(xTo.GetEntry(), xFrom.GetEntry());
}

TEST(BndCardBitmaps, BlendBitmapsOfScriptsComposersReadOnlyBelowTheRoots)
{
    const tltest::CTempDir xDir("bndcardroot");
    ASSERT_TRUE(xDir.Write("outside.txt", "x"));
    YImage xImage;
    xImage.Create(4, 4, 32);
    std::filesystem::create_directories(xDir.Path() / "data" / "cards");
    ASSERT_TRUE(xImage.SaveTGA((xDir.Path() / "data" / "cards" / "a.tga").string().c_str()));
    // This image lies beside the data directory, outside the root set below. Since "../b.tga"
    // names a file that exists, the false expected for it comes from the path and not from a
    // missing file.
    ASSERT_TRUE(xImage.SaveTGA((xDir.Path() / "b.tga").string().c_str()));
    // The roots are static state shared by the whole test program, so they are set only after the
    // files are in place and cleared again at the end.
    CZslScriptPaths::SetRoots((xDir.Path() / "data").generic_string().c_str(), nullptr, nullptr, nullptr);
    const std::string sSetUp = R"(
        var CCardBitmapMgr xM;
        var rect xR = {0, 0, 4, 4};
        var point xP = {0, 0};
        xM.AllocBlendSource("a");
)";
    // With the base "cards", "a.tga" leads to data/cards/a.tga. No a.tga lies in data or in the
    // directory above it, so the true after SetBasePath("..") shows that "cards" is still in
    // force. The last case keeps a bitmap past its composer's deletion and expects an invalid
    // pointer error, not a read of freed data.
    TribeRunCases(sSetUp,
                  {
                      // Relative names lie below the data root.
                      {"B(xM.DefineBlendSource(\"a\", 0, \"cards/a.tga\", xR, xP)); B(xM.BlendSourceExists(\"a\"));"
                       " B(xM.GetBlendBitmap(\"0, layer a\") != null); B(xM.GetBlendBitmap(\"3, layer a\") == null);"
                       " B(xM.GetBlendBitmap(\"0, layer a\").GetBitmap().IsNotNull());",
                       "t t t t t ", 0},
                      {"xM.SetBasePath(\"cards\"); B(xM.DefineBlendSource(\"a\", 0, \"a.tga\", xR, xP));", "t ", 0},
                      // A base outside the roots is refused and the old one stays.
                      {"xM.SetBasePath(\"cards\"); xM.SetBasePath(\"..\"); B(xM.DefineBlendSource(\"a\", 0, \"a.tga\","
                       " xR, xP));",
                       "t ", 0},
                      {"B(xM.DefineBlendSource(\"a\", 0, \"../b.tga\", xR, xP));"
                       " B(xM.LoadBlendSourcesFromDefFile(\"../outside.txt\"));",
                       "f f ", 0},
                      // A kept bitmap of a composer that is gone.
                      {"var ^CCardBitmapMgr pxM = new CCardBitmapMgr(); pxM.AllocBlendSource(\"a\");"
                       " pxM.DefineBlendSource(\"a\", 0, \"cards/a.tga\", xR, xP);"
                       " var ^CCardBitmap pxB = pxM.GetBlendBitmap(\"0, layer a\"); B(pxB.GetBitmap().IsNotNull());"
                       " delete pxM; pxB.GetBitmap();",
                       "t ", kiVMErrInvalidPointer},
                  });
    // Reached even when cases fail, since TribeRunCases uses EXPECT only. Later tests therefore do
    // not inherit roots that point into a deleted temporary directory.
    CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
}
