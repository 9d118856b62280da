# The install tree, the CMake package for downstream builds, and the packages
# cpack makes of them: a Debian package on Linux, a ZIP for Windows. The
# version everywhere is the project's own, from project(VERSION).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(FFT_TABLES_MANUAL ${PROJECT_BINARY_DIR}/fft-tables.1)
configure_file(${PROJECT_SOURCE_DIR}/doc/fft-tables.1.in ${FFT_TABLES_MANUAL} @ONLY)

# What every package says of itself; the packaging files add their own.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The fft-tables authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_STRIP_FILES ON)

if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
    include(cmake/modules/windows_package.cmake)
    return()
endif()

# The WebAssembly build installs its web page alone (web/): its program is
# the page's, not one to run, and a package naming it would take a native
# install's place.
if(EMSCRIPTEN)
    return()
endif()

install(TARGETS fft-tables EXPORT fft-tablesTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The guides, their pictures and the maintainer's document, where the
# README's links point.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/doc/pictures/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc/pictures
        FILES_MATCHING PATTERN "*.svg" PATTERN "*.png")
install(FILES ${PROJECT_SOURCE_DIR}/doc/generator.md ${PROJECT_SOURCE_DIR}/doc/avr-fft.md
              ${PROJECT_SOURCE_DIR}/doc/web-page.md ${PROJECT_SOURCE_DIR}/doc/MAINTAINING.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc)
# The licence and the changelog the README points at. In the Debian
# package they are the copyright file and changelog.gz instead, as Debian's
# rules name them: the package leaves this component out.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT license)

# Files compressed as Debian policy asks: gzip -9n, no name or time stamp in
# the header, so the same content gives the same bytes.
find_program(FFT_TABLES_GZIP gzip)

# fft_tables_gzip(<input> <target>): <input>.gz, made by the target.
function(fft_tables_gzip input target)
    add_custom_command(OUTPUT ${input}.gz
                       COMMAND ${CMAKE_COMMAND} -DGZIP=${FFT_TABLES_GZIP} -DIN=${input} -DOUT=${input}.gz
                               -P ${PROJECT_SOURCE_DIR}/cmake/scripts/gzip.cmake
                       DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/scripts/gzip.cmake VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${input}.gz)
endfunction()

if(FFT_TABLES_GZIP)
    fft_tables_gzip(${FFT_TABLES_MANUAL} fft_tables_manual)
    install(FILES ${FFT_TABLES_MANUAL}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
    install(FILES ${FFT_TABLES_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# <prefix>/lib/cmake is searched by find_package on every platform, and a
# package holding only a program belongs to no multiarch library directory.
set(FFT_TABLES_PACKAGE_DIR lib/cmake/fft-tables)
install(EXPORT fft-tablesTargets NAMESPACE fft-tables:: DESTINATION ${FFT_TABLES_PACKAGE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/package/fft-tablesConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/fft-tablesConfig.cmake
                              INSTALL_DESTINATION ${FFT_TABLES_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/fft-tablesConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${PROJECT_BINARY_DIR}/fft-tablesConfig.cmake ${PROJECT_BINARY_DIR}/fft-tablesConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/package/fft-tablesGenerate.cmake
        DESTINATION ${FFT_TABLES_PACKAGE_DIR})

include(cmake/modules/debian_package.cmake)
