# cmake -DSOURCE=<project source> -DBUILD=<project build tree> -DWORK=<scratch>
#       [-DCPACK=<cpack>] -P check.cmake
#
# Installs the project into a scratch prefix, then configures and builds the
# downstream project of this directory against it; checks the tables, that a
# second build leaves them alone, that a changed N remakes them, and that an N
# the program rejects fails the build with the program's message; a new
# program remakes them all.
cmake_minimum_required(VERSION 3.25)

function(run)
    cmake_parse_arguments(arg "MAY_FAIL" "RESULT;OUTPUT" "COMMAND" ${ARGN})
    execute_process(COMMAND ${arg_COMMAND} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT arg_MAY_FAIL AND NOT result EQUAL 0)
        message(FATAL_ERROR "failed (${result}): ${arg_COMMAND}\n${output}")
    endif()
    if(arg_RESULT)
        set(${arg_RESULT} "${result}" PARENT_SCOPE)
    endif()
    if(arg_OUTPUT)
        set(${arg_OUTPUT} "${output}" PARENT_SCOPE)
    endif()
endfunction()

function(expect_first_line file expected)
    file(READ "${file}" head LIMIT 200)
    string(FIND "${head}" "\n" end)
    string(SUBSTRING "${head}" 0 ${end} first)
    string(REGEX REPLACE "\r$" "" first "${first}")
    if(NOT first STREQUAL expected)
        message(FATAL_ERROR "${file}: first line \"${first}\", expected \"${expected}\"")
    endif()
endfunction()

set(prefix "${WORK}/prefix")
set(downstream "${WORK}/downstream")
file(REMOVE_RECURSE "${WORK}")

run(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}")
foreach(installed bin/fft-tables share/man/man1/fft-tables.1.gz share/doc/fft-tables/README.md
                  share/doc/fft-tables/LICENSE share/doc/fft-tables/CHANGELOG.md
                  lib/cmake/fft-tables/fft-tablesConfig.cmake lib/cmake/fft-tables/fft-tablesConfigVersion.cmake)
    if(NOT EXISTS "${prefix}/${installed}")
        message(FATAL_ERROR "the install lacks ${installed}")
    endif()
endforeach()
# Every link of the installed README and guides leads to a file installed
# beside the document.
set(docs "${prefix}/share/doc/fft-tables")
foreach(document README.md doc/generator.md doc/avr-fft.md doc/web-page.md)
    file(READ "${docs}/${document}" text)
    get_filename_component(folder "${docs}/${document}" DIRECTORY)
    string(REGEX MATCHALL "\\]\\([^)]+\\)" links "${text}")
    # Without the bracket, which a CMake list would take for its own.
    string(REPLACE "](" "(" links "${links}")
    foreach(link IN LISTS links)
        string(REGEX REPLACE "^\\((.*)\\)$" "\\1" target "${link}")
        # A section of a file: the file must be there. A section of the
        # document itself always is.
        string(REGEX REPLACE "#.*$" "" target "${target}")
        if(NOT target STREQUAL "" AND NOT target MATCHES "^[a-z]+:" AND NOT EXISTS "${folder}/${target}")
            message(FATAL_ERROR "the installed ${document} links to ${target}, which is not installed")
        endif()
    endforeach()
endforeach()

# The Debian package's own documents stay out of a plain install.
foreach(absent share/doc/fft-tables/copyright share/doc/fft-tables/changelog.gz)
    if(EXISTS "${prefix}/${absent}")
        message(FATAL_ERROR "a plain install holds ${absent}")
    endif()
endforeach()

run(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}/tests/downstream" -B "${downstream}" "-DCMAKE_PREFIX_PATH=${prefix}")
run(COMMAND "${CMAKE_COMMAND}" --build "${downstream}" OUTPUT first_build)

foreach(set IN ITEMS "tables-small;64" "tables-1024;1024")
    list(GET set 0 directory)
    list(GET set 1 n)
    set(tables "${downstream}/${directory}")
    expect_first_line("${tables}/bitrev.txt" "\t;Bit reversion for N=${n}, word constants")
    expect_first_line("${tables}/sincos.txt" "\t;sin(w), cos(w) values for w=<0,pi) for N=${n} [fx 1.15]")
    expect_first_line("${tables}/windows.txt" "\t;Hanning window for N=${n} [fx 1.15]")
endforeach()

# Nothing changed: the generator must not run again, which its own line in
# the build's output would show.
run(COMMAND "${CMAKE_COMMAND}" --build "${downstream}" OUTPUT second_build)
if(second_build MATCHES "Generating the FFT tables")
    message(FATAL_ERROR "the second build ran the generator again:\n${second_build}")
endif()

# A new N remakes that set alone.
run(COMMAND "${CMAKE_COMMAND}" -DSMALL_N=128 "${downstream}")
run(COMMAND "${CMAKE_COMMAND}" --build "${downstream}" OUTPUT third_build)
expect_first_line("${downstream}/tables-small/bitrev.txt" "\t;Bit reversion for N=128, word constants")
if(third_build MATCHES "N=1024")
    message(FATAL_ERROR "a new N for one set remade the other:\n${third_build}")
endif()

# A new program remakes every set. The pause lets a file system that keeps
# whole seconds see the program as newer than the tables.
execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1.1)
file(TOUCH "${prefix}/bin/fft-tables")
run(COMMAND "${CMAKE_COMMAND}" --build "${downstream}" OUTPUT fourth_build)
if(NOT fourth_build MATCHES "N=128" OR NOT fourth_build MATCHES "N=1024")
    message(FATAL_ERROR "a new program did not remake the tables:\n${fourth_build}")
endif()

# An N that is not a power of two fails the build, with the program's message.
run(COMMAND "${CMAKE_COMMAND}" -DSMALL_N=12 "${downstream}")
run(COMMAND "${CMAKE_COMMAND}" --build "${downstream}" MAY_FAIL RESULT result OUTPUT failed_build)
if(result EQUAL 0 OR NOT failed_build MATCHES "Error - ivalid parameter value! Only powers of 2.")
    message(FATAL_ERROR "a bad N did not fail the build clearly (${result}):\n${failed_build}")
endif()

message(STATUS "downstream build: tables made once, remade for a new N, bad N reported")
