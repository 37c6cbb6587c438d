/*
 * Works on paths as text. They are split into a root and components; CombinePath resolves the
 * components against a folder and writes backslashes, while YConfinePath accepts only a relative
 * path that stays below its base and writes forward slashes. Both take either separator as input.
 * The wildcard functions test a name against a list of masks parted by semicolons, ignoring case.
 */
#include "yem/yPathFuncs.h"

#include "yem/DynArray.h"
#include "yem/yFileMap.h"

#include <cctype>
#include <cstring>

namespace {

bool IsSeparator(char p_cChar)
{
    return p_cChar == '/' || p_cChar == '\\';
}

char Folded(char p_cChar)
{
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // be.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(p_cChar)));
}

// Length of the part that ".." cannot climb above: "C:\x" gives 3, "C:x" 2, "\x" 1 and
// "\\srv\share\x" 12. Short paths are read at or past their end, so GetAt has to return a
// non-separator there.
int32_t RootLength(const YStr& p_krPath)
{
    const int32_t iLen = p_krPath.GetLength();
    if (iLen >= 2 && p_krPath.GetAt(1) == ':') {
        return IsSeparator(p_krPath.GetAt(2)) ? 3 : 2;
    }
    if (!IsSeparator(p_krPath.GetAt(0))) {
        return 0;
    }
    if (!IsSeparator(p_krPath.GetAt(1))) {
        return 1;
    }
    // UNC: the server and the share belong to the root.
    int32_t iPos = 2;
    for (int32_t iLevel = 0; iLevel < 2 && iPos < iLen; ++iLevel) {
        while (iPos < iLen && !IsSeparator(p_krPath.GetAt(iPos))) {
            ++iPos;
        }
        if (iPos < iLen) {
            ++iPos;
        }
    }
    return iPos;
}

// Splits at separators; empty components and "." are dropped.
void SplitComponents(const YStr& p_krText, int32_t p_iStart, DynArray<YStr>& po_rxParts)
{
    const int32_t iLen = p_krText.GetLength();
    int32_t iStart = p_iStart;
    while (iStart < iLen) {
        int32_t iEnd = iStart;
        while (iEnd < iLen && !IsSeparator(p_krText.GetAt(iEnd))) {
            ++iEnd;
        }
        const YStr sPart = p_krText.Mid(iStart, iEnd - iStart);
        if (!sPart.IsEmpty() && sPart != ".") {
            po_rxParts.AddEntry(sPart);
        }
        iStart = iEnd + 1;
    }
}

YStr Joined(const DynArray<YStr>& p_krParts, char p_cSeparator)
{
    YStr sText;
    for (int32_t i = 0; i < p_krParts.NumEntries(); ++i) {
        if (i > 0) {
            sText += p_cSeparator;
        }
        sText += p_krParts[i];
    }
    return sText;
}

// Resolves "." and ".." below the root; a ".." above a root is dropped, one
// above the start of a relative path stays.
YStr Canonical(const YStr& p_krPath)
{
    const int32_t iRoot = RootLength(p_krPath);
    YStr sRoot = p_krPath.Left(iRoot);
    sRoot.Replace('/', '\\');
    DynArray<YStr> vsParts;
    SplitComponents(p_krPath, iRoot, vsParts);
    DynArray<YStr> vsKept;
    for (const YStr& krPart : vsParts) {
        const int32_t iKept = vsKept.NumEntries();
        // In "a/../../b" the first ".." removes "a" and the second, with nothing left to remove,
        // is kept, giving "..\b". A kept ".." must not be removed by the next one, or "../.."
        // would come to nothing.
        if (krPart != "..") {
            vsKept.AddEntry(krPart);
        } else if (iKept > 0 && vsKept[iKept - 1] != "..") {
            vsKept.DeleteEntry(iKept - 1);
        } else if (iRoot == 0) {
            vsKept.AddEntry(krPart);
        }
    }
    YStr sResult = sRoot + Joined(vsKept, '\\');
    const int32_t iLen = p_krPath.GetLength();
    // A trailing separator survives only behind a component; a root brings its own.
    if (vsKept.NumEntries() > 0 && iLen > iRoot && IsSeparator(p_krPath.GetAt(iLen - 1))) {
        sResult += '\\';
    }
    return sResult;
}

// Matches one mask, which ends at ";" or the end of the text.
bool MatchMask(const char* p_pkName, const char* p_pkMask)
{
    const char* pkStar = nullptr;
    const char* pkResume = nullptr;
    for (;;) {
        const bool bMaskEnd = *p_pkMask == 0 || *p_pkMask == ';';
        if (*p_pkName == 0 && bMaskEnd) {
            return true;
        }
        if (!bMaskEnd && *p_pkMask == '*') {
            // Remembers only the latest star. For "aab" against "*ab" the star first takes
            // nothing, "ab" fails at the second "a", then the star takes one "a" and the rest
            // matches.
            pkStar = ++p_pkMask;
            pkResume = p_pkName;
            continue;
        }
        if (*p_pkName != 0 && !bMaskEnd && (*p_pkMask == '?' || Folded(*p_pkMask) == Folded(*p_pkName))) {
            ++p_pkName;
            ++p_pkMask;
            continue;
        }
        // Let the last star take one more character and try again.
        if (pkStar == nullptr || *pkResume == 0) {
            return false;
        }
        p_pkMask = pkStar;
        p_pkName = ++pkResume;
    }
}

bool IsDeviceName(const YStr& p_krPart)
{
    static const char* const s_vpkDevices[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
    static const char* const s_vpkNumbered[] = {"com", "lpt"};
    // "nul.txt" names the device as well.
    YStr sBase = p_krPart.SpanExcluding(".");
    // Trimmed after the cut at the first dot, so "COM1 .log" comes down to "com1".
    sBase.TrimRight(' ');
    sBase.MakeLower();
    for (const char* pkDevice : s_vpkDevices) {
        if (sBase == pkDevice) {
            return true;
        }
    }
    // Windows also takes the superscript digits 1, 2 and 3 of the ANSI page.
    const unsigned char cDigit = static_cast<unsigned char>(sBase.GetAt(3));
    // Counts only together with the length test below, so "com10" is no device.
    const bool bDigit = (cDigit >= '1' && cDigit <= '9') || cDigit == 0xB9 || cDigit == 0xB2 || cDigit == 0xB3;
    for (const char* pkDevice : s_vpkNumbered) {
        if (sBase.GetLength() == 4 && sBase.Left(3) == pkDevice && bDigit) {
            return true;
        }
    }
    return false;
}

// Refuses what Windows would read as something else: a colon marks a drive or a stream, and
// trailing dots and spaces are dropped from names. The part must not be empty, which
// SplitComponents sees to.
bool IsAllowedComponent(const YStr& p_krPart)
{
    for (const char* pkChar = p_krPart.c_str(); *pkChar != 0; ++pkChar) {
        if (static_cast<unsigned char>(*pkChar) < 0x20 || std::strchr("<>\"|?*:", *pkChar) != nullptr) {
            return false;
        }
    }
    const char cLast = p_krPart.GetAt(p_krPart.GetLength() - 1);
    return cLast != '.' && cLast != ' ' && !IsDeviceName(p_krPart);
}

YStr NormalisedBase(const char* p_pkBase)
{
    YStr sBase(p_pkBase);
    sBase.Replace('\\', '/');
    // Stops at the root, so "C:/" keeps its slash while "C:/data//" becomes "C:/data".
    const int32_t iRoot = RootLength(sBase);
    while (sBase.GetLength() > iRoot && sBase.GetAt(sBase.GetLength() - 1) == '/') {
        sBase = sBase.Left(sBase.GetLength() - 1);
    }
    return sBase;
}

}  // namespace

int32_t YPathRootLength(const char* p_pkPath)
{
    return RootLength(YStr(p_pkPath));
}

YStr CombinePath(const char* p_pkFolder, const char* p_pkFile)
{
    const YStr sFolder(p_pkFolder);
    const YStr sFile(p_pkFile);
    if (sFile.IsEmpty()) {
        return Canonical(sFolder);
    }
    const int32_t iFileRoot = RootLength(sFile);
    // A name with its own drive ignores the folder.
    if (sFolder.IsEmpty() || (iFileRoot > 1 && sFile.GetAt(1) == ':')) {
        return Canonical(sFile);
    }
    if (iFileRoot > 0) {
        // A UNC name stands alone; a leading separator keeps the folder's root.
        return Canonical(iFileRoot > 1 ? sFile : sFolder.Left(RootLength(sFolder)) + sFile);
    }
    const bool bSeparated = IsSeparator(sFolder.GetAt(sFolder.GetLength() - 1));
    return Canonical(bSeparated ? sFolder + sFile : sFolder + "\\" + sFile);
}

bool MatchPathSpec(const char* p_pkFile, const char* p_pkSpec)
{
    return YMatchWildcard(YMapFileName(p_pkFile).c_str(), p_pkSpec);
}

bool YMatchWildcard(const char* p_pkName, const char* p_pkSpec)
{
    if (p_pkName == nullptr || p_pkSpec == nullptr) {
        return false;
    }
    // Matches names without a dot too, but only as the whole spec; within a list, as in
    // "*.txt;*.*", the dot is required.
    if (std::strcmp(p_pkSpec, "*.*") == 0) {
        return true;
    }
    const char* pkMask = p_pkSpec;
    while (*pkMask != 0) {
        while (*pkMask == ' ') {
            ++pkMask;
        }
        if (MatchMask(p_pkName, pkMask)) {
            return true;
        }
        while (*pkMask != 0 && *pkMask != ';') {
            ++pkMask;
        }
        if (*pkMask == ';') {
            ++pkMask;
        }
    }
    return false;
}

bool YConfinePath(const char* p_pkBase, const char* p_pkRelative, YStr& po_rsResult)
{
    po_rsResult.Empty();
    // A leading separator is refused here, a drive letter later by the colon test in
    // IsAllowedComponent.
    if (p_pkRelative == nullptr || IsSeparator(*p_pkRelative)) {
        return false;
    }
    DynArray<YStr> vsParts;
    SplitComponents(YStr(p_pkRelative), 0, vsParts);
    DynArray<YStr> vsKept;
    for (const YStr& krPart : vsParts) {
        if (krPart == "..") {
            // A ".." may only take back a component of the relative path itself: "a/../b" gives
            // "b", "a/../../b" is refused.
            if (vsKept.NumEntries() == 0) {
                return false;
            }
            vsKept.DeleteEntry(vsKept.NumEntries() - 1);
        } else if (IsAllowedComponent(krPart)) {
            vsKept.AddEntry(krPart);
        } else {
            return false;
        }
    }
    // "." or "a/.." would name the base itself.
    if (vsKept.NumEntries() == 0) {
        return false;
    }
    const YStr sBase = NormalisedBase(p_pkBase);
    const char cLast = sBase.GetAt(sBase.GetLength() - 1);
    // "C:/" and "C:" take the parts directly, and an empty base leaves the result relative instead
    // of starting it with a slash.
    const bool bJoin = !sBase.IsEmpty() && cLast != '/' && cLast != ':';
    po_rsResult = bJoin ? sBase + "/" + Joined(vsKept, '/') : sBase + Joined(vsKept, '/');
    return true;
}
