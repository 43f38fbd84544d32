// kestrin-cli as a shell user meets it beside sha256sum and rhash, through the built program:
// error lines that name the file, what failed and the system's reason (a missing file, a
// folder, no permission, a full file system); the checksum of standard input, --tag, --bytes,
// --zero and every --check option, beside sha256sum on lists of the same shape; the progress
// line on a terminal and its absence on a pipe; --help, --version and abbreviated options.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli_test_support.h"
#include "program_runner.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::Input;
using test::Outcome;
using test::RunCommand;
using test::RunProgram;

// Exit statuses of the children's setups that mean "not possible here".
constexpr int kCannotMount = 100;
constexpr int kCannotDropPrivileges = 101;

std::string Text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

std::string Sha256sum() {
    for (const char* path : {"/usr/bin/sha256sum", "/bin/sha256sum"}) {
        if (fs::exists(path))
            return path;
    }
    return {};
}

// Mounts a tmpfs of `size` at `folder` in a mount namespace of the calling process's own (a
// user namespace too when it is not privileged) and makes it the current directory; 0, or
// kCannotMount. For a child: nothing outside it sees the mount.
int EnterSmallFileSystem(const char* folder, const char* size) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWNS) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return kCannotMount;
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder, "tmpfs", 0, size) != 0 || ::chdir(folder) != 0)
        return kCannotMount;
    return 0;
}

// Drops to the unprivileged user 65534 in a child about to run a program; 0, or
// kCannotDropPrivileges. Nothing when not root: the caller is unprivileged already.
int Unprivileged() {
    if (::geteuid() != 0)
        return 0;
    const gid_t nobody = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(65534) != 0)
        return kCannotDropPrivileges;
    return 0;
}

// A copy of kestrin-cli in a folder that everyone can reach: the build's folder may be closed to
// others (a clone in a folder of mode 0700), and the unprivileged user must be able to start it.
class ReachableProgram {
public:
    ReachableProgram() {
        const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec;
        fs::permissions(m_dir.Path(), open);
        fs::copy_file(KESTRIN_CLI_PATH, Path());
        fs::permissions(Path(), open);
    }
    [[nodiscard]] std::string Path() const { return m_dir / "kestrin-cli"; }

private:
    test::TempDir m_dir;
};

// Sends `signal` to the process that the caller is about to become (by exec) after `delay`,
// from a child of its own: for a program that must end while it waits on something.
void SignalAfter(int signal, std::chrono::milliseconds delay) {
    if (::fork() == 0) {
        std::this_thread::sleep_for(delay);
        ::kill(::getppid(), signal);
        ::_exit(0);
    }
}

class CliShell : public testing::Test {
protected:
    std::string At(std::string_view name) const { return m_dir / name; }
    void Write(std::string_view name, const Bytes& bytes) const {
        test::WriteFileBytes(At(name), bytes);
    }
    test::TempDir m_dir;
};

TEST_F(CliShell, ErrorLinesNameTheFileWhatFailedAndWhy) {
    Write("pw", test::BytesOf("secret1\n"));
    Write("crcopy_folder", test::PseudoRandomBytes(100, 1));
    fs::create_directory(At("folder"));
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"encode", "--password-file", "pw", "missing"},
         "kestrin-cli: missing: cannot open: No such file or directory\n"},
        {{"checksum", "nothere"}, "kestrin-cli: nothere: cannot open: No such file or directory\n"},
        {{"encode", "--password-file", "pw", "folder"},
         "kestrin-cli: folder: cannot open: Is a directory\n"},
        {{"checksum", "folder"}, "kestrin-cli: folder: cannot open: Is a directory\n"},
        {{"decode", "--password-file", "pw", "--in-place", "folder/"},
         "kestrin-cli: folder/: cannot open: Is a directory\n"},
        // The decoded copy of crcopy_folder would be the folder.
        {{"decode", "--password-file", "pw", "--force", "crcopy_folder"},
         "kestrin-cli: folder: cannot create: Is a directory\n"},
        {{"decode", "--password-file", "pw", "crcopy_folder"},
         "kestrin-cli: folder: cannot create: Is a directory\n"},
        {{"checksum", "with blank"},
         "kestrin-cli: 'with blank': cannot open: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Outcome r = RunProgram(m_dir.Path(), c.args, "");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}

// The tests run as root here: the program runs as an unprivileged user (65534) for the system
// to refuse it anything.
TEST_F(CliShell, PermissionDeniedNamesTheFileRefused) {
    Write("pw", test::BytesOf("secret1\n"));
    Write("plain", test::BytesOf("plain text"));
    Write("locked", test::BytesOf("not for others"));
    fs::permissions(m_dir.Path(), fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
    fs::permissions(At("pw"), fs::perms::owner_read | fs::perms::others_read);
    fs::permissions(At("plain"), fs::perms::owner_read | fs::perms::others_read);
    fs::permissions(At("locked"), fs::perms::owner_read);
    if (::geteuid() != 0 && ::access(At("locked").c_str(), R_OK) == 0)
        GTEST_SKIP() << "this user reads files that others may not; no refusal to see";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    std::vector<Case> cases = {
        {{"checksum", "locked"}, "kestrin-cli: locked: cannot open: Permission denied\n"},
        {{"encode", "--password-file", "pw", "locked"},
         "kestrin-cli: locked: cannot open: Permission denied\n"},
        // The folder refuses the new file, and is named.
        {{"encode", "--password-file", "pw", "plain"},
         "kestrin-cli: .: cannot create: Permission denied\n"},
        {{"decode", "--password-file", "locked", "crcopy_plain"},
         "kestrin-cli: locked: cannot open the password file: Permission denied\n"},
    };
    if (::geteuid() == 0) {
        // A file the user may write, in a folder that takes no new file from them; decoded in
        // place, it is the file's real folder, every link resolved.
        Write("theirs", test::BytesOf("coded or not, it stays"));
        ASSERT_EQ(::chown(At("theirs").c_str(), 65534, 65534), 0);
        cases.push_back({{"decode", "--password-file", "pw", "--in-place", "theirs"},
                         "kestrin-cli: " + fs::canonical(m_dir.Path()).string() +
                             ": cannot create: Permission denied\n"});
    }
    const ReachableProgram program;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), program.Path());
        const Outcome r = RunCommand(m_dir.Path(), args, "", {.setup = Unprivileged});
        if (r.status == kCannotDropPrivileges)
            GTEST_SKIP() << "cannot run as an unprivileged user here";
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_FALSE(fs::exists(At("crcopy_plain")));
    EXPECT_FALSE(fs::exists(At("crcopy_locked")));
}

// With standard error, or output and error, closed, the files the program opens never take
// their numbers: the progress line and the messages go nowhere, and every output is exact.
TEST_F(CliShell, ClosedStandardDescriptorsNeverReceiveMessages) {
    const Bytes password = test::BytesOf("secret1");
    const Bytes plain = test::PseudoRandomBytes(3'000'000, 61);
    const Bytes coded = test::GcryptCodedFile(plain, password);
    Write("pw", test::BytesOf("secret1\n"));
    struct Mode {
        const char* what;
        std::vector<std::string> args;
        const char* source;
        const Bytes* sourceBytes;
        const char* output;
        const Bytes* expected;
    };
    const Mode modes[] = {
        {"encode", {"encode", "h"}, "h", &plain, "crcopy_h", &coded},
        {"decode a copy", {"decode", "crcopy_g"}, "crcopy_g", &coded, "g", &plain},
        {"decode in place", {"decode", "--in-place", "f"}, "f", &coded, "f", &plain},
    };
    for (const std::vector<int>& closed : {std::vector<int>{2}, std::vector<int>{1, 2}}) {
        for (const Mode& mode : modes) {
            SCOPED_TRACE(std::string(mode.what) + ", closed: " + testing::PrintToString(closed));
            Write(mode.source, *mode.sourceBytes);
            std::vector<std::string> args = mode.args;
            args.insert(args.begin() + 1, {"--progress", "--password-file", "pw"});
            const Outcome r = RunProgram(m_dir.Path(), args, "", {.setup = [closed] {
                                             for (const int fd : closed)
                                                 ::close(fd);
                                             return 0;
                                         }});
            EXPECT_EQ(r.status, 0);
            EXPECT_TRUE(test::ReadFileBytes(At(mode.output)) == *mode.expected);
            fs::remove(At(mode.source));
            fs::remove(At(mode.output));
        }
    }
}

// In a sticky folder (as /tmp), a file that belongs to neither the caller nor the folder's
// owner is not replaced, whoever runs the program: refused before anything is written, with
// the reason. Run as root with a file of user 65534, and as 65534 with a file of root.
TEST_F(CliShell, AnotherUsersFileInASharedFolderIsNotReplaced) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to other users";
    const Bytes password = test::BytesOf("secret1");
    const Bytes plain = test::PseudoRandomBytes(5000, 63);
    const Bytes theirs = test::BytesOf("their file, open to everyone");
    const fs::path shared = m_dir.Path() / "shared";
    fs::create_directory(shared);
    fs::permissions(m_dir.Path(), fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    // The folder belongs to a third user, as a shared folder of a group would.
    ASSERT_EQ(::chown(shared.c_str(), 12345, 12345), 0);
    Write("pw", test::BytesOf("secret1\n"));
    fs::permissions(At("pw"), fs::perms::owner_read | fs::perms::others_read);
    const ReachableProgram program;
    struct Case {
        const char* what;
        uid_t owner;  // of the file in the way
        bool asNobody;
    };
    for (const Case& c :
         {Case{"root, a file of 65534", 65534, false}, Case{"65534, a file of root", 0, true}}) {
        SCOPED_TRACE(c.what);
        test::WriteFileBytes(shared / "plain", theirs);
        ASSERT_EQ(::chmod((shared / "plain").c_str(), 0666), 0);
        ASSERT_EQ(::chown((shared / "plain").c_str(), c.owner, c.owner), 0);
        test::WriteFileBytes(shared / "crcopy_plain", test::GcryptCodedFile(plain, password));
        ASSERT_EQ(::chmod((shared / "crcopy_plain").c_str(), 0644), 0);
        const Outcome r = RunCommand(
            shared,
            {program.Path(), "decode", "--force", "--password-file", "../pw", "crcopy_plain"}, "",
            {.setup = c.asNobody ? std::function<int()>(Unprivileged) : nullptr});
        if (r.status == kCannotDropPrivileges)
            GTEST_SKIP() << "cannot run as an unprivileged user here";
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  "kestrin-cli: plain: cannot create: belongs to another user in a shared "
                  "folder, not replaced\n");
        EXPECT_EQ(test::ReadFileBytes(shared / "plain"), theirs);
        EXPECT_EQ(test::NamesIn(shared), (std::set<std::string>{"crcopy_plain", "plain"}));
        fs::remove(shared / "plain");
        fs::remove(shared / "crcopy_plain");
    }
}

// A stop ends a wait on an input that nothing writes: standard input held open by an idle
// writer, standard input on a FIFO without one, a FIFO named. SIGTERM gives 128 + 15 within the
// test's patience (the wait ends; how fast is no matter here).
TEST_F(CliShell, ATerminationEndsAWaitOnAnIdleInput) {
    ASSERT_EQ(::mkfifo(At("fifo").c_str(), 0600), 0);
    const std::string fifo = At("fifo");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        Input input;
        bool stdinOnFifo;
    };
    const Case cases[] = {
        {"checksum - on an idle pipe", {"checksum", "-"}, Input::HeldOpen, false},
        {"checksum - on a FIFO without a writer", {"checksum", "-"}, Input::Pipe, true},
        {"checksum of a FIFO without a writer", {"checksum", "fifo"}, Input::Pipe, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool onFifo = c.stdinOnFifo;
        const Outcome r = RunProgram(m_dir.Path(), c.args, "",
                                     {.input = c.input, .setup = [onFifo, fifo] {
                                          if (onFifo) {
                                              const int fd =
                                                  ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
                                              if (fd < 0 || ::dup2(fd, 0) != 0)
                                                  return 122;
                                              ::close(fd);
                                          }
                                          SignalAfter(SIGTERM, std::chrono::milliseconds(300));
                                          return 0;
                                      }});
        EXPECT_EQ(r.status, 128 + SIGTERM);
        EXPECT_EQ(r.out, "");
    }
}

// While it holds a password the program cannot be read by another process of the same user:
// its /proc files are closed to them (environ here). A checksum run, which holds none, is the
// control: there the same reader succeeds.
TEST_F(CliShell, NoOtherProcessReadsARunThatHoldsAPassword) {
    ASSERT_EQ(::mkfifo(At("fifo").c_str(), 0666), 0);
    Write("pw", test::BytesOf("secret1\n"));
    fs::permissions(m_dir.Path(), fs::perms::all);
    fs::permissions(At("pw"), fs::perms::owner_read | fs::perms::others_read);
    const ReachableProgram program;
    for (const bool holdsPassword : {false, true}) {
        SCOPED_TRACE(holdsPassword ? "encode, waiting on a FIFO" : "checksum, waiting on a FIFO");
        std::vector<std::string> args{program.Path()};
        if (holdsPassword)
            args.insert(args.end(), {"encode", "--password-file", "pw", "fifo"});
        else
            args.insert(args.end(), {"checksum", "fifo"});
        // The reader, run as the same user, tries once the program waits, then ends it.
        const Outcome r = RunCommand(
            m_dir.Path(), args, "", {.setup = [] {
                if (const int dropped = Unprivileged(); dropped != 0)
                    return dropped;
                if (::fork() == 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                    const std::string environ = "/proc/" + std::to_string(::getppid()) + "/environ";
                    const int fd = ::open(environ.c_str(), O_RDONLY);
                    const char* verdict = fd >= 0 ? "reader: read\n" : "reader: refused\n";
                    (void)!::write(2, verdict, std::strlen(verdict));
                    ::kill(::getppid(), SIGTERM);
                    ::_exit(0);
                }
                return 0;
            }});
        if (r.status == kCannotDropPrivileges)
            GTEST_SKIP() << "cannot run as an unprivileged user here";
        EXPECT_EQ(r.status, 128 + SIGTERM);
        EXPECT_EQ(r.err, holdsPassword ? "reader: refused\n" : "reader: read\n");
        EXPECT_FALSE(fs::exists(At("crcopy_fifo")));
    }
}

// A copy that does not fit names the copy, not its source; a file decoded in place stays
// coded. On a 1 MB tmpfs when this machine lets a test mount one, else under RLIMIT_FSIZE.
TEST_F(CliShell, AFullFileSystemNamesTheCopyThatCouldNotBeWritten) {
    const Bytes plain = test::PseudoRandomBytes(3'000'000, 2);
    Write("big.bin", plain);
    Write("pw", test::BytesOf("secret1\n"));
    Write("coded",
          test::GcryptCodedFile(test::PseudoRandomBytes(700'000, 3), test::BytesOf("secret1")));
    fs::create_directory(At("small"));
    struct Case {
        std::vector<std::string> args;
        bool copyCoded;       // the coded file is put in the small folder first, as "inplace"
        std::string failure;  // the message, up to the system's reason
    };
    const Case cases[] = {
        {{"encode", "--password-file", "../pw", "../big.bin"},
         false,
         "kestrin-cli: crcopy_big.bin: cannot write: "},
        {{"decode", "--password-file", "../pw", "--in-place", "inplace"},
         true,
         "kestrin-cli: inplace: cannot write: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const bool copy = c.copyCoded;
        Outcome r = RunProgram(m_dir.Path(), c.args, "", {.setup = [copy] {
                                   const int entered = EnterSmallFileSystem("small", "size=1m");
                                   if (entered == 0 && copy)
                                       fs::copy_file("../coded", "inplace");
                                   return entered;
                               }});
        std::string reason = "No space left on device";
        if (r.status == kCannotMount) {
            // The file-size limit instead; kestrin-cli ignores SIGXFSZ, so writing fails EFBIG.
            if (copy)
                fs::copy_file(At("coded"), At("small/inplace"));
            r = RunProgram(m_dir.Path() / "small", c.args, "", {.setup = [] {
                               rlimit limit{500'000, 500'000};
                               return ::setrlimit(RLIMIT_FSIZE, &limit);
                           }});
            reason = "File too large";
            EXPECT_EQ(fs::directory_iterator(At("small")) == fs::directory_iterator(), !copy);
            if (copy) {
                EXPECT_EQ(test::ReadFileBytes(At("small/inplace")),
                          test::ReadFileBytes(At("coded")));
            }
        }
        EXPECT_EQ(r.status, 1);
        const std::string left = copy ? ". The coded file is left as it was.\n" : "\n";
        EXPECT_EQ(r.err, c.failure + reason + left);
    }
}

TEST_F(CliShell, DashIsStandardInput) {
    const Bytes a = test::PseudoRandomBytes(5000, 4);
    Write("a", a);
    const Outcome r = RunProgram(m_dir.Path(), {"checksum", "a", "-", "-"}, "abc");
    EXPECT_EQ(r.status, 0);
    // Standard input is read once: the second "-" finds it at its end, as with sha256sum.
    EXPECT_EQ(r.out, test::NettleCompact(a) + "  a\n" + test::NettleCompact(test::BytesOf("abc")) +
                         "  -\n" + test::NettleCompact({}) + "  -\n");
    EXPECT_EQ(r.err, "");
    const std::string sha = Sha256sum();
    if (!sha.empty()) {
        const Outcome s = RunCommand(m_dir.Path(), {sha, "a", "-", "-"}, "abc");
        EXPECT_EQ(Lines(s.out).size(), 3u);
        EXPECT_TRUE(s.out.ends_with("  -\n"));
    }
}

// --tag writes sha256sum --tag's line shape, awkward names escaped alike, and --check reads it.
TEST_F(CliShell, TaggedLinesHaveSha256sumsShapeAndCheckBack) {
    const std::string sha = Sha256sum();
    if (sha.empty())
        GTEST_SKIP() << "no sha256sum";
    const std::vector<std::string> names = {"plain", "with blank", "p) = q", "back\\slash",
                                            "new\nline"};
    std::vector<std::string> args{"checksum", "--tag"};
    std::vector<std::string> shaArgs{sha, "--tag"};
    std::vector<std::string> expectedLines;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Bytes content = test::PseudoRandomBytes(100 + i, 10 + i);
        Write(names[i], content);
        args.push_back(names[i]);
        shaArgs.push_back(names[i]);
    }
    const Outcome shaOut = RunCommand(m_dir.Path(), shaArgs, "");
    ASSERT_EQ(shaOut.status, 0);
    const std::vector<std::string> shaLines = Lines(shaOut.out);
    ASSERT_EQ(shaLines.size(), names.size());
    std::string expected;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string shaHex = shaLines[i].substr(shaLines[i].size() - 64);
        std::string line = Replaced(shaLines[i], "SHA256 (", "GOST94 (");
        line = Replaced(line, shaHex, test::NettleCompact(test::ReadFileBytes(At(names[i]))));
        expected += line + "\n";
    }
    for (const bool bytes : {false, true}) {
        SCOPED_TRACE(bytes ? "--bytes" : "default order");
        std::vector<std::string> tagArgs = args;
        if (bytes)
            tagArgs.push_back("--bytes");
        const Outcome tagged = RunProgram(m_dir.Path(), tagArgs, "");
        EXPECT_EQ(tagged.status, 0);
        if (!bytes) {
            EXPECT_EQ(tagged.out, expected);
        }
        std::vector<std::string> checkArgs{"checksum", "--check", "-"};
        if (bytes)
            checkArgs.push_back("--bytes");
        const Outcome checked = RunProgram(m_dir.Path(), checkArgs, tagged.out);
        EXPECT_EQ(checked.status, 0);
        EXPECT_EQ(checked.out,
                  "plain: OK\nwith blank: OK\np) = q: OK\n\\back\\\\slash: OK\n\\new\\nline: OK\n");
        EXPECT_EQ(checked.err, "");
    }
}

// --bytes writes the digest's bytes first to last, as nettle gives them (and rhash --gost94
// prints them); --check reads a list in the order it is told and says when the other would
// match.
TEST_F(CliShell, BytesIsRhashsOrderAndTheCheckSaysWhenTheOtherOrderWouldMatch) {
    const Bytes a = test::BytesOf("abc");
    const Bytes b = test::PseudoRandomBytes(70'000, 5);
    Write("a", a);
    Write("b", b);
    Outcome r = RunProgram(m_dir.Path(), {"checksum", "--bytes", "a", "b"}, "");
    EXPECT_EQ(r.status, 0);
    const std::string list = test::NettleBytes(a) + "  a\n" + test::NettleBytes(b) + "  b\n";
    EXPECT_EQ(r.out, list);
    r = RunProgram(m_dir.Path(), {"checksum", "--tag", "--bytes", "a"}, "");
    EXPECT_EQ(r.out, "GOST94 (a) = " + test::NettleBytes(a) + "\n");

    r = RunProgram(m_dir.Path(), {"checksum", "--check", "-", "--bytes"}, list);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "a: OK\nb: OK\n");
    r = RunProgram(m_dir.Path(), {"checksum", "--check", "-"}, list);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "a: FAILED\nb: FAILED\n");
    EXPECT_EQ(r.err,
              "kestrin-cli: WARNING: 2 computed checksums did NOT match\n"
              "kestrin-cli: WARNING: 2 listed checksums are in the other byte order (check with "
              "--bytes)\n");
    r = RunProgram(m_dir.Path(), {"checksum", "--check", "-", "--bytes"},
                   test::NettleCompact(a) + "  a\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "kestrin-cli: WARNING: 1 computed checksum did NOT match\n"
              "kestrin-cli: WARNING: 1 listed checksum is in the other byte order (check without "
              "--bytes)\n");
}

TEST_F(CliShell, ZeroEndsLinesWithNulAndKeepsNamesAsTheyAre) {
    const Bytes a = test::PseudoRandomBytes(10, 6);
    const Bytes n = test::PseudoRandomBytes(20, 7);
    Write("a", a);
    Write("new\nline", n);
    const Outcome r = RunProgram(m_dir.Path(), {"checksum", "-z", "a", "new\nline"}, "");
    EXPECT_EQ(r.status, 0);
    const std::string expected =
        test::NettleCompact(a) + "  a" + '\0' + test::NettleCompact(n) + "  new\nline" + '\0';
    EXPECT_EQ(r.out, expected);
    const std::string sha = Sha256sum();
    if (!sha.empty()) {
        // The same shape: only the digits differ.
        const Outcome s = RunCommand(m_dir.Path(), {sha, "-z", "a", "new\nline"}, "");
        EXPECT_EQ(s.out.size(), r.out.size());
        EXPECT_EQ(s.out.substr(64, 4), std::string("  a") + '\0');
        EXPECT_TRUE(s.out.ends_with(std::string("  new\nline") + '\0'));
    }
}

// Runs in the child before the program: the C locale, for sha256sum's messages and ours alike.
int InTheCLocale() {
    return ::setenv("LC_ALL", "C", 1) == 0 ? 0 : 122;
}

// A missing file's name in the error line, escaped for the locale as sha256sum escapes it:
// C0 and C1 controls always, Cyrillic only where the locale cannot print it.
TEST_F(CliShell, NamesInMessagesAreEscapedAsSha256sumEscapesThem) {
    const std::string sha = Sha256sum();
    if (sha.empty())
        GTEST_SKIP() << "no sha256sum";
    const std::string names[] = {"a:b", "tab\there",
                                 "csi\xc2\x9b"
                                 "2J",
                                 "\xd0\x96'x", "it's $"};
    for (const char* locale : {"C", "C.UTF-8"}) {
        for (const std::string& name : names) {
            SCOPED_TRACE(std::string(locale) + " " + testing::PrintToString(name));
            const test::RunOptions options{
                .setup = [locale] { return ::setenv("LC_ALL", locale, 1) == 0 ? 0 : 122; }};
            const Outcome ours = RunProgram(m_dir.Path(), {"checksum", name}, "", options);
            const Outcome theirs = RunCommand(m_dir.Path(), {sha, name}, "", options);
            EXPECT_EQ(Replaced(ours.err, ": cannot open: ", ": "),
                      Replaced(theirs.err, sha + ": ", "kestrin-cli: "));
        }
    }
}

// Every --check option against sha256sum --check, run on lists of the same shape in two
// folders, with --check before, among and after the options and the list, and two lists at
// once: the same lines on standard output, the same exit status, and the same messages but for
// the reason line of a file that cannot be opened, which kestrin-cli words as its errors.
TEST_F(CliShell, CheckOptionsBehaveAsSha256sums) {
    const std::string sha = Sha256sum();
    if (sha.empty())
        GTEST_SKIP() << "no sha256sum";
    struct Folder {
        std::string name;
        std::string program;
        std::string tag;
    };
    const Folder folders[] = {{"sha", sha, "SHA256"}, {"gost", KESTRIN_CLI_PATH, "GOST94"}};
    const Bytes a = test::BytesOf("first file\n");
    const Bytes b = test::PseudoRandomBytes(3000, 8);
    // Lists by name, each line a template: <a> and <b> stand for the files' digests in the
    // program's form, <z> for a wrong digest, <tag> for the program's BSD tag.
    const std::vector<std::pair<std::string, std::vector<std::string>>> lists = {
        {"mixed",
         {"<a>  a", "<b> *b", "<z>  b", "garbage", "<a>  missing", "# comment", "",
          "<tag> (a) = <a>"}},
        {"improper", {"<a>  a", "not a checksum line", "<b>  b"}},
        {"missing", {"<a>  missing", "<b>  gone"}},
        {"missing-and-good", {"<a>  missing", "<b>  b"}},
        {"nothing", {"garbage", "more garbage"}},
        {"good", {"<a>  a", "<tag> (b) = <b>"}},
    };
    for (const Folder& folder : folders) {
        fs::create_directory(At(folder.name));
        test::WriteFileBytes(At(folder.name + "/a"), a);
        test::WriteFileBytes(At(folder.name + "/b"), b);
        // Each program's own digests: sha256sum's from sha256sum itself.
        std::string digests[2] = {test::NettleCompact(a), test::NettleCompact(b)};
        if (folder.name == "sha") {
            const Outcome s = RunCommand(At(folder.name), {sha, "a", "b"}, "");
            digests[0] = s.out.substr(0, 64);
            digests[1] = s.out.substr(s.out.find('\n') + 1, 64);
        }
        for (const auto& [name, lines] : lists) {
            std::string text;
            for (const std::string& templ : lines) {
                std::string line = Replaced(templ, "<a>", digests[0]);
                line = Replaced(line, "<b>", digests[1]);
                line = Replaced(line, "<z>", std::string(64, '0'));
                text += Replaced(line, "<tag>", folder.tag) + "\n";
            }
            test::WriteFileBytes(At(folder.name + "/" + name), test::BytesOf(text));
        }
    }
    const std::vector<std::vector<std::string>> optionSets = {
        {},
        {"--quiet"},
        {"--status"},
        {"--warn"},
        {"--strict"},
        {"--ignore-missing"},
        {"--status", "--strict"},
        {"--quiet", "--warn"},
        {"--warn", "--quiet"},
        {"--status", "--warn"},
        {"--ignore-missing", "--quiet"},
        {"--strict", "--warn", "--ignore-missing"},
    };
    // Where --check stands among the options and the lists.
    enum class Place { First, BeforeLists, Last };
    // Runs both programs on the same words ("<check>" standing for where --check goes) and
    // compares what they answer.
    auto compare = [&](std::vector<std::string> words, Place place, const std::string& input) {
        const auto at = place == Place::First ? words.begin()
                        : place == Place::Last
                            ? words.end()
                            : std::find_if(words.begin(), words.end(), [](const std::string& w) {
                                  return !w.starts_with("--");
                              });
        words.insert(at, place == Place::Last ? "-c" : "--check");
        Outcome outcomes[2];
        for (int i = 0; i < 2; ++i) {
            const Folder& folder = folders[i];
            std::vector<std::string> args{folder.program};
            if (i == 1)
                args.push_back("checksum");
            args.insert(args.end(), words.begin(), words.end());
            const std::string text =
                input.empty() ? "" : Text(test::ReadFileBytes(At(folder.name + "/" + input)));
            outcomes[i] = RunCommand(At(folder.name), args, text, {.setup = InTheCLocale});
        }
        const Outcome& theirs = outcomes[0];
        const Outcome& ours = outcomes[1];
        EXPECT_EQ(ours.status, theirs.status);
        EXPECT_EQ(ours.out, theirs.out);
        std::string err = Replaced(ours.err, "kestrin-cli: ", "sha256sum: ");
        err = Replaced(err, "GOST94", "SHA256");
        err = Replaced(err, ": cannot open: ", ": ");
        EXPECT_EQ(err, Replaced(theirs.err, sha + ": ", "sha256sum: "));
    };
    for (const auto& [name, lines] : lists) {
        for (const std::vector<std::string>& options : optionSets) {
            for (const Place place : {Place::First, Place::BeforeLists, Place::Last}) {
                for (const bool fromInput : {false, true}) {
                    SCOPED_TRACE(name + " " + testing::PrintToString(options) + " place " +
                                 std::to_string(static_cast<int>(place)) +
                                 (fromInput ? " from standard input" : ""));
                    std::vector<std::string> words = options;
                    words.push_back(fromInput ? "-" : name);
                    compare(words, place, fromInput ? name : "");
                }
            }
        }
    }
    // Several lists, each with its own summary, in order; standard input among them.
    const std::vector<std::vector<std::string>> listSets = {
        {"good", "mixed"},
        {"missing", "-", "nothing"},
        {"improper", "no-such-list", "good"},
    };
    for (const std::vector<std::string>& listSet : listSets) {
        for (const std::vector<std::string>& options :
             {std::vector<std::string>{}, {"--warn", "--strict"}, {"--status"}}) {
            SCOPED_TRACE(testing::PrintToString(listSet) + testing::PrintToString(options));
            std::vector<std::string> words = listSet;
            words.insert(words.begin(), options.begin(), options.end());
            compare(words, Place::BeforeLists, "good");
        }
    }
}

// A list that has not ended is checked as it comes: each verdict is out before the next line
// is read, so a list fed through a pipe that stays open is answered line by line.
TEST_F(CliShell, AnUnendedPipedListIsAnsweredAsItComes) {
    Write("f", test::BytesOf("abc"));
    const std::string line = test::NettleCompact(test::BytesOf("abc")) + "  f\n";
    constexpr int kLines = 200;
    int input[2];
    int output[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(input[0], 0);
        ::dup2(output[1], 1);
        if (::chdir(m_dir.Path().c_str()) != 0)
            ::_exit(120);
        ::execl(KESTRIN_CLI_PATH, KESTRIN_CLI_PATH, "checksum", "-c", static_cast<char*>(nullptr));
        ::_exit(121);
    }
    ::close(input[0]);
    ::close(output[1]);
    std::string fed;
    for (int i = 0; i < kLines; ++i)
        fed += line;
    ASSERT_EQ(::write(input[1], fed.data(), fed.size()), static_cast<ssize_t>(fed.size()));
    // The write end stays open: the list has not ended, yet every line fed is answered.
    std::string expected;
    for (int i = 0; i < kLines; ++i)
        expected += "f: OK\n";
    std::string out;
    const auto deadline = test::Clock::now() + test::kPatience;
    pollfd stream{output[0], POLLIN, 0};
    while (out.size() < expected.size() && test::Clock::now() < deadline) {
        if (::poll(&stream, 1, 100) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(output[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(out, expected);
    ::close(input[1]);
    EXPECT_EQ(test::WaitFor(pid), 0);
    ::close(output[0]);
}

// Writes `total` bytes of `data` to `fd` in pieces over about 1.5 seconds: a run fed so lasts
// more than the second after which a terminal shows the progress line.
void FeedSlowly(int fd, const Bytes& data) {
    constexpr int kPieces = 15;
    const std::size_t piece = data.size() / kPieces + 1;
    for (std::size_t at = 0; at < data.size(); at += piece) {
        const std::size_t n = std::min(piece, data.size() - at);
        for (std::size_t done = 0; done < n;) {
            const ssize_t w = ::write(fd, data.data() + at + done, n - done);
            if (w <= 0)
                return;
            done += static_cast<std::size_t>(w);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// The progress line of a checksum of standard input that takes more than a second: shown on
// the terminal standard error is, cleared at the end, never on standard output.
TEST_F(CliShell, AProgressLineShowsOnATerminalAndIsClearedAtTheEnd) {
    const Bytes data = test::PseudoRandomBytes(6'000'000, 9);
    // Close on exec, so that the program holds only the ends it is given.
    int input[2];
    int output[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    std::string transcript;
    {
        test::PtyProgram program(m_dir.Path(), {"checksum", "-", "missing"},
                                 {.input = input[0], .output = output[1]});
        ::close(input[0]);
        ::close(output[1]);
        std::thread feeder([&] {
            FeedSlowly(input[1], data);
            ::close(input[1]);
        });
        EXPECT_TRUE(program.Expect("file 1 of 2  -  ")) << program.Transcript();
        EXPECT_EQ(program.Finish(), 1);
        feeder.join();
        transcript = program.Transcript();
    }
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(output[0]);
    EXPECT_EQ(out, test::NettleCompact(data) + "  -\n");
    // Each drawing begins with a carriage return; the last one is blanked out before the
    // error line, which stands alone on its line.
    EXPECT_NE(transcript.find(" MB/s"), std::string::npos) << transcript;
    const std::string error = "kestrin-cli: missing: cannot open: No such file or directory\r\n";
    ASSERT_TRUE(transcript.ends_with(error)) << transcript;
    const std::string before = transcript.substr(0, transcript.size() - error.size());
    const std::size_t lastDrawing = before.rfind("\rfile ");
    ASSERT_NE(lastDrawing, std::string::npos);
    const std::string clearing = before.substr(before.find('\r', lastDrawing + 1));
    EXPECT_EQ(clearing.find_first_not_of(" \r"), std::string::npos) << clearing;
    EXPECT_TRUE(clearing.ends_with("\r"));
}

// On a pipe nothing but the checksum lines and errors, however long the run; --progress
// draws the line there all the same, and --quiet keeps it off a terminal.
TEST_F(CliShell, NoProgressLineOnAPipeUnlessAskedAndNoneWithQuiet) {
    const Bytes data = test::PseudoRandomBytes(6'000'000, 10);
    auto slowly = [&data](int fd) { FeedSlowly(fd, data); };
    Outcome r = RunProgram(m_dir.Path(), {"checksum", "-"}, "", {.feed = slowly});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, test::NettleCompact(data) + "  -\n");
    EXPECT_EQ(r.err, "");

    r = RunProgram(m_dir.Path(), {"checksum", "--progress", "-"}, "", {.feed = slowly});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, test::NettleCompact(data) + "  -\n");
    EXPECT_TRUE(r.err.starts_with("\rfile 1 of 1  -  ")) << r.err;
    EXPECT_NE(r.err.find(" MB/s"), std::string::npos);
    EXPECT_EQ(r.err.back(), '\r');

    // Coding: the file and its percent.
    Write("pw", test::BytesOf("secret1\n"));
    Write("big.bin", test::PseudoRandomBytes(3'000'000, 11));
    r = RunProgram(m_dir.Path(), {"encode", "--pass=pw", "--prog", "big.bin"}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.starts_with("\rfile 1 of 1  big.bin  ")) << r.err;
    EXPECT_NE(r.err.find("%  "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.back(), '\r');

    int input[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    test::PtyProgram program(m_dir.Path(), {"checksum", "--quiet", "-"}, {.input = input[0]});
    ::close(input[0]);
    FeedSlowly(input[1], data);
    ::close(input[1]);
    EXPECT_EQ(program.Finish(), 0);
    EXPECT_EQ(program.Transcript(), test::NettleCompact(data) + "  -\r\n");
}

TEST_F(CliShell, HelpVersionAndAbbreviatedOptions) {
    Outcome r = RunProgram(m_dir.Path(), {"--help"}, "");
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines)
        EXPECT_LT(line.size(), 80u) << line;
    // help2man's shape: usage lines, then option lines "  -x, --long  text".
    EXPECT_TRUE(r.out.starts_with("Usage: kestrin-cli encode ")) << r.out;
    EXPECT_NE(r.out.find("\n  or:  kestrin-cli checksum "), std::string::npos);
    EXPECT_NE(r.out.find("\n  -c, --check "), std::string::npos);
    EXPECT_NE(r.out.find("rhash --gost94"), std::string::npos);
    EXPECT_EQ(lines.back(),
              "Full documentation: man kestrin-cli and /usr/share/doc/kestrin-cli/README.md");

    r = RunProgram(m_dir.Path(), {"--version"}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Lines(r.out).size(), 5u);
    EXPECT_NE(r.out.find("\nLicense MIT: <https://opensource.org/licenses/MIT>.\n"),
              std::string::npos);

    Write("a", test::BytesOf("abc"));
    r = RunProgram(m_dir.Path(), {"checksum", "--ta", "--by", "a"}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "GOST94 (a) = " + test::NettleBytes(test::BytesOf("abc")) + "\n");
    r = RunProgram(m_dir.Path(), {"checksum", "-wqc", "-"},
                   test::NettleCompact(test::BytesOf("abc")) + "  a\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    r = RunProgram(m_dir.Path(), {"encode", "--p", "pw", "a"}, "");
    EXPECT_EQ(r.status, 2);
    // One line names the problem, one points at --help, as coreutils words it.
    EXPECT_EQ(r.err,
              "kestrin-cli: option '--p' is ambiguous; possibilities: '--password-file' "
              "'--progress'\nTry 'kestrin-cli --help' for more information.\n");
}

}  // namespace
}  // namespace kestrin
