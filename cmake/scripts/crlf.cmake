# cmake -DIN=<text> -DOUT=<text with CR LF> [-DGROFF=<groff>] -P crlf.cmake
#
# A text file for Windows: LF line ends become CR LF. With GROFF, IN is a
# manual page, rendered first as plain ASCII text without overstriking; ASCII
# has no pi, so the page's \(*p is spelt "pi".
if(GROFF)
    file(READ "${IN}" page)
    file(WRITE "${OUT}.man" ".char \\(*p pi\n${page}")
    execute_process(COMMAND "${GROFF}" -man -Tascii -P-cbou "${OUT}.man" OUTPUT_VARIABLE text RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "groff failed on ${IN}")
    endif()
else()
    file(READ "${IN}" text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
