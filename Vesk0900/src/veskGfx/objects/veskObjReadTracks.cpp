/*
 * Reads skeleton animations: a tree of key tracks, then optional loop frames and a reference
 * height, as the flag word announces. TrackReadNode reads a node's head, keys and child nodes
 * recursively, with the frame count and head size carried along in STrackWalk. Once everything is
 * read, TrackPhaseSpeeds derives three speeds from the root's keys. TrackKeyBytes is shared with
 * the release code, which computes the same key sizes again when it frees them.
 */
#include "veskGfx/objects/veskObjReadCtx.h"

#include <cstring>

namespace Vesk {

namespace {

constexpr uint32_t kiAnimLoopFrames = 1;
constexpr uint32_t kiAnimSeveralRoots = 2;
constexpr uint32_t kiAnimRefHeight = 4;
constexpr uint32_t kiAnimWholeWords = 0x80000000u;
constexpr uint8_t kiNodeConstKey = 1;
constexpr uint8_t kiNodeNoKeys = 2;
constexpr int32_t kiConstKeyBytes = 16;

// The bytes a node's keys take; -1 for an unknown key kind.
int64_t TrackNodeKeyBytes(const STrackNode& p_krNode, uint32_t p_iFrames)
{
    // The flags are tested before the key kind, and no-keys wins over const-key. An unknown kind
    // is therefore refused only when it would have to give a size: kind 0 over 30 frames takes
    // 1200 bytes, a constant key 16 whatever the kind.
    if ((p_krNode.m_iNodeFlags & kiNodeNoKeys) != 0) {
        return 0;
    }
    if ((p_krNode.m_iNodeFlags & kiNodeConstKey) != 0) {
        return kiConstKeyBytes;
    }
    const int32_t iKeyBytes = TrackKeyBytes(p_krNode.m_iKeyKind);
    return iKeyBytes < 0 ? -1 : static_cast<int64_t>(p_iFrames) * iKeyBytes;
}

struct STrackWalk
{
    CObjReadCtx& m_rxCtx;
    uint32_t m_iFrames;
    bool m_bWholeWords;
};

bool TrackReadNode(STrackWalk& p_rxWalk, STrackNode& p_rxNode, int32_t p_iDepth)
{
    CObjReadCtx& rxCtx = p_rxWalk.m_rxCtx;
    CObjPayload& rxIn = rxCtx.In();
    if (p_iDepth > kiMaxTreeDepth) {
        return rxCtx.Refuse("track tree deeper than %d levels refused", kiMaxTreeDepth);
    }
    uint8_t aiHead[4] = {0, 0, 0, 0};
    // The short head has no flag byte, which then stays 0 and means one key per frame. Before
    // version 2 a fourth byte is read to keep the position but its value is dropped.
    rxIn.Read(aiHead, p_rxWalk.m_bWholeWords ? 4 : 3);
    if (rxCtx.Version() < 2) {
        aiHead[3] = 0;
    }
    if (!rxCtx.Ok()) {
        return rxCtx.Short();
    }
    p_rxNode.m_iTarget = aiHead[0];
    p_rxNode.m_iKeyKind = aiHead[1];
    p_rxNode.m_iNodeFlags = aiHead[3];
    const int64_t iKeyBytes = TrackNodeKeyBytes(p_rxNode, p_rxWalk.m_iFrames);
    if (iKeyBytes < 0) {
        return rxCtx.Refuse("track key kind %u unknown", p_rxNode.m_iKeyKind);
    }
    // Compares the key size with the bytes left before ReadBlock allocates, so a huge frame count
    // is refused instead of reserving memory.
    if (!rxIn.Has(1, static_cast<uint64_t>(iKeyBytes))) {
        return rxCtx.Refuse("track of %u frames of keys does not fit the chunk", p_rxWalk.m_iFrames);
    }
    if (!rxCtx.ReadBlock(p_rxNode.m_xKeys, static_cast<uint64_t>(iKeyBytes))) {
        return false;
    }
    // The node reads 3 bytes at least.
    if (!rxCtx.NewArrayOf<STrackNode>(p_rxNode.m_xChildren, aiHead[2], 3)) {
        return false;
    }
    p_rxNode.m_iChildCount = aiHead[2];
    for (int32_t i = 0; i < p_rxNode.m_xChildren.m_iCount; ++i) {
        if (!TrackReadNode(p_rxWalk, *p_rxNode.m_xChildren.At<STrackNode>(i), p_iDepth + 1)) {
            return false;
        }
    }
    return true;
}

float TrackKeyValue(const STrackNode& p_krRoot, uint32_t p_iFrame)
{
    float fValue = 0.0f;
    // Valid only for key kind 0, whose keys are 40 bytes: frame 2 is read at byte 112. The caller
    // checks the kind and keeps the frame below the count.
    std::memcpy(&fValue, p_krRoot.m_xKeys.Get() + static_cast<uint64_t>(p_iFrame) * 40 + 32, 4);
    return fValue;
}

// Mean speeds of the start, loop and end phases at 25 frames a second.
void TrackPhaseSpeeds(SSkeletonAnimRec& p_rxRec)
{
    const STrackNode& krRoot = p_rxRec.m_xRoot;
    const int32_t iS = p_rxRec.m_iLoopStart;
    const int32_t iE = p_rxRec.m_iLoopEnd;
    const int64_t iF = p_rxRec.m_iFrameCount;
    double afSum[3] = {0.0, 0.0, 0.0};
    // Without per-frame keys of kind 0 at the root the sums stay 0, and so do the speeds. A group
    // root has kind 255 and ends up here too.
    const bool bKeys = krRoot.m_iKeyKind == 0 && (krRoot.m_iNodeFlags & (kiNodeConstKey | kiNodeNoKeys)) == 0 &&
                       !krRoot.m_xKeys.IsNone();
    for (int64_t i = 0; bKeys && i < iF; ++i) {
        const float fValue = -TrackKeyValue(krRoot, static_cast<uint32_t>(i));
        // With loop start 10, loop end 30 and 50 frames, frames 11 to 30 go to the loop sum and
        // are divided by 20, while 31 to 49 go to the end sum and are divided by 19. Without loop
        // frames both limits are -1, so every frame lands in the end phase and the divisor is the
        // full frame count.
        afSum[i <= iS ? 0 : (i > iE ? 2 : 1)] += fValue;
    }
    float afSpeed[3] = {static_cast<float>(afSum[0]), static_cast<float>(afSum[1]), 0.0f};
    // The tests keep an empty phase from dividing by zero.
    if (iS > 0) {
        afSpeed[0] = static_cast<float>(afSum[0] / iS * 25.0);
    }
    if (iE - iS > 0) {
        afSpeed[1] = static_cast<float>(afSum[1] / (iE - iS) * 25.0);
    }
    if (iF - iE - 1 > 0) {
        afSpeed[2] = static_cast<float>(afSum[2] / static_cast<double>(iF - iE - 1) * 25.0);
    }
    std::memcpy(p_rxRec.m_afSpeed, afSpeed, sizeof afSpeed);
}

}  // namespace

int32_t TrackKeyBytes(uint8_t p_iKind)
{
    static constexpr int32_t kaiBytes[5] = {40, 52, 16, 20, 32};
    return p_iKind < 5 ? kaiBytes[p_iKind] : -1;
}

bool ReadSkeletonAnim(CObjReadCtx& p_rxCtx, SSkeletonAnimRec& p_rxRec, uint32_t p_iFrames)
{
    CObjPayload& rxIn = p_rxCtx.In();
    const uint32_t iFlags = rxIn.U32();
    p_rxRec.m_iAnimFlags = iFlags;
    // Set before any node is read, because ReleaseTrackNode needs the same frame count to work out
    // the key sizes.
    p_rxRec.m_iFrameCount = p_iFrames;
    p_rxRec.m_iLoopStart = -1;
    p_rxRec.m_iLoopEnd = -1;
    p_rxRec.m_fRefHeight = -1.0f;
    STrackWalk xWalk{p_rxCtx, p_iFrames, (iFlags & kiAnimWholeWords) != 0};
    if ((iFlags & kiAnimSeveralRoots) == 0) {
        if (!TrackReadNode(xWalk, p_rxRec.m_xRoot, 1)) {
            return false;
        }
    } else {
        const uint32_t iCount = rxIn.U32();
        if (!p_rxCtx.Ok()) {
            return p_rxCtx.Short();
        }
        // The child count of a node is a single byte, so a larger number could not be stored in
        // the group node.
        if (iCount > 255) {
            return p_rxCtx.Refuse("%u root tracks refused (at most 255)", iCount);
        }
        // A group node: its children are the stored trees.
        STrackNode& rxRoot = p_rxRec.m_xRoot;
        rxRoot.m_iTarget = 255;
        rxRoot.m_iKeyKind = 255;
        if (!p_rxCtx.NewArrayOf<STrackNode>(rxRoot.m_xChildren, iCount, 3)) {
            return false;
        }
        rxRoot.m_iChildCount = static_cast<uint8_t>(iCount);
        for (int32_t i = 0; i < rxRoot.m_xChildren.m_iCount; ++i) {
            // The group node takes level 1, so the stored trees start at 2 and the depth limit
            // covers the whole tree.
            if (!TrackReadNode(xWalk, *rxRoot.m_xChildren.At<STrackNode>(i), 2)) {
                return false;
            }
        }
    }
    if ((iFlags & kiAnimLoopFrames) != 0) {
        p_rxRec.m_iLoopStart = static_cast<int16_t>(rxIn.U16());
        p_rxRec.m_iLoopEnd = static_cast<int16_t>(rxIn.U16());
    }
    if ((iFlags & kiAnimRefHeight) != 0) {
        p_rxRec.m_fRefHeight = rxIn.F32();
    }
    if (!p_rxCtx.Ok()) {
        return p_rxCtx.Short();
    }
    TrackPhaseSpeeds(p_rxRec);
    return true;
}

}  // namespace Vesk
