// The saved-game form of a player: sub-chunks "base" (id, team id, slot
// id), "TT" (the active filters by name), "Attr" (the attribute set) and
// "ZSL" (whatever the player's script writes).
#include "qor/qorMemChannel.h"
#include "qor/qorUOFReader.h"
#include "qor/qorUOFWriter.h"
#include "yem/yArc.h"
#include "yem/yFourCC.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zem/zemLevelInfo.h"
#include "zem/zemPlayerBase.h"

#include <vector>

namespace ZEM {

namespace {

// Saving and loading share these tags. If one is changed, LoadSubChunk passes over that chunk in
// existing saved games without an error.
const CFourCC kxBaseTag("base");
const CFourCC kxTechTreeTag("TT");
const CFourCC kxAttribsTag("Attr");
const CFourCC kxScriptTag("ZSL");
const char* const kpkUnits = "units";

// Lets p_fWrite fill an archive in memory and stores the bytes in a new sub-chunk of p_rxParent.
// Fails when no sub-chunk can be added, when the archive is no longer open after writing, or when
// the chunk does not accept the data.
template <class WRITE>
bool AddDataChunk(CUOFWriteChunk& p_rxParent, CFourCC p_xTag, WRITE p_fWrite)
{
    CUOFWriteChunk* pxChunk = p_rxParent.AddSubChunk();
    if (pxChunk == nullptr) {
        return false;
    }
    pxChunk->SetTag(p_xTag);
    CMemChannel xMemory;
    YArc xArc;
    xArc.OpenWrite(&xMemory);
    p_fWrite(xArc);
    // Must be asked before Close, as the answer afterwards would say nothing about the writing.
    const bool bWritten = xArc.IsOpen();
    xArc.Close();
    return bWritten && pxChunk->SetData(xMemory.GetData(), static_cast<uint32_t>(xMemory.GetSize()));
}

}  // namespace

// The first failure stops the chain. "base" goes first because loading it sets the ids and runs
// Init, and the later chunks are then read into a player that has been set up. A player without
// attributes simply gets no "Attr" chunk, which is not an error.
bool CPlayerBase::SavePlayer(CUOFWriteChunk& po_rxChunk)
{
    const bool bSaved =
        AddDataChunk(po_rxChunk, kxBaseTag,
                     [&](YArc& p_rxArc) {
                         // The archive call takes a variable by reference, so the slot id is
                         // handed over as a plain copy.
                         int32_t iSlotID = m_xSlotID.Get();
                         DoYArc(p_rxArc, m_iID);
                         DoYArc(p_rxArc, m_iTeamID);
                         DoYArc(p_rxArc, iSlotID);
                     }) &&
        AddDataChunk(po_rxChunk, kxTechTreeTag, [&](YArc& p_rxArc) { m_xTechTreeDef.DoYArcFilters(p_rxArc); }) &&
        (m_pxAttribs == nullptr ||
         AddDataChunk(po_rxChunk, kxAttribsTag, [&](YArc& p_rxArc) { m_pxAttribs->DoYArc(p_rxArc); }));
    // The script chunk is added even without a script object and then stays empty.
    CUOFWriteChunk* pxScript = bSaved ? po_rxChunk.AddSubChunk() : nullptr;
    if (pxScript != nullptr) {
        pxScript->SetTag(kxScriptTag);
    }
    if (pxScript == nullptr || (m_pxScriptObject != nullptr && !m_pxScriptObject->Save(*pxScript))) {
        LogPrint(kpkPlayerBaseChannel, kiLogWarn, "Error Saving Player Data");
        return false;
    }
    return true;
}

// Handles the sub-chunks in the order in which they are stored and stops at the first failure.
// Chunks loaded before that stay applied, so after false the player may be partly loaded.
bool CPlayerBase::LoadPlayer(CUOFFileReader& p_rxReader, CUOFReadChunk& p_rxChunk)
{
    for (int32_t i = 0; i < p_rxChunk.NumSubChunks(); ++i) {
        if (!LoadSubChunk(p_rxReader, *p_rxChunk.GetSubChunk(i))) {
            return false;
        }
    }
    return true;
}

bool CPlayerBase::LoadSubChunk(CUOFFileReader& p_rxReader, CUOFReadChunk& p_rxChunk)
{
    const CFourCC xTag = p_rxChunk.GetTag();
    if (xTag == kxScriptTag) {
        return LoadScriptChunks(p_rxReader, p_rxChunk);
    }
    // Unknown tags count as success, so additional chunks do not stop a load.
    if (!(xTag == kxBaseTag) && !(xTag == kxTechTreeTag) && !(xTag == kxAttribsTag)) {
        return true;
    }
    std::vector<uint8_t> vData;
    const bool bWhole = ReadUOFChunkData(p_rxReader, p_rxChunk, vData);
    CMemChannel xMemory;
    xMemory.SetData(static_cast<int32_t>(vData.size()), vData.data());
    YArc xArc;
    xArc.OpenRead(&xMemory);
    // The chunk's version must be set before any reading, since serialisers may choose their
    // layout by it, as CPlayerSlot::DoYArc does.
    xArc.SetVersion(p_rxChunk.GetVersion());
    if (xTag == kxBaseTag) {
        // Read in the order SavePlayer writes: id, team id, slot id. They go into locals first, so
        // an archive that fails here leaves the player's ids alone and Init is not run.
        int32_t aiIDs[3] = {};
        for (int32_t& riID : aiIDs) {
            DoYArc(xArc, riID);
        }
        if (xArc.IsOpen()) {
            m_iID = aiIDs[0];
            m_iTeamID = aiIDs[1];
            m_xSlotID = CPlayerSlotID(aiIDs[2]);
            Init();
        }
    } else if (xTag == kxTechTreeTag) {
        m_xTechTreeDef.DoYArcFilters(xArc);
    } else {
        if (m_pxAttribs == nullptr) {
            InitAttribs();
        }
        if (m_pxAttribs != nullptr) {
            m_pxAttribs->DoYArc(xArc);
            // Unit counts are made again by the units a saved game brings back.
            if (m_pxAttribs->ContainsKey(kpkUnits)) {
                m_pxAttribs->SetValue(kpkUnits, 0);
            }
        }
    }
    // Judged after parsing, for all three kinds together: both an incomplete read and an archive
    // that closed on the way make the load fail.
    if (!bWhole || !xArc.IsOpen()) {
        LogPrint(kpkPlayerBaseChannel, kiLogWarn, "Player data chunk '%s' is damaged", FourCCToYStr(xTag).c_str());
        return false;
    }
    return true;
}

bool CPlayerBase::LoadScriptChunks(CUOFFileReader& p_rxReader, CUOFReadChunk& p_rxChunk)
{
    // The sub-chunks are read in only when fewer or more are present than the chunk states.
    if (p_rxChunk.NumSubChunks() != p_rxChunk.GetSubChunkCount() && p_rxChunk.ReadSubChunks(true) < 0) {
        LogPrint(kpkPlayerBaseChannel, kiLogWarn, "Player data chunk 'ZSL' is damaged");
        return false;
    }
    // Without a script object the stored script data is passed over and the load still succeeds.
    for (int32_t i = 0; i < p_rxChunk.NumSubChunks() && m_pxScriptObject != nullptr; ++i) {
        if (!m_pxScriptObject->Load(p_rxReader, *p_rxChunk.GetSubChunk(i))) {
            LogPrint(kpkPlayerBaseChannel, kiLogWarn, "Error Loading Player Data");
            return false;
        }
    }
    return true;
}

}  // namespace ZEM
