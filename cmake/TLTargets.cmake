# Common flags for the project's own targets. Third-party code is left alone.

# A static library needs no other library built first: without this, a
# library with generated sources waits for every library it uses, and the
# libraries build one after another.
set(CMAKE_OPTIMIZE_DEPENDENCIES ON)

if(WIN32)
  # No MinGW runtime DLLs beside the programs: Wine and Windows lack them.
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  # Readable stack walks in crash reports.
  add_compile_options(-gdwarf-4)
endif()

if(TL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
# The fuzz targets need the libraries' coverage; the tests linking the same
# libraries run without a fuzzer and ignore it.
if(TL_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND NOT WIN32)
  set(TL_FUZZ_COVERAGE ON)
endif()

if(TL_STRESS_VM_STACK)
  add_compile_definitions(ZSL_STRESS_STACK_MOVES)
endif()

function(tl_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# Unity builds: a library's sources are compiled in batches, so the headers
# they share (the Windows API, the standard library) are parsed once per batch
# instead of once per file. Portable and platform sources go to separate
# batches, so no portable file sees the macros of <windows.h>. Names at file
# scope (anonymous namespace, static) must differ across a library's files;
# a file that can't share a batch gets SKIP_UNITY_BUILD_INCLUSION.
option(TL_UNITY_BUILD "Compile the project's libraries in batches" ON)
set(TL_UNITY_BATCH_SIZE 16 CACHE STRING "Most sources per unity batch")

# tl_unity(target [BATCH size] PORTABLE files... WIN32 files...)
function(tl_unity target)
  cmake_parse_arguments(A "" "BATCH" "PORTABLE;WIN32" ${ARGN})
  if(NOT A_BATCH)
    set(A_BATCH ${TL_UNITY_BATCH_SIZE})
  endif()
  if(TL_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    tl_unity_batches(${target} portable ${A_BATCH} ${A_PORTABLE})
    tl_unity_batches(${target} win ${A_BATCH} ${A_WIN32})
  endif()
endfunction()

# Splits the files into batches of near-equal size, neighbours together.
function(tl_unity_batches target kind size)
  list(LENGTH ARGN count)
  math(EXPR batches "(${count} + ${size} - 1) / ${size}")
  set(i 0)
  foreach(src ${ARGN})
    math(EXPR batch "${i} * ${batches} / ${count}")
    set_property(SOURCE ${src} TARGET_DIRECTORY ${target} PROPERTY UNITY_GROUP ${target}_${kind}${batch})
    math(EXPR i "${i} + 1")
  endforeach()
endfunction()

# tl_library(name SOURCES ... [WIN32_SOURCES ...] [PUBLIC_INCLUDES ...]
#            [PRIVATE_INCLUDES ...] [LIBS ...] [WIN32_LIBS ...])
# Builds a static library. WIN32_SOURCES need the platform API and are left out
# of the native build. Headers other code includes sit in include/<lib>/
# (PUBLIC_INCLUDES, default include/); the rest stay in src/ (PRIVATE_INCLUDES,
# default src/), which only the library and its own tests see.
function(tl_library name)
  cmake_parse_arguments(A "" "" "SOURCES;WIN32_SOURCES;PUBLIC_INCLUDES;PRIVATE_INCLUDES;LIBS;WIN32_LIBS" ${ARGN})
  set(srcs ${A_SOURCES})
  if(WIN32)
    list(APPEND srcs ${A_WIN32_SOURCES})
  endif()
  if(NOT A_PUBLIC_INCLUDES)
    set(A_PUBLIC_INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  if(NOT A_PRIVATE_INCLUDES)
    set(A_PRIVATE_INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/src)
  endif()
  # A library whose folder holds no sources yet (for this platform) only
  # passes its libraries and existing headers on.
  if(NOT srcs)
    add_library(${name} INTERFACE)
    foreach(dir ${A_PUBLIC_INCLUDES})
      if(EXISTS ${dir})
        target_include_directories(${name} INTERFACE ${dir})
      endif()
    endforeach()
    target_link_libraries(${name} INTERFACE ${A_LIBS})
    if(WIN32)
      target_link_libraries(${name} INTERFACE ${A_WIN32_LIBS})
    endif()
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${A_PUBLIC_INCLUDES} PRIVATE ${A_PRIVATE_INCLUDES})
  set_target_properties(${name} PROPERTIES TL_PRIVATE_INCLUDES "${A_PRIVATE_INCLUDES}")
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  if(WIN32)
    target_link_libraries(${name} PUBLIC ${A_WIN32_LIBS})
  endif()
  tl_warnings(${name})
  if(TL_FUZZ_COVERAGE)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  if(WIN32)
    tl_unity(${name} PORTABLE ${A_SOURCES} WIN32 ${A_WIN32_SOURCES})
  else()
    tl_unity(${name} PORTABLE ${A_SOURCES})
  endif()
endfunction()

# tl_glob_split(portable_var win_var globs...)
# Collects sources recursively; files under a "win" folder need the platform
# API and go to the second list.
function(tl_glob_split out_portable out_win)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${ARGN})
  set(portable ${all})
  set(win ${all})
  list(FILTER portable EXCLUDE REGEX "/win/")
  list(FILTER win INCLUDE REGEX "/win/")
  set(${out_portable} ${portable} PARENT_SCOPE)
  set(${out_win} ${win} PARENT_SCOPE)
endfunction()

# tl_folder_library(name [LIBS ...])
# The library of the calling folder's src/ with the test program of its
# tests/, for folders that follow the layout as they stand; while src/ is
# empty it is an interface library, and no test program is made without tests.
function(tl_folder_library name)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  tl_glob_split(srcs win_srcs src/*.cpp)
  tl_library(${name} SOURCES ${srcs} WIN32_SOURCES ${win_srcs} LIBS ${A_LIBS})
  if(TL_BUILD_TESTS)
    tl_glob_split(tests win_tests tests/*.cpp)
    tl_test_exe(${name}_tests SOURCES ${tests} WIN32_SOURCES ${win_tests} LIBS ${name} WHITE_BOX ${name})
  endif()
endfunction()
