# GoogleTest from Debian's source tree, built with the project's compiler.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(TL_TEST_UNITY_BATCH_SIZE 8 CACHE STRING "Most sources per unity batch of a test program")

# tl_test_exe(name SOURCES ... [WIN32_SOURCES ...] LIBS ... [WHITE_BOX lib...]
#             [DESKTOP])
# One test executable per library; ctest runs it as one test (under wine64
# through the cross-compiling emulator on Windows builds), beside the other
# programs' tests. Tests of a library named in WHITE_BOX also see its private
# headers. DESKTOP: its Windows tests move the cursor, use the clipboard or
# look for other processes' windows (the window-message transport), which
# every process of the session shares, so no two such programs run at once.
function(tl_test_exe name)
  cmake_parse_arguments(A "DESKTOP" "" "SOURCES;WIN32_SOURCES;LIBS;WHITE_BOX" ${ARGN})
  set(srcs ${A_SOURCES})
  if(WIN32)
    list(APPEND srcs ${A_WIN32_SOURCES})
  endif()
  # No test program while the library has no tests (for this platform).
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${A_LIBS} tl_testsupport GTest::gtest)
  # Test helpers of a library sit in its tests folder, also for tests/win.
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  foreach(lib ${A_WHITE_BOX})
    get_target_property(private_dirs ${lib} TL_PRIVATE_INCLUDES)
    target_include_directories(${name} PRIVATE ${private_dirs})
  endforeach()
  tl_warnings(${name})
  # Test code is most of the build time and runs fine unoptimised; the code
  # under test keeps the build type's flags.
  target_compile_options(${name} PRIVATE -O0 -g1)
  # GoogleTest's headers and the inline code every test instantiates again
  # are most of a test source's compile time: batches share them.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC takes a batch's sources for headers and flags each TEST_F on a
    # fixture in an anonymous namespace; in a source file that is right.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  if(WIN32)
    tl_unity(${name} BATCH ${TL_TEST_UNITY_BATCH_SIZE} PORTABLE ${A_SOURCES} WIN32 ${A_WIN32_SOURCES})
  else()
    tl_unity(${name} BATCH ${TL_TEST_UNITY_BATCH_SIZE} PORTABLE ${A_SOURCES})
  endif()
  if(NOT CMAKE_CROSSCOMPILING OR CMAKE_CROSSCOMPILING_EMULATOR)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    # The library's name, for "scripts/test.sh <kind> <library>".
    string(REGEX REPLACE "_tests$" "" label ${name})
    set_tests_properties(${name} PROPERTIES LABELS ${label})
    if(A_DESKTOP AND WIN32)
      set_tests_properties(${name} PROPERTIES RESOURCE_LOCK desktop)
    endif()
  endif()
endfunction()
