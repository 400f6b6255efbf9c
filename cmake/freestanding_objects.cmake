# tvn_compile_objects(OUT var DIR dir LABEL text FLAGS ... SOURCES ...
#                     [EXTRA_SOURCES ... EXTRA_FLAGS ...]): compiles each source
# with the host's compiler and FLAGS (and EXTRA_FLAGS for those also named in
# EXTRA_SOURCES) into DIR, outside CMake's own toolchain settings, for the
# programs that run without the host's C library (TVNPROG.COM, TVNPROG.EFI,
# bootpc.bin). VAR receives the objects in source order.
# The compiler's own freestanding headers (stdint.h, stdarg.h, stddef.h): the
# only system headers these programs see, next to -nostdinc.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
                OUTPUT_VARIABLE TVN_FREESTANDING_INCLUDE OUTPUT_STRIP_TRAILING_WHITESPACE)

function(tvn_compile_objects)
  cmake_parse_arguments(C "" "OUT;DIR;LABEL" "FLAGS;SOURCES;EXTRA_SOURCES;EXTRA_FLAGS" ${ARGN})
  file(MAKE_DIRECTORY ${C_DIR})
  set(objects "")
  foreach(src ${C_SOURCES})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    string(REPLACE "/" "_" obj_name ${rel})
    set(obj ${C_DIR}/${obj_name}.o)
    set(extra "")
    if(src IN_LIST C_EXTRA_SOURCES)
      set(extra ${C_EXTRA_FLAGS})
    endif()
    add_custom_command(
      OUTPUT ${obj}
      COMMAND ${CMAKE_CXX_COMPILER} ${C_FLAGS} ${extra} -MD -MF ${obj}.d -c ${src} -o ${obj}
      DEPENDS ${src}
      DEPFILE ${obj}.d
      COMMENT "${C_LABEL}: compiling ${rel}"
      VERBATIM)
    list(APPEND objects ${obj})
  endforeach()
  set(${C_OUT} ${objects} PARENT_SCOPE)
endfunction()
