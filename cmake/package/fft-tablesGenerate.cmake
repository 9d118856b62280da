# fft_tables_generate(N <n> OUTPUT_DIRECTORY <dir> [OUTPUTS <var>])
#
# Adds a custom command that runs fft-tables::fft-tables with the argument <n>
# in <dir> and declares bitrev.txt, sincos.txt and windows.txt there as its
# outputs; <var> receives their paths. The files are made again when N or the
# program changes, and never otherwise. A program failure, such as an N that
# is not a power of two, fails the build with the program's message.
function(fft_tables_generate)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "N;OUTPUT_DIRECTORY;OUTPUTS" "")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "fft_tables_generate: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT DEFINED arg_N OR arg_N STREQUAL "")
        message(FATAL_ERROR "fft_tables_generate: N <n> is required")
    endif()
    if(NOT arg_OUTPUT_DIRECTORY)
        message(FATAL_ERROR "fft_tables_generate: OUTPUT_DIRECTORY <dir> is required")
    endif()
    if(NOT TARGET fft-tables::fft-tables)
        message(FATAL_ERROR "fft_tables_generate: the target fft-tables::fft-tables is missing")
    endif()

    get_filename_component(directory "${arg_OUTPUT_DIRECTORY}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
    file(MAKE_DIRECTORY "${directory}")
    set(outputs "${directory}/bitrev.txt" "${directory}/sincos.txt" "${directory}/windows.txt")

    # The command line alone does not make every generator run the command
    # again when N changes; a file holding N, rewritten only when N changes,
    # does.
    string(MD5 key "${directory}")
    set(size_file "${CMAKE_CURRENT_BINARY_DIR}/fft-tables/${key}.n")
    file(CONFIGURE OUTPUT "${size_file}" CONTENT "${arg_N}\n")

    add_custom_command(
        OUTPUT ${outputs}
        COMMAND fft-tables::fft-tables "${arg_N}"
        WORKING_DIRECTORY "${directory}"
        DEPENDS fft-tables::fft-tables "$<TARGET_FILE:fft-tables::fft-tables>" "${size_file}"
        COMMENT "Generating the FFT tables for N=${arg_N} in ${directory}"
        VERBATIM)
    if(arg_OUTPUTS)
        set(${arg_OUTPUTS} ${outputs} PARENT_SCOPE)
    endif()
endfunction()
