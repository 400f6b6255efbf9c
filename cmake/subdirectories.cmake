# tvn_add_subdirectories(): adds every folder below the current source folder
# that has a CMakeLists.txt of its own, in name order, so a new tool, test area
# or benchmark joins the build by its folder alone.
function(tvn_add_subdirectories)
  file(GLOB entries LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir ${entries})
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
