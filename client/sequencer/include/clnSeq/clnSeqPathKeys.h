#pragma once
// Editing the keys of a visualisation path at editor frames: what the
// visualisation-path and walk-action items do when a world object sets a
// key, when the ruler deletes one and when the ruler lists them. Key
// frames count from the path's start: ticks / 2, rounded half up.
#include "clnSeq/clnSeqKeyEntry.h"
#include "yem/yQuat.h"
#include "yem/yVec.h"
#include "zem/zemVisPath.h"

#include <cstdint>
#include <vector>

class CPropCtrl;

namespace cln {

// Ruler entry kinds of path keys.
inline constexpr int32_t kiSeqKeyPos = 0;
inline constexpr int32_t kiSeqKeyRot = 1;
// The window the end rotation of a path that turns with its motion is
// taken over.
inline constexpr float kfSeqEndRotWindow = 0.3f;

int32_t SeqKeyFrame(uint16_t p_iTicks);
// The ticks of a frame offset: trunc(d / 25 * 50), within 0 .. 65535.
uint16_t SeqFrameTicks(int32_t p_iFrame);

// A position key appended with exactly the ticks (raised to the last
// key's when lower).
void SeqAppendPosKey(ZEM::CVisualisationPath& p_rxPath, uint16_t p_iTicks, const Vec3& p_krvPos);
// Key p_iIndex gets the ticks and value; the others stay.
void SeqSetPosKey(ZEM::CVisualisationPath& p_rxPath, int32_t p_iIndex, uint16_t p_iTicks, const Vec3& p_krvPos);
void SeqSetRotKey(ZEM::CVisualisationPath& p_rxPath, int32_t p_iIndex, uint16_t p_iTicks, const Quat& p_krxRot);
// A key at frame offset d: the key of that frame takes the value (and the
// ticks 2d), else a key at d / 25 s is inserted in order.
void SeqPutPosKey(ZEM::CVisualisationPath& p_rxPath, int32_t p_iFrame, const Vec3& p_krvPos);
void SeqPutRotKey(ZEM::CVisualisationPath& p_rxPath, int32_t p_iFrame, const Quat& p_krxRot);
// The first key of the entry's kind at its frame goes; false when no key
// of that kind has the frame or the kind is neither.
bool SeqDeletePathKey(ZEM::CVisualisationPath& p_rxPath, int32_t p_iKind, int32_t p_iFrame);
// The first key of the kind at frame p_iFrom gets the ticks of p_iTo and
// the list is sorted again; false when there is no such key.
bool SeqMovePathKey(ZEM::CVisualisationPath& p_rxPath, int32_t p_iKind, int32_t p_iFrom, int32_t p_iTo);
// One entry per key, position keys first, edited by p_pxKeyCtrl.
std::vector<SeqKeyEntry> SeqPathKeyEntries(const ZEM::CVisualisationPath& p_krPath, CPropCtrl* p_pxKeyCtrl);
// Each position key moved by v.
void SeqTranslatePath(ZEM::CVisualisationPath& p_rxPath, const Vec3& p_krvBy);

}  // namespace cln
