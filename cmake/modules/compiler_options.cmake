# Options every target of the project is built with.
#
# The table values follow the numeric model one rounding at a time, so
# floating-point contraction stays off (a fused multiply-add skips a rounding)
# and nothing like -ffast-math may ever be added here.
#
# Linux builds are hardened as Debian builds its packages: fortified C library
# calls, stack protection, a position-independent executable, and relocations
# resolved and made read-only at start-up. None of it touches the arithmetic.
# Each measure is probed, not assumed: a compiler or linker that refuses one
# (hppa has no stack protector) builds without it, and the configure output
# says so. The sanitizer builds turn it off, since the sanitizers check the
# same calls more closely themselves.
option(FFT_TABLES_HARDENING "Harden Linux builds as Debian does" ON)

set(FFT_TABLES_HARDENING_COMPILE_OPTIONS "")
set(FFT_TABLES_HARDENING_LINK_OPTIONS "")
if(FFT_TABLES_HARDENING AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    include(CheckCXXCompilerFlag)
    include(CheckLinkerFlag)
    include(CheckPIESupported)

    # A compiler that ignores a flag with a warning refuses it here: the
    # warnings-as-errors builds would refuse it too.
    set(CMAKE_REQUIRED_FLAGS -Werror)
    check_cxx_compiler_flag(-fstack-protector-strong FFT_TABLES_HAS_STACK_PROTECTOR)
    unset(CMAKE_REQUIRED_FLAGS)
    if(FFT_TABLES_HAS_STACK_PROTECTOR)
        list(APPEND FFT_TABLES_HARDENING_COMPILE_OPTIONS -fstack-protector-strong)
    else()
        message(STATUS "Hardening: -fstack-protector-strong dropped: the compiler does not support it for this target")
    endif()

    # The C library fortifies its calls only in optimized builds, and warns
    # otherwise.
    list(APPEND FFT_TABLES_HARDENING_COMPILE_OPTIONS
         "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")

    # A position-independent executable links only position-independent
    # objects: the project's are compiled with -fPIE, and a GoogleTest built
    # here is made position-independent too (FFT_TABLES_PIE). -fPIE rather
    # than CMake's -fPIC for the static libraries, which would keep the
    # compiler from inlining their functions into each other.
    check_pie_supported(OUTPUT_VARIABLE pie_output LANGUAGES CXX)
    if(CMAKE_CXX_LINK_PIE_SUPPORTED)
        set(FFT_TABLES_PIE ON)
        list(APPEND FFT_TABLES_HARDENING_COMPILE_OPTIONS -fPIE)
        list(APPEND FFT_TABLES_HARDENING_LINK_OPTIONS -pie)
    else()
        message(STATUS "Hardening: -fPIE and -pie dropped: the toolchain cannot link a position-independent executable")
    endif()

    check_linker_flag(CXX "LINKER:-z,relro,-z,now" FFT_TABLES_HAS_RELRO_NOW)
    if(FFT_TABLES_HAS_RELRO_NOW)
        list(APPEND FFT_TABLES_HARDENING_LINK_OPTIONS "LINKER:-z,relro,-z,now")
    else()
        message(STATUS "Hardening: -z relro -z now dropped: the linker does not accept them")
    endif()
endif()

# fft_tables_options: every target of the project links it, directly or
# through fft_tables_core, which passes it on.
add_library(fft_tables_options INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(fft_tables_options INTERFACE -Wall -Wextra -Wpedantic -ffp-contract=off
                                                        ${FFT_TABLES_HARDENING_COMPILE_OPTIONS}
                                                        $<$<BOOL:${FFT_TABLES_WARNINGS_AS_ERRORS}>:-Werror>)
    target_link_options(fft_tables_options INTERFACE
                        "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${FFT_TABLES_HARDENING_LINK_OPTIONS}>")
elseif(MSVC)
    target_compile_options(fft_tables_options INTERFACE /W4 /fp:precise)
endif()

# 64-bit file offsets and inode numbers on 32-bit POSIX systems too: without
# them readdir fails there on a file system whose directory offsets need 64
# bits (ext4's), and the run's sweep of the files killed runs left would
# quietly find nothing.
if(UNIX AND NOT EMSCRIPTEN)
    target_compile_definitions(fft_tables_options INTERFACE _FILE_OFFSET_BITS=64)
endif()
