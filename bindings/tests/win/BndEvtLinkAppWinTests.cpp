// The application's event link: a script's placement request locks the
// placement checker of the application's object manager for its interval.
#include "bindings/bndClientEvents.h"
#include "clnApp/win/clnClientApp.h"
#include "clnObjects/clnObjList.h"
#include "clnObjects/clnObjPlaceCheckerCln.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(BndEvtLinkAppWin, APlacementRequestLocksTheApplicationsPlacementChecker)
{
    CClientApp xApp(false);
    bnd::IEvtLink* pxSaved = bnd::GetEvtLink();
    bnd::InstallAppEvtLink();
    cln::CObjPlaceCheckerCln& rxChecker = xApp.GetObjMgr().GetObjPlaceChecker();
    int64_t iNow = 5000;
    rxChecker.SetClock([&iNow] { return iNow; });
    ASSERT_FALSE(rxChecker.IsLocked());
    // Without a server link nothing is sent; the lock is taken all the same.
    bnd::SendPlaceObj(YStr("Hut"), Vec3(8.0F, 8.0F, 0.0F), Vec3(0.0F, 0.0F, 0.0F), CObjList(), false);
    EXPECT_TRUE(rxChecker.IsLocked());
    iNow += 200;
    EXPECT_FALSE(rxChecker.Check(YStr("Hut"), Vec3(8.0F, 8.0F, 0.0F), Vec3(0.0F, 0.0F, 0.0F)));
    EXPECT_TRUE(rxChecker.IsLocked());
    bnd::SetEvtLink(pxSaved);
}
