/*
 * Lets a camera path draw through the ZEM debug line interface by wrapping the caller's line
 * drawer for the length of one call, and hands out path adapters that the caller owns.
 */
#include "clnWorld/clnCameraPathFace.h"

#include "zem/zemVisPath.h"

namespace {

// The record's debug lines as the path draws its own.
class CCamPathLinesOver : public cln::ICamPathLines
{
public:
    explicit CCamPathLinesOver(ZEM::IVisPathLines& p_rxLines) : m_rxLines(p_rxLines) {}
    void DrawLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_iColour) override
    {
        m_rxLines.DrawLine(p_krvFrom, p_krvTo, p_iColour);
    }

private:
    // Only borrowed, so the wrapper must not outlive the DrawDebug call that makes it.
    ZEM::IVisPathLines& m_rxLines;
};

}  // namespace

namespace cln {

void CCameraPathAdapter::DrawDebug(ZEM::IVisPathLines& p_rxLines, uint32_t p_dwPath, uint32_t p_dwKeys,
                                   uint32_t p_dwOther)
{
    (void)p_dwOther;
    CCamPathLinesOver xLines(p_rxLines);
    m_xPath.DrawDebug(xLines, p_dwPath, p_dwKeys);
}

std::unique_ptr<CCameraPathFace> MakeCameraPathAdapter()
{
    return std::make_unique<CCameraPathAdapter>();
}

}  // namespace cln
