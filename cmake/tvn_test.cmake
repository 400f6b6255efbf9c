# tvn_add_test(NAME name SOURCES ... [LIBS ...]): a GoogleTest program over the
# system code and the simulated PC, registered with CTest test by test.
function(tvn_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  # GoogleTest's header is most of what a test file costs to compile.
  target_precompile_headers(${T_NAME} PRIVATE <gtest/gtest.h>)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} tvn_system tvn_machine_bench tvn_sim GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${T_NAME} WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "TVN_BUILD_DIR=${CMAKE_BINARY_DIR};TVN_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# tvn_depend_on_built(target dep...): TARGET is built after each DEP that this
# build has (the DOS and UEFI programs and their emulators are optional).
function(tvn_depend_on_built target)
  foreach(dep ${ARGN})
    if(TARGET ${dep})
      add_dependencies(${target} ${dep})
    endif()
  endforeach()
endfunction()
