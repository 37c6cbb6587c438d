#pragma once
// What hangs at an object's link points, as a tree of entries: attached
// graphics and linked child objects with their own entries. An actor keeps
// the tree in its start placement to build it again on every rewind; an
// actor preset keeps it with the object's class and state words.
#include "clnObjects/clnClntHndl.h"
#include "clnSeq/clnSeqLife.h"
#include "yem/yGuid.h"
#include "yem/yQuat.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

class YArc;

struct SeqPresetEntry
{
    static constexpr int32_t kiAttachedGfx = 0;
    static constexpr int32_t kiLinkedObj = 1;
    static constexpr uint32_t kiVersion = 1;
    static constexpr uint32_t kiInnerVersion = 1;
    // Deeper trees are refused: the archive drops.
    static constexpr int32_t kiMostDepth = 32;

    int32_t m_iKind = kiAttachedGfx;
    uint32_t m_dwLinkPoint = 0;
    YStr m_sGfxSet;
    YStr m_sAnim;
    CGuid m_xChildGuid;
    YStr m_sChildClass;
    // Offset x, y, z and value of the child's link record.
    float m_afLinkValues[4] = {0.0f, 0.0f, 0.0f, -1.0f};
    uint8_t m_byLinkFlags = 0;
    int32_t m_iAnimMode = 3;
    std::vector<SeqPresetEntry> m_vxChildren;

    void DoYArc(YArc& p_rxArc, int32_t p_iDepth);
};

// Count, then the entries. Reading grows the array entry by entry and stops
// where the archive drops.
void SeqDoYArcEntries(YArc& p_rxArc, std::vector<SeqPresetEntry>& p_rvxEntries, int32_t p_iDepth);

namespace cln {

// Hangs the tree of entries at the parent: linked children are found by
// GUID or created (new GUIDs when asked), attached graphics collected into
// the parent's table (at most 16). Entries at link points the parent lacks
// are skipped with everything below them. Handles of created objects are
// appended to the list.
void SeqCreateLinkedObjects(CClntHndl p_xParent, const std::vector<SeqPresetEntry>& p_krvxEntries,
                            std::vector<CClntHndl>& p_rvxCreated, bool p_bNewGuids);
// Appends the entries of what hangs at the object now.
void SeqCollectLinkEntries(CClntHndl p_xObj, std::vector<SeqPresetEntry>& p_rvxEntries);

}  // namespace cln

class CActorPreset
{
public:
    static constexpr uint32_t kiVersion = 0;

    void InitFromObject(CClntHndl p_xObj);
    void DoYArc(YArc& p_rxArc);

    const YStr& GetObjClass() const { return m_sClass; }
    uint32_t GetFlags() const { return m_dwFlags; }
    uint32_t GetFlags2() const { return m_dwFlags2; }
    float GetScale() const { return m_fScale; }
    int32_t GetOwner() const { return m_iOwner; }
    const std::vector<SeqPresetEntry>& GetEntries() const { return m_vxEntries; }

    const cln::CSeqLife& GetLife() const { return m_xLife; }

private:
    YStr m_sClass;
    uint32_t m_dwFlags = 0;
    uint32_t m_dwFlags2 = 0;
    float m_fScale = 1.0f;
    int32_t m_iOwner = -1;
    std::vector<SeqPresetEntry> m_vxEntries;
    cln::CSeqLife m_xLife;
};
