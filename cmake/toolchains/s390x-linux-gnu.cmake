# IBM Z, big-endian, where long double is IEEE binary128.
# Debian's g++-s390x-linux-gnu, tests under qemu-s390x.
set(FFT_TABLES_TRIPLE s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(FFT_TABLES_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
