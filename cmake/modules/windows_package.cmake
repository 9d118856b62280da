# What Windows users download: a ZIP, made by the `windows-package` workflow,
# holding the program and its documents as plain text with CR LF line ends,
# side by side, for Notepad as much as for any editor.
install(TARGETS fft-tables RUNTIME DESTINATION .)

set(FFT_TABLES_WINDOWS_TEXTS ${PROJECT_BINARY_DIR}/windows-texts)
set(texts "")

# fft_tables_windows_text(<input> <name> [<crlf.cmake options>...]): <name> in
# the ZIP, made from <input> with CR LF line ends.
function(fft_tables_windows_text input name)
    set(output ${FFT_TABLES_WINDOWS_TEXTS}/${name})
    add_custom_command(OUTPUT ${output}
                       COMMAND ${CMAKE_COMMAND} ${ARGN} -DIN=${input} -DOUT=${output}
                               -P ${PROJECT_SOURCE_DIR}/cmake/scripts/crlf.cmake
                       DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/scripts/crlf.cmake VERBATIM)
    set(texts ${texts} ${output} PARENT_SCOPE)
endfunction()

fft_tables_windows_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)
# A Windows user's guide in plain text; the repository's README is Markdown
# with links into a source tree. It names the folder the ZIP unpacks to.
set(CPACK_SYSTEM_NAME win32)
set(FFT_TABLES_ZIP_FOLDER ${PROJECT_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
configure_file(${PROJECT_SOURCE_DIR}/doc/windows-readme.txt ${PROJECT_BINARY_DIR}/windows-readme.txt @ONLY)
fft_tables_windows_text(${PROJECT_BINARY_DIR}/windows-readme.txt README.txt)

# The manual page rendered by groff as plain text: no overstriking for bold or
# underline, which Notepad would show as stray characters.
find_program(FFT_TABLES_GROFF groff)
if(FFT_TABLES_GROFF)
    fft_tables_windows_text(${FFT_TABLES_MANUAL} MANUAL.txt -DGROFF=${FFT_TABLES_GROFF})
else()
    message(WARNING "groff not found: the Windows package will lack MANUAL.txt")
endif()
add_custom_target(fft_tables_windows_texts ALL DEPENDS ${texts})
install(FILES ${texts} DESTINATION .)

set(CPACK_GENERATOR ZIP)
include(CPack)
