# The build's include check over small source trees of one file each: which
# pass, and which fail naming the file and the include that bypasses the
# layers. The Linux backend's folder is platform/linux.
#
# cmake -DCHECK=<check_layer_includes.cmake> -DWORK=<dir> -P check_layer_includes_test.cmake
cmake_minimum_required(VERSION 3.25)
set(wrong "")

# The check over a tree holding only `file` with `text`; its outcome and what it said.
function(run_check file text)
  string(MD5 id "${file}${text}")
  set(tree ${WORK}/${id})
  file(REMOVE_RECURSE ${tree})
  file(WRITE ${tree}/${file} "// fixture\n${text}\nint fixture();\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${tree} -DHOST=platform/linux -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  set(result ${result} PARENT_SCOPE)
  set(said "${output}${errors}" PARENT_SCOPE)
endfunction()

function(fails file header text)
  run_check(${file} "${text}")
  string(FIND "${said}" "${file}: \"${header}\"" named)
  if(result EQUAL 0)
    string(APPEND wrong "${file} with ${header}: passed\n")
  elseif(named EQUAL -1)
    string(APPEND wrong "${file} with ${header}: failed without naming them:\n${said}\n")
  endif()
  set(wrong "${wrong}" PARENT_SCOPE)
endfunction()

function(passes file text)
  run_check(${file} "${text}")
  if(NOT result EQUAL 0)
    string(APPEND wrong "${file}: failed:\n${said}\n")
  endif()
  set(wrong "${wrong}" PARENT_SCOPE)
endfunction()

# Relative to the including file.
fails(platform/dos.cpp host/host_terminal.h [[#include "host/host_terminal.h"]])
fails(search/file_list.cpp ../screen/screen_layout.h [[#include "../screen/screen_layout.h"]])
fails(search/file_list.cpp search/../screen/screen_layout.h
      [[#include "search/../screen/screen_layout.h"]])
# A later include of the file, spaced out, with no folder.
fails(verify/list_lines.cpp list_lines.h [[#include "verify/list_lines.h"
  #  include "list_lines.h"]])
# A folder that only begins with a layer's name.
fails(common/program_state.cpp basement/text.h [[#include "basement/text.h"]])
# The windows and virtual backends including the Linux backend.
fails(platform/virtual/virtual_drives.cpp platform/linux/terminal/host_terminal.h
      [[#include "platform/linux/terminal/host_terminal.h"]])
fails(platform/virtual/virtual_screen.h platform/linux/files/host_files.h
      [[#include "platform/linux/files/host_files.h"]])
fails(platform/windows/console_display.cpp platform/linux/terminal/key_decoder.h
      [[#include "platform/linux/terminal/key_decoder.h"]])

passes(driver/program.cpp [[#include "driver/program.h"
#include <vector>
#include <../bits/odd.h>
#include "verify/verify_and_delete.h"]])
passes(platform/windows/console_display.cpp [[#include "platform/portable/cp437.h"]])
passes(platform/linux/terminal/host_terminal.cpp [[#include "platform/linux/terminal/key_decoder.h"]])

if(wrong)
  message(FATAL_ERROR "${wrong}")
endif()
