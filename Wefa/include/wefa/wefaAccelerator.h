#pragma once
// Keyboard shortcuts of a window: (key, modifiers) -> command name entries,
// written as "KEY,MODIFIERS,Command" texts, and the process-wide id pool.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>
#include <vector>

namespace Weve {

// Modifier bits of an accelerator.
constexpr uint8_t kiKeyModNone = 0;
constexpr uint8_t kiKeyModShift = 1;
constexpr uint8_t kiKeyModControl = 2;
constexpr uint8_t kiKeyModAlt = 4;

struct CAccelerator
{
    int32_t m_iId = -1;
    YStr m_sCommand;
    int32_t m_iKey = 0;
    uint8_t m_iModifiers = 0;
    uint8_t m_iEnabled = 1;

    int32_t GetKey() const { return m_iKey; }
};

class CAcceleratorIdPool
{
public:
    static CAcceleratorIdPool& Get();

    int32_t Allocate();
    bool Free(int32_t p_iId);
    bool IsAllocated(int32_t p_iId) const;

private:
    // Indexed by id: windows hold accelerators by the thousand, so no searching.
    std::vector<uint8_t> m_abInUse;
    std::vector<int32_t> m_aiFreed;
    int32_t m_iCounter = -1;
};

class CAcceleratorTable
{
public:
    static constexpr const char* kpkLogChannel = "Wefa.Cmd";
    // Accelerator files larger than this are refused unread.
    static constexpr int64_t kiMaxFileBytes = 1 << 20;

    CAcceleratorTable() = default;
    ~CAcceleratorTable();
    CAcceleratorTable(const CAcceleratorTable&) = delete;
    CAcceleratorTable& operator=(const CAcceleratorTable&) = delete;

    bool AddAccelerator(const YStr& p_krDefinition);
    bool Add(int32_t p_iId, int32_t p_iKey, uint8_t p_iModifiers, const YStr& p_krCommand);
    bool Remove(int32_t p_iId);
    void Clear();
    void EnableAccelerator(const YStr& p_krCommand, bool p_bEnable);
    const CAccelerator* Find(int32_t p_iKey, uint8_t p_iModifiers) const;
    int32_t GetAcceleratorId(const YStr& p_krDefinition) const;
    YStr GetText(const YStr& p_krCommand) const;
    bool LoadAcceleratorsFromResFile(const YStr& p_krTable, const YStr& p_krFile);
    bool LoadAcceleratorsFromFile(const YStr& p_krTable, const YStr& p_krPath);

    int32_t NumEntries() const { return m_axEntries.NumEntries(); }
    const CAccelerator& GetEntry(int32_t p_iIndex) const { return m_axEntries[p_iIndex]; }

    static int32_t KeyCode(const YStr& p_krName);
    static uint8_t ModifierBits(const YStr& p_krText);
    static YStr DisplayText(int32_t p_iKey, uint8_t p_iModifiers);
    // Pieces of a definition: blanks and tabs removed, split at commas, empty pieces dropped.
    static DynArray<YStr> SplitDefinition(const YStr& p_krDefinition, YStr* po_pCleaned);

private:
    bool AddParsed(const YStr& p_krKey, const YStr& p_krModifiers, const YStr& p_krCommand);
    bool AddFileBody(const YStr& p_krTable, const YStr& p_krBody);

    DynArray<CAccelerator> m_axEntries;
};

// The folder (with its trailing '/') that resource names without ':' are looked up in.
void SetAcceleratorResFolder(const YStr& p_krFolder);

// Every backslash followed by 'n' becomes a line break (resource texts).
YStr UnescapeLineBreaks(const YStr& p_krValue);

}  // namespace Weve
