// The base library's event classes as scripts see them (library flag 0x10):
// scripts compiled through the rig and run, printing what they observe.
#include "ZslPrintCapture.h"
#include "ZslcCompileRig.h"
#include "yem/yEvtSource.h"
#include "yem/yMsgBlock.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslSystem.h"
#include "zslcChecks.h"
#include "zslcMessages.h"
#include "zslcPrefixCheck.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The library flag of the base library's classes.
constexpr uint32_t kiBaseLibFlag = 0x10;

// The return value is all the text the script printed, so a test checks a whole run with one
// string comparison. In the expected strings IPRINT and BPRINT put a space and a line break after
// each value, while SPRINT writes just the text it is given.
std::string RunEventScript(const std::string& p_krSource)
{
    return RunScriptMain(p_krSource, kiBaseLibFlag);
}

TEST(BaseLibEvents, EventPointerWordsAndCreators)
{
    // An event from CreateEvent has two data words, and an index outside them is clamped to the
    // nearer end. SetInt(-3, 7) therefore writes word 0 and SetInt(5, 9) word 1, and reading at -1
    // and 5 gives 7 and 9 again. CreateIntEvt puts its number into the first word and leaves the
    // second at 0, and its class argument shows that a CEvtClass can be assigned from a plain
    // string.
    const char* pkSource = R"(
class CMain
    export static proc void Main()
        var CEvtPointer xE;
        xE = CEvtPointer.CreateEvent("TestEvt");
        xE.SetInt(-3, 7);
        xE.SetInt(5, 9);
        IPRINT(xE.GetInt(0));
        IPRINT(xE.GetInt(1));
        IPRINT(xE.GetInt(-1));
        IPRINT(xE.GetInt(5));
        SPRINT(xE.GetClass().ToString() + "\n");
        var CEvtClass xC;
        xC = "IntEvt";
        var CEvtPointer xI;
        xI = CEvtTest.CreateIntEvt(xC, 42);
        IPRINT(CEvtTest.GetIntFromEvt(xI));
        IPRINT(xI.GetInt32A());
        IPRINT(xI.GetInt32B());
        var CEvtPointer xS;
        xS = CEvtPointer.CreateStringEvent("Text", "abc");
        SPRINT(xS.GetString() + "\n");
    endproc
endclass
)";
    EXPECT_EQ(RunEventScript(pkSource), "7 \n9 \n7 \n9 \nTestEvt\n42 \n42 \n0 \nabc\n");
}

}  // namespace

namespace {

// Sinks and queues derived in script code: filters, self-unsubscribing,
// double subscription, queue order and a sink deleted while subscribed.
const char* const kpkSinkClasses = R"(
class CCountSink inherit CEvtSink
    export var int m_iSeen;
    export var string m_sName;
    export var ^CEvtSource m_pxLeaveFrom;
    export constructor()
        m_iSeen = 0;
    endconstructor
    export destructor()
    enddestructor
    export proc void LeaveFrom(^CEvtSource p_pxSource)
        m_pxLeaveFrom = p_pxSource;
    endproc
    export proc bool OnPush(CEvtPointer p_kxrEP)
        m_iSeen++;
        SPRINT(m_sName + ":" + p_kxrEP.GetString() + "\n");
        if (m_pxLeaveFrom != null) then
            m_pxLeaveFrom^.Unsubscribe(this);
        endif
        return true;
    endproc
endclass

class CRefuseQueue inherit CEvtQueue
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc bool OnPush(CEvtPointer p_kxrEP)
        return false;
    endproc
endclass
)";

TEST(BaseLibEvents, ScriptSinksAndQueuesReceiveBroadcasts)
{
    // The sink classes come first and CMain is appended, so both tests that use them compile the
    // classes together with their own Main as one source.
    std::string sSource = kpkSinkClasses;
    // Five subscriptions are made: a, b twice, the refusing queue and the plain queue. Broadcast
    // returns how many pushes were accepted, so the first gives 4, as the refusing queue does not
    // count, and the second gives 3 because a has left. The plain queue then holds two events,
    // which makes 0 and 1 its valid indices: peeking at -1 and 2 gives null events. Popping yields
    // "one" before "two", and a third pop returns false. Unsubscribing a once more also returns
    // false.
    sSource += R"(
class CMain
    export static proc void Main()
        var ^CEvtSource pxSrc;
        var ^CCountSink pxA;
        var ^CCountSink pxB;
        var ^CRefuseQueue pxRefuse;
        var ^CEvtQueue pxQueue;
        pxSrc = new CEvtSource();
        pxA = new CCountSink();
        pxB = new CCountSink();
        pxRefuse = new CRefuseQueue();
        pxQueue = new CEvtQueue();
        pxA^.m_sName = "a";
        pxB^.m_sName = "b";
        pxA^.LeaveFrom(pxSrc);
        pxSrc^.Subscribe(pxA);
        pxSrc^.Subscribe(pxB);
        pxSrc^.Subscribe(pxB);
        pxSrc^.Subscribe(pxRefuse);
        pxSrc^.Subscribe(pxQueue);
        IPRINT(pxSrc^.Broadcast(CEvtPointer.CreateStringEvent("T", "one")));
        IPRINT(pxSrc^.Broadcast(CEvtPointer.CreateStringEvent("T", "two")));
        IPRINT(pxRefuse^.NumEvents());
        IPRINT(pxQueue^.NumEvents());
        var CEvtPointer xE;
        BPRINT(pxQueue^.PeekEvent(-1).IsNull());
        BPRINT(pxQueue^.PeekEvent(2).IsNull());
        pxQueue^.PopEvent(xE);
        SPRINT(xE.GetString() + "\n");
        IPRINT(pxQueue^.NumEvents());
        pxQueue^.PopEvent(xE);
        SPRINT(xE.GetString() + "\n");
        BPRINT(pxQueue^.PopEvent(xE));
        BPRINT(pxSrc^.Unsubscribe(pxA));
        IPRINT(pxA^.m_iSeen);
        IPRINT(pxB^.m_iSeen);
        pxSrc^.Unsubscribe(pxB);
        pxSrc^.Unsubscribe(pxB);
        pxSrc^.Unsubscribe(pxRefuse);
        pxSrc^.Unsubscribe(pxQueue);
        delete pxA;
        delete pxB;
        delete pxRefuse;
        delete pxQueue;
        delete pxSrc;
    endproc
endclass
)";
    // a leaves inside its first OnPush and the running broadcast still
    // reaches b twice, the refusing queue and the plain queue.
    EXPECT_EQ(
        RunEventScript(sSource),
        "a:one\nb:one\nb:one\n4 \nb:two\nb:two\n3 \n0 \n2 \ntrue \ntrue \none\n1 \ntwo\nfalse \nfalse \n1 \n4 \n");
}

// Deleting a sink must remove each of its subscriptions, not just the first one found. The deleted
// sink is therefore subscribed on both sides of the one that stays, so a removal that skipped an
// entry would show in the count.
TEST(BaseLibEvents, DeletedScriptSinkLeavesItsSources)
{
    std::string sSource = kpkSinkClasses;
    // Three subscriptions shrink to one with the delete, and the broadcast prints only the line of
    // "keep" and returns 1. The pointer is set to null before it is used again, and subscribing a
    // null sink is refused with false instead of adding an entry.
    sSource += R"(
class CMain
    export static proc void Main()
        var ^CEvtSource pxSrc;
        var ^CCountSink pxKeep;
        var ^CCountSink pxGone;
        pxSrc = new CEvtSource();
        pxKeep = new CCountSink();
        pxKeep^.m_sName = "keep";
        pxGone = new CCountSink();
        pxGone^.m_sName = "gone";
        pxSrc^.Subscribe(pxGone);
        pxSrc^.Subscribe(pxKeep);
        pxSrc^.Subscribe(pxGone);
        delete pxGone;
        IPRINT(pxSrc^.NumSubscribers());
        IPRINT(pxSrc^.Broadcast(CEvtPointer.CreateStringEvent("T", "x")));
        pxGone = null;
        BPRINT(pxSrc^.Subscribe(pxGone));
        delete pxSrc;
        delete pxKeep;
    endproc
endclass
)";
    EXPECT_EQ(RunEventScript(sSource), "1 \nkeep:x\n1 \nfalse \n");
}

TEST(BaseLibEvents, NullEventPointerReadsNothingAndTakesNoWrites)
{
    // On a null event pointer writes are dropped and reads give 0, false or empty text, without
    // ending the script. The second event fills both words with non-zero bytes: 1094795585 is
    // 0x41414141, four times the letter A, and 1111638594 is four times B. As no zero byte ends
    // the text, GetString has to stop at the end of the event's data. Four equal bytes per word
    // also make the result independent of byte order.
    const char* pkSource = R"(
class CMain
    export static proc void Main()
        var CEvtPointer xE;
        xE.SetInt(0, 5);
        IPRINT(xE.GetInt(0));
        BPRINT(xE.GetBool(1));
        SPRINT("[" + xE.GetString() + "]\n");
        SPRINT("[" + xE.GetClass().ToString() + "]\n");
        IPRINT(CEvtTest.GetIntFromEvt(xE));
        BPRINT(xE.IsNull());
        var CEvtPointer xS;
        xS = CEvtPointer.CreateEvent("Eight");
        xS.SetInt(0, 1094795585);
        xS.SetInt(1, 1111638594);
        SPRINT(xS.GetString() + "\n");
    endproc
endclass
)";
    // Eight non-zero data bytes and no terminator: exactly eight letters.
    EXPECT_EQ(RunEventScript(pkSource), "0 \nfalse \n[]\n[]\n0 \ntrue \nAAAABBBB\n");
}

}  // namespace

namespace {

// Calls a static script method with arguments, pointer arguments where
// p_bPointers; its result word in po_rxResult.
bool CallEventStatic(CCompileRig& p_rxRig, const char* p_pkClass, const char* p_pkMethod,
                     const DynArray<CScriptValue>& p_krArgs, CScriptValue& po_rxResult, bool p_bPointers = false)
{
    DynArray<CTypeRef> vxParams;
    for (const CScriptValue& rkArg : p_krArgs) {
        // The method is looked up by a signature built from the arguments' own types, so they must
        // fit the script declaration. One flag covers all arguments: a call that mixes pointers
        // and values cannot be described here.
        vxParams.AddEntry(CTypeRef(rkArg.GetType().m_iTypeId, p_bPointers ? kiQualPointer : kiQualValue));
    }
    CScriptMethod xMethod(p_rxRig.System(), p_pkClass, p_pkMethod, vxParams);
    // A failed look-up returns false before anything is called. The null instance goes with the
    // methods being static.
    return xMethod.Resolve() && p_rxRig.System().CallScriptMethod(nullptr, xMethod, p_krArgs, po_rxResult);
}

TEST(BaseLibEvents, StringEventBlockSizes)
{
    CCompileRig xRig(true, kiBaseLibFlag);
    ASSERT_TRUE(xRig.Compile(R"(
class CMake
    export static proc CEvtPointer Make(string p_sText)
        return CEvtPointer.CreateStringEvent("T", p_sText);
    endproc
endclass
)")) << xRig.Error();
    // One text and the size in bytes that the event's whole block must have.
    struct CCase
    {
        const char* m_pkText;
        uint32_t m_iBlockBytes;
    };
    // 20 characters: 20 + 25 bytes; 3 characters: the 32-byte minimum.
    const CCase kaxCases[] = {{"abcdefghijklmnopqrst", 45}, {"abc", 32}};
    for (const CCase& rkCase : kaxCases) {
        SCOPED_TRACE(rkCase.m_pkText);
        DynArray<CScriptValue> vxArgs;
        vxArgs.AddEntry(CScriptValue(YStr(rkCase.m_pkText)));
        CScriptValue xResult;
        ASSERT_TRUE(CallEventStatic(xRig, "CMake", "Make", vxArgs, xResult));
        ASSERT_NE(xResult.GetInstance(), nullptr);
        // The script value holds a script instance, and the CEvtPointer behind it is read directly
        // because the block size is checked from the native side.
        const CEvtPointer* pkEvent = static_cast<const CEvtPointer*>(xResult.GetInstance()->GetNativePtr());
        ASSERT_NE(pkEvent, nullptr);
        ASSERT_TRUE(pkEvent->IsValid());
        EXPECT_EQ((*pkEvent)->m_iSize, rkCase.m_iBlockBytes);
        EXPECT_STREQ((*pkEvent)->GetString().c_str(), rkCase.m_pkText);
        // The instance is deleted by hand only where the result value does not own it, so that it
        // is not released twice.
        if (!xResult.IsOwner()) {
            xResult.GetInstance()->Delete(&xRig.Process().GetDefCtx());
        }
    }
}

// A native sink that counts what it is offered.
class CEvtCountingSink : public CEvtSink
{
public:
    bool OnPush(const CEvtPointer&) override
    {
        // Returning true accepts the event, so each subscription of this sink adds one to the
        // result of Broadcast.
        ++m_iSeen;
        return true;
    }
    int32_t m_iSeen = 0;
};

// The source lives in native code and the sink in script code. Deleting the sink inside a script
// must still take it out of the native source's list, or the next broadcast would push to a dead
// object.
TEST(BaseLibEvents, ScriptSinkDeletedWhileSubscribedToANativeSource)
{
    std::string sSource = kpkSinkClasses;
    // Attach subscribes the same sink twice, so the single delete in Drop has two entries to
    // clear.
    sSource += R"(
class CHold
    export static proc ^CCountSink Attach(^CEvtSource p_pxSrc)
        var ^CCountSink pxSink;
        pxSink = new CCountSink();
        pxSink^.m_sName = "script";
        p_pxSrc^.Subscribe(pxSink);
        p_pxSrc^.Subscribe(pxSink);
        return pxSink;
    endproc
    export static proc void Drop(^CCountSink p_pxSink)
        delete p_pxSink;
    endproc
endclass
)";
    CCompileRig xRig(true, kiBaseLibFlag);
    ASSERT_TRUE(xRig.Compile(sSource.c_str())) << xRig.Error();
    int32_t iSourceType = -1;
    ASSERT_TRUE(xRig.System().FindClass("CEvtSource", iSourceType));

    CEvtSource xSource;
    CEvtCountingSink xNative;
    // The wrapper lets a script work on the source that lives on this stack: what Attach
    // subscribes shows up in xSource itself. It is declared after the rig, so it is released
    // before the rig it was made for.
    std::unique_ptr<CClassInstance> pxWrapper(ZslNewReferenceWrapper(&xRig.Process(), iSourceType, &xSource));
    ASSERT_NE(pxWrapper, nullptr);
    DynArray<CScriptValue> vxArgs;
    vxArgs.AddEntry(CScriptValue(pxWrapper.get()));
    CScriptValue xSink;
    // Attach takes a pointer to the source, hence the true at the end, which marks the argument as
    // a pointer in the signature.
    ASSERT_TRUE(CallEventStatic(xRig, "CHold", "Attach", vxArgs, xSink, true));
    ASSERT_NE(xSink.GetInstance(), nullptr);
    xSource.Subscribe(&xNative);

    CEvtPointer xEvent;
    xEvent = AllocMessageString(CEvtClass("T"), "hi", 0);
    std::string sPrinted;
    {
        const zsltest::CPrintCapture xPrint;
        // Two script subscriptions and the native one make 3.
        EXPECT_EQ(xSource.Broadcast(xEvent), 3);
        // The text is copied out while the capture is still alive, since the capture ends with
        // this block.
        sPrinted = xPrint.Text();
    }
    EXPECT_EQ(sPrinted, "script:hi\nscript:hi\n");

    DynArray<CScriptValue> vxDrop;
    vxDrop.AddEntry(CScriptValue(xSink.GetInstance()));
    CScriptValue xNone;
    ASSERT_TRUE(CallEventStatic(xRig, "CHold", "Drop", vxDrop, xNone, true));
    // Only the native sink is left, and it has seen both broadcasts, which gives the count of 2
    // below.
    EXPECT_EQ(xSource.NumSubscribers(), 1);
    EXPECT_EQ(xSource.Broadcast(xEvent), 1);
    EXPECT_EQ(xNative.m_iSeen, 2);
    // The returned pointer is the caller's reference holder.
    xSink.GetInstance()->Delete(&xRig.Process().GetDefCtx());
}

}  // namespace

namespace {

TEST(BaseLibEvents, CompilerDemandsTheModulesVariablePrefixes)
{
    // A variable declaration and whether its prefix fits its type.
    struct CCase
    {
        const char* m_pkDecl;
        bool m_bAccepted;
    };
    // Hash tables want h, quaternions q and string arrays as, each shown once right and once with
    // x. The iterator nested in a hash table class is accepted with x, so it does not take over
    // the prefix of the class around it.
    const CCase kaxCases[] = {
        {"var CHashIntInt hTable;", true},
        {"var CHashIntInt xTable;", false},
        {"var Quat qTurn;", true},
        {"var Quat xTurn;", false},
        {"var CStringArray asNames;", true},
        {"var CStringArray xNames;", false},
        {"var CHashIntInt.CIterator xIt;", true},
    };
    // The switch is shared by the whole program, so its old state is kept and put back after the
    // loop.
    const bool bWasOn = ArePrefixChecksEnabled();
    SetPrefixChecksEnabled(true);
    for (const CCase& rkCase : kaxCases) {
        SCOPED_TRACE(rkCase.m_pkDecl);
        std::string sSource = "class CMain\n    export static proc void Main()\n        ";
        sSource += rkCase.m_pkDecl;
        sSource += "\n    endproc\nendclass\n";
        // Violations collect across compilations. Without this, the text of a rejected row would
        // make the next accepted row fail.
        ZslcClearPrefixViolations();
        CCompileRig xRig(true, kiBaseLibFlag);
        // A wrong prefix does not stop the compilation, so it has to succeed for the rejected rows
        // too. The verdict comes from the collected error text alone.
        ASSERT_TRUE(xRig.Compile(sSource.c_str())) << xRig.Error();
        YStr sViolations;
        GetCompilerErrorText(sViolations);
        EXPECT_EQ(sViolations.IsEmpty(), rkCase.m_bAccepted) << sViolations.c_str();
    }
    ZslcClearPrefixViolations();
    SetPrefixChecksEnabled(bWasOn);
}

}  // namespace
