#pragma once
// Reads the sound events that "soundevents.txt" and "UnitAcks.txt" list and
// numbers them in definition order; the client's sound manager plays them
// by number and asks here which sound to play.
#include "yem/DynArray.h"
#include "yem/yMsgBlock.h"
#include "yem/yPropDB.h"
#include "yem/yStr.h"
#include "zem/zemSoundEvent.h"

#include <cstdint>

namespace ZEM {

class CSoundEventMgr
{
public:
    static constexpr int32_t kiBuckets = 256;

    CSoundEventMgr() = default;
    virtual ~CSoundEventMgr() = default;
    CSoundEventMgr(const CSoundEventMgr&) = delete;
    CSoundEventMgr& operator=(const CSoundEventMgr&) = delete;

    virtual void Clear();
    // False when the file cannot be read.
    virtual bool LoadFile(const YStr& p_krPath);

    // Reads both list files below the root; false when one cannot be read.
    // List entries that leave the init folder are skipped with a log line.
    bool Init(const YStr& p_krRootPath);

    // -1 when no event has the name (compared in lower case).
    int32_t GetEventIndex(const YStr& p_krName) const;
    const CSoundEvent* GetEvent(const YStr& p_krName) const;
    const CSoundEvent* GetEventByIndex(int32_t p_iIndex) const;
    int32_t NumEvents() const { return m_axEvents.NumEntries(); }
    // Appends the names that begin with the prefix (lower case), bucket by
    // bucket; the list's new length.
    int32_t GetSoundEvents(const YStr& p_krPrefix, DynArray<YStr>& po_rvsNames) const;

    // The whole table as "SSound" 0, and back: reading replaces every event
    // only when the whole payload arrived (each event checked as on
    // receipt; a repeated name keeps its first event).
    bool BuildEventTable(CEvtPointer& po_rxOut);
    bool ReadEventTable(const CMsgBlock& p_krBlock);

    // The index of the sound to play, -1 for none. A sequential event takes
    // the counter, as unsigned, modulo its sound count.
    static int32_t PickSound(const CSoundEvent& p_krEvent);
    static int32_t PickSound(const CSoundEvent& p_krEvent, int32_t p_iCounter);

    // Whether LoadFile fails sounds whose file is missing below the sound
    // folder. Off at start.
    static void SetCheckFiles(bool p_bOn) { ms_bCheckFiles = p_bOn; }
    static const YStr& GetSoundFolder() { return ms_sSoundFolder; }

private:
    bool ParseEvent(CPropDB::CNode& p_rxNode, const YStr& p_krSoundPath, const YStr& p_krFile, CSoundEvent& po_rxEvent);
    bool ParseSound(CPropDB::CNode& p_rxNode, const YStr& p_krSoundPath, const YStr& p_krFile,
                    const DynArray<YStr>& p_kvsEntryNames, const DynArray<CSoundDef>& p_kvxParsed,
                    CSoundDef& po_rxSound);
    bool CheckSound(CSoundDef& p_rxSound, const YStr& p_krFile) const;
    bool LoadList(const YStr& p_krListFile);
    // Appends the event under its name; false, nothing added, when the name
    // is taken.
    bool AddEvent(const CSoundEvent& p_krEvent);

    static bool ms_bCheckFiles;
    static YStr ms_sSoundFolder;

    YStr m_sRootPath;
    DynArray<CSoundEvent> m_axEvents;
    DynArray<int32_t> m_aiBuckets[kiBuckets];
};

}  // namespace ZEM
