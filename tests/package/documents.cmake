# read_documents(<README.md> <variable>): the README and the user's guides
# it points to, in that order, as one text: what the checks of the
# documents' commands and paths read.
function(read_documents readme variable)
    get_filename_component(root "${readme}" DIRECTORY)
    set(text "")
    foreach(document "${readme}" "${root}/doc/generator.md" "${root}/doc/avr-fft.md" "${root}/doc/web-page.md")
        file(READ "${document}" part)
        string(APPEND text "${part}\n")
    endforeach()
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()
