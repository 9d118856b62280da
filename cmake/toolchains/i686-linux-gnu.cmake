# 32-bit x86 Linux, where long double is the x87 80-bit format and the math is
# x87's, as Debian builds its i386 packages. Debian's g++-i686-linux-gnu,
# tests under qemu-i386.
set(FFT_TABLES_TRIPLE i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(FFT_TABLES_QEMU qemu-i386)
# The host may have i386 libraries of its own (for Wine), listed in its
# /etc/ld.so.cache, which the guest's loader reads too: mixed with the cross
# libraries they hang every fork. The guest is told its own.
set(FFT_TABLES_QEMU_OPTIONS -E LD_LIBRARY_PATH=/usr/${FFT_TABLES_TRIPLE}/lib)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
