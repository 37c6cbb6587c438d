set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
# Tests run under 64-bit Wine; the 32-bit target is compiled only.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
