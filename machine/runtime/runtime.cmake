# The target-neutral part of the DOS and UEFI runtimes: the C headers the
# system code includes, the formatter, the string functions and the streams.
# Each target's build adds its own system calls (machine/runtime/system_calls.h).
set(TVN_RUNTIME_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/include)
set(TVN_RUNTIME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/format.cpp
    ${CMAKE_CURRENT_LIST_DIR}/machine_files.cpp
    ${CMAKE_CURRENT_LIST_DIR}/replace_file.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stream.cpp
    ${CMAKE_CURRENT_LIST_DIR}/string.cpp)
# The string functions alone (memcpy and memset, which the compiler may call).
set(TVN_RUNTIME_STRING_SOURCES ${CMAKE_CURRENT_LIST_DIR}/string.cpp)
