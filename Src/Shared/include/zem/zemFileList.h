#pragma once
// The shared file-list reader: script lists such as "Game.ini".
#include "yem/DynArray.h"
#include "yem/yStr.h"

namespace ZEM {

// Appends folder + line for every non-empty line of the text file folder +
// file: trimmed, with forward slashes only, no doubled slash, lower case.
// Lines that would leave the folder (YConfinePath) are skipped with a log
// line. False, the list unchanged, when the file cannot be opened.
bool ReadFileList(const YStr& p_krFolder, const YStr& p_krFile, DynArray<YStr>& po_rvsList);

}  // namespace ZEM
