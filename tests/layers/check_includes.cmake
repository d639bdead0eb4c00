# One layer's includes: a probe file that includes each header of HEADERS
# is compiled with the include roots the layer's own files compile with. A
# header of a layer the layer may use must compile; any other must not be
# found. Every header named must exist in the source tree, so that a header
# that moved cannot pass for one that is not found.
#
# cmake -DCOMPILER=... -DROOTS=a|b -DSOURCE=<src> -DWORK=<dir>
#       -DALLOWED=x|y -DHEADERS=x|y|z -P check_includes.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" roots "${ROOTS}")
string(REPLACE "|" ";" allowed "${ALLOWED}")
string(REPLACE "|" ";" headers "${HEADERS}")
set(flags -std=c++20 -fsyntax-only)
foreach(root ${roots})
  list(APPEND flags -I${root})
endforeach()
file(MAKE_DIRECTORY ${WORK})
set(wrong "")
foreach(header ${headers})
  if(NOT EXISTS ${SOURCE}/${header})
    string(APPEND wrong "${header}: not in the source tree\n")
    continue()
  endif()
  string(MAKE_C_IDENTIFIER ${header} probe)
  file(WRITE ${WORK}/${probe}.cpp "#include \"${header}\"\n")
  execute_process(COMMAND ${COMPILER} ${flags} ${WORK}/${probe}.cpp
                  RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
  if(header IN_LIST allowed)
    if(NOT result EQUAL 0)
      string(APPEND wrong "${header}: may be included, but does not compile:\n${errors}\n")
    endif()
  elseif(result EQUAL 0)
    string(APPEND wrong "${header}: lies above or beside this layer, yet it is found\n")
  elseif(NOT errors MATCHES "${header}: No such file or directory")
    string(APPEND wrong "${header}: fails for another reason than not being found:\n${errors}\n")
  endif()
endforeach()
if(wrong)
  message(FATAL_ERROR "${wrong}")
endif()
