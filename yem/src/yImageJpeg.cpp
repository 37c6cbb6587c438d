#include "yem/yImage.h"

#include "yImageBlock.h"
#include "yem/yFileOpen.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// Most memory libjpeg may take for itself: a multi-scan image needs its
// whole coefficient set, and a damaged header must not claim gigabytes.
const long kiLibraryMemory = 256L * 1024 * 1024;

// libjpeg's errors jump back to the call that set the jump, which only
// skips the library's own C frames: no destructor is ever passed over, and
// the library never ends the process.
struct CJpegErrors
{
    jpeg_error_mgr m_xManager;
    std::jmp_buf m_xJump;
    bool m_bTruncated;
};

[[noreturn]] void ErrorExit(j_common_ptr p_pxInfo)
{
    CJpegErrors* pxErrors = reinterpret_cast<CJpegErrors*>(p_pxInfo->err);
    // The text is formatted as the library expects, then dropped.
    char acText[JMSG_LENGTH_MAX];
    pxErrors->m_xManager.format_message(p_pxInfo, acText);
    std::longjmp(pxErrors->m_xJump, 1);
}

// Warnings are not shown. Data that ends before the image does (the file's
// end, or a marker where pixel data should be) marks the file as truncated:
// libjpeg would go on to make up the missing rows.
void EmitMessage(j_common_ptr p_pxInfo, int p_iLevel)
{
    CJpegErrors* pxErrors = reinterpret_cast<CJpegErrors*>(p_pxInfo->err);
    if (p_iLevel < 0) {
        ++pxErrors->m_xManager.num_warnings;
        const int iCode = pxErrors->m_xManager.msg_code;
        if (iCode == JWRN_JPEG_EOF || iCode == JWRN_HIT_MARKER) {
            pxErrors->m_bTruncated = true;
        }
    }
}

void OutputMessage(j_common_ptr) {}

void InstallErrors(CJpegErrors& po_rxErrors)
{
    jpeg_std_error(&po_rxErrors.m_xManager);
    po_rxErrors.m_xManager.error_exit = ErrorExit;
    po_rxErrors.m_xManager.emit_message = EmitMessage;
    po_rxErrors.m_xManager.output_message = OutputMessage;
    po_rxErrors.m_bTruncated = false;
}

// Everything one decoding touches, kept outside the frame that sets the
// jump so that nothing in that frame changes between the jump's setting and
// its use.
struct CDecodeJob
{
    jpeg_decompress_struct m_xInfo;
    CJpegErrors m_xErrors;
    FILE* m_pxFile;
    CImageFill* m_pxFill;
    int32_t m_iWidth;
    int32_t m_iHeight;
};

void ConvertRow(const JSAMPLE* p_pkSamples, uint8_t* po_pRow, uint32_t p_iWidth, int p_iComponents)
{
    if (p_iComponents == 3) {
        for (uint32_t x = 0; x < p_iWidth; ++x, p_pkSamples += 3, po_pRow += 3) {
            po_pRow[0] = p_pkSamples[2];
            po_pRow[1] = p_pkSamples[1];
            po_pRow[2] = p_pkSamples[0];
        }
        return;
    }
    for (uint32_t x = 0; x < p_iWidth; ++x, po_pRow += 3) {
        po_pRow[0] = po_pRow[1] = po_pRow[2] = p_pkSamples[x];
    }
}

bool ReadRows(CDecodeJob* p_pxJob)
{
    jpeg_decompress_struct& rxInfo = p_pxJob->m_xInfo;
    const size_t iRowBytes = static_cast<size_t>(rxInfo.output_width) * 3;
    p_pxJob->m_pxFill->SetFinal(iRowBytes * rxInfo.output_height);
    JSAMPARRAY pRow = (*rxInfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&rxInfo), JPOOL_IMAGE,
                                                  rxInfo.output_width * rxInfo.output_components, 1);
    while (rxInfo.output_scanline < rxInfo.output_height) {
        const size_t iRow = rxInfo.output_scanline;
        // Rows come in order; the block grows with them, so a header that
        // claims more than the data holds costs only what arrived.
        uint8_t* pPixels = p_pxJob->m_pxFill->Reserve((iRow + 1) * iRowBytes);
        if (pPixels == nullptr || jpeg_read_scanlines(&rxInfo, pRow, 1) != 1 || p_pxJob->m_xErrors.m_bTruncated) {
            return false;
        }
        ConvertRow(pRow[0], pPixels + iRow * iRowBytes, rxInfo.output_width, rxInfo.output_components);
    }
    return jpeg_finish_decompress(&rxInfo) != 0 && !p_pxJob->m_xErrors.m_bTruncated;
}

bool RunDecode(CDecodeJob* p_pxJob)
{
    jpeg_decompress_struct& rxInfo = p_pxJob->m_xInfo;
    if (setjmp(p_pxJob->m_xErrors.m_xJump) != 0) {
        jpeg_destroy_decompress(&rxInfo);
        return false;
    }
    jpeg_create_decompress(&rxInfo);
    rxInfo.mem->max_memory_to_use = kiLibraryMemory;
    jpeg_stdio_src(&rxInfo, p_pxJob->m_pxFile);
    jpeg_read_header(&rxInfo, FALSE);
    // Sizes and layout are checked before the library starts, which for a
    // multi-scan file already takes in all of its data.
    jpeg_calc_output_dimensions(&rxInfo);
    // Arithmetic coding is refused: the game's files never use it, and its
    // data can describe an image of any size in a few hundred bytes, every
    // row of which the library would then make.
    const bool bKnownLayout = (rxInfo.output_components == 1 || rxInfo.output_components == 3) && !rxInfo.arith_code;
    bool bDecoded = false;
    if (bKnownLayout && ImageSizeFits(rxInfo.output_width, rxInfo.output_height, 3)) {
        jpeg_start_decompress(&rxInfo);
        bDecoded = ReadRows(p_pxJob);
    }
    p_pxJob->m_iWidth = static_cast<int32_t>(rxInfo.output_width);
    p_pxJob->m_iHeight = static_cast<int32_t>(rxInfo.output_height);
    jpeg_destroy_decompress(&rxInfo);
    return bDecoded;
}

// As for decoding: nothing in the frame that sets the jump changes after.
struct CEncodeJob
{
    jpeg_compress_struct m_xInfo;
    CJpegErrors m_xErrors;
    FILE* m_pxFile;
    const uint8_t* m_pkRGB;
};

bool RunEncode(CEncodeJob* p_pxJob, int32_t p_iWidth, int32_t p_iHeight, int32_t p_iQuality)
{
    jpeg_compress_struct& rxInfo = p_pxJob->m_xInfo;
    if (setjmp(p_pxJob->m_xErrors.m_xJump) != 0) {
        jpeg_destroy_compress(&rxInfo);
        return false;
    }
    jpeg_create_compress(&rxInfo);
    jpeg_stdio_dest(&rxInfo, p_pxJob->m_pxFile);
    rxInfo.image_width = static_cast<JDIMENSION>(p_iWidth);
    rxInfo.image_height = static_cast<JDIMENSION>(p_iHeight);
    rxInfo.input_components = 3;
    rxInfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&rxInfo);
    jpeg_set_quality(&rxInfo, p_iQuality, TRUE);
    jpeg_start_compress(&rxInfo, TRUE);
    const size_t iRowBytes = static_cast<size_t>(p_iWidth) * 3;
    while (rxInfo.next_scanline < rxInfo.image_height) {
        // libjpeg's interface takes rows as writable although it only reads.
        JSAMPROW pRow = const_cast<JSAMPROW>(p_pxJob->m_pkRGB + rxInfo.next_scanline * iRowBytes);
        jpeg_write_scanlines(&rxInfo, &pRow, 1);
    }
    jpeg_finish_compress(&rxInfo);
    jpeg_destroy_compress(&rxInfo);
    return true;
}

}  // namespace

uint8_t* DecodeJPEGFile(FILE* p_pxFile, int32_t& po_riWidth, int32_t& po_riHeight)
{
    if (p_pxFile == nullptr) {
        return nullptr;
    }
    CImageFill xFill(0);
    CDecodeJob xJob;
    std::memset(&xJob, 0, sizeof xJob);
    InstallErrors(xJob.m_xErrors);
    xJob.m_xInfo.err = &xJob.m_xErrors.m_xManager;
    xJob.m_pxFile = p_pxFile;
    xJob.m_pxFill = &xFill;
    if (!RunDecode(&xJob)) {
        return nullptr;
    }
    uint8_t* pPixels = xFill.Detach(static_cast<size_t>(xJob.m_iWidth) * xJob.m_iHeight * 3);
    if (pPixels != nullptr) {
        po_riWidth = xJob.m_iWidth;
        po_riHeight = xJob.m_iHeight;
    }
    return pPixels;
}

bool EncodeJPEGFile(const YStr& p_krFileName, const uint8_t* p_pkRGB, int32_t p_iWidth, int32_t p_iHeight,
                    int32_t p_iQuality)
{
    if (p_pkRGB == nullptr || p_iWidth <= 0 || p_iHeight <= 0) {
        return false;
    }
    FILE* pxFile = yfopen(p_krFileName.c_str(), "wb");
    if (pxFile == nullptr) {
        return false;
    }
    CEncodeJob xJob;
    std::memset(&xJob, 0, sizeof xJob);
    InstallErrors(xJob.m_xErrors);
    xJob.m_xInfo.err = &xJob.m_xErrors.m_xManager;
    xJob.m_pxFile = pxFile;
    xJob.m_pkRGB = p_pkRGB;
    const bool bEncoded = RunEncode(&xJob, p_iWidth, p_iHeight, p_iQuality);
    return yfclose(pxFile) == 0 && bEncoded;
}

bool YImage::ReadJPEG(FILE* p_pxFile)
{
    Free();
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    uint8_t* pDecoded = DecodeJPEGFile(p_pxFile, iWidth, iHeight);
    if (pDecoded == nullptr) {
        return false;
    }
    // The decoder's buffer becomes the block, with its spare row and bytes.
    const size_t iBlock = (static_cast<size_t>(iWidth) * iHeight + iWidth) * 3 + 8;
    void* pBlock = std::realloc(pDecoded, iBlock);
    if (pBlock == nullptr) {
        std::free(pDecoded);
        return false;
    }
    m_iWidth = iWidth;
    m_iHeight = iHeight;
    SetFormatForBits(24);
    Adopt(static_cast<uint8_t*>(pBlock));
    return true;
}

bool YImage::SaveJPEG(const char* p_pkFileName, int32_t p_iQuality) const
{
    if (m_iWidth <= 0 || m_iHeight <= 0 || m_pPixels == nullptr) {
        return false;
    }
    CBlockPtr pRGB = AllocBlock(static_cast<size_t>(m_iPixelCount) * 3);
    if (pRGB == nullptr) {
        return false;
    }
    CopyConverted(pRGB.get(), m_iWidth * 3, 0x0000FF, 0x00FF00, 0xFF0000, 0);
    return EncodeJPEGFile(p_pkFileName, pRGB.get(), m_iWidth, m_iHeight, p_iQuality);
}
