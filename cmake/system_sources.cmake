# Collects the system code per folder. TVN_SYSTEM_SOURCES is what every target
# compiles (the freestanding images with their own flags); tvn_system is the
# host's static library of it.
set(TVN_SYSTEM_SOURCES "")
foreach(dir ${TVN_SYSTEM_DIRS})
  file(GLOB dir_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(APPEND TVN_SYSTEM_SOURCES ${dir_sources})
endforeach()

add_library(tvn_system STATIC ${TVN_SYSTEM_SOURCES})
target_include_directories(tvn_system PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(tvn_system PRIVATE ${TVN_SYSTEM_FLAGS})
tvn_lto_objects(tvn_system)
# The system code reaches the machine only through machine/machine.h and
# machine/exclusive_file.h, and links no implementation of them: each program
# links its machine layer (cmake/machine_layer.cmake).
