#pragma once
// Small records of the game messages, each with one two-way archive routine:
// the spirit of "SGameCmd" 59, the sequence start of "SGameCmd" 32 and the
// link list of an object update (UF_LinkInfo).
#include "yem/DynArray.h"
#include "yem/yArc.h"
#include "yem/yStr.h"
#include "yem/yVec.h"
#include "zem/zemScriptLives.h"

#include <cstdint>

namespace ZEM {

// A placed ghost object with a description.
struct CSpiritBase
{
    int32_t m_iHandle = -1;
    YStr m_sDescription;
    Vec3 m_vPos;
    int32_t m_iOwner = 0;
    float m_fRadius = 0.0f;
    int32_t m_iRessurectionValue = 0;
    int64_t m_iStamp = 0;
    // Script wrappers of the spirit report VM error 4 once it is gone.
    CRecordLife m_xScriptLife;

    // Handle, description, position, owner, radius, stamp, resurrection
    // value.
    void DoYArc(YArc& p_rxArc);
};

// How a cut-scene sequence is to start. Forms of version 0 end after the
// fog-of-war radius; reading one leaves the last two fields as they were.
struct CSequenceInfo
{
    static constexpr int32_t kiVersion = 1;

    int32_t m_iVersion = kiVersion;
    YStr m_sSeqFile;
    bool m_bDisableFOW = false;
    YStr m_sCameraData;
    bool m_bSnapActorsBack = false;
    bool m_bSnapCameraBack = false;
    Vec3 m_vFOWPos;
    float m_fFOWRadius = -1.0f;
    bool m_bQuitAfterSequence = false;
    YStr m_sQuitReason;

    // Writes version 1 whatever was read.
    void DoYArc(YArc& p_rxArc);
};

// One link of an object: a target handle (slot in the low 16 bits,
// generation in the high 16), a kind and an optional value (-1: none).
struct CObjLink
{
    uint32_t m_dwTarget = 0;
    int32_t m_iKind = 0;
    int32_t m_iValue = -1;

    uint32_t GetSlot() const { return m_dwTarget & 0xFFFFu; }
    uint32_t GetGeneration() const { return m_dwTarget >> 16; }
    bool operator==(const CObjLink& p_krOther) const = default;
};

// An object's links: at most kiMaxLinks. Every number travels packed
// (CPackedIntArc, minimum 0): the count, then per link generation, slot,
// kind * 2 + (1 when a value follows) and the value.
class CObjLinkList
{
public:
    static constexpr int32_t kiMaxLinks = 16;

    // Reading commits the whole list or nothing: a count above kiMaxLinks,
    // a slot or generation beyond 16 bits or short bytes drop the archive
    // with a log line and leave the list alone. Writing refuses (drops) a
    // negative kind or a value below -1.
    void DoYArc(YArc& p_rxArc);

    // False when the list is full.
    bool Add(const CObjLink& p_krLink);
    void Clear() { m_vxLinks.Clear(); }
    int32_t NumLinks() const { return m_vxLinks.NumEntries(); }
    const CObjLink& GetLink(int32_t p_iIndex) const { return m_vxLinks[p_iIndex]; }

private:
    DynArray<CObjLink> m_vxLinks;
};

}  // namespace ZEM
