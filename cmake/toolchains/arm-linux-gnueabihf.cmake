# 32-bit ARM with hardware floating point, where long double is double.
# Debian's g++-arm-linux-gnueabihf, tests under qemu-arm.
set(FFT_TABLES_TRIPLE arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7)
set(FFT_TABLES_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
# GCC notes that passing some vector iterators changed in GCC 7.1; nothing
# here links with code that old.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
