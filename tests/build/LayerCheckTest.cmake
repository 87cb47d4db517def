# The include rule of the libraries' layers, run on a copy of src/ with one
# include planted at a time: each row is the file planted, its include line,
# and what the rule must print ("" when it must let the copy pass).
#   cmake -DSOURCE=<project> -DSCRATCH=<folder> -P LayerCheckTest.cmake
#
# Fault guarded: a relative include ("../../app/frame/CMainFrame.h") let a lower
# library reach a higher one past the rule, and the build compiled it.
cmake_policy(VERSION 3.25)
set(rows
  "engine/job/CPlanted.cpp|#include \"../../app/frame/CMainFrame.h\"|by a path with \"..\""
  "engine/CPlanted.cpp|#include \"../app/frame/CMainFrame.h\"|by a path with \"..\""
  "pdflib/CPlanted.h|#  include <../platform/LocalFileName.h>|by a path with \"..\""
  "app/CPlanted.cpp|#include \"engine/../app/frame/CMainFrame.h\"|by a path with \"..\""
  "settings/CPlanted.cpp|#include \"engine/sources/../../../src/app/frame/CMainFrame.h\"|by a path with \"..\""
  "engine/job/CPlanted.cpp|#include \"app/frame/CMainFrame.h\"|must not include a header of app/"
  "engine/job/CPlanted.cpp|#include \"CMainFrame.h\"|includes CMainFrame.h by its bare name"
  "engine/job/CPlanted.cpp|#include \"platform/LocalFileName.h\"|"
  "app/CPlanted.cpp|#include \"engine/base/CGuiThreadCall.h\"|")

set(copy ${SCRATCH}/src)
file(REMOVE_RECURSE ${SCRATCH})
file(COPY ${SOURCE}/src/ DESTINATION ${copy} FILES_MATCHING PATTERN "*.h" PATTERN "*.cpp")

set(failures 0)
function(check label planted line expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${copy} -P ${SOURCE}/cmake/LayerCheck.cmake
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  # CMake wraps its messages at spaces.
  string(REGEX REPLACE "[ \n]+" " " said "${out}")
  if(expected STREQUAL "")
    if(NOT status EQUAL 0)
      message(SEND_ERROR "${label}: ${line} was refused: ${said}")
    endif()
  elseif(status EQUAL 0)
    message(SEND_ERROR "${label}: ${line} was not refused")
  else()
    string(FIND "${said}" "${expected}" at)
    string(FIND "${said}" "${copy}/${planted}" named)
    if(at EQUAL -1 OR named EQUAL -1)
      message(SEND_ERROR "${label}: ${line} was refused without naming the file and \"${expected}\": ${said}")
    endif()
  endif()
endfunction()

check("src/ as it is" "" "" "")
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 planted)
  list(GET row 1 line)
  list(LENGTH row fields)
  set(expected "")
  if(fields GREATER 2)
    list(GET row 2 expected)
  endif()
  file(WRITE ${copy}/${planted} "${line}\n")
  check("${planted}" "${planted}" "${line}" "${expected}")
  file(REMOVE ${copy}/${planted})
endforeach()
