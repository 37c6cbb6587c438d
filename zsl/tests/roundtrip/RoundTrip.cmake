# The exporter's round trip: a tool exports e2e fixtures at build time; a
# test program compiles their C++ against a support header and checks that
# each exported Main prints its fixture's .out.
add_executable(zslc_export_tool ${CMAKE_CURRENT_LIST_DIR}/ExportTool.cpp)
target_link_libraries(zslc_export_tool PRIVATE zslc zsl yem)
tl_warnings(zslc_export_tool)

# Fixtures of values, strings, arrays of values and static calls (no
# procrefs, casts, super or run-time int overflow), run and compared.
set(zslc_rt_run arith statics valueparams refparams refresults control classes)
set(zslc_rt_dir ${CMAKE_CURRENT_BINARY_DIR}/roundtrip)
set(zslc_rt_e2e ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e)

function(zslc_rt_export out_var)
  set(sources)
  foreach(name ${ARGN})
    set(cpp ${zslc_rt_dir}/ZSLCPP_${name}.cpp)
    add_custom_command(OUTPUT ${cpp} ${zslc_rt_dir}/ZSLCPP_${name}.h ${zslc_rt_dir}/ZSLCPP_${name}_wrappers.h
      COMMAND zslc_export_tool ${zslc_rt_dir} rt_${name} ${zslc_rt_e2e}/${name}.zsl
      DEPENDS zslc_export_tool ${zslc_rt_e2e}/${name}.zsl
      COMMENT "Exporting ${name}.zsl" VERBATIM)
    set_source_files_properties(${cpp} PROPERTIES GENERATED TRUE
      COMPILE_OPTIONS "-include;${CMAKE_CURRENT_LIST_DIR}/ZslCppSupport.h;-include;${zslc_rt_dir}/ZSLCPP_${name}_wrappers.h")
    list(APPEND sources ${cpp})
  endforeach()
  set(${out_var} ${sources} PARENT_SCOPE)
endfunction()

zslc_rt_export(zslc_rt_run_sources ${zslc_rt_run})

# The table of the run fixtures' entry points, for the test program.
set(zslc_rt_table "// Generated: the round-trip fixtures and their exported Main.\n")
foreach(name ${zslc_rt_run})
  string(APPEND zslc_rt_table "#include \"ZSLCPP_${name}_wrappers.h\"\n#include \"ZSLCPP_${name}.h\"\n")
endforeach()
string(APPEND zslc_rt_table "#define ZSLC_RT_FIXTURES \\\n")
foreach(name ${zslc_rt_run})
  string(APPEND zslc_rt_table "  {\"${name}\", &rt_${name}::CMain::Main}, \\\n")
endforeach()
string(APPEND zslc_rt_table "\n")
file(GENERATE OUTPUT ${zslc_rt_dir}/RoundTripFixtures.h CONTENT "${zslc_rt_table}")

tl_test_exe(zslc_roundtrip_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/RoundTripTests.cpp ${zslc_rt_run_sources}
  LIBS yem)
target_include_directories(zslc_roundtrip_tests PRIVATE ${zslc_rt_dir})
target_compile_definitions(zslc_roundtrip_tests PRIVATE USE_ZSL_CPP ZSL_E2E_DIR="${zslc_rt_e2e}")
# The exported text is written for another compiler's pragmas, leaves
# locals unused and puts every condition in parentheses of its own.
target_compile_options(zslc_roundtrip_tests PRIVATE -Wno-unknown-pragmas -Wno-unused-variable
  -Wno-unused-but-set-variable)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(zslc_roundtrip_tests PRIVATE -Wno-parentheses-equality)
endif()
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/RoundTripTests.cpp PROPERTIES
  COMPILE_OPTIONS "-include;${CMAKE_CURRENT_LIST_DIR}/ZslCppSupport.h")

# The other fixtures' exports are compiled for syntax only, against
# declarations of the script's value types and runtime classes, in one
# namespace (each file is a unit of its own). Left out, each because the
# exported form is not C++ there:
#   assign: int and bitset methods outside the built-in table (ToChar, Get)
#     are written as member calls on scalars;
#   virtual: calls the base class through __super.
set(zslc_rt_syntax arrays errors matrices memberarrays objarrays procrefs rectcolor strings vectors)
set(zslc_rt_syntax_dir ${zslc_rt_dir}/syntax)
set(zslc_rt_syntax_outputs)
foreach(name ${zslc_rt_syntax})
  set(cpp ${zslc_rt_syntax_dir}/ZSLCPP_${name}.cpp)
  add_custom_command(OUTPUT ${cpp} ${zslc_rt_syntax_dir}/ZSLCPP_${name}.h
    ${zslc_rt_syntax_dir}/ZSLCPP_${name}_wrappers.h
    COMMAND zslc_export_tool ${zslc_rt_syntax_dir} zslc_syntax ${zslc_rt_e2e}/${name}.zsl
    DEPENDS zslc_export_tool ${zslc_rt_e2e}/${name}.zsl
    COMMENT "Exporting ${name}.zsl" VERBATIM)
  list(APPEND zslc_rt_syntax_outputs ${cpp})
  add_test(NAME zslc_roundtrip_syntax_${name}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -DUSE_ZSL_CPP -Wno-unknown-pragmas
      -I${CMAKE_SOURCE_DIR}/yem/include -I${zslc_rt_syntax_dir}
      -include ${CMAKE_CURRENT_LIST_DIR}/ZslCppSupport.h
      -include ${CMAKE_CURRENT_LIST_DIR}/ZslCppSyntaxSupport.h
      -include ${zslc_rt_syntax_dir}/ZSLCPP_${name}_wrappers.h ${cpp})
  set_tests_properties(zslc_roundtrip_syntax_${name} PROPERTIES LABELS zslc_roundtrip)
endforeach()
# Built with the round-trip test program, so "test.sh native zslc_roundtrip"
# has the exports to check.
add_custom_target(zslc_roundtrip_syntax ALL DEPENDS ${zslc_rt_syntax_outputs})
add_dependencies(zslc_roundtrip_tests zslc_roundtrip_syntax)
