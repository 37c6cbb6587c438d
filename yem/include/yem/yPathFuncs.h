#pragma once
// Free functions on folders and paths. Functions that take a data path pass
// it through the add-on file mapping first; the folder functions,
// CombinePath and GetFileWriteTime use the path as it is.
#include "yem/yStr.h"

#include <cstdint>

// Creates the folder and every missing folder above it; slashes and
// backslashes both separate levels. True when the folder exists at the end.
// Leaves the current folder alone. (Windows)
bool MakeDirPath(const char* p_pkPath);

// Deletes the folder with all files and sub-folders. Links (junctions,
// symbolic links) are removed themselves; what they point to is never
// entered. True when the folder is gone or never existed; false when the path
// is not a folder or anything in it could not be deleted. (Windows)
bool RemoveDirTree(const char* p_pkPath);

// The file name within the folder: a rooted file name (drive, UNC or leading
// separator) replaces the folder or its root, "." and ".." are resolved, and
// separators become backslashes. No confinement: see YConfinePath.
YStr CombinePath(const char* p_pkFolder, const char* p_pkFile);

// Whether the mapped path names an existing file or folder. (Windows)
bool FileExists(const char* p_pkPath);

// Whether the mapped file name matches the wildcard specification.
bool MatchPathSpec(const char* p_pkFile, const char* p_pkSpec);

// The wildcard match without mapping: "*" any run, "?" one character, case
// ignored; masks separated by ";" (leading blanks skipped), any one may
// match; "*.*" alone matches everything.
bool YMatchWildcard(const char* p_pkName, const char* p_pkSpec);

// Creates the empty file only when no file of that name exists, in one step,
// so that a temporary name is never shared with another writer. False when
// the name exists or the file cannot be made. No mapping. (Windows)
bool YCreateNewFile(const char* p_pkPath);

// Moves the file over the target, replacing a file of that name in one step,
// and returns only once the move is on disk. False (both names as they were)
// when the target is a folder or cannot be replaced. No mapping. (Windows)
bool YReplaceFile(const char* p_pkSource, const char* p_pkTarget);

// Last write time of the file in seconds since 1970; 0 when none matches.
// (Windows)
int64_t GetFileWriteTime(const char* p_pkPath);

// Length of the path's root: "X:\" or "X:", "\\server\share\", or one
// leading separator; 0 for a relative path. Either separator counts.
int32_t YPathRootLength(const char* p_pkPath);

// Joins a relative name from outside (a file, the wire, a script) onto a base
// folder so that the result cannot leave that folder. Refused (false, empty
// result): a null name, a name that starts with a separator, any ":" (drive
// letters, streams), a ".." that climbs above the base, a name that names
// nothing but the base, components ending in "." or " " (Windows strips
// them), characters not allowed in Windows names (control characters and
// < > " | ? *) and device names (CON, NUL, COM1 ...). Backslashes become
// slashes; "." and empty components are dropped.
bool YConfinePath(const char* p_pkBase, const char* p_pkRelative, YStr& po_rsResult);
