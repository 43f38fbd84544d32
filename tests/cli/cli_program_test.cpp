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

// Runs kestrin-cli in `dir`, in a new session without a controlling terminal. Standard input
// is a pipe that carries `input`; with `holdInputOpen` its writing end stays open, so a
// program that read it would wait.
Outcome RunProgram(const std::filesystem::path& dir, std::vector<std::string> args,
                   const std::string& input, bool holdInputOpen = false) {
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
        ::dup2(pipeFds[0], 0);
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

// kestrin-cli on a pseudo-terminal that is its controlling terminal and its standard
// streams. The test keeps both ends, so it can read the modes the program left behind.
class PtyProgram {
public:
    PtyProgram(const std::filesystem::path& dir, std::vector<std::string> args) {
        if (::openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        args.insert(args.begin(), KESTRIN_CLI_PATH);
        const std::vector<char*> argv = Argv(args);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::setsid();
            if (::ioctl(m_slave, TIOCSCTTY, 0) != 0 || ::chdir(dir.c_str()) != 0)
                ::_exit(120);
            ::dup2(m_slave, 0);
            ::dup2(m_slave, 1);
            ::dup2(m_slave, 2);
            ::close(m_master);
            ::close(m_slave);
            ::execv(argv[0], argv.data());
            ::_exit(121);
        }
    }
    ~PtyProgram() {
        if (m_pid > 0 && !m_finished)
            WaitFor(m_pid);
        ::close(m_master);
        ::close(m_slave);
    }
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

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

    int m_master = -1;
    int m_slave = -1;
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
        const Outcome r = RunProgram(m_dir.Path(), {command, "a.txt"}, "secret1\n", true);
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

}  // namespace
}  // namespace kestrin
