# 64-bit ARM (AArch64), where long double is IEEE binary128.
# Debian's g++-aarch64-linux-gnu, tests under qemu-aarch64.
set(FFT_TABLES_TRIPLE aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(FFT_TABLES_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
