#pragma once
// The archive form of DynArray: a 32-bit count, then every entry in its own
// form (its member DoYArc when it has one, else the free DoYArc).
#include "yem/DynArray.h"
#include "yem/yArc.h"

template <class T>
void DoYArcEntry(YArc& p_rxArc, T& p_rxEntry)
{
    if constexpr (requires { p_rxEntry.DoYArc(p_rxArc); }) {
        p_rxEntry.DoYArc(p_rxArc);
    } else {
        DoYArc(p_rxArc, p_rxEntry);
    }
}

// Reading sets the array to the count read: entries beyond it are removed,
// existing ones read in place, new ones appended in bounded steps while
// entries keep arriving, so a damaged count cannot claim much memory. A
// negative count drops the archive and leaves the array as it was; after a
// short read the array keeps the entries it had grown to.
template <class T, int32_t CHUNK, class HEAP>
YArc& DoYArc(YArc& p_rxArc, DynArray<T, CHUNK, HEAP>& p_rxArray)
{
    if (!p_rxArc.IsOpen()) {
        return p_rxArc;
    }
    int32_t iCount = p_rxArray.NumEntries();
    DoYArc(p_rxArc, iCount);
    if (p_rxArc.Writing()) {
        for (T& rxEntry : p_rxArray) {
            DoYArcEntry(p_rxArc, rxEntry);
        }
        return p_rxArc;
    }
    if (!p_rxArc.Reading()) {
        return p_rxArc;
    }
    if (iCount < 0) {
        p_rxArc.Drop();
        return p_rxArc;
    }
    if (iCount < p_rxArray.NumEntries()) {
        p_rxArray.SetArraySize(iCount);
    }
    for (int32_t i = 0; i < iCount && p_rxArc.Reading(); ++i) {
        if (i == p_rxArray.NumEntries()) {
            p_rxArray.SetArraySize(i + YArc::GrowStep(i, iCount, sizeof(T)));
        }
        DoYArcEntry(p_rxArc, p_rxArray[i]);
    }
    return p_rxArc;
}

template <class T, int32_t CHUNK, class HEAP>
void DynArray<T, CHUNK, HEAP>::DoYArc(YArc& p_rxArc)
{
    ::DoYArc(p_rxArc, *this);
}
