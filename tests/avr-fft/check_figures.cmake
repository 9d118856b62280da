# cmake -DFIGURES=<avr-figures> -DSOURCE=<source tree> -DWORK=<scratch> and
#       the AVR bench's -D settings -P check_figures.cmake
#
# Runs the AVR bench once, then holds the documents and fft.inc to it: they
# must quote what it printed, and a copy of the guide with one figure of a
# table and one in the prose changed must fail, naming each.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(OUT "${WORK}/bench.md")
set(QUIET ON)
include(${SOURCE}/bench/avr_cycles.cmake)

set(documents "${SOURCE}/README.md" "${SOURCE}/doc/avr-fft.md" "${SOURCE}/doc/MAINTAINING.md"
              "${SOURCE}/avr-fft/fft.inc")
execute_process(COMMAND "${FIGURES}" check "${OUT}" ${documents} RESULT_VARIABLE result OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the quoted figures are not the bench's (${result}):\n${output}")
endif()

file(READ "${SOURCE}/doc/avr-fft.md" guide)
string(REPLACE "| ATmega328P | 256 | " "| ATmega328P | 256 | 1" broken "${guide}")
string(REGEX REPLACE "[0-9]<!-- figure m328\\.real\\.256\\.job\\.cycles -->" "9<!-- figure m328.real.256.job.cycles -->"
       broken "${broken}")
if(broken STREQUAL guide)
    message(FATAL_ERROR "the guide has no row for N = 256 on the ATmega328P, nor the whole job's figure, to break")
endif()
file(WRITE "${WORK}/avr-fft.md" "${broken}")
execute_process(COMMAND "${FIGURES}" check "${OUT}" "${WORK}/avr-fft.md" RESULT_VARIABLE result
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0 OR NOT output MATCHES "the region complex-cycles is not what the bench gives"
   OR NOT output MATCHES "by the bench \\(m328\\.real\\.256\\.job\\.cycles\\)")
    message(FATAL_ERROR "a broken figure passed the check (${result}):\n${output}")
endif()
message(STATUS "the quoted figures are the bench's, and a broken one fails:\n${output}")
