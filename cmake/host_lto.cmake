# Link-time optimisation of the host's hot path. A flash write on the bench is
# millions of register accesses, each a chain of calls across files: the system
# code's register slot, the machine layer, the simulated PC's port dispatch and
# the device. The libraries on that path keep ordinary code beside the
# compiler's intermediate form (-ffat-lto-objects), so every other program and
# test links them as before and only the programs named here are optimised
# across files, at -O3 (a twentieth less time per access than -O2). GCC only;
# not in the sanitizer and fuzzing builds.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT TVN_SANITIZE AND NOT TVN_FUZZ)
  set(TVN_HOST_LTO ON)
  # GCC's linker plugin optimises across files whenever it finds the
  # intermediate form, -flto or not, and a -fno-lto anywhere on the line wins:
  # every program but those of tvn_lto_program links the ordinary code.
  add_link_options($<$<NOT:$<BOOL:$<TARGET_PROPERTY:TVN_LTO_PROGRAM>>>:-fno-lto>)
else()
  set(TVN_HOST_LTO OFF)
endif()

# tvn_lto_objects(target...): libraries on the hot path.
function(tvn_lto_objects)
  if(TVN_HOST_LTO)
    foreach(target ${ARGN})
      target_compile_options(${target} PRIVATE -flto=auto -ffat-lto-objects -O3)
    endforeach()
  endif()
endfunction()

# tvn_lto_program(target...): programs whose speed is measured, linked from
# the intermediate form of those libraries.
function(tvn_lto_program)
  if(TVN_HOST_LTO)
    foreach(target ${ARGN})
      set_target_properties(${target} PROPERTIES TVN_LTO_PROGRAM ON)
      tvn_lto_objects(${target})
      # GCC 12 warns falsely at -O3 about the 4-byte SPI buffers once the
      # controllers' checks of the command length are out of its sight.
      target_link_options(${target} PRIVATE -flto=auto -Wno-stringop-overflow -Wno-stringop-overread)
    endforeach()
  endif()
endfunction()
