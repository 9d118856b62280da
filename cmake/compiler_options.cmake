# Options every target of the project is built with.
#
# The table values follow the numeric model one rounding at a time, so
# floating-point contraction stays off (a fused multiply-add skips a rounding)
# and nothing like -ffast-math may ever be added here.
#
# Linux builds are hardened as Debian builds its packages: fortified C library
# calls, stack protection, a position-independent executable, and relocations
# resolved and made read-only at start-up. None of it touches the arithmetic.
# The sanitizer builds turn it off, since the sanitizers check the same calls
# more closely themselves.
option(FFT_TABLES_HARDENING "Harden Linux builds as Debian does" ON)

function(fft_tables_compile_options target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -ffp-contract=off)
        if(FFT_TABLES_WARNINGS_AS_ERRORS)
            target_compile_options(${target} PRIVATE -Werror)
        endif()
        if(FFT_TABLES_HARDENING AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
            # The C library fortifies its calls only in optimized builds, and
            # warns otherwise.
            target_compile_options(
                ${target} PRIVATE -fstack-protector-strong -fPIE
                "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
            get_target_property(type ${target} TYPE)
            if(type STREQUAL "EXECUTABLE")
                target_link_options(${target} PRIVATE -pie -Wl,-z,relro,-z,now)
            endif()
        endif()
    elseif(MSVC)
        target_compile_options(${target} PRIVATE /W4 /fp:precise)
    endif()
endfunction()
