// The level editor's cone of an atmosphere emitter points along the
// emitter's direction and opens by its angle in degrees.
#include "clnAtmoConeFrame.h"
#include "veskCore/veskDebugShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(AtmoConeFrame, TheDebugConesAxisRunsAlongTheEmittersDirection)
{
    struct SCase
    {
        Vec3 m_vDir;
        Vec3 m_vAxisEnd;
    };
    // Apex (1, 2, 3), length 10: the first line runs along the axis.
    const SCase axCases[] = {
        {Vec3(1, 0, 0), Vec3(11, 2, 3)},   {Vec3(0, 5, 0), Vec3(1, 12, 3)}, {Vec3(0, 0, -2), Vec3(1, 2, -7)},
        {Vec3(-3, 0, 0), Vec3(-9, 2, 3)},  {Vec3(3, 4, 0), Vec3(7, 10, 3)}, {Vec3(0, 0, 0), Vec3(11, 2, 3)},
        {Vec3(NAN, 0, 1), Vec3(11, 2, 3)},
    };
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(testing::Message() << krCase.m_vDir.x << "," << krCase.m_vDir.y << "," << krCase.m_vDir.z);
        std::vector<Vec3> vxPoints;
        Vesk::DebugConeLines(Vec3(1, 2, 3), cln::AtmoConeOrientation(krCase.m_vDir), cln::AtmoConeRadians(90.0f), 10.0f,
                             vxPoints);
        ASSERT_GE(vxPoints.size(), 2u);
        EXPECT_NEAR(vxPoints[1].x, krCase.m_vAxisEnd.x, 1e-4f);
        EXPECT_NEAR(vxPoints[1].y, krCase.m_vAxisEnd.y, 1e-4f);
        EXPECT_NEAR(vxPoints[1].z, krCase.m_vAxisEnd.z, 1e-4f);
        // 90 degrees: the rim lies as far from the axis as the cone is long.
        const Vec3& krvRim = vxPoints[3];
        const float fOff = std::sqrt((krvRim.x - vxPoints[1].x) * (krvRim.x - vxPoints[1].x) +
                                     (krvRim.y - vxPoints[1].y) * (krvRim.y - vxPoints[1].y) +
                                     (krvRim.z - vxPoints[1].z) * (krvRim.z - vxPoints[1].z));
        EXPECT_NEAR(fOff, 10.0f, 1e-3f);
    }
}

}  // namespace
