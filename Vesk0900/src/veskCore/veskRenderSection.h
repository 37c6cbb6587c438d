#pragma once
// CRenderSection: a named bracket around one renderer's drawing; the
// primitives drawn while it is current are counted for it in the frame
// statistics. Sections do not nest: End clears whatever is current and Begin
// replaces it. Code that may run inside another renderer's section uses
// BeginIfNone and ends only what it began.
#include <cstdint>

namespace Vesk {

class CDXGDevice;
class CFrameStats;

class CRenderSection
{
public:
    // Without statistics (or when the record is full) the index is -1 and
    // every operation does nothing.
    CRenderSection(const char* p_pkName, CFrameStats* p_pxStats);
    // The device's statistics; a null device gives index -1.
    CRenderSection(const char* p_pkName, CDXGDevice* p_pxDevice);

    void Begin();
    bool BeginIfNone();
    void End();

    int32_t GetIndex() const { return m_iIndex; }
    bool IsCurrent() const;

private:
    int32_t m_iIndex = -1;
    CFrameStats* m_pxStats = nullptr;
};

}  // namespace Vesk
