#pragma once
#include <cstdint>

// Block compression through zlib at a chosen level. Lengths are bytes; the
// in/out length gives the room of the destination and comes back as the
// bytes produced, 0 after a failure.
class YZip
{
public:
    // Told about every failed compression with the zlib result code; null
    // tells nobody. The Windows start-up (YStartUp) sets ShowFailureBoxes.
    using FailureHook = void (*)(int32_t p_iResult);
    // Returns the hook in place before.
    static FailureHook SetFailureHook(FailureHook p_pfHook);
#if defined(_WIN32)
    // Message boxes naming the failure.
    static void ShowFailureBoxes(int32_t p_iResult);
#endif

    YZip() = default;

    // Clamps to 0 (store only) .. 9 (smallest output).
    void SetLevel(int32_t p_iLevel);
    int32_t GetLevel() const
    {
        return m_iLevel;
    }

    // compress2 at the level; returns the zlib result code (0 on success).
    int32_t Compress(const void* p_pkSource, int32_t p_iSourceLen, void* po_pDest, int32_t& p_riDestLen) const;
    // uncompress; never writes more than the given room whatever the data
    // claims. Returns the zlib result code (0 on success).
    int32_t Uncompress(const void* p_pkSource, int32_t p_iSourceLen, void* po_pDest, int32_t& p_riDestLen) const;

private:
    static FailureHook ms_pfFailureHook;

    int32_t m_iLevel = 9;
};
