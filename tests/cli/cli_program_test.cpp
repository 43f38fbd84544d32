// The built kestrin-cli, run as a user runs it: through pipes in a session of its own (so it
// has no terminal), and on a pseudo-terminal that answers its password prompts.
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
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "version.h"

namespace kestrin {
namespace {

using test::Bytes;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(20);

// Exit status of a finished child, or 128 + signal when a signal ended it.
int StatusOf(int waitStatus) {
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    return 128 + WTERMSIG(waitStatus);
}

// Waits for `pid`, killing it when it takes longer than kPatience; -1 then.
int WaitFor(pid_t pid) {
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

std::vector<char*> Argv(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// What kestrin-cli's standard input is: a pipe that carries the input and is then closed, the
// same pipe with its writing end held open (so a program that read it would wait), no open
// descriptor at all, or /dev/zero.
enum class Input { Pipe, HeldOpen, Closed, Zero };

// Runs kestrin-cli in `dir`, in a new session without a controlling terminal, standard input
// as `kind` says.
Outcome RunProgram(const std::filesystem::path& dir, std::vector<std::string> args,
                   const std::string& input, Input kind = Input::Pipe) {
    const bool holdInputOpen = kind == Input::HeldOpen;
    const test::TempDir outputs;
    const std::string outPath = outputs / "out";
    const std::string errPath = outputs / "err";
    args.insert(args.begin(), KESTRIN_CLI_PATH);
    const std::vector<char*> argv = Argv(args);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {-1, "", "pipe failed"};
    // Filled before the program starts: the inputs here are far below a pipe's capacity, and
    // a program that exits without reading cannot break the pipe under the test.
    const ssize_t written = ::write(pipeFds[1], input.data(), input.size());
    EXPECT_EQ(written, static_cast<ssize_t>(input.size()));
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::chdir(dir.c_str()) != 0)
            ::_exit(120);
        if (kind == Input::Zero)
            ::dup2(::open("/dev/zero", O_RDONLY), pipeFds[0]);
        ::dup2(pipeFds[0], 0);
        if (kind == Input::Closed)
            ::close(0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::execv(argv[0], argv.data());
        ::_exit(121);
    }
    ::close(pipeFds[0]);
    if (!holdInputOpen)
        ::close(pipeFds[1]);
    const int status = WaitFor(pid);
    if (holdInputOpen)
        ::close(pipeFds[1]);
    const Bytes out = test::ReadFileBytes(outPath);
    const Bytes err = test::ReadFileBytes(errPath);
    return {status, std::string(out.begin(), out.end()), std::string(err.begin(), err.end())};
}

// How PtyProgram runs kestrin-cli beyond the defaults: as a job under a small shell with job
// control (the program in a process group of its own, the shell taking the terminal back
// when it stops and giving it again on Resume(), as "fg" does); and with standard input or
// output on descriptors of the test's instead of the terminal.
struct PtyOptions {
    bool underShell = false;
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

class CliProgram : public testing::Test {
protected:
    std::string At(std::string_view name) const { return m_dir / name; }
    test::TempDir m_dir;
};

TEST_F(CliProgram, EncodeChecksumDecodeSession) {
    const Bytes plain = test::PseudoRandomBytes(1'500'000, 9);
    test::WriteFileBytes(At("notes.txt"), plain);

    Outcome r =
        RunProgram(m_dir.Path(), {"encode", "--password-file", "-", "notes.txt"}, "Secret1\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    const Bytes coded = test::ReadFileBytes(At("crcopy_notes.txt"));
    EXPECT_EQ(coded, test::GcryptCodedFile(plain, test::BytesOf("secret1")));

    r = RunProgram(m_dir.Path(), {"checksum", "notes.txt", "crcopy_notes.txt"}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, test::NettleCompact(plain) + "  notes.txt\n" + test::NettleCompact(coded) +
                         "  crcopy_notes.txt\n");
    test::WriteFileBytes(At("sums"), test::BytesOf(r.out));

    std::filesystem::remove(At("notes.txt"));
    r = RunProgram(m_dir.Path(), {"decode", "--password-file", "-", "crcopy_notes.txt"},
                   "secret1\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");

    r = RunProgram(m_dir.Path(), {"checksum", "--check", "sums"}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "notes.txt: OK\ncrcopy_notes.txt: OK\n");

    r = RunProgram(m_dir.Path(), {"--version"}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("kestrin-cli (Kestrin) " + std::string(kVersion) + "\nCopyright", 0), 0u);
}

TEST_F(CliProgram, WithoutTerminalOrPasswordFileStopsAtOnce) {
    test::WriteFileBytes(At("a.txt"), test::BytesOf("plain"));
    for (const char* command : {"encode", "decode"}) {
        SCOPED_TRACE(command);
        const Outcome r =
            RunProgram(m_dir.Path(), {command, "a.txt"}, "secret1\n", Input::HeldOpen);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("kestrin-cli: no terminal to ask the password on", 0), 0u);
    }
    EXPECT_EQ(test::ReadFileBytes(At("a.txt")), test::BytesOf("plain"));
    EXPECT_FALSE(std::filesystem::exists(At("crcopy_a.txt")));
}

TEST_F(CliProgram, AsksForThePasswordOnTheTerminalWithoutEcho) {
    const Bytes plain = test::PseudoRandomBytes(10'000, 10);
    const Bytes coded = test::GcryptCodedFile(plain, test::BytesOf("secret1"));
    struct Case {
        const char* command;
        std::vector<std::string> answers;
        int status;
        std::string message;  // what the terminal shows after the prompts
        const char* output;
        Bytes outputContent;  // empty: the output must not exist
    };
    // clang-format off
    const Case cases[] = {
        {"encode", {"Secret1", "Secret1"}, 0, "", "crcopy_p.bin", coded},
        {"encode", {"Secret1", "Secret2"}, 1, "kestrin-cli: Passwords not equal",
         "crcopy_p.bin", {}},
        {"encode", {"Secret1", "secret1"}, 1, "kestrin-cli: Passwords not equal",
         "crcopy_p.bin", {}},
        {"encode", {"short", "short"}, 1,
         "kestrin-cli: Password length must be between 6 and 32 ", "crcopy_p.bin", {}},
        {"decode", {"SECRET1"}, 0, "", "p.bin", plain},
        {"decode", {"wrong"}, 1, "kestrin-cli: Password length nust be between 6 and 32",
         "p.bin", {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.answers[0]);
        const bool encode = std::string_view(c.command) == "encode";
        std::filesystem::remove(At("crcopy_p.bin"));
        std::filesystem::remove(At("p.bin"));
        test::WriteFileBytes(At(encode ? "p.bin" : "crcopy_p.bin"), encode ? plain : coded);

        PtyProgram program(m_dir.Path(), {c.command, encode ? "p.bin" : "crcopy_p.bin"});
        ASSERT_TRUE(program.Expect("Password: ")) << program.Transcript();
        program.Type(c.answers[0] + "\n");
        if (c.answers.size() > 1) {
            ASSERT_TRUE(program.Expect("Retype password: ")) << program.Transcript();
            program.Type(c.answers[1] + "\n");
        }
        EXPECT_EQ(program.Finish(), c.status);
        const std::string& transcript = program.Transcript();
        for (const std::string& answer : c.answers)
            EXPECT_EQ(transcript.find(answer), std::string::npos) << transcript;
        EXPECT_EQ(transcript.find("Retype") != std::string::npos, encode) << transcript;
        if (!c.message.empty()) {
            EXPECT_NE(transcript.find(c.message), std::string::npos) << transcript;
        }
        if (c.outputContent.empty()) {
            EXPECT_FALSE(std::filesystem::exists(At(c.output)));
        } else {
            EXPECT_EQ(test::ReadFileBytes(At(c.output)), c.outputContent);
        }
        EXPECT_TRUE(program.EchoIsOn());
    }
}

TEST_F(CliProgram, InterruptAtThePromptRestoresEcho) {
    test::WriteFileBytes(At("p.bin"), test::BytesOf("plain"));
    PtyProgram program(m_dir.Path(), {"encode", "p.bin"});
    ASSERT_TRUE(program.EchoIsOn());
    ASSERT_TRUE(program.Expect("Password: "));
    EXPECT_FALSE(program.EchoIsOn());
    program.Type("half");
    program.Type("\x03");  // the interrupt character
    EXPECT_EQ(program.Finish(), 128 + SIGINT);
    EXPECT_TRUE(program.EchoIsOn());
    EXPECT_FALSE(std::filesystem::exists(At("crcopy_p.bin")));
}

// A source that holds no password line stops the run at once and says so: a file that never
// ends a line is not read past 1024 bytes, and empty or closed input is no password at all.
TEST_F(CliProgram, APasswordSourceWithoutALineStopsAtOnce) {
    test::WriteFileBytes(At("p.bin"), test::BytesOf("plain"));
    test::WriteFileBytes(At("empty"), {});
    const std::string tooLong = "line longer than 1024 bytes, not read further\n";
    struct Case {
        const char* file;
        Input input;
        std::string err;
    };
    const Case cases[] = {
        {"/dev/zero", Input::Pipe, "kestrin-cli: /dev/zero: " + tooLong},
        {"-", Input::Zero, "kestrin-cli: 'standard input': " + tooLong},
        {"empty", Input::Pipe, "kestrin-cli: empty: no password could be read\n"},
        {"-", Input::Pipe, "kestrin-cli: 'standard input': no password could be read\n"},
        {"-", Input::Closed, "kestrin-cli: 'standard input': no password could be read\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(static_cast<int>(c.input)));
        const Outcome r =
            RunProgram(m_dir.Path(), {"encode", "--password-file", c.file, "p.bin"}, "", c.input);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(std::filesystem::exists(At("crcopy_p.bin")));
    }
}

// End of file (Ctrl-D) at the first prompt ends the run: no second prompt, nothing touched.
TEST_F(CliProgram, EndOfFileAtThePromptStopsAtOnce) {
    test::WriteFileBytes(At("p.bin"), test::BytesOf("plain"));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"encode", "p.bin"}, {"decode", "--in-place", "p.bin"}}) {
        SCOPED_TRACE(args[0]);
        PtyProgram program(m_dir.Path(), args);
        ASSERT_TRUE(program.Expect("Password: ")) << program.Transcript();
        program.Type("\x04");
        EXPECT_EQ(program.Finish(), 1);
        const std::string& transcript = program.Transcript();
        EXPECT_NE(transcript.find("kestrin-cli: no password could be read\r\n"), std::string::npos)
            << transcript;
        EXPECT_EQ(transcript.find("Retype"), std::string::npos) << transcript;
        EXPECT_TRUE(program.EchoIsOn());
    }
    EXPECT_EQ(test::ReadFileBytes(At("p.bin")), test::BytesOf("plain"));
    EXPECT_FALSE(std::filesystem::exists(At("crcopy_p.bin")));
}

// Ctrl-Z at the prompt hands the terminal back with echo on; "fg" turns echo off again and
// asks again, and the characters typed before the stop stay part of the password.
TEST_F(CliProgram, StopAndContinueAtThePromptKeepsWhatWasTypedWithoutEcho) {
    const Bytes plain = test::PseudoRandomBytes(10'000, 12);
    test::WriteFileBytes(At("crcopy_p.bin"),
                         test::GcryptCodedFile(plain, test::BytesOf("zq9xwv7")));
    PtyProgram program(m_dir.Path(), {"decode", "crcopy_p.bin"}, {.underShell = true});
    ASSERT_TRUE(program.Expect("Password: ")) << program.Transcript();
    EXPECT_FALSE(program.EchoIsOn());
    program.Type("Zq9");
    program.Type("\x1a");  // the suspend character
    ASSERT_TRUE(program.WaitUntilStopped()) << program.Transcript();
    EXPECT_TRUE(program.EchoIsOn());
    program.Resume();
    ASSERT_TRUE(program.Expect("Password: ")) << program.Transcript();
    EXPECT_FALSE(program.EchoIsOn());
    program.Type("xWv7\n");
    EXPECT_EQ(program.Finish(), 0) << program.Transcript();
    EXPECT_EQ(program.Transcript().find("Zq9"), std::string::npos) << program.Transcript();
    EXPECT_EQ(program.Transcript().find("xWv7"), std::string::npos) << program.Transcript();
    EXPECT_TRUE(program.EchoIsOn());
    EXPECT_EQ(test::ReadFileBytes(At("p.bin")), plain);
}

}  // namespace
}  // namespace kestrin
