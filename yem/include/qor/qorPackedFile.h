#pragma once
#include "qor/qorChannel.h"
#include "qor/qorFileChannel.h"
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>

// One byte stream kept in a file as blocks, each stored plain or packed with
// zlib, behind a header and a block table guarded by CRC-32 checks. To its
// user it is one seekable stream of the unpacked bytes. Readers load and
// unpack a block when it is first touched and keep it, except that a read
// covering a whole block not yet kept unpacks it straight into the caller's
// buffer; writers hold every block in memory until Flush writes the whole
// file (version 2) at once.
//
// File layout, all words unsigned 32-bit little-endian:
//   header   version (1 or 2), total unpacked size, block count, header CRC
//            of the three words before it, and in version 2 the table CRC
//            over the block count and all entries;
//   table    per block: unpacked size, packed size, method (0 stored,
//            1 zlib), and in version 2 the CRC of the stored bytes;
//   blocks   the stored bytes of every block in table order, without gaps.
//
// The file beneath is any channel, so the format code is the same wherever
// the bytes come from; CPackedBlockFileChannel puts it on a file.
class CPackedBlockChannel : public CQorChannel
{
public:
    static constexpr uint32_t kiStored = 0;
    static constexpr uint32_t kiZlib = 1;
    static constexpr uint32_t kiDefaultBlockSize = 0x40000;
    static constexpr uint32_t kiLargestBlockSize = 0x40000000;
    static constexpr uint32_t kiVersionWritten = 2;

    // Block size and method apply to the blocks a writer appends. A block
    // size of 0 takes the default; larger ones than the largest are cut.
    explicit CPackedBlockChannel(uint32_t p_iBlockSize = kiDefaultBlockSize, uint32_t p_iMethod = kiZlib);
    // Flushes a writer.
    ~CPackedBlockChannel() override;

    // Reads and checks header and table of the file held by p_pxFile from
    // its offset 0; p_pkName names it in messages. The file channel must
    // outlive this channel's Close, which leaves it open. A file shorter
    // than 20 bytes is reported as "ERROR: Invalid file %s, %d bytes".
    // False, with the error text set and this channel closed, on any fault.
    bool OpenRead(CQorChannel* p_pxFile, const char* p_pkName);
    // Starts an empty stream; Flush writes the file at p_pxFile's position.
    // The file is not asked whether it is open: a memory channel opens on
    // its first write.
    bool OpenWrite(CQorChannel* p_pxFile);

    bool IsOpen() const override { return m_pxFile != nullptr; }
    // Stops at the end of the stream and at a block that fails to load;
    // the failure closes the channel.
    int32_t Read(void* po_pTarget, int32_t p_iCount) override;
    int32_t Write(const void* p_pkSource, int32_t p_iCount) override;

    uint32_t GetFlags() const override;
    int32_t Tell() const override { return static_cast<int32_t>(m_iPos); }
    // Readers stop at the end of the stream (a position equal to the size);
    // writers append blocks up to the position, which must stay below 2 GB.
    // Returns the position reached, -1 when closed.
    int32_t Seek(int32_t p_iPos) override;
    // The header's total for readers; for writers 0 until the flush.
    int32_t GetSize() const override { return static_cast<int32_t>(m_iTotal); }
    // Seeks to p_iSize and back: a writer grows, nothing shrinks. Returns
    // the position the first seek reached.
    int32_t SetSize(int32_t p_iSize) override;
    // A writer's stream ends at the furthest position it reached. The file
    // is written once; false when it could not be written whole.
    bool Flush() override;
    // Flushes, then closes; returns the flush result.
    bool Close() override;

    // "Corrupted file" after a read failure, else the null string.
    const YStr& GetError() const { return m_sError; }

protected:
    // The messages of this channel; they go nowhere unless overridden.
    virtual void ReportLine(const char* p_pkLine);
    virtual void ReportFatal(const char* p_pkText, const char* p_pkSourceFile, int32_t p_iSourceLine);
    // Close's last step, for owners of the file channel.
    virtual void CloseFile() {}

private:
    struct CBlock
    {
        CBlock() = default;
        ~CBlock();
        CBlock(const CBlock&) = delete;
        CBlock& operator=(const CBlock&) = delete;

        // Unpacked bytes once loaded or written; stored bytes after packing.
        uint8_t* m_pBytes = nullptr;
        uint32_t m_iUnpacked = 0;
        uint32_t m_iPacked = 0;
        uint32_t m_iMethod = 0;
        uint32_t m_iCrc = 0;
    };

    bool ReadHeader(uint32_t& po_iCount, uint32_t& po_iTableCrc);
    bool ReadTable(uint32_t p_iCount, uint32_t p_iTableCrc);
    bool CheckLayout() const;
    // Into po_pTarget when given (the block is then not kept), else into
    // the block's own buffer.
    bool LoadBlock(uint8_t* po_pTarget);
    bool ReadStored(const CBlock& p_krBlock, uint8_t* po_pTarget);
    bool LoadStored(CBlock& p_rxBlock, uint8_t* po_pTarget);
    bool LoadPacked(CBlock& p_rxBlock, uint8_t* po_pTarget);
    bool PackBlock(CBlock& p_rxBlock);
    bool WritePacked();
    void AppendBlock();
    void StepBack();
    void StepForward();
    uint32_t CurrentAvail() const;
    bool Fail();

    CQorChannel* m_pxFile = nullptr;
    YStr m_sName;
    uint32_t m_iVersion = 0;
    uint32_t m_iTotal = 0;
    DynArray<CBlock> m_xBlocks;
    uint32_t m_iPos = 0;
    uint32_t m_iBlockStart = 0;
    uint32_t m_iBlockFileOffset = 0;
    int32_t m_iCurrent = 0;
    uint32_t m_iBlockSize;
    uint32_t m_iMethod;
    // The furthest position a writer reached: where its stream ends.
    uint32_t m_iEnd = 0;
    bool m_bCanRead = false;
    bool m_bCanWrite = false;
    bool m_bWriteFailed = false;
    YStr m_sError;
};

// A packed-block channel on a file: readers open existing files with read
// sharing, writers create the file anew (truncating it) without sharing.
// Messages go to the debug output. (Windows)
class CPackedBlockFileChannel final : public CPackedBlockChannel
{
public:
    CPackedBlockFileChannel(const char* p_pkPath, bool p_bWrite, uint32_t p_iBlockSize = kiDefaultBlockSize,
                            uint32_t p_iMethod = kiZlib);
    ~CPackedBlockFileChannel() override;

protected:
    void ReportLine(const char* p_pkLine) override;
    void ReportFatal(const char* p_pkText, const char* p_pkSourceFile, int32_t p_iSourceLine) override;
    void CloseFile() override;

private:
    CFileChannel m_xFile;
};
