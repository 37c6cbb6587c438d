#pragma once
// A slash-separated path, kept in normalised form: backslashes become
// slashes, "." is dropped and ".." takes back the component before it.
// Scripts see the same class.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>

class CIOPath
{
public:
    CIOPath() = default;
    explicit CIOPath(const char* p_pkText) { Set(p_pkText); }

    void Set(const char* p_pkText);
    const YStr& GetPath() const { return m_sPath; }

    // Begins with "/"; a drive letter does not make a path absolute.
    bool IsAbsolute() const;
    // Text before the last "/", empty when there is none.
    YStr PathPart() const;
    // Text after the last "/", the whole path when there is none.
    YStr FilePart() const;
    // Text after the last "." of the file part, empty when it has none.
    YStr Extension() const;

    // The components; answers whether the path is absolute.
    bool GetParts(DynArray<YStr>& po_rxParts) const;
    // One component, empty when p_iIndex is out of range.
    YStr GetPart(int32_t p_iIndex) const;

    // Normalises p_pkText into its components; answers whether it is absolute.
    // A ".." with nothing before it stays in a relative path and is dropped
    // in an absolute one; "//" gives an empty component.
    static bool Normalise(const char* p_pkText, DynArray<YStr>& po_rxParts);

private:
    YStr m_sPath;
};
