#include "driver/run.hpp"

#include <cstdint>

#include "driver/arguments.hpp"
#include "tables/generators.hpp"

namespace fft_tables {

namespace {

struct step {
    outcome (*generate)(std::int32_t n, int bits, const file_system_calls& calls);
    report cannot_create;
    report cannot_write;
};

// Each generator opens its file only after the one before has been written and
// put in place; the first failure ends the run with that generator's status,
// leaving earlier files complete and later ones untouched.
constexpr step steps[] = {
    {generate_bit_reversal,
     {4, "Error - can't create \"bitrev.txt\" file!\n"},
     {4, "Error - can't write \"bitrev.txt\" file!\n"}},
    {generate_sine_cosine,
     {5, "Error - can't create \"sincos.txt\" file!\n"},
     {5, "Error - can't write \"sincos.txt\" file!\n"}},
    {generate_windows,
     {6, "Error - can't create \"windows.txt\" file!\n"},
     {6, "Error - can't write \"windows.txt\" file!\n"}},
};

}  // namespace

report run(int argc, const char* const argv[], const file_system_calls& calls) {
    const validation checked = validate_arguments(argc, argv);
    if (!checked.size) {
        return checked.result;
    }
    // Runs in one directory take turns, so that whichever takes the lock last
    // leaves all three of its files: never a mixture of two sizes.
    const table_directory directory;
    for (const step& s : steps) {
        switch (s.generate(checked.size->n, checked.size->bits, calls)) {
            case outcome::written:
                break;
            case outcome::cannot_create:
                return s.cannot_create;
            case outcome::cannot_write:
                return s.cannot_write;
        }
    }
    return all_done;
}

}  // namespace fft_tables
