#pragma once
// The compiled program of a script process as the runtime, the archive and
// the compiler share it: method tables with their inherited slots, class
// constants, constant pools, member slot maps and the procedure table.
// Descriptors (CClassDesc) hold a CMethodTable `m_xMethods` and a
// CClassConstList `m_vxConsts`; script class descriptors add a CConstPool.
#include "zsl/zslProgramConsts.h"
#include "zsl/zslProgramMethods.h"
#include "zsl/zslProgramProcs.h"
