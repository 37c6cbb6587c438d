/*
 * Keeps a path in one normal form with '/' between its parts and answers questions about it. Set
 * splits the text with Normalise, which resolves "." and "..", and joins the parts again, so the
 * other methods need to look for '/' only.
 */
#include "yem/yIOPath.h"

namespace {

bool IsPathSeparator(char p_cChar)
{
    return p_cChar == '/' || p_cChar == '\\';
}

void AddComponent(DynArray<YStr>& p_rxParts, const YStr& p_krPart, bool p_bAbsolute)
{
    if (p_krPart == ".") {
        return;
    }
    if (p_krPart != "..") {
        p_rxParts.AddEntry(p_krPart);
        return;
    }
    const int32_t iCount = p_rxParts.NumEntries();
    // A ".." that was kept stands for a level above the start, which another
    // ".." cannot take back.
    if (iCount > 0 && p_rxParts[iCount - 1] != "..") {
        p_rxParts.DeleteEntry(iCount - 1);
    } else if (!p_bAbsolute) {
        p_rxParts.AddEntry(p_krPart);
    }
}

}  // namespace

// Returns whether the path is absolute. "/a/./b/../c" gives a and c, while a relative "../x" keeps
// its "..". Empty parts are kept, so "a\b/" gives a, b and an empty part, and Set turns it into
// "a/b/".
bool CIOPath::Normalise(const char* p_pkText, DynArray<YStr>& po_rxParts)
{
    po_rxParts.Clear();
    const YStr sText(p_pkText);
    const int32_t iLen = sText.GetLength();
    const bool bAbsolute = IsPathSeparator(sText.GetAt(0));
    int32_t iStart = bAbsolute ? 1 : 0;
    if (iStart >= iLen) {
        return bAbsolute;
    }
    for (;;) {
        int32_t iEnd = iStart;
        while (iEnd < iLen && !IsPathSeparator(sText.GetAt(iEnd))) {
            ++iEnd;
        }
        AddComponent(po_rxParts, sText.Mid(iStart, iEnd - iStart), bAbsolute);
        if (iEnd >= iLen) {
            return bAbsolute;
        }
        iStart = iEnd + 1;
    }
}

void CIOPath::Set(const char* p_pkText)
{
    DynArray<YStr> vxParts;
    YStr sPath = Normalise(p_pkText, vxParts) ? "/" : "";
    for (int32_t i = 0; i < vxParts.NumEntries(); ++i) {
        if (i > 0) {
            sPath += '/';
        }
        sPath += vxParts[i];
    }
    m_sPath = sPath;
}

bool CIOPath::IsAbsolute() const
{
    return m_sPath.GetAt(0) == '/';
}

YStr CIOPath::PathPart() const
{
    const int32_t iSlash = m_sPath.FindRev('/');
    return iSlash < 0 ? YStr() : m_sPath.Left(iSlash);
}

YStr CIOPath::FilePart() const
{
    // Relies on FindRev giving -1 when there is no slash, which makes the whole path the file
    // part.
    return m_sPath.Mid(m_sPath.FindRev('/') + 1);
}

YStr CIOPath::Extension() const
{
    // Searched in the file part only, so the dot in "a.b/c" is not taken for an extension.
    // "x.tar.gz" gives "gz".
    const YStr sFile = FilePart();
    const int32_t iDot = sFile.FindRev('.');
    return iDot < 0 ? YStr() : sFile.Mid(iDot + 1);
}

bool CIOPath::GetParts(DynArray<YStr>& po_rxParts) const
{
    return Normalise(m_sPath.c_str(), po_rxParts);
}

// Splits the path anew on each call; a loop over the parts is better served by GetParts. An index
// out of range gives the null string.
YStr CIOPath::GetPart(int32_t p_iIndex) const
{
    DynArray<YStr> vxParts;
    GetParts(vxParts);
    return p_iIndex >= 0 && p_iIndex < vxParts.NumEntries() ? vxParts[p_iIndex] : YStr();
}
