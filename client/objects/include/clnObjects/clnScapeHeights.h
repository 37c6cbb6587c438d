#pragma once
// The ground height and sea level the shared paths, projectiles, effects and
// sequences snap to: the current mode's terrain. The source is looked up at
// each call, since modes and maps come and go.
#include "zem/zemVisPath.h"

#include <functional>

namespace cln {

class CScapeQuery;

class CScapeHeights : public ZEM::IVisPathHeights
{
public:
    // The current mode's terrain queries; null without a mode.
    using QuerySource = std::function<const CScapeQuery*()>;

    explicit CScapeHeights(QuerySource p_xSource) : m_xSource(std::move(p_xSource)) {}
    virtual ~CScapeHeights() = default;

    // This, while the source has a map loaded; null otherwise, so callers
    // keep their values rather than snap to an empty terrain.
    const ZEM::IVisPathHeights* Get() const;

    float GetGroundHeight(float p_fX, float p_fY) const override;
    float GetSeaLevel() const override;

private:
    const CScapeQuery* Query() const;

    QuerySource m_xSource;
};

}  // namespace cln
