# Checks that the folders of a source tree include one another only downwards.
#
#   cmake -DROOT=<folder> -DFLOORS=a,b,c -P check_include_floors.cmake
#
# FLOORS lists the tree's folders from the ground up, separated by commas. A file may include headers
# of its own folder and of the floors below it; an include that names a header
# of a higher floor, and a file in a folder the list does not name, fail the
# check with one line each. Includes are matched as written, relative to ROOT.
cmake_minimum_required(VERSION 3.20)

if(NOT ROOT OR NOT FLOORS)
  message(FATAL_ERROR "usage: cmake -DROOT=<folder> -DFLOORS=a,b -P check_include_floors.cmake")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
string(REPLACE "," ";" FLOORS "${FLOORS}")

# The floor of a path relative to ROOT: the index of the longest folder of
# FLOORS it lies in, or -1.
function(floor_of path result)
  set(best -1)
  set(best_length 0)
  set(index 0)
  foreach(folder IN LISTS FLOORS)
    string(LENGTH "${folder}/" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(head STREQUAL "${folder}/" AND length GREATER best_length)
      set(best ${index})
      set(best_length ${length})
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${result} ${best} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/*.h" "${ROOT}/*.cpp" "${ROOT}/*.inc")
set(faults 0)
foreach(source IN LISTS sources)
  floor_of("${source}" own)
  if(own EQUAL -1)
    message("${source}: its folder is on no floor")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  list(GET FLOORS ${own} own_folder)
  file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    if(NOT EXISTS "${ROOT}/${header}")
      continue()
    endif()
    floor_of("${header}" target)
    if(target GREATER own)
      list(GET FLOORS ${target} target_folder)
      message("${source}: includes ${header}, up from ${own_folder} to ${target_folder}")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) point up a floor")
endif()
