# tvn_compile_objects(OUT var DIR dir LABEL text FLAGS ... SOURCES ...
#                     [EXTRA_SOURCES ... EXTRA_FLAGS ...] [OWNER target OWNERS_OUT var]):
# compiles each source with the host's compiler and FLAGS (and EXTRA_FLAGS for
# those also named in EXTRA_SOURCES) into DIR, outside CMake's own toolchain
# settings, for the programs that run without the host's C library
# (TVNPROG.COM, TVNPROG.EFI, bootpc.bin). VAR receives the objects in source
# order.
# Programs that share DIR share its objects: a source that an earlier call
# already compiled there is not compiled again (it must have the same flags).
# OWNER names the target that will build this call's objects; OWNERS_OUT
# receives the other targets whose objects the call reuses, which OWNER must
# depend on, so that each object has one target that builds it.
# The compiler's own freestanding headers (stdint.h, stdarg.h, stddef.h): the
# only system headers these programs see, next to -nostdinc.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
                OUTPUT_VARIABLE TVN_FREESTANDING_INCLUDE OUTPUT_STRIP_TRAILING_WHITESPACE)

function(tvn_compile_objects)
  cmake_parse_arguments(C "" "OUT;DIR;LABEL;OWNER;OWNERS_OUT" "FLAGS;SOURCES;EXTRA_SOURCES;EXTRA_FLAGS" ${ARGN})
  file(MAKE_DIRECTORY ${C_DIR})
  set(objects "")
  set(owners "")
  foreach(src ${C_SOURCES})
    # Generated sources (a mutated copy in the build tree) are named by their place there.
    file(RELATIVE_PATH rel ${CMAKE_BINARY_DIR} ${src})
    if(rel MATCHES "^\\.\\./")
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    else()
      set(rel built/${rel})
    endif()
    string(REPLACE "/" "_" obj_name ${rel})
    set(obj ${C_DIR}/${obj_name}.o)
    set(flags ${C_FLAGS})
    if(src IN_LIST C_EXTRA_SOURCES)
      list(APPEND flags ${C_EXTRA_FLAGS})
    endif()
    list(APPEND objects ${obj})
    string(MAKE_C_IDENTIFIER "${obj}" key)
    get_property(known GLOBAL PROPERTY TVN_OBJECT_FLAGS_${key} SET)
    if(known)
      get_property(known_flags GLOBAL PROPERTY TVN_OBJECT_FLAGS_${key})
      if(NOT known_flags STREQUAL flags)
        message(FATAL_ERROR "${rel} is compiled into ${C_DIR} with two sets of flags:\n"
                            "${known_flags}\n${flags}")
      endif()
      get_property(owner GLOBAL PROPERTY TVN_OBJECT_OWNER_${key})
      if(NOT owner STREQUAL C_OWNER)
        list(APPEND owners ${owner})
      endif()
      continue()
    endif()
    set_property(GLOBAL PROPERTY TVN_OBJECT_FLAGS_${key} "${flags}")
    set_property(GLOBAL PROPERTY TVN_OBJECT_OWNER_${key} "${C_OWNER}")
    add_custom_command(
      OUTPUT ${obj}
      COMMAND ${CMAKE_CXX_COMPILER} ${flags} -MD -MF ${obj}.d -c ${src} -o ${obj}
      DEPENDS ${src}
      DEPFILE ${obj}.d
      COMMENT "${C_LABEL}: compiling ${rel}"
      VERBATIM)
  endforeach()
  set(${C_OUT} ${objects} PARENT_SCOPE)
  if(C_OWNERS_OUT)
    list(REMOVE_DUPLICATES owners)
    set(${C_OWNERS_OUT} ${owners} PARENT_SCOPE)
  endif()
endfunction()
