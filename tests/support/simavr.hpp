// What a program run in simavr sent on its serial line.
#pragma once

#include <string>
#include <vector>

namespace fft_tables::support {

// What USART0 sent, line by line, from simavr's console: each line it
// received is shown in colour, "\x1b[32m" before it, with control characters
// (its line end among them) shown as '.'.
inline std::vector<std::string> serial_lines(const std::string& console) {
    std::vector<std::string> lines;
    const std::string colour = "\x1b[32m";
    for (std::size_t at = console.find(colour); at != std::string::npos; at = console.find(colour, at)) {
        at += colour.size();
        std::string line = console.substr(at, console.find('\n', at) - at);
        if (!line.empty() && line.back() == '.') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace fft_tables::support
