// Objects a running script still reaches are not freed under it: an object
// whose method is on the call stack, an array a native is sorting, an event
// source that is broadcasting. Every other reference sees a deleted object
// at once (VM error 4); the memory goes when the last use ends. Run under
// the sanitizers these show any access to freed memory.
#include "ZslcCompileRig.h"
#include "zsl/zslVMError.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A class whose method frees its own object through a second reference.
const char* const kpkObjectInUseVictim = R"(
class CVictim
    export var int m_iA;
    export var array int m_aiList;
    export static var ^CVictim ms_pxOther;
    export static proc void SetOther(^CVictim p_pxOther)
        ms_pxOther = p_pxOther;
    endproc
    export destructor()
        SPRINT("dtor\n");
    enddestructor
    export proc void Kill(int p_iHow)
        m_iA = 3;
        m_aiList.AddEntry(4);
        delete ms_pxOther;
        SPRINT("deleted\n");
        if (p_iHow == 1) then
            m_iA = 7;
        endif
        if (p_iHow == 2) then
            IPRINT(m_aiList.NumEntries());
        endif
        if (p_iHow == 3) then
            IPRINT(ms_pxOther^.m_iA);
        endif
    endproc
endclass
)";

TEST(ObjectInUse, AMethodThatDeletesItsObjectSeesItDeleted)
{
    const struct
    {
        int m_iHow;
        int32_t m_iError;
    } kaxCases[] = {
        {0, kiVMErrNone},            // returns without touching it
        {1, kiVMErrInvalidPointer},  // writes a member
        {2, kiVMErrInvalidPointer},  // reads an array member
        {3, kiVMErrInvalidPointer},  // through the other reference
    };
    for (const auto& rkCase : kaxCases) {
        const std::string sSource = std::string(kpkObjectInUseVictim) + MainClassSource(R"(
        var ^CVictim pxV = new CVictim();
        CVictim.SetOther(pxV);
        pxV^.Kill()" + std::to_string(rkCase.m_iHow) + R"();
        SPRINT("back\n");
)");
        const SScriptRun xRun = RunScriptKeepingOn(sSource, 0);
        EXPECT_EQ(xRun.m_iError, rkCase.m_iError) << rkCase.m_iHow << ": " << xRun.m_sPrinted;
        EXPECT_EQ(xRun.m_sPrinted.rfind("dtor\ndeleted\n", 0), 0u) << rkCase.m_iHow << ": " << xRun.m_sPrinted;
        if (rkCase.m_iError == kiVMErrNone) {
            EXPECT_EQ(xRun.m_sPrinted, "dtor\ndeleted\nback\n");
        }
    }
}

// A base-class method runs on the base part: deleting the object from
// there keeps the base part as well.
TEST(ObjectInUse, ABaseMethodThatDeletesItsObject)
{
    const SScriptRun xRun = RunScriptKeepingOn(R"(
class CBaseV
    export var int m_iB;
    export static var ^CBaseV ms_pxOther;
    export static proc void SetOther(^CBaseV p_pxOther)
        ms_pxOther = p_pxOther;
    endproc
    export proc void Kill()
        delete ms_pxOther;
        m_iB = 2;
    endproc
endclass
class CDerivedV inherit CBaseV
    export var int m_iD;
endclass
)" + MainClassSource(R"(
        var ^CDerivedV pxV = new CDerivedV();
        CBaseV.SetOther(pxV);
        pxV^.Kill();
)"),
                                               0);
    EXPECT_EQ(xRun.m_iError, kiVMErrInvalidPointer) << xRun.m_sPrinted;
}

// The order empties the array it sorts, or deletes it: the change is
// refused or waits, the sort ends with error 6 (which lets the script go
// on) and no element is lost; the deleted array then dangles (error 4).
TEST(ObjectInUse, ASortWhoseOrderChangesTheArrayEndsWithAnError)
{
    const char* const kpkElem = R"(
class CElem
    export var int m_iV;
    export static var ^CBox ms_pxBox;
    export static var int ms_iHow;
    export static proc void Set(^CBox p_pxBox, int p_iHow)
        ms_pxBox = p_pxBox;
        ms_iHow = p_iHow;
    endproc
    export proc bool op_Greater(ref CElem p_rxOther)
        if (ms_iHow == 0) then
            ms_pxBox^.m_axE.SetArraySize(0);
        endif
        if (ms_iHow == 1) then
            ms_pxBox^.m_axE.DeleteEntry(0);
        endif
        if (ms_iHow == 2) then
            delete ms_pxBox;
        endif
        return m_iV + p_rxOther.m_iV > 2 * p_rxOther.m_iV;
    endproc
endclass
class CBox
    export var array CElem m_axE;
endclass
)";
    const struct
    {
        int m_iHow;
        int32_t m_iError;
        const char* m_pkPrinted;
    } kaxCases[] = {
        {0, kiVMErrArrayBounds, "5 \n"},
        {1, kiVMErrArrayBounds, "5 \n"},
        {2, kiVMErrInvalidPointer, ""},
    };
    for (const auto& rkCase : kaxCases) {
        const int iHow = rkCase.m_iHow;
        const std::string sSource = std::string(kpkElem) + MainClassSource(R"(
        var ^CBox pxB = new CBox();
        CElem.Set(pxB, )" + std::to_string(iHow) + R"();
        var int i;
        for (i = 0) cond (i < 5) iter (i++) do
            pxB^.m_axE[pxB^.m_axE.NewEntry()].m_iV = 5 - i;
        endfor
        pxB^.m_axE.QSort();
        IPRINT(pxB^.m_axE.NumEntries());
        delete pxB;
)");
        const SScriptRun xRun = RunScriptKeepingOn(sSource, 0);
        EXPECT_EQ(xRun.m_iError, rkCase.m_iError) << iHow << ": " << xRun.m_sPrinted;
        EXPECT_EQ(xRun.m_sPrinted.rfind(rkCase.m_pkPrinted, 0), 0u) << iHow << ": " << xRun.m_sPrinted;
    }
}

// A sink deletes the source that is broadcasting to it: the sinks after it
// hear nothing, the broadcast ends normally and the script's other
// reference sees a deleted source.
TEST(ObjectInUse, ASinkThatDeletesTheBroadcastingSource)
{
    const SScriptRun xRun = RunScriptKeepingOn(R"(
class CKillSink inherit CEvtSink
    export static var ^CEvtSource ms_pxSrc;
    export static proc void SetSource(^CEvtSource p_pxSrc)
        ms_pxSrc = p_pxSrc;
    endproc
    export var string m_sName;
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc bool OnPush(CEvtPointer p_kxrEP)
        SPRINT(m_sName + "\n");
        if (m_sName == "killer") then
            delete ms_pxSrc;
        endif
        return true;
    endproc
endclass
)" + MainClassSource(R"(
        var ^CEvtSource pxSrc = new CEvtSource();
        var ^CKillSink pxA = new CKillSink();
        var ^CKillSink pxB = new CKillSink();
        pxA^.m_sName = "killer";
        pxB^.m_sName = "later";
        CKillSink.SetSource(pxSrc);
        pxSrc^.Subscribe(pxA);
        pxSrc^.Subscribe(pxB);
        IPRINT(pxSrc^.Broadcast(CEvtPointer.CreateStringEvent("T", "x")));
        delete pxA;
        delete pxB;
        IPRINT(pxSrc^.NumSubscribers());
)"),
                                               0x10);
    EXPECT_EQ(xRun.m_sPrinted, "killer\n1 \n0 \n");
    EXPECT_EQ(xRun.m_iError, kiVMErrInvalidPointer);
}

}  // namespace
