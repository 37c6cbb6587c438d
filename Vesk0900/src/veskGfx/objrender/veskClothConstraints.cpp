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

// The pairs already constrained, in one flat open-addressed table: a hash
// set of nodes costs an allocation per constraint.
class CClothPairSet
{
public:
    explicit CClothPairSet(size_t p_iExpected)
    {
        size_t iSize = 16;
        while (iSize < 2 * p_iExpected) {
            iSize *= 2;
        }
        m_viSlots.assign(iSize, kiEmpty);
    }

    // False when the pair was there already.
    bool Insert(uint32_t p_iKey)
    {
        const size_t iMask = m_viSlots.size() - 1;
        for (size_t i = (p_iKey * 2654435761u) & iMask;; i = (i + 1) & iMask) {
            if (m_viSlots[i] == p_iKey) {
                return false;
            }
            if (m_viSlots[i] == kiEmpty) {
                m_viSlots[i] = p_iKey;
                return true;
            }
        }
    }

private:
    // No pair has it: vertex indices stay below 65535.
    static constexpr uint32_t kiEmpty = 0xFFFFFFFFu;
    std::vector<uint32_t> m_viSlots;
};

class CClothConstraintSink
{
public:
    CClothConstraintSink(std::vector<SClothConstraint>& p_rvxOut, const Vec3* p_pkPositions, size_t p_iMoreAtMost)
        : m_rvxOut(p_rvxOut), m_pkPositions(p_pkPositions), m_xSeen(p_rvxOut.size() + p_iMoreAtMost)
    {
        for (const SClothConstraint& krC : p_rvxOut) {
            m_xSeen.Insert(ClothPairKey(static_cast<uint32_t>(krC.m_iFirst), static_cast<uint32_t>(krC.m_iSecond)));
        }
        m_rvxOut.reserve(p_rvxOut.size() + p_iMoreAtMost);
    }

    void Add(int32_t p_iA, int32_t p_iB, float p_fStiffness)
    {
        if (!m_xSeen.Insert(ClothPairKey(static_cast<uint32_t>(p_iA), static_cast<uint32_t>(p_iB)))) {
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
    CClothPairSet m_xSeen;
};

// Every triangle under each distinct vertex pair it has, bucketed by the
// pair's smaller vertex; a bucket keeps triangle order.
class CClothEdgeIndex
{
public:
    CClothEdgeIndex(const SRelArray& p_krList, uint32_t p_iVertices) : m_viStart(size_t(p_iVertices) + 1, 0)
    {
        const int32_t iCount = ClothTriCount(p_krList);
        for (int32_t iPass = 0; iPass < 2; ++iPass) {
            std::vector<int32_t> viNext;
            if (iPass == 1) {
                for (uint32_t v = 0; v < p_iVertices; ++v) {
                    m_viStart[v + 1] += m_viStart[v];
                }
                m_vxEntries.resize(static_cast<size_t>(m_viStart.back()));
                viNext.assign(m_viStart.begin(), m_viStart.end() - 1);
            }
            for (int32_t t = 0; t < iCount; ++t) {
                ForEachPair(ClothTriAt(p_krList, t), [&](uint16_t p_iLo, uint16_t p_iHi) {
                    if (iPass == 0) {
                        ++m_viStart[size_t(p_iLo) + 1];
                    } else {
                        m_vxEntries[static_cast<size_t>(viNext[p_iLo]++)] = {p_iHi, t};
                    }
                });
            }
        }
    }

    void Collect(uint16_t p_iA, uint16_t p_iB, std::vector<int32_t>& po_rviOut) const
    {
        const uint16_t iLo = std::min(p_iA, p_iB), iHi = std::max(p_iA, p_iB);
        for (int32_t i = m_viStart[iLo]; i < m_viStart[size_t(iLo) + 1]; ++i) {
            if (m_vxEntries[static_cast<size_t>(i)].first == iHi) {
                po_rviOut.push_back(m_vxEntries[static_cast<size_t>(i)].second);
            }
        }
    }

private:
    // Each distinct pair of distinct corners once, smaller vertex first.
    template <class F>
    static void ForEachPair(const SClothTri& p_krTri, F&& p_fnPair)
    {
        uint32_t aiKeys[3];
        int32_t iKeys = 0;
        for (int32_t i = 0; i < 3; ++i) {
            const uint16_t iA = p_krTri.m_ai[i], iB = p_krTri.m_ai[(i + 1) % 3];
            const uint32_t iKey = ClothPairKey(iA, iB);
            if (iA != iB && std::find(aiKeys, aiKeys + iKeys, iKey) == aiKeys + iKeys) {
                aiKeys[iKeys++] = iKey;
                p_fnPair(std::min(iA, iB), std::max(iA, iB));
            }
        }
    }

    std::vector<int32_t> m_viStart;
    std::vector<std::pair<uint16_t, int32_t>> m_vxEntries;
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
    // Three edges per triangle, and with bends about one more.
    CClothConstraintSink xSink(m_vxConstraints, p_pkPositions, static_cast<size_t>(iCount) * (p_bSecond ? 3 : 4));
    // By reference: a copy of a self-relative array points elsewhere.
    static const SRelArray s_kxNoTriangles;
    const CClothEdgeIndex xEdges(p_bSecond ? s_kxNoTriangles : krList, p_bSecond ? 0 : p_krSub.m_iVertexCount);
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
            xEdges.Collect(iA, iB, viCandidates);
            xEdges.Collect(iA, iC, viCandidates);
            xEdges.Collect(iB, iC, viCandidates);
        } else {
            // A corner named twice: any triangle holding one of its vertices
            // may share two of its corners.
            for (const uint16_t iV : xTri.m_ai) {
                const SClothTriangleList xList = GetAdjacentTriangles(iV);
                viCandidates.insert(viCandidates.end(), xList.begin(), xList.end());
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
