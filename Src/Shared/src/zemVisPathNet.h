#pragma once
// Pieces the two network forms of a path share: the key records of the bit
// block and the time differences in hundredths of a second.
#include "zemFixPacker.h"

#include "zem/zemVisPath.h"

namespace ZEM {

// Full key: 16 bits of ticks, 32 bits each of x, y and (when sent) z.
// Difference key: ticks, then x, y (and z) minus the running reference in
// 8-bit fields of 0.2 units. The reference follows what the reader gets.
void WriteVisNetKey(CFixPacker& p_rxPacker, const CVisualisationPath::PosKey& p_krKey, uint16_t p_iBaseTicks,
                    bool p_bFull, bool p_bSendZ, Vec3& p_rvReference);
void ReadVisNetKey(CFixPacker& p_rxPacker, CVisualisationPath::PosKey& po_rxKey, bool p_bFull, bool p_bSendZ,
                   Vec3& p_rvReference);

// The float rounded (or truncated) to an integer, clamped into int32 first
// (NaN gives the minimum) so the conversion is always defined.
int32_t VisNetToInt(float p_fValue, bool p_bRound);

bool VisNetSendsZ(uint32_t p_dwFlags);

}  // namespace ZEM
