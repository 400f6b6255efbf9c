# tvn_add_test(NAME name SOURCES ... [LIBS ...]): a GoogleTest program over the
# system code and the simulated PC, registered with CTest test by test.
function(tvn_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  tvn_reuse_test_pch(${T_NAME})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} tvn_system tvn_machine_bench tvn_sim GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${T_NAME} WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "TVN_BUILD_DIR=${CMAKE_BINARY_DIR};TVN_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# The tests' own code (test files, fixtures, helpers) is compiled with -O1: its
# time goes into the programs and libraries it drives, which keep the build
# type's -O2, and with -O1 it takes a fifth less time to compile for the same
# test times. A Debug build keeps -O0.
set(TVN_TEST_OPTIMIZATION $<$<CONFIG:Release,RelWithDebInfo>:-O1>)

# tvn_reuse_test_pch(target): TARGET's sources include the one precompiled
# GoogleTest header of the tests (built with tvn_run_program,
# tests/CMakeLists.txt), not a copy of their own: GoogleTest's header is most of
# what a test file costs to compile, and building it costs as much as a test
# file. A precompiled header serves only compiles with its optimization level,
# so TARGET gets the tests' one.
function(tvn_reuse_test_pch target)
  target_precompile_headers(${target} REUSE_FROM tvn_run_program)
  target_compile_options(${target} PRIVATE ${TVN_TEST_OPTIMIZATION})
endfunction()

# tvn_add_test_helper(NAME name SOURCES ... [LIBS ...]): code that several test
# programs share (a fixture, a way to run a program), compiled once into a
# static library that each of them links. It registers no tests of its own:
# an archive member nothing refers to would be left out of the program.
function(tvn_add_test_helper)
  cmake_parse_arguments(H "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_library(${H_NAME} STATIC ${H_SOURCES})
  tvn_reuse_test_pch(${H_NAME})
  target_include_directories(${H_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${H_NAME} PUBLIC ${H_LIBS} GTest::gtest)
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
