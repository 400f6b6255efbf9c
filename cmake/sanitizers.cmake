# Two instrumented configurations, each in a build directory of its own:
#   TVN_SANITIZE  every host program and test with AddressSanitizer and
#                 UndefinedBehaviorSanitizer (scripts/test --sanitize);
#   TVN_FUZZ      the libFuzzer targets of fuzz/ (clang++ only, scripts/fuzz),
#                 with the code under test instrumented for coverage.
option(TVN_SANITIZE "Build host programs and tests with ASan and UBSan" OFF)
option(TVN_FUZZ "Build the libFuzzer targets of fuzz/ (needs clang++)" OFF)

if(TVN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(TVN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TVN_FUZZ needs clang++ (CXX=clang++), not ${CMAKE_CXX_COMPILER_ID}")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
