/*
 * Lets CLevelInfo read level files through a CFileChannel, opened for reading and shared with
 * other readers.
 */
#include "qor/qorFileChannel.h"
#include "zem/zemLevelInfo.h"

namespace {

std::unique_ptr<CQorChannel> OpenLevelFile(const char* p_pkPath)
{
    return std::make_unique<CFileChannel>(p_pkPath, CFileChannel::kiAccessRead, CFileChannel::kiShareRead, 0);
}

}  // namespace

bool ZEM::CLevelInfo::UseFileOpener()
{
    SetFileOpener(&OpenLevelFile);
    return true;
}
