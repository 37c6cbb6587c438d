#pragma once
// Script file names as the type manager records them and as they are
// opened. Apart from the system, so the type manager's rebuild records need
// nothing of execution.
#include "yem/yStr.h"

// The script path as the type manager records it: the full path (as given
// when it cannot be resolved), lower case, "/" as separator.
YStr NormalizeScriptPath(const char* p_pkPath);
// The name to open for a script path. Windows matches file names without
// regard to case, so there it is the path itself; elsewhere it is the
// existing file whose path matches it without regard to case (the path
// itself when none does), so recorded lower-case paths find their files.
YStr FindScriptFile(const YStr& p_krPath);
