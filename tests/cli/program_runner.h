#pragma once

// Runs the built kestrin-cli (or another program beside it) as a user runs it: in a session of
// its own, through pipes, or on a pseudo-terminal. For tests of the program as a whole.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrin::test {

using Clock = std::chrono::steady_clock;

inline constexpr auto kPatience = std::chrono::seconds(20);

// Exit status of a finished child, or 128 + signal when a signal ended it.
inline int StatusOf(int waitStatus) {
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    return 128 + WTERMSIG(waitStatus);
}

// Waits for `pid`, killing it when it takes longer than kPatience; -1 then.
inline int WaitFor(pid_t pid) {
    const auto deadline = Clock::now() + kPatience;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return StatusOf(status);
        if (Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        ::usleep(10'000);
    }
}

inline std::vector<char*> Argv(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

struct Outcome {
    int status;  // -1 when the program had to be killed
    std::string out;
    std::string err;
};

// What the program's standard input is: a pipe that carries the input and is then closed, the
// same pipe with its writing end held open (so a program that read it would wait), no open
// descriptor at all, or /dev/zero.
enum class Input { Pipe, HeldOpen, Closed, Zero };

struct RunOptions {
    Input input = Input::Pipe;
    // Runs in the child, in the program's folder, just before the program starts: 0 to go on,
    // else the status to end with instead (a test may take some as "cannot here").
    std::function<int()> setup = nullptr;
    // With Input::Pipe, writes the input to the pipe's descriptor while the program runs,
    // instead of the text given; the pipe is closed after it.
    std::function<void(int)> feed = nullptr;
};

// Runs `args` (the program first) in `dir`, in a new session without a controlling terminal;
// standard output and error are pipes, read to their end.
inline Outcome RunCommand(const std::filesystem::path& dir, std::vector<std::string> args,
                          const std::string& input, const RunOptions& options = {}) {
    const std::vector<char*> argv = Argv(args);
    int in[2], out[2], err[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0)
        return {-1, "", "pipe failed"};
    // Filled before the program starts: the inputs here are far below a pipe's capacity, and
    // a program that exits without reading cannot break the pipe under the test.
    const ssize_t written = ::write(in[1], input.data(), input.size());
    EXPECT_EQ(written, static_cast<ssize_t>(input.size()));
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        if (::chdir(dir.c_str()) != 0)
            ::_exit(120);
        if (options.input == Input::Zero)
            ::dup2(::open("/dev/zero", O_RDONLY), in[0]);
        ::dup2(in[0], 0);
        if (options.input == Input::Closed)
            ::close(0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            ::close(fd);
        if (options.setup) {
            if (const int status = options.setup(); status != 0)
                ::_exit(status);
        }
        ::execv(argv[0], argv.data());
        ::_exit(121);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (options.feed)
        options.feed(in[1]);
    if (options.input != Input::HeldOpen)
        ::close(in[1]);
    Outcome outcome{-1, "", ""};
    const auto deadline = Clock::now() + kPatience;
    pollfd streams[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&outcome.out, &outcome.err};
    while ((streams[0].fd >= 0 || streams[1].fd >= 0) && Clock::now() < deadline) {
        if (::poll(streams, 2, 100) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (streams[i].fd < 0 || streams[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(streams[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                ::close(streams[i].fd);
                streams[i].fd = -1;
            }
        }
    }
    outcome.status = WaitFor(pid);
    for (const pollfd& stream : streams) {
        if (stream.fd >= 0)
            ::close(stream.fd);
    }
    if (options.input == Input::HeldOpen)
        ::close(in[1]);
    return outcome;
}

// RunCommand for the built kestrin-cli with `args`.
inline Outcome RunProgram(const std::filesystem::path& dir, std::vector<std::string> args,
                          const std::string& input, const RunOptions& options = {}) {
    args.insert(args.begin(), KESTRIN_CLI_PATH);
    return RunCommand(dir, std::move(args), input, options);
}

// How PtyProgram runs kestrin-cli beyond the defaults: as a job under a small shell with job
// control (the program in a process group of its own, the shell taking the terminal back
// when it stops and giving it again on Resume(), as "fg" does); and with standard input or
// output on descriptors of the test's instead of the terminal.
struct PtyOptions {
    bool underShell = false;
    const char* locale = nullptr;  // LC_ALL for the program, when given
    int input = -1;
    int output = -1;
};

// kestrin-cli on a pseudo-terminal that is its controlling terminal and its standard
// streams. The test keeps both ends, so it can read the modes the program left behind.
class PtyProgram {
public:
    PtyProgram(const std::filesystem::path& dir, std::vector<std::string> args,
               PtyOptions options = {}) {
        if (::openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0 ||
            ::pipe(m_stopped) != 0 || ::pipe(m_resume) != 0)
            throw std::runtime_error("openpty or pipe failed");
        args.insert(args.begin(), KESTRIN_CLI_PATH);
        const std::vector<char*> argv = Argv(args);
        m_pid = ::fork();
        if (m_pid != 0)
            return;
        ::setsid();
        if (::ioctl(m_slave, TIOCSCTTY, 0) != 0 || ::chdir(dir.c_str()) != 0)
            ::_exit(120);
        if (!options.underShell)
            Exec(argv, options);
        // The shell: it may set the terminal's foreground from the background.
        ::signal(SIGTTOU, SIG_IGN);
        const pid_t job = ::fork();
        if (job == 0) {
            ::setpgid(0, 0);
            ::tcsetpgrp(m_slave, ::getpid());
            ::signal(SIGTTOU, SIG_DFL);
            Exec(argv, options);
        }
        ::setpgid(job, job);
        for (;;) {
            int status = 0;
            if (::waitpid(job, &status, WUNTRACED) != job)
                ::_exit(122);
            if (!WIFSTOPPED(status))
                ::_exit(StatusOf(status));
            ::tcsetpgrp(m_slave, ::getpgrp());
            char c = 'S';
            if (::write(m_stopped[1], &c, 1) != 1 || ::read(m_resume[0], &c, 1) != 1)
                ::_exit(123);
            ::tcsetpgrp(m_slave, job);
            ::kill(-job, SIGCONT);
        }
    }
    ~PtyProgram() {
        if (m_pid > 0 && !m_finished)
            WaitFor(m_pid);
        for (const int fd :
             {m_master, m_slave, m_stopped[0], m_stopped[1], m_resume[0], m_resume[1]})
            ::close(fd);
    }
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    // Under a shell: waits until the program has stopped and the shell holds the terminal.
    bool WaitUntilStopped() {
        pollfd p{m_stopped[0], POLLIN, 0};
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(kPatience);
        char c = 0;
        return ::poll(&p, 1, static_cast<int>(ms.count())) == 1 && ::read(m_stopped[0], &c, 1) == 1;
    }

    // Under a shell: gives the stopped program the terminal and lets it go on, as "fg" does.
    void Resume() {
        const char c = 'F';
        EXPECT_EQ(::write(m_resume[1], &c, 1), 1);
    }

    // Reads the terminal until `text` appears after what earlier calls consumed.
    bool Expect(const std::string& text) {
        const auto deadline = Clock::now() + kPatience;
        while (Clock::now() < deadline) {
            const std::size_t at = m_transcript.find(text, m_consumed);
            if (at != std::string::npos) {
                m_consumed = at + text.size();
                return true;
            }
            Pump(100);
        }
        return false;
    }

    void Type(const std::string& text) {
        const ssize_t n = ::write(m_master, text.data(), text.size());
        EXPECT_EQ(n, static_cast<ssize_t>(text.size()));
    }

    // Waits for the program to end and collects the rest of what it wrote.
    int Finish() {
        const auto deadline = Clock::now() + kPatience;
        int status = 0;
        while (::waitpid(m_pid, &status, WNOHANG) != m_pid) {
            Pump(20);
            if (Clock::now() > deadline) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
                m_finished = true;
                return -1;
            }
        }
        m_finished = true;
        while (Pump(50)) {
        }
        return StatusOf(status);
    }

    [[nodiscard]] const std::string& Transcript() const { return m_transcript; }

    [[nodiscard]] bool EchoIsOn() const {
        struct termios modes {};
        return ::tcgetattr(m_slave, &modes) == 0 && (modes.c_lflag & ECHO) != 0;
    }

private:
    // Reads what is ready within `ms` milliseconds; false when nothing was.
    bool Pump(int ms) {
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0 || (p.revents & POLLIN) == 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        m_transcript.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    // In the child: runs kestrin-cli on the terminal, or on the descriptors given.
    [[noreturn]] void Exec(const std::vector<char*>& argv, const PtyOptions& options) {
        ::dup2(options.input >= 0 ? options.input : m_slave, 0);
        ::dup2(options.output >= 0 ? options.output : m_slave, 1);
        ::dup2(m_slave, 2);
        if (options.locale != nullptr)
            ::setenv("LC_ALL", options.locale, 1);
        for (const int fd : {m_master, m_slave, m_stopped[0], m_stopped[1], m_resume[0],
                             m_resume[1], options.input, options.output}) {
            if (fd > 2)
                ::close(fd);
        }
        ::execv(argv[0], argv.data());
        ::_exit(121);
    }

    int m_master = -1;
    int m_slave = -1;
    int m_stopped[2] = {-1, -1};
    int m_resume[2] = {-1, -1};
    pid_t m_pid = -1;
    bool m_finished = false;
    std::string m_transcript;
    std::size_t m_consumed = 0;
};

}  // namespace kestrin::test
