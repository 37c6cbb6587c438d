// The constraints of a cloth: one edge constraint per distinct vertex pair
// of a triangle, and one bend constraint between the far corners of every
// two triangles that share an edge. A first entry of a pair wins. The
// triangles sharing an edge are found through an edge index, so building
// stays near linear in the triangle count; the result is the same list, in
// the same order, as comparing every triangle with every other one.
#include "veskGfx/objrender/veskClothSim.h"

#include "veskCore/veskGeometry.h"
#include "veskGfx/veskObjRecords.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <utility>

namespace Vesk {

namespace {

struct SClothTri
{
    uint16_t m_ai[3];
};

SClothTri ClothTriAt(const SRelArray& p_krList, int32_t p_iIndex)
{
    SClothTri xTri;
    std::memcpy(xTri.m_ai, p_krList.Item(p_iIndex, 6), 6);
    return xTri;
}

int32_t ClothTriCount(const SRelArray& p_krList)
{
    return p_krList.IsEmpty() ? 0 : p_krList.m_iCount;
}

uint32_t ClothPairKey(uint32_t p_iA, uint32_t p_iB)
{
    return p_iA < p_iB ? (p_iA << 16) | p_iB : (p_iB << 16) | p_iA;
}

class CClothConstraintSink
{
public:
    CClothConstraintSink(std::vector<SClothConstraint>& p_rvxOut, const Vec3* p_pkPositions)
        : m_rvxOut(p_rvxOut), m_pkPositions(p_pkPositions)
    {
        for (const SClothConstraint& krC : p_rvxOut) {
            m_xSeen.insert(ClothPairKey(static_cast<uint32_t>(krC.m_iFirst), static_cast<uint32_t>(krC.m_iSecond)));
        }
    }

    void Add(int32_t p_iA, int32_t p_iB, float p_fStiffness)
    {
        if (!m_xSeen.insert(ClothPairKey(static_cast<uint32_t>(p_iA), static_cast<uint32_t>(p_iB))).second) {
            return;
        }
        SClothConstraint xC;
        xC.m_iFirst = std::min(p_iA, p_iB);
        xC.m_iSecond = std::max(p_iA, p_iB);
        xC.m_fStiffness = p_fStiffness;
        xC.m_fRestSq = LengthSq(m_pkPositions[p_iA] - m_pkPositions[p_iB]);
        m_rvxOut.push_back(xC);
    }

private:
    std::vector<SClothConstraint>& m_rvxOut;
    const Vec3* m_pkPositions;
    std::unordered_set<uint32_t> m_xSeen;
};

// Every triangle under each distinct vertex pair it has, sorted by pair and
// then by triangle.
class CClothEdgeIndex
{
public:
    explicit CClothEdgeIndex(const SRelArray& p_krList)
    {
        const int32_t iCount = ClothTriCount(p_krList);
        m_vxEntries.reserve(static_cast<size_t>(iCount) * 3);
        for (int32_t t = 0; t < iCount; ++t) {
            const SClothTri xTri = ClothTriAt(p_krList, t);
            uint32_t aiKeys[3];
            int32_t iKeys = 0;
            for (int32_t i = 0; i < 3; ++i) {
                const uint16_t iA = xTri.m_ai[i], iB = xTri.m_ai[(i + 1) % 3];
                const uint32_t iKey = ClothPairKey(iA, iB);
                if (iA != iB && std::find(aiKeys, aiKeys + iKeys, iKey) == aiKeys + iKeys) {
                    aiKeys[iKeys++] = iKey;
                    m_vxEntries.emplace_back(iKey, t);
                }
            }
        }
        std::sort(m_vxEntries.begin(), m_vxEntries.end());
    }

    void Collect(uint32_t p_iKey, std::vector<int32_t>& po_rviOut) const
    {
        auto it = std::lower_bound(m_vxEntries.begin(), m_vxEntries.end(), std::make_pair(p_iKey, int32_t(-1)));
        for (; it != m_vxEntries.end() && it->first == p_iKey; ++it) {
            po_rviOut.push_back(it->second);
        }
    }

private:
    std::vector<std::pair<uint32_t, int32_t>> m_vxEntries;
};

// Adds the bend of (a, b, c) against a triangle when exactly two of its
// corners occur there.
void ClothBendAgainst(const SClothTri& p_krTri, const SClothTri& p_krOther, float p_fStiffness,
                      CClothConstraintSink& p_rxSink)
{
    bool abShared[3];
    int32_t iShared = 0;
    for (int32_t i = 0; i < 3; ++i) {
        const uint16_t iV = p_krTri.m_ai[i];
        abShared[i] = iV == p_krOther.m_ai[0] || iV == p_krOther.m_ai[1] || iV == p_krOther.m_ai[2];
        iShared += abShared[i] ? 1 : 0;
    }
    if (iShared != 2) {
        return;
    }
    const int32_t iFar = !abShared[2] ? 2 : (!abShared[1] ? 1 : 0);
    const uint16_t iS0 = p_krTri.m_ai[(iFar + 1) % 3], iS1 = p_krTri.m_ai[(iFar + 2) % 3];
    int32_t iOther = 0;
    for (const uint16_t iV : p_krOther.m_ai) {
        if (iV != iS0 && iV != iS1) {
            iOther = iV;
            break;
        }
    }
    p_rxSink.Add(p_krTri.m_ai[iFar], iOther, p_fStiffness);
}

}  // namespace

void CClothSim::BuildConstraints(const SClothSub& p_krSub, bool p_bSecond, const Vec3* p_pkPositions)
{
    const SClothSettings& krSet = Settings();
    const SRelArray& krList = p_bSecond ? p_krSub.m_xSecondTriangles : p_krSub.m_xTriangles;
    const int32_t iCount = ClothTriCount(krList);
    CClothConstraintSink xSink(m_vxConstraints, p_pkPositions);
    const CClothEdgeIndex xEdges = p_bSecond ? CClothEdgeIndex(SRelArray()) : CClothEdgeIndex(krList);
    std::vector<int32_t> viCandidates;
    for (int32_t t = 0; t < iCount; ++t) {
        const SClothTri xTri = ClothTriAt(krList, t);
        const uint16_t iA = xTri.m_ai[0], iB = xTri.m_ai[1], iC = xTri.m_ai[2];
        xSink.Add(iA, iB, krSet.m_fStiffness1);
        xSink.Add(iA, iC, krSet.m_fStiffness1);
        xSink.Add(iB, iC, krSet.m_fStiffness1);
        if (p_bSecond) {
            continue;
        }
        viCandidates.clear();
        if (iA != iB && iA != iC && iB != iC) {
            xEdges.Collect(ClothPairKey(iA, iB), viCandidates);
            xEdges.Collect(ClothPairKey(iA, iC), viCandidates);
            xEdges.Collect(ClothPairKey(iB, iC), viCandidates);
        } else {
            // A corner named twice: any triangle holding one of its vertices
            // may share two of its corners.
            for (const uint16_t iV : xTri.m_ai) {
                viCandidates.insert(viCandidates.end(), m_vviAdjacency[iV].begin(), m_vviAdjacency[iV].end());
            }
        }
        std::sort(viCandidates.begin(), viCandidates.end());
        viCandidates.erase(std::unique(viCandidates.begin(), viCandidates.end()), viCandidates.end());
        for (const int32_t iOther : viCandidates) {
            ClothBendAgainst(xTri, ClothTriAt(krList, iOther), krSet.m_fStiffness2, xSink);
        }
    }
}

}  // namespace Vesk
