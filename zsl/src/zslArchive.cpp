/*
 * Saves a process's compiled program to a gz archive file and loads it back. The file holds a
 * version, a component count, each host component as an id with its data, and then the process's
 * own part. Loading checks the header and components before it resets a program already held, so a
 * file refused there leaves that program in place. A failure in the process's part comes after the
 * reset and leaves an empty process carrying the error text. CSourceListComponent is a component
 * that accepts an archive only if it was made from the same list of source files.
 */
#include "zsl/zslArchive.h"

#include "yem/yArc.h"
#include "yem/yLog.h"
#include "zsl/zslProcess.h"
#include "zsl/zslProgramProcs.h"
#include "zsl/zslTypeMgr.h"

namespace {

constexpr const char* kpkChannel = "Zsl.Process";
// A host registers a handful of components; more in a file is damage.
constexpr uint32_t kiMaxComponents = 1024;

// Reads one id and hands the stream to the host component with that id. The components may
// therefore stand in the file in another order than in the host's list. An id nobody has gives
// false, because the length of its data is unknown and it cannot be skipped.
bool ReadComponent(YArc& p_rxArc, const CArchiveComponentList& p_krComponents)
{
    uint32_t iId = 0;
    DoYArc(p_rxArc, iId);
    if (!p_rxArc.IsOpen()) {
        return false;
    }
    for (CArchiveComponent* pxComponent : p_krComponents) {
        // A refusing component has consumed its data from the stream, so
        // the first one with the id decides.
        if (pxComponent != nullptr && pxComponent->GetID() == iId) {
            return pxComponent->DoArc(p_rxArc) && p_rxArc.IsOpen();
        }
    }
    return false;
}

bool ReadHeader(CZSLProcess& p_rxProcess, YArc& p_rxArc, const CArchiveComponentList& p_krComponents)
{
    uint32_t iVersion = 0;
    DoYArc(p_rxArc, iVersion);
    if (!p_rxArc.IsOpen() || iVersion != ZslArchive::kiVersion) {
        p_rxProcess.Log(kpkChannel, kiLogError, "binary archive: version %u, not %u", iVersion, ZslArchive::kiVersion);
        return false;
    }
    p_rxProcess.GetLastError().Clear();
    uint32_t iCount = 0;
    DoYArc(p_rxArc, iCount);
    // The counts must match exactly: a file with 3 components is refused by a host with 2, and the
    // other way round.
    if (!p_rxArc.IsOpen() || iCount != static_cast<uint32_t>(p_krComponents.NumEntries()) || iCount > kiMaxComponents) {
        p_rxProcess.Log(kpkChannel, kiLogError, "binary archive: %u components, the host has %d", iCount,
                        p_krComponents.NumEntries());
        return false;
    }
    for (uint32_t i = 0; i < iCount; ++i) {
        if (!ReadComponent(p_rxArc, p_krComponents)) {
            p_rxProcess.Log(kpkChannel, kiLogError, "binary archive: component %u refused", i);
            return false;
        }
    }
    return true;
}

// Either script classes or procedures are enough to count as a program; with neither, Load skips
// the reset.
bool HoldsProgram(CZSLProcess& p_rxProcess)
{
    return p_rxProcess.GetTypeMgr().NumScriptSlots() > 0 || p_rxProcess.GetProcTable().GetSlotCount() > 0;
}

}  // namespace

bool CSourceListComponent::DoArc(YArc& p_rxArc)
{
    // When writing, this count is stored; when reading, DoYArc replaces it with the file's count,
    // which is then compared with the own list.
    int32_t iCount = m_vsFiles.NumEntries();
    DoYArc(p_rxArc, iCount);
    if (!p_rxArc.Reading()) {
        for (YStr& rsFile : m_vsFiles) {
            DoYArc(p_rxArc, rsFile);
        }
        return p_rxArc.IsOpen();
    }
    if (!p_rxArc.IsOpen() || iCount != m_vsFiles.NumEntries()) {
        return false;
    }
    bool bEqual = true;
    // The loop goes on after a difference so that all stored names are consumed and the stream
    // ends up behind this component's data.
    for (int32_t i = 0; i < iCount && p_rxArc.IsOpen(); ++i) {
        YStr sStored;
        DoYArc(p_rxArc, sStored);
        bEqual = bEqual && sStored.Compare(m_vsFiles[i].c_str()) == 0;
    }
    return bEqual && p_rxArc.IsOpen();
}

namespace ZslArchive {

bool Save(CZSLProcess& p_rxProcess, const char* p_pkFileName, const CArchiveComponentList& p_krComponents)
{
    p_rxProcess.GetLastError().Clear();
    YArc xArc;
    if (p_pkFileName == nullptr || !xArc.OpenWrite(p_pkFileName, kiGzLevel)) {
        p_rxProcess.Log(kpkChannel, kiLogError, "binary archive %s cannot be created",
                        p_pkFileName != nullptr ? p_pkFileName : "");
        return false;
    }
    uint32_t iVersion = kiVersion;
    DoYArc(xArc, iVersion);
    uint32_t iCount = static_cast<uint32_t>(p_krComponents.NumEntries());
    DoYArc(xArc, iCount);
    for (CArchiveComponent* pxComponent : p_krComponents) {
        if (pxComponent == nullptr) {
            // A null entry has no id to store. The archive is given up, and the IsOpen() test
            // after the loop turns this into a failed save.
            xArc.Drop();
            break;
        }
        uint32_t iId = pxComponent->GetID();
        DoYArc(xArc, iId);
        pxComponent->DoArc(xArc);
    }
    const bool bWritten = xArc.IsOpen() && p_rxProcess.DoArc(xArc);
    // A gz file only holds its data once its tail is written (Z_OK: 0).
    const bool bClosed = xArc.Close() == 0;
    if (!bWritten || !bClosed) {
        p_rxProcess.Log(kpkChannel, kiLogError, "binary archive %s could not be written", p_pkFileName);
        return false;
    }
    return true;
}

bool Load(CZSLProcess& p_rxProcess, const char* p_pkFileName, const CArchiveComponentList& p_krComponents)
{
    YArc xArc;
    // A file that cannot be opened returns false without a log line, unlike the refusals below.
    if (p_pkFileName == nullptr || !xArc.OpenRead(p_pkFileName)) {
        return false;
    }
    if (!ReadHeader(p_rxProcess, xArc, p_krComponents)) {
        return false;
    }
    if (HoldsProgram(p_rxProcess)) {
        p_rxProcess.Reset();
    }
    if (!p_rxProcess.DoArc(xArc)) {
        p_rxProcess.Log(kpkChannel, kiLogError, "binary archive %s refused: %s", p_pkFileName,
                        p_rxProcess.GetLastError().GetMessage().c_str());
        // The text is taken out before Reset, which works on the process that holds the error, and
        // is put back afterwards for the caller.
        const YStr sReason = p_rxProcess.GetLastError().GetMessage();
        p_rxProcess.Reset();
        p_rxProcess.SetLastErrorText(sReason);
        return false;
    }
    return true;
}

}  // namespace ZslArchive
