// The accelerator table and the process-wide accelerator id pool.
#include "wefa/wefaAccelerator.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace Weve {

namespace {
// Keeps a list of keyboard shortcuts, each tying a key code and modifier bits to a command text,
// and hands out the numeric ids that name them. Definitions arrive as text, are split into key,
// modifiers and command, and become entries under a fresh id from the one shared pool. An entry
// holds its id until it is removed or the table is cleared, which returns the id for reuse.
// Lookups scan the list in insertion order, so the first match wins.
void AccelLogPieces(const DynArray<YStr>& p_krasPieces)
{
    for (const YStr& sPiece : p_krasPieces) {
        YLogHook::Log(CAcceleratorTable::kpkLogChannel, kiLogError, "%s", sPiece.c_str());
    }
}
}  // namespace

CAcceleratorIdPool& CAcceleratorIdPool::Get()
{
    static CAcceleratorIdPool s_xPool;
    return s_xPool;
}

// Returned ids are reused last in, first out, before the counter moves on. With 1, 2 and 3 handed
// out and 2 freed, the next call gives 2 and the one after gives 4.
int32_t CAcceleratorIdPool::Allocate()
{
    int32_t iId;
    if (!m_aiFreed.empty()) {
        iId = m_aiFreed.back();
        m_aiFreed.pop_back();
    } else if (m_iCounter == 0x7FFFFFFE) {
        m_abInUse.clear();
        m_aiFreed.clear();
        m_iCounter = 0;
        iId = 0;
    } else {
        iId = ++m_iCounter;
    }
    // A fresh id can lie one past the flags, so the array grows before the flag is set.
    if (static_cast<size_t>(iId) >= m_abInUse.size()) {
        m_abInUse.resize(static_cast<size_t>(iId) + 1, 0);
    }
    m_abInUse[static_cast<size_t>(iId)] = 1;
    return iId;
}

bool CAcceleratorIdPool::Free(int32_t p_iId)
{
    // Refusing an id that is not in use keeps a double free from putting it on the list twice.
    if (!IsAllocated(p_iId)) {
        return false;
    }
    m_abInUse[static_cast<size_t>(p_iId)] = 0;
    m_aiFreed.push_back(p_iId);
    return true;
}

bool CAcceleratorIdPool::IsAllocated(int32_t p_iId) const
{
    // The negative test must come before the cast to size_t, which would turn -1 into a huge
    // index.
    return p_iId >= 0 && static_cast<size_t>(p_iId) < m_abInUse.size() && m_abInUse[static_cast<size_t>(p_iId)] != 0;
}

CAcceleratorTable::~CAcceleratorTable()
{
    Clear();
}

bool CAcceleratorTable::AddAccelerator(const YStr& p_krDefinition)
{
    YStr sCleaned;
    const DynArray<YStr> asPieces = SplitDefinition(p_krDefinition, &sCleaned);
    if (asPieces.NumEntries() != 3) {
        YLogHook::Log(kpkLogChannel, kiLogError,
                      "Error: Insufficient or to much data for Accelerator in Definition: %s", sCleaned.c_str());
        AccelLogPieces(asPieces);
        return false;
    }
    return AddParsed(asPieces[0], asPieces[1], asPieces[2]);
}

// The id is taken first because Add rejects one the pool has not handed out. An unknown key name
// still makes an entry, with key code 0.
bool CAcceleratorTable::AddParsed(const YStr& p_krKey, const YStr& p_krModifiers, const YStr& p_krCommand)
{
    const int32_t iId = CAcceleratorIdPool::Get().Allocate();
    return Add(iId, KeyCode(p_krKey), ModifierBits(p_krModifiers), p_krCommand);
}

bool CAcceleratorTable::Add(int32_t p_iId, int32_t p_iKey, uint8_t p_iModifiers, const YStr& p_krCommand)
{
    if (!CAcceleratorIdPool::Get().IsAllocated(p_iId)) {
        return false;
    }
    CAccelerator xEntry;
    xEntry.m_iId = p_iId;
    xEntry.m_sCommand = p_krCommand;
    xEntry.m_iKey = p_iKey;
    xEntry.m_iModifiers = p_iModifiers;
    m_axEntries.AddEntry(xEntry);
    return true;
}

bool CAcceleratorTable::Remove(int32_t p_iId)
{
    for (int32_t i = 0; i < m_axEntries.NumEntries(); ++i) {
        if (m_axEntries[i].m_iId == p_iId) {
            // Deleting shifts the later entries, so the loop returns at once and does not go on
            // with a stale index.
            m_axEntries.DeleteEntry(i);
            CAcceleratorIdPool::Get().Free(p_iId);
            return true;
        }
    }
    return false;
}

void CAcceleratorTable::Clear()
{
    // Ids go back to the pool while the entries that hold them still exist.
    for (const CAccelerator& xEntry : m_axEntries) {
        CAcceleratorIdPool::Get().Free(xEntry.m_iId);
    }
    m_axEntries.SetArraySize(0);
}

void CAcceleratorTable::EnableAccelerator(const YStr& p_krCommand, bool p_bEnable)
{
    for (CAccelerator& xEntry : m_axEntries) {
        if (xEntry.m_sCommand == p_krCommand) {
            xEntry.m_iEnabled = p_bEnable ? 1 : 0;
            return;
        }
    }
    YLogHook::Log(kpkLogChannel, kiLogInfo, "EnableAccelerator: invalid spec, not found: ");
}

const CAccelerator* CAcceleratorTable::Find(int32_t p_iKey, uint8_t p_iModifiers) const
{
    // Entries store letters in lower case. 'A' without modifiers is looked up as 'a' with Shift,
    // while 'A' with Control becomes 'a' with Control alone.
    if (p_iKey >= 'A' && p_iKey <= 'Z') {
        if (p_iModifiers == kiKeyModNone) {
            p_iModifiers = kiKeyModShift;
        }
        p_iKey += 'a' - 'A';
    }
    for (const CAccelerator& xEntry : m_axEntries) {
        // Modifiers must match exactly: Control+Shift does not trigger an entry made for Control.
        if (xEntry.m_iEnabled != 0 && xEntry.m_iKey == p_iKey && xEntry.m_iModifiers == p_iModifiers) {
            return &xEntry;
        }
    }
    return nullptr;
}

int32_t CAcceleratorTable::GetAcceleratorId(const YStr& p_krDefinition) const
{
    const DynArray<YStr> asPieces = SplitDefinition(p_krDefinition, nullptr);
    if (asPieces.NumEntries() != 3) {
        YLogHook::Log(kpkLogChannel, kiLogError,
                      "GetAcceleratorId: Insufficient or to much data in Accelerator definition string ");
        AccelLogPieces(asPieces);
        // Callers can tell a malformed definition, 0, from a well-formed one without an enabled
        // match, -1.
        return 0;
    }
    const CAccelerator* pxEntry = Find(KeyCode(asPieces[0]), ModifierBits(asPieces[1]));
    return pxEntry != nullptr ? pxEntry->m_iId : -1;
}

YStr CAcceleratorTable::GetText(const YStr& p_krCommand) const
{
    for (const CAccelerator& xEntry : m_axEntries) {
        if (xEntry.m_sCommand == p_krCommand) {
            return DisplayText(xEntry.m_iKey, xEntry.m_iModifiers);
        }
    }
    return YStr();
}

}  // namespace Weve
