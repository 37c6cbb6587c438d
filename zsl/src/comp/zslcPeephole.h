#pragma once
// The peephole pass over one finished procedure: drops loads that are popped
// at once, folds runs of pops, fuses tests into the following conditional
// jump, drops compares of a load with a pushed 0 before a jump, removes
// jumps to the next instruction, empty PUSHN/POPN, NOPs and DUP/POP pairs
// that balance, then moves every jump target back by the words removed
// before it; last, loops whose short test sits at their head get it at
// their end. Only the extra-word, pop, push and barrier columns of the
// opcode table (zslOpcodes.h) are read.
#include "yem/DynArray.h"

#include <cstdint>

class CProcCode;

class CPeephole
{
public:
    // Rewrites the procedure's words and line entries in place. Words the
    // table does not know, and instructions whose extra words run past the
    // end, are kept as they are.
    static void Optimize(CProcCode& p_rxProc);
};
