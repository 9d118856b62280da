/*
 * Starts programs in a chosen working directory and gathers how they ended, once with the Windows
 * API and once with POSIX calls. In both halves a local start() redirects the standard streams and
 * returns the process, which wait_for_program turns into an exit status. The capturing runs send
 * output to files in a scratch directory and read them only after the wait, so a child with much
 * to print can't block on a full pipe. A started process is to be waited for once, since that wait
 * gives up its handle or process id; program_has_ended may be asked any number of times before it.
 */
#include "support/process.hpp"

#include <cstdio>
#include <stdexcept>

#include "support/emulator.hpp"
#include "support/scratch.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// glibc's spawn can change the child's directory since 2.29.
#if defined(__GLIBC__)
#if __GLIBC_PREREQ(2, 29)
#define FFT_TABLES_SPAWN_IN_DIRECTORY 1
#endif
#endif
#endif

namespace fft_tables::support {

std::filesystem::path program_path() { return built_program("fft-tables"); }

#ifdef _WIN32

std::filesystem::path built_program(const std::string& name) {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    return std::filesystem::path(std::wstring(self, length)).parent_path() / (name + ".exe");
}

namespace {

// One argument quoted so that the C runtime's command-line parser gives it
// back unchanged: backslashes are literal except before a quote.
std::string quote_argument(const std::string& argument) {
    // An empty argument must be quoted too, or it would vanish from the command line and shift
    // those after it.
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
        return argument;
    }
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Each backslash before a quote is doubled and one more escapes the quote itself: two
            // backslashes and a quote become five backslashes and a quote.
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    // Trailing backslashes are doubled because the closing quote follows them; a single one would
    // escape that quote and run this argument into the next.
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

std::wstring utf16(const std::string& utf8) {
    // The first call only measures and the second fills. The size is passed explicitly, so no
    // terminating null is counted or stored.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

HANDLE inheritable_file(const std::filesystem::path& path) {
    // The TRUE makes the handle inheritable; without it the child could not use the file as its
    // standard output or error.
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts the program in `directory`, its standard output and error going to
// the named files ("NUL" discards them), its input read from `in_path` if one
// is given.
HANDLE start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
             const std::filesystem::path& directory, const std::filesystem::path& out_path,
             const std::filesystem::path& err_path, const std::filesystem::path& in_path = {}) {
    std::string command_line = quote_argument(program.string());
    for (const auto& argument : arguments) {
        command_line += ' ';
        command_line += quote_argument(argument);
    }
    HANDLE out = inheritable_file(out_path);
    HANDLE err = inheritable_file(err_path);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE in = in_path.empty() ? nullptr
                                : CreateFileW(in_path.c_str(), GENERIC_READ, FILE_SHARE_READ, &inheritable,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // With no input file the child shares the test program's own standard input.
    // STARTF_USESTDHANDLES makes all three handles count, so this one has to be filled in as well.
    startup.hStdInput = in_path.empty() ? GetStdHandle(STD_INPUT_HANDLE) : in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const std::string program_name = program.string();
    // The arguments are UTF-8, and reach the program as the UTF-16 a user
    // typing them would give it.
    std::wstring wide_command_line = utf16(command_line);
    // CreateProcessW may write into the command line it is given, hence the modifiable buffer. The
    // TRUE after the two null attributes lets the child inherit the handles opened above.
    const BOOL started = CreateProcessW(program.c_str(), wide_command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        directory.c_str(), &startup, &process);
    // The child holds its own copies by now, so the parent drops its handles whether or not the
    // start succeeded.
    CloseHandle(out);
    CloseHandle(err);
    if (in != nullptr) {
        CloseHandle(in);
    }
    if (!started) {
        throw std::runtime_error("cannot start " + program_name);
    }
    // Only the process handle goes to the caller, and wait_for_program closes it.
    CloseHandle(process.hThread);
    return process.hProcess;
}

}  // namespace

process_id start_program(const std::vector<std::string>& arguments, const std::filesystem::path& directory) {
    return reinterpret_cast<process_id>(start(program_path(), arguments, directory, "NUL", "NUL"));
}

int wait_for_program(process_id process) {
    const auto handle = reinterpret_cast<HANDLE>(process);
    WaitForSingleObject(handle, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(handle, &status);
    CloseHandle(handle);
    return static_cast<int>(status);
}

bool program_has_ended(process_id process) {
    // A timeout of zero makes this a poll, and the handle stays open for the later wait.
    return WaitForSingleObject(reinterpret_cast<HANDLE>(process), 0) == WAIT_OBJECT_0;
}

program_run run_program_with_input(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                   const std::filesystem::path& directory, const std::filesystem::path& input) {
    scratch_directory capture;
    const auto out_path = capture / "stdout";
    const auto err_path = capture / "stderr";
    const int status =
        wait_for_program(reinterpret_cast<process_id>(start(program, arguments, directory, out_path, err_path, input)));
    return {status, read_file(out_path), read_file(err_path)};
}

program_run run_program(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                        const std::filesystem::path& directory) {
    return run_program_with_input(program, arguments, directory, {});
}

#else

std::filesystem::path built_program(const std::string& name) {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
}

namespace {

// Forks and execs the program through the emulator, if any, in `directory`,
// after `setup`: its standard output and error go to the named files, its
// input comes from `in_path` if one is given.
pid_t start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
            const std::filesystem::path& directory, const std::filesystem::path& out_path,
            const std::filesystem::path& err_path, child_setup setup, const std::filesystem::path& in_path = {}) {
    std::vector<std::string> words;
    for (const char* const* word = emulator_words; *word != nullptr; ++word) {
        words.emplace_back(*word);
    }
    words.push_back(program.string());
    words.insert(words.end(), arguments.begin(), arguments.end());
    // argv points into the strings of `words`, so it is filled only once that list is complete: a
    // later push_back could move the strings and leave the pointers dangling. Both lists are built
    // before the fork, so the child need not allocate memory.
    std::vector<char*> argv;
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::fflush(nullptr);
#ifdef FFT_TABLES_SPAWN_IN_DIRECTORY
    // A child that needs no setup is spawned: glibc shares the parent's
    // memory until the exec instead of copying its page tables, which in a
    // sanitized test program (gigabytes of shadow mapped) made each of the
    // races' thousands of runs cost more than the run itself. Where a
    // spawn fails, the fork below fails the same way, with status 127.
    if (setup == nullptr) {
        posix_spawn_file_actions_t actions;
        if (posix_spawn_file_actions_init(&actions) == 0) {
            // The actions run in the child in the order they are added. The files are opened
            // before the change of directory, so relative paths to them are resolved from the
            // test's own directory, as in the fork below.
            const bool ready =
                posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600) ==
                    0 &&
                posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600) ==
                    0 &&
                (in_path.empty() || posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0) == 0) &&
                posix_spawn_file_actions_addchdir_np(&actions, directory.c_str()) == 0;
            pid_t spawned = -1;
            // posix_spawn returns an error number and not -1, so only zero means that a child
            // exists.
            const int failed = ready ? posix_spawn(&spawned, argv[0], &actions, nullptr, argv.data(), environ) : -1;
            posix_spawn_file_actions_destroy(&actions);
            if (failed == 0) {
                return spawned;
            }
        }
    }
#endif
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("cannot fork");
    }
    if (child == 0) {
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = in_path.empty() ? 0 : open(in_path.c_str(), O_RDONLY);
        // Without an input file `in` is 0, and dup2 of 0 onto itself leaves the inherited input as
        // it is. The setup comes last, so a limit or a change of user it makes can't get in the
        // way of the redirections or the change of directory.
        if (out < 0 || err < 0 || in < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || dup2(in, 0) < 0 ||
            chdir(directory.c_str()) != 0 || (setup != nullptr && !setup())) {
            // _exit skips the exit handlers and stream buffers that the child copied from the test
            // program.
            _exit(127);
        }
        // execv does not search PATH, and it runs after chdir, so a relative argv[0] is looked up
        // from `directory`.
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

}  // namespace

int wait_for_program(process_id process) {
    int status = 0;
    // This collects the child, so a second wait for the same id fails and throws.
    if (waitpid(static_cast<pid_t>(process), &status, 0) != process) {
        throw std::runtime_error("cannot wait for the program");
    }
    // A child killed by signal 9 gives 128 + 9 = 137. A program that itself exits with 137 looks
    // the same.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool program_has_ended(process_id process) {
    // With WNOHANG, waitid also returns 0 when the child is still running, and si_pid is then
    // zero. WNOWAIT leaves an ended child to be collected, so wait_for_program can still fetch its
    // status.
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(process), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        throw std::runtime_error("cannot look at the program");
    }
    return info.si_pid != 0;
}

process_id start_program(const std::vector<std::string>& arguments, const std::filesystem::path& directory) {
    return start_program(arguments, directory, nullptr);
}

process_id start_program(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
                         child_setup setup) {
    return start(program_path(), arguments, directory, "/dev/null", "/dev/null", setup);
}

process_id start_program(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& directory, child_setup setup) {
    return start(program, arguments, directory, "/dev/null", "/dev/null", setup);
}

namespace {

program_run run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                const std::filesystem::path& directory, child_setup setup, const std::filesystem::path& input) {
    scratch_directory capture;
    const auto out_path = capture / "stdout";
    const auto err_path = capture / "stderr";
    // A child that could not be set up or executed throws nothing here; it shows as status 127.
    const int code = wait_for_program(start(program, arguments, directory, out_path, err_path, setup, input));
    return {code, read_file(out_path), read_file(err_path)};
}

}  // namespace

program_run run_program(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                        const std::filesystem::path& directory, child_setup setup) {
    return run(program, arguments, directory, setup, {});
}

program_run run_program(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                        const std::filesystem::path& directory) {
    // The null setup is what allows start() to spawn instead of fork.
    return run(program, arguments, directory, nullptr, {});
}

program_run run_program_with_input(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                   const std::filesystem::path& directory, const std::filesystem::path& input) {
    return run(program, arguments, directory, nullptr, input);
}

#endif

}  // namespace fft_tables::support
