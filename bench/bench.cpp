// Measures fft-tables against the floor program that writes the same bytes
// with the same calls and does nothing else, as ratios within one run (the
// wall times of a shared machine vary too much to compare with anything
// measured at another time).
//
//   fft-tables-bench [PAIRS]
//
// For N = 1048576 it runs the program and the floor in PAIRS interleaved pairs
// (at least 5, default 9), once writing new files and once replacing those of
// the run before, and prints the medians of the pair ratios, the program's
// peak resident memory, and, for smaller N, the time per output byte relative
// to that at N = 1048576, to show the time grows linearly with N; and, for
// N = 2 to 2048, the program against a plain C program that writes the same
// bytes with stdio and libm (baseline.c), as the ratio of medians of
// interleaved runs.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct timing {
    double seconds;
    long peak_kib;
};

const char* const file_names[] = {"bitrev.txt", "sincos.txt", "windows.txt"};

// Runs the command in the directory: with the three files removed first when
// `fresh`, else over the files of the run before, as a rebuild would.
timing run_in(const fs::path& directory, const std::vector<std::string>& command, bool fresh = true) {
    if (fresh) {
        for (const char* name : file_names) {
            fs::remove(directory / name);
        }
    }
    std::vector<char*> argv;
    std::vector<std::string> words = command;
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(directory.c_str()) != 0 || !std::freopen("/dev/null", "w", stdout)) {
            _exit(127);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const auto stop = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "fft-tables-bench: %s failed\n", command[0].c_str());
        std::exit(1);
    }
    return {std::chrono::duration<double>(stop - start).count(), usage.ru_maxrss};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::uintmax_t output_bytes(const fs::path& directory) {
    std::uintmax_t total = 0;
    for (const char* name : file_names) {
        total += fs::file_size(directory / name);
    }
    return total;
}

}  // namespace

int main(int argc, char* argv[]) {
    const int pairs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 9;
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    const std::string program = (here / "fft-tables").string();
    const std::string floor = (here / "fft-tables-floor").string();

    const fs::path work = fs::temp_directory_path() / ("fft-tables-bench-" + std::to_string(getpid()));
    const fs::path reference = work / "reference";
    const fs::path program_dir = work / "program";
    const fs::path floor_dir = work / "floor";
    for (const auto& dir : {reference, program_dir, floor_dir}) {
        fs::create_directories(dir);
    }

    const std::string largest = "1048576";
    run_in(reference, {program, largest});
    const double bytes = static_cast<double>(output_bytes(reference));

    long peak_kib = 0;
    for (const bool fresh : {true, false}) {
        std::vector<double> ratios;
        std::vector<double> shares;
        std::vector<double> program_times;
        std::vector<double> floor_times;
        for (int pair = 0; pair < pairs; ++pair) {
            timing ours{};
            timing floors{};
            // Alternate which goes first, so neither always finds a warmer cache.
            if (pair % 2 == 0) {
                ours = run_in(program_dir, {program, largest}, fresh);
                floors = run_in(floor_dir, {floor, reference.string()}, fresh);
            } else {
                floors = run_in(floor_dir, {floor, reference.string()}, fresh);
                ours = run_in(program_dir, {program, largest}, fresh);
            }
            ratios.push_back(ours.seconds / floors.seconds);
            shares.push_back(floors.seconds / ours.seconds);
            program_times.push_back(ours.seconds);
            floor_times.push_back(floors.seconds);
            peak_kib = std::max(peak_kib, ours.peak_kib);
        }
        const double program_time = median(program_times);
        const double floor_time = median(floor_times);
        std::printf("N = %s, %.0f bytes, %d interleaved pairs, %s\n", largest.c_str(), bytes, pairs,
                    fresh ? "new files" : "replacing the files of the run before");
        std::printf("  fft-tables  median %.4f s  %.0f MB/s\n", program_time, bytes / program_time / 1e6);
        std::printf("  floor       median %.4f s  %.0f MB/s\n", floor_time, bytes / floor_time / 1e6);
        std::printf("  fft-tables / floor, median of pairs: %.2f; the floor takes %.2f of a run\n", median(ratios),
                    median(shares));
    }
    std::printf("peak resident memory: %.1f MiB (target <= 3.6)\n", static_cast<double>(peak_kib) / 1024);

    // Start-up and the three file creations cost the same for every N; the
    // run at N = 2 measures them, and what remains should grow with N alone.
    const auto median_time = [&](const char* n) {
        std::vector<double> times;
        for (int i = 0; i < pairs; ++i) {
            times.push_back(run_in(program_dir, {program, n}).seconds);
        }
        return median(times);
    };
    const double fixed = median_time("2");
    std::printf("fixed cost (N = 2): %.4f s; time beyond it per output byte, relative to N = %s:\n", fixed,
                largest.c_str());
    struct row {
        const char* n;
        double time;
        double bytes;
    };
    std::vector<row> rows;
    for (const char* n : {"16384", "65536", "262144", "1048576"}) {
        const double time = median_time(n);
        rows.push_back({n, time, static_cast<double>(output_bytes(program_dir))});
    }
    const row& last = rows.back();
    const double per_byte_largest = (last.time - fixed) / last.bytes;
    for (const row& r : rows) {
        std::printf("  N = %7s  %9.0f bytes  median %.4f s  %5.0f MB/s  %.2f\n", r.n, r.bytes, r.time,
                    r.bytes / r.time / 1e6, (r.time - fixed) / r.bytes / per_byte_largest);
    }

    // A small run against the plain C program that writes the same bytes
    // with stdio and libm: there the cost is the start of a process, the
    // loader's work above all, and the target is at most 1.10 times the C
    // program's time.
    const std::string baseline = (here / "fft-tables-baseline").string();
    const fs::path baseline_dir = work / "baseline";
    fs::create_directories(baseline_dir);
    std::printf(
        "small runs against a plain C program (stdio, libm, double), %d interleaved pairs each, replacing "
        "the files:\n",
        4 * pairs + 1);
    for (const char* n : {"2", "16", "256", "2048"}) {
        std::vector<double> ours_times;
        std::vector<double> c_times;
        for (int pair = 0; pair < 4 * pairs + 1; ++pair) {
            if (pair % 2 == 0) {
                ours_times.push_back(run_in(program_dir, {program, n}, false).seconds);
                c_times.push_back(run_in(baseline_dir, {baseline, n}, false).seconds);
            } else {
                c_times.push_back(run_in(baseline_dir, {baseline, n}, false).seconds);
                ours_times.push_back(run_in(program_dir, {program, n}, false).seconds);
            }
        }
        const double ours = median(ours_times);
        const double c = median(c_times);
        std::printf("  N = %5s  fft-tables %.5f s  C %.5f s  ratio %.2f (target <= 1.10)\n", n, ours, c, ours / c);
    }
    fs::remove_all(work);
    return 0;
}
