#pragma once
// The terrain's change announcements as the shared model hears them: a map
// loaded ("TRMapLoa"), closed ("TRMapClo") or rectangles of it changed in
// height ("TRRctLCh"). The landscape raises them; listeners subscribe.
#include <cstdint>
#include <vector>

namespace ZEM {

// World units, both corners inside the change.
struct CTerrainRect
{
    float m_fX0 = 0.0f;
    float m_fY0 = 0.0f;
    float m_fX1 = 0.0f;
    float m_fY1 = 0.0f;
};

class ITerrainEventSink
{
public:
    virtual const char* GetSinkName() const = 0;
    virtual void OnTerrainEvent(const char* p_pkEvent, const std::vector<CTerrainRect>& p_krvRects) = 0;

protected:
    ~ITerrainEventSink() = default;
};

class CTerrainEvents
{
public:
    void Subscribe(ITerrainEventSink* p_pxSink);
    void Unsubscribe(ITerrainEventSink* p_pxSink);
    void Raise(const char* p_pkEvent, const std::vector<CTerrainRect>& p_krvRects = {});
    int32_t NumSinks() const { return static_cast<int32_t>(m_vpxSinks.size()); }

private:
    std::vector<ITerrainEventSink*> m_vpxSinks;
};

}  // namespace ZEM
