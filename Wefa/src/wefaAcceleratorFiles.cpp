// The two readers of accelerator definitions: window resource files and
// accelerator files.
#include "wefa/wefaAccelerator.h"

#include "yem/yFileOpen.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPropDB.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace Weve {

namespace {
// Fills an accelerator table from two kinds of text file. The resource reader loads a property
// tree and passes each matching leaf to the general definition parser. The other reader takes the
// raw bytes through fixed stages: check the name declared in the header, find the wanted table,
// strip its body to the useful characters, then split that into lines and fields. A read position
// is handed from stage to stage, so their order matters. Failures are mostly logged and reported
// as false.
YStr& AccelResFolder()
{
    static YStr s_sFolder;
    return s_sFolder;
}

bool AccelIsAlnum(char p_cChar)
{
    // The cast is needed because std::isalnum is undefined for negative values other than EOF,
    // which a plain char above 127 can give.
    return std::isalnum(static_cast<unsigned char>(p_cChar)) != 0;
}

bool AccelIsAlpha(char p_cChar)
{
    return std::isalpha(static_cast<unsigned char>(p_cChar)) != 0;
}

// The whole file, refused when it cannot be opened or is over the bound.
bool AccelReadFile(const YStr& p_krPath, std::string& po_rsBytes)
{
    FILE* pxFile = yfopen(p_krPath.c_str(), "rb");
    if (pxFile == nullptr) {
        YLogHook::Log(CAcceleratorTable::kpkLogChannel, kiLogError, "Couldn't open file: %s", p_krPath.c_str());
        return false;
    }
    char acBuffer[4096];
    size_t iRead;
    bool bOk = true;
    while ((iRead = std::fread(acBuffer, 1, sizeof(acBuffer), pxFile)) > 0) {
        // Tested before the append, so the collected bytes stay within the bound. Breaking out of
        // the loop, not returning, lets the file be closed below.
        if (po_rsBytes.size() + iRead > static_cast<size_t>(CAcceleratorTable::kiMaxFileBytes)) {
            YLogHook::Log(CAcceleratorTable::kpkLogChannel, kiLogError, "Accelerator file over %d bytes refused: %s",
                          static_cast<int>(CAcceleratorTable::kiMaxFileBytes), p_krPath.c_str());
            bOk = false;
            break;
        }
        po_rsBytes.append(acBuffer, iRead);
    }
    yfclose(pxFile);
    return bOk;
}

// The declared name after the first '#' must be the file's own name.
bool AccelHeaderMatches(const std::string& p_krsBytes, const YStr& p_krPath, size_t& po_riPos)
{
    // The path is reduced to its last part, with both slash kinds treated alike:
    // "C:\data/keys.acc" gives "keys.acc".
    std::string sOwn(p_krPath.c_str());
    for (char& cChar : sOwn) {
        if (cChar == '\\') {
            cChar = '/';
        }
    }
    sOwn = sOwn.substr(sOwn.find_last_of('/') == std::string::npos ? 0 : sOwn.find_last_of('/') + 1);
    size_t iPos = p_krsBytes.find('#');
    std::string sDeclared;
    if (iPos != std::string::npos) {
        ++iPos;
        // The declared name runs over letters, dots and spaces and ends at the first other
        // character, such as a line end. Spaces around it are trimmed before the comparison.
        while (iPos < p_krsBytes.size() &&
               (AccelIsAlpha(p_krsBytes[iPos]) || p_krsBytes[iPos] == '.' || p_krsBytes[iPos] == ' ')) {
            sDeclared += p_krsBytes[iPos++];
        }
    }
    YStr sTrimmed(sDeclared.c_str());
    sTrimmed.TrimLeft();
    sTrimmed.TrimRight();
    // The table search resumes right after the declared name. Without a '#' the position is the
    // end of the data.
    po_riPos = iPos == std::string::npos ? p_krsBytes.size() : iPos;
    return iPos != std::string::npos && sTrimmed == sOwn.c_str();
}

enum class EAccelSearch
{
    Found,
    TooManyClosing,
    NotFound
};

// Moves po_riPos just past the '{' of the wanted table.
EAccelSearch AccelFindTable(const std::string& p_krsBytes, const YStr& p_krTable, size_t& po_riPos)
{
    // A table opens as a name after '<' followed by '{'. Only letters and digits are collected, so
    // "<Main Menu> {" is compared as "MainMenu" and the wanted name must be given without the
    // space.
    std::string sName;
    bool bCollecting = false;
    int32_t iDepth = 0;
    for (; po_riPos < p_krsBytes.size(); ++po_riPos) {
        const char cChar = p_krsBytes[po_riPos];
        if (cChar == '<') {
            sName.clear();
            bCollecting = true;
        } else if (cChar == '{') {
            if (bCollecting && p_krTable == sName.c_str()) {
                ++po_riPos;
                return EAccelSearch::Found;
            }
            // Another table's brace drops the collected name and counts as one level, so its '}'
            // brings the depth back to 0.
            sName.clear();
            bCollecting = false;
            ++iDepth;
        } else if (cChar == '}') {
            // A depth below 0 means a '}' without its '{', and the search gives up instead of
            // guessing where tables begin.
            if (--iDepth < 0) {
                return EAccelSearch::TooManyClosing;
            }
        } else if (bCollecting && AccelIsAlnum(cChar)) {
            sName += cChar;
        }
    }
    return EAccelSearch::NotFound;
}

DynArray<YStr> AccelSplit(const YStr& p_krText, char p_cSeparator)
{
    DynArray<YStr> asPieces;
    int32_t iStart = 0;
    while (iStart < p_krText.GetLength()) {
        int32_t iEnd = p_krText.Find(p_cSeparator, iStart);
        if (iEnd < 0) {
            iEnd = p_krText.GetLength();
        }
        // Empty pieces are dropped: "a,,b" split at ',' gives "a" and "b". Blank lines vanish the
        // same way.
        if (iEnd > iStart) {
            asPieces.AddEntry(p_krText.Mid(iStart, iEnd - iStart));
        }
        iStart = iEnd + 1;
    }
    return asPieces;
}
}  // namespace

void SetAcceleratorResFolder(const YStr& p_krFolder)
{
    AccelResFolder() = p_krFolder;
}

// A file given without a ':' is a bare name, completed with the resource folder and ".srf"; one
// with a drive colon is taken as a full path. SetAcceleratorResFolder must therefore run before
// bare names are used, and its folder must end in a separator, as none is added here.
bool CAcceleratorTable::LoadAcceleratorsFromResFile(const YStr& p_krTable, const YStr& p_krFile)
{
    YStr sPath = p_krFile;
    if (p_krFile.Find(':') < 0) {
        sPath = AccelResFolder();
        sPath += p_krFile;
        sPath += ".srf";
    }
    CPropDB xDb;
    if (xDb.Load(sPath.c_str()).IsFailed()) {
        return false;
    }
    const CPropDB::CNode* pxTable = xDb.GetRoot()->Find(p_krTable);
    if (pxTable == nullptr) {
        YLogHook::Log(kpkLogChannel, kiLogError, "CAcceleratorTable::LoadAcceleratorsFromResFile(%s,%s) failed!",
                      p_krFile.c_str(), p_krTable.c_str());
        return false;
    }
    for (int32_t i = 0; i < pxTable->NumChildren(); ++i) {
        const CPropDB::CNode* pxChild = pxTable->GetChild(i);
        // Nodes with children and leaves of other names are passed over, so a table may hold
        // further data.
        if (pxChild->NumChildren() != 0 || pxChild->Name() != "Accelerator") {
            continue;
        }
        // The result is not checked: a malformed definition is logged by AddAccelerator and the
        // remaining ones still load.
        AddAccelerator(UnescapeLineBreaks(pxChild->Value()));
    }
    return true;
}

bool CAcceleratorTable::LoadAcceleratorsFromFile(const YStr& p_krTable, const YStr& p_krPath)
{
    std::string sBytes;
    if (!AccelReadFile(p_krPath, sBytes)) {
        return false;
    }
    size_t iPos = 0;
    if (!AccelHeaderMatches(sBytes, p_krPath, iPos)) {
        YLogHook::Log(kpkLogChannel, kiLogError, "Wrong AcceleratorFile");
        return false;
    }
    const EAccelSearch eSearch = AccelFindTable(sBytes, p_krTable, iPos);
    if (eSearch == EAccelSearch::TooManyClosing) {
        YLogHook::Log(kpkLogChannel, kiLogError, "to many '}' AcceleratorTableName not found in File: %s ",
                      p_krPath.c_str());
        return false;
    }
    if (eSearch == EAccelSearch::NotFound) {
        YLogHook::Log(kpkLogChannel, kiLogError, "AcceleratorTableName not found in File: %s", p_krPath.c_str());
        return false;
    }
    // Spaces, tabs, '|' and '\n' are dropped here, while '\r' stays as the line separator for
    // AddFileBody. The line "C, CONTROL|SHIFT, Copy" becomes "C,CONTROLSHIFT,Copy", which still
    // works because ModifierBits searches for the names inside the text.
    std::string sBody;
    for (; iPos < sBytes.size() && sBytes[iPos] != '}' && sBytes[iPos] != '<'; ++iPos) {
        const char cChar = sBytes[iPos];
        if (AccelIsAlnum(cChar) || cChar == '\r' || cChar == '&' || cChar == ',') {
            sBody += cChar;
        }
    }
    // The body may end at '}' or at the '<' of a next table; running out of data before either is
    // an error and nothing is added.
    if (iPos >= sBytes.size()) {
        YLogHook::Log(kpkLogChannel, kiLogError, "Missing '}' in AcceleratorTable with Name: %s in File: %s",
                      p_krTable.c_str(), p_krPath.c_str());
        return false;
    }
    return AddFileBody(p_krTable, YStr(sBody.c_str()));
}

// Stops at the first line that does not have three fields. Lines before it have already been added
// and stay in the table although the result is false.
bool CAcceleratorTable::AddFileBody(const YStr& p_krTable, const YStr& p_krBody)
{
    for (const YStr& sLine : AccelSplit(p_krBody, '\r')) {
        const DynArray<YStr> asPieces = AccelSplit(sLine, ',');
        if (asPieces.NumEntries() != 3) {
            YLogHook::Log(kpkLogChannel, kiLogError,
                          "Error: Insufficient or to much data for Accelerator in %s Window %s", p_krTable.c_str(),
                          p_krTable.c_str());
            for (const YStr& sPiece : asPieces) {
                YLogHook::Log(kpkLogChannel, kiLogError, "%s", sPiece.c_str());
            }
            return false;
        }
        AddParsed(asPieces[0], asPieces[1], asPieces[2]);
    }
    return true;
}

YStr UnescapeLineBreaks(const YStr& p_krValue)
{
    YStr sOut;
    for (int32_t i = 0; i < p_krValue.GetLength(); ++i) {
        // The length test comes first so that a backslash at the very end is copied as it is and
        // nothing past the text is read.
        if (p_krValue.GetAt(i) == '\\' && i + 1 < p_krValue.GetLength() && p_krValue.GetAt(i + 1) == 'n') {
            sOut += '\n';
            // Skips the 'n', which has been consumed together with the backslash.
            ++i;
        } else {
            sOut += p_krValue.GetAt(i);
        }
    }
    return sOut;
}

}  // namespace Weve
