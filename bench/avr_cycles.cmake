# cmake -DFFT_TABLES=<fft-tables> -DAVRA=<avra> -DSIMAVR=<simavr>
#       -DTONES=<fft-tables-avr-input> -DLIBRARY=<avr-fft> -DEXAMPLES=<examples/avr-fft>
#       -DCHECK=<tests/avr-fft/avr/fft_check.asm> -DWORK=<scratch> [-DOUT=<file>]
#       [-DQUIET=ON] -P avr_cycles.cmake
#
# The AVR FFT library's cycles, flash and SRAM, counted by simavr at 16 MHz
# on the ATmega328P and the ATmega2560, for every routine and the sizes each
# chip holds: `cmake --build build --target avr-bench`. Each routine runs on
# its own, on a fixed pseudo-random input of half scale, and the
# demonstration times the reordering and the transform of its tone (K = 37
# mod N, Hanning), as the speed targets count them, and the whole job a
# spectrum takes runs the window, the transform and the magnitudes in turn
# on the same input, and again on two tones between bins with noise at full
# scale, the tests' signal, which leaves most bins quiet; so do the
# magnitudes, the levels and the octave levels after the window and the
# real transform, as a spectrum takes them. Flash is each routine's code, from avra's map; SRAM is the buffer, the step word and the 24 bytes of
# stack the deepest routine takes. Flash rows without cycles give the
# tables of each N and the parts the routines share. With OUT, the rows go
# to that file too, which avr-figures reads.
cmake_minimum_required(VERSION 3.25)

if(OUT)
    file(WRITE "${OUT}" "")
endif()
# A row of the table, printed (but with QUIET) and, with OUT, kept.
function(row text)
    if(NOT QUIET)
        message("${text}")
    endif()
    if(OUT)
        file(APPEND "${OUT}" "${text}\n")
    endif()
endfunction()

function(run output_variable)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${dir}" RESULT_VARIABLE result OUTPUT_VARIABLE output
                    ERROR_VARIABLE output TIMEOUT 120)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed (${result}): ${ARGN}\n${output}")
    endif()
    set(${output_variable} "${output}" PARENT_SCOPE)
endfunction()

# The count C of the line "cycles C" the program sent.
function(simulate chip hex output_variable)
    set(core atmega2560)
    if(chip EQUAL 328)
        set(core atmega328p)
    endif()
    run(sent "${SIMAVR}" -m ${core} -f 16000000 ${hex})
    if(NOT sent MATCHES "cycles ([0-9]+)")
        message(FATAL_ERROR "no cycle count from ${hex}:\n${sent}")
    endif()
    set(${output_variable} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# 1234567 as 1,234,567.
function(grouped value output_variable)
    set(text "")
    while(value GREATER_EQUAL 1000)
        math(EXPR rest "${value} % 1000")
        math(EXPR value "${value} / 1000")
        string(LENGTH "${rest}" digits)
        if(digits EQUAL 1)
            set(rest "00${rest}")
        elseif(digits EQUAL 2)
            set(rest "0${rest}")
        endif()
        set(text ",${rest}${text}")
    endwhile()
    set(${output_variable} "${value}${text}" PARENT_SCOPE)
endfunction()

# The least of `addresses` (word addresses from avra's map) above `after`:
# where what begins at or after `after` ends.
function(next_address after addresses output_variable)
    set(next 1000000)
    foreach(address IN LISTS addresses)
        if(address GREATER after AND address LESS next)
            set(next ${address})
        endif()
    endforeach()
    set(${output_variable} ${next} PARENT_SCOPE)
endfunction()

# The bytes of a routine's code in the map in dir, grouped: a routine ends
# where the next routine, or the tables, begin.
function(routine_flash map routine output_variable)
    file(STRINGS "${dir}/${map}" labels REGEX "\tL\t")
    set(addresses "")
    foreach(line IN LISTS labels)
        if(line MATCHES "^(fft_[a-z_]+|routine_entry|root_low|bit_reversal)\t+L\t[0-9a-f]+\t([0-9]+)")
            set(label ${CMAKE_MATCH_1})
            set(address ${CMAKE_MATCH_2})
            if(NOT label MATCHES "^fft_(buffer|input)")
                if(label STREQUAL routine)
                    set(begin ${address})
                endif()
                list(APPEND addresses ${address})
            endif()
        endif()
    endforeach()
    next_address(${begin} "${addresses}" end)
    math(EXPR flash "2 * (${end} - ${begin})")
    grouped(${flash} flash)
    set(${output_variable} ${flash} PARENT_SCOPE)
endfunction()

# The row `what` of a routine that ran alone: its cycles, and its flash from
# the map in dir.
function(routine_row map routine cycles what)
    routine_flash(${map} ${routine} flash)
    math(EXPR microseconds "${cycles} / 16")
    grouped(${cycles} shown)
    grouped(${microseconds} time)
    row("| ${name} | ${mode} | ${n} | ${what} | ${shown} | ${time} us | ${flash} bytes | ${sram} |")
endfunction()

# The input: n words in -16000 .. 15999.
function(write_input path words)
    set(listing "")
    set(state 12345)
    foreach(i RANGE 1 ${words})
        math(EXPR state "(${state} * 1103 + 7919) % 32000")
        math(EXPR word "(${state} + 65536 - 16000) % 65536")
        string(APPEND listing "\t.dw\t${word}\n")
    endforeach()
    file(WRITE "${path}" "${listing}")
endfunction()

set(complex_routines fft_apply_window fft_reorder fft_forward fft_inverse fft_magnitude fft_power fft_log_power)
set(complex_steps 1 2 4 16 64 128 256)
set(real_routines fft_apply_window fft_real_forward fft_magnitude fft_power fft_log_power fft_octave_levels
    fft_real_inverse fft_peak)
set(real_steps 1 32 64 128 256 1024 512 2048)
# The whole job a spectrum takes: the window, the transform (with the
# reordering) and the magnitudes, one call after another.
set(complex_job 71)
set(real_job 97)

# The cycles of the steps on the input.inc in dir, for the chip, mode and N
# in hand, with Hanning's window.
function(steps_cycles steps output_variable)
    if(NOT small)
        set(small 0)
    endif()
    run(assembled "${AVRA}" -I . -D FFT_MCU=${chip} -D FFT_N=${n} -D FFT_REAL=${real} -D FFT_WINDOW=1
        -D FFT_SMALL=${small} -D FFT_STEPS=${steps} -D FFT_SENT=1 -m job.map -e job.eep.hex -d job.obj -o job.hex
        fft_check.asm)
    simulate(${chip} job.hex cycles)
    set(${output_variable} ${cycles} PARENT_SCOPE)
endfunction()

# The row `what`: the whole job on the input.inc in dir.
function(whole_job what)
    steps_cycles(${${mode}_job} cycles)
    math(EXPR microseconds "${cycles} / 16")
    grouped(${cycles} shown)
    grouped(${microseconds} time)
    row("| ${name} | ${mode} | ${n} | ${what} | ${shown} | ${time} us | | ${sram} |")
endfunction()

# The row of a routine of the bins as a real spectrum takes it: the cycles
# that the step adds to the window and the transform on the input.inc in
# dir, and those a bin (of N/2 + 1), with `what` said of the input.
function(after_transform_row routine step what)
    if(real)
        steps_cycles(33 before)
        math(EXPR with "33 + ${step}")
        steps_cycles(${with} after)
        math(EXPR cycles "${after} - ${before}")
        math(EXPR tenths "(${cycles} * 10 + (${n} / 2 + 1) / 2) / (${n} / 2 + 1)")
        math(EXPR whole "${tenths} / 10")
        math(EXPR tenth "${tenths} % 10")
        math(EXPR microseconds "${cycles} / 16")
        grouped(${cycles} shown)
        grouped(${microseconds} time)
        row("| ${name} | ${mode} | ${n} | ${routine} after the window and the transform${what} | ${shown} (${whole}.${tenth} a bin) | ${time} us | | ${sram} |")
    endif()
endfunction()

# The routines of the bins that a spectrum takes after the transform, and
# their steps.
set(after_transform fft_magnitude 64 fft_log_power 256 fft_octave_levels 1024 fft_peak 2048)
function(after_transform_rows what)
    set(pairs ${after_transform})
    while(pairs)
        list(POP_FRONT pairs routine step)
        after_transform_row(${routine} ${step} "${what}")
    endwhile()
endfunction()

row("| Chip | Transform | N | Routine | Cycles | At 16 MHz | Flash | SRAM |")
row("|---|---|---|---|---|---|---|---|")
foreach(chip 328 2560)
    foreach(mode complex real)
        if(chip EQUAL 328 AND mode STREQUAL "complex")
            set(sizes 16 64 256)
        elseif(chip EQUAL 328)
            set(sizes 16 64 256 512)
        elseif(mode STREQUAL "complex")
            set(sizes 16 64 256 1024)
        else()
            set(sizes 16 64 256 512 2048)
        endif()
        set(real 0)
        set(words_per_sample 2)
        if(mode STREQUAL "real")
            set(real 1)
            set(words_per_sample 1)
        endif()
        foreach(n IN LISTS sizes)
            set(name ATmega2560)
            if(chip EQUAL 328)
                set(name ATmega328P)
            endif()
            set(dir "${WORK}/${chip}-${mode}-${n}")
            file(REMOVE_RECURSE "${dir}")
            file(MAKE_DIRECTORY "${dir}")
            run(generated "${FFT_TABLES}" ${n})
            file(COPY "${EXAMPLES}/board.inc" "${LIBRARY}/fft.inc" "${EXAMPLES}/serial.inc" "${EXAMPLES}/fft.asm" "${CHECK}" DESTINATION "${dir}")
            math(EXPR words "${n} * ${words_per_sample} + 2 * ${real}")
            write_input("${dir}/input.inc" ${words})
            math(EXPR sram "4 * ${n} - 2 * ${n} * ${real} + 4 * ${real} + 2 + 24")
            grouped(${sram} sram)

            # The demonstration, as the speed targets count.
            math(EXPR tone "37 % ${n}")
            run(assembled "${AVRA}" -I . -D FFT_MCU=${chip} -D FFT_N=${n} -D FFT_REAL=${real} -D FFT_WINDOW=1
                -D FFT_TONE=${tone} -e demo.eep.hex -d demo.obj -o demo.hex fft.asm)
            simulate(${chip} demo.hex cycles)
            math(EXPR microseconds "${cycles} / 16")
            grouped(${cycles} shown)
            grouped(${microseconds} time)
            if(real)
                set(what "fft_real_forward, tone")
            else()
                set(what "fft_reorder + fft_forward, tone")
            endif()
            row("| ${name} | ${mode} | ${n} | ${what} | ${shown} | ${time} us | | ${sram} |")

            # Every routine alone, with its size from the map.
            set(routines ${${mode}_routines})
            set(steps ${${mode}_steps})
            list(LENGTH routines count)
            math(EXPR last "${count} - 1")
            foreach(i RANGE ${last})
                list(GET routines ${i} routine)
                list(GET steps ${i} step)
                run(assembled "${AVRA}" -I . -D FFT_MCU=${chip} -D FFT_N=${n} -D FFT_REAL=${real} -D FFT_WINDOW=1
                    -D FFT_STEPS=${step} -D FFT_SENT=1 -m check.map -e check.eep.hex -d check.obj -o check.hex
                    fft_check.asm)
                simulate(${chip} check.hex cycles)
                routine_row(check.map ${routine} ${cycles} "${routine}")
            endforeach()
            # The tables of this N, and what the routines share, from the
            # last map: the labels that begin each part and the next.
            file(STRINGS "${dir}/check.map" labels REGEX "\tL\t")
            set(addresses "")
            foreach(line IN LISTS labels)
                if(line MATCHES "^([a-z_]+)\t+L\t[0-9a-f]+\t([0-9]+)")
                    set(at_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
                    list(APPEND addresses ${CMAKE_MATCH_2})
                endif()
            endforeach()
            # A part: its first label and its last; it ends at the next.
            foreach(part "tables;bit_reversal;windows" "fft_magnitude's roots;root_low;root_step"
                         "fft_log_power's steps;level_steps;level_steps"
                         "entry and exit, shared;routine_entry;short_exit")
                list(GET part 0 what)
                list(GET part 1 first)
                list(GET part 2 last)
                next_address(${at_${last}} "${addresses}" end)
                math(EXPR flash "2 * (${end} - ${at_${first}})")
                grouped(${flash} flash)
                row("| ${name} | ${mode} | ${n} | ${what} | | | ${flash} bytes | ${sram} |")
            endforeach()
            # The parts of the tables the routines read, from the .equ that
            # begins each and the one that begins what follows it.
            file(STRINGS "${dir}/check.map" constants REGEX "\tC\t")
            foreach(line IN LISTS constants)
                if(line MATCHES "^([a-z_]+)\t+C\t[0-9a-f]+\t([0-9]+)")
                    set(at_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
                endif()
            endforeach()
            if(at_twiddles_rest GREATER at_sine_cosine_end)
                set(at_twiddles_rest ${at_sine_cosine_end})
            endif()
            foreach(part "the bit reversal's part;reversal_part;reversal_rest"
                         "the twiddles' part;sine_cosine;twiddles_rest" "the window's part;window_part;window_rest")
                list(GET part 0 what)
                list(GET part 1 first)
                list(GET part 2 next)
                math(EXPR flash "2 * (${at_${next}} - ${at_${first}})")
                grouped(${flash} flash)
                row("| ${name} | ${mode} | ${n} | ${what} | | | ${flash} bytes | ${sram} |")
            endforeach()
            whole_job("whole job: window, transform, magnitudes")
            after_transform_rows("")
            # The compact transforms, FFT_SMALL = 1: each alone, with its
            # flash from the map, and the whole job.
            set(small 1)
            if(real)
                set(compact fft_real_forward 32 fft_real_inverse 512)
            else()
                set(compact fft_forward 4 fft_inverse 16)
            endif()
            while(compact)
                list(POP_FRONT compact routine step)
                steps_cycles(${step} cycles)
                routine_row(job.map ${routine} ${cycles} "${routine}, small")
            endwhile()
            whole_job("whole job, small")
            set(small 0)
            run(tones "${TONES}" ${n} ${real})
            file(WRITE "${dir}/input.inc" "${tones}")
            whole_job("whole job, two tones and noise")
            after_transform_rows(", two tones and noise")
            set(small 1)
            whole_job("whole job, two tones and noise, small")
            set(small 0)
        endforeach()
    endforeach()
endforeach()
