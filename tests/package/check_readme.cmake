# cmake -DSOURCE=<source tree> -DBUILD=<build tree> -DWORK=<scratch> -DREADME=<README.md>
#       [-DAVRA=<avra>] [-DSIMAVR=<simavr>] -P check_readme.cmake
#
# Runs the command blocks of the README and the guides it points to, as a
# newcomer would, in order, in a fresh copy of the source tree: the quick
# start, the firmware build, the demonstration and q15-fft. The commands are
# taken from the documents as they stand, so that a changed command changes what runs. Three substitutions,
# and no others:
#   - the apt-get line is left out (the tools are there or the block is);
#   - `cmake --workflow --preset default` is left out: the build this test
#     is part of stands in for it, as build/ in the copy;
#   - `doc=/usr/share/doc/fft-tables` names the install tree this test makes
#     with `cmake --install`, whose CMake package CMAKE_PREFIX_PATH finds.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/documents.cmake)

file(REMOVE_RECURSE "${WORK}")
set(tree "${WORK}/tree")
set(prefix "${WORK}/prefix")
file(MAKE_DIRECTORY "${tree}/build")

# A fresh copy: everything but the builds and the repository itself.
file(GLOB entries RELATIVE "${SOURCE}" "${SOURCE}/*" "${SOURCE}/.*")
foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^(build.*|\\.git|\\.|\\.\\.)$")
        file(COPY "${SOURCE}/${entry}" DESTINATION "${tree}")
    endif()
endforeach()
foreach(program fft-tables q15-fft)
    file(CREATE_LINK "${BUILD}/${program}" "${tree}/build/${program}" SYMBOLIC)
endforeach()
run(install "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}")

# The sh blocks of each section, in the documents' order. CMake lists split at
# semicolons, and a backslash before one escapes it, so both stand in for
# themselves while the text is cut in lines.
read_documents("${README}" readme)
string(REPLACE "\\" "<backslash>" readme "${readme}")
string(REPLACE ";" "<semicolon>" readme "${readme}")
string(REPLACE "\n" ";" lines "${readme}")
set(sections "Quick start" "In a CMake firmware build" "The demonstration" "The FFT on the host")
set(needs_avr "In a CMake firmware build" "The demonstration")
set(section "")
set(in_block FALSE)
set(count 0)
foreach(line IN LISTS lines)
    string(REPLACE "<semicolon>" ";" line "${line}")
    string(REPLACE "<backslash>" "\\" line "${line}")
    if(in_block)
        if(line STREQUAL "```")
            set(in_block FALSE)
            math(EXPR count "${count} + 1")
            file(WRITE "${WORK}/block-${count}.sh" "${block}")
            list(APPEND blocks "${count}|${section}")
        elseif(line MATCHES "^sudo apt-get " OR line STREQUAL "cmake --workflow --preset default")
            # substituted: see above
        else()
            string(REGEX REPLACE "^doc=/usr/share/doc/fft-tables" "doc=${prefix}/share/doc/fft-tables" line
                                 "${line}")
            string(APPEND block "${line}\n")
        endif()
    elseif(line MATCHES "^#+ (.*)$")
        set(section "${CMAKE_MATCH_1}")
    elseif(line STREQUAL "```sh")
        list(FIND sections "${section}" wanted)
        if(NOT wanted EQUAL -1)
            set(in_block TRUE)
            set(block "set -e\n")
        endif()
    endif()
endforeach()

foreach(section IN LISTS sections)
    if(NOT blocks MATCHES "\\|${section}(;|$)")
        message(FATAL_ERROR "the documents have no sh block under \"${section}\"")
    endif()
endforeach()

set(ENV{CMAKE_PREFIX_PATH} "${prefix}")
foreach(entry IN LISTS blocks)
    string(REGEX MATCH "^([0-9]+)\\|(.*)$" parts "${entry}")
    set(number ${CMAKE_MATCH_1})
    set(section "${CMAKE_MATCH_2}")
    list(FIND needs_avr "${section}" avr)
    if(NOT avr EQUAL -1 AND (NOT AVRA OR NOT SIMAVR))
        message(STATUS "skipped, avra or simavr is not installed: the block under \"${section}\"")
        continue()
    endif()
    file(READ "${WORK}/block-${number}.sh" commands)
    execute_process(COMMAND bash "${WORK}/block-${number}.sh" WORKING_DIRECTORY "${tree}" RESULT_VARIABLE result
                    OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the documents' block under \"${section}\" failed (${result}):\n${commands}\n${output}")
    endif()
    if(section STREQUAL "Quick start" AND NOT output MATCHES "All done \\.\\.\\.")
        message(FATAL_ERROR "the quick start did not write its tables:\n${commands}\n${output}")
    endif()
    message(STATUS "the block under \"${section}\" ran:\n${commands}")
endforeach()

# No command left tables where a later avra command would find them first.
foreach(name bitrev.txt sincos.txt windows.txt)
    if(EXISTS "${tree}/${name}")
        message(FATAL_ERROR "a README command left ${name} in the source tree's root")
    endif()
endforeach()
