# cmake -DIN=<text> -DOUT=<text with CR LF> [-DGROFF=<groff>] -P crlf.cmake
#
# A text file for Windows: LF line ends become CR LF. With GROFF, IN is a
# manual page, rendered first as plain ASCII text without overstriking or
# hyphenation, in its Windows form (the register W), which spells out its pi.
if(GROFF)
    # ASCII has no pi: groff reads the page's other form too, and would warn.
    # No line breaks after a compound's hyphen either: in plain text it would
    # read as a word split in two.
    file(READ "${IN}" page)
    file(WRITE "${OUT}.man" ".char \\(*p pi\n.cflags 0 -\\[hy]\n${page}")
    execute_process(COMMAND "${GROFF}" -man -Tascii -P-cbou -rW=1 -rHY=0 "${OUT}.man" OUTPUT_VARIABLE text
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "groff failed on ${IN}")
    endif()
else()
    file(READ "${IN}" text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
