// The client's handles, handle lists, the selection, the mode and the camera
// record as scripts use them: scripts over live and dead objects of a real
// object manager, and direct dispatcher calls where the native side must be
// looked at.
#include "BndSharedRig.h"
#include "ClnObjTestSupport.h"
#include "bindings/bndBatches.h"
#include "clnApp/clnClientMode.h"
#include "veskCore/veskCamParams.h"
#include "veskLogic/veskTechTreeMgr.h"
#include "yem/yFourCC.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Three objects of the current manager: a (radius from a 2 x 4 x 6 box) and
// b alive, c deleted again; their handle values go into the scripts.
class BndObjWorld
{
public:
    // DeleteObj is followed by ProcessDeletions before a script can run, so m_xDead holds a value
    // that resolves to no object while m_xA and m_xB still do. Dropping either call would leave
    // the dead-handle cases testing a live object.
    BndObjWorld()
    {
        m_xA = Add(objtest::TypeCode("BLDG"), Vec3(2.0f, 4.0f, 6.0f));
        m_xB = Add(objtest::TypeCode("UNIT"), Vec3(1.0f, 1.0f, 1.0f));
        m_xDead = Add(objtest::TypeCode("UNIT"), Vec3(1.0f, 1.0f, 1.0f));
        m_xMgr.DeleteObj(m_xDead);
        m_xMgr.ProcessDeletions();
    }
    // "xA = 1; xB = 2; xD = 3;" for the script's handles.
    std::string Handles() const
    {
        // The text goes in front of a case's body inside the same procedure, so its declarations
        // are visible there. Besides the three handles it declares two empty lists, xL and xM, and
        // the int iV. The handles travel as plain numbers because a script handle takes an int by
        // assignment.
        return "        var CClntHndl xA; var CClntHndl xB; var CClntHndl xD; var CObjList xL; var CObjList xM;\n"
               "        var int iV;\n"
               "        xA = " +
               std::to_string(m_xA.AsInt()) + "; xB = " + std::to_string(m_xB.AsInt()) +
               "; xD = " + std::to_string(m_xDead.AsInt()) + ";\n";
    }

    objtest::ObjServices m_xServices;
    // Built from m_xServices, so it has to stay declared after it: members are initialised in
    // declaration order and destroyed in reverse, which keeps the services alive for the manager's
    // whole life.
    CObjMgr m_xMgr{m_xServices};
    CClntHndl m_xA;
    CClntHndl m_xB;
    CClntHndl m_xDead;

private:
    CClntHndl Add(uint32_t p_dwType, const Vec3& p_krvBox)
    {
        // No delete stands here, since the object is handed over to the manager with AddObj. The
        // raw pointer is used once more to set the box and then dropped; later access goes through
        // the handle.
        auto* pxObj = new objtest::TestObj(p_dwType);
        const CClntHndl xHandle = m_xMgr.AddObj(pxObj);
        pxObj->SetBoxSizeRaw(p_krvBox);
        return xHandle;
    }
};

TEST(BndClntHndl, HandlesCompareByValueAndResolveOnlyLiveObjects)
{
    BndObjWorld xWorld;
    // A case is a script body, the text it must print and the error it must leave. OutInt prints a
    // number and a space, B prints "t " or "f ". The first case thus reads: an unset handle holds
    // -1 and is not valid, and after the assignment it holds 7.
    BndRunCases(xWorld.Handles() + "        var CClntHndl xN; var CClntHndl xE;\n",
                {
                    {"BndByte.OutInt(xN.AsInt()); B(xN.IsValid()); xN = 7; BndByte.OutInt(xN.AsInt());", "-1 f 7 ", 0},
                    // Two dead handles of one value are equal; validity asks the manager.
                    {"xE = xD.AsInt(); B(xE == xD); B(xE != xD); B(xD.IsValid()); B(xA.IsValid()); B(xA == xB);",
                     "t f f t f ", 0},
                    {"B(xD.GetObj() == null); B(xA.GetObj() != null); xA.Invalidate(); BndByte.OutInt(xA.AsInt());",
                     "t t -1 ", 0},
                });
}

TEST(BndObjList, ListOperationsOverLiveAndDeadHandles)
{
    BndObjWorld xWorld;
    // AddEntry and Include both answer with an index. With (a, b) in the list, Include(b) gives 1
    // and the count stays 2; AddEntry(b) appends at 2, making the count 3; Include(xD) then
    // appends at 3, dead or not. Validate on (a, dead, b) drops the dead handle, so b moves from
    // index 2 to 1. On (a, a), Exclude(a) takes out a single entry, which leaves one for the first
    // RemEntry and none for the second.
    BndRunCases(
        xWorld.Handles(),
        {
            {"BndByte.OutInt(xL.FindEntry(xA)); xL.AddEntry(xA); BndByte.OutInt(xL.FindEntry(xA));", "-1 0 ", 0},
            // Include finds a present handle; AddEntry adds it again.
            {"xL.AddEntry(xA); xL.AddEntry(xB); BndByte.OutInt(xL.Include(xB)); BndByte.OutInt(xL.NumEntries());"
             " BndByte.OutInt(xL.AddEntry(xB)); BndByte.OutInt(xL.NumEntries()); BndByte.OutInt(xL.Include(xD));",
             "1 2 2 3 3 ", 0},
            {"xL.AddEntry(xA); xL.AddEntry(xD); xL.AddEntry(xB); xL.Validate(); BndByte.OutInt(xL.NumEntries());"
             " BndByte.OutInt(xL.FindEntry(xD)); BndByte.OutInt(xL.FindEntry(xB));",
             "2 -1 1 ", 0},
            // (a, b) against (b, a), then (a, b) against (a, a) either way.
            {"xL.AddEntry(xA); xL.AddEntry(xB); xM.AddEntry(xB); xM.AddEntry(xA); B(xL.IsEqual(xM));"
             " B(xL.IsEqualEx(xM)); B(xL.IsEqualEx(xL)); xM.Clear(); xM.AddEntry(xA); xM.AddEntry(xA);"
             " B(xL.IsEqual(xM)); B(xM.IsEqual(xL));",
             "t f t f f ", 0},
            {"xL.AddEntry(xA); xL.AddEntry(xB); iV = (xL = 0); BndByte.OutInt(iV); BndByte.OutInt(xL.NumEntries());"
             " iV = (xL = 2); BndByte.OutInt(xL[1].AsInt()); iV = (xL = 65536); BndByte.OutInt(iV);",
             "0 0 -1 65536 ", 0},
            // DeleteEntry keeps the order, DeleteEntryUS moves the last entry in.
            {"xL.AddEntry(xA); xL.AddEntry(xB); xL.AddEntry(xD); xM = xL; xL.DeleteEntry(0);"
             " BndByte.OutInt(xL.FindEntry(xD)); xM.DeleteEntryUS(0); BndByte.OutInt(xM.FindEntry(xD));",
             "1 0 ", 0},
            {"xL.AddEntry(xA); xL.AddEntry(xA); BndByte.OutInt(xL.Exclude(xA)); BndByte.OutInt(xL.Exclude(xB));"
             " B(xL.RemEntry(xA)); B(xL.RemEntry(xA)); BndByte.OutInt(xL.NumEntries());",
             "1 0 t f 0 ", 0},
            // A list with itself as the other list: Exclude empties it, Include keeps it.
            {"xL.AddEntry(xA); xL.AddEntry(xB); xL.AddEntry(xD); xL.Include(xL); BndByte.OutInt(xL.NumEntries());"
             " xL.Exclude(xL); BndByte.OutInt(xL.NumEntries());",
             "3 0 ", 0},
            {"xL.AddEntry(xA); xM.AddEntry(xB); xM.AddEntry(xA); xL.Include(xM); BndByte.OutInt(xL.NumEntries());"
             " xM.Clear(); xM.AddEntry(xA); xL.Exclude(xM); BndByte.OutInt(xL.FindEntry(xB));"
             " var CObjList xC = xL; BndByte.OutInt(xC.NumEntries());",
             "2 0 1 ", 0},
            {"xL.AddEntry(xD); xL.AddEntry(xB); B(xL.HaveObjOfType(\"UNIT\")); B(xL.HaveObjOfType(\"BLDG\"));"
             " xL.AddEntry(xA); B(xL.HaveObjOfType(\"BLDG\")); B(xL.HaveObjOfType(\"\"));",
             "t f t f ", 0},
            {"xL.AddEntry(xD); B(xL.GetMaxRadius() == 0.0); xL.AddEntry(xA); B(xL.GetMaxRadius() > 0.0);"
             " var CGuidList xG; xL.CopyToGuidList(xG); BndByte.OutInt(xG.NumEntries());",
             "t t 1 ", 0},
        });
}

TEST(BndObjList, OutsideIndicesAndRefusedSizesRaiseErrorSix)
{
    BndObjWorld xWorld;
    // One entry makes 0 the sole valid index, so 1 is the first past the end. For sizes, 65537 is
    // one above 65536, which the resize case of the test before this accepts.
    const std::string sSetUp = xWorld.Handles() + "        xL.AddEntry(xA);\n";
    BndRunCases(sSetUp, {
                            {"xL.DeleteEntry(1);", "", kiVMErrArrayBounds},
                            {"xL.DeleteEntry(-1);", "", kiVMErrArrayBounds},
                            {"xL.DeleteEntryUS(1);", "", kiVMErrArrayBounds},
                            {"iV = (xL = -1);", "", kiVMErrArrayBounds},
                            {"iV = (xL = 65537);", "", kiVMErrArrayBounds},
                        });
}

// An entry reference kept while the list changes its entries reports error
// 4; a write through a reference that lives on changes the list.
TEST(BndObjList, AKeptEntryReferenceDiesWithTheListsStorage)
{
    BndObjWorld xWorld;
    // The three uses differ in what happens to the entries. Grow appends and Shrink deletes, and
    // either makes the reference to xL[0] stale; the last case only overwrites the entry in place,
    // so the reference holds and xA is no longer found (-1).
    struct SCase
    {
        const char* m_pkUse;
        const char* m_pkPrinted;
        int32_t m_iError;
    };
    // clang-format off
    const SCase axCases[] = {
        // The failed call gives nothing (0), and the script runs on.
        {"Grow(xL[0], xL);", "0 ", kiVMErrInvalidPointer},
        {"Shrink(xL[0], xL);", "0 ", kiVMErrInvalidPointer},
        {"xL[0] = 7; BndByte.OutInt(xL[0].AsInt()); BndByte.OutInt(xL.FindEntry(xA));", "7 -1 ", kiVMErrNone},
    };
    // clang-format on
    for (const SCase& krCase : axCases) {
        // A whole class is built for each case because the reference must be held across the
        // change: Grow and Shrink receive it as a parameter and then alter the list under it. In
        // Shrink, DeleteEntryUS(0) moves b to index 0, so a reference that merely remembered its
        // place would read b's value instead of reporting the error.
        const SBndRun xRun =
            BndRunScript("class CMain\n"
                         "    export static proc void Grow(ref CClntHndl p_rxH, ref CObjList p_rxL)\n"
                         "        var CClntHndl xN; p_rxL.AddEntry(xN); p_rxH = 9; BndByte.OutInt(p_rxH.AsInt());\n"
                         "    endproc\n"
                         "    export static proc void Shrink(ref CClntHndl p_rxH, ref CObjList p_rxL)\n"
                         "        p_rxL.DeleteEntryUS(0); BndByte.OutInt(p_rxH.AsInt());\n"
                         "    endproc\n"
                         "    export static proc void Main()\n" +
                         xWorld.Handles() + "        xL.AddEntry(xA); xL.AddEntry(xB);\n        " + krCase.m_pkUse +
                         "\n    endproc\nendclass\n");
        EXPECT_EQ(xRun.m_sPrinted, krCase.m_pkPrinted) << krCase.m_pkUse;
        EXPECT_EQ(xRun.m_iError, krCase.m_iError) << krCase.m_pkUse;
    }
}

// The client batch over its bases, with direct calls.
class BndClientObjTest : public BndSharedTest
{
protected:
    // The batches have to be registered before a test body names classes such as CObjList or
    // CCamera to RefTo, TypeOf and Call. A failed ASSERT in SetUp makes gtest skip the body, so no
    // test goes on with unknown classes.
    void SetUp() override { ASSERT_TRUE(bnd::RegisterClassBatches(m_rxProcess, cln::EScriptRun::Game)); }

    // The wrapper owns its own copy of the handle and the caller owns the wrapper. Keep the result
    // in a variable until the call that uses it has returned, since Cell passes on only the bare
    // pointer.
    std::unique_ptr<CClassInstance> Handle(CClntHndl p_xHandle)
    {
        return std::unique_ptr<CClassInstance>(
            ZslNewOwningWrapper<CClntHndl>(&m_rxProcess, TypeOf("CClntHndl"), p_xHandle));
    }
    // Taking the unique_ptr by reference leaves ownership with the test; the cell is a borrowed
    // pointer and does not keep the instance alive.
    static VMCell Cell(const std::unique_ptr<CClassInstance>& p_krpxInstance)
    {
        return CellFromPointer(p_krpxInstance.get());
    }
};

TEST_F(BndClientObjTest, EntriesOutsideTheListAreNullWithErrorSixAndNothingChanges)
{
    CObjList xList;
    // The value 4 belongs to no object, and no manager exists in this test. The list checks work
    // on the handle's number alone.
    xList.AddEntry(CClntHndl(4));
    const auto pxList = RefTo("CObjList", &xList);
    for (int32_t iIndex : {1, -1, INT32_MAX}) {
        for (int32_t iSlot : {23, 7, 8}) {
            // Without clearing first, the error left by the previous slot would satisfy the next
            // check even if that call reported nothing.
            ClearError();
            EXPECT_EQ(Call("CObjList", pxList.get(), iSlot, {static_cast<VMCell>(iIndex)}), 0u) << iSlot;
            EXPECT_EQ(LastError(), kiVMErrArrayBounds) << iSlot << " " << iIndex;
        }
    }
    // ASSERT rather than EXPECT, because the next line reads entry 0, which must not be touched if
    // a refused call had emptied the list.
    ASSERT_EQ(xList.NumEntries(), 1);
    EXPECT_EQ(xList[0].AsInt(), 4);
}

// The selection's own operations change the marks and raise the change;
// the list's operations it leaves to CObjList change only the list.
TEST_F(BndClientObjTest, TheSelectionAnswersItsOwnIndicesAndLeavesTheRestToTheList)
{
    BndObjWorld xWorld;
    // Declared after the world, so it is destroyed first, while the manager and the objects it has
    // marked still exist.
    CObjSelection xSel;
    const auto pxSel = RefTo("CObjSelection", &xSel);
    const auto pxA = Handle(xWorld.m_xA);
    const auto pxB = Handle(xWorld.m_xB);
    // Slot 15 appends and answers the new entry's index, hence 0 for a and 1 for b. The object's
    // own mark is checked afterwards, as a plain list append would give the same indices.
    EXPECT_EQ(Call("CObjSelection", pxSel.get(), 15, {Cell(pxA)}), 0u);
    EXPECT_EQ(Call("CObjSelection", pxSel.get(), 15, {Cell(pxB)}), 1u);
    EXPECT_TRUE(xWorld.m_xA.GetObj()->IsSelected());
    // The list's own slots read the selection's entries.
    EXPECT_EQ(Call("CObjSelection", pxSel.get(), 19, {}), 2u);
    EXPECT_EQ(Call("CObjSelection", pxSel.get(), 11, {Cell(pxB)}), 1u);

    // The additions above may have raised the flag already. Resetting it here ties the next
    // IsChanged to the removal alone.
    xSel.ResetChanged();
    // A bool result is compared in its low byte only, so the check does not depend on what the
    // rest of the cell holds.
    EXPECT_EQ(Call("CObjSelection", pxSel.get(), 10, {Cell(pxA)}) & 0xFFu, 1u);
    EXPECT_TRUE(xSel.IsChanged());
    EXPECT_FALSE(xWorld.m_xA.GetObj()->IsSelected());

    xSel.ResetChanged();
    // The selection is down to (b), so index 0 removes the last entry. This slot works on the list
    // part alone: b leaves the list yet keeps its mark, and no change is raised.
    Call("CObjSelection", pxSel.get(), 8, {0});
    EXPECT_EQ(xSel.NumEntries(), 0);
    EXPECT_FALSE(xSel.IsChanged());
    EXPECT_TRUE(xWorld.m_xB.GetObj()->IsSelected());

    // Constructor, assignment and resize are hidden.
    for (int32_t iSlot : {0, 2, 22}) {
        // TryCall reports a refused slot through its return value, which lets the test expect the
        // refusal.
        EXPECT_FALSE(TryCall("CObjSelection", pxSel.get(), iSlot, {0})) << iSlot;
    }
}

TEST_F(BndClientObjTest, TheSelectionsListSlotsGoThroughItsOperations)
{
    BndObjWorld xWorld;
    CObjSelection xSel;
    CObjList xList;
    xList.AddEntry(xWorld.m_xA);
    xList.AddEntry(xWorld.m_xB);
    const auto pxSel = RefTo("CObjSelection", &xSel);
    const auto pxList = RefTo("CObjList", &xList);
    // The copy constructor slot assigns; Clear unmarks.
    Call("CObjSelection", pxSel.get(), 4, {CellFromPointer(pxList.get())});
    EXPECT_EQ(xSel.NumEntries(), 2);
    EXPECT_TRUE(xWorld.m_xB.GetObj()->IsSelected());
    Call("CObjSelection", pxSel.get(), 5, {});
    EXPECT_EQ(xSel.NumEntries(), 0);
    EXPECT_FALSE(xWorld.m_xB.GetObj()->IsSelected());
    Call("CObjSelection", pxSel.get(), 16, {CellFromPointer(pxList.get())});
    EXPECT_EQ(xSel.NumEntries(), 2);
    // The list still holds (a, b), so removing its entries from the selection takes out both and
    // must unmark them as well.
    Call("CObjSelection", pxSel.get(), 9, {CellFromPointer(pxList.get())});
    EXPECT_EQ(xSel.NumEntries(), 0);
    EXPECT_FALSE(xWorld.m_xA.GetObj()->IsSelected());

    ClearError();
    // The selection is empty at this point, so even index 0 lies outside it.
    Call("CObjSelection", pxSel.get(), 7, {0});
    EXPECT_EQ(LastError(), kiVMErrArrayBounds);
}

// The smallest mode the tests need: player 3 and slot 5 are different numbers so that an answer
// taken from the wrong getter shows. The slot is a public member so that a test can change it
// after handing it out.
struct BndSlotMode : CClient
{
    int32_t GetModeKind() const override { return kiKindGame; }
    int32_t GetLocalPlayerID() const override { return 3; }
    ZEM::CPlayerSlotID GetPlayerSlotID() const override { return m_xSlot; }
    ZEM::CPlayerSlotID m_xSlot{5};
};

TEST_F(BndClientObjTest, TheModeAnswersItsPlayerAndHandsOutItsMembers)
{
    BndSlotMode xMode;
    const auto pxMode = RefTo("CClient", &xMode);
    EXPECT_EQ(Call("CClient", pxMode.get(), 5, {}), 3u);

    // The slot id is a copy: a later change of the mode's slot leaves it.
    std::unique_ptr<CClassInstance> pxSlot(PointerFromCell<CClassInstance>(Call("CClient", pxMode.get(), 6, {})));
    ASSERT_NE(pxSlot, nullptr);
    xMode.m_xSlot = ZEM::CPlayerSlotID(9);
    // GetNativePtr is untyped, so the cast has to name exactly the type the wrapper was made for.
    // A wrapper that merely pointed at the mode's member would read 9 here.
    EXPECT_EQ(static_cast<ZEM::CPlayerSlotID*>(pxSlot->GetNativePtr())->Get(), 5);

    EXPECT_EQ(Call("CClient", pxMode.get(), 8, {}), 0u);
    // Held as a raw pointer, unlike the slot id above: this wrapper shows the one manager from
    // CTechTreeMgr::Get() and the test does not own it.
    const auto* pxTree = PointerFromCell<CClassInstance>(Call("CClient", pxMode.get(), 9, {}));
    ASSERT_NE(pxTree, nullptr);
    EXPECT_EQ(const_cast<CClassInstance*>(pxTree)->GetNativePtr(), &Vesk::CTechTreeMgr::Get());

    // The holders stay the wrapper's.
    CClassInstance* pxSel = pxMode->GetMemberHolder(1, &m_rxProcess);
    ASSERT_NE(pxSel, nullptr);
    // Comparing addresses, not values, proves that the holder shows the mode's own selection and
    // not a copy of it.
    EXPECT_EQ(pxSel->GetNativePtr(), static_cast<void*>(&xMode.m_xSelection));
    CClassInstance* pxTime = pxMode->GetMemberHolder(0, &m_rxProcess);
    ASSERT_NE(pxTime, nullptr);
    EXPECT_EQ(pxTime->GetNativePtr(), static_cast<void*>(&xMode.m_xHoveredUpdateTime));

    // The static file-name look-up hands the base name back.
    std::unique_ptr<CInstString> pxName(new CInstString(&m_rxProcess, YStr("intro.bik")));
    // The static call takes no instance, hence nullptr. Both pxName and pxOut own what they point
    // to, so the call has to return a new string object; handing back the argument itself would
    // have it deleted twice.
    std::unique_ptr<CClassInstance> pxOut(
        PointerFromCell<CClassInstance>(Call("CClient", nullptr, 4, {CellFromPointer(pxName.get())})));
    ASSERT_NE(pxOut, nullptr);
    EXPECT_STREQ(static_cast<CInstString*>(pxOut.get())->GetValue()->c_str(), "intro.bik");
}

TEST_F(BndClientObjTest, ACamerasTextRestoresItAndItsReferencesPointIntoIt)
{
    // The values are all exact in binary floating point and mostly differ from field to field, so
    // the trip through text can be compared for equality and a swap of eye and look-at would show.
    Vesk::CCameraParams xCam;
    xCam.m_vEye = Vec3(1.0f, 2.0f, 3.0f);
    xCam.m_vLookAt = Vec3(4.0f, 5.0f, 6.5f);
    xCam.m_vUp = Vec3(0.0f, 1.0f, 0.0f);
    xCam.m_fFov = 0.25f;
    xCam.m_fAspect = 1.75f;
    const auto pxCam = RefTo("CCamera", &xCam);
    std::unique_ptr<CClassInstance> pxText(PointerFromCell<CClassInstance>(Call("CCamera", pxCam.get(), 13, {})));
    ASSERT_NE(pxText, nullptr);

    Vesk::CCameraParams xCopy;
    const auto pxCopy = RefTo("CCamera", &xCopy);
    EXPECT_EQ(Call("CCamera", pxCopy.get(), 6, {CellFromPointer(pxText.get())}) & 0xFFu, 1u);
    EXPECT_TRUE(xCopy == xCam);
    // Fields are checked one by one as well, so the test does not rest on the camera's own
    // comparison covering all of them.
    EXPECT_FLOAT_EQ(xCopy.m_vLookAt.z, 6.5f);
    EXPECT_FLOAT_EQ(xCopy.m_vUp.y, 1.0f);
    EXPECT_FLOAT_EQ(xCopy.m_fFov, 0.25f);
    EXPECT_FLOAT_EQ(xCopy.m_fAspect, 1.75f);
    // Not a camera text: false, nothing changed.
    std::unique_ptr<CInstString> pxJunk(new CInstString(&m_rxProcess, YStr("CAM;\n1;2;")));
    // The copy already equals xCam before this call, so the comparison after it would reveal a
    // parser that stores the first numbers before noticing that the rest is absent.
    EXPECT_EQ(Call("CCamera", pxCopy.get(), 6, {CellFromPointer(pxJunk.get())}) & 0xFFu, 0u);
    EXPECT_TRUE(xCopy == xCam);

    // Eye 4, FOV 5, LookAt 12, Up 14, Aspect 3: each a holder of the field.
    struct SRef
    {
        int32_t m_iSlot;
        void* m_pField;
    };
    for (const SRef& krRef : {SRef{4, &xCam.m_vEye}, SRef{5, &xCam.m_fFov}, SRef{12, &xCam.m_vLookAt},
                              SRef{14, &xCam.m_vUp}, SRef{3, &xCam.m_fAspect}}) {
        auto* pxHolder = PointerFromCell<CClassInstance>(Call("CCamera", pxCam.get(), krRef.m_iSlot, {}));
        ASSERT_NE(pxHolder, nullptr) << krRef.m_iSlot;
        // The holder's data pointer must be the field's own address; an equal value at another
        // address would mean that writes through the reference are lost.
        EXPECT_EQ(pxHolder->GetLiveData(), krRef.m_pField) << krRef.m_iSlot;
    }
}

TEST(BndCamera, WritingThroughEyeMovesTheCamera)
{
    // Put writes (1, 2, 3) through the references that Eye and Up return, and the Get calls read
    // the result back: eye z is 3, up x is 1. The third "t " is FromString's own answer, the
    // fourth is eye y, 2, read from the second camera after the text was restored into it.
    const SBndRun xRun =
        BndRunScript("class CMain\n"
                     "    export static proc void B(bool p_b)\n"
                     "        if (p_b) then BndByte.Out(\"t \"); else BndByte.Out(\"f \"); endif\n"
                     "    endproc\n"
                     "    export static proc void Put(ref vec3 p_rv) p_rv.SetXYZ(1.0, 2.0, 3.0); endproc\n"
                     "    export static proc void Main()\n"
                     "        var CCamera xC; var CCamera xD; var vec3 vE;\n"
                     "        Put(xC.Eye()); vE = xC.GetEye(); B(vE.GetZ() == 3.0);\n"
                     "        Put(xC.Up()); vE = xC.GetUp(); B(vE.GetX() == 1.0);\n"
                     "        B(xD.FromString(xC.ToString())); vE = xD.GetEye(); B(vE.GetY() == 2.0);\n"
                     "    endproc\nendclass\n");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    EXPECT_EQ(xRun.m_sPrinted, "t t t t ");
}

}  // namespace
