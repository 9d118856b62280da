# run(<output variable> <command>...): runs the command, and stops the check
# with its output if it fails; otherwise its output, standard error included.
function(run output_variable)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed (${result}): ${ARGN}\n${output}")
    endif()
    set(${output_variable} "${output}" PARENT_SCOPE)
endfunction()
