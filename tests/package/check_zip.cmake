# cmake -DBUILD=<project build tree> -DWORK=<scratch> -DCPACK=<cpack> -DUNZIP=<unzip>
#       -DEMULATOR=<command running a Windows program> -P check_zip.cmake
#
# Makes the Windows ZIP, unpacks it, checks what it holds and that its texts
# have CR LF line ends, and runs the program from it.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/make_package.cmake)
make_package(ZIP zip archives)
file(MAKE_DIRECTORY "${WORK}/unpacked" "${WORK}/run")
execute_process(COMMAND "${UNZIP}" -q ${archives} -d "${WORK}/unpacked" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "unzip failed on ${archives}")
endif()
file(GLOB_RECURSE unpacked RELATIVE "${WORK}/unpacked" "${WORK}/unpacked/*")
list(SORT unpacked)
message(STATUS "${archives}: ${unpacked}")
file(GLOB folder "${WORK}/unpacked/*")
list(LENGTH folder count)
if(NOT count EQUAL 1 OR NOT IS_DIRECTORY "${folder}")
    message(FATAL_ERROR "expected the files in one folder, found: ${unpacked}")
endif()

foreach(name fft-tables.exe LICENSE.txt README.txt MANUAL.txt)
    if(NOT EXISTS "${folder}/${name}")
        message(FATAL_ERROR "the ZIP lacks ${name}")
    endif()
endforeach()
# Read as bytes: file(READ) would drop the CR of each CR LF.
foreach(name LICENSE.txt README.txt MANUAL.txt)
    file(READ "${folder}/${name}" bytes HEX)
    string(REGEX REPLACE "(..)" "\\1 " bytes "${bytes}")
    string(REGEX MATCHALL "0a " line_feeds "${bytes}")
    string(REGEX MATCHALL "0d 0a " line_ends "${bytes}")
    list(LENGTH line_feeds line_feed_count)
    list(LENGTH line_ends line_end_count)
    if(line_feed_count EQUAL 0 OR NOT line_feed_count EQUAL line_end_count)
        message(FATAL_ERROR "${name}: ${line_feed_count} line feeds, ${line_end_count} of them after a CR")
    endif()
endforeach()
# The README is a Windows user's guide, without Markdown links.
file(READ "${folder}/README.txt" readme)
# Plain text: the synopsis, and no backspace of an overstruck character.
file(READ "${folder}/MANUAL.txt" manual)
string(ASCII 8 backspace)
string(FIND "${manual}" "${backspace}" overstrike)
if(NOT manual MATCHES "fft-tables N" OR NOT overstrike EQUAL -1)
    message(FATAL_ERROR "MANUAL.txt is not the manual as plain text:\n${manual}")
endif()
# ASCII has no pi: the manual spells it, readably.
if(NOT manual MATCHES "2 pi q / N" OR NOT manual MATCHES "\\[0, pi\\)")
    message(FATAL_ERROR "MANUAL.txt lost a pi:\n${manual}")
endif()
# Written for a Windows user: no word split across lines, no shell prompt,
# no POSIX signals, no pointer to a manual page Windows has not.
string(REGEX MATCH "[A-Za-z]-\r?\n[ ]*[a-z]" hyphenated "${manual}")
string(REGEX MATCH "(^|\n)[ ]*\\$ " prompt "${manual}")
if(hyphenated OR prompt OR manual MATCHES "SIGINT|SEE ALSO|avra\\(1\\)" OR NOT manual MATCHES "cmd")
    message(FATAL_ERROR "MANUAL.txt is not written for Windows (${hyphenated}${prompt}):\n${manual}")
endif()
if(NOT readme MATCHES "double-clicking")
    message(FATAL_ERROR "README.txt does not say to run the program from the command prompt:\n${readme}")
endif()
if(NOT readme MATCHES "fft-tables.exe\" 256" OR readme MATCHES "\\]\\(")
    message(FATAL_ERROR "README.txt is not the plain-text guide:\n${readme}")
endif()
# It names the folder the ZIP unpacks to, in its examples too, and what
# Explorer's Extract All makes of it; it gives PowerShell's forms wherever it
# offers PowerShell, and says how to put the folder on PATH.
get_filename_component(folder_name "${folder}" NAME)
string(FIND "${readme}" "\\${folder_name}\\${folder_name}\\fft-tables.exe\" 256" full_path)
if(full_path EQUAL -1 OR NOT readme MATCHES "Extract All")
    message(FATAL_ERROR "README.txt does not name the folder ${folder_name} as Extract All makes it:\n${readme}")
endif()
if(NOT readme MATCHES "PowerShell" OR NOT readme MATCHES "& \"C:" OR NOT readme MATCHES "\\$LASTEXITCODE"
   OR NOT readme MATCHES "%ERRORLEVEL%")
    message(FATAL_ERROR "README.txt offers PowerShell without its forms:\n${readme}")
endif()
if(NOT readme MATCHES "on PATH" OR NOT readme MATCHES "\\$env:Path")
    message(FATAL_ERROR "README.txt does not say how to put the folder on PATH:\n${readme}")
endif()
# The manual's example runs the program by name: it says what that assumes.
if(NOT manual MATCHES "fft-tables.exe 256" OR NOT manual MATCHES "on PATH")
    message(FATAL_ERROR "MANUAL.txt's example does not say it assumes the folder on PATH:\n${manual}")
endif()

execute_process(COMMAND ${EMULATOR} "${folder}/fft-tables.exe" 8 WORKING_DIRECTORY "${WORK}/run"
                RESULT_VARIABLE result OUTPUT_VARIABLE output)
# (execute_process gives the line end as LF, whatever it was.)
if(NOT result EQUAL 0 OR NOT output MATCHES "^All done \\.\\.\\.\r?\n$")
    message(FATAL_ERROR "the unpacked program ended with ${result}, printing \"${output}\"")
endif()
foreach(name bitrev.txt sincos.txt windows.txt)
    if(NOT EXISTS "${WORK}/run/${name}")
        message(FATAL_ERROR "the unpacked program did not write ${name}")
    endif()
endforeach()
