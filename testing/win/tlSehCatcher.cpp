#include "testing/win/tlSehCatcher.h"

namespace tltest {
namespace {

// The builtin jump restores the stack without unwinding, which is what
// leaving an exception dispatch needs.
using EscapeBuf = void* [5];
thread_local EscapeBuf* t_pxEscape = nullptr;
thread_local DWORD t_iCode = 0;

LONG CALLBACK Handler(EXCEPTION_POINTERS* p_pxInfo)
{
    if (t_pxEscape == nullptr) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    t_iCode = p_pxInfo->ExceptionRecord->ExceptionCode;
    EscapeBuf* pxEscape = t_pxEscape;
    t_pxEscape = nullptr;
    __builtin_longjmp(*pxEscape, 1);
}

}  // namespace

DWORD CatchStructuredException(const std::function<void()>& p_xBody)
{
    PVOID pxHandler = AddVectoredExceptionHandler(1, Handler);
    EscapeBuf xEscape;
    t_iCode = 0;
    if (__builtin_setjmp(xEscape) == 0) {
        t_pxEscape = &xEscape;
        p_xBody();
    }
    t_pxEscape = nullptr;
    RemoveVectoredExceptionHandler(pxHandler);
    return t_iCode;
}

}  // namespace tltest
