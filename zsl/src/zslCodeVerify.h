#pragma once
// The verifier of procedures read from a compiled archive. A data-flow pass
// over each procedure finds, at every reachable instruction, the stack
// height above the frame pointer and the kind of every cell there, from the
// opcode table's pops, pushes and kind letters and the operand's meaning.
// States merge where jumps meet: heights must agree, kinds agree or widen,
// and a cell of unknown kind is never taken as an instance. Local and
// parameter indices stay inside the frame. Runs after CheckProcCode, which
// has checked opcodes, extra words and jump targets.
#include <cstdint>

class CProcTable;
class CTypeMgr;

// Every procedure of the table, each in the frame its methods
// give it. False, with a log line on "Zsl.Process" naming the procedure, on
// the first instruction that could misuse a cell or leave the frame.
bool VerifyProcedures(const CTypeMgr& p_krTypes, const CProcTable& p_krProcs);
