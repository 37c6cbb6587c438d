// The chunk container: the header tree in both read modes, and in the full
// mode every chunk's data read through the reader's archive; then the shared
// model's node view of the same container.
#include "qor/qorUOFReader.h"
#include "tlFuzzInput.h"
#include "zemUOFNodes.h"

namespace {

void ChunkWalk(CUOFFileReader& p_rxReader, CUOFReadChunk& p_rxChunk, int32_t p_iDepth)
{
    // The reader bounds the depth itself; this only keeps the walk finite.
    if (p_iDepth > CUOFReadChunk::kiMaxDepth + 1) {
        return;
    }
    if (p_rxChunk.SeekToData()) {
        uint8_t viBytes[64];
        const uint32_t iTake = p_rxChunk.GetDataSize() < sizeof viBytes ? p_rxChunk.GetDataSize() : sizeof viBytes;
        p_rxReader.GetArc().DoData(viBytes, iTake);
    }
    p_rxChunk.FindSubChunk(CFourCC("DATA"));
    for (int32_t i = 0; i < p_rxChunk.NumSubChunks(); ++i) {
        ChunkWalk(p_rxReader, *p_rxChunk.GetSubChunk(i), p_iDepth + 1);
    }
}

void ChunkWalkNodes(ZEM::CUOFReaderNode& p_rxNode, int32_t p_iDepth)
{
    if (p_iDepth > CUOFReadChunk::kiMaxDepth + 1) {
        return;
    }
    if (p_rxNode.GetDataSize() > 0) {
        int32_t iFirst = 0;
        p_rxNode.GetArc().DoData(&iFirst, sizeof iFirst);
    }
    for (int32_t i = 0; i <= p_rxNode.GetCntSubChunks(); ++i) {
        ZEM::CUOFReaderNode* pxChild = p_rxNode.GetSubChunk(i);
        if ((pxChild == nullptr) != (i == p_rxNode.GetCntSubChunks())) {
            __builtin_trap();
        }
        if (pxChild != nullptr) {
            ChunkWalkNodes(*pxChild, p_iDepth + 1);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    const uint8_t iMode = xIn.Byte();
    CMemChannel xFile;
    xFile.SetData(static_cast<int32_t>(xIn.RestSize()), xIn.Rest());
    for (const int32_t iReadMode : {CUOFFileReader::kiHeaderOnly, CUOFFileReader::kiFull}) {
        xFile.Seek(0);
        CUOFFileReader xReader;
        // All at once, or level by level as loaders do.
        if (!xReader.Open(&xFile, iReadMode, (iMode & 1) != 0)) {
            continue;
        }
        if ((iMode & 1) == 0) {
            xReader.GetRoot()->ReadSubChunks((iMode & 2) != 0);
        }
        ChunkWalk(xReader, *xReader.GetRoot(), 0);
        xReader.Close();
    }
    xFile.Seek(0);
    ZEM::CUOFReaderContext xNodes;
    if (xNodes.Open(&xFile) && xNodes.GetRoot() != nullptr) {
        ChunkWalkNodes(*xNodes.GetRoot(), 0);
    }
    return 0;
}
