#include "win/zslVMErrorBox.h"
#include "zsl/zslProcess.h"
#include "zsl/zslVMError.h"

#include <gtest/gtest.h>

namespace {

// Only the wiring is checked: a test never opens a message box.
TEST(VMErrorBox, InstalledBoxReachesMonitorsMadeAfterwards)
{
    const CVMFatalHooks xSaved = VMFatalDefaults();
    UseVMErrorBoxes();
    {
        CZSLProcess xProcess;
        EXPECT_EQ(xProcess.GetMonitor().m_xHooks.m_pfnShowBox, &ShowVMErrorBox);
        EXPECT_FALSE(xProcess.GetMonitor().m_bShowMessageBoxes) << "boxes stay off until the host turns them on";
    }
    VMFatalDefaults() = xSaved;
}

}  // namespace
