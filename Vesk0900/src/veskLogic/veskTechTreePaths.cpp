// The registry of absolute tech-tree paths and their small integer ids.
#include "veskLogic/veskTechTree.h"

namespace Vesk {

namespace {

struct CPathEntry
{
    YStr m_sPath;
    int32_t m_iId = 0;
};

int ComparePath(const CPathEntry& p_krEntry, const YStr& p_krPath)
{
    return p_krEntry.m_sPath.Compare(p_krPath.c_str());
}

struct CPathRegistry
{
    static constexpr int32_t kiBuckets = 4096;

    DynArray<YStr, 8192> m_vsTable;
    DynArray<CPathEntry> m_axBuckets[kiBuckets];
    int32_t m_iLastId = 0;
};

CPathRegistry& Registry()
{
    static CPathRegistry s_xRegistry;
    return s_xRegistry;
}

YStr Normalised(const YStr& p_krPath)
{
    YStr sPath = p_krPath;
    // An empty path and "/" both end up as the empty string, and "tree/a/" becomes "/tree/a". Only
    // one trailing slash is removed.
    if (sPath.IsEmpty() || sPath.GetAt(0) != '/') {
        sPath.Insert(0, '/');
    }
    if (sPath.GetAt(sPath.GetLength() - 1) == '/') {
        sPath.Delete(sPath.GetLength() - 1);
    }
    return sPath;
}

}  // namespace

int32_t TechTreeHash(const YStr& p_krText)
{
    return static_cast<int32_t>(p_krText.Hash());
}

int32_t RegisterTechTreePath(const YStr& p_krPath)
{
    CPathRegistry& rxReg = Registry();
    const YStr sPath = Normalised(p_krPath);
    // The bucket count is a power of two, so the mask keeps even a negative hash within 0..4095.
    DynArray<CPathEntry>& rxBucket = rxReg.m_axBuckets[TechTreeHash(sPath) & (CPathRegistry::kiBuckets - 1)];
    // Each bucket is kept sorted by path, so this position is either the match or the place where
    // the new entry must go in.
    const int32_t iPos = rxBucket.SortedPosition(sPath, &ComparePath);
    if (iPos < rxBucket.NumEntries() && rxBucket[iPos].m_sPath == sPath) {
        return rxBucket[iPos].m_iId;
    }
    const int32_t iId = ++rxReg.m_iLastId;
    // An id is also its index in the table. Slot 0 is taken by a marker, so real ids start at 1.
    if (rxReg.m_vsTable.NumEntries() == 0) {
        rxReg.m_vsTable.AddEntry("<invalid>");
    }
    rxReg.m_vsTable.SetArraySize(iId + 1);
    rxReg.m_vsTable[iId] = sPath;
    rxBucket.InsertEntry(iPos);
    rxBucket[iPos].m_sPath = sPath;
    rxBucket[iPos].m_iId = iId;
    return iId;
}

YStr GetTechTreePath(int32_t p_iId)
{
    const CPathRegistry& rkReg = Registry();
    if (p_iId < 0 || p_iId >= rkReg.m_vsTable.NumEntries()) {
        return YStr();
    }
    return rkReg.m_vsTable[p_iId];
}

void ClearTechTreePaths()
{
    CPathRegistry& rxReg = Registry();
    // m_iLastId is left as it is, so ids given out before the clear are not given out again.
    rxReg.m_vsTable.Clear();
    for (DynArray<CPathEntry>& rxBucket : rxReg.m_axBuckets) {
        rxBucket.Clear();
    }
}

}  // namespace Vesk
