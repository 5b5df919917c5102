# Refuses an include that a layer must not have. Each source folder is one layer, and a file's
# layer is its folder: it includes only its own folder and the folders below it, and the plain
# layers hold no Qt, no CUPS and no system call (those sit behind platform/posix/), the batch
# program's printer no Qt.
# Run as a test: cmake -DSOURCE_DIR=<the source tree> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)

# The layers from the ground up, each a folder and what it may include besides the layers below
# it: "plain" (the standard library only), "no-qt" (the system and its libraries, no Qt) or "any".
set(layers
  platform plain
  platform/posix no-qt
  platform/cups no-qt
  platform/qt any
  bridge plain
  text plain
  settings plain
  output plain
  startup plain
  ui any
  programs any)
# Folders with sources that are no layer of the programs.
set(not_layers bench build fuzz tests tools)

set(system_headers "unistd\\.h|fcntl\\.h|dirent\\.h|spawn\\.h|poll\\.h|signal\\.h|sys/[a-z_]+\\.h")
set(qt_headers "Q[A-Za-z]*|Qt[A-Za-z]*/[A-Za-z]*")
# Each kind refuses the toolkit's and the system's headers it must not have, and the platform's
# halves that hold them.
set(plain_rule
    "^#include[ \t]*(<(${qt_headers}|${system_headers}|cups/[a-z]+\\.h)>|\"platform/(qt|cups)/)")
set(no-qt_rule "^#include[ \t]*(<(${qt_headers})>|\"platform/qt/)")

set(folders "")
set(kinds "")
list(LENGTH layers count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR k "${i} + 1")
  list(GET layers ${i} folder)
  list(GET layers ${k} kind)
  list(APPEND folders ${folder})
  list(APPEND kinds ${kind})
endforeach()

# The layer (index into `folders`) of a path relative to the source tree: the deepest listed
# folder that holds it; -1 when none does.
function(layer_of path out)
  set(found -1)
  set(depth -1)
  set(index 0)
  foreach(folder IN LISTS folders)
    if(path MATCHES "^${folder}/[^/]+$")
      string(LENGTH "${folder}" length)
      if(length GREATER depth)
        set(found ${index})
        set(depth ${length})
      endif()
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

set(violations "")

# Every folder of sources is a layer, so that a new one cannot slip past the check.
file(GLOB tops RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
set(all_sources "")
foreach(top IN LISTS tops)
  if(IS_DIRECTORY "${SOURCE_DIR}/${top}" AND NOT top IN_LIST not_layers
     AND NOT top MATCHES "^(build|\\.)")
    file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${top}/*.h"
         "${SOURCE_DIR}/${top}/*.cpp")
    list(APPEND all_sources ${sources})
  endif()
endforeach()
foreach(source IN LISTS all_sources)
  layer_of("${source}" layer)
  if(layer EQUAL -1)
    get_filename_component(folder "${source}" DIRECTORY)
    string(APPEND violations "\n  ${source}: its folder ${folder}/ is no layer of this check")
    continue()
  endif()
  list(GET folders ${layer} own_folder)
  list(GET kinds ${layer} kind)
  file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include" "#include" line "${line}")
    if(NOT kind STREQUAL "any" AND line MATCHES "${${kind}_rule}")
      string(APPEND violations "\n  ${source}: ${line} (the ${own_folder}/ layer is ${kind})")
    elseif(line MATCHES "^#include[ \t]*\"([^\"]+)\"")
      layer_of("${CMAKE_MATCH_1}" included)
      if(included GREATER layer)
        list(GET folders ${included} up)
        string(APPEND violations "\n  ${source}: ${line} (${up}/ is above ${own_folder}/)")
      endif()
    endif()
  endforeach()
endforeach()
if(NOT all_sources)
  message(FATAL_ERROR "no sources found in ${SOURCE_DIR}: is SOURCE_DIR right?")
endif()

if(violations)
  message(FATAL_ERROR "Includes that break the layering:${violations}")
endif()
message(STATUS "Every layer keeps to its includes")
