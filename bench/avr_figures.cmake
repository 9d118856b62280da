# cmake -DMODE=check|update -DFIGURES=<avr-figures> -DSOURCE=<source tree>
#       and avr_cycles.cmake's -D settings -P avr_figures.cmake
#
# Runs the AVR bench and holds every figure the documents and fft.inc
# quote to what it printed: check fails, naming each figure that differs;
# update writes the bench's figures into them. The changelog is left out:
# it records what each change measured then.
cmake_minimum_required(VERSION 3.25)

set(OUT "${WORK}/figures.md")
set(QUIET ON)
include(${CMAKE_CURRENT_LIST_DIR}/avr_cycles.cmake)
execute_process(COMMAND "${FIGURES}" ${MODE} "${OUT}" "${SOURCE}/README.md" "${SOURCE}/doc/avr-fft.md"
                        "${SOURCE}/doc/MAINTAINING.md" "${SOURCE}/avr-fft/fft.inc"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${output}")
endif()
message("${output}")
