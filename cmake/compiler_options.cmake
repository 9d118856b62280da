# Options every target of the project is built with.
#
# The table values follow the numeric model one rounding at a time, so
# floating-point contraction stays off (a fused multiply-add skips a rounding)
# and nothing like -ffast-math may ever be added here.
function(fft_tables_compile_options target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -ffp-contract=off)
        if(FFT_TABLES_WARNINGS_AS_ERRORS)
            target_compile_options(${target} PRIVATE -Werror)
        endif()
    elseif(MSVC)
        target_compile_options(${target} PRIVATE /W4 /fp:precise)
    endif()
endfunction()
