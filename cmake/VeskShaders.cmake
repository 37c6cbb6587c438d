# The engine's built-in shader programs are kept as Direct3D 9 shader
# assembly and turned into byte code at build time by Vesk0900/tools/
# veskshasm.py, which runs on the build host in every build (cross builds
# included). No compiled byte code is kept in the source tree.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(VESK_SHASM ${CMAKE_CURRENT_LIST_DIR}/../Vesk0900/tools/veskshasm.py)

# vesk_generate_shaders(target DIR dir HEADER include)
# Assembles every vsNN.vsh and psNN.psh of dir into one veskBuiltInShaders.cpp
# in the target's build folder (the two tables the header declares) and
# compiles it into the target. An assembly error stops the build with
# "file:line: error: ...".
function(vesk_generate_shaders target)
  cmake_parse_arguments(A "" "DIR;HEADER" "" ${ARGN})
  get_filename_component(dir ${A_DIR} ABSOLUTE)
  file(GLOB programs CONFIGURE_DEPENDS ${dir}/vs*.vsh ${dir}/ps*.psh)
  list(SORT programs)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/veskshaders/veskBuiltInShaders.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/veskshaders
    COMMAND ${Python3_EXECUTABLE} ${VESK_SHASM} --out ${out} --header ${A_HEADER} ${programs}
    DEPENDS ${programs} ${VESK_SHASM}
    COMMENT "Assembling the built-in shader programs"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

# vesk_embed_shader_sources(target DIR dir)
# The program texts as strings (vesktest::g_vpkVertexShaderSource and
# g_vpkPixelShaderSource by id) for tests that assemble them with D3DX and
# compare the byte code.
function(vesk_embed_shader_sources target)
  cmake_parse_arguments(A "" "DIR" "" ${ARGN})
  get_filename_component(dir ${A_DIR} ABSOLUTE)
  file(GLOB programs CONFIGURE_DEPENDS ${dir}/vs*.vsh ${dir}/ps*.psh)
  list(SORT programs)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/veskshaders/veskBuiltInShaderSources.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/veskshaders
    COMMAND ${Python3_EXECUTABLE} ${VESK_SHASM} --sources-out ${out} ${programs}
    DEPENDS ${programs} ${VESK_SHASM}
    COMMENT "Embedding the shader program texts for the tests"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

# vesk_add_shasm_test()
# The assembler's own check of its error reports (file:line, exit status).
function(vesk_add_shasm_test)
  add_test(NAME veskshasm_errors COMMAND ${Python3_EXECUTABLE} ${VESK_SHASM} --self-test)
  set_tests_properties(veskshasm_errors PROPERTIES LABELS veskCore)
endfunction()
