/*
 * Puts the packed block channel on a file that it owns, opened for either reading or writing, and
 * sends its messages to the debug output.
 */
#include "qor/qorPackedFile.h"

#include "yem/yPlatform.h"

CPackedBlockFileChannel::CPackedBlockFileChannel(const char* p_pkPath, bool p_bWrite, uint32_t p_iBlockSize,
                                                 uint32_t p_iMethod)
    : CPackedBlockChannel(p_iBlockSize, p_iMethod),
      m_xFile(p_pkPath, p_bWrite ? CFileChannel::kiAccessWrite : CFileChannel::kiAccessRead,
              p_bWrite ? 0 : CFileChannel::kiShareRead, p_bWrite ? CFileChannel::kiCreateAlways : 0)
{
    // OpenRead and OpenWrite are skipped here, so the base channel also stays closed.
    if (!m_xFile.IsOpen()) {
        return;
    }
    if (p_bWrite) {
        OpenWrite(&m_xFile);
    } else {
        OpenRead(&m_xFile, p_pkPath);
    }
}

// Members die before the base destructor runs, so closing there would come too late for m_xFile
// and would no longer reach this CloseFile.
CPackedBlockFileChannel::~CPackedBlockFileChannel()
{
    // The file must still be there for a writer's flush.
    Close();
}

void CPackedBlockFileChannel::ReportLine(const char* p_pkLine)
{
    DebugPrintf("%s", p_pkLine);
}

void CPackedBlockFileChannel::ReportFatal(const char* p_pkText, const char* p_pkSourceFile, int32_t p_iSourceLine)
{
    DebugPrintf("Fatal Error: %s  (%s,%d)", p_pkText, p_pkSourceFile, static_cast<int>(p_iSourceLine));
}

void CPackedBlockFileChannel::CloseFile()
{
    m_xFile.Close();
}
