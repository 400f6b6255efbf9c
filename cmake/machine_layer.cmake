# tvn_machine_layer(NAME name SOURCES ...): a host machine layer, the
# machine/machine.h of one kind of program, as an object library. The system
# code (tvn_system) calls the layer and the layer reaches into the system's
# window state, so the layer's objects go straight into each program that
# links it, ahead of the system library, with machine/host's objects beside
# them; such a program then links the system code with nothing else.
function(tvn_machine_layer)
  cmake_parse_arguments(L "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_library(${L_NAME} OBJECT ${L_SOURCES})
  target_include_directories(${L_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${L_NAME} PRIVATE -Wall -Wextra)
  target_sources(${L_NAME} INTERFACE $<TARGET_OBJECTS:tvn_machine_host>)
  target_link_libraries(${L_NAME} PUBLIC tvn_system ${L_LIBS})
endfunction()
