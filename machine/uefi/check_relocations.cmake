# Stops the build when the linked UEFI object SO has a relocation other than a
# relative one: the image carries no symbols, so gnu-efi's start-up could not
# apply it.
#
# cmake -DREADELF=readelf -DSO=file.so -P check_relocations.cmake
execute_process(COMMAND ${READELF} --relocs --wide ${SO} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} could not list the relocations of ${SO}")
endif()
string(REGEX MATCHALL "R_X86_64_[A-Z0-9_]+" types "${listing}")
list(REMOVE_ITEM types R_X86_64_RELATIVE R_X86_64_NONE)
if(types)
  list(REMOVE_DUPLICATES types)
  message(FATAL_ERROR "${SO} has relocations that need symbols (${types}); the image carries none")
endif()
