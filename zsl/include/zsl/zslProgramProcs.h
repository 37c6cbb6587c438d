#pragma once
// Compiled method bodies: a procedure's code words with their source lines,
// and the process-wide table that numbers the procedures.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>

class CClassDesc;
class YArc;

class CProcCode
{
public:
    CProcCode(const CClassDesc* p_pkClass, const YStr& p_krName) : m_pkClass(p_pkClass), m_sName(p_krName) {}
    CProcCode(const CProcCode&) = delete;
    CProcCode& operator=(const CProcCode&) = delete;

    // int32 1 (ignored when read), name, int32 word count and the words,
    // int32 line count and one prefix varint of line + 1 per entry. Counts
    // beyond the data drop the archive; returns whether it is still open.
    bool DoArc(YArc& p_rxArc);
    // The script source the procedure was compiled from; "<nofilename>" for
    // procedures of native classes or without a class.
    YStr GetSourceFileName() const;

    const CClassDesc* m_pkClass;  // restored after loading
    YStr m_sName;
    DynArray<uint32_t, 64> m_viCode;
    // One source line per code word; -1 where none is recorded.
    DynArray<int32_t, 256> m_viLines;
    int32_t m_iProcId = -1;
};

class CProcTable
{
public:
    CProcTable() = default;
    CProcTable(const CProcTable&) = delete;
    CProcTable& operator=(const CProcTable&) = delete;
    ~CProcTable() { Clear(); }

    // Null for -1, -2 and numbers outside the table.
    CProcCode* Get(int32_t p_iProcId) const;
    // The table owns the procedure from here; numbers freed earlier are
    // reused, the last freed first. Returns the number, also stored in it.
    int32_t Add(CProcCode* p_pxProc);
    // Deletes the procedure and frees its number; nothing for -1, -2 or an
    // empty slot.
    void Remove(int32_t p_iProcId);
    int32_t GetSlotCount() const { return m_vpxProcs.NumEntries(); }
    void Clear();

    // int32 slot count, then per slot a presence byte and, when 1, the
    // procedure record; absent slots join the free list when read. Reading
    // replaces the table's contents.
    bool DoArc(YArc& p_rxArc);

private:
    bool DoArcSlot(YArc& p_rxArc, int32_t p_iSlot);

    DynArray<CProcCode*> m_vpxProcs;
    DynArray<int32_t> m_viFree;
};
