#include "testing/tlStartUp.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

int main(int argc, char** argv)
{
#ifdef _WIN32
    // A failing test must end the process, never wait on an error dialog.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
#endif
    tltest::StartUp();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
