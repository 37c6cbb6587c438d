#pragma once
// The stack interpreter of the script VM: CVMContext::Step executes the
// instruction at IP of the current procedure (zslInterp.cpp); Run steps it.
// The instruction set is zslOpcodes.h.
//
// Step refuses an instruction that does not lie wholly inside the current
// procedure (IP or one of its extra words outside the code): error 1 and
// an unwind, so a bad jump target can never read past the code. Every
// executed instruction counts against the process's per-call instruction
// limit (error 11 and an unwind), so an endless script loop ends.
#include <cstdint>

// Where the print instructions write and IINPUT reads. The defaults write
// standard output and read standard input; a Windows host points the
// printer at the debugger output as well.
struct CInterpIO
{
    void (*m_pfnPrint)(const char* p_pkText) = nullptr;
    // False when nothing could be read.
    bool (*m_pfnReadInt)(int32_t* po_piValue) = nullptr;
};

// The process-wide I/O of the interpreter; null members use the defaults.
CInterpIO& InterpIO();
