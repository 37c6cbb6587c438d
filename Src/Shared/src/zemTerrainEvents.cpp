/*
 * Keeps a list of terrain listeners and passes each raised event to them in the order they
 * subscribed. Null and repeated subscriptions are ignored, so a sink hears an event once.
 */
#include "zemTerrainEvents.h"

#include <algorithm>

namespace ZEM {

void CTerrainEvents::Subscribe(ITerrainEventSink* p_pxSink)
{
    if (p_pxSink != nullptr && std::find(m_vpxSinks.begin(), m_vpxSinks.end(), p_pxSink) == m_vpxSinks.end()) {
        m_vpxSinks.push_back(p_pxSink);
    }
}

void CTerrainEvents::Unsubscribe(ITerrainEventSink* p_pxSink)
{
    m_vpxSinks.erase(std::remove(m_vpxSinks.begin(), m_vpxSinks.end(), p_pxSink), m_vpxSinks.end());
}

// A sink that subscribes during a round is first told in the next one.
void CTerrainEvents::Raise(const char* p_pkEvent, const std::vector<CTerrainRect>& p_krvRects)
{
    // A sink may unsubscribe while it is told.
    const std::vector<ITerrainEventSink*> vpxSinks = m_vpxSinks;
    for (ITerrainEventSink* pxSink : vpxSinks) {
        pxSink->OnTerrainEvent(p_pkEvent, p_krvRects);
    }
}

}  // namespace ZEM
