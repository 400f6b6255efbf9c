# Link-time optimisation of the host's hot path. A flash write on the bench is
# millions of register accesses, each a chain of calls across files: the system
# code's register slot, the machine layer, the simulated PC's port dispatch and
# the device. The libraries on that path keep ordinary code beside the
# compiler's intermediate form (-ffat-lto-objects), so every other program and
# test links them as before and only the programs named here are optimised
# across files. GCC only; not in the sanitizer and fuzzing builds.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT TVN_SANITIZE AND NOT TVN_FUZZ)
  set(TVN_HOST_LTO ON)
else()
  set(TVN_HOST_LTO OFF)
endif()

# tvn_lto_objects(target...): libraries on the hot path.
function(tvn_lto_objects)
  if(TVN_HOST_LTO)
    foreach(target ${ARGN})
      target_compile_options(${target} PRIVATE -flto=auto -ffat-lto-objects)
    endforeach()
  endif()
endfunction()

# tvn_lto_program(target...): programs whose speed is measured, linked from
# the intermediate form of those libraries.
function(tvn_lto_program)
  if(TVN_HOST_LTO)
    foreach(target ${ARGN})
      target_compile_options(${target} PRIVATE -flto=auto -ffat-lto-objects)
      target_link_options(${target} PRIVATE -flto=auto)
    endforeach()
  endif()
endfunction()
