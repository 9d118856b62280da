# Cross-build for a Linux architecture with Debian's cross compilers
# (g++-<triple>), testing under qemu-user (package qemu-user). The including
# toolchain file sets FFT_TABLES_TRIPLE, CMAKE_SYSTEM_PROCESSOR and
# FFT_TABLES_QEMU, and may set FFT_TABLES_QEMU_OPTIONS for the emulator.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${FFT_TABLES_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${FFT_TABLES_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${FFT_TABLES_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every foreign program, the tests and the program they start, runs through
# the emulator named here, with the target's libraries from Debian's cross
# packages. The build registers no binfmt_misc handler, and needs none: that
# would be kernel-wide. Install qemu-user without its recommended
# qemu-user-binfmt, which registers one.
set(CMAKE_CROSSCOMPILING_EMULATOR ${FFT_TABLES_QEMU} -L /usr/${FFT_TABLES_TRIPLE} ${FFT_TABLES_QEMU_OPTIONS})
