# make_package(<generator> <extension> <variable>): the package cpack makes of
# the build tree ${BUILD} with ${CPACK}, in a new ${WORK}; <variable> receives
# its path. Anything but exactly one package fails the test.
function(make_package generator extension variable)
    file(REMOVE_RECURSE "${WORK}")
    file(MAKE_DIRECTORY "${WORK}")
    execute_process(COMMAND "${CPACK}" -G ${generator} --config "${BUILD}/CPackConfig.cmake" -B "${WORK}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "cpack failed:\n${output}")
    endif()
    file(GLOB packages "${WORK}/*.${extension}")
    list(LENGTH packages count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "expected one .${extension}, found: ${packages}")
    endif()
    set(${variable} ${packages} PARENT_SCOPE)
endfunction()
