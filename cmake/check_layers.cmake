# Refuses an include that a layer must not have: the plain layers hold no Qt, no CUPS and no
# system call (those sit behind platform/posix/), and the batch program's printer holds no Qt.
# Run as a test: cmake -DSOURCE_DIR=<the source tree> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)

set(system_headers "unistd\\.h|fcntl\\.h|dirent\\.h|spawn\\.h|poll\\.h|signal\\.h|sys/[a-z_]+\\.h")
set(qt_headers "Q[A-Za-z]*|Qt[A-Za-z]*/[A-Za-z]*")
set(plain_rule "#include[ \t]*(<(${qt_headers}|${system_headers}|cups/[a-z]+\\.h)>|\"platform/(qt|cups)/)")
set(no_qt_rule "#include[ \t]*(<(${qt_headers})>|\"platform/qt/)")

# Folders (relative to the source tree) that hold plain C++ only, and those that hold no Qt.
set(plain_folders platform text app/settings output bridge)
set(qt_free_folders platform/cups platform/posix)
# The start-up and the run state are plain too; the two program entries beside them are not.
set(plain_files app/startup.h app/startup.cpp app/run_state.h)

set(violations "")
function(check_file file rule)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include" "#include" line "${line}")
    if(line MATCHES "${rule}")
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
      string(APPEND violations "\n  ${shown}: ${line}")
    endif()
  endforeach()
  set(violations "${violations}" PARENT_SCOPE)
endfunction()

function(check_folder folder rule)
  file(GLOB sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    message(FATAL_ERROR "no sources found in ${folder}: is SOURCE_DIR right?")
  endif()
  foreach(source IN LISTS sources)
    check_file("${source}" "${rule}")
  endforeach()
  set(violations "${violations}" PARENT_SCOPE)
endfunction()

foreach(folder IN LISTS plain_folders)
  check_folder(${folder} "${plain_rule}")
endforeach()
foreach(folder IN LISTS qt_free_folders)
  check_folder(${folder} "${no_qt_rule}")
endforeach()
foreach(source IN LISTS plain_files)
  check_file("${SOURCE_DIR}/${source}" "${plain_rule}")
endforeach()

if(violations)
  message(FATAL_ERROR "Includes that break the layering:${violations}")
endif()
message(STATUS "Every layer keeps to its includes")
