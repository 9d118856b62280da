# The Debian package, made by `cpack -G DEB` or the `package` workflow. Beside
# the install it holds what Debian asks of every package in
# usr/share/doc/fft-tables: the licence as a machine-readable copyright file,
# and CHANGELOG.md as a Debian changelog, changelog.gz. They belong to the package alone, so a
# plain install leaves them out.

# No person: the project itself, at the address FFT_TABLES_PACKAGE_CONTACT
# holds (the top CMakeLists.txt), which the packager may set.

# Debian's machine-readable copyright format, made from LICENSE: the MIT
# licence is "Expat" there, its text indented by one space, blank lines as
# " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE FFT_TABLES_LICENSE)
string(REGEX REPLACE "^MIT License\n\n" "" FFT_TABLES_LICENSE "${FFT_TABLES_LICENSE}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" FFT_TABLES_COPYRIGHT_LINE "${FFT_TABLES_LICENSE}")
set(FFT_TABLES_COPYRIGHT "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^Copyright \\(c\\) [^\n]*\n\n" "" FFT_TABLES_LICENSE "${FFT_TABLES_LICENSE}")
string(REGEX REPLACE "\n+$" "" FFT_TABLES_LICENSE "${FFT_TABLES_LICENSE}")
string(REPLACE "\n\n" "\n.\n" FFT_TABLES_LICENSE "${FFT_TABLES_LICENSE}")
string(REPLACE "\n" "\n " FFT_TABLES_LICENSE " ${FFT_TABLES_LICENSE}")
file(WRITE ${PROJECT_BINARY_DIR}/debian/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: ${PROJECT_NAME}\n"
     "\n"
     "Files: *\n"
     "Copyright: ${FFT_TABLES_COPYRIGHT}\n"
     "License: Expat\n"
     "${FFT_TABLES_LICENSE}\n")
install(FILES ${PROJECT_BINARY_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)

set(FFT_TABLES_CHANGELOG ${PROJECT_BINARY_DIR}/debian/changelog)
if(FFT_TABLES_GZIP)
    add_custom_command(OUTPUT ${FFT_TABLES_CHANGELOG}
                       COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/CHANGELOG.md -DOUT=${FFT_TABLES_CHANGELOG}
                               -DPACKAGE=${PROJECT_NAME} -DVERSION=${PROJECT_VERSION}
                               -DMAINTAINER=${FFT_TABLES_PACKAGE_CONTACT}
                               -P ${PROJECT_SOURCE_DIR}/cmake/scripts/debian_changelog.cmake
                       DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/scripts/debian_changelog.cmake
                       VERBATIM)
    fft_tables_gzip(${FFT_TABLES_CHANGELOG} fft_tables_changelog)
    install(FILES ${FFT_TABLES_CHANGELOG}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
endif()


set(CPACK_PACKAGE_CONTACT "${FFT_TABLES_PACKAGE_CONTACT}")
# The extended description, in lines Debian's tools show as they are.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "fft-tables writes the lookup tables that a fixed-point radix-2 Fast"
       "Fourier Transform needs on a small processor, as assembler include files:"
       "the bit-reversal permutation, the sine and cosine twiddle factors, and the"
       "Hanning, Hamming and Blackman windows, for one transform length N from 2"
       "to 1048576. Every value is in fx 1.15 and fixed to the last unit by an"
       "exact numeric model, so the files are the same on every platform.")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Depends as dpkg-shlibdeps computes them from the program, with the
# versions it needs (dpkg-dev); without it, the libraries unversioned.
find_program(FFT_TABLES_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(FFT_TABLES_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
    message(STATUS "Debian package: dpkg-shlibdeps not found, Depends written unversioned")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()
# One package of the install and Debian's documents, without the plain
# install's licence file.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)
include(CPack)
