#pragma once
// A byte buffer with an end (bytes held) and a read position. It grows in
// 16 KB steps as bytes come and gives memory back once emptied after an
// unusually large message, so a quiet link holds little.
#include <cstdint>
#include <memory>

class CNetBuffer
{
public:
    static constexpr int32_t kiGrowStep = 16384;
    // Emptied buffers larger than this are released.
    static constexpr int32_t kiKeepBytes = 1048576;
    // No buffer grows beyond this.
    static constexpr int64_t kiMaxBytes = 1073741824;

    // Room for p_iBytes; false (nothing changed) past kiMaxBytes or when
    // memory runs out.
    bool Reserve(int64_t p_iBytes);
    // Reserves and copies to the end; false when the room cannot be had.
    bool Append(const void* p_pkBytes, int32_t p_iCount);
    // Copies up to p_iCount unread bytes and moves the read position;
    // returns the count copied.
    int32_t Read(void* po_pTarget, int32_t p_iCount);
    // Moves the read position over up to p_iCount unread bytes.
    void Skip(int32_t p_iCount);
    // Removes the first p_iCount bytes held, moving the rest to the front.
    void DropFront(int32_t p_iCount);
    // End and read position to 0; large buffers are released.
    void Clear();

    uint8_t* GetData() { return m_pData.get(); }
    const uint8_t* GetData() const { return m_pData.get(); }
    int32_t GetEnd() const { return m_iEnd; }
    int32_t GetPos() const { return m_iPos; }
    int32_t GetUnread() const { return m_iEnd - m_iPos; }
    int32_t GetCapacity() const { return m_iCapacity; }
    // The caller has written bytes up to the reserved room.
    void SetEnd(int32_t p_iEnd) { m_iEnd = p_iEnd; }
    void SetPos(int32_t p_iPos) { m_iPos = p_iPos; }

private:
    std::unique_ptr<uint8_t[]> m_pData;
    int32_t m_iCapacity = 0;
    int32_t m_iEnd = 0;
    int32_t m_iPos = 0;
};
