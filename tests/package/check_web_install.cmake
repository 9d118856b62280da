# cmake -DBUILD=<WebAssembly build tree> -DWORK=<scratch> -P check_web_install.cmake
#
# Installs the WebAssembly build into a scratch prefix: it must hold the web
# page's files and nothing else, no program and no CMake package that a
# native install's could be replaced by.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

set(prefix "${WORK}/prefix")
file(REMOVE_RECURSE "${WORK}")
run(install "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}")
file(GLOB_RECURSE installed RELATIVE "${prefix}" "${prefix}/*")
list(SORT installed)
set(expected share/fft-tables/web/app.js share/fft-tables/web/fft-tables-web.js share/fft-tables/web/index.html
             share/fft-tables/web/style.css share/fft-tables/web/worker.js)
if(NOT installed STREQUAL expected)
    message(FATAL_ERROR "the web build's install holds\n  ${installed}\nnot the page alone:\n  ${expected}")
endif()
message(STATUS "the web build installs the page alone")
