# The quoted includes of every source and header under SOURCE: each names a
# header by its path from src/, starting with a layer's folder, and never
# climbs with "..", so that the include roots each layer exports decide what
# the file sees (a path relative to the including file bypasses them). The
# windows and virtual backends include no header of the Linux backend's
# folder HOST: what backends share is in platform/portable/.
# System includes (<...>) are left alone. STAMP is touched when all pass.
# Each offender is an indented line, which the report keeps whole.
#
# cmake -DSOURCE=<src> -DHOST=<folder under src> -DSTAMP=<file> -P check_layer_includes.cmake
cmake_minimum_required(VERSION 3.25)
set(layers base platform common search screen verify driver)
set(backends platform/windows platform/virtual)
file(GLOB_RECURSE files RELATIVE ${SOURCE} ${SOURCE}/*.h ${SOURCE}/*.cpp)
list(SORT files)
set(wrong "")
foreach(file ${files})
  file(READ ${SOURCE}/${file} text)
  # Each match starts at a line's beginning: the newline before it.
  string(REGEX MATCHALL "\n[ \t]*#[ \t]*include[ \t]*\"[^\"\n]*\"" lines "\n${text}")
  foreach(line ${lines})
    string(REGEX REPLACE ".*\"([^\"]*)\"$" "\\1" header "${line}")
    string(REGEX MATCH "^[^/]*" folder "${header}")
    if(header MATCHES "\\.\\.")
      string(APPEND wrong "  ${file}: \"${header}\" climbs with ..\n")
    elseif(NOT header MATCHES "/" OR NOT folder IN_LIST layers)
      string(APPEND wrong "  ${file}: \"${header}\" does not start with a layer folder\n")
    endif()
    foreach(backend ${backends})
      if(file MATCHES "^${backend}/" AND header MATCHES "^${HOST}/")
        string(APPEND wrong "  ${file}: \"${header}\" is a header of the Linux backend ${HOST}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(wrong)
  message(FATAL_ERROR "Includes that bypass the layers:\n${wrong}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
