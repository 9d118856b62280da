// Text as this platform's text mode writes it and reads it back: CR LF on
// Windows, LF elsewhere. The files are written in text mode, so every test
// that compares bytes goes through one of these two.
#pragma once

#include <cstddef>
#include <string>

namespace fft_tables::support {

// The platform's line end for each "\n" of `text`.
inline std::string with_platform_line_ends(const std::string& text) {
#ifdef _WIN32
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
#else
    return text;
#endif
}

// The inverse: "\n" for each of the platform's line ends in `text`.
inline std::string without_platform_line_ends(const std::string& text) {
#ifdef _WIN32
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            out += text[i];
        }
    }
    return out;
#else
    return text;
#endif
}

}  // namespace fft_tables::support
