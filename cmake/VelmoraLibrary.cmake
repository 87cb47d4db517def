# velmora_library(<name> [EXCLUDE <regex>] [EXTRA <files>...])
#
# A static library of the calling folder: every .cpp file below it (less
# those whose path matches EXCLUDE) and the EXTRA files. Its headers are
# included rooted at src/ ("engine/compose/CPagePlacer.h"), so an include
# line shows the library, and the folder, it reaches.
function(velmora_library name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "EXTRA" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  add_library(${name} STATIC ${sources} ${ARG_EXTRA})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()
