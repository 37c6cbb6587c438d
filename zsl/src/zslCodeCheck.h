#pragma once
// Checks on a program read from a compiled archive, before any of it runs:
// the archive is outside data, and its code must not reach beyond its own
// procedure or tables. Failures are logged on "Zsl.Process".
#include <cstdint>

class CProcCode;
class CTypeMgr;

// Every script class: base and member/method type ids that exist, a base
// chain without loop, referenced types among the script classes.
bool CheckLoadedClasses(const CTypeMgr& p_krTypes);

// One procedure: known opcodes, extra words present, jump targets on an
// instruction of the procedure, type ids that exist and constant indices
// inside their pool (the procedure's own class's when it has one).
bool CheckProcCode(const CTypeMgr& p_krTypes, const CProcCode& p_krProc);
