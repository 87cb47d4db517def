# velmora_check_layers(src): stops the configuration when a library of `src`
# includes a header of a library above it, or its neighbour's.
#
# Headers are included rooted at src/ ("browser/CFileBrowser.h"), so an
# include line shows the library it reaches. Each library includes only its
# own folder and those of the libraries below it.
#
# Run as a script it checks the folder ROOT names:
#   cmake -DROOT=<src> -P cmake/LayerCheck.cmake
include(${CMAKE_CURRENT_LIST_DIR}/LinkCheck.cmake)

# The folder, then what it may include besides itself.
set(velmora_layers
  "platform"
  "pdflib:platform"
  "engine:pdflib,platform"
  "controls:platform"
  "engine/ui:engine,controls,pdflib,platform"
  "settings:controls,engine,pdflib,platform"
  "filelists:engine,controls,pdflib,platform"
  "browser:filelists,engine,controls,pdflib,platform"
  "tools:browser,filelists,settings,engine,controls,pdflib,platform"
  "app:tools,browser,filelists,settings,engine,controls,pdflib,platform")
set(velmora_folders platform pdflib engine controls settings filelists browser tools app)

function(velmora_check_layers root)
  foreach(layer IN LISTS velmora_layers)
    string(REPLACE ":" ";" parts "${layer}")
    list(POP_FRONT parts folder)
    string(REPLACE "," ";" allowed "${parts}")
    string(REGEX REPLACE "/.*" "" top "${folder}")
    set(forbidden ${velmora_folders})
    list(REMOVE_ITEM forbidden ${top} ${allowed})
    velmora_glob(files ${root}/${folder}/*.h ${root}/${folder}/*.cpp)
    if(folder STREQUAL "engine")
      # The engine's windows are a library of their own, above the controls.
      list(FILTER files EXCLUDE REGEX "^${root}/engine/ui/")
    endif()
    velmora_forbid_folders(ROOT ${root} FILES ${files} FOLDERS ${forbidden})
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  velmora_check_layers(${ROOT})
endif()
