#pragma once
// Two-way payload encodings of command arguments that the archive has no
// form for: short and long texts, byte blocks, guids, vectors and counted
// arrays. Each routine writes in a writing archive and reads in a reading
// one, field by field, packed, little-endian. Plain numbers, bools and
// archive texts use the archive's own DoYArc.
//
//   short text   u8 L = min(length, 255) | L chars | 0
//   name bytes   u8 L = min(length, 255) | L chars
//   long text    u32 L                   | L chars | 0
//   byte block   u32 L                   | L bytes
//   guid         16 bytes in memory order (sent as two 8-byte halves)
//   vec3         f32 x | f32 y | f32 z
//   array        u32 count               | count elements
//
// Reading grows its target in bounded steps while bytes keep arriving, so a
// damaged length or count claims no memory beyond about what the payload
// holds; a field that runs past the payload drops the archive.
#include "yem/DynArray.h"
#include "yem/yArc.h"
#include "yem/yGuid.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>

namespace ZEM {

constexpr int32_t kiCmdShortTextMaxChars = 255;

// Writing archives only read their fields; the routines take them by
// reference for both directions.
template <class T>
T& CmdField(const T& p_krValue)
{
    return const_cast<T&>(p_krValue);
}

YArc& DoCmdShortText(YArc& p_rxArc, YStr& p_rsText);
YArc& DoCmdLongText(YArc& p_rxArc, YStr& p_rsText);
YArc& DoCmdNameBytes(YArc& p_rxArc, YStr& p_rsText);
YArc& DoCmdByteBlock(YArc& p_rxArc, DynArray<uint8_t>& p_rviBytes);
YArc& DoCmdGuid(YArc& p_rxArc, CGuid& p_rxGuid);
YArc& DoCmdVec3(YArc& p_rxArc, Vec3& p_rvValue);

// A counted array whose elements take the routine p_xElement(YArc&, T&).
// Reading sets the array to the count read; entries it keeps are read over.
template <class T, int32_t CHUNK, class HEAP, class FELEMENT>
YArc& DoCmdArray(YArc& p_rxArc, DynArray<T, CHUNK, HEAP>& p_rvArray, FELEMENT&& p_xElement)
{
    if (!p_rxArc.IsOpen()) {
        return p_rxArc;
    }
    uint32_t iCount = static_cast<uint32_t>(p_rvArray.NumEntries());
    DoYArc(p_rxArc, iCount);
    if (p_rxArc.Writing()) {
        for (T& rxEntry : p_rvArray) {
            p_xElement(p_rxArc, rxEntry);
        }
        return p_rxArc;
    }
    if (!p_rxArc.Reading()) {
        return p_rxArc;
    }
    if (iCount > static_cast<uint32_t>(INT32_MAX)) {
        p_rxArc.Drop();
        return p_rxArc;
    }
    const int32_t iTotal = static_cast<int32_t>(iCount);
    if (iTotal < p_rvArray.NumEntries()) {
        p_rvArray.SetArraySize(iTotal);
    }
    for (int32_t i = 0; i < iTotal && p_rxArc.Reading(); ++i) {
        if (i == p_rvArray.NumEntries()) {
            p_rvArray.SetArraySize(i + YArc::GrowStep(i, iTotal, sizeof(T)));
        }
        p_xElement(p_rxArc, p_rvArray[i]);
    }
    return p_rxArc;
}

YArc& DoCmdGuidArray(YArc& p_rxArc, DynArray<CGuid>& p_rvGuids);

}  // namespace ZEM
