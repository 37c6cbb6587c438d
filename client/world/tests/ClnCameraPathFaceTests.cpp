// The keyed camera path behind a sequence camera record: the record's eye
// follows the path's keys and its editor drawing reaches the path's lines.
#include "clnObjects/clnCameraInfo.h"
#include "clnObjects/clnCameraList.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjServices.h"
#include "clnWorld/clnCameraPathFace.h"
#include "zem/zemVisPath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class PathFaceServices : public cln::IObjServices
{
public:
    double GetGameTime() override { return m_fTime; }
    double m_fTime = 0.0;
};

class PathFaceLines : public ZEM::IVisPathLines
{
public:
    void DrawLine(const Vec3&, const Vec3&, uint32_t p_dwColor) override { m_vdwColors.push_back(p_dwColor); }
    std::vector<uint32_t> m_vdwColors;
};

}  // namespace

TEST(CameraPathAdapter, ARecordsEyeFollowsTheKeyedPath)
{
    PathFaceServices xServices;
    CObjMgr xMgr{xServices};
    xMgr.GetCameras().SetPathMaker(&cln::MakeCameraPathAdapter);
    CCameraInfo* pxCamera = xMgr.NewCamera();
    auto* pxPath = dynamic_cast<cln::CCameraPathAdapter*>(&pxCamera->UsePath());
    ASSERT_NE(pxPath, nullptr);
    EXPECT_DOUBLE_EQ(pxPath->GetStartTime(), 0.0);
    EXPECT_EQ(pxPath->NumPosKeys(), 0);

    cln::CCameraPath& rxPath = pxPath->GetPath();
    rxPath.AddPosKey(Vec3(0.0f, 0.0f, 0.0f), 0.0, cln::keCamInterpLinear);
    rxPath.AddPosKey(Vec3(0.0f, 20.0f, 0.0f), 2.0, cln::keCamInterpLinear);
    rxPath.UpdateEndTime();
    EXPECT_EQ(pxPath->NumPosKeys(), 2);
    EXPECT_DOUBLE_EQ(pxPath->GetEndTime(), 2.0);

    xServices.m_fTime = 1.0;
    xMgr.AnimateCameras();
    const Vec3 kvEye = pxCamera->GetEye()->GetPos();
    EXPECT_NEAR(kvEye.y, 10.0f, 1e-3f);
    EXPECT_NE(pxCamera->GetFlags() & CCameraInfo::kdwFlagAnimated, 0u);

    xServices.m_fTime = 5.0;
    xMgr.AnimateCameras();
    EXPECT_NEAR(pxCamera->GetEye()->GetPos().y, 20.0f, 1e-3f);

    // The path draws its line in the first colour.
    PathFaceLines xLines;
    pxCamera->DrawEditor(xLines);
    ASSERT_GT(xLines.m_vdwColors.size(), 2u);
    EXPECT_EQ(xLines.m_vdwColors[1], cln::CCameraList::kadwPathColours[0]);
}
