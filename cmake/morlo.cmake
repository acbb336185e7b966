# Helpers that give every library the same shape: sources are the .cpp files of its folder, tests the
# *_test.cpp files of its tests/ folder (one binary per library), display tests the *_gpu_test.cpp files
# (a second binary, labelled "gpu", run under the test run's X server).

# morlo_library(<target> LABEL <label> [DEPS ...] [PRIVATE_DEPS ...] [SOURCE_DIRS ...] [TEST_DEPS ...])
function(morlo_library name)
  cmake_parse_arguments(ARG "" "LABEL" "DEPS;PRIVATE_DEPS;SOURCE_DIRS;TEST_DEPS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(sub IN LISTS ARG_SOURCE_DIRS)
    file(GLOB more CONFIGURE_DEPENDS ${dir}/${sub}/*.cpp)
    list(APPEND srcs ${more})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()

  if(MORLO_BUILD_TESTS AND IS_DIRECTORY ${dir}/tests)
    file(GLOB all_tests CONFIGURE_DEPENDS ${dir}/tests/*_test.cpp)
    file(GLOB gpu_tests CONFIGURE_DEPENDS ${dir}/tests/*_gpu_test.cpp)
    file(GLOB all_cpp CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
    set(plain_tests ${all_tests})
    set(helpers ${all_cpp})
    if(gpu_tests)
      list(REMOVE_ITEM plain_tests ${gpu_tests})
    endif()
    if(all_tests)
      list(REMOVE_ITEM helpers ${all_tests})
    endif()
    if(plain_tests)
      morlo_test_binary(${name}_tests "${ARG_LABEL}" "${plain_tests};${helpers}" "${name};${ARG_TEST_DEPS}")
    endif()
    if(gpu_tests AND MORLO_BUILD_GPU)
      morlo_test_binary(${name}_gpu_tests "gpu;${ARG_LABEL}" "${gpu_tests};${helpers}" "${name};${ARG_TEST_DEPS}")
    endif()
  endif()
endfunction()

# One GoogleTest binary, its cases discovered by CTest when the tests run.
function(morlo_test_binary target labels sources deps)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${deps} GTest::gmock GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${target} PRIVATE
    MORLO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    MORLO_BINARY_DIR="${PROJECT_BINARY_DIR}"
    MORLO_TEST_OUTPUT_DIR="${PROJECT_BINARY_DIR}/test_output")
  # The discovered cases' properties travel as a flat list, so several labels go comma-joined.
  string(REPLACE ";" "," joined_labels "${labels}")
  set(extra_properties)
  if("gpu" IN_LIST labels)
    # Display tests share one X server and read the screen back: one at a time, so no window lies
    # over another test's pixels.
    set(extra_properties RESOURCE_LOCK x_display)
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    PROPERTIES LABELS "${joined_labels}" TIMEOUT 300 ${extra_properties})
endfunction()

# Compile definitions that a library and its users see, whether or not it has sources yet.
function(morlo_public_definitions target)
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_compile_definitions(${target} INTERFACE ${ARGN})
  else()
    target_compile_definitions(${target} PUBLIC ${ARGN})
  endif()
endfunction()
