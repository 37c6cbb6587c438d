#pragma once
// The stack interpreter of the script VM. CVMContext::Interpret executes
// instructions of the current procedure in one loop over a switch on the
// opcode (zslInterp.cpp); CVMContext::Step executes one. The instruction
// set is zslOpcodes.h; the out-of-line instructions are zslInterpOps.h.
//
// An instruction that does not lie wholly inside the current procedure (IP
// or one of its extra words outside the code) is refused with error 1 and
// an unwind, so a bad jump target can never read past the code. Every
// executed instruction counts against the process's per-call instruction
// limit (error 11 and an unwind), so an endless script loop ends. A push
// beyond the reserved operand stack is error 10 and an unwind.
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
// Writes through the print seam: the one path of everything scripts print.
void InterpPrint(const char* p_pkText);
