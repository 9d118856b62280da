# cmake -DBUILD=<project build tree> -DWORK=<scratch> -DCPACK=<cpack> -DLINTIAN=<lintian> -P check_lintian.cmake
#
# Makes the Debian package and runs lintian on it, with every tag shown:
# an error, or any tag about hardening, fails.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/make_package.cmake)
make_package(DEB deb packages)
execute_process(COMMAND "${LINTIAN}" --pedantic --display-info --display-experimental ${packages}
                RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
message(STATUS "lintian (${result}):\n${report}")
if(report MATCHES "(^|\n)E: " OR report MATCHES "hardening-")
    message(FATAL_ERROR "lintian reports errors or missing hardening")
endif()
