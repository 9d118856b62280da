# Cross-build for 32-bit x86 Windows with Debian's MinGW-w64 (package
# g++-mingw-w64-i686), testing under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

# The posix thread model: GoogleTest needs std::mutex.
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Double arithmetic in SSE2 registers, rounded to double after every
# operation as on x86-64: on the x87 stack it would be kept in extended
# precision and rounded twice. long double stays the x87 80-bit format, the
# reference precision of the tables.
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

# The executables carry their runtime (libgcc, libstdc++, winpthread), so
# fft-tables.exe runs on its own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests run under Wine, in a prefix of the build tree's own, so that a user's
# Wine set-up plays no part; WINEDEBUG=-all keeps Wine's chatter out of the
# programs' output.
set(FFT_TABLES_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
set(CMAKE_CROSSCOMPILING_EMULATOR env "WINEPREFIX=${FFT_TABLES_WINE_PREFIX}" WINEDEBUG=-all wine)
