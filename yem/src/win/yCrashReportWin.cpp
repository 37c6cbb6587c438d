#include "yCrashReport.h"
#include "yem/yApp.h"
#include "yem/yPlatform.h"

#include <windows.h>

// Two guarded frames serve the report. The outer one wraps the loop; its
// handler prints the report and never handles the exception. The inner one
// wraps the report; its handler leaves a fault of the report through a jump
// buffer, which restores the stack without unwinding, as leaving an
// exception dispatch needs. Being frame handlers, both see an exception only
// after every deeper frame declined it, so exceptions that callees handle
// themselves (OutputDebugString raises one) pass unnoticed.

namespace {

using EscapeBuf = void* [5];
using GuardBody = int32_t (*)(void*);

}  // namespace

// Calls p_pfBody(p_pCtx) in a frame whose handler is the one named by the
// function; p_pFrameData is kept in the frame for that handler.
extern "C" int32_t YCrashReportFrame(GuardBody p_pfBody, void* p_pCtx, void* p_pFrameData);
extern "C" int32_t YCrashEscapeFrame(GuardBody p_pfBody, void* p_pCtx, void* p_pFrameData);

namespace {

const DWORD kiUnwinding = EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND;

void PrintItem(const char* p_pkText)
{
    DebugPrintf("%s", p_pkText);
}

YStr AppCrashInfo()
{
    YApp* pxApp = YApp::Get();
    return pxApp != nullptr ? pxApp->GetCrashInfo() : YStr();
}

int32_t ReportBody(void* p_pFacts)
{
    // A C++ exception of the crash information ends the report too; where
    // C++ exceptions are not structured ones, only this catch stops it.
    try {
        WriteCrashReport(*static_cast<const YCrashFacts*>(p_pFacts), AppCrashInfo, PrintItem);
    } catch (...) {
    }
    return 0;
}

YCrashFacts FactsOf(const EXCEPTION_RECORD& p_krRecord)
{
    YCrashFacts xFacts;
    xFacts.m_iCodeAddress = reinterpret_cast<uintptr_t>(p_krRecord.ExceptionAddress);
    // A raised violation may carry no parameters; its slots are then stale.
    if (p_krRecord.NumberParameters >= 2) {
        xFacts.m_bHasDataAddress = true;
        xFacts.m_bWrite = p_krRecord.ExceptionInformation[0] == 1;
        xFacts.m_iDataAddress = p_krRecord.ExceptionInformation[1];
    }
    return xFacts;
}

void ReportGuarded(const EXCEPTION_RECORD& p_krRecord)
{
    YCrashFacts xFacts = FactsOf(p_krRecord);
    EscapeBuf xEscape;
    if (__builtin_setjmp(xEscape) == 0) {
        YCrashEscapeFrame(&ReportBody, &xFacts, &xEscape);
    }
}

// The data that the frame functions keep for their handler.
void* FrameDataOf(void* p_pEstablisherFrame);

}  // namespace

extern "C" __attribute__((used)) EXCEPTION_DISPOSITION YCrashReportHandler(EXCEPTION_RECORD* p_pxRecord, void*,
                                                                           CONTEXT*, void*)
{
    if ((p_pxRecord->ExceptionFlags & kiUnwinding) == 0 && p_pxRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION) {
        ReportGuarded(*p_pxRecord);
    }
    return ExceptionContinueSearch;
}

extern "C" __attribute__((used)) EXCEPTION_DISPOSITION YCrashEscapeHandler(EXCEPTION_RECORD* p_pxRecord,
                                                                           void* p_pEstablisherFrame, CONTEXT*, void*)
{
    if ((p_pxRecord->ExceptionFlags & kiUnwinding) != 0) {
        return ExceptionContinueSearch;
    }
    __builtin_longjmp(*static_cast<EscapeBuf*>(FrameDataOf(p_pEstablisherFrame)), 1);
}

int32_t CallWithCrashReport(int32_t (*p_pfBody)(void*), void* p_pCtx)
{
    return YCrashReportFrame(p_pfBody, p_pCtx, nullptr);
}

#if defined(__x86_64__)

// The compiler cannot name a handler of its own for a frame, so the frame
// functions are written out: their unwind data names the handler, and the
// frame data sits above the callee's home area, where the handler finds it
// from the frame's stack pointer.
#define Y_GUARD_FRAME(NAME, HANDLER)                 \
    asm(".text\n"                                    \
        ".p2align 4\n"                               \
        ".globl " #NAME "\n"                         \
        ".def " #NAME "; .scl 2; .type 32; .endef\n" \
        ".seh_proc " #NAME "\n" #NAME ":\n"          \
        "subq $40, %rsp\n"                           \
        ".seh_stackalloc 40\n"                       \
        ".seh_endprologue\n"                         \
        "movq %r8, 32(%rsp)\n"                       \
        "movq %rcx, %rax\n"                          \
        "movq %rdx, %rcx\n"                          \
        "call *%rax\n"                               \
        "nop\n"                                      \
        "addq $40, %rsp\n"                           \
        "ret\n"                                      \
        ".seh_handler " #HANDLER ", @except\n"       \
        ".seh_endproc\n")

Y_GUARD_FRAME(YCrashReportFrame, YCrashReportHandler);
Y_GUARD_FRAME(YCrashEscapeFrame, YCrashEscapeHandler);

namespace {

void* FrameDataOf(void* p_pEstablisherFrame)
{
    return *reinterpret_cast<void**>(static_cast<char*>(p_pEstablisherFrame) + 32);
}

}  // namespace

#elif defined(__i386__)

namespace {

// A record of the thread's handler chain; the system passes its address to
// the handler as the establisher frame.
struct SehRecord
{
    SehRecord* m_pxNext;
    void* m_pHandler;
    void* m_pFrameData;
};

// Links a handler into the chain for the lifetime of the frame. The
// destructor also runs when a C++ exception unwinds past it, so the chain
// never keeps a record of a dead frame.
class SehFrame
{
public:
    SehFrame(void* p_pHandler, void* p_pFrameData)
    {
        asm volatile("movl %%fs:0, %0" : "=r"(m_xRecord.m_pxNext));
        m_xRecord.m_pHandler = p_pHandler;
        m_xRecord.m_pFrameData = p_pFrameData;
        asm volatile("movl %0, %%fs:0" : : "r"(&m_xRecord) : "memory");
    }
    ~SehFrame() { asm volatile("movl %0, %%fs:0" : : "r"(m_xRecord.m_pxNext) : "memory"); }
    SehFrame(const SehFrame&) = delete;
    SehFrame& operator=(const SehFrame&) = delete;

private:
    SehRecord m_xRecord;
};

void* FrameDataOf(void* p_pEstablisherFrame)
{
    return static_cast<SehRecord*>(p_pEstablisherFrame)->m_pFrameData;
}

}  // namespace

extern "C" int32_t YCrashReportFrame(GuardBody p_pfBody, void* p_pCtx, void* p_pFrameData)
{
    SehFrame xFrame(reinterpret_cast<void*>(&YCrashReportHandler), p_pFrameData);
    return p_pfBody(p_pCtx);
}

extern "C" int32_t YCrashEscapeFrame(GuardBody p_pfBody, void* p_pCtx, void* p_pFrameData)
{
    SehFrame xFrame(reinterpret_cast<void*>(&YCrashEscapeHandler), p_pFrameData);
    return p_pfBody(p_pCtx);
}

#else
#error "the guarded frames are written for x86 and x86-64 only"
#endif
