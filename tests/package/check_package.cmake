# cmake -DSTATIC_CXX_RUNTIME=<ON|OFF> -DBUILD=<project build tree> -DWORK=<scratch> -DCPACK=<cpack> -DREADME=<README.md>
#       -P check_package.cmake
#
# Makes the Debian package of the install and checks what it holds: its own
# files, and every path the README gives for the installed package.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/make_package.cmake)
make_package(DEB deb packages)
execute_process(COMMAND dpkg-deb -c ${packages} RESULT_VARIABLE result OUTPUT_VARIABLE contents ERROR_VARIABLE contents)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -c failed:\n${contents}")
endif()
foreach(expected "./usr/bin/fft-tables" "./usr/share/man/man1/fft-tables.1.gz"
                 "./usr/lib/cmake/fft-tables/fft-tablesConfig.cmake" "./usr/share/doc/fft-tables/copyright"
                 "./usr/share/doc/fft-tables/changelog.gz")
    string(FIND "${contents}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the package lacks ${expected}:\n${contents}")
    endif()
endforeach()
# The plain install's names for the licence and the changelog stay out of
# the package, which has Debian's.
foreach(absent "./usr/share/doc/fft-tables/LICENSE" "./usr/share/doc/fft-tables/CHANGELOG.md")
    string(FIND "${contents}" "${absent}\n" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "the package holds ${absent} beside Debian's copyright and changelog.gz")
    endif()
endforeach()
# The paths under /usr that the README and its guides give (those under
# /usr/local are the other install's), with $doc spelt out as they set it
# for the package.
include(${CMAKE_CURRENT_LIST_DIR}/documents.cmake)
read_documents("${README}" readme)
string(REPLACE "$doc/" "/usr/share/doc/fft-tables/" readme "${readme}")
string(REGEX MATCHALL "/usr/(bin|share|lib)/[A-Za-z0-9_./+-]*" paths "${readme}")
list(REMOVE_DUPLICATES paths)
list(LENGTH paths count)
if(count LESS 5)
    message(FATAL_ERROR "the documents name only ${count} paths of the package: ${paths}")
endif()
foreach(path IN LISTS paths)
    string(REGEX REPLACE "[./]+$" "" path "${path}")
    # Debian's Arduino core and builder, which the README's arduino-builder
    # line names, are other packages' paths.
    if(path MATCHES "^/usr/share/arduino(-builder)?(/|$)")
        continue()
    endif()
    string(FIND "${contents}" ".${path}\n" as_file)
    string(FIND "${contents}" ".${path}/" as_folder)
    if(as_file EQUAL -1 AND as_folder EQUAL -1)
        message(FATAL_ERROR "the documents give ${path}, which the package lacks:\n${contents}")
    endif()
endforeach()
# The libraries the program links, each with the least version it needs:
# the C library, and the C++ runtime only where the build does not put it
# into the program (the sanitizer builds).
execute_process(COMMAND dpkg-deb -f ${packages} Depends RESULT_VARIABLE result OUTPUT_VARIABLE depends
                ERROR_VARIABLE depends)
if(NOT result EQUAL 0 OR NOT depends MATCHES "libc6")
    message(FATAL_ERROR "the package's Depends lack the C library: ${depends}")
endif()
if(STATIC_CXX_RUNTIME AND depends MATCHES "libstdc\\+\\+6|libgcc")
    message(FATAL_ERROR "the C++ runtime is in the program, yet the package depends on it: ${depends}")
endif()
if(NOT STATIC_CXX_RUNTIME AND NOT depends MATCHES "libstdc\\+\\+6")
    message(FATAL_ERROR "the package's Depends lack the C++ library: ${depends}")
endif()
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS AND NOT depends MATCHES "libc6 \\(>= [0-9.]+\\)")
    message(FATAL_ERROR "the package's Depends are not versioned: ${depends}")
endif()
message(STATUS "${packages}:\n${contents}\nDepends: ${depends}")
