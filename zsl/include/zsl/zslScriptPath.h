#pragma once
// Where script bindings may open files and registry trees. Scripts read
// below the data root, the per-user product folder, the documents folder
// and the temp folder, and write only below the last three (the level
// editor below the data root too). Relative names
// lie below the data root. Registry trees lie below "Software/Quillmarsh/";
// "HKLM:" trees are read-only. A refusal logs one line on "Zsl.SystemLib".
#include "yem/yStr.h"

#include <cstdio>

class CZslScriptPaths
{
public:
    // Roots end up in the "/" form with a final "/"; an empty one is unset.
    // The host passes YConfig's user product, documents and temp folders;
    // the default data root is the working folder.
    static void SetRoots(const char* p_pkData, const char* p_pkUserProduct, const char* p_pkDocuments,
                         const char* p_pkTemp);

    // The file name to open for p_pkName; false (and a log line) for a name
    // outside the roots or one Windows would take for something else (UNC,
    // devices, "\\?\", streams), also when the system, following links,
    // would open something outside them.
    static bool ResolveFile(const char* p_pkName, bool p_bWrite, YStr& po_rsPath);
    // Whether the file opened for p_pkName still lies under the roots now
    // that it is open (a link changed in between); false and the log line
    // when not, and the caller closes it.
    static bool CheckOpenedFile(std::FILE* p_pxFile, bool p_bWrite, const char* p_pkName);
    // The data root ("/" form, final "/").
    static YStr DataRoot();
    // The level editor edits game data: while on, names below the data
    // root may be written too. Off by default and in the game.
    static void SetDataWritable(bool p_bOn);
    static bool IsDataWritable();
    // As ResolveFile for reading, but a root itself is a folder too.
    static bool ResolveFolder(const char* p_pkName, YStr& po_rsPath);
    // Whether a registry tree name ("HKCU:..." or "HKLM:...", exactly so
    // spelled, as the property database reads them) may be used.
    static bool CheckRegistryTree(const char* p_pkName, bool p_bWrite);
    // Whether the name is a registry tree name at all.
    static bool IsRegistryTree(const char* p_pkName);
};
