# What Windows users download: a ZIP, made by the `windows-package` workflow,
# holding the program and its documents as plain text with CR LF line ends,
# side by side, for Notepad as much as for any editor.
install(TARGETS fft-tables RUNTIME DESTINATION .)

set(FFT_TABLES_WINDOWS_TEXTS ${PROJECT_BINARY_DIR}/windows-texts)
set(texts ${FFT_TABLES_WINDOWS_TEXTS}/LICENSE.txt ${FFT_TABLES_WINDOWS_TEXTS}/README.txt)
add_custom_command(OUTPUT ${FFT_TABLES_WINDOWS_TEXTS}/LICENSE.txt
                   COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/LICENSE
                           -DOUT=${FFT_TABLES_WINDOWS_TEXTS}/LICENSE.txt -P ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake
                   DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake VERBATIM)
add_custom_command(OUTPUT ${FFT_TABLES_WINDOWS_TEXTS}/README.txt
                   COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/README.md
                           -DOUT=${FFT_TABLES_WINDOWS_TEXTS}/README.txt -P ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake
                   DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake VERBATIM)

# The manual page rendered by groff as plain text: no overstriking for bold or
# underline, which Notepad would show as stray characters.
find_program(FFT_TABLES_GROFF groff)
if(FFT_TABLES_GROFF)
    add_custom_command(OUTPUT ${FFT_TABLES_WINDOWS_TEXTS}/MANUAL.txt
                       COMMAND ${CMAKE_COMMAND} -DGROFF=${FFT_TABLES_GROFF} -DIN=${FFT_TABLES_MANUAL}
                               -DOUT=${FFT_TABLES_WINDOWS_TEXTS}/MANUAL.txt -P ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake
                       DEPENDS ${FFT_TABLES_MANUAL} ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake VERBATIM)
    list(APPEND texts ${FFT_TABLES_WINDOWS_TEXTS}/MANUAL.txt)
else()
    message(WARNING "groff not found: the Windows package will lack MANUAL.txt")
endif()
add_custom_target(fft_tables_windows_texts ALL DEPENDS ${texts})
install(FILES ${texts} DESTINATION .)

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The fft-tables authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_SYSTEM_NAME win32)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
include(CPack)
