# Common flags for the project's own targets. Third-party code is left alone.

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

function(tl_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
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
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${A_PUBLIC_INCLUDES} PRIVATE ${A_PRIVATE_INCLUDES})
  set_target_properties(${name} PROPERTIES TL_PRIVATE_INCLUDES "${A_PRIVATE_INCLUDES}")
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  if(WIN32)
    target_link_libraries(${name} PUBLIC ${A_WIN32_LIBS})
  endif()
  tl_warnings(${name})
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
