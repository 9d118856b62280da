# cmake -DBUILD=<project build tree> -DWORK=<scratch> -DCPACK=<cpack> -DLINTIAN=<lintian> -P check_lintian.cmake
#
# Makes the Debian package and runs lintian on it, with every tag shown:
# an error, or any tag about hardening, fails.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${CPACK}" -G DEB --config "${BUILD}/CPackConfig.cmake" -B "${WORK}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cpack failed:\n${output}")
endif()
file(GLOB packages "${WORK}/*.deb")
execute_process(COMMAND "${LINTIAN}" --pedantic --display-info --display-experimental ${packages}
                RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
message(STATUS "lintian (${result}):\n${report}")
if(report MATCHES "(^|\n)E: " OR report MATCHES "hardening-")
    message(FATAL_ERROR "lintian reports errors or missing hardening")
endif()
