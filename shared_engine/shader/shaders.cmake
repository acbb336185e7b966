# The engine's six shaders: GLSL sources beside this file, compiled to SPIR-V with glslc into the
# build tree's shader/ folder (MORLO_SHADER_DIR) and checked with spirv-val. The engine depends on
# them, so every program that links it finds its shaders built.
find_program(MORLO_GLSLC glslc REQUIRED)
find_program(MORLO_SPIRV_VAL spirv-val REQUIRED)

set(morlo_shader_src ${CMAKE_CURRENT_LIST_DIR})
set(morlo_shader_out ${CMAKE_CURRENT_BINARY_DIR}/shader)
file(MAKE_DIRECTORY ${morlo_shader_out})

# source file -> SPIR-V file the engine loads
set(morlo_shader_pairs
  "mesh.vert=vert.spv"
  "mesh.frag=frag.spv"
  "line.vert=line_vert.spv"
  "line.frag=line_frag.spv"
  "text.vert=text_vert.spv"
  "text.frag=text_frag.spv")

set(morlo_shader_outputs)
foreach(pair IN LISTS morlo_shader_pairs)
  string(REPLACE "=" ";" parts ${pair})
  list(GET parts 0 src)
  list(GET parts 1 spv)
  add_custom_command(
    OUTPUT ${morlo_shader_out}/${spv}
    COMMAND ${MORLO_GLSLC} --target-env=vulkan1.1 -Werror -o ${morlo_shader_out}/${spv} ${morlo_shader_src}/${src}
    COMMAND ${MORLO_SPIRV_VAL} --target-env vulkan1.1 ${morlo_shader_out}/${spv}
    DEPENDS ${morlo_shader_src}/${src}
    COMMENT "Shader ${src} -> ${spv}"
    VERBATIM)
  list(APPEND morlo_shader_outputs ${morlo_shader_out}/${spv})
endforeach()

add_custom_target(morlo_engine_shaders ALL DEPENDS ${morlo_shader_outputs})
add_dependencies(morlo_engine morlo_engine_shaders)
