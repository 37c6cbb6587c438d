// The terrain heights over the mode's scape queries.
#include "clnObjects/clnScapeHeights.h"

#include "clnObjects/clnScapeQuery.h"

namespace cln {

// The source is asked anew on each call, so a change of query or map takes effect at once. No
// source, no query and no map all count as null.
const CScapeQuery* CScapeHeights::Query() const
{
    const CScapeQuery* pkQuery = m_xSource ? m_xSource() : nullptr;
    return pkQuery != nullptr && pkQuery->HasMap() ? pkQuery : nullptr;
}

// Null tells the caller beforehand that no heights are available.
const ZEM::IVisPathHeights* CScapeHeights::Get() const
{
    return Query() != nullptr ? this : nullptr;
}

float CScapeHeights::GetGroundHeight(float p_fX, float p_fY) const
{
    const CScapeQuery* pkQuery = Query();
    return pkQuery != nullptr ? pkQuery->GetHeight(p_fX, p_fY) : CScapeQuery::kfNoGround;
}

float CScapeHeights::GetSeaLevel() const
{
    const CScapeQuery* pkQuery = Query();
    return pkQuery != nullptr ? pkQuery->GetSeaLevel() : 0.0f;
}

}  // namespace cln
