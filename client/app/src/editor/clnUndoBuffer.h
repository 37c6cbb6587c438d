#pragma once
// CUndoBuffer: the level editor's stack of titled undo steps. Each step owns
// the entries the editor's scripts collected for one user action; undoing a
// step asks its entries, newest first, to undo themselves (they send the
// server the commands that restore the earlier state). There is no redo: an
// undone step is discarded.
#include "yem/yStr.h"

#include <cstdint>
#include <memory>
#include <vector>

class CClassInstance;

namespace cln {

class CUndoBuffer;

// The script side of the buffer: entries made by script classes are undone
// and released through the script system, and the editor's user interface
// hears of every change.
class IUndoScripts
{
public:
    virtual ~IUndoScripts() = default;

    // The instance's script method "Undo".
    virtual void CallUndo(CClassInstance& p_rxInstance) = 0;
    // Releases the instance; that also deletes its native entry.
    virtual void Release(CClassInstance& p_rxInstance) = 0;
    virtual void OnUndoBufferChanged() = 0;
};

class CUndoEntry
{
public:
    CUndoEntry() = default;
    CUndoEntry(const CUndoEntry&) = delete;
    CUndoEntry& operator=(const CUndoEntry&) = delete;
    // An entry deleted while a buffer holds it (its script object was
    // deleted) leaves the buffer: it is never undone nor freed again.
    virtual ~CUndoEntry();

    // The native undo; a plain entry has none (its script class supplies it).
    virtual void Undo() {}

    // The script instance that carries the entry, null for a native one.
    CClassInstance* GetScriptInstance() const { return m_pxInstance; }
    void SetScriptInstance(CClassInstance* p_pxInstance) { m_pxInstance = p_pxInstance; }

private:
    friend class CUndoBuffer;

    CClassInstance* m_pxInstance = nullptr;
    CUndoBuffer* m_pxBuffer = nullptr;
};

class CUndoBuffer
{
public:
    static constexpr int32_t kiMaxTerrainSteps = 10;
    static constexpr const char* kpkTerrainTitle = "Terrain Edit";

    // p_pxScripts: null while no script system runs (script entries are then
    // neither called nor released, events not raised).
    explicit CUndoBuffer(IUndoScripts* p_pxScripts = nullptr) : m_pxScripts(p_pxScripts) {}
    CUndoBuffer(const CUndoBuffer&) = delete;
    CUndoBuffer& operator=(const CUndoBuffer&) = delete;
    ~CUndoBuffer() { Clear(); }

    void SetScripts(IUndoScripts* p_pxScripts) { m_pxScripts = p_pxScripts; }

    // Drops old terrain steps beyond the tenth, then opens a pending step
    // above the current one.
    void BeginStep();
    // Takes the entry over; the pending step's entry count, or 0 without a
    // pending step: a native entry is then deleted, a script entry left to
    // its script.
    int32_t Add2Step(CUndoEntry* p_pxEntry);
    void AcceptStep(const YStr& p_krTitle);
    void CancelStep();
    bool UndoStep();
    int32_t NumUndoSteps() const { return m_iCurrent + 1; }
    // Counted down from the current step; empty outside 0..current.
    YStr GetUndoTitle(int32_t p_iStepIdx) const;
    // Every step with its entries; no event.
    void Clear();

    int32_t GetCurrentStep() const { return m_iCurrent; }
    bool HasPendingStep() const { return m_bPending; }
    int32_t NumSteps() const { return static_cast<int32_t>(m_vxSteps.size()); }

private:
    friend class CUndoEntry;

    struct SStep
    {
        YStr m_sTitle;
        std::vector<CUndoEntry*> m_vpxEntries;
    };

    void DropTerrainSteps();
    void DestroyStep(SStep& p_rxStep);
    void DestroyEntry(CUndoEntry* p_pxEntry);
    void Changed();
    // The entry is being deleted elsewhere.
    void Forget(CUndoEntry* p_pxEntry);

    IUndoScripts* m_pxScripts;
    std::vector<SStep> m_vxSteps;
    int32_t m_iCurrent = -1;
    // The pending step, when set, lies at m_iCurrent + 1.
    bool m_bPending = false;
    // The entries of the step being undone, out of the list meanwhile.
    std::vector<CUndoEntry*>* m_pvpxUndoing = nullptr;
};

}  // namespace cln
