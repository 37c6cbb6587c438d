#pragma once
// The display-state manager's mesh instances: world-space copies of object
// meshes found again by a five-word key, so that an object that has not
// moved is drawn from its cached geometry. Instances live in slots that
// grow in steps of 256; the keys sit in 256 sorted buckets.
#include <cstdint>
#include <vector>

namespace Vesk {

class CVertexHeapAlloc;

// Key words 0-2 hold the object renderer's object and mesh pointers, so
// they are pointer-sized.
struct CMeshInstanceDesc
{
    uintptr_t m_aiKey[3] = {0, 0, 0};
    uint32_t m_iKey3 = 0;
    float m_afMatrix[16] = {};
    int32_t m_iFormat = 32;
};

struct CMeshInstance
{
    CMeshInstanceDesc m_xDesc;
    int32_t m_iReleaseFrame = 0;
    int32_t m_iTouchFrame = 0;
    int32_t m_iLookupStamp = 0;
    bool m_bInUse = false;
    CVertexHeapAlloc* m_pxBuffer = nullptr;
};

class CMeshInstanceTable
{
public:
    static constexpr int32_t kiSlotStep = 256;
    static constexpr int32_t kiBuckets = 256;
    static constexpr int32_t kiUnknown = -1;
    static constexpr int32_t kiAlreadyReturned = -2;

    // The bucket of a key: the low 8 bits of the CRC over its words.
    static int32_t BucketOf(const CMeshInstanceDesc& p_krKey);

    // -1 unknown; -2 when already returned in this pass and key word 0 is
    // not null. A hit is stamped with the pass stamp.
    int32_t Lookup(const CMeshInstanceDesc& p_krKey, int32_t p_iPassStamp);
    int32_t Add(const CMeshInstanceDesc& p_krDesc, int32_t p_iFrame);
    // False for an index outside the slots or of an unused slot.
    bool IsValid(int32_t p_iIndex) const;
    CMeshInstance* Get(int32_t p_iIndex);

    static bool IsMatrixChanged(const float p_afStored[16], const float p_afGiven[16]);

    // Removes every instance in use not touched in p_iFrame; p_pfRelease
    // gets each removed instance first (to free its buffer).
    template <class F>
    void RemoveUntouched(int32_t p_iFrame, F p_xRelease)
    {
        for (int32_t i = 0; i < int32_t(m_vxSlots.size()); ++i) {
            CMeshInstance& rxInst = m_vxSlots[size_t(i)];
            if (rxInst.m_bInUse && rxInst.m_iTouchFrame != p_iFrame) {
                p_xRelease(rxInst);
                Remove(i);
            }
        }
    }
    // Drops every instance, slot and key (buffers are the caller's).
    void Clear();

    int32_t NumSlots() const { return int32_t(m_vxSlots.size()); }
    int32_t NumInUse() const;

private:
    struct SKeyEntry
    {
        CMeshInstanceDesc m_xKey;
        uint32_t m_iHash;
        int32_t m_iIndex;
    };

    static int32_t CompareKeys(const CMeshInstanceDesc& p_krA, const CMeshInstanceDesc& p_krB);
    // The position of the key in its bucket, or where it would go.
    static size_t FindInBucket(const std::vector<SKeyEntry>& p_krBucket, const CMeshInstanceDesc& p_krKey,
                               bool& po_rbFound);
    void Remove(int32_t p_iIndex);

    std::vector<CMeshInstance> m_vxSlots;
    std::vector<int32_t> m_viFree;
    std::vector<SKeyEntry> m_avxBuckets[kiBuckets];
};

}  // namespace Vesk
