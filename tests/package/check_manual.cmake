# cmake -DGROFF=<groff> -DPAGE=<man page> -P check_manual.cmake
# The page must render with no warning at all.
execute_process(COMMAND "${GROFF}" -man -ww -z "${PAGE}" RESULT_VARIABLE result ERROR_VARIABLE warnings)
if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "${PAGE} does not render cleanly (${result}):\n${warnings}")
endif()
