// The AVR chips the library is tested on, one row each: every AVR test
// takes its names, tools and limits from here, so that adding a chip is
// adding a row.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace fft_tables::support {

struct avr_chip {
    int id;                   // the cases' key: 328 for the ATmega328P
    const char* tag;          // in the tests' names
    const char* mcu;          // avr-gcc's -mmcu and simavr's -m
    const char* avra_device;  // avra's device file; "" where Debian's avra has none
    const char* board;        // arduino-builder's -fqbn; "" where Debian's core has no board
    int usart;                // the serial line the test programs print on (no USB in simavr)
    unsigned sram_start;
    unsigned sram_bytes;
    int largest_complex_n;  // the buffer may take all but 256 bytes of SRAM
    int largest_real_n;
    int return_bytes;  // a call's return address: 3 where the program counter has 22 bits
};

inline constexpr avr_chip avr_chips[] = {
    {328, "m328", "atmega328p", "m328Pdef.inc", "arduino:avr:uno", 0, 0x100, 2048, 256, 512, 2},
    {168, "m168", "atmega168", "m168def.inc", "arduino:avr:diecimila:cpu=atmega168", 0, 0x100, 1024, 128, 256, 2},
    {2560, "m2560", "atmega2560", "m2560def.inc", "arduino:avr:mega:cpu=atmega2560", 0, 0x200, 8192, 1024, 2048, 3},
    {1280, "m1280", "atmega1280", "m1280def.inc", "arduino:avr:mega:cpu=atmega1280", 0, 0x200, 8192, 1024, 2048, 2},
    {32, "m32u4", "atmega32u4", "", "arduino:avr:leonardo", 1, 0x100, 2560, 512, 1024, 2},
    {1284, "m1284p", "atmega1284p", "", "", 0, 0x100, 16384, 2048, 4096, 2},
};

inline const avr_chip& chip_facts(int id) {
    for (const avr_chip& chip : avr_chips) {
        if (chip.id == id) {
            return chip;
        }
    }
    throw std::invalid_argument("no AVR chip " + std::to_string(id));
}

// The largest N a chip holds, as a power of two's exponent.
inline int largest_bits(const avr_chip& chip, bool real) {
    int bits = 0;
    for (int n = real ? chip.largest_real_n : chip.largest_complex_n; n > 1; n /= 2) {
        ++bits;
    }
    return bits;
}

}  // namespace fft_tables::support
