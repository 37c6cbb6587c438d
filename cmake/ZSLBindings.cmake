# Script bindings are generated at build time from class descriptions by
# zsl/tools/zslbindgen.py, which runs on the build host in every build.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(ZSL_BINDGEN ${CMAKE_CURRENT_LIST_DIR}/../zsl/tools/zslbindgen.py)

# zsl_generate_bindings(target DESC files... [MANIFEST_DIR dir])
# Generates NAME.zslbind.h and NAME.zslbind.cpp for each NAME.desc into the
# target's build folder and compiles them into the target. With
# MANIFEST_DIR, a game batch's layout must equal dir/NAME.manifest.
function(zsl_generate_bindings target)
  cmake_parse_arguments(A "" "MANIFEST_DIR" "DESC" ${ARGN})
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/zslbind/${target})
  foreach(desc ${A_DESC})
    get_filename_component(desc_path ${desc} ABSOLUTE)
    get_filename_component(stem ${desc} NAME_WE)
    set(out_h ${out_dir}/${stem}.zslbind.h)
    set(out_cpp ${out_dir}/${stem}.zslbind.cpp)
    set(check_args "")
    set(check_deps "")
    if(A_MANIFEST_DIR)
      set(check_args --manifest-dir ${A_MANIFEST_DIR})
      set(check_deps ${A_MANIFEST_DIR}/${stem}.manifest)
    endif()
    add_custom_command(
      OUTPUT ${out_h} ${out_cpp}
      COMMAND Python3::Interpreter ${ZSL_BINDGEN} --out-dir ${out_dir} ${check_args} ${desc_path}
      DEPENDS ${desc_path} ${ZSL_BINDGEN} ${check_deps}
      COMMENT "Generating script bindings from ${stem}.desc"
      VERBATIM)
    target_sources(${target} PRIVATE ${out_h} ${out_cpp})
    # Every generated module uses the same file-scope table names.
    set_source_files_properties(${out_cpp} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  target_include_directories(${target} PRIVATE ${out_dir})
endfunction()
