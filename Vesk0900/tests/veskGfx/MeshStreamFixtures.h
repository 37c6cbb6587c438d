/*
 * Lets a test feed hand-built mesh bytes to stream code and compare what comes out, without a
 * graphics device. CSubMeshFixture lays header, records, indices and tangents out in one vector
 * and points the header's references at the blocks. SCaptureStream joins a stream, a backend and a
 * writer: locks on the backend return pointers into its SCaptureBuffers, and Vertex, ReadFloat and
 * ReadWord read the bytes back afterwards.
 */
#pragma once
// A sub-mesh record with its blocks in one buffer, and a stream whose
// backend keeps every byte written, for the stream builder tests.
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskVertexFormats.h"
#include "veskGfx/veskObjRecords.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace meshfix {

// The record block, index block and tangent stream behind one SMeshSub.
class CSubMeshFixture
{
public:
    CSubMeshFixture(std::vector<uint8_t> p_vcRecords, std::vector<uint16_t> p_viIndices,
                    std::vector<uint8_t> p_vcTangents, uint32_t p_iVertexCount)
        : m_vcBytes(sizeof(Vesk::SMeshSub) + p_vcRecords.size() + 2 * p_viIndices.size() + p_vcTangents.size() + 8)
    {
        // The odd step below needs one byte more than the block sizes add up to; the 8 spare bytes
        // in the buffer size cover it.
        uint8_t* pcRecords = m_vcBytes.data() + sizeof(Vesk::SMeshSub);
        uint8_t* pcIndices = pcRecords + p_vcRecords.size() + 1;  // odd: blocks sit at any offset
        uint8_t* pcTangents = pcIndices + 2 * p_viIndices.size();
        std::memcpy(pcRecords, p_vcRecords.data(), p_vcRecords.size());
        std::memcpy(pcIndices, p_viIndices.data(), 2 * p_viIndices.size());
        if (!p_vcTangents.empty()) {
            std::memcpy(pcTangents, p_vcTangents.data(), p_vcTangents.size());
        }
        Vesk::SMeshSub* pxSub = Sub();
        pxSub->m_iVertexCount = p_iVertexCount;
        // Integer division: 7 indices would all be copied but count as 2 triangles.
        pxSub->m_iTriangleCount = static_cast<uint32_t>(p_viIndices.size() / 3);
        pxSub->m_xVertices.Set(pcRecords);
        pxSub->m_xTriangles.m_xFirst.Set(pcIndices);
        pxSub->m_xTriangles.m_iCount = static_cast<int32_t>(pxSub->m_iTriangleCount);
        // Without tangents m_xSecond keeps the zero bytes the vector was created with, so its
        // count is 0.
        if (!p_vcTangents.empty()) {
            pxSub->m_xSecond.m_xFirst.Set(pcTangents);
            pxSub->m_xSecond.m_iCount = static_cast<int32_t>(p_iVertexCount);
        }
    }

    Vesk::SMeshSub* Sub() { return reinterpret_cast<Vesk::SMeshSub*>(m_vcBytes.data()); }

private:
    std::vector<uint8_t> m_vcBytes;
};

struct SCaptureBuffers
{
    std::vector<uint8_t> m_vcVertices;
    std::vector<uint16_t> m_viIndices;
    int32_t m_iVertexLocks = 0;
};

class CCaptureBackend : public Vesk::IVStreamBackend
{
public:
    CCaptureBackend(SCaptureBuffers& p_rxBuffers, uint32_t p_iVertexBytes, uint32_t p_iIndices)
        : m_rxBuffers(p_rxBuffers)
    {
        // Places the writer does not touch keep this fill, which tells them apart from a written
        // zero.
        m_rxBuffers.m_vcVertices.assign(p_iVertexBytes, 0xCD);
        m_rxBuffers.m_viIndices.assign(p_iIndices, 0xCDCD);
    }
    bool HasVertexBuffer() const override { return true; }
    bool HasIndexBuffer() const override { return true; }
    // Adds the offset without a range check, so a lock must fit the byte count given to the
    // constructor.
    void* LockVertices(uint32_t p_iOffset, uint32_t, bool) override
    {
        ++m_rxBuffers.m_iVertexLocks;
        return m_rxBuffers.m_vcVertices.data() + p_iOffset;
    }
    uint16_t* LockIndices(uint32_t p_iOffset, uint32_t, bool) override
    {
        // The offset is in bytes and an index takes two: byte offset 12 is index 6.
        return m_rxBuffers.m_viIndices.data() + p_iOffset / 2;
    }
    bool UnlockVertices() override { return true; }
    bool UnlockIndices() override { return true; }
    int32_t Draw(Vesk::CDXGVStream&) override { return 1; }
    void Attach(Vesk::CDXGVStream&) override {}
    void Detach(Vesk::CDXGVStream&) override {}

private:
    SCaptureBuffers& m_rxBuffers;
};

// A stream of the format with a writer on it.
struct SCaptureStream
{
    // Declared before the stream, whose backend holds a reference to it. Members are destroyed in
    // reverse order, so the buffers outlast the stream and the writer.
    SCaptureBuffers m_xBuffers;
    YRefPtr<Vesk::CDXGVStream> m_xStream;
    Vesk::CVStreamWriter m_xWriter;

    SCaptureStream(int32_t p_iFormat, uint32_t p_iVertices, uint32_t p_iIndices)
    {
        const uint32_t iSize = Vesk::VertexFormatSize(p_iFormat);
        m_xStream =
            new Vesk::CDXGVStream(std::make_unique<CCaptureBackend>(m_xBuffers, iSize * p_iVertices, p_iIndices),
                                  p_iFormat, 4, p_iVertices, p_iIndices, 1, "MeshTest", "VStream");
        m_xWriter.SetStream(m_xStream.Get());
    }
    const uint8_t* Vertex(int32_t p_iIndex) const
    {
        return m_xBuffers.m_vcVertices.data() + size_t(p_iIndex) * Vesk::VertexFormatSize(m_xStream->GetFormat());
    }
};

inline float ReadFloat(const uint8_t* p_pkBytes, int32_t p_iOffset)
{
    float f;
    // Copied bytewise, since the offset need not be aligned for a float.
    std::memcpy(&f, p_pkBytes + p_iOffset, sizeof f);
    return f;
}

inline uint32_t ReadWord(const uint8_t* p_pkBytes, int32_t p_iOffset)
{
    uint32_t i;
    std::memcpy(&i, p_pkBytes + p_iOffset, sizeof i);
    return i;
}

}  // namespace meshfix
