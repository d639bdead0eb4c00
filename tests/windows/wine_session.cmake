# Starts (ACTION=start) or ends (ACTION=stop) the wineserver of PREFIX.
# Every output goes to a file: a Wine service that kept ctest's pipe open
# would hold the whole run.
get_filename_component(wine_dir ${WINE} DIRECTORY)
find_program(wineserver NAMES wineserver HINTS ${wine_dir} /usr/lib/wine REQUIRED)
set(ENV{WINEPREFIX} ${PREFIX})
set(ENV{WINEDEBUG} -all)
set(ENV{LC_ALL} C.UTF-8)
set(log ${PREFIX}.log)
if(ACTION STREQUAL "start")
  file(MAKE_DIRECTORY ${PREFIX})
  # Fails when a server of this prefix runs already, which serves as well.
  execute_process(COMMAND ${wineserver} -p INPUT_FILE /dev/null OUTPUT_FILE ${log}
                  ERROR_FILE ${log})
  execute_process(COMMAND ${WINE} cmd /c exit INPUT_FILE /dev/null OUTPUT_FILE ${log}
                  ERROR_FILE ${log} RESULT_VARIABLE result TIMEOUT 100)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "wine cmd /c exit: ${result} (see ${log})")
  endif()
else()
  execute_process(COMMAND ${wineserver} -k INPUT_FILE /dev/null OUTPUT_FILE ${log}
                  ERROR_FILE ${log})
endif()
