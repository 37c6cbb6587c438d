#pragma once
// Graphic sets: graphics bundled under short names (aliases) in the set
// files listed in "GSF/_gsfs.txt" below the graphics root. The base manager
// reads the lists and tables of every set and numbers each entry with a
// 32-bit handle (set index in the high half, entry index in the low half);
// the client's manager derives from it and loads the graphic data itself.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>
#include <memory>
#include <vector>

class YArc;

namespace ZEM {

inline constexpr const char* kpkGfxMgrChannel = "Zem.GameShared.GfxMgrBase";

using CGfxHandle = int32_t;

struct CGfxSetPart
{
    YStr m_sName;
    int32_t m_iValueA = 0;
    int32_t m_iValueB = 0;
    DynArray<int32_t> m_aiValues;
};

struct CGfxSetFrame
{
    static constexpr int32_t kiValues = 42;
    int16_t m_aiValues[kiValues] = {};
    int32_t m_iValue = 0;
};

struct CGfxSetEntry
{
    YStr m_sAlias;
    CGfxHandle m_hHandle = -1;
    std::vector<CGfxSetPart> m_axParts;
    std::vector<CGfxSetFrame> m_axFrames;
};

struct CGfxSoundDef
{
    YStr m_sFile;
    int32_t m_iValue0 = 0;
    int32_t m_iVolume = 100;
    float m_fPitch = 1.0f;
    int32_t m_iValue3 = 0;
    float m_fMinFadeDist = 1.0f;
    float m_fMaxFadeDist = 1000000.0f;
    float m_fMaxHearDist = 100000.0f;
    YStr m_sTail;
};

struct CGfxObjDef
{
    int32_t m_iValueA = 0;
    int16_t m_iValueB = 0;
    YStr m_sText;
    int32_t m_iValueC = 0;
    std::vector<std::pair<YStr, YStr>> m_axAttribs;
};

struct CGfxSet
{
    uint32_t m_aiHeader[3] = {};  // the third: file offset of the graphic data
    YStr m_sName;
    std::vector<CGfxSetEntry> m_axEntries;
    std::vector<CGfxSoundDef> m_axSounds;
    std::vector<CGfxObjDef> m_axObjects;
    DynArray<YStr> m_asList1;
    DynArray<YStr> m_asList2;

    uint32_t GetDataOffset() const { return m_aiHeader[2]; }

    // The header and the tables in file order, both directions. Reading
    // refuses counts the bytes left cannot hold (p_iBytesLeft tells how many
    // the stream still has) and fills this set only when all of it arrived.
    bool DoYArc(YArc& p_rxArc, uint32_t p_iBytesLeft);
};

class CGfxMgrBase
{
public:
    static constexpr int32_t kiBuckets = 256;
    static constexpr int32_t kiMaxEntries = 0xFFFF - 1;  // 0xFFFF means "no entry"
    static constexpr int32_t kiMaxSets = 0x7FFF;         // beyond, handles turn negative
    static constexpr int32_t kiDataAlign = 4096;
    static constexpr int32_t kiDataReserve = 3072;

    CGfxMgrBase() = default;
    virtual ~CGfxMgrBase() = default;
    CGfxMgrBase(const CGfxMgrBase&) = delete;
    CGfxMgrBase& operator=(const CGfxMgrBase&) = delete;

    void SetGfxRoot(const YStr& p_krsRoot) { m_sGfxRoot = p_krsRoot; }
    const YStr& GetGfxRoot() const { return m_sGfxRoot; }

    // Reads every listed set; false when an alias is defined twice.
    bool LoadGraphicSets();

    bool FindGraphicSetEntry(const YStr& p_krsAlias, int32_t& po_riSet, int32_t& po_riEntry) const;
    bool HasGraphicSetEntry(const YStr& p_krsAlias) const;
    const CGfxSetEntry* GetGraphicSetEntry(const YStr& p_krsAlias) const;
    // Null unless both halves name an existing set and entry.
    const CGfxSetEntry* GetEntryByHandle(CGfxHandle p_hHandle) const;
    // Exact name; -1 when absent.
    int32_t FindSet(const YStr& p_krsName) const;
    // The alias of a handle; empty when unknown.
    YStr GetAliasByHandle(CGfxHandle p_hHandle) const;

    int32_t NumSets() const { return static_cast<int32_t>(m_axSets.size()); }
    const CGfxSet& GetSet(int32_t p_iIndex) const { return *m_axSets[static_cast<size_t>(p_iIndex)]; }

protected:
    // The client's manager fills in effect ids and replaces missing sounds.
    CGfxSet& GetSetToEdit(int32_t p_iIndex) { return *m_axSets[static_cast<size_t>(p_iIndex)]; }
    // The client's manager loads the set's graphic data from the file at the
    // offset; the shared base has nothing to load.
    virtual bool LoadSetData(CGfxSet& p_rxSet, const YStr& p_krsPath, uint32_t p_iOffset, int32_t p_iAlign,
                             int32_t p_iReserve);

private:
    struct CAliasSlot
    {
        YStr m_sAlias;
        CGfxHandle m_hHandle;
    };

    void Reset();
    bool ReadList(DynArray<YStr>& po_rasPaths) const;
    void LoadSetFile(const YStr& p_krsPath);
    bool NumberEntries();
    CGfxHandle FindHandle(const YStr& p_krsAlias) const;

    YStr m_sGfxRoot;
    std::vector<CAliasSlot> m_axAliasIndex[kiBuckets];
    std::vector<CAliasSlot> m_axSortedAliasIndex[kiBuckets];
    std::vector<CAliasSlot> m_axHandleIndex[kiBuckets];
    std::vector<std::unique_ptr<CGfxSet>> m_axSets;
};

}  // namespace ZEM
