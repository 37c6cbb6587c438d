/*
 * Writes the chunk tree to a file through a channel that lives only for the call.
 */
#include "qor/qorFileChannel.h"
#include "qor/qorUOFWriter.h"

bool CUOFFileWriter::WriteFile(const YStr& p_krPath, bool p_bCreateNew)
{
    CFileChannel xFile(p_krPath.c_str(), CFileChannel::kiAccessWrite, 0,
                       p_bCreateNew ? CFileChannel::kiCreateAlways : CFileChannel::kiOpenAlways);
    if (!xFile.IsOpen()) {
        return false;
    }
    const bool bWritten = Write(xFile);
    // Close comes first so that it runs even after a failed write.
    return xFile.Close() && bWritten;
}
