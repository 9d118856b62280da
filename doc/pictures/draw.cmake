# cmake -DFFT_TABLES=<program> -DQ15_FFT=<example> -DGNUPLOT=<gnuplot> -DWORK=<scratch> -DOUT=<directory>
#       -P draw.cmake
#
# Draws the guides' pictures from the program's own files: the three windows
# of N = 64, their spectra in dB with the published sidelobe levels, and two
# tones between bins, one 50 dB below the other, through the Q15 FFT example
# with each window.
cmake_minimum_required(VERSION 3.25)
set(here ${CMAKE_CURRENT_LIST_DIR})

function(run)
    cmake_parse_arguments(arg "" "DIRECTORY;OUTPUT;INPUT" "COMMAND" ${ARGN})
    set(input "")
    if(arg_INPUT)
        set(input INPUT_FILE "${arg_INPUT}")
    endif()
    execute_process(COMMAND ${arg_COMMAND} WORKING_DIRECTORY "${arg_DIRECTORY}" RESULT_VARIABLE result
                    OUTPUT_VARIABLE output ERROR_VARIABLE errors ${input})
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed (${result}): ${arg_COMMAND}\n${output}${errors}")
    endif()
    if(arg_OUTPUT)
        file(WRITE "${arg_OUTPUT}" "${output}")
    endif()
endfunction()

# The items of every table of a listing, one list per table, in order.
function(read_tables file out_count)
    file(STRINGS "${file}" lines)
    set(count 0)
    foreach(line IN LISTS lines)
        if(line MATCHES "^\t;")
            math(EXPR count "${count} + 1")
            set(table_${count} "")
        elseif(line MATCHES "^\t\\.d[wb]\t(.*)$")
            string(REGEX REPLACE "[ \t]" "" items "${CMAKE_MATCH_1}")
            string(REPLACE "," ";" items "${items}")
            list(FILTER items EXCLUDE REGEX "^$")
            list(APPEND table_${count} ${items})
        endif()
    endforeach()
    foreach(t RANGE 1 ${count})
        set(table_${t} "${table_${t}}" PARENT_SCOPE)
    endforeach()
    set(${out_count} ${count} PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/n64" "${WORK}/n256")

run(COMMAND "${FFT_TABLES}" 64 DIRECTORY "${WORK}/n64")
read_tables("${WORK}/n64/windows.txt" count)
set(data "# n hanning hamming blackman\n")
foreach(i RANGE 0 63)
    list(GET table_1 ${i} hanning)
    list(GET table_2 ${i} hamming)
    list(GET table_3 ${i} blackman)
    string(APPEND data "${i} ${hanning} ${hamming} ${blackman}\n")
endforeach()
file(WRITE "${WORK}/windows.dat" "${data}")

run(COMMAND "${FFT_TABLES}" 256 DIRECTORY "${WORK}/n256")
run(COMMAND "${GNUPLOT}" -e "out='${WORK}/two-tones.txt'" "${here}/two-tones-signal.gp" DIRECTORY "${WORK}")
foreach(window none hanning hamming blackman)
    run(COMMAND "${Q15_FFT}" ${window} - DIRECTORY "${WORK}/n256" INPUT "${WORK}/two-tones.txt"
        OUTPUT "${WORK}/two-tones-${window}.dat")
endforeach()

foreach(picture windows window-spectra two-tones)
    run(COMMAND "${GNUPLOT}" -e "work='${WORK}'" -e "out='${OUT}/${picture}.svg'" "${here}/${picture}.gp"
        DIRECTORY "${WORK}")
    message(STATUS "drew ${OUT}/${picture}.svg")
endforeach()
