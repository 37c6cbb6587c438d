// The type manager's part of the compiled archive: the digest of the
// native bindings, the script classes and the source-file records.
#include "yem/qorStream.h"
#include "yem/yArc.h"
#include "yem/yMD2.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslTypeMgr.h"

#include <cstring>
#include <memory>

namespace {

// A write-only stream feeding the digest.
class CDigestStream : public CQorStream
{
public:
    bool IsOpen() const override { return true; }
    bool CanRead() const override { return false; }
    bool CanWrite() const override { return true; }
    int32_t Read(void*, int32_t) override { return 0; }
    // Claims the full count as written, so the archive on top does not take it for a short write.
    int32_t Write(const void* p_pkSource, int32_t p_iCount) override
    {
        m_xDigest.Update(p_pkSource, p_iCount);
        return p_iCount;
    }
    YMD2 m_xDigest;
};

constexpr const char* kpkDigestMismatch =
    "Wrapper Version differs from Binary archive Version, full rebuild is needed!";

}  // namespace

// Archives each native class description into a digest stream instead of a file. Whatever a
// description's DoArc writes takes part in the digest, so a changed binding gives another value
// and older archives no longer match.
void CTypeMgr::ComputeWrapperDigest(uint8_t po_aiDigest[kiDigestSize])
{
    CDigestStream xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    // Fed in ahead of the classes; another number here would change the digest and make DoArc
    // refuse the archives stored before.
    int32_t iVersion = 1;
    DoYArc(xArc, iVersion);
    xArc.Close();
    for (int32_t i = 0; i < m_vpxWrapper.NumEntries(); ++i) {
        CTypeEntry* pxEntry = m_vpxWrapper[i];
        // Empty slots add nothing to the digest.
        if (pxEntry != nullptr && pxEntry->m_pxDesc != nullptr) {
            xArc.OpenWrite(&xStream);
            pxEntry->m_pxDesc->DoArc(xArc);
            xArc.Close();
        }
    }
    // The digest must be finished before GetDigest is read.
    xStream.m_xDigest.Final();
    std::memcpy(po_aiDigest, xStream.m_xDigest.GetDigest(), kiDigestSize);
}

// Stores or checks the wrapper digest, then moves the script classes and last the source records.
// The classes refer to native types, so their records are read only when the native bindings are
// the same as at saving.
bool CTypeMgr::DoArc(YArc& p_rxArc)
{
    uint8_t aiCurrent[kiDigestSize];
    ComputeWrapperDigest(aiCurrent);
    uint8_t aiStored[kiDigestSize];
    // The buffer starts as the current digest, so one DoData call serves both ways: writing stores
    // it, reading overwrites it with the file's.
    std::memcpy(aiStored, aiCurrent, kiDigestSize);
    p_rxArc.DoData(aiStored, kiDigestSize);
    if (!p_rxArc.IsOpen()) {
        return false;
    }
    if (p_rxArc.Reading() && std::memcmp(aiStored, aiCurrent, kiDigestSize) != 0) {
        if (m_pxProcess != nullptr) {
            m_pxProcess->SetLastErrorText(YStr(kpkDigestMismatch));
        }
        // True here means only that the stream is intact. The refusal travels as the process's
        // last error, which CZSLProcess::DoArc tests right after this call. The script classes in
        // memory are not touched yet.
        return true;
    }
    return DoArcScriptClasses(p_rxArc) && DoArcSourceRecords(p_rxArc);
}

void CTypeMgr::ClearScriptTypes()
{
    ClearPending();
    // Removes from the last id down to the first: with three classes, kiFirstScriptType + 2, then
    // + 1, then + 0.
    for (int32_t i = m_vpxScript.NumEntries() - 1; i >= 0; --i) {
        RemoveScriptType(kiFirstScriptType + i);
    }
    m_vpxScript.Clear();
    m_vxSources.Clear();
}

// Writes the count and the classes in slot order, or replaces the present script classes by the
// stored ones. A record carries its id, and its position must agree with it.
bool CTypeMgr::DoArcScriptClasses(YArc& p_rxArc)
{
    int32_t iCount = m_vpxScript.NumEntries();
    DoYArc(p_rxArc, iCount);
    if (!p_rxArc.Reading()) {
        for (int32_t i = 0; i < iCount && p_rxArc.IsOpen(); ++i) {
            CClassDesc* pxDesc = GetClassDesc(kiFirstScriptType + i);
            if (pxDesc == nullptr) {
                // An id without class cannot be stored: the slot would move
                // every later class to another id.
                p_rxArc.Drop();
                break;
            }
            pxDesc->DoArc(p_rxArc);
        }
        return p_rxArc.IsOpen();
    }
    // The old classes and source records go before the count is judged, so a failed read does not
    // bring them back.
    ClearScriptTypes();
    if (iCount < 0 || iCount > kiMaxScriptClasses) {
        if (m_pxProcess != nullptr) {
            m_pxProcess->Log("Zsl.Process", 4, "archive: %d script classes cannot be right", iCount);
        }
        p_rxArc.Drop();
    }
    // Classes are added as they arrive, so a damaged count claims nothing
    // beyond the records really there.
    for (int32_t i = 0; i < iCount && p_rxArc.IsOpen(); ++i) {
        ReadScriptClass(p_rxArc, i);
    }
    return p_rxArc.IsOpen();
}

bool CTypeMgr::ReadScriptClass(YArc& p_rxArc, int32_t p_iIndex)
{
    auto pxDesc = std::make_unique<CScriptClassDesc>(m_pxProcess);
    if (!pxDesc->DoArc(p_rxArc)) {
        return false;
    }
    // The third record, index 2, must carry id kiFirstScriptType + 2. Otherwise type ids stored
    // elsewhere in the program would lead to the wrong class.
    if (pxDesc->m_iTypeId != kiFirstScriptType + p_iIndex) {
        if (m_pxProcess != nullptr) {
            m_pxProcess->Log("Zsl.Process", 4, "archive: class %s has type id %d in slot %d", pxDesc->m_sName.c_str(),
                             pxDesc->m_iTypeId, kiFirstScriptType + p_iIndex);
        }
        // Giving the archive up also ends the caller's loop, which tests IsOpen().
        p_rxArc.Drop();
        return false;
    }
    // The name is taken first because release() hands the description over to AddScriptType, and
    // the unique_ptr no longer holds it after that.
    const YStr sName = pxDesc->m_sName;
    AddScriptType(sName, pxDesc.release());
    return true;
}

bool CTypeMgr::DoArcSourceRecords(YArc& p_rxArc)
{
    int32_t iCount = m_vxSources.NumEntries();
    DoYArc(p_rxArc, iCount);
    if (p_rxArc.Reading()) {
        // The old records make room for the stored ones; iCount already holds the file's count,
        // while in writing it is still the number of entries.
        m_vxSources.Clear();
        if (iCount < 0) {
            p_rxArc.Drop();
        }
    }
    for (int32_t i = 0; i < iCount && p_rxArc.IsOpen(); ++i) {
        CSourceRecord xRecord;
        // Writing starts from a copy of the entry; reading starts from a new record that is filled
        // below.
        if (!p_rxArc.Reading()) {
            xRecord = m_vxSources[i];
        }
        DoYArc(p_rxArc, xRecord.m_sFile);
        // The 64-bit time is stored as two 32-bit words, low word first. A time of 0x100000002
        // gives low 2 and high 1, and reading joins them as (1 << 32) | 2.
        uint32_t iLow = static_cast<uint32_t>(xRecord.m_iTime);
        uint32_t iHigh = static_cast<uint32_t>(xRecord.m_iTime >> 32);
        DoYArc(p_rxArc, iLow);
        DoYArc(p_rxArc, iHigh);
        // A record cut off by the end of the stream is not added.
        if (p_rxArc.Reading() && p_rxArc.IsOpen()) {
            xRecord.m_iTime = (static_cast<uint64_t>(iHigh) << 32) | iLow;
            m_vxSources.AddEntry(xRecord);
        }
    }
    return p_rxArc.IsOpen();
}
