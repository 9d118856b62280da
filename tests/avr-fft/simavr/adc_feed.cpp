// adc-feed: runs a sketch in libsimavr with a signal on an ADC input, as a
// Timer1-triggered capture samples it, and prints what the sketch sends.
//
//   adc-feed MCU ELF CHANNEL HERTZ DC_MV PEAK_MV LINES
//
// The signal is DC_MV + PEAK_MV sin(2 pi HERTZ t) millivolts on ADC
// CHANNEL, AVCC 5 V. simavr 1.6 leaves the ADC's auto-trigger out (it logs
// it as unimplemented): a conversion is started here as the hardware starts
// it, when Timer1's OCF1B rises, and only where the flag was down since,
// the input being the signal at the instant the conversion samples it, 1.5
// ADC clocks after its start (the ADC's clock being the chip's over 128).
// simavr computes the result when ADCL is read, from the input then, so the
// input stays at that value until the next start. After LINES lines from
// USART0, or 10 simulated seconds, it prints "conversions C reads R": the
// conversions started and the results read, each read once if they agree.
// Exit status: 0 done, 1 bad arguments or firmware, 2 the lines never came.
#include <simavr/avr_adc.h>
#include <simavr/avr_uart.h>
#include <simavr/sim_avr.h>
#include <simavr/sim_elf.h>
#include <simavr/sim_irq.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The data addresses of the registers driven here, the same on every
// ATmega the library's examples build for.
constexpr std::uint16_t tifr1 = 0x36;
constexpr std::uint8_t ocf1b = 1 << 2;
constexpr std::uint16_t adcsra = 0x7a;
constexpr std::uint8_t adsc = 1 << 6;
constexpr std::uint8_t aden = 1 << 7;

struct feed {
    double hertz = 0;
    double dc_mv = 0;
    double peak_mv = 0;
    avr_irq_t* input = nullptr;
    unsigned long conversions = 0;
    unsigned long reads = 0;
    std::string line;
    std::string sent;
    int lines = 0;
};

void uart_byte(avr_irq_t*, std::uint32_t value, void* param) {
    feed& f = *static_cast<feed*>(param);
    const char c = static_cast<char>(value);
    f.sent += c;
    if (c == '\n') {
        ++f.lines;
    }
}

// Raised by simavr when the firmware reads a conversion's result.
void result_read(avr_irq_t*, std::uint32_t, void* param) { ++static_cast<feed*>(param)->reads; }

// The write handler of an I/O register, as an instruction would reach it.
void write_io(avr_t* avr, std::uint16_t address, std::uint8_t value) {
    const auto& slot = avr->io[AVR_DATA_TO_IO(address)].w;
    if (slot.c != nullptr) {
        slot.c(avr, address, value, slot.param);
    } else {
        avr->data[address] = value;
    }
}

// simavr's own messages would mix with what the sketch sends.
void quiet(avr_t*, int, const char*, va_list) {}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr, "usage: adc-feed MCU ELF CHANNEL HERTZ DC_MV PEAK_MV LINES\n");
        return 1;
    }
    avr_global_logger_set(quiet);
    elf_firmware_t firmware{};
    if (elf_read_firmware(argv[2], &firmware) != 0) {
        std::fprintf(stderr, "adc-feed: cannot read %s\n", argv[2]);
        return 1;
    }
    avr_t* avr = avr_make_mcu_by_name(argv[1]);
    if (avr == nullptr) {
        std::fprintf(stderr, "adc-feed: no such chip %s\n", argv[1]);
        return 1;
    }
    avr_init(avr);
    avr->frequency = 16000000;
    avr->vcc = avr->avcc = avr->aref = 5000;
    avr_load_firmware(avr, &firmware);

    feed f;
    const int channel = std::atoi(argv[3]);
    f.hertz = std::atof(argv[4]);
    f.dc_mv = std::atof(argv[5]);
    f.peak_mv = std::atof(argv[6]);
    const int wanted = std::atoi(argv[7]);
    f.input = avr_io_getirq(avr, AVR_IOCTL_ADC_GETIRQ, ADC_IRQ_ADC0 + channel);
    avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_ADC_GETIRQ, ADC_IRQ_OUT_TRIGGER), result_read, &f);
    std::uint32_t flags = 0;
    avr_ioctl(avr, AVR_IOCTL_UART_GET_FLAGS('0'), &flags);
    flags &= ~static_cast<std::uint32_t>(AVR_UART_FLAG_STDIO);
    avr_ioctl(avr, AVR_IOCTL_UART_SET_FLAGS('0'), &flags);
    avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT), uart_byte, &f);

    const double pi = std::acos(-1.0);
    bool flag_was_up = false;
    const avr_cycle_count_t end = 10ull * avr->frequency;
    while (f.lines < wanted && avr->cycle < end) {
        const int state = avr_run(avr);
        if (state == cpu_Done || state == cpu_Crashed) {
            break;
        }
        const bool flag_up = (avr->data[tifr1] & ocf1b) != 0;
        if (flag_up && !flag_was_up && (avr->data[adcsra] & aden) != 0) {
            const double at = (static_cast<double>(avr->cycle) + 1.5 * 128) / avr->frequency;
            const double mv = f.dc_mv + f.peak_mv * std::sin(2 * pi * f.hertz * at);
            avr_raise_irq(f.input, static_cast<std::uint32_t>(std::lround(std::fmax(0.0, mv))));
            write_io(avr, adcsra, static_cast<std::uint8_t>(avr->data[adcsra] | adsc));
            ++f.conversions;
        }
        flag_was_up = flag_up;
    }
    std::fputs(f.sent.c_str(), stdout);
    std::printf("conversions %lu reads %lu\n", f.conversions, f.reads);
    return f.lines >= wanted ? 0 : 2;
}
