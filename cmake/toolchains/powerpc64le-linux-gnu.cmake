# 64-bit little-endian POWER Linux, where long double is IBM double-double: a
# pair of doubles, 106 bits or more. Debian's g++-powerpc64le-linux-gnu, tests
# under qemu-ppc64le.
set(FFT_TABLES_TRIPLE powerpc64le-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(FFT_TABLES_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
# GCC notes that the long double ABI changed in GCC 12 for some calls; nothing
# here links with code built before it.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
