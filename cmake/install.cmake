# The install tree, the CMake package for downstream builds, and the Debian
# package made from them by cpack.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS fft-tables EXPORT fft-tablesTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/doc/fft-tables.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# <prefix>/lib/cmake is searched by find_package on every platform, and a
# package holding only a program belongs to no multiarch library directory.
set(FFT_TABLES_PACKAGE_DIR lib/cmake/fft-tables)
install(EXPORT fft-tablesTargets NAMESPACE fft-tables:: DESTINATION ${FFT_TABLES_PACKAGE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/fft-tablesConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/fft-tablesConfig.cmake
                              INSTALL_DESTINATION ${FFT_TABLES_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/fft-tablesConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${PROJECT_BINARY_DIR}/fft-tablesConfig.cmake ${PROJECT_BINARY_DIR}/fft-tablesConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/fft-tablesGenerate.cmake
        DESTINATION ${FFT_TABLES_PACKAGE_DIR})

set(CPACK_PACKAGE_NAME fft-tables)
set(CPACK_PACKAGE_VENDOR "fft-tables maintainers")
set(CPACK_PACKAGE_CONTACT "fft-tables maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
set(CPACK_STRIP_FILES ON)
include(CPack)
