// A library of the profiler's name that lacks "CreateIPollRecord".
#include <windows.h>

extern "C" __declspec(dllexport) int YProfilerStandInVersion()
{
    return 1;
}
