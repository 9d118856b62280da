# cmake -DBUILD=<project build tree> -DWORK=<scratch>
#       [-DSIMAVR=<simavr>] -P check_firmware.cmake
#
# Installs the project into a scratch prefix and builds examples/firmware
# against it, as a user who copied it would: the HEX file is made from the
# tables, runs in simavr where simavr is given, and a second build does
# nothing.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

set(prefix "${WORK}/prefix")
set(firmware "${WORK}/firmware")
file(REMOVE_RECURSE "${WORK}")
run(install "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}")

# From the installed documentation, where the example and the FFT it
# assembles stand side by side.
set(example "${prefix}/share/doc/fft-tables/examples/firmware")
if(NOT EXISTS "${example}/CMakeLists.txt")
    message(FATAL_ERROR "the install lacks the firmware example")
endif()
run(configure "${CMAKE_COMMAND}" -S "${example}" -B "${firmware}" "-DCMAKE_PREFIX_PATH=${prefix}" -DFFT_N=64
    -DFFT_TONE=5)
run(first_build "${CMAKE_COMMAND}" --build "${firmware}")
if(NOT first_build MATCHES "Generating the FFT tables for N=64" OR NOT first_build MATCHES "Assembling")
    message(FATAL_ERROR "the first build did not make the tables and the HEX file:\n${first_build}")
endif()
file(READ "${firmware}/fft.hex" hex LIMIT 16)
if(NOT hex MATCHES "^:")
    message(FATAL_ERROR "no Intel HEX file was made:\n${first_build}")
endif()

run(second_build "${CMAKE_COMMAND}" --build "${firmware}")
if(second_build MATCHES "Generating" OR second_build MATCHES "Assembling")
    message(FATAL_ERROR "the second build did work again:\n${second_build}")
endif()

if(SIMAVR)
    # A program gone astray makes simavr wait for a debugger: hence the timeout.
    execute_process(COMMAND "${SIMAVR}" -m atmega2560 -f 16000000 fft.hex WORKING_DIRECTORY "${firmware}"
                    TIMEOUT 60 RESULT_VARIABLE result OUTPUT_VARIABLE sent ERROR_VARIABLE sent)
    if(NOT result EQUAL 0 OR NOT sent MATCHES "cycles [1-9][0-9]*")
        message(FATAL_ERROR "the firmware did not run to its cycle count (${result}):\n${sent}")
    endif()
endif()

# Copied alone, as its header invites, it stops at configure and names what
# to set; given the program, it builds.
set(alone "${WORK}/alone")
file(COPY "${example}/" DESTINATION "${alone}/source")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${alone}/source" -B "${alone}/build" "-DCMAKE_PREFIX_PATH=${prefix}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0 OR NOT output MATCHES "set FFT_SOURCE to the one to assemble")
    message(FATAL_ERROR "the firmware example copied alone did not stop at configure naming FFT_SOURCE (${result}):\n"
                        "${output}")
endif()
run(alone_configure "${CMAKE_COMMAND}" -S "${alone}/source" -B "${alone}/build" "-DCMAKE_PREFIX_PATH=${prefix}"
    "-DFFT_SOURCE=${prefix}/share/doc/fft-tables/examples/avr-fft/fft.asm" -DFFT_N=64)
run(alone_build "${CMAKE_COMMAND}" --build "${alone}/build")
message(STATUS "firmware example: tables and HEX file made once; copied alone, it names what to set")
