/*
 * Connects the UOF contexts to files: writes go on to the writer, reads through a file channel.
 */
#include "qor/qorFileChannel.h"
#include "zemUOFNodes.h"

namespace ZEM {

bool CUOFWriterContext::WriteFile(const YStr& p_krPath, bool p_bCreateNew)
{
    return CheckWritable("WriteFile") && m_pxWriter->WriteFile(p_krPath, p_bCreateNew);
}

bool CUOFReaderContext::Open(const YStr& p_krPath)
{
    Close();
    auto pxChannel =
        std::make_unique<CFileChannel>(p_krPath.c_str(), CFileChannel::kiAccessRead, CFileChannel::kiShareRead, 0);
    if (!pxChannel->IsOpen() || !Open(pxChannel.get())) {
        return false;
    }
    // Ownership is taken last, so a failed open destroys the channel on return.
    m_pxOwnChannel = std::move(pxChannel);
    return true;
}

}  // namespace ZEM
