# 64-bit RISC-V Linux, where long double is IEEE binary128 in software.
# Debian's g++-riscv64-linux-gnu, tests under qemu-riscv64.
set(FFT_TABLES_TRIPLE riscv64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(FFT_TABLES_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
