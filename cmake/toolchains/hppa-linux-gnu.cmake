# PA-RISC Linux, big-endian, where long double is double and the compiler has
# no stack protector: the proof that the hardening is probed, not assumed.
# Debian's g++-hppa-linux-gnu, tests under qemu-hppa.
set(FFT_TABLES_TRIPLE hppa-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR hppa)
set(FFT_TABLES_QEMU qemu-hppa)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
