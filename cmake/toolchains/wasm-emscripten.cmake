# WebAssembly, with Debian's emscripten (package emscripten), where long
# double is IEEE binary128, computed in software. The programs run under node
# (CMAKE_CROSSCOMPILING_EMULATOR), with the host's file system (NODERAWFS),
# and each is one .js file with its WebAssembly inside: node's fetch cannot
# load a .wasm beside it from a file path.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# Debian's emscripten needs Debian's node modules (acorn), which a node from
# elsewhere does not look for. Its cache is frozen: EM_CACHE stays unset.
set(ENV{NODE_PATH} /usr/share/nodejs)
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

find_program(FFT_TABLES_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${FFT_TABLES_NODE})
set(CMAKE_EXE_LINKER_FLAGS_INIT "-sNODERAWFS=1 -sEXIT_RUNTIME=1 -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1")
